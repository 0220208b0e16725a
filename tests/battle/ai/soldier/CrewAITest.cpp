// The vehicle crew: the drive mode, reversing toward a step behind, the step
// search's probe order (never the opposite direction), the stuck and give-up
// counters of a boxed-in tank, laying a one-mount vehicle's hull with and
// without a driver, a gun crew turning without a driver, the drive action's
// durations and the hatches. Every world installs the fixture's tables
// afresh, so a case may change them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../../BattleFixture.h"
#include "../OrderEndProbe.h"
#include "battle/ai/soldier/CrewAI.h"
#include "battle/ai/soldier/SoldierAI.h"
#include "battle/ai/soldier/WeaponChoice.h"
#include "battle/sim/Actions.h"
#include "battle/sim/ContactGrid.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {

using battletest::BattleFixture;

constexpr int W = 12;
int Tile(int x, int y) { return y * W + x; }
// The element at element coordinates (x, y) of the whole map.
int TileOfElement(int x, int y) { return (y / 4) * W + x / 4; }
int ElementOf(int x, int y) { return (y % 4) * 4 + x % 4; }

VehicleTypeRecord& VehicleType(int row) { return GameTypeTables().vehicles[static_cast<size_t>(row)]; }

// One vehicle or gun team of side 0 at tile (5, 5), element 5 (element
// coordinates (21, 21)), its mounts facing north, the battle running.
// `open`, when given, lists the element coordinates left open ground; every
// other element becomes deep water (impassable).
struct CrewWorld {
    BattleFixture f;
    explicit CrewWorld(int teamType = battletest::kTTank, const std::vector<std::pair<int, int>>* open = nullptr,
                       const std::function<void()>& tables = nullptr) {
        if (tables) tables();
        if (open != nullptr) {
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) f.map.SetAt(x, y, maptest::kWater);
            for (auto [x, y] : *open) f.map.SetAt(x, y, maptest::kOpen);
            f.map.Derive();
        }
        f.AddTeam(0, teamType);
        f.Build();
        EXPECT_EQ(f.Place(0, 0, Tile(5, 5)), 1);
        f.units.battle.setupPhase = false;
        f.units.battle.battlePhase = true;
        f.units.battle.clock = 1000;
        BattleVehicle& v = Vehicle();
        for (VehicleMountState& m : v.mount) m.facing = m.desiredFacing = 0;
        for (VehicleMountState& m : v.mount) m.aimTarget = -1;
        Team().waypointCount = 0;
        Team().waypointIndex = 0;
        Team().currentOrder.kind = 11;
        Team().orderedCommand.kind = 11;
        f.hooks.log.clear();
    }
    BattleTeam& Team() { return f.Team(0, 0); }
    BattleVehicle& Vehicle() { return f.VehicleOf(0, 0); }
    // The crewman of a duty, null when none holds it.
    BattleSoldier* Crewman(int duty) {
        BattleVehicle& v = Vehicle();
        for (int seat = 0; seat < kSeats; ++seat) {
            BattleSoldier* s = FindSoldier(v.side, v.seats[seat]);
            if (s != nullptr && GetCrewDuty(s, &v) == duty) return s;
        }
        return nullptr;
    }
    // The team's destination `dx`, `dy` elements away from the vehicle's element.
    void Destination(int dx, int dy) {
        Team().destTile = static_cast<int16_t>(TileOfElement(21 + dx, 21 + dy));
        Team().destElement = static_cast<uint8_t>(ElementOf(21 + dx, 21 + dy));
    }
};

// The vehicle's footprint (3 x 3 elements round (x, y)).
void AddFootprint(std::vector<std::pair<int, int>>* open, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) open->push_back({x + dx, y + dy});
}

const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// --- the drive mode and reversing ---------------------------------------------------------

TEST(CrewAITest, DriveModeByTeamOrderAndDistance) {
    CrewWorld w;
    struct Case {
        int orderedKind;
        int distance;
        int mode;
    };
    const Case tank[] = {
        {15, 8, 5}, {15, 7, 4}, {2, 8, 5}, {16, 8, 5}, {13, 8, 4},
        {13, 4, 4}, {13, 3, 3}, {10, 8, 3}, {10, 40, 3}, {11, 0, 3},
    };
    for (const Case& c : tank) {
        w.Team().orderedCommand.kind = c.orderedKind;
        EXPECT_EQ(VehicleDriveMode(w.Team(), c.distance), c.mode) << c.orderedKind << " at " << c.distance;
    }
    // A gun's crew pulls it at the pace its strength allows, whatever the order.
    CrewWorld g(battletest::kTGun);
    g.Team().orderedCommand.kind = 15;
    const int firepower[][2] = {{257, 3}, {256, 4}, {103, 4}, {102, 5}, {0, 5}};
    for (const auto& [fp, mode] : firepower) {
        g.Team().firepower = static_cast<int16_t>(fp);
        EXPECT_EQ(VehicleDriveMode(g.Team(), 50), mode) << fp;
    }
}

TEST(CrewAITest, ReversingNeedsTheStepWithin20OfTheRearAndNoThreat) {
    CrewWorld w;
    BattleVehicle& v = w.Vehicle();
    // The hull faces north (0): its rear is 64.
    struct Case {
        const char* what;
        int mode, distance, facing;
        uint8_t threatMask, secondMask;
        bool reverse;
    };
    const Case cases[] = {
        {"straight behind", 3, 10, 64, 0, 0, true},
        {"20 right of the rear", 3, 10, 84, 0, 0, true},
        {"21 right of the rear", 3, 10, 85, 0, 0, false},
        {"20 left of the rear", 3, 10, 44, 0, 0, true},
        {"21 left of the rear", 3, 10, 43, 0, 0, false},
        {"a threat behind", 3, 10, 64, 0x10, 0, false},
        {"a threat elsewhere", 3, 10, 64, 0x01, 0, true},
        {"mode 5 at 24", 5, 24, 64, 0, 0, true},
        {"mode 5 beyond 24", 5, 25, 64, 0, 0, false},
        {"mode 4 at 48", 4, 48, 64, 0, 0, true},
        {"mode 4 beyond 48, rear not in the second mask", 4, 49, 64, 0, 0x01, false},
        {"mode 4 beyond 48, rear in the second mask", 4, 49, 64, 0, 0x10, true},
        {"mode 3 far", 3, 200, 64, 0, 0, true},
    };
    for (const Case& c : cases) {
        v.threatMask[0] = c.threatMask;
        w.Team().spottedDirections = c.secondMask;
        EXPECT_EQ(CanReverseToStep(v, c.mode, c.distance, c.facing), c.reverse) << c.what;
    }
}

TEST(CrewAITest, ADriverBacksUpToAStepBehindButTurnsInMode5BeyondTheReach) {
    auto tables = [] { VehicleType(battletest::kVTank).mount[0].valueS[1] = 40; };
    {
        // Destination 5 elements south (10 half-elements): mode 4, reverse.
        CrewWorld w(battletest::kTTank, nullptr, tables);
        w.Destination(0, 5);
        BattleSoldier* driver = w.Crewman(1);
        ASSERT_NE(driver, nullptr);
        ASSERT_TRUE(ChooseCrewAction(*driver));
        const BattleVehicle& v = w.Vehicle();
        EXPECT_EQ(v.plannedFacing, 64);
        EXPECT_EQ(driver->slots[kWeaponActionSlot].code, SOL_ACT_DRIVE);
        EXPECT_EQ(v.movementState, 1);
        EXPECT_EQ(v.mount[0].desiredFacing, 0);  // the hull stays facing away from the step
        EXPECT_EQ(driver->slots[kWeaponActionSlot].duration, v.stepCost);
        EXPECT_EQ(v.nextTile, Tile(5, 5));
        EXPECT_EQ(v.nextElement, 9);             // the element behind
    }
    {
        // Moving fast, destination 13 elements south (26): mode 5 turns instead.
        CrewWorld w(battletest::kTTank, nullptr, tables);
        w.Team().orderedCommand.kind = 15;
        w.Destination(0, 13);
        BattleSoldier* driver = w.Crewman(1);
        ASSERT_TRUE(ChooseCrewAction(*driver));
        const BattleVehicle& v = w.Vehicle();
        EXPECT_EQ(driver->slots[kWeaponActionSlot].code, kActVehicleTurn);
        EXPECT_EQ(driver->slots[kWeaponActionSlot].duration, 40);  // traverse time x min(64, 8) / 8
        EXPECT_EQ(driver->slots[kWeaponActionSlot].facing, 4);
        EXPECT_EQ(v.mount[0].desiredFacing, 64);
        EXPECT_EQ(v.movementState, 2);   // a turn of more than 20 stops the vehicle first
        EXPECT_EQ(v.mount[1].facing, 0);  // the free turret does not swing before the hull turns
    }
}

TEST(CrewAITest, TheDriveTargetFollowsTheRoute) {
    // The route as the command layer fills it: waypoint 0 the team's place,
    // 1..count the points. The destination lies past the last point.
    struct Case {
        const char* what;
        int count, teamIndex, driverIndex, stuck;
        int target;       // waypoint index of the drive target; -1 the destination, -2 unchanged
        int driverAfter;  // the driver's waypoint index afterwards
    };
    const Case cases[] = {
        {"the driver's point", 3, 0, 1, 0, 1, 1},
        {"the team passed it: catch up", 3, 1, 1, 0, 2, 2},
        {"the route done: the destination", 3, 2, 2, 0, -1, 2},
        {"done but stuck: the waypoint, caught up to the last point", 3, 2, 2, 1, 3, 3},
        {"no route: the destination", 0, 0, 0, 0, -1, 0},
        {"index 0 on a route: unchanged", 3, 0, 0, 0, -2, 0},
        {"index past the route: unchanged", 3, 0, 5, 0, -2, 5},
    };
    for (const Case& c : cases) {
        CrewWorld w;
        BattleTeam& team = w.Team();
        const int points[4][2] = {{5, 5}, {5, 3}, {7, 3}, {7, 1}};
        for (int i = 0; i <= 3; ++i) {
            team.waypoints[i].tile = static_cast<int16_t>(Tile(points[i][0], points[i][1]));
            team.waypoints[i].element = 5;
        }
        team.waypointCount = static_cast<int16_t>(c.count);
        team.waypointIndex = static_cast<int16_t>(c.teamIndex);
        team.destTile = static_cast<int16_t>(Tile(9, 1));
        team.destElement = 5;
        BattleVehicle& v = w.Vehicle();
        v.stuckCounter = static_cast<int16_t>(c.stuck);
        v.driveTile = static_cast<int16_t>(Tile(0, 0));
        v.driveElement = 0;
        BattleSoldier* driver = w.Crewman(1);
        ASSERT_NE(driver, nullptr);
        driver->waypointIndex = static_cast<int16_t>(c.driverIndex);
        ChooseCrewAction(*driver);
        const int expected = c.target == -1 ? Tile(9, 1) : c.target == -2 ? Tile(0, 0) : team.waypoints[c.target].tile;
        EXPECT_EQ(v.driveTile, expected) << c.what;
        EXPECT_EQ(driver->waypointIndex, c.driverAfter) << c.what;
    }
}

// --- the step search ------------------------------------------------------------------------

TEST(CrewAITest, TheProbesSwingRoundTheDirectionAndNeverTryTheOpposite) {
    // Only the step in direction `open` can hold the vehicle. The drive
    // target lies 6 elements north; the hull faces north, so the shorter
    // turn counts as clockwise (s = +1): the probes go 0, 1, 7, 2, 6, 3, 5,
    // and nothing kept after probe 4 raises the stuck counter.
    const int probe[8] = {1, 2, 4, 6, 0, 7, 5, 3};  // probe number by direction; 0 never
    for (int open = 0; open < 8; ++open) {
        std::vector<std::pair<int, int>> ground;
        AddFootprint(&ground, 21, 21);
        AddFootprint(&ground, 21 + kDx[open], 21 + kDy[open]);
        CrewWorld w(battletest::kTTank, &ground);
        BattleVehicle& v = w.Vehicle();
        v.driveTile = static_cast<int16_t>(TileOfElement(21, 15));
        v.driveElement = static_cast<uint8_t>(ElementOf(21, 15));
        ChooseDriveStep(v, 0);
        if (probe[open] == 0) {
            EXPECT_EQ(v.plannedFacing, -1) << "the opposite direction is never probed";
            EXPECT_EQ(v.stuckCounter, 1) << "nothing kept after probe 4";
            EXPECT_EQ(v.stepCost, 0);
        } else {
            EXPECT_EQ(FacingToDirection(v.plannedFacing), open) << open;
            EXPECT_EQ(v.nextTile, TileOfElement(21 + kDx[open], 21 + kDy[open])) << open;
            EXPECT_EQ(v.nextElement, ElementOf(21 + kDx[open], 21 + kDy[open])) << open;
            EXPECT_EQ(v.stuckCounter, probe[open] > 4 ? 1 : 0) << open;
        }
    }
}

// The detour probe costs its steps for the team type's command class (the
// tank's 8: the tracked column), not its battle class (22, which the step
// costs read as foot). The drive target tile is all house: passable on foot,
// closed to tracks, so neither detour may count as open.
TEST(CrewAITest, TheDetoursAreCostedForTheVehicleNotOnFoot) {
    struct Case {
        int targetGround;
        bool clockwise, cwOpen, ccwOpen;
    };
    // Open target: both sides open, the clockwise turn keeps the counter-clockwise
    // side and any other turn the clockwise one. House target: none.
    const Case cases[] = {{maptest::kOpen, true, false, true},
                          {maptest::kOpen, false, true, false},
                          {maptest::kHouse, true, false, false},
                          {maptest::kHouse, false, false, false}};
    for (const Case& c : cases) {
        CrewWorld w(battletest::kTTank);
        w.f.map.FillTile(Tile(5, 3), c.targetGround);
        w.f.map.Derive();
        BattleVehicle& v = w.Vehicle();
        v.driveTile = static_cast<int16_t>(Tile(5, 3));
        v.driveElement = 5;
        bool cw = true, ccw = true;
        ProbeVehicleDetours(v, 0, c.clockwise, &cw, &ccw);
        EXPECT_EQ(cw, c.cwOpen) << c.targetGround << " " << c.clockwise;
        EXPECT_EQ(ccw, c.ccwOpen) << c.targetGround << " " << c.clockwise;
    }
}

TEST(CrewAITest, OfTwoEqualTurnsTheDetourOrTheSwingDecides) {
    // The step north is the vehicle's last step, so it is no candidate while
    // the vehicle is not stuck. North-east (1) and north-west (7) both turn
    // 16 from the drive direction. s = +1 when the hull's shorter turn toward
    // f is clockwise (hull 120), else -1 (hull 8).
    struct Case {
        const char* what;
        int hull;
        bool targetTileWater;
        int kept;
    };
    const Case cases[] = {
        // Both detour tiles open: a clockwise turn keeps the counter-clockwise
        // side and the probes turn toward it, any other turn the clockwise side.
        {"detours, clockwise", 120, false, 7},
        {"detours, counter-clockwise", 8, false, 1},
        // The drive target's tile cannot be entered: no detour; the probes
        // swing d, d + s, d - s, ...
        {"swing, clockwise", 120, true, 1},
        {"swing, counter-clockwise", 8, true, 7},
    };
    for (const Case& c : cases) {
        CrewWorld w;
        if (c.targetTileWater) {
            w.f.map.FillTile(Tile(5, 3), maptest::kWater);
            w.f.map.Derive();
        }
        BattleVehicle& v = w.Vehicle();
        v.mount[0].facing = static_cast<int16_t>(c.hull);
        v.driveTile = static_cast<int16_t>(TileOfElement(21, 15));
        v.driveElement = static_cast<uint8_t>(ElementOf(21, 15));
        v.lastTile = static_cast<int16_t>(TileOfElement(21, 20));
        v.lastElement = static_cast<uint8_t>(ElementOf(21, 20));
        bool cw = false, ccw = false;
        ProbeVehicleDetours(v, 0, c.hull == 120, &cw, &ccw);
        EXPECT_EQ(cw || ccw, !c.targetTileWater) << c.what;
        ChooseDriveStep(v, 0);
        EXPECT_EQ(v.plannedFacing, c.kept * 16) << c.what;
        EXPECT_EQ(v.nextElement, ElementOf(21 + kDx[c.kept], 20)) << c.what;
        EXPECT_EQ(v.stuckCounter, 0) << c.what;
    }
    // Stuck, the last step is a candidate again: straight ahead.
    CrewWorld w;
    BattleVehicle& v = w.Vehicle();
    v.driveTile = static_cast<int16_t>(TileOfElement(21, 15));
    v.driveElement = static_cast<uint8_t>(ElementOf(21, 15));
    v.lastTile = static_cast<int16_t>(TileOfElement(21, 20));
    v.lastElement = static_cast<uint8_t>(ElementOf(21, 20));
    v.stuckCounter = 1;
    ChooseDriveStep(v, 0);
    EXPECT_EQ(v.plannedFacing, 0);
}

TEST(CrewAITest, ABoxedInTankEndsItsOrderWithReason14ThenGivesUpWithReason3) {
    // Nothing round the vehicle can hold it. Each failed search raises the
    // stuck counter after probe 4 and once more in the driver's step: 2, 4,
    // then 6 > 5 ends the order with reason 14 and raises the give-up
    // counter; with the give-up counter above 2 the order ends with reason 3.
    // Under a move order driven along its route, reason 14 (code 10) drops
    // the route step and has the move planned again; reason 3 (code 1)
    // cancels the move (code 2).
    std::vector<std::pair<int, int>> ground;
    AddFootprint(&ground, 21, 21);
    CrewWorld w(battletest::kTTank, &ground);
    w.Destination(0, -8);
    BattleSoldier* driver = w.Crewman(1);
    ASSERT_NE(driver, nullptr);
    BattleVehicle& v = w.Vehicle();
    ordertest::OrderEndProbe order(w.Team());
    struct Expect {
        int stuck, giveUp, ends14, ends3;
    };
    const Expect seq[] = {
        {2, 0, 0, 0}, {4, 0, 0, 0}, {0, 1, 1, 0},  // the third failed search
        {2, 1, 1, 0}, {4, 1, 1, 0}, {0, 2, 2, 0},
        {2, 2, 2, 0}, {4, 2, 2, 0}, {0, 3, 3, 0},
        {2, 3, 3, 0}, {4, 3, 3, 0}, {0, 0, 3, 1},  // the fourth give-up
    };
    int call = 0;
    for (const Expect& e : seq) {
        ++call;
        EXPECT_FALSE(ChooseCrewAction(*driver)) << call;
        order.Collect();
        EXPECT_EQ(v.stuckCounter, e.stuck) << call;
        EXPECT_EQ(v.giveUp, e.giveUp) << call;
        EXPECT_EQ(order.Count("replanned"), e.ends14) << call;
        EXPECT_EQ(order.Count("cancelled 2"), e.ends3) << call;
        EXPECT_EQ(order.Total(), e.ends14 + e.ends3) << call;
        EXPECT_EQ(v.plannedFacing, -1) << call;
    }
    // A give-up leaves the drive target at the vehicle's own place until the
    // next call takes the destination again.
    EXPECT_EQ(w.f.hooks.Count("radio "), 0);
}

TEST(CrewAITest, ASearchTowardAnOpenDetourCountsTwice) {
    // Only the vehicle's footprint and one more element of its tile are open
    // ground, with the tiles north-east, north and beyond: the tile north-east
    // is an open detour, but no element step can hold the vehicle. The first
    // search turns toward the detour and raises the stuck counter after probe
    // 3 and again after probe 4 (then the driver's step once more: 3); the
    // next searches count their detours closed (stuck above 0) and add 2 each.
    std::vector<std::pair<int, int>> ground;
    AddFootprint(&ground, 21, 21);
    ground.push_back({23, 20});
    for (auto [tx, ty] : {std::pair{6, 4}, {6, 3}, {5, 3}, {6, 2}, {5, 2}})
        for (int y = ty * 4; y < ty * 4 + 4; ++y)
            for (int x = tx * 4; x < tx * 4 + 4; ++x) ground.push_back({x, y});
    // This ground is laid for foot step costs (the tracks could not leave the
    // vehicle's narrow tile), so the team type here takes command class 1.
    CrewWorld w(battletest::kTTank, &ground, [] {
        for (int side = 0; side < 2; ++side) GameTypeTables().teams[side][battletest::kTTank].commandClass = 1;
    });
    BattleVehicle& v = w.Vehicle();
    w.Team().destTile = static_cast<int16_t>(Tile(5, 2));
    w.Team().destElement = 5;
    v.driveTile = w.Team().destTile;
    v.driveElement = 5;
    bool cw = false, ccw = false;
    ProbeVehicleDetours(v, 0, true, &cw, &ccw);
    EXPECT_TRUE(cw);
    EXPECT_FALSE(ccw);
    BattleSoldier* driver = w.Crewman(1);
    ASSERT_NE(driver, nullptr);
    ordertest::OrderEndProbe order(w.Team());
    const int stuck[] = {3, 5, 0};
    for (int call = 0; call < 3; ++call) {
        EXPECT_FALSE(ChooseCrewAction(*driver)) << call;
        order.Collect();
        EXPECT_EQ(v.stuckCounter, stuck[call]) << call;
    }
    EXPECT_EQ(v.giveUp, 1);
    EXPECT_EQ(order.Count("replanned"), 1);  // reason 14
    EXPECT_EQ(order.Total(), 1);
}

TEST(CrewAITest, ABlockedCrewInsideVehicleReportsOncePerOrderedCommand) {
    std::vector<std::pair<int, int>> ground;
    AddFootprint(&ground, 21, 21);
    CrewWorld w(battletest::kTTank, &ground);
    w.Destination(0, -8);
    w.Team().currentOrder.kind = 13;
    w.Team().orderedCommand.serial = 7;
    BattleSoldier* driver = w.Crewman(1);
    // The move ends with reason 3: cancelled (code 2).
    ordertest::OrderEndProbe order(w.Team());
    EXPECT_FALSE(ChooseCrewAction(*driver));
    order.Collect();
    EXPECT_EQ(w.f.hooks.Count("radio 0/0 channel 3 cue 32 #28766"), 1);
    EXPECT_EQ(order.Count("cancelled 2"), 1);
    EXPECT_EQ(w.Vehicle().plannedSerial, 7u);
    EXPECT_FALSE(ChooseCrewAction(*driver));
    order.Collect();
    EXPECT_EQ(w.f.hooks.Count("radio "), 1);
    EXPECT_EQ(order.Total(), 1);
}

// --- laying the guns ------------------------------------------------------------------------

TEST(CrewAITest, AOneMountVehicleIsLaidByItsGunnerOnlyWithoutAnActiveDriver) {
    // The assault gun made a one-mount type: its hull carries the gun.
    auto tables = [] {
        VehicleTypeRecord& t = VehicleType(battletest::kVAssaultGun);
        t.mountCount = 1;
        t.mount[1].gun[0] = -1;
        t.mount[0].valueS[1] = 24;
    };
    struct Case {
        const char* what;
        bool driverAble;
        bool moving;  // the next step differs from the position
        bool started;
    };
    const Case cases[] = {
        {"an active driver lays the hull himself", true, false, false},
        {"no active driver, standing", false, false, true},
        {"no active driver, between steps", false, true, false},
    };
    for (const Case& c : cases) {
        CrewWorld w(battletest::kTAssaultGun, nullptr, tables);
        BattleVehicle& v = w.Vehicle();
        BattleSoldier* gunner = w.Crewman(2);
        BattleSoldier* driver = w.Crewman(1);
        ASSERT_NE(gunner, nullptr) << c.what;
        ASSERT_NE(driver, nullptr) << c.what;
        if (!c.driverAble) {
            // The commander would take the wheel of a disabled driver: both are out.
            driver->health = kHealthIncapacitated;
            if (BattleSoldier* commander = FindSoldier(0, v.seats[kSeatCommander])) commander->health = kHealthIncapacitated;
        }
        if (c.moving) {
            v.nextTile = static_cast<int16_t>(Tile(5, 4));
            v.nextElement = 5;
        }
        v.mount[0].aimTarget = 32;  // the hull's requested facing
        EXPECT_EQ(ChooseCrewAction(*gunner), c.started) << c.what;
        if (c.started) {
            EXPECT_EQ(gunner->slots[kWeaponActionSlot].code, kActVehicleTurn);
            EXPECT_EQ(gunner->slots[kWeaponActionSlot].duration, 24);  // 24 x min(32, 8) / 8
            EXPECT_EQ(gunner->slots[kWeaponActionSlot].facing, 2);
            EXPECT_EQ(v.mount[0].desiredFacing, 32);
        }
    }
}

TEST(CrewAITest, TheTurretIsLaidByPriority) {
    CrewWorld w;
    BattleVehicle& v = w.Vehicle();
    BattleSoldier* gunner = w.Crewman(2);
    ASSERT_NE(gunner, nullptr);
    // Nothing known: the team's facing octant (x 16).
    w.Team().facing = 3;
    v.threatFacing = -1;
    EXPECT_TRUE(LayGun(w.Team(), *gunner, v, 1));
    EXPECT_EQ(v.mount[1].desiredFacing, 48);
    // The planned drive facing beats the team's; reversed while reversing.
    v.plannedFacing = 20;
    v.movementState = 1;
    EXPECT_TRUE(LayGun(w.Team(), *gunner, v, 1));
    EXPECT_EQ(v.mount[1].desiredFacing, 84);
    // The threat facing beats the drive facing.
    v.threatFacing = 100;
    EXPECT_TRUE(LayGun(w.Team(), *gunner, v, 1));
    EXPECT_EQ(v.mount[1].desiredFacing, 100);
    // The turret's target facing beats everything.
    v.mount[1].aimTarget = 40;
    EXPECT_TRUE(LayGun(w.Team(), *gunner, v, 1));
    EXPECT_EQ(v.mount[1].desiredFacing, 40);
    // A turret already there does not turn.
    v.mount[1].facing = 40;
    EXPECT_FALSE(LayGun(w.Team(), *gunner, v, 1));
}

TEST(CrewAITest, ACrewmanTurningTheTurretHoldsBackTheOthers) {
    // The loader turning the turret (action 18) holds the gunner back; a
    // fallen loader's slot keeps its last action but turns nothing.
    struct Case {
        const char* what;
        bool loaderAble;
        bool started;
    };
    const Case cases[] = {{"the loader turns it", true, false}, {"a fallen loader turns nothing", false, true}};
    for (const Case& c : cases) {
        CrewWorld w;
        BattleVehicle& v = w.Vehicle();
        BattleSoldier* gunner = w.Crewman(2);
        BattleSoldier* loader = w.Crewman(3);
        ASSERT_NE(gunner, nullptr);
        ASSERT_NE(loader, nullptr);
        loader->slots[kWeaponActionSlot].code = kActVehicleTurn;
        if (!c.loaderAble) loader->health = kHealthKilled;
        ASSERT_EQ(GetCrewDuty(loader, &v), 3);
        w.Team().facing = 2;  // the turret is wanted at 32
        EXPECT_EQ(ChooseCrewAction(*gunner), c.started) << c.what;
        if (c.started) EXPECT_EQ(v.mount[1].desiredFacing, 32) << c.what;
    }
}

TEST(CrewAITest, AGunCrewWithoutAnActiveDriverTurnsTwiceAsSlowly) {
    struct Case {
        int turn;
        bool driver;
        int duration;
    };
    // Traverse time 40: R below 6 takes 3 x R with a driver; 6 and more the
    // traverse time x R / 8; without a driver twice as long.
    const Case cases[] = {{4, true, 12}, {4, false, 24}, {5, true, 15}, {6, true, 30}, {6, false, 60}, {8, false, 80}};
    for (const Case& c : cases) {
        CrewWorld w(battletest::kTGun, nullptr, [] { VehicleType(battletest::kVGun).mount[0].valueS[1] = 40; });
        BattleVehicle& v = w.Vehicle();
        BattleSoldier* anyone = FindSoldier(0, v.seats[0]);
        for (int seat = 0; seat < kSeats && anyone == nullptr; ++seat) anyone = FindSoldier(0, v.seats[seat]);
        ASSERT_NE(anyone, nullptr);
        if (!c.driver) {
            for (int seat = 0; seat < kSeats; ++seat) {
                BattleSoldier* s = FindSoldier(0, v.seats[seat]);
                if (s != nullptr && s != anyone && GetCrewDuty(s, &v) == 1) s->health = kHealthIncapacitated;
            }
            if (GetCrewDuty(anyone, &v) == 1) {
                // The one turning must not be the driver himself.
                for (int seat = 0; seat < kSeats; ++seat) {
                    BattleSoldier* s = FindSoldier(0, v.seats[seat]);
                    if (s != nullptr && s != anyone && IsSoldierAble(*s)) {
                        anyone->health = kHealthIncapacitated;
                        anyone = s;
                        break;
                    }
                }
            }
        }
        v.mount[0].desiredFacing = static_cast<int16_t>(c.turn);
        ASSERT_TRUE(StartRotateAction(*anyone, v, 0)) << c.turn;
        EXPECT_EQ(anyone->slots[kWeaponActionSlot].duration, c.duration) << c.turn << " driver " << c.driver;
    }
}

// A gun crew walks beside its gun while the gun turns (the body slot, which
// the unit slice never performs for a vehicle team, takes the walk toward
// each man's new spot, the turn's time as its argument); performing the turn
// sets the crew down beside the gun, so every body rests again and the
// loaders are free to load.
TEST(CrewAITest, AGunCrewWalkingBesideItsTurningGunRestsWhenTheTurnIsDone) {
    CrewWorld w(battletest::kTGun, nullptr, [] { VehicleType(battletest::kVGun).mount[0].valueS[1] = 40; });
    BattleVehicle& v = w.Vehicle();
    BattleSoldier* turner = nullptr;
    std::vector<BattleSoldier*> crew;
    for (int seat = 0; seat < kSeats; ++seat)
        if (BattleSoldier* s = FindSoldier(0, v.seats[seat]); s != nullptr) {
            crew.push_back(s);
            if (turner == nullptr) turner = s;
        }
    ASSERT_GE(crew.size(), 2u);
    for (BattleSoldier* s : crew) ASSERT_EQ(s->slots[kBodySlot].code, SOL_ACT_REST);
    // East (32): the spots swing one octant clockwise.
    v.mount[0].desiredFacing = 32;
    ASSERT_TRUE(StartRotateAction(*turner, v, 0));
    const int duration = turner->slots[kWeaponActionSlot].duration;
    EXPECT_EQ(duration, 40);  // traverse 40 x min(8, 8) / 8, with the driver aboard
    int walking = 0;
    for (BattleSoldier* s : crew) {
        const ActionSlot& body = s->slots[kBodySlot];
        if (body.code != SOL_ACT_MOVE_AVG) continue;
        ++walking;
        EXPECT_EQ(body.argument, duration);
    }
    EXPECT_EQ(walking, static_cast<int>(crew.size()));
    // The first turning step (8 of the 32 facing units) sets the crew down at
    // the spots of the new hull facing: standing on their step targets, resting.
    RotateVehicleMountStep(v, *turner);
    EXPECT_EQ(v.mount[0].facing, 8);
    for (size_t k = 0; k < crew.size(); ++k) {
        EXPECT_EQ(crew[k]->slots[kBodySlot].code, SOL_ACT_REST) << k;
        EXPECT_EQ(crew[k]->tile, crew[k]->stepTargetTile) << k;
        EXPECT_EQ(crew[k]->element, crew[k]->stepTargetElement) << k;
    }
}

// When the crewman turning the gun falls before the turn is performed, the
// next crewman to choose sets the walking crew down beside the gun.
TEST(CrewAITest, AGunCrewLeftWalkingByAFallenTurnerIsSetDown) {
    CrewWorld w(battletest::kTGun, nullptr, [] { VehicleType(battletest::kVGun).mount[0].valueS[1] = 40; });
    BattleVehicle& v = w.Vehicle();
    BattleSoldier* driver = w.Crewman(1);
    ASSERT_NE(driver, nullptr);
    v.mount[0].desiredFacing = 32;
    ASSERT_TRUE(StartRotateAction(*driver, v, 0));
    driver->health = kHealthIncapacitated;
    BattleSoldier* other = nullptr;
    for (int seat = 0; seat < kSeats && other == nullptr; ++seat) {
        BattleSoldier* c = FindSoldier(0, v.seats[seat]);
        if (c != nullptr && IsSoldierAble(*c)) other = c;
    }
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->slots[kBodySlot].code, SOL_ACT_MOVE_AVG);
    // Immobilised (damage 4, still in action): nobody drives or lays the gun,
    // so nothing new starts.
    v.damage = 4;
    ChooseCrewAction(*other);
    const bool turning = other->slots[kWeaponActionSlot].code == kActVehicleTurn;
    EXPECT_FALSE(turning);
    for (int seat = 0; seat < kSeats; ++seat) {
        BattleSoldier* c = FindSoldier(0, v.seats[seat]);
        if (c == nullptr || !IsSoldierAble(*c)) continue;
        EXPECT_EQ(c->slots[kBodySlot].code, SOL_ACT_REST) << seat;
        EXPECT_EQ(c->tile, c->stepTargetTile) << seat;
    }
}

// --- the drive action ----------------------------------------------------------------------

TEST(CrewAITest, DriveDurations) {
    {
        // A gun team: C + C x fatigue / 128, x full strength / members, x (firepower + 256) / 512.
        CrewWorld w(battletest::kTGun);
        BattleVehicle& v = w.Vehicle();
        BattleSoldier* anyone = FindSoldier(0, v.seats[0]);
        for (int seat = 0; seat < kSeats && anyone == nullptr; ++seat) anyone = FindSoldier(0, v.seats[seat]);
        ASSERT_NE(anyone, nullptr);
        v.nextTile = static_cast<int16_t>(Tile(5, 4));
        v.nextElement = 5;
        v.stepCost = 40;
        w.Team().averageFatigue = 64;  // 40 + 20 = 60
        w.Team().memberCount = 2;      // x 3 / 2 = 90
        w.Team().firepower = 0;        // x 256 / 512 = 45
        ASSERT_TRUE(StartDriveAction(*anyone, v, 5));
        EXPECT_EQ(anyone->slots[kWeaponActionSlot].code, SOL_ACT_DRIVE);
        EXPECT_EQ(anyone->slots[kWeaponActionSlot].duration, 45);
        EXPECT_EQ(v.movementState, 5);
        // No members: no division.
        w.Team().memberCount = 0;
        anyone->slots[kWeaponActionSlot].code = SOL_ACT_REST;
        ASSERT_TRUE(StartDriveAction(*anyone, v, 5));
        EXPECT_EQ(anyone->slots[kWeaponActionSlot].duration, 30);
    }
    {
        // A tank reversing faster than its mobility takes twice as long.
        CrewWorld w;
        BattleVehicle& v = w.Vehicle();
        BattleSoldier* driver = w.Crewman(1);
        v.nextTile = static_cast<int16_t>(Tile(5, 5));
        v.nextElement = 9;
        v.stepCost = 17;
        const int cases[][3] = {{30, 1, 17}, {31, 1, 34}, {31, 4, 17}};
        for (const auto& [speed, mode, duration] : cases) {
            v.speed = static_cast<int16_t>(speed);
            driver->slots[kWeaponActionSlot].code = SOL_ACT_REST;
            ASSERT_TRUE(StartDriveAction(*driver, v, mode));
            EXPECT_EQ(driver->slots[kWeaponActionSlot].duration, duration) << speed << " mode " << mode;
        }
        // A step that ends inside the vehicle's own element (a step point 10
        // map pixels on, an element being 16) still drives; only the very
        // position, offsets and all, starts nothing.
        v.nextElement = v.element;
        v.nextSubX = static_cast<uint8_t>(v.subX + 6);
        v.nextSubY = v.subY;
        driver->slots[kWeaponActionSlot].code = SOL_ACT_REST;
        EXPECT_TRUE(StartDriveAction(*driver, v, 4));
        EXPECT_EQ(driver->slots[kWeaponActionSlot].code, SOL_ACT_DRIVE);
        v.nextSubX = v.subX;
        driver->slots[kWeaponActionSlot].code = SOL_ACT_REST;
        EXPECT_FALSE(StartDriveAction(*driver, v, 4));
        EXPECT_EQ(driver->slots[kWeaponActionSlot].code, SOL_ACT_REST);
    }
}

// --- hatches --------------------------------------------------------------------------------

TEST(CrewAITest, Hatches) {
    auto closed = [] {
        VehicleType(battletest::kVTank).mount[0].valueT = 1;
        VehicleType(battletest::kVTank).mount[1].valueT = 1;
    };
    // Under ordered command 4 or 10 every crewman of a tank is inside.
    for (int oc : {4, 10}) {
        CrewWorld w(battletest::kTTank, nullptr, closed);
        w.Team().orderedCommand.kind = oc;
        BattleVehicle& v = w.Vehicle();
        for (uint8_t& e : v.exposed) e = 1;
        for (int seat = 0; seat < kSeats; ++seat)
            if (BattleSoldier* s = FindSoldier(0, v.seats[seat])) UpdateCrewExposure(*s);
        for (int seat = 0; seat < kSeats; ++seat)
            if (v.seats[seat] != -1) EXPECT_EQ(v.exposed[seat], 0) << "seat " << seat << " under " << oc;
    }
    // A towed gun's crew always stands outside.
    {
        CrewWorld w(battletest::kTGun);
        w.Team().orderedCommand.kind = 4;
        BattleVehicle& v = w.Vehicle();
        int seated = 0;
        for (int seat = 0; seat < kSeats; ++seat) {
            if (BattleSoldier* s = FindSoldier(0, v.seats[seat])) {
                v.exposed[seat] = 0;
                UpdateCrewExposure(*s);
                EXPECT_EQ(v.exposed[seat], 1) << seat;
                ++seated;
            }
        }
        EXPECT_GT(seated, 0);
    }
    // Quiet ground: the driver of a moving tank looks out, the commander with
    // him; the gunner of a closed turret stays in, the loader with him.
    {
        CrewWorld w(battletest::kTTank, nullptr, closed);
        BattleVehicle& v = w.Vehicle();
        v.movementState = 4;
        BattleSoldier* driver = w.Crewman(1);
        BattleSoldier* commander = w.Crewman(0);
        BattleSoldier* gunner = w.Crewman(2);
        ASSERT_NE(driver, nullptr);
        ASSERT_NE(gunner, nullptr);
        UpdateCrewExposure(*driver);
        EXPECT_TRUE(IsCrewSeatExposed(*driver));
        if (commander != nullptr) {
            UpdateCrewExposure(*commander);
            EXPECT_TRUE(IsCrewSeatExposed(*commander));
        }
        UpdateCrewExposure(*gunner);
        EXPECT_FALSE(IsCrewSeatExposed(*gunner));
        // Stopped: the driver's hatch follows his weapon (a pistol: inside).
        v.movementState = 2;
        UpdateCrewExposure(*driver);
        EXPECT_FALSE(IsCrewSeatExposed(*driver));
        // Suppressed: inside.
        v.movementState = 4;
        driver->suppression = 2;
        UpdateCrewExposure(*driver);
        EXPECT_FALSE(IsCrewSeatExposed(*driver));
    }
    // An open mount (value T 0): the turret gunner works it with his head out.
    {
        CrewWorld w;
        BattleSoldier* gunner = w.Crewman(2);
        ASSERT_NE(gunner, nullptr);
        UpdateCrewExposure(*gunner);
        EXPECT_TRUE(IsCrewSeatExposed(*gunner));
    }
    // A one-mount vehicle without a turret gun: every seat open.
    {
        CrewWorld w(battletest::kTHalftrack);
        w.Team().orderedCommand.kind = 4;
        BattleVehicle& v = w.Vehicle();
        for (int seat = 0; seat < kSeats; ++seat)
            if (BattleSoldier* s = FindSoldier(0, v.seats[seat])) {
                UpdateCrewExposure(*s);
                EXPECT_EQ(v.exposed[seat], 1) << seat;
            }
    }
}

// --- the whole crew at an enemy ----------------------------------------------------------

// A tank whose turret gun covers only ahead (arc mask 1), its turret and hull
// facing north, and an enemy tank spotted 7 tiles to the south-west: the
// turret gunner's weapon slot, pass after pass, turns the turret (action 18)
// until the gun bears, then fires at the enemy (status 4).
// A turret gunner of a tank at (6, 2) with its hull and turret at facing 0
// and a known enemy tank at (2, 9), run pass by pass from seed 5 until he
// fires; the vehicle's threat facing is given (-1 none).
struct TurretFire {
    int target = -1, turns = 0, firstFire = -1, fireFacing = -1, hullFacing = -1, requested = -1;
};

TurretFire RunTurretGunner(int threatFacing) {
    TurretFire r;
    BattleFixture f;
    GameTypeTables().vehicles[battletest::kVTank].mount[1].arcMask[0] = 1;
    GameTypeTables().vehicles[battletest::kVTank].mount[1].arcMask[1] = 1;
    GameTypeTables().vehicles[battletest::kVTank].mount[1].valueS[1] = 16;
    f.AddTeam(0, battletest::kTTank);
    f.AddTeam(1, battletest::kTTank);
    f.Build();
    f.Place(0, 0, Tile(6, 2));
    f.Place(1, 0, Tile(2, 9));
    f.units.battle.setupPhase = false;
    f.units.battle.battlePhase = true;
    f.units.battle.clock = 1000;
    ResetContactGrid();
    BattleTeam& tank = f.Team(0, 0);
    BattleTeam& enemy = f.Team(1, 0);
    enemy.spotted = 1;
    for (int m = 0; m < kMemberSlots; ++m)
        if (BattleSoldier* e = MemberAt(enemy, m)) e->spotted = 1;
    UpdateContactRow(tank.id, 0);
    tank.orderedCommand.kind = 11;
    tank.orderedCommand.targetTeam = enemy.id;
    tank.orderedCommand.targetSide = 1;
    BattleVehicle& v = f.VehicleOf(0, 0);
    for (VehicleMountState& m : v.mount) m.facing = m.desiredFacing = 0;
    v.threatFacing = static_cast<int16_t>(threatFacing);
    BattleSoldier* gunner = nullptr;
    for (int m = 0; m < kMemberSlots && gunner == nullptr; ++m) {
        BattleSoldier* s = MemberAt(tank, m);
        const WeaponInstance* w = s != nullptr ? SlotWeapon(*s, 0) : nullptr;
        if (w != nullptr && w->mount == 1 && w->gun == 0) gunner = s;
    }
    EXPECT_NE(gunner, nullptr);
    if (gunner == nullptr) return r;
    SetRandomSeed(5);
    r.target = GetFacingBetween(v.tile, v.element, v.subX, v.subY, enemy.tile, enemy.element, 8, 8);
    for (int pass = 0; pass < 80 && r.firstFire < 0; ++pass) {
        ActionSlot& a = gunner->slots[kWeaponActionSlot];
        a.elapsed = 0;
        ChooseNextAction(*gunner, kWeaponActionSlot);
        if (a.code == kActVehicleTurn) ++r.turns;
        if (a.code == SOL_ACT_FIRE) {
            r.firstFire = pass;
            r.fireFacing = v.mount[1].facing;
            EXPECT_EQ(gunner->statusCode, kStatusFiringAtTeam);
            EXPECT_EQ(gunner->weaponState.targetSide, 1);
        }
        PerformAction(*gunner, kWeaponActionSlot);
    }
    r.hullFacing = v.mount[0].facing;
    r.requested = v.mount[1].aimTarget;
    return r;
}

TEST(CrewAITest, ATurretGunnerTurnsTheTurretThenFires) {
    // The enemy lies at facing 75: 53 units the shorter way (counter-clockwise),
    // 8 a turning action, so seven turns (0, 120, ..., 80, 75; the last 5
    // units take 16 x 5 / 8 = 10) laid by the crew toward the team's target.
    // Then (seed 5) a rest, an aim, the fire. With a threat known from
    // another side (facing 20) the crew first lays the turret there (three
    // turns: 8, 16, 20); the firing cycle then makes the target's facing the
    // turret's requested facing, which the crew's lay takes before the
    // threat: seven turns more (20 to 75 the shorter way, 55 units) and the
    // fire two passes later.
    struct Case {
        int threat, turns, firstFire, requested;
    };
    for (const Case& c : {Case{-1, 7, 9, -1}, Case{20, 10, 11, 75}}) {
        const TurretFire r = RunTurretGunner(c.threat);
        EXPECT_EQ(r.target, 75);
        EXPECT_EQ(r.turns, c.turns) << c.threat;
        EXPECT_EQ(r.firstFire, c.firstFire) << c.threat;
        EXPECT_EQ(r.fireFacing, 75) << c.threat;
        EXPECT_EQ(r.requested, c.requested) << c.threat;
        EXPECT_EQ(r.hullFacing, 0) << "the hull keeps its facing while the turret turns";
    }
}

}  // namespace
