// Shots: hit grades and their adjustments, a burst at a soldier, the scatter
// of indirect rounds, the landing point's edge cases and tile offsets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "DrawSeeds.h"
#include "battle/map/BattleMap.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Shots.h"
#include "battle/sim/SimHooks.h"
#include "battle/units/TeamRules.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

struct Squads {
    BattleFixture f;
    explicit Squads(int size = 12, int shooterTeam = kTRifleSquad) : f(size, size) {
        f.AddTeam(0, shooterTeam);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        PrepareBattleState();
    }
    static void Put(BattleSoldier& s, int tile, int element, int posture) {
        s.tile = static_cast<int16_t>(tile);
        s.element = static_cast<uint8_t>(element);
        s.posture = static_cast<uint8_t>(posture);
        AddElementOccupant(tile, element, 0, s.side);
    }
};

}  // namespace

TEST(ShotsTest, GradeFromTheTwoRolls) {
    // x = roll1 / (accuracy + 1), y = roll2 / max(cover + 1, 128).
    struct Case {
        int roll1, roll2, accuracy, cover, want;
    } cases[] = {
        {100, 400, 99, 0, 0},    // x = 1: a miss
        {100, 400, 100, 0, 2},   // x = 0.99 below y = 3.125, not below y / 4
        {100, 400, 400, 0, 3},   // x = 0.249 below y / 4 = 0.78
        {10, 400, 511, 0, 4},    // x = 0.0195 at most y / 32 = 0.098
        {10, 400, 511, 300, 4},  // y = 400 / 301, y / 32 = 0.0415
        {10, 400, 200, 300, 3},  // x = 0.0498: above y / 32, below y / 4
        {300, 100, 400, 500, 1}, // x = 0.748, y = 0.1996: not below y
        {1, 512, 0, 0, 0},       // accuracy 0: x is the roll, at least 1
        {511, 1, 511, 0, 1},     // accuracy 511: x = 511 / 512 stays below 1
        {4, 32, 511, 0, 4},      // x = 4 / 512 = y / 32 exactly: 4
        {5, 32, 511, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GradeFromRolls(c.roll1, c.roll2, c.accuracy, c.cover), c.want)
            << c.roll1 << " " << c.roll2 << " " << c.accuracy << " " << c.cover;
}

TEST(ShotsTest, HitGradeBounds) {
    for (int32_t seed = 1; seed <= 300; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(DrawsOf([] { EXPECT_EQ(HitGrade(0, 0), 0); }), 4u);
        EXPECT_GT(HitGrade(511, 511), 0);
    }
}

TEST(ShotsTest, GradeAdjustmentsAtASoldier) {
    struct Case {
        int grade, distance, direction, status, building;
        bool handToHand;
        int want;
    } cases[] = {
        {1, 8, 2, 0, 0, false, 2},    // below distance 9: up by 1
        {4, 8, 2, 0, 0, false, 4},    // ... a 4 stays 4
        {0, 8, 2, 0, 0, false, 0},
        {1, 9, 2, 0, 0, false, 1},
        {3, 20, 8, 0, 0, false, 1},   // from above any hit is 1
        {0, 20, 8, 12, 300, false, 0},
        {3, 20, 2, 12, 0, false, 2},  // holding fire (12, 13, 15) lowers 2 and 3
        {2, 20, 2, 15, 0, false, 1},
        {4, 20, 2, 13, 0, false, 4},
        {3, 20, 2, 12, 0, true, 4},   // ... and raises them hand to hand
        {3, 20, 2, 14, 0, false, 3},
        {2, 20, 2, 0, 300, false, 1}, // a building tile lowers 2 or more
        {4, 20, 2, 0, 300, false, 3},
        {1, 20, 2, 0, 300, false, 1},
        {3, 20, 2, 0, 256, false, 3}, // codes 0, 256 and 512 are no building here
        {3, 20, 2, 0, 512, false, 3},
        {3, 20, 2, 0, 300, true, 3},  // not hand to hand
        {3, 20, 2, 12, 300, false, 1},
        {2, 5, 2, 12, 300, false, 1}, // 2 -> 3 (close) -> 2 (holding fire) -> 1 (building)
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustSoldierHitGrade(c.grade, c.distance, c.direction, c.status, c.building, c.handToHand), c.want)
            << c.grade << " " << c.distance << " " << c.direction << " " << c.status << " " << c.building;
}

TEST(ShotsTest, ABurstOfFiveAtASoldier) {
    // An MG gunner's burst of 5 at a rifleman close by: with accuracy 511 the
    // grade is at least 1, so one round hits him and four go through
    // ShootAtPoint (one contact report each); with accuracy 0 all five do.
    // ShootAtPoint rolls the rest with accuracy 0 and the shot counter's
    // bonus only, and writes the shot values again: 0 raised by 2 x 50 = 100.
    for (int accuracy : {511, 0}) {
        Squads q(12, kTMGTeam);
        BattleSoldier& s = q.f.Member(0, 0, 0);
        BattleSoldier& t = q.f.Member(1, 0, 1);
        Squads::Put(s, 13, 5, 1);
        Squads::Put(t, 15, 5, 2);
        WeaponState& ws = s.weaponState;
        ws.selectedSlot = 0;
        ws.selectedKind = 0;
        ws.fireMode = 0;
        ws.targetSoldier = t.id;
        ws.targetTeam = t.team;
        ws.targetSide = 1;
        ws.targetTile = t.tile;
        ws.targetElement = t.element;
        ws.targetDistance = 16;
        ws.targetDirection = 6;
        ws.lineObstruction = 0;
        s.shotCounter = 2;
        t.typeChanceA = t.typeChanceB = 0;
        q.f.hooks.log.clear();
        SetRandomSeed(11);
        EXPECT_EQ(ShootAtSoldier(s, s.weapons[0], 5, accuracy, 4), t.tile);
        EXPECT_EQ(q.f.hooks.Count("ai.contact"), accuracy == 511 ? 4 : 5) << accuracy;
        EXPECT_EQ(ws.shotAccuracy, 100);
        EXPECT_EQ(ws.targetSoldier, t.id);
    }
}

TEST(ShotsTest, IndirectScatterStaysWithinItsBound) {
    // Range 200, accuracy 256, shot counter 0: accMod 128, maxDelta 16 + 50 =
    // 66, drawn as 32 + 32 + 2 for each of dx and dy: both within 63, so the
    // round lands at most 7 tiles off. Draws: 3 and a sign per axis, and the
    // element.
    Squads q(40);
    BattleSoldier& s = q.f.Member(0, 0, 1);
    Squads::Put(s, 2, 5, 2);
    s.weaponState.selectedSlot = 0;
    s.weaponState.selectedKind = 0;
    s.weaponState.fireMode = 1;
    s.weaponState.targetDistance = 200;
    s.shotCounter = 0;
    std::vector<std::string> lines;
    SetFireDiagnosticSink([&](const std::string& line) { lines.push_back(line); });
    const int target = 20 * 40 + 20;
    for (int32_t seed = 1; seed <= 200; ++seed) {
        SetRandomSeed(seed);
        int tile = target, element = 5, hits = 1;
        EXPECT_EQ(DrawsOf([&] { PlaceRoundLanding(s, 0, &tile, &element, s.weapons[0], 256, &hits); }), 9u);
        ASSERT_NE(tile, -1);
        EXPECT_LE(std::abs(tile % 40 - 20), 7);
        EXPECT_LE(std::abs(tile / 40 - 20), 7);
        EXPECT_EQ(hits, 1);
    }
    SetFireDiagnosticSink(nullptr);
    ASSERT_EQ(lines.size(), 200u);
    for (const std::string& line : lines) {
        int dx = 0, dy = 0;
        ASSERT_EQ(line.rfind("IM: attack 1, acc_mod 128, range 200, maxDelta 66, dx ", 0), 0u) << line;
        ASSERT_EQ(std::sscanf(line.c_str(), "IM: attack 1, acc_mod 128, range 200, maxDelta 66, dx %d, dy %d", &dx, &dy), 2);
        EXPECT_LE(std::abs(dx), 63);
        EXPECT_LE(std::abs(dy), 63);
    }
}

TEST(ShotsTest, ScatterWithoutRemainderAndAtTheEdge) {
    Squads q(40);
    BattleSoldier& s = q.f.Member(0, 0, 1);
    Squads::Put(s, 2, 5, 2);
    s.weaponState.selectedSlot = 0;
    s.weaponState.selectedKind = 0;
    s.weaponState.fireMode = 1;
    const int target = 20 * 40 + 20;
    // Accuracy 498 with a shot counter above 0: maxDelta = 7 / 8 = 0, so only
    // the two signs and the element are drawn, and the round lands on the target tile.
    s.weaponState.targetDistance = 200;
    s.shotCounter = 1;
    int tile = target, element = 5, hits = 1;
    EXPECT_EQ(DrawsOf([&] { PlaceRoundLanding(s, 0, &tile, &element, s.weapons[0], 498, &hits); }), 3u);
    EXPECT_EQ(tile, target);
    // A multiple of 32 draws no remainder: accuracy 0 at range 128, counter 0:
    // 32 + 32 = 64 (the cap 64 does not bite): two draws and a sign per axis.
    s.weaponState.targetDistance = 128;
    s.shotCounter = 0;
    tile = target;
    EXPECT_EQ(DrawsOf([&] { PlaceRoundLanding(s, 0, &tile, &element, s.weapons[0], 0, &hits); }), 7u);
    // At the corner a scatter that leaves the map loses the round.
    int lost = 0;
    for (int32_t seed = 1; seed <= 100; ++seed) {
        SetRandomSeed(seed);
        tile = 0;
        element = 0;
        hits = 1;
        PlaceRoundLanding(s, 0, &tile, &element, s.weapons[0], 0, &hits);
        if (tile == -1) {
            EXPECT_EQ(hits, 0);
            ++lost;
        } else {
            EXPECT_TRUE(IsTileOnMap(tile));
            EXPECT_EQ(hits, 1);
        }
    }
    EXPECT_GT(lost, 0);
    // Zero range: maxDelta is capped at 0.
    s.weaponState.targetDistance = 0;
    tile = target;
    EXPECT_EQ(DrawsOf([&] { PlaceRoundLanding(s, 0, &tile, &element, s.weapons[0], 0, &hits); }), 3u);
    EXPECT_EQ(tile, target);
}

TEST(ShotsTest, OffsetTileTruncatesAndRefusesTheEdge) {
    Squads q(12);
    struct Case {
        int dx, dy, tile, want;
    } cases[] = {
        {7, 7, 0, 0},       // truncated toward zero
        {8, 0, 0, 1},
        {-7, -7, 0, 0},
        {-8, 0, 0, -1},     // clamps at the left edge
        {0, -8, 5, -1},     // and at the top
        {63, 63, 13, 13 + 7 + 7 * 12},
        {-63, 0, 13 + 7, 13},
        {0, 88, 0, 11 * 12},
        {0, 96, 0, -1},     // past the last row
        {0, 0, 144, -1},    // a tile off the map
    };
    for (const Case& c : cases) EXPECT_EQ(OffsetTile(c.dx, c.dy, c.tile), c.want) << c.dx << " " << c.dy << " " << c.tile;
}

TEST(ShotsTest, AFireWithoutATargetOnTheMapDoesNothing) {
    Squads q;
    BattleSoldier& s = q.f.Member(0, 0, 1);
    Squads::Put(s, 13, 5, 2);
    s.weaponState.selectedSlot = 0;
    s.weaponState.selectedKind = 0;
    s.weaponState.targetTeam = -1;
    s.weaponState.targetSoldier = -1;
    s.weaponState.targetVehicle = -1;
    s.weaponState.targetTile = 500;
    s.slots[kWeaponActionSlot].targetTile = 77;
    CurrentBattleUnits().battle.clock = 321;
    EXPECT_EQ(DrawsOf([&] { ResolveFireAction(s, kWeaponActionSlot, 3); }), 0u);
    EXPECT_EQ(CurrentBattleState().lastFireClock, 321);
    EXPECT_EQ(s.slots[kWeaponActionSlot].targetTile, 77);
}

TEST(ShotsTest, AMissWithoutBlastThatFallsBeyondTheEdgeIsLost) {
    // A rifle round (no blast) missing a target on the east edge, fired from
    // the west: the element is drawn, then one draw in m = max(2, 48 / 40) = 2
    // would leave it on the tile, then one in d = 3 carries it beyond the
    // target, off the map.
    Squads q(12);
    BattleSoldier& s = q.f.Member(0, 0, 1);
    Squads::Put(s, 5 * 12 + 5, 5, 2);
    s.weaponState.selectedSlot = 0;
    s.weaponState.selectedKind = 0;
    s.weaponState.fireMode = 0;
    s.weaponState.targetDistance = 48;
    const int edge = 5 * 12 + 11;
    SeedWhere([] {
        GameRandom();
        return GameRandom() % 2 != 0 && GameRandom() % 3 == 0;
    });
    int tile = edge, element = 7, hits = 1;
    EXPECT_EQ(DrawsOf([&] { PlaceRoundLanding(s, 0, &tile, &element, s.weapons[0], 100, &hits); }), 3u);
    EXPECT_EQ(tile, -1);
    EXPECT_EQ(hits, 0);
    // The same draws short of the target: one tile back toward the shooter.
    SeedWhere([] {
        GameRandom();
        return GameRandom() % 2 != 0 && GameRandom() % 3 != 0;
    });
    tile = edge;
    hits = 1;
    PlaceRoundLanding(s, 0, &tile, &element, s.weapons[0], 100, &hits);
    EXPECT_EQ(tile, edge - 1);
    EXPECT_EQ(hits, 1);
}

namespace {
// The team's assigned target: the target team named in its ordered command.
struct OrderedTarget : SimOrderHooks {
    BattleTeam* GetTeamTarget(const BattleTeam& team) override {
        return FindTeam(team.orderedCommand.targetSide, team.orderedCommand.targetTeam);
    }
};
}  // namespace

TEST(ShotsTest, TheShotCounterRisesAtTheAssignedTarget) {
    Squads q(12, kTMGTeam);
    OrderedTarget hooks;
    InstallSimOrderHooks(&hooks);
    BattleTeam& team = q.f.Team(0, 0);
    BattleSoldier& s = q.f.Member(0, 0, 0);
    ASSERT_EQ(team.gunner, s.id);
    BattleSoldier& t = q.f.Member(1, 0, 1);
    Squads::Put(s, 13, 5, 1);
    Squads::Put(t, 17, 5, 2);
    WeaponState& ws = s.weaponState;
    ws.selectedSlot = 0;
    ws.selectedKind = 0;
    ws.fireMode = 0;
    ws.targetSoldier = t.id;
    ws.targetTeam = t.team;
    ws.targetSide = 1;
    ws.targetDistance = 32;
    ws.targetDirection = 6;
    team.orderedCommand.targetTeam = t.team;
    team.orderedCommand.targetSide = 1;
    s.slots[kBodySlot].code = SOL_ACT_REST;
    s.shotCounter = 0;
    const int expected[] = {1, 2, 3, 4, 4};
    for (int want : expected) {
        ResolveFireAction(s, kWeaponActionSlot, 1);
        EXPECT_EQ(s.shotCounter, want);
        EXPECT_EQ(s.slots[kWeaponActionSlot].targetTile, t.tile);
    }
    // Moving (the body slot not resting) starts the count again at 1 and
    // remembers the target soldier.
    s.slots[kBodySlot].code = SOL_ACT_MOVE_SLOW;
    s.lastTargetSoldier = -1;
    ResolveFireAction(s, kWeaponActionSlot, 1);
    EXPECT_EQ(s.shotCounter, 1);
    EXPECT_EQ(s.lastTargetSoldier, t.id);
    InstallSimOrderHooks(nullptr);
}

TEST(ShotsTest, AShotAtAVehicleMeetsItsTargetSizeRating) {
    // Accuracy 300 and the tank's cover 100 at distance 200 (no closeness
    // term), level (slope 0), no speed, no obstruction: only the type's
    // target-size rating z (value M, centred on 10) moves them, by z x 10 -
    // 100 and 50 - z x 5. The tank's footprint size (2) plays no part.
    struct Case {
        int16_t z;
        int wantAccuracy, wantCover;
    } cases[] = {
        {10, 300, 100},  // neutral
        {8, 289, 108},   // 300 - 6000 / 512; 100 + 412 x 10 / 512
        {12, 308, 99},   // 300 + 212 x 20 / 512; 100 - 1000 / 512
    };
    for (const Case& c : cases) {
        BattleFixture f;
        f.AddTeam(0, kTTank);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        PrepareBattleState();
        BattleVehicle& v = f.VehicleOf(0, 0);
        v.tile = 40;
        v.element = 5;
        v.speed = 0;
        v.protectionA[2] = 100;
        GameTypeTables().vehicles[static_cast<size_t>(v.data.vehicleType)].valueM = c.z;
        BattleSoldier& s = f.Member(1, 0, 1);
        Squads::Put(s, 2, 5, 2);
        WeaponState& ws = s.weaponState;
        ws.selectedSlot = 0;
        ws.selectedKind = 0;
        ws.fireMode = 0;
        ws.areaFire = 0;
        ws.targetSoldier = -1;
        ws.targetVehicle = v.index;
        ws.targetTeam = v.ownerTeam;
        ws.targetSide = 0;
        ws.targetDistance = 200;
        ws.targetDirection = 2;
        ws.lineObstruction = 0;
        const int ground = ElementGroundHeight(v.tile, v.element);
        SetRandomSeed(5);
        EXPECT_EQ(ShootAtVehicle(s, s.weapons[0], 1, 300, ground + 4), v.tile);
        EXPECT_EQ(ws.shotAccuracy, c.wantAccuracy) << c.z;
        EXPECT_EQ(ws.shotCover, c.wantCover) << c.z;
    }
}

TEST(ShotsTest, AMissWithoutADirectionOfFireStaysOnItsTile) {
    // Shooter and aiming point on the same element: no direction of fire. A
    // rifle miss draws its element, the one-in-2 stay (not taken) and the
    // one-in-3 beyond: neither step can be made, so the round stays on the
    // tile (it is not lost).
    for (bool beyond : {true, false}) {
        Squads q(12);
        BattleSoldier& s = q.f.Member(0, 0, 1);
        const int tile = 5 * 12 + 5;
        Squads::Put(s, tile, 5, 2);
        s.weaponState.selectedSlot = 0;
        s.weaponState.selectedKind = 0;
        s.weaponState.fireMode = 0;
        s.weaponState.targetDistance = 0;
        SeedWhere([&] {
            GameRandom();
            return GameRandom() % 2 != 0 && (GameRandom() % 3 == 0) == beyond;
        });
        int landTile = tile, element = 5, hits = 1;
        EXPECT_EQ(DrawsOf([&] { PlaceRoundLanding(s, 0, &landTile, &element, s.weapons[0], 100, &hits); }), 3u);
        EXPECT_EQ(landTile, tile) << beyond;
        EXPECT_EQ(hits, 1) << beyond;
    }
}
