/*
 * Passes the simulation's and the units' AI calls on to free functions, and switches those hooks
 * in and out. Install and uninstall set the same three hook groups, so a group added to one needs
 * its counterpart in the other.
 */
#include "battle/ai/AIHooks.h"

#include "battle/ai/ContactReactions.h"
#include "battle/ai/SoldierAI.h"
#include "battle/ai/SoldierMorale.h"

// The leading :: picks the free function; without it the method would call itself without end.
void BattleAISimHooks::ChooseNextAction(BattleSoldier& soldier, int slot) { ::ChooseNextAction(soldier, slot); }

void BattleAISimHooks::CancelActionsOnNewOrder(BattleTeam& team, BattleSoldier& soldier, int slot) {
    ::CancelActionsOnNewOrder(team, soldier, slot);
}

void BattleAIUnitServices::StartRestAction(BattleSoldier& soldier, int slot) { ::StartRestAction(soldier, slot); }

void BattleAIUnitServices::RetreatToOwnEdge(BattleSoldier& soldier) { ::RetreatToOwnEdge(soldier); }

BattleAISimHooks& TheBattleAISimHooks() {
    static BattleAISimHooks hooks;
    return hooks;
}

BattleAIUnitServices& TheBattleAIUnitServices() {
    static BattleAIUnitServices services;
    return services;
}

void InstallBattleAI() {
    InstallSimOrderHooks(&TheBattleAISimHooks());
    UnitHookSet units;
    units.ai = &TheBattleAIUnitServices();
    InstallUnitHooks(units);
    InstallContactReactionMapHooks(true);
}

void UninstallBattleAI() {
    // Static, so that the address handed over below stays valid after this call returns.
    static UnitAIServices least;
    InstallSimOrderHooks(&TheCommandLayerSimHooks());
    UnitHookSet units;
    units.ai = &least;
    InstallUnitHooks(units);
    InstallContactReactionMapHooks(false);
}
