/*
 * Connects the simulation's order hooks to the command layer, so that the simulation can start it,
 * tick it, run its order nodes and read its orders through one object. Most entries only forward;
 * a few adapt arguments or turn a result into a bool. Installing also remembers the order services
 * found in place, and uninstalling hands them back, so the two calls work as a pair around that
 * one saved pointer.
 */
#include "battle/ai/tick/CommandLayerHooks.h"

#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/tick/CommandTick.h"
#include "battle/ai/command/Commander.h"
#include "battle/ai/orders/CommanderHooks.h"
#include "battle/ai/team/MoveStages.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/command/SupportCalls.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/ai/tick/OrdersHash.h"
#include "battle/ai/command/StartDeployment.h"
#include "battle/sim/BattleStateHash.h"
#include "battle/units/BattleRecords.h"

void CommandLayerSimHooks::NotifyOrderEvent(CommandOrder& order, int event) { NotifyOrderEventToNode(order, event); }
// Clears only the battle team's side of the link, and does nothing for a command team that has no
// battle team.
void CommandLayerSimHooks::UnlinkTeamCurrentOrder(CommandTeam& commandTeam) {
    if (commandTeam.battleTeam != nullptr) commandTeam.battleTeam->boundOrder = nullptr;
}
void CommandLayerSimHooks::SetTeamMovingFlag(BattleTeam& team, bool moving) { ::SetTeamMovingFlag(team, moving); }
void CommandLayerSimHooks::RefreshCommandTeamFromTeam(BattleTeam& team) { ::RefreshCommandTeamFromTeam(team); }
int CommandLayerSimHooks::SideMainDirection(int side) { return SideDefaultFacing(side); }
void CommandLayerSimHooks::AssignTeamControllers() { ::AssignTeamControllers(); }
void CommandLayerSimHooks::ExecuteOrderNodes() { ExecuteSubmittedOrderNodes(); }
void CommandLayerSimHooks::PruneOrderNodes() { ::PruneOrderNodes(); }
void CommandLayerSimHooks::CommandTick() { ::CommandTick(1, CommandTickInputOfBattle()); }
// The state passed in is ignored; the game kind comes from the same battle input that CommandTick
// uses.
void CommandLayerSimHooks::UpdateCommandLayer(GameState* /*gs*/) {
    UpdateCommandLayerPeriodic(CommandTickInputOfBattle().gameKind);
}
CommandOrder* CommandLayerSimHooks::NextNewCommandOrder() { return ::NextNewCommandOrder(); }
BattleTeam* CommandLayerSimHooks::BindCommandOrderToTeam(CommandOrder& order) { return ::BindCommandOrderToTeam(&order); }

// Flattens an order into the plain values the simulation reads. It returns false only when out is
// null.
bool CommandLayerSimHooks::ReadCommandOrder(const CommandOrder& order, const BattleTeam& team, BoundCommandOrder* out) {
    if (out == nullptr) return false;
    out->kind = TeamOrderKindOfCommandOrder(&order);
    out->forced = CommandOrderFlagClear(&order);
    out->face = IsFinalLegOrder(&order);
    // Starts from the team's present destination element, so goalElement keeps that value if the
    // goal lookup leaves it unwritten.
    int element = team.destElement;
    out->goalTile = CommandOrderGoalTile(&order, &element, team.destElement);
    out->goalElement = element;
    out->target = TargetTeamOfCommandOrder(&order);
    out->commandTeam = GetCommandOrderOwner(&order);
    return true;
}

int CommandLayerSimHooks::CopyPlannedRoute(CommandTeam& commandTeam, Waypoint* out, int max) {
    return CopyRouteEntries(&commandTeam, out, max);
}
void CommandLayerSimHooks::FinishCommandOrderIfDone(BattleTeam& team) { ::FinishCommandOrderIfDone(team); }

void CommandLayerSimHooks::StartCommandLayer(GameState* /*gs*/) { ::StartCommandLayer([] { StartDeployment(); }); }

// The search returns its cell through out, so success is judged by whether that position is valid.
bool CommandLayerSimHooks::FindBestCellForTeam(const CommandTeam* commandTeam, int commandClass, int side,
                                               bool groupPlan, int spread, MapPosition* out) {
    if (out == nullptr) return false;
    ::FindBestCellForTeam(const_cast<CommandTeam*>(commandTeam), commandClass, side, out, groupPlan, spread);
    return out->IsValid();
}

bool CommandLayerSimHooks::WantsBattleEnd(int side) { return CommanderWantsBattleEnd(side); }
void CommandLayerSimHooks::NotifyAIArrival(int side) { ::NotifyAIArrival(side); }
void CommandLayerSimHooks::NotifyAIMortarArrival(int side) { ::NotifyAIMortarArrival(side); }
void CommandLayerSimHooks::NotifyAIArtilleryArrival(int side) { ::NotifyAIArtilleryArrival(side); }
void CommandLayerSimHooks::SetAIDemolitionReady(int side, bool ready) { ::SetAIDemolitionReady(side, ready ? 1 : 0); }

CommandLayerSimHooks& TheCommandLayerSimHooks() {
    static CommandLayerSimHooks hooks;
    return hooks;
}
CommandLayerOrderServices& TheCommandLayerOrderServices() {
    static CommandLayerOrderServices services;
    return services;
}

namespace {
// The order services that were active before InstallCommandLayer; null when there is nothing to
// restore.
UnitOrderServices* gPreviousOrders = nullptr;
}  // namespace

void InstallCommandLayer() {
    InstallSimOrderHooks(&TheCommandLayerSimHooks());
    // Must run before InstallUnitHooks replaces the current services. The address check covers a
    // repeated install: with services A in place the first call saves A, the second finds the
    // command layer's own object and leaves A saved, so uninstalling still restores A.
    if (&OrderServices() != &TheCommandLayerOrderServices()) gPreviousOrders = &OrderServices();
    UnitHookSet units;
    units.orders = &TheCommandLayerOrderServices();
    InstallUnitHooks(units);
    InstallOrdersHashWalk(HashCommandOrders);
    InstallCommanderHooks();
}

// Undoes InstallCommandLayer: the simulation hooks and the hash walk go back to null and the
// commander hooks to a default-built set.
void UninstallCommandLayer() {
    InstallSimOrderHooks(nullptr);
    static UnitOrderServices least;
    UnitHookSet units;
    // Without a saved pointer, as when nothing was installed, the base services are used; they are
    // static because the hook table is given their address.
    units.orders = gPreviousOrders != nullptr ? gPreviousOrders : &least;
    // Cleared only after being read above, so a later install starts afresh.
    gPreviousOrders = nullptr;
    InstallUnitHooks(units);
    InstallOrdersHashWalk(nullptr);
    SetCommanderHooks(CommanderHooks());
}
