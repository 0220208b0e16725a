#pragma once
// battle_tool run --trace-units N: every N clock units, one line per soldier
// and one per team of the battle, for following the soldier, team and crew
// AI pass by pass. A test option, never a game feature. Header-only so that
// the golden tests read the same lines in-process.
//
//   u CLOCK SIDE/TEAM/SOLDIER TILE.ELEMENT p POSTURE a BODY/WEAPON st STATUS h HEALTH m MORALE s SUPPRESSION
//     mv MOVE b BOUNDING
//   t CLOCK SIDE/TEAM i KIND#SERIAL ai KIND#SERIAL oc KIND#SERIAL r REACTION d TILE.ELEMENT w INDEX/COUNT
//     hull FACING turret FACING      (facings "-" without a vehicle or mount)
//     [c NEAREST/IN-SIGHT/SPOTTED ot SIDE/TEAM]   with --trace-contacts: the team's
//     contact row head (enemy team slots, -1 none) and its ordered command's target
//
// Soldiers with a soldier type that belong to a team are listed (the fallen
// too, so casualties show), then the teams in use with a team type.
#include <cstdio>
#include <functional>
#include <string>

#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "data/DataTables.h"

namespace traceunits {

inline std::string OrderText(const TeamOrder& o) {
    return std::to_string(o.kind) + "#" + std::to_string(o.serial);
}

inline std::string SoldierLine(int32_t clock, const BattleSoldier& s) {
    char text[200];
    std::snprintf(text, sizeof text, "u %d %d/%d/%d %d.%d p %d a %d/%d st %d h %d m %d s %d mv %d b %d", clock, s.side,
                  s.team, s.id, s.tile, s.element, s.posture, s.slots[kBodySlot].code, s.slots[kWeaponActionSlot].code,
                  s.statusCode, s.health, s.moraleState, s.suppression, s.moveState, s.bounding);
    return text;
}

// The contact row head and the ordered command's target, appended to a team line.
inline std::string ContactText(const BattleTeam& t) {
    const ContactRowHead* row = GetContactRow(t.side, t.id);
    const ContactRowHead head = row != nullptr ? *row : ContactRowHead{};
    return " c " + std::to_string(head.nearest) + "/" + std::to_string(head.nearestInSight) + "/" +
           std::to_string(head.nearestSpotted) + " ot " + std::to_string(t.orderedCommand.targetSide) + "/" +
           std::to_string(t.orderedCommand.targetTeam);
}

inline std::string TeamLine(int32_t clock, const BattleTeam& t, bool contacts = false) {
    const BattleVehicle* v = TeamVehicle(t);
    const int mounts = v != nullptr && v->data.vehicleType >= 0 && v->data.vehicleType < VehicleTypeCount()
                           ? VehicleTypeAt(v->data.vehicleType).mountCount
                           : 0;
    const std::string hull = v != nullptr ? std::to_string(v->mount[0].facing) : "-";
    const std::string turret = v != nullptr && mounts > 1 ? std::to_string(v->mount[1].facing) : "-";
    return "t " + std::to_string(clock) + " " + std::to_string(t.side) + "/" + std::to_string(t.id) + " i " +
           OrderText(t.currentOrder) + " ai " + OrderText(t.aiOrder) + " oc " + OrderText(t.orderedCommand) + " r " +
           std::to_string(TeamSuppressionLevel(t)) + " d " + std::to_string(t.destTile) + "." +
           std::to_string(t.destElement) + " w " + std::to_string(t.waypointIndex) + "/" +
           std::to_string(t.waypointCount) + " hull " + hull + " turret " + turret +
           (contacts ? ContactText(t) : std::string());
}

// The lines of the battle's present state.
inline void PrintUnits(const std::function<void(const std::string&)>& out, bool contacts = false) {
    const int32_t clock = CurrentBattleUnits().battle.clock;
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < SoldierCount(side); ++i) {
            const BattleSoldier& s = SoldierAt(side, i);
            if (s.data.soldierType != -1 && s.team != -1) out(SoldierLine(clock, s));
        }
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            const BattleTeam& t = TeamAt(side, i);
            if (t.data.teamType != -1) out(TeamLine(clock, t, contacts));
        }
}

// A pass hook for RunOptions::afterPass: the lines whenever the clock after
// the pass is a multiple of `every` (nothing for every <= 0); `contacts` adds
// the contact fields to the team lines.
inline std::function<void(int32_t)> TraceEvery(int every, std::function<void(const std::string&)> out,
                                               bool contacts = false) {
    return [every, out, contacts](int32_t) {
        if (every <= 0) return;
        const int32_t clock = CurrentBattleUnits().battle.clock;
        if (clock % every == 0) PrintUnits(out, contacts);
    };
}

}  // namespace traceunits
