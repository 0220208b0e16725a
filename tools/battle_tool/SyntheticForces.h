#pragma once
// Forces made directly in the battle records, without rosters, for the
// simulation's benchmarks and fuzz targets that need more teams than a
// roster holds: per side a list of teams, each a foot team of a team type
// with n soldiers of one soldier type, or a vehicle team with its vehicle
// and crew. Needs the type tables loaded and a map current; the records
// are the current BattleUnits'.
#include <vector>

#include "battle/units/BattleRecords.h"
#include "battle/units/BuildForces.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"

namespace synthetic {

struct TeamShape {
    int teamType = -1;     // row of the side's team-type table
    int members = 6;       // soldiers (of the type's first member soldier type)
    int vehicleType = -1;  // -1: a foot team
};

// The first team type of the side with a class in [low, high] and (for
// vehicle teams) a first vehicle variant, or without one; -1 none.
inline int FindTeamType(int side, int low, int high, bool withVehicle) {
    for (int i = 0; i < TeamTypeCount(side); ++i) {
        const TeamTypeRecord& t = TeamTypeAt(side, i);
        if (t.teamClass < low || t.teamClass > high) continue;
        if ((t.variant[0] != -1) != withVehicle) continue;
        if (t.memberSoldierType[0] < 0 || t.memberSoldierType[0] >= SoldierTypeCount()) continue;
        if (withVehicle && (t.variant[0] < 0 || t.variant[0] >= VehicleTypeCount())) continue;
        return i;
    }
    return -1;
}

inline int SoldiersOf(const std::vector<TeamShape>& teams) {
    int n = 0;
    for (const TeamShape& t : teams) n += t.members;
    return n;
}
inline int VehiclesOf(const std::vector<TeamShape>& teams) {
    int n = 0;
    for (const TeamShape& t : teams) n += t.vehicleType != -1 ? 1 : 0;
    return n;
}

// Sizes the weapon table for both sides' lists (call before BuildSide).
inline void ResetWeapons(const std::vector<TeamShape> sides[2]) {
    ResetWeaponInstances(BattleWeaponTableSize(SoldiersOf(sides[0]) + SoldiersOf(sides[1]),
                                               VehiclesOf(sides[0]) + VehiclesOf(sides[1]), 0));
}

// Builds one side: soldiers with their type's weapons and stock, vehicles,
// and the teams in list order (team slot i is list entry i). The team
// records are one per soldier and vehicle, as the build makes them.
inline void BuildSide(int side, const std::vector<TeamShape>& teams) {
    SideUnits& u = CurrentBattleUnits().sides[side];
    const int soldiers = SoldiersOf(teams), vehicles = VehiclesOf(teams);
    u.soldiers.assign(static_cast<size_t>(soldiers), BattleSoldier{});
    u.vehicles.assign(static_cast<size_t>(vehicles), BattleVehicle{});
    u.teams.assign(static_cast<size_t>(soldiers + vehicles), BattleTeam{});
    u.teamsInUse = 0;
    u.airSupportVehicle = -1;
    for (int i = 0; i < vehicles; ++i) InitBattleVehicle(i, side);
    for (int i = 0; i < soldiers + vehicles; ++i) InitBattleTeam(i, side);
    int nextSoldier = 0, nextVehicle = 0;
    for (size_t ti = 0; ti < teams.size(); ++ti) {
        const TeamShape& shape = teams[ti];
        const int slot = static_cast<int>(ti);
        BattleTeam& t = TeamAt(side, slot);
        const TeamTypeRecord& tt = TeamTypeAt(side, shape.teamType);
        t.data.teamType = static_cast<int16_t>(shape.teamType);
        t.teamClass = tt.teamClass;
        t.status = kTeamInPlay;
        t.preferredFacing = 255;
        t.data.vehicle = kNoVehicle;
        if (shape.vehicleType != -1) {
            BattleVehicle& v = VehicleAt(side, nextVehicle);
            v.data.vehicleType = static_cast<int16_t>(shape.vehicleType);
            v.ownerTeam = static_cast<int16_t>(slot);
            t.data.vehicle = static_cast<uint8_t>(nextVehicle++);
        }
        for (int k = 0; k < shape.members; ++k) {
            const int i = nextSoldier++;
            InitBattleSoldier(i, side);
            BattleSoldier& s = SoldierAt(side, i);
            const int typeRow = tt.memberSoldierType[0];
            const SoldierTypeRecord& type = SoldierTypeAt(typeRow);
            s.data.soldierType = static_cast<int16_t>(typeRow);
            s.data.health = kHealthFit;
            s.data.experience = 256;
            s.data.morale = 300;
            s.data.attributeA = 400;
            s.data.rank = static_cast<uint8_t>(k == 0 ? 4 : 1);
            s.health = kHealthFit;
            s.kind = static_cast<int16_t>(k == 0 ? 1 : 0);
            s.morale = s.baseMorale = 300;
            s.baseLoad = type.baseLoad;
            for (int w = 0; w < kCarriedWeaponSlots; ++w)
                for (int kind = 0; kind < kKinds; ++kind) s.stock[w][kind] = type.ammo[w][kind];
            for (int w = 0; w < 3; ++w)
                s.weapons[w] = type.weapon[w] == -1 ? int16_t{-1}
                                                    : static_cast<int16_t>(AllocateWeaponInstance(
                                                          type.weapon[w], i, w, side, -1, -1, -1, -1));
            s.weapons[3] = kGrenadeInstance;
            s.weapons[4] = kMeleeInstance;
            s.teamSlot = static_cast<int8_t>(k);
            AddSoldierToTeam(t, s);
        }
        u.teamsInUse = static_cast<int16_t>(slot + 1);
        if (IsVehicleTeam(t)) AssignVehicleCrew(t);
        UpdateTeamAggregates(t);
    }
}

}  // namespace synthetic
