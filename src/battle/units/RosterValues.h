#pragma once
// Point values and weapon summaries of roster teams and soldiers: a team's
// value from its soldiers and vehicle, the weapons a team carries, and the
// weapon a roster soldier serves.
#include <cstdint>

#include "state/RosterRecords.h"

class Roster;

// A team's weapons: up to six weapon types with counts, and four totals.
struct TeamWeaponSummary {
    int16_t weaponType[6] = {-1, -1, -1, -1, -1, -1};
    int16_t count[6] = {};
    int16_t grenades = 0;        // slot 3, kind 1
    int16_t slot3Kind2 = 0;      // slot 3, kind 2
    int16_t smokeGrenades = 0;   // slot 3, kind 3
    int16_t launcherRounds = 0;  // kind-1 rounds of launcher weapons (flag 0x10)
};

// The value of a team's soldiers and vehicle. Also clears the member slots
// that hold a soldier without type or stand in a slot of the team type
// without one. damaged (may be null) is set when a slot of the type is empty
// or the vehicle has a damaged gun or is immobile or stuck.
int16_t ComputeRosterTeamValue(int side, const Roster& roster, RosterTeamData* team, bool* damaged);
int16_t ComputeRosterTeamValue(int side, Roster& roster, int teamIndex, bool* damaged);
void SummariseTeamWeapons(int teamIndex, const Roster& roster, TeamWeaponSummary* summary);
void AddWeaponTally(int weaponType, TeamWeaponSummary* tally);
int GetRosterSoldierWeaponType(int side, const Roster& roster, int teamIndex, int soldierIndex);
// The team's vehicle index, 255 none.
int GetRosterTeamVehicle(const Roster& roster, int teamIndex);
