// Vehicles: turning steps and mount facings, armour toward a direction, the
// crew's protection (from above and from no direction), the ground a vehicle
// may stand on, its protection from the ground, and random vehicle types.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

using namespace battletest;

namespace {
struct OneTank {
    BattleFixture f;
    BattleVehicle* v;
    OneTank(int teamType = kTTank) {
        f.AddTeam(0, teamType);
        f.Build();
        EXPECT_EQ(f.Place(0, 0, 5 * 12 + 5), 1);
        v = &f.VehicleOf(0, 0);
    }
};
}  // namespace

TEST(VehicleRulesTest, MountTurnSteps) {
    OneTank t;
    t.v->mount[0].facing = 0;
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {7, 1}, {2, 2}, {6, 2}, {3, 3}, {4, 4}, {8, 5}, {9, 6}};
    for (const auto& [octant, steps] : cases) EXPECT_EQ(GetMountTurnSteps(*t.v, 0, octant), steps) << octant;
    t.v->mount[0].facing = 48;  // octant 3
    EXPECT_EQ(GetMountTurnSteps(*t.v, 0, 7), 4);
    EXPECT_EQ(GetMountTurnSteps(*t.v, 0, 1), 2);
}

TEST(VehicleRulesTest, ArmourTowardADirection) {
    // Hull 80 front, 20 rear, 12 on top; turret 90 front, 30 rear, 15 on top.
    OneTank t;
    for (VehicleMountState& m : t.v->mount) m.facing = m.desiredFacing = 0;
    EXPECT_EQ(GetVehicleArmour(*t.v, 0, 0), 80);
    EXPECT_EQ(GetVehicleArmour(*t.v, 4, 0), 20);
    EXPECT_EQ(GetVehicleArmour(*t.v, 8, 0), 12);   // the lower top armour of the two mounts
    EXPECT_EQ(GetVehicleArmour(*t.v, 255, 0), 20); // the weakest face of both mounts
    t.v->mount[1].facing = 64;                      // turret to the rear: its rear faces the front
    EXPECT_EQ(GetVehicleArmour(*t.v, 0, 0), 30);
}

TEST(VehicleRulesTest, AFreeTurretFollowsTheHullAFixedOneCopiesIt) {
    {
        OneTank t;
        t.v->mount[0].facing = 0;
        t.v->mount[0].desiredFacing = 16;
        t.v->mount[1].facing = 120;
        t.v->mount[1].desiredFacing = 100;
        SetVehicleMountFacing(*t.v, 0, 16, false);
        EXPECT_EQ(t.v->mount[0].facing, 16);
        EXPECT_EQ(t.v->mount[1].facing, 8);  // 120 + 16 wraps past 127
        EXPECT_EQ(t.v->mount[1].desiredFacing, 116);
    }
    {
        OneTank t(kTAssaultGun);
        t.v->mount[0].facing = 0;
        t.v->mount[1].facing = 0;
        t.v->mount[1].desiredFacing = 40;
        SetVehicleMountFacing(*t.v, 0, 24, false);
        EXPECT_EQ(t.v->mount[1].facing, 24);
        EXPECT_EQ(t.v->mount[1].desiredFacing, 40);
        SetVehicleMountFacing(*t.v, 0, 32, true);
        EXPECT_EQ(t.v->mount[1].desiredFacing, 32);
    }
}

TEST(VehicleRulesTest, CrewProtectionFromAboveAndFromNoDirection) {
    // Seat 0 of a two-mount type works in the turret (mount 1: top armour 15,
    // lowest opening value 200). The mount-step lookup would give 5 and 6
    // here, past the five-entry tables.
    OneTank t;
    BattleSoldier& commander = *FindSoldier(0, t.v->seats[kSeatCommander]);
    for (VehicleMountState& m : t.v->mount) m.facing = m.desiredFacing = 0;
    for (int d = 0; d < kDirections; ++d) t.v->protectionA[d] = t.v->protectionB[d] = 0;
    struct Case {
        int direction;
        bool exposed;
        int a, b;
    };
    const Case cases[] = {
        {8, false, 511, 15},
        {8, true, 200, 15},
        {9, false, 511, 0},
        {9, true, 511, 0},
        {0, false, 511, 90},
        {4, true, 280, 30},
    };
    for (const Case& c : cases) {
        t.v->exposed[kSeatCommander] = c.exposed ? 1 : 0;
        int a = -1, b = -1;
        ComputeCrewProtection(commander, c.direction, &a, &b);
        EXPECT_EQ(a, c.a) << c.direction << " " << c.exposed;
        EXPECT_EQ(b, c.b) << c.direction << " " << c.exposed;
    }
}

TEST(VehicleRulesTest, GroundProtection) {
    OneTank t;
    BattleMap& m = t.f.map.map;
    const int tile = t.v->tile, element = t.v->element;
    // A raised element gives nothing but the overhead cover from above.
    m.elements[maptest::kOpen].flags |= 1u << 2;
    m.elements[maptest::kOpen].lastProtection = 40;
    for (int d : {0, 3, 9}) {
        int a = -1, b = -1;
        ComputeVehicleProtection(*t.v, tile, element, d, &a, &b);
        EXPECT_EQ(a, 1) << "direction " << d;
        EXPECT_EQ(b, 0) << "direction " << d;
    }
    int a = 0, b = 0;
    ComputeVehicleProtection(*t.v, tile, element, 8, &a, &b);
    EXPECT_EQ(a, 476);
    EXPECT_EQ(b, 40);
    m.elements[maptest::kOpen].flags &= ~(1u << 2);
    m.elements[maptest::kOpen].lastProtection = 0;
    // Special ground (second flag 0x01): +50 or -50 by the team's own team
    // type's vehicle flag. The tank (vehicle 0) is of team type 1; row 0 has
    // the opposite flag, so reading the row of the vehicle index would flip it.
    m.elements[maptest::kOpen].flags |= 1u << 8;
    GameTypeTables().teams[0][kTRifleSquad].vehicleFlag = 0;
    for (int flag : {1, 0}) {
        GameTypeTables().teams[0][kTTank].vehicleFlag = static_cast<uint8_t>(flag);
        GameTypeTables().teams[0][kTRifleSquad].vehicleFlag = static_cast<uint8_t>(1 - flag);
        ComputeVehicleProtection(*t.v, tile, element, 9, &a, &b);
        ComputeVehicleProtection(*t.v, tile, element, 2, &a, &b);
        EXPECT_EQ(a, COM_ModifyTrait(1, flag ? 50 : -50)) << flag;
    }
}

TEST(VehicleRulesTest, StandingNearAnotherVehicle) {
    BattleFixture f(16, 16);
    f.AddTeam(0, kTTank);
    f.AddTeam(0, kTTank);
    f.Build();
    ASSERT_EQ(f.Place(0, 0, 5 * 16 + 5), 1);
    ASSERT_EQ(f.Place(0, 1, 5 * 16 + 9), 1);
    BattleVehicle& second = f.VehicleOf(0, 1);
    const int octant = HullOctant(second);
    bool tooClose = false;
    // Two elements from the first tank: closer than 2 x (2 + 2).
    EXPECT_FALSE(CanVehicleStandAt(second, 5 * 16 + 5, 7, octant, &tooClose, nullptr));
    EXPECT_TRUE(tooClose);
    // A vehicle already closer may move to a spot that is not nearer.
    second.tile = 5 * 16 + 5;
    second.element = 6;
    EXPECT_TRUE(CanVehicleStandAt(second, 5 * 16 + 5, 7, octant, &tooClose, nullptr));
    EXPECT_FALSE(tooClose);
    EXPECT_FALSE(CanVehicleStandAt(second, 5 * 16 + 5, 5, octant, &tooClose, nullptr));  // nearer than now
    EXPECT_TRUE(tooClose);
}

TEST(VehicleRulesTest, WaypointsNeedTheExactSpotOnlyWhereTheVehicleCanStand) {
    OneTank t;
    BattleTeam& team = t.f.Team(0, 0);
    const int tile = team.tile;
    team.waypoints[1] = Waypoint{static_cast<int16_t>(tile + 1), 5, 0};
    EXPECT_FALSE(IsVehicleWaypointDone(*t.v, 1));  // 8 away, but it can stand there
    t.f.map.FillTile(tile + 1, maptest::kWater);
    t.f.map.Derive();
    EXPECT_TRUE(IsVehicleWaypointDone(*t.v, 1));   // cannot stand there: within 9 counts
    team.waypoints[1] = Waypoint{static_cast<int16_t>(tile), team.element, 0};
    EXPECT_TRUE(IsVehicleWaypointDone(*t.v, 1));
}

TEST(VehicleRulesTest, RandomVehicleTypesOfASide) {
    BattleFixture f;
    // Side 1 has no vehicle type outside classes 4 and 6: no draw is made.
    SetRandomSeed(77);
    EXPECT_EQ(PickRandomVehicleTypeOfSide(1), -1);
    EXPECT_EQ(GetRandomSeed(), 77);
    EXPECT_EQ(PickRandomClass6VehicleTypeOfSide(1), kVAircraft1);
    // Side 0 has five: tank, half-track, truck, assault gun, armoured car.
    SetRandomSeed(77);
    const int first = GameRandom() % 5;
    const int rows[5] = {kVTank, kVHalftrack, kVTruck, kVAssaultGun, kVArmouredCar};
    SetRandomSeed(77);
    EXPECT_EQ(PickRandomVehicleTypeOfSide(0), rows[first]);
}

TEST(VehicleRulesTest, MainGunQueries) {
    OneTank t;
    EXPECT_FALSE(VehicleTypeLacksMainGun(*t.v));
    EXPECT_TRUE(HasIntactVehicleGun(*t.v));
    for (VehicleMountState& m : t.v->mount)
        for (int16_t w : m.weapons)
            if (WeaponInstance* wi = FindWeaponInstance(w)) wi->state |= kWeaponDestroyed;
    EXPECT_FALSE(HasIntactVehicleGun(*t.v));
    BattleFixture f;
    f.AddTeam(0, kTTruck);
    f.Build();
    EXPECT_TRUE(VehicleTypeLacksMainGun(f.VehicleOf(0, 0)));
}
