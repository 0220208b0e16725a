/*
 * Sets up and picks the teams used for measuring sight, working on the current battle units or on
 * a detached copy of them. BuildSightProbeBattle fills one roster per side from the type tables,
 * sizes the shared weapon table for both and then turns each roster into battle forces.
 * PickRepresentativeTeams later finds one team of each sight kind per side by scanning the team
 * records. Both rely on TeamSightKind, so a team built for a kind is also found under it.
 */
#include "battle/units/SightProbe.h"

#include <string>

#include "battle/units/BuildForces.h"
#include "battle/units/TeamRules.h"
#include "state/Roster.h"
#include "data/DataTables.h"

int TeamSightKind(int teamClass) { return teamClass >= 33 && teamClass <= 35 ? 1 : 0; }

bool PickRepresentativeTeams(int out[2][2]) {
    for (int side = 0; side < kSides; ++side) {
        // Both entries are reset for each side before the scan, so the array is fully written even
        // when the result is false.
        out[side][0] = out[side][1] = -1;
        const int n = TeamSlotCount(side);
        for (int i = 0; i < n; ++i) {
            const BattleTeam& t = TeamAt(side, i);
            if (t.teamClass == -1) break;
            int& slot = out[side][TeamSightKind(t.teamClass)];
            // Only the first team of a kind is kept; later ones find the entry already filled.
            if (slot == -1) slot = i;
        }
    }
    return out[0][0] != -1 && out[0][1] != -1 && out[1][0] != -1 && out[1][1] != -1;
}

std::unique_ptr<BattleUnits> CloneUnitsForProbe(const BattleUnits& units) {
    auto copy = std::make_unique<BattleUnits>();
    for (int side = 0; side < kSides; ++side) {
        SideUnits& to = copy->sides[side];
        const SideUnits& from = units.sides[side];
        to.soldiers = from.soldiers;
        to.vehicles = from.vehicles;
        to.teams = from.teams;
        to.teamsInUse = from.teamsInUse;
        to.airSupportVehicle = from.airSupportVehicle;
        to.moraleBaseline = from.moraleBaseline;
        for (BattleTeam& t : to.teams) {
            // These copied pointers would still lead to objects of the source battle, so a probe
            // working on the copy could reach into it. Clearing them makes the copy's teams
            // independent.
            t.commandTeam = nullptr;
            t.boundOrder = nullptr;
        }
    }
    copy->weapons = units.weapons;
    for (int i = 0; i < kLooseWeaponSlots; ++i) copy->loose[i] = units.loose[i];
    copy->battle = units.battle;
    return copy;
}

namespace {
int FirstTeamTypeOfKind(int side, int kind) {
    for (int row = 0; row < TeamTypeCount(side); ++row) {
        const TeamTypeRecord& t = TeamTypeAt(side, row);
        // A type without members is passed over, since a probe team needs somebody to look.
        if (TeamSightKind(t.teamClass) != kind || t.memberCount < 1) continue;
        if (kind == 1 && t.variant[0] == -1) continue;  // a crew-inside team needs its vehicle
        return row;
    }
    return -1;
}

void AddProbeTeam(Roster& roster, int side, int row) {
    const TeamTypeRecord& tt = TeamTypeAt(side, row);
    RosterTeamData d{};
    std::snprintf(d.name, sizeof d.name, "%s", tt.shortName);
    d.teamType = static_cast<int16_t>(row);
    for (int16_t& m : d.members) m = -1;
    d.vehicle = kNoVehicle;
    d.formationId = -1;
    // The slot is the team count before AddTeam runs, so the first team gets 0 and the second 1.
    d.slot = roster.TeamCount();
    for (int k = 0; k < 2 && k < tt.memberCount; ++k) {
        // A member place without a soldier type is skipped and keeps the -1 set above; at most two
        // places are tried.
        if (tt.memberSoldierType[k] == -1) continue;
        RosterSoldierData s = MakeBlankSoldierData();
        s.soldierType = tt.memberSoldierType[k];
        s.role = tt.memberRole[k];
        s.teamSlot = static_cast<uint8_t>(k);
        s.rank = 1;
        s.experience = s.morale = s.combinedRating = s.attributeA = 256;
        s.health = 1;
        d.members[k] = static_cast<int16_t>(roster.AddSoldier(static_cast<uint8_t>(side), s));
    }
    if (tt.variant[0] != -1)
        d.vehicle = static_cast<uint8_t>(roster.AddVehicle(static_cast<uint8_t>(side), MakeVehicleData(tt.variant[0])));
    // The team goes in last because its record must already hold the indices returned for its
    // soldiers and vehicle.
    roster.AddTeam(static_cast<uint8_t>(side), d);
}
}  // namespace

bool BuildSightProbeBattle() {
    Roster rosters[kSides];
    for (int side = 0; side < kSides; ++side) {
        rosters[side].Reset(static_cast<uint8_t>(side));
        const int foot = FirstTeamTypeOfKind(side, 0), crew = FirstTeamTypeOfKind(side, 1);
        // Leaving here has not yet touched the current battle units, as only the local rosters
        // were filled.
        if (foot == -1 || crew == -1) return false;
        AddProbeTeam(rosters[side], side, foot);
        AddProbeTeam(rosters[side], side, crew);
    }
    const int soldiers = rosters[0].SoldierCount() + rosters[1].SoldierCount();
    const int vehicles = rosters[0].VehicleCount() + rosters[1].VehicleCount();
    // The table is sized once from the soldiers and vehicles of both sides, so both rosters must
    // be complete before this call and it must precede the building of either side.
    ResetWeaponInstances(BattleWeaponTableSize(soldiers, vehicles, 0));
    for (int side = 0; side < kSides; ++side) {
        std::string why;
        if (BuildSideBattleForces(side, rosters[side], 128, false, 0, "sight probe", &why) == kBuildRefused) return false;
        // The probes stand, as soldiers placed by their commander would.
        for (BattleSoldier& s : CurrentBattleUnits().sides[side].soldiers) s.posture = 2;
        for (BattleTeam& t : CurrentBattleUnits().sides[side].teams)
            if (t.teamClass != -1) t.postureClass = 2;
    }
    return true;
}
