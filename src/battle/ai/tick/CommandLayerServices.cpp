/*
 * Passes the units' order service calls on to the command layer's free functions, so that unit
 * code reaches orders, routes and the battle AI through its own interface. The class keeps no
 * data; what the calls change lives in the teams, the orders and the layer's shared state. A few
 * methods adapt the call on the way, turning a reference into a pointer or holding back an empty
 * route.
 */
#include "battle/ai/tick/CommandLayerServices.h"

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/tick/CommandTick.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/RoutePool.h"

// The leading :: picks the free function; without it the name would find this method again and
// recurse without end.
void CommandLayerOrderServices::EndTeamCurrentOrder(BattleTeam& team, int reason) {
    ::EndTeamCurrentOrder(team, reason);
}
void CommandLayerOrderServices::RouteTeamToTile(BattleTeam& team, int tile) { ::RouteTeamToTile(team, tile); }
void CommandLayerOrderServices::ReleaseTeamCommand(BattleTeam& team) { ::ReleaseTeamCommand(team); }
bool CommandLayerOrderServices::SetTeamFacingFromOrder(BattleTeam& team) { return ::SetTeamFacingFromOrder(team); }
void CommandLayerOrderServices::UpdateCommandTeamPosition(BattleTeam& team) { ::UpdateCommandTeamPosition(team); }
void CommandLayerOrderServices::SetTeamMoveRate(BattleTeam& team, int rate) { ::SetTeamMoveRate(team, rate); }
bool CommandLayerOrderServices::IsTeamRouteDone(const BattleTeam& team) { return ::IsTeamRouteDone(team); }

void CommandLayerOrderServices::ReleaseCommandOrderRoute(CommandOrder& order, int code) {
    ReleaseOrderRoute(order, code);
}

std::unique_ptr<PathPlannerRecord> CommandLayerOrderServices::MakePathPlanner() {
    return std::make_unique<PathPlanner>();
}

void CommandLayerOrderServices::FreeRouteNodes(CommandTeam& team) {
    // The value 0xFFFF means no route nodes and would become -1 in the cast, so it stops here.
    if (team.routeNode != 0xFFFF) ::FreeRouteNodes(static_cast<int16_t>(team.routeNode));
}

void CommandLayerOrderServices::ClearCommandOrderChain(CommandTeam& team, int code) {
    FinishAndClearOrderChain(&team, code);
}

int CommandLayerOrderServices::TeamFireEffect(const CommandTeam* a, int classA, const MapPosition& positionA,
                                              const CommandTeam* b, int classB, const MapPosition& positionB) {
    return ::TeamFireEffect(a, classA, positionA, b, classB, positionB);
}

// This frees the command teams too, so no CommandTeam pointer may be kept across the call.
void CommandLayerOrderServices::ResetBattleAI() { ResetCommandLayer(); }
void CommandLayerOrderServices::ReleaseTeamFromAI(CommandTeam& team) { CurrentBattleAI().ReleaseTeam(&team); }
int CommandLayerOrderServices::CommandPeriod() { return CommandLayer().commandPeriod; }
bool CommandLayerOrderServices::CanCommandTeamFireSmoke(const CommandTeam& team) {
    return ::CanCommandTeamFireSmoke(&team);
}
