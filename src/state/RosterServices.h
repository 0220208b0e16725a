#pragma once
// The battle units' services for roster teams and soldiers: making teams of a
// team type with new soldiers, naming them, drawing their vehicle, ordering
// their members and recomputing their averages.
#include <cstdint>

#include "state/RosterRecords.h"

class Roster;

// Name "Unknown", no team type, all sixteen members -1, no vehicle, averages
// and the value 0, formationId -1, slot -1. pointValue is left to the caller.
void InitRosterTeamData(RosterTeamData* data);

// A vehicle type drawn among the team type's variants by their weights; -1
// for a side above 1, a row outside the side's table, or no vehicle.
int PickTeamVehicleVariant(int side, int row);

// Names the team after its team type, or after vehicleType when the type has
// weighted variants and the current name is the type's own or "Unknown".
// At most 27 characters. Nothing for a team without a valid team type.
void SetRosterTeamName(int side, RosterTeamData* data, int vehicleType);

// Adds a vehicle of the type, damage flags clear, on the roster's side; its index or -1.
int AddRosterVehicle(int16_t vehicleType, Roster* roster);

// Makes a recruit (rank, attributes, name) and adds it on the roster's side.
// Levels outside 0..5 are drawn at random. The soldier's index, -1 without a roster.
int CreateRosterSoldier(int teamClass, Roster* roster, int soldierType, int role, int nation, int experienceLevel,
                        int moraleLevel, bool randomise);

// Recruits a complete team of the side's team type into the roster; its index or -1.
int CreateRosterTeam(int teamType, int side, Roster* roster, int32_t slot, int32_t formationId);

// Orders member slots 0..9 by rank, then experience; gives each member its
// slot's soldier type and role and its slot number; then the averages.
void SortRosterTeamMembers(int side, Roster* roster, int teamIndex);

// The team's three averages over its members (morale adjusted by the 0..512
// condition) and each member's roleCode from its slot's role.
void UpdateRosterTeamAverages(int teamIndex, Roster* roster, int condition);

// A 512-scale value lowered by a condition below 340.
int StrengthAdjustedValue(int value, int condition);

// The best firepower of a roster soldier at a range (element units, 8 per
// tile) against a target kind (0 soldiers, 1 armour, 2 other): over the four
// weapon columns of its soldier type and the kinds it carries rounds for that
// the weapon can fire that far, the largest effect, times its experience / 340.
// 0 without data or soldier type.
int16_t GetRosterSoldierFirepower(const RosterSoldierData* data, int range, int targetKind);

// The best effect of a roster vehicle's intact guns (two mounts of three
// places; a gun counts while its damage flag in the roster is 0) over the
// kinds its type stocks that reach the range. 0 without data or vehicle type.
int16_t GetRosterVehicleFirepower(const RosterVehicleData* data, int range, int targetKind);
