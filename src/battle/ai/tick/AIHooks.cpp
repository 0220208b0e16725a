/*
 * Puts the battle AI into the hook tables of the simulation and the units, and takes it out again.
 * The overrides forward to free functions, mostly of the same name; the leading :: matters, since
 * without it the name would resolve to the member itself. Two function-local statics supply the
 * objects, so their addresses stay valid while the tables hold them.
 */
#include "battle/ai/tick/AIHooks.h"

#include "battle/ai/command/CommanderMapHooks.h"
#include "battle/ai/team/ContactReactions.h"
#include "battle/ai/command/SectorGrid.h"
#include "battle/ai/soldier/SoldierAI.h"
#include "battle/ai/soldier/SoldierMorale.h"

void BattleAISimHooks::ChooseNextAction(BattleSoldier& soldier, int slot) { ::ChooseNextAction(soldier, slot); }

void BattleAISimHooks::CancelActionsOnNewOrder(BattleTeam& team, BattleSoldier& soldier, int slot) {
    ::CancelActionsOnNewOrder(team, soldier, slot);
}

void BattleAIUnitServices::StartRestAction(BattleSoldier& soldier, int slot) { ::StartRestAction(soldier, slot); }

void BattleAIUnitServices::RetreatToOwnEdge(BattleSoldier& soldier) { ::RetreatToOwnEdge(soldier); }

int BattleAIUnitServices::NearestEnemyCellDirection(int column, int row, int side) {
    // The grid answers 255 until it is built (and for a side without cells);
    // the facing then keeps the least form's entry-edge direction, which the
    // default facing would otherwise fold into direction 7.
    const int d = ::NearestEnemyCellDirection(column, row, side);
    // Grid answers pass through unchanged; only 255 is replaced by the base class's answer.
    return d == 255 ? UnitAIServices::NearestEnemyCellDirection(column, row, side) : d;
}

// The contact reactions (ContactReactions.h).
void BattleAISimHooks::WakeAIOnContact(int side) { ::WakeAIOnContact(side); }

void BattleAIUnitServices::ReportTeamContact(BattleTeam& shooter, BattleTeam* target, int tile, bool mainWeapon) {
    ::ReportTeamContact(shooter, target, tile, mainWeapon);
}

int BattleAIUnitServices::NoteTeamReport(CommandTeam& team) { return ::NoteTeamReport(team); }

BattleAISimHooks& TheBattleAISimHooks() {
    static BattleAISimHooks hooks;
    return hooks;
}

BattleAIUnitServices& TheBattleAIUnitServices() {
    static BattleAIUnitServices services;
    return services;
}

// Run before InstallCommandLayer, this would lose its simulation hooks, because that call installs
// the command layer's own object.
void InstallBattleAI() {
    InstallSimOrderHooks(&TheBattleAISimHooks());
    UnitHookSet units;
    units.ai = &TheBattleAIUnitServices();
    InstallUnitHooks(units);
    InstallContactReactionMapHooks(true);
    InstallCommanderMapHooks(true);
}

// Belongs before UninstallCommandLayer: run afterwards, it would put the command layer's
// simulation hooks back in.
void UninstallBattleAI() {
    static UnitAIServices least;
    InstallSimOrderHooks(&TheCommandLayerSimHooks());
    UnitHookSet units;
    units.ai = &least;
    InstallUnitHooks(units);
    InstallContactReactionMapHooks(false);
    InstallCommanderMapHooks(false);
}
