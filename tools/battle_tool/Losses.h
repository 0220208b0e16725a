#pragma once
// battle_tool run --losses N: what the player's side lost in the battle's
// first N seconds, the way a player who pressed Start at once and gave no
// order meets it. After every pass up to clock N x 10 the watch counts the
// side's men out of the fight (incapacitated, killed, surrendered, captured
// or gone) and its vehicles knocked out, and keeps the clock of the first
// loss and the teams it struck. Header-only so that the tests count the
// same losses in-process.
#include <cstdio>
#include <set>
#include <string>

#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"

namespace losses {

struct LossCount {
    int men = 0;       // soldiers with a soldier type no longer able to fight
    int vehicles = 0;  // vehicles knocked out (the air support's aircraft is not counted)
};

inline LossCount CountLosses(int side) {
    LossCount c;
    const SideUnits& s = CurrentBattleUnits().sides[side];
    for (const BattleSoldier& m : s.soldiers)
        if (m.data.soldierType != -1 && m.team >= 0 && !IsSoldierAble(m)) ++c.men;
    for (const BattleVehicle& v : s.vehicles)
        if (v.index != s.airSupportVehicle && v.data.vehicleType >= 0 && (v.damage & kDamageKnockedOut) != 0)
            ++c.vehicles;
    return c;
}

// The names of the side's teams that lost a man or their vehicle.
inline std::set<std::string> StruckTeams(int side) {
    std::set<std::string> names;
    const SideUnits& s = CurrentBattleUnits().sides[side];
    for (const BattleSoldier& m : s.soldiers)
        if (m.data.soldierType != -1 && m.team >= 0 && m.team < static_cast<int>(s.teams.size()) && !IsSoldierAble(m))
            names.insert(s.teams[static_cast<size_t>(m.team)].data.name);
    for (const BattleTeam& t : s.teams) {
        const BattleVehicle* v = t.data.teamType != -1 ? TeamVehicle(t) : nullptr;
        if (v != nullptr && (v->damage & kDamageKnockedOut) != 0) names.insert(t.data.name);
    }
    return names;
}

class LossWatch {
public:
    LossWatch(int side, int32_t untilClock) : side_(side), until_(untilClock) {}
    // After each pass.
    void Observe() {
        const int32_t clock = CurrentBattleUnits().battle.clock;
        if (clock > until_) return;
        count_ = CountLosses(side_);
        if (firstClock_ < 0 && (count_.men > 0 || count_.vehicles > 0)) {
            firstClock_ = clock;
            firstTeams_ = StruckTeams(side_);
        }
    }
    bool None() const { return count_.men == 0 && count_.vehicles == 0; }
    const LossCount& Count() const { return count_; }
    int32_t FirstClock() const { return firstClock_; }
    // "losses side S by CLOCK: men M vehicles V first CLOCK (team, team)" or "... first -".
    std::string Line() const {
        std::string line = "losses side " + std::to_string(side_) + " by " + std::to_string(until_) + ": men " +
                           std::to_string(count_.men) + " vehicles " + std::to_string(count_.vehicles) + " first ";
        if (firstClock_ < 0) return line + "-";
        line += std::to_string(firstClock_) + " (";
        bool comma = false;
        for (const std::string& n : firstTeams_) {
            line += (comma ? ", " : "") + n;
            comma = true;
        }
        return line + ")";
    }

private:
    int side_;
    int32_t until_;
    LossCount count_;
    int32_t firstClock_ = -1;
    std::set<std::string> firstTeams_;
};

}  // namespace losses
