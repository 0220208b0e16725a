#pragma once
// Building a side's battle forces from the roster of the battle group that
// fights, and the weapon table with its five fixed support entries; the
// rosters are checked before anything is built. ClearBattleData (BattleData.h)
// empties the battle tables again.
#include <string>

#include "battle/units/BattleRecords.h"

class Roster;

// The weapon table a battle needs: 5 fixed entries, 3 per soldier and 6 per
// vehicle (the air-support vehicles included), over both sides.
int BattleWeaponTableSize(int soldiers, int vehicles, int airSupportVehicles);

// Clears the loose-weapon store, sizes the weapon table to n entries and
// makes the five fixed entries (weapon rows 0..4). Returns 1.
int ResetWeaponInstances(int n);
// The first free entry takes the weapon and its first load; its index. A
// full table or a weapon type outside the table is a fatal data error.
int AllocateWeaponInstance(int weaponType, int holder, int slot, int side, int crewLink, int vehicle, int mount, int gun);

// Why a roster cannot enter a battle: its soldier types and vehicle types
// must be -1 or rows of their tables, the health of every soldier with a
// type 1..4 (an empty record keeps the cleared health 0), its team
// types -1 or rows of the side's table, and its cross-references whole. An
// empty text when it can.
std::string CheckRosterForBattle(int side, const Roster& roster, const std::string& groupName);

enum BuildSideResult : int {
    kBuildRefused = 0,       // the roster failed the check; nothing was built
    kBuildDone = 1,
    kBuildNoAirSupport = -1, // built, but the side has no air-support vehicle type: no air support, no slot
};

// Checks the roster, then builds the side's soldiers, vehicles and teams.
// A refused roster builds nothing and leaves *refusal naming the battle
// group and the entry.
int BuildSideBattleForces(int side, const Roster& roster, int ammoThreshold, bool airSupport, int fatigue,
                          const std::string& groupName, std::string* refusal);
int CreateBattleSoldiers(int side, const Roster& roster, int threshold, int fatigue);
// -1 when the air-support flag is set but the side has no class-6 vehicle
// type (no air-support slot is made then); 1 otherwise.
int CreateBattleVehicles(int side, const Roster& roster, int threshold, bool airSupport);
int CreateBattleTeams(int side, const Roster& roster);

// The index of the career counter that the build clamps to 0 when negative.
inline constexpr int kSignedCareerCounter = 6;
