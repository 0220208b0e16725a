// Hits on vehicles: the own team, the grade-4 keep, the mount choice, the
// crew seat a hit reaches, the armour-0 ratio and the quadrupled top hit.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "DrawSeeds.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Impacts.h"
#include "battle/sim/VehicleHits.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

// A side-0 tank and a side-1 rifle squad, unplaced.
struct TankAndSquad {
    BattleFixture f;
    TankAndSquad(int vehicleTeamType = kTTank) {
        f.AddTeam(0, vehicleTeamType);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        PrepareBattleState();
        BattleVehicle& v = Tank();
        v.tile = 40;
        v.element = 5;
        for (int s = 0; s < kSeats; ++s) v.seats[s] = -1;
        BattleTeam& team = f.Team(0, 0);
        for (int k = 0; k < team.memberCount; ++k) v.seats[k] = MemberAt(team, k)->id;
        for (uint8_t& e : v.exposed) e = 0;
    }
    BattleVehicle& Tank() { return f.VehicleOf(0, 0); }
    BattleSoldier& Crew(int slot) { return f.Member(0, 0, slot); }
    BattleSoldier& Rifleman() { return f.Member(1, 0, 1); }
    VehicleTypeRecord& Type() { return GameTypeTables().vehicles[static_cast<size_t>(Tank().data.vehicleType)]; }
};

}  // namespace

TEST(VehicleHitsTest, ARoundOfTheOwnTeamDoesNothing) {
    TankAndSquad t;
    const uint8_t before = t.Tank().damage;
    EXPECT_EQ(DrawsOf([&] {
                  EXPECT_EQ(DamageVehicle(t.Tank(), &t.Crew(1), 1, 500, 0, 2, 4, 0, 2, 0, kWTankGun), 0);
              }),
              0u);
    EXPECT_EQ(t.Tank().damage, before);
}

TEST(VehicleHitsTest, GradeFourIsKeptOneTimeInFiveBeyondCloseRange) {
    TankAndSquad t;
    BattleSoldier& s = t.Rifleman();
    s.weaponState.targetDistance = 200;  // the tank gun's first band reaches 80
    int kept = 0;
    for (int32_t seed = 1; seed <= 500; ++seed) {
        SetRandomSeed(seed);
        const bool keep = GameRandom() % 5 == 0;
        SetRandomSeed(seed);
        int grade = 0;
        EXPECT_EQ(DrawsOf([&] { grade = SettleVehicleHitGrade(4, &s, kWTankGun, 0); }), 1u);
        EXPECT_EQ(grade, keep ? 4 : 3) << seed;
        kept += keep;
    }
    EXPECT_GT(kept, 70);
    EXPECT_LT(kept, 130);
    // Within the close range the grade stays 4; the draw is made first all the same.
    s.weaponState.targetDistance = 80;
    for (int32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(SettleVehicleHitGrade(4, &s, kWTankGun, 0), 4); }), 1u);
    }
    // Other grades stay without a draw.
    EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(SettleVehicleHitGrade(3, &s, kWTankGun, 0), 3); }), 0u);
}

TEST(VehicleHitsTest, TheMountAHitStrikes) {
    TankAndSquad t;
    // Both chances 0: every hit that is not forced onto the turret strikes the hull.
    t.Type().hitShare[0] = 0;
    t.Type().hitShare[1] = 0;
    for (int32_t seed = 1; seed <= 100; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(ChooseHitMount(t.Tank(), 2, 3), 0); }), 1u);
    }
    // 64 and 64: a roll of 0..64 the hull, 65..127 the turret.
    t.Type().hitShare[0] = 64;
    t.Type().hitShare[1] = 64;
    for (int32_t seed = 1; seed <= 100; ++seed) {
        SetRandomSeed(seed);
        const int r = GameRandom() % 128;
        SetRandomSeed(seed);
        EXPECT_EQ(ChooseHitMount(t.Tank(), 2, 3), r <= 64 ? 0 : 1) << seed;
    }
    // A one-mount vehicle has no turret whatever its chances say.
    TankAndSquad car(kTArmouredCar);
    car.Type().hitShare[0] = 0;
    car.Type().hitShare[1] = 128;
    for (int32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(ChooseHitMount(car.Tank(), 2, 3), 0);
    }
}

TEST(VehicleHitsTest, TheCrewSeatAHitReaches) {
    // The tank (two mounts) has four crewmen in seats 0..3; the armoured car
    // (one mount) two in seats 0 and 1.
    struct Case {
        bool twoMounts;
        uint8_t exposed[4];
        int mount, facet, heightClass;
        int32_t roof;
        int want;
    } cases[] = {
        {true, {0, 0, 0, 0}, 1, 0, 0, 1, -1},  // nobody exposed
        {true, {1, 0, 0, 0}, 1, 0, 0, 1, 0},   // the commander, on a turret hit
        {true, {1, 0, 0, 0}, 0, 0, 0, 1, -1},  // a hull hit skips the turret seats of a two-mount type
        {true, {1, 1, 0, 0}, 0, 2, 0, 1, 1},   // the driver counts on any hit
        {true, {0, 1, 0, 0}, 1, 2, 0, 1, 1},
        {true, {0, 0, 1, 1}, 1, 4, 0, 1, 2},   // the first exposed seat in order
        {true, {0, 0, 0, 0}, 1, 5, 2, 0, 0},   // from above into an open mount: the first counted seat
        {true, {0, 0, 0, 0}, 0, 5, 2, 0, 1},   // ... on the hull of a two-mount type, the driver
        {true, {0, 0, 0, 0}, 1, 5, 2, 1, -1},  // a roof keeps it out
        {true, {0, 0, 0, 0}, 1, 5, 1, 0, -1},  // only at height class 2
        {false, {1, 0, 0, 0}, 0, 0, 0, 1, 0},  // one mount: the turret seats count on a hull hit
        {false, {1, 0, 0, 0}, 1, 0, 0, 1, -1}, // ... and not on a turret hit
    };
    for (const Case& c : cases) {
        TankAndSquad t(c.twoMounts ? kTTank : kTArmouredCar);
        for (int s = 0; s < 4; ++s) t.Tank().exposed[s] = c.exposed[s];
        t.Type().mount[c.mount].valueU = c.roof;
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(CrewSeatStruck(t.Tank(), c.mount, c.facet, c.heightClass), c.want)
                                    << c.twoMounts << " " << c.mount << " " << c.facet; }),
                  0u);
    }
}

TEST(VehicleHitsTest, TheArmourRatioCountsArmourZeroAsReached) {
    struct Case {
        int effect, armour;
        bool want;
    } cases[] = {{5, 0, true}, {0, 0, true}, {9, 10, true}, {8, 10, false}, {90, 100, true}, {89, 100, false}};
    for (const Case& c : cases) EXPECT_EQ(EffectReachesArmour(c.effect, c.armour), c.want) << c.effect << "/" << c.armour;
}

TEST(VehicleHitsTest, HighExplosiveOnAnOpenTopIsQuadrupled) {
    // A hull hit from above (facet 5, no direction) on a top armour of 0 with
    // kind 1: effect 10 becomes 40 against toughness 20, so the roll is r mod
    // 60 (4 burning from 40, 3 knocked out from 10, else 2). Kind 0 keeps 10
    // and rolls r mod 30 (below 20 a 1, else a 2): never knocked out.
    for (int kind : {1, 0}) {
        for (int32_t seed = 1; seed <= 24; ++seed) {
            TankAndSquad t;
            t.Type().mount[0].topArmour[1] = 0;
            t.Type().mount[0].valueS[0] = 20;  // toughness
            t.Tank().protectionB[9] = 0;
            t.Tank().damage = kDamageImmobilised;  // no driver's evasion roll
            SetRandomSeed(seed);
            GameRandom();
            const int r = GameRandom() % (kind == 1 ? 60 : 30);
            SetRandomSeed(seed);
            BattleVehicle& v = t.Tank();  // a knock-out hands the vehicle on to a lost-vehicle team
            DamageVehicle(v, nullptr, kind, 10, 0, 9, 3, 0, 5, 1, -1);
            const uint8_t d = v.damage;
            if (kind == 1 && r >= 40) EXPECT_TRUE(d & kDamageBurning) << seed;
            else if (kind == 1 && r >= 10) EXPECT_EQ(d & (kDamageKnockedOut | kDamageBurning), kDamageKnockedOut) << seed;
            else EXPECT_EQ(d & (kDamageKnockedOut | kDamageBurning), 0) << kind << " " << seed;
        }
    }
}

TEST(VehicleHitsTest, AVehicleOnTheTileTakesAStrayRoundFirst) {
    // A rifleman of side 1 fires; his round lands on the element where the
    // side-0 tank stands and where a soldier of his own side stands too. The
    // tank is examined first and, the round landing on its own element, is hit
    // with grade 1 without a draw; the soldier is not examined. The shooter's
    // target block is back as it was afterwards.
    TankAndSquad t;
    BattleSoldier& s = t.Rifleman();
    s.tile = 2;
    s.element = 5;
    s.weaponState.selectedSlot = 0;
    s.weaponState.selectedKind = 0;
    s.weaponState.fireMode = 0;
    s.weaponState.targetDistance = 200;
    s.weaponState.targetDirection = 2;
    s.weaponState.targetSoldier = 3;
    s.weaponState.targetVehicle = -1;
    s.weaponState.targetTeam = 0;
    s.weaponState.targetSide = 0;
    BattleVehicle& v = t.Tank();
    AddElementOccupant(v.tile, v.element, 3, v.side);
    BattleSoldier& mate = t.f.Member(1, 0, 2);
    mate.tile = v.tile;
    mate.element = v.element;
    mate.posture = 2;
    AddElementOccupant(v.tile, v.element, 0, mate.side);
    SetRandomSeed(3);
    bool struck = false;
    ResolveImpact(s.weapons[0], 1, &s, v.tile, v.element, false, &struck);
    EXPECT_TRUE(struck);
    EXPECT_EQ(mate.health, kHealthFit);
    EXPECT_EQ(mate.shock, 0);
    EXPECT_EQ(s.weaponState.targetSoldier, 3);
    EXPECT_EQ(s.weaponState.targetVehicle, -1);
    EXPECT_EQ(s.weaponState.targetTeam, 0);
    EXPECT_EQ(s.weaponState.targetSide, 0);
}

TEST(VehicleHitsTest, TheResultIsWhetherTheHitKnockedTheVehicleOut) {
    // A side-1 rifleman's high-explosive round on the tank's turret (kind 1,
    // effect 120, armour 0, direction 2, grade 2, facet 2, height class 0)
    // against toughness 100. Only a knock-out answers 1 and earns the credit:
    // a destroyed gun (damage 0 -> 2) answers 0, with no tally, no voice cue
    // and no draw for the second credit.
    struct Case {
        int32_t seed;
        int result;
        uint8_t damage;  // the damage bits afterwards (knock-outs keep bit 16)
        int tally;       // the shooter's armour tally
        int cues;        // voice cues 20 and 21 played
        uint64_t draws;
    } cases[] = {
        {26, 0, 2, 0, 0, 10},
        {4, 1, 0, 2, 1, 0},  // the second credit goes to the shooter again (draw mod 3)
    };
    for (const Case& c : cases) {
        TankAndSquad t;
        t.Type().mount[0].valueS[0] = 100;  // toughness
        BattleSoldier& s = t.Rifleman();
        s.weaponState.targetDistance = 200;  // beyond 80: the driver's evasion roll
        BattleVehicle& v = t.Tank();  // a knock-out hands the vehicle on to a lost-vehicle team
        t.f.hooks.log.clear();
        SetRandomSeed(c.seed);
        int result = -1;
        const uint64_t draws = DrawsOf([&] { result = DamageVehicle(v, &s, 1, 120, 0, 2, 2, 1, 2, 0, -1); });
        EXPECT_EQ(result, c.result) << c.seed;
        if (c.result == 0) {
            EXPECT_EQ(v.damage, c.damage) << c.seed;
            EXPECT_EQ(draws, c.draws) << c.seed;
        } else {
            EXPECT_TRUE(v.damage & kDamageKnockedOut) << c.seed;
        }
        EXPECT_EQ(s.battleCounters[kArmourTally], c.tally) << c.seed;
        EXPECT_EQ(t.f.hooks.Count("voice 20") + t.f.hooks.Count("voice 21"), c.cues) << c.seed;
    }
}
