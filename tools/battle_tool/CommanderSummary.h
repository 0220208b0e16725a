#pragma once
// The per-side summary that `battle_tool run` prints at the end of a battle
// without a script: the commander's stance changes, plan, group missions and
// support calls (the AI side's; the other side's plan and stance as the
// commander computed them), the rounds the side used and its soldiers out of
// action. Header-only like the rest of the runner.
#include <string>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/command/Commander.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "data/DataTables.h"

namespace sessionrun {

// Every round the side's soldiers hold (loaded, chambered and in stock,
// a load counting its rounds) and its vehicle mounts hold: what a side used
// is its fall between the start and the end.
inline long long RoundsHeld(int side) {
    const SideUnits& u = CurrentBattleUnits().sides[side];
    long long n = 0;
    for (const BattleSoldier& s : u.soldiers)
        for (int slot = 0; slot < kWeaponSlots; ++slot) {
            const WeaponInstance* w = SlotWeapon(s, slot);
            if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) continue;
            const WeaponTypeRecord& type = WeaponTypeAt(w->weaponType);
            n += (w->roundsLeft > 0 ? w->roundsLeft : 0) + ((w->state & kWeaponChambered) ? 1 : 0);
            for (int k = 0; k < kKinds; ++k) {
                const int stock = s.stock[slot][k] > 0 ? s.stock[slot][k] : 0;
                n += WeaponHasSingleRoundLoads(type) && (k == 1 || k == 2) ? stock : stock * type.roundsPerLoad;
            }
        }
    for (const BattleVehicle& v : u.vehicles)
        for (const auto& m : v.mount)
            for (const auto& place : m.rounds)
                for (int16_t r : place) n += r > 0 ? r : 0;
    return n;
}

// Soldiers of the side that are no longer able (dead, wounded out, surrendered, fled).
inline int SoldiersOutOfAction(int side) {
    int n = 0;
    for (const BattleSoldier& s : CurrentBattleUnits().sides[side].soldiers)
        if (s.id >= 0 && s.kind != kKindNone && !IsSoldierAble(s)) ++n;
    return n;
}

inline std::vector<std::string> CommanderSummaryLines(const long long roundsAtStart[2]) {
    std::vector<std::string> lines;
    const BattleAI& ai = CurrentBattleAI();
    for (int side = 0; side < 2; ++side) {
        const CommanderSummary c = CommanderSummaryOf(side);
        std::string line = "side " + std::to_string(side) + (side == GetAISide() ? " commander" : " teams") +
                           ": stance " + std::to_string(c.stance) + " changes " + std::to_string(c.stanceChanges) +
                           " plan " + std::to_string(c.plan) + " missions " + std::to_string(c.missionsGiven) +
                           " groups";
        for (const AIGroup& g : ai.sides[side].groups)
            line += " " + std::to_string(g.mission) + "/" + std::to_string(g.memberCount);
        line += " support calls " + std::to_string(c.supportCalls);
        if (side == GetAISide())
            line += " (available air " + std::to_string(ai.airAvailable) + " mortar " + std::to_string(ai.mortarAvailable) +
                    " artillery " + std::to_string(ai.artilleryAvailable) + ")";
        line += " rounds used " + std::to_string(roundsAtStart[side] - RoundsHeld(side));
        line += " out of action " + std::to_string(SoldiersOutOfAction(side));
        lines.push_back(line);
    }
    return lines;
}

}  // namespace sessionrun
