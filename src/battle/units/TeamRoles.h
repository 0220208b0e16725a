#pragma once
// Team roles (gunner, loader, third and fourth role) and vehicle crews: who
// holds which role, how a crew weapon's ammunition weight is spread, how a
// vehicle's crew is seated and its guns handed out, and which duty a seated
// crewman performs when others are missing.
#include <cstdint>

#include "battle/units/BattleRecords.h"

// Job codes of the team roles.
inline constexpr int kJobGunner = 4;
inline constexpr int kJobLoader = 6;
inline constexpr int kJobThirdRole = 8;
inline constexpr int kJobFourthRole = 9;
// Job codes by seat.
extern const int kSeatJobs[kSeats];

// excluded: a soldier index left out of the choice, or -1.
void ReassignTeamRoles(BattleTeam& team, int excluded);
void ShareCrewWeaponLoad(BattleTeam& team);
void AssignVehicleCrew(BattleTeam& team);
void AssignVehicleWeapons(BattleTeam& team);
// Seat 0..6 holding the soldier, 7 when none.
int FindCrewSeat(const BattleSoldier& s, const BattleVehicle& v);
// The duty 0..7 the seated soldier performs (its seat's duty or a
// substitute's); -1 without soldier or vehicle.
int GetCrewDuty(const BattleSoldier* s, const BattleVehicle* v);
