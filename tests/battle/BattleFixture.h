#pragma once
// A small battle for the battle tests: a generated map, the fixture's own
// type tables, two sides' rosters with chosen teams, a seed and the recording
// hooks. Building the rosters makes the battle records current.
#include <memory>
#include <string>
#include <vector>

#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/RecordingUnitHooks.h"
#include "state/Roster.h"
#include "data/DataTables.h"
#include "map/MapTestSupport.h"

class GameState;

namespace battletest {

// Weapon rows of the fixture tables.
enum Weapon : int {
    kWMelee = 0,
    kWGrenade = 1,
    kWSecondary = 2,
    kWMortarSupport = 3,
    kWArtillerySupport = 4,
    kWRifle = 5,
    kWMachineGun = 6,
    kWTankGun = 7,
    kWPistol = 8,
    kWMortar = 9,
    kWHullMG = 10,  // class 12
};

// Soldier types.
enum Soldier : int {
    kSRifleman = 0,
    kSLeader = 1,
    kSGunner = 2,
    kSCrewman = 3,
};

// Vehicle types.
enum Vehicle : int {
    kVTank = 0,          // two mounts, free turret, main gun turret place 0
    kVHalftrack = 1,     // one mount, a machine gun, room for 10
    kVTruck = 2,         // no guns, no main gun, room for 12
    kVGun = 3,           // towed anti-tank gun
    kVAircraft0 = 4,     // class 6 of side 0
    kVAircraft1 = 5,     // class 6 of side 1
    kVAssaultGun = 6,    // two mounts, the second fixed to the hull
    kVArmouredCar = 7,   // one mount, a machine gun
};

// Team types (the same rows on both sides).
enum TeamType : int {
    kTRifleSquad = 0,    // class 0: leader and four riflemen
    kTTank = 1,          // class 22: four crewmen
    kTHalftrack = 2,     // class 23: two crewmen, open crew
    kTTruck = 3,         // class 24: two crewmen
    kTGun = 4,           // class 15: leader, gunner, loader
    kTArmouredCar = 5,   // class 33: two crewmen (unit kind 1)
    kTMGTeam = 6,        // class 11: gunner and two bearers
    kTAssaultGun = 7,    // class 25: three crewmen
    kTEngineers = 8,     // class 0: leader and three riflemen, clears hazard ground
};

// Element ids of the mixed ground (InstallMixedGroundElements) on top of the
// map fixture's table (maptest: open 0, water 3, bridge deck 4, bridge end 309).
enum MixedGround : int {
    kGMarsh = 33,          // bog value 40, slow on foot and for vehicles
    kGHedge = 35,          // crushable, crushed form kGHedgeCrushed; slow on foot
    kGHedgeCrushed = 36,
    kGMine = 37,           // hazard, cleared or crushed form kGMineCleared
    kGMineCleared = 38,
};

// Gives the map's element table the mixed-ground rows.
void InstallMixedGroundElements(maptest::MapTestSupport& map);

// The mixed map of the scripted battles, on a 12 x 12 tile map (48 x 48
// elements, x east and y south): a river (water) in element columns 30 and
// 31 with a bridge deck on rows 20 and 21 (ends at columns 29 and 32), a
// hedge line on row 16 from column 4 to 27, a marsh over columns 14..22 and
// rows 26..33, and a minefield over columns 14..22 and rows 38..40. The map
// is derived afterwards.
void BuildMixedMap(maptest::MapTestSupport& map);

// Element ids of the firefight ground (BuildFirefightMap), beside the mixed
// ground's.
enum FirefightGround : int {
    kGFuelDrum = 41,       // explosive (blast resistance 0); destroyed into kGFuelScorched
    kGFuelScorched = 42,   // scorched ground, not explosive
};

// Blast values on the fixture's explosive rounds: the grenade's and the
// mortar's kind 1, the tank gun's kind 1 (high explosive) and the secondary
// explosion's kind 1 (above 1 at range 0, so the explosive element it sets
// off is destroyed and a chain ends).
void InstallFixtureBlastValues();

// The firefight map on a 12 x 12 tile map (48 x 48 elements): four houses
// whose elements rounds enter (three by three elements at x 8..10, y 6..8
// and y 36..38 on the west side, x 38..40, y 10..12 and y 30..32 on the
// east), a wall line on column 24 from row 4 to 43 with gaps on rows 14..15
// and 32..33, woods over x 26..31, y 22..29, and a fuel dump of four drums
// at x 34..35, y 20..21. The map is derived afterwards.
void BuildFirefightMap(maptest::MapTestSupport& map);

// Tile and element of an element position (x, y) on a map `width` tiles wide.
inline int TileAt(int x, int y, int width = 12) { return (y / 4) * width + x / 4; }
inline int ElementAt(int x, int y) { return (y % 4) * 4 + x % 4; }

// The fixture's type tables, made current (and the nations: 0 side 0, 1 side 1).
void InstallFixtureTables();

// The fixture tables and, current for its lifetime, the small battle of the
// line-of-sight cache build (BuildSightProbeBattle). For map tests that build
// caches with the orders and AI decision.
class SightProbeBattle {
public:
    SightProbeBattle();
    ~SightProbeBattle();
    SightProbeBattle(const SightProbeBattle&) = delete;
    SightProbeBattle& operator=(const SightProbeBattle&) = delete;
    bool built = false;

private:
    BattleUnits units_;
    BattleUnits* previousUnits_ = nullptr;
};

class BattleFixture {
public:
    explicit BattleFixture(int width = 12, int height = 12, int seed = 1944);
    ~BattleFixture();
    BattleFixture(const BattleFixture&) = delete;
    BattleFixture& operator=(const BattleFixture&) = delete;

    maptest::MapTestSupport map;
    BattleUnits units;
    BattleState state;               // current for the fixture's lifetime, prepared
    RecordingUnitHooks hooks;
    Roster rosters[2];

    // Adds a team of the type to a side's roster with new soldiers (health 1,
    // experience 256, morale 300; leaders rank 4, others rank 1) and its
    // vehicle (the type's first variant unless another is given, -1 none).
    // The roster team's index.
    int AddTeam(int side, int teamType, int vehicleType = -2);
    // Builds both sides (weapon table sized for them).
    void Build(int threshold = 128, bool airSupport0 = false, bool airSupport1 = false);
    // Places a built team with PlaceTeamAt; the result.
    int Place(int side, int team, int tile, int element = 5);

    BattleTeam& Team(int side, int index) { return TeamAt(side, index); }
    BattleSoldier& Member(int side, int team, int slot);
    BattleVehicle& VehicleOf(int side, int team);

    // The deployment rectangles (tiles, bounds included) of the game state.
    void SetDeployRectangle(int side, int firstColumn, int lastColumn, int firstRow, int lastRow);

private:
    BattleUnits* previousUnits_ = nullptr;
    BattleState* previousState_ = nullptr;
};

}  // namespace battletest
