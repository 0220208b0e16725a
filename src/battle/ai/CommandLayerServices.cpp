/*
 * Carries the units' order calls to the command layer's free functions. Team calls pass straight
 * through, while the report of a released order is filtered first, and the period is read afresh
 * from the command layer's state on each call. The methods use no state of their own object.
 */
#include "battle/ai/CommandLayerServices.h"

#include "battle/ai/OrderBinding.h"
#include "battle/ai/OrderConstructors.h"
#include "battle/ai/OrderNodes.h"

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
    // Only a current order has an order node; the steps of a chain report nothing.
    const CommandTeam* owner = GetCommandOrderOwner(&order);
    // The null test must come first, since owner is dereferenced next. Identity decides, not
    // content: with order A current, A's release reaches its node, while the release of another
    // order B of the same owner is dropped.
    if (owner != nullptr && owner->currentOrder.get() == &order) NotifyOrderEventToNode(order, code);
}

void CommandLayerOrderServices::ResetBattleAI() { ResetCommandLayer(); }
int CommandLayerOrderServices::CommandPeriod() { return CommandLayer().commandPeriod; }
bool CommandLayerOrderServices::CanCommandTeamFireSmoke(const CommandTeam& team) {
    return ::CanCommandTeamFireSmoke(&team);
}
