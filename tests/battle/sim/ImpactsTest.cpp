// Rounds that land and the damage to soldiers: the grade's effect, the
// wound roll, protective items, self-damage, stray rounds and sweeps, and the
// credit for a casualty.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "DrawSeeds.h"
#include "battle/map/BattleMap.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Impacts.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

// Two rifle squads, unplaced; soldiers are put on the map by hand.
struct Squads {
    BattleFixture f;
    Squads() {
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        PrepareBattleState();
    }
    BattleSoldier& Shooter() { return f.Member(0, 0, 1); }
    BattleSoldier& Target() { return f.Member(1, 0, 1); }
    // Puts a soldier on a tile element (with its occupancy mark).
    static void Put(BattleSoldier& s, int tile, int element, int posture) {
        s.tile = static_cast<int16_t>(tile);
        s.element = static_cast<uint8_t>(element);
        s.posture = static_cast<uint8_t>(posture);
        AddElementOccupant(tile, element, 0, s.side);
    }
    // The shooter fires its rifle (slot 0, kind 0) at the target's team.
    void Aim() {
        BattleSoldier& s = Shooter();
        Put(s, 2, 5, 2);
        s.weaponState.selectedSlot = 0;
        s.weaponState.selectedKind = 0;
        s.weaponState.fireMode = 0;
        s.weaponState.targetDistance = 40;
        s.weaponState.targetDirection = 6;
        s.weaponState.targetSoldier = -1;
        s.weaponState.targetTeam = 0;
        s.weaponState.targetSide = 1;
    }
    int Rifle() { return Shooter().weapons[0]; }
};

}  // namespace

TEST(ImpactsTest, GradeEffectOnEffectAndArmour) {
    struct Case {
        int grade, effect, armour, wantEffect, wantArmour;
    } cases[] = {
        {0, 100, 40, 80, 40},   // half the armour off the effect
        {1, 100, 99, 51, 99},   // 100 - 99 / 2
        {1, 100, 100, 0, 100},  // armour reaching the effect leaves nothing
        {2, 100, 40, 100, 40},
        {3, 100, 40, 100, 0},
        {4, 101, 40, 151, 0},   // 101 x 1.5 truncated
    };
    for (const Case& c : cases) {
        int16_t e = static_cast<int16_t>(c.effect), a = static_cast<int16_t>(c.armour);
        ApplyHitGrade(c.grade, &e, &a);
        EXPECT_EQ(e, c.wantEffect) << c.grade;
        EXPECT_EQ(a, c.wantArmour) << c.grade;
    }
}

TEST(ImpactsTest, WoundRollGateAndSoldierTable) {
    // No effect, or a ratio that never passes: 0 without a draw.
    EXPECT_EQ(DrawsOf([] { EXPECT_EQ(WoundRoll(0, 100, 16, false, 1), 0); }), 0u);
    EXPECT_EQ(DrawsOf([] { EXPECT_EQ(WoundRoll(95, 100, 16, false, 1), 0); }), 0u);  // 813 - 7 x 121 < 0
    // Effect 200 against armour 100 always passes (p 128); x = 100 > 16, so
    // r = 1..4: 3 or 4, never 2. Armour 0 passes too (p 128): x = 10 gives
    // s 0, x = 1 gives s -1, x = 90 gives s +1. The second draw's value mod 4
    // picks the entry.
    struct Case {
        int effect, armour, toughness;
        int want[4];
    } cases[] = {
        {200, 100, 16, {3, 3, 4, 4}},
        {10, 0, 16, {2, 3, 3, 4}},
        {1, 0, 16, {2, 2, 3, 3}},
        {100, 10, 16, {3, 3, 4, 4}},
    };
    for (const Case& c : cases) {
        for (int32_t seed = 1; seed <= 60; ++seed) {
            SetRandomSeed(seed);
            GameRandom();
            const int q = GameRandom() % 4;
            SetRandomSeed(seed);
            int got = -1;
            EXPECT_EQ(DrawsOf([&] { got = WoundRoll(static_cast<int16_t>(c.effect), static_cast<int16_t>(c.armour),
                                                    static_cast<int16_t>(c.toughness), false, 1); }),
                      2u);
            EXPECT_EQ(got, c.want[q]) << c.effect << " " << c.armour << " seed " << seed;
        }
    }
    // Effect 100 against armour 100: p = 960 - 7 x 128 = 64, half of the gate draws pass.
    int passed = 0;
    for (int32_t seed = 1; seed <= 200; ++seed) {
        SetRandomSeed(seed);
        const bool through = GameRandom() % 128 < 64;
        SetRandomSeed(seed);
        const int got = WoundRoll(100, 100, 16, false, 1);
        EXPECT_EQ(got != 0, through) << seed;
        passed += through;
    }
    EXPECT_GT(passed, 60);
    EXPECT_LT(passed, 140);
}

TEST(ImpactsTest, WoundRollVehicleMode) {
    struct Case {
        int effect, armour, toughness, grade;
        int modulus;          // of the second draw
        int cut4, cut3;       // r >= cut4 gives 4, r >= cut3 gives 3, else 2 (e at least w)
        bool belowToughness;  // e < w: r >= 3w/2 gives 3, r < w gives 1, else 2
    } cases[] = {
        // Grade 4 with 1.5a <= e halves the toughness: 150 + 20, cuts 40 and 10.
        {150, 100, 40, 4, 170, 40, 10, false},
        {150, 100, 40, 3, 190, 80, 20, false},
        // e < w: 50 against 100, r mod 150: below 100 gives 1, else 2 (150 is never reached).
        {50, 0, 100, 3, 150, 0, 0, true},
    };
    for (const Case& c : cases) {
        for (int32_t seed = 1; seed <= 60; ++seed) {
            SetRandomSeed(seed);
            GameRandom();
            const int r = GameRandom() % c.modulus;
            int want;
            if (c.belowToughness) want = r >= 3 * c.toughness / 2 ? 3 : r < c.toughness ? 1 : 2;
            else want = r >= c.cut4 ? 4 : r >= c.cut3 ? 3 : 2;
            SetRandomSeed(seed);
            EXPECT_EQ(WoundRoll(static_cast<int16_t>(c.effect), static_cast<int16_t>(c.armour),
                                static_cast<int16_t>(c.toughness), true, c.grade),
                      want)
                << c.effect << " seed " << seed;
        }
    }
    // Below the armour: 90 against 100 passes one time in 16 (p = 8), then
    // e = 2 x 90 - 100 = 80 against toughness 20: r mod 100.
    {
        const int32_t seed = SeedWhere([] { return GameRandom() % 128 < 8; });
        SetRandomSeed(seed);
        GameRandom();
        const int r = GameRandom() % 100;
        SetRandomSeed(seed);
        EXPECT_EQ(WoundRoll(90, 100, 20, true, 2), r >= 40 ? 4 : r >= 10 ? 3 : 2);
    }
    // A sum of effect and toughness of 0 or less does no damage (one draw: the gate).
    EXPECT_EQ(DrawsOf([] { EXPECT_EQ(WoundRoll(10, 0, -20, true, 3), 0); }), 1u);
}

TEST(ImpactsTest, ProtectiveItemsTakeTheHitInTurn) {
    // Items with chances 20 and 30: a draw of 25 skips item 0 and applies
    // item 1 (25 - 20 = 5 < 30); 15 applies item 0; 60 neither. Armour 100
    // raised by 200 is 100 + 412 x 200 / 512 = 260; by 50, 140.
    struct Case {
        int draw, wantArmour;
    } cases[] = {{25, 260}, {15, 140}, {60, 100}};
    for (const Case& c : cases) {
        Squads q;
        BattleSoldier& t = q.Target();
        t.typeChanceA = 20;
        t.typeValueA = 50;
        t.typeChanceB = 30;
        t.typeValueB = 200;
        t.protectionB[9] = 100;
        SeedWhere([&] { return GameRandom() % 128 == c.draw; });
        int16_t effect = 0, armour = 0;
        DamageSoldier(t, nullptr, &effect, &armour, 9, 2, kCauseSmallArms);
        EXPECT_EQ(armour, c.wantArmour) << c.draw;
        EXPECT_EQ(t.health, kHealthFit);
    }
}

TEST(ImpactsTest, ASoldierNeverDamagesItself) {
    Squads q;
    BattleSoldier& s = q.Shooter();
    int16_t effect = 500, armour = 0;
    EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(DamageSoldier(s, &s, &effect, &armour, 2, 4, kCauseSmallArms), 0); }), 0u);
    EXPECT_EQ(s.health, kHealthFit);
    EXPECT_EQ(s.shock, 0);
}

TEST(ImpactsTest, ACasualtyCreditsTheShooter) {
    // No shock (team experience 0, grade 3), no items, effect 500 against
    // armour 0: the wound roll gives 3 or 4. A rifleman's second credit is a
    // draw mod 3, which always names the shooter again.
    for (int kind : {0, 3}) {
        Squads q;
        BattleSoldier& s = q.Shooter();
        BattleSoldier& t = q.Target();
        t.kind = static_cast<int16_t>(kind);
        t.typeChanceA = t.typeChanceB = 0;
        t.protectionB[2] = 0;
        q.f.Team(1, 0).averageExperience = 0;
        s.weaponState.selectedSlot = 0;
        SetRandomSeed(7);
        int16_t effect = 500, armour = 0;
        const int result = DamageSoldier(t, &s, &effect, &armour, 2, 3, kCauseSmallArms);
        ASSERT_GE(result, 3);
        EXPECT_EQ(t.health, result);
        const int tally = kind == 3 ? kLeaderTally : kInfantryTally;
        EXPECT_EQ(s.battleCounters[tally], 2 * result) << kind;
        EXPECT_EQ(s.battleCounters[kind == 3 ? kInfantryTally : kLeaderTally], 0);
        // The casualties-caused counter of the second flags word: 1, its other bits untouched.
        EXPECT_EQ(q.f.Team(0, 0).detachFlags & (kCasualtiesCausedBits | kVehicleCasualtiesCausedBits), 0x40u);
        EXPECT_EQ(q.f.Team(0, 0).flags & 0x78u, 0u);
    }
}

TEST(ImpactsTest, StrayRoundsAndSweepsOnATile) {
    Squads q;
    q.Aim();
    BattleSoldier& s = q.Shooter();
    BattleSoldier& t = q.Target();
    Squads::Put(t, 30, 6, 2);
    // A round (not a sweep) on another element of the tile counts nobody: no draw.
    EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(ResolveImpact(q.Rifle(), 1, &s, 30, 9, false), 0); }), 0u);
    // On his element: one draw against 26 (standing); a draw of 26 misses.
    SeedWhere([] { return GameRandom() % 128 == 26; });
    bool struck = true;
    EXPECT_EQ(DrawsOf([&] { ResolveImpact(q.Rifle(), 1, &s, 30, 6, false, &struck); }), 1u);
    EXPECT_FALSE(struck);
    // A sweep counts him on any element with 26 / 16 = 1: only a draw of 0 hits.
    SeedWhere([] { return GameRandom() % 128 == 1; });
    EXPECT_EQ(DrawsOf([&] { ResolveImpact(q.Rifle(), 1, &s, 30, 9, true, &struck); }), 1u);
    EXPECT_FALSE(struck);
    SeedWhere([] { return GameRandom() % 128 == 0; });
    ResolveImpact(q.Rifle(), 1, &s, 30, 9, true, &struck);
    EXPECT_TRUE(struck);
    // The target block pointed at him for the hit is back as it was.
    EXPECT_EQ(s.weaponState.targetSoldier, -1);
    EXPECT_EQ(s.weaponState.targetTeam, 0);
    EXPECT_EQ(s.weaponState.targetSide, 1);
    // Prone, a sweep never hits (7 / 16 = 0), but still draws.
    Squads p;
    p.Aim();
    Squads::Put(p.Target(), 30, 6, 0);
    SeedWhere([] { return GameRandom() % 128 == 0; });
    EXPECT_EQ(DrawsOf([&] { ResolveImpact(p.Rifle(), 1, &p.Shooter(), 30, 6, true, &struck); }), 1u);
    EXPECT_FALSE(struck);
    EXPECT_EQ(p.Target().health, kHealthFit);
}

TEST(ImpactsTest, ASnipersCasualtyIsAnnouncedToTheVictimsTeamWhicheverSideFired) {
    // Effect 500 against armour 0, no shock, no items: a wound of 3 or 4.
    // A shooter of a class-4 team sends radio text 28002 (channel 2, cue 18)
    // to the victim's team, whether the victim is an enemy or one of its own
    // side; the credit goes only to a shooter of the other side.
    struct Case {
        int victimSide, shooterClass, wantRadio;
        bool credited;
    } cases[] = {{1, 4, 1, true}, {0, 4, 1, false}, {1, 1, 0, true}};
    for (const Case& c : cases) {
        Squads q;
        q.f.units.battle.battlePhase = true;
        BattleSoldier& s = q.Shooter();
        BattleSoldier& t = c.victimSide == 1 ? q.Target() : q.f.Member(0, 0, 2);
        q.f.Team(0, 0).teamClass = c.shooterClass;
        t.kind = 0;
        t.typeChanceA = t.typeChanceB = 0;
        t.protectionB[2] = 0;
        q.f.Team(c.victimSide, 0).averageExperience = 0;
        s.weaponState.selectedSlot = 0;
        q.f.hooks.log.clear();
        SetRandomSeed(7);
        int16_t effect = 500, armour = 0;
        const int result = DamageSoldier(t, &s, &effect, &armour, 2, 3, kCauseSmallArms);
        ASSERT_GE(result, 3);
        EXPECT_EQ(q.f.hooks.Count("radio " + std::to_string(c.victimSide) + "/0 channel 2 cue 18 #28002"), c.wantRadio)
            << c.victimSide << " " << c.shooterClass;
        EXPECT_EQ(q.f.hooks.Count("radio"), c.wantRadio);
        // A rifleman's second credit (a draw mod 3) names the shooter again.
        EXPECT_EQ(s.battleCounters[kInfantryTally], c.credited ? 2 * result : 0);
    }
}

TEST(ImpactsTest, StrayRoundsPassOverVehicleTeamsAndGunCrews) {
    // A side-0 rifleman's round (not a sweep) lands on the element where one
    // member of a side-1 team stands. Members of a team with a vehicle, guns
    // (class 15) included, are never examined: no draw and no harm; other
    // teams' members are examined with one draw (here one of 100, a miss).
    struct Case {
        const char* name;
        int teamType;
        uint64_t draws;
    } cases[] = {
        {"rifle squad", kTRifleSquad, 1},
        {"machine-gun team (class 11, no vehicle)", kTMGTeam, 1},
        {"gun crew (class 15 with its gun)", kTGun, 0},
        {"tank crew (class 22)", kTTank, 0},
    };
    for (const Case& c : cases) {
        BattleFixture f;
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(1, c.teamType);
        f.Build();
        PrepareBattleState();
        BattleSoldier& s = f.Member(0, 0, 1);
        Squads::Put(s, 2, 5, 2);
        s.weaponState.selectedSlot = 0;
        s.weaponState.selectedKind = 0;
        s.weaponState.fireMode = 0;
        s.weaponState.targetDistance = 40;
        s.weaponState.targetDirection = 6;
        s.weaponState.targetSoldier = -1;
        s.weaponState.targetTeam = 0;
        s.weaponState.targetSide = 1;
        BattleSoldier& crewman = f.Member(1, 0, 1);
        Squads::Put(crewman, 30, 6, 2);
        SeedWhere([] { return GameRandom() % 128 == 100; });
        EXPECT_EQ(DrawsOf([&] { ResolveImpact(s.weapons[0], 1, &s, 30, 6, false); }), c.draws) << c.name;
        EXPECT_EQ(crewman.health, kHealthFit) << c.name;
    }
}
