// Off-map support: the refusals of every request, the barrage timelines and
// their draws, the air strike's heading on small maps and its timer, the
// supply drop, and the literal heading table.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "DrawSeeds.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/OffMapSupport.h"
#include "campaign/state/GameState.h"
#include "campaign/state/GameStateHolder.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

BattleSupportState& Support() { return GameStateHolder::Current()->battle.support; }
void SetClock(int32_t clock) { CurrentBattleUnits().battle.clock = clock; }

// Runs the tick's support step for `side` on every clock from `from` to
// `to` and records the clocks at which the rounds left changed.
std::vector<std::pair<int32_t, int32_t>> Salvos(int side, bool artillery, int32_t from, int32_t to) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t c = from; c <= to; ++c) {
        SetClock(c);
        const int32_t before = artillery ? Support().o[side] : Support().n[side];
        RunSideSupportStep(side);
        const int32_t after = artillery ? Support().o[side] : Support().n[side];
        if (after != before) out.emplace_back(c, before - after);
    }
    return out;
}

}  // namespace

TEST(OffMapSupportTest, HeadingTableIsTheSineOfTheHeadings) {
    EXPECT_EQ(HeadingSin(0), 0.0);
    EXPECT_EQ(HeadingSin(32), 1.0);
    EXPECT_EQ(HeadingSin(96), -1.0);
    EXPECT_EQ(HeadingCos(0), 1.0);
    EXPECT_EQ(HeadingCos(64), -1.0);
    EXPECT_DOUBLE_EQ(HeadingSin(16), 0.70710678118654757);
    EXPECT_DOUBLE_EQ(HeadingSin(1), 0.049067674327418015);
}

TEST(OffMapSupportTest, RequestsRefusedChangeNothingAndDrawNothing) {
    BattleFixture f;  // 12 x 12 tiles: 768 x 768 pixels
    BattleSupportState& s = Support();
    s.a[0] = s.f[0] = s.j[0] = 1;  // every kind arrived, no target
    struct Case {
        int side, x, y;
    };
    const Case bad[] = {{-1, 100, 100}, {2, 100, 100}, {0, -1, 100}, {0, 100, -1},
                        {0, 768, 100},  {0, 100, 768}, {0, 1 << 30, 5}, {255, 0, 0}};
    for (const Case& c : bad) {
        EXPECT_EQ(DrawsOf([&] {
                      EXPECT_EQ(RequestMortarBarrage(c.side, c.x, c.y), 0);
                      EXPECT_EQ(RequestArtilleryBarrage(c.side, c.x, c.y), 0);
                      EXPECT_EQ(RequestAirStrike(c.side, c.x, c.y), -1);
                      EXPECT_EQ(RequestSupplyDrop(c.side, c.x, c.y), -1);
                      EXPECT_EQ(LaunchAirStrike(c.x, c.y, c.side), -1);
                  }),
                  0u)
            << c.side << " " << c.x << " " << c.y;
    }
    EXPECT_EQ(s.h[0], -1);
    EXPECT_EQ(s.l[0], -1);
    EXPECT_EQ(s.c[0], -1);
    EXPECT_EQ(s.b[0], 0);
    // Not arrived: refused; side 1 has nothing.
    EXPECT_EQ(RequestMortarBarrage(1, 100, 100), 0);
    EXPECT_EQ(RequestArtilleryBarrage(1, 100, 100), 0);
    EXPECT_EQ(RequestAirStrike(1, 100, 100), -1);
    // A target set: the second request is refused.
    SetClock(1000);
    EXPECT_EQ(RequestMortarBarrage(0, 130, 70), 1150);
    EXPECT_EQ(s.h[0], 1 * 12 + 2);
    EXPECT_EQ(RequestMortarBarrage(0, 300, 300), 0);
    EXPECT_EQ(s.h[0], 14);
    EXPECT_EQ(RequestArtilleryBarrage(0, 767, 767), 1200);
    EXPECT_EQ(s.l[0], 11 * 12 + 11);
    EXPECT_EQ(RequestArtilleryBarrage(0, 0, 0), 0);
}

TEST(OffMapSupportTest, ArtilleryFallsAt301ThenEvery101) {
    BattleFixture f;
    BattleSupportState& s = Support();
    s.j[1] = 1;
    s.o[1] = 10;
    SetClock(1000);
    ASSERT_EQ(RequestArtilleryBarrage(1, 384, 384), 1200);
    const auto salvos = Salvos(1, true, 1001, 1700);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1301, 4}, {1402, 4}, {1503, 2}};
    EXPECT_EQ(salvos, expected);
    EXPECT_EQ(s.l[1], -1);
    EXPECT_EQ(s.j[1], 0);  // one request uses every round
    EXPECT_EQ(s.o[1], 0);
}

TEST(OffMapSupportTest, ThirtyMortarRoundsMakeEightSalvosFrom1211) {
    BattleFixture f;
    BattleSupportState& s = Support();
    s.f[0] = 1;
    s.n[0] = 30;
    SetClock(1000);
    ASSERT_EQ(RequestMortarBarrage(0, 384, 384), 1150);
    const auto salvos = Salvos(0, false, 1001, 2000);
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int i = 0; i < 7; ++i) expected.emplace_back(1211 + 61 * i, 4);
    expected.emplace_back(1211 + 61 * 7, 2);
    EXPECT_EQ(salvos, expected);
    EXPECT_EQ(s.h[0], -1);
    EXPECT_EQ(s.f[0], 0);
}

TEST(OffMapSupportTest, ALostRoundDrawsThreeTimesAFiredOneFour) {
    BattleFixture f;
    BattleSupportState& s = Support();
    s.h[0] = 0;  // the corner tile: rounds west or north of it are lost
    s.n[0] = 4;
    for (int32_t seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        uint64_t expected = 0;
        for (int r = 0; r < 4; ++r) {
            const int col = GameRandom() % 7 - 3;
            const int row = GameRandom() % 7 - 3;
            GameRandom();
            expected += 3;
            if (col >= 0 && row >= 0) {
                GameRandom();
                ++expected;
            }
        }
        s.h[0] = 0;
        s.n[0] = 4;
        SetRandomSeed(seed);
        // No forces are built, so the rounds that land find no weapon
        // instance to fire: the draws are the salvo's own.
        EXPECT_EQ(DrawsOf([&] { MortarBarrageSalvo(s, 0); }), expected) << seed;
        EXPECT_EQ(s.n[0], 0);
        EXPECT_EQ(s.h[0], -1);
    }
}

TEST(OffMapSupportTest, AStrikeOnATinyMapIsRefusedWithoutDrawing) {
    BattleFixture f(6, 6);  // 384 pixels: no run start 448 pixels away fits
    BattleSupportState& s = Support();
    s.a[0] = 1;
    for (int x : {0, 100, 192, 383})
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(LaunchAirStrike(x, 192, 0), -1); }), 0u) << x;
    EXPECT_EQ(s.a[0], 1);
    EXPECT_EQ(s.c[0], -1);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 0);
}

TEST(OffMapSupportTest, AStrikeNearAnEdgeRedrawsItsHeadingUntilTheStartFits) {
    BattleFixture f(20, 20);  // 1280 pixels
    BattleSupportState& s = Support();
    // Target near the east edge: starts east of it are off the map.
    for (int32_t seed = 1; seed <= 30; ++seed) {
        s.a[0] = 1;
        s.c[0] = -1;
        SetRandomSeed(seed);
        int draws = 1;
        int h = GameRandom() % 128;
        while (!AirRunStartOnMap(1250, 640, h)) {
            h = GameRandom() % 128;
            ++draws;
        }
        SetRandomSeed(seed);
        int got = -2;
        EXPECT_EQ(DrawsOf([&] { got = RequestAirStrike(0, 1250, 640); }), static_cast<uint64_t>(draws));
        EXPECT_EQ(got, h);
        EXPECT_EQ(s.d[0], h);
        EXPECT_EQ(s.c[0], 10 * 20 + 19);
        EXPECT_EQ(s.a[0], 0);
    }
}

TEST(OffMapSupportTest, TheStrikeRunsAtRequestPlus30PlusTheApproachSteps) {
    BattleFixture f(20, 20);
    f.AddTeam(0, kTRifleSquad);
    f.Build(128, true, false);
    BattleSupportState& s = Support();
    s.a[0] = 1;
    s.e[0] = static_cast<uint8_t>(CurrentBattleUnits().sides[0].airSupportVehicle);
    // Heading 0 (north): the run starts 448 pixels south, at (640, 1088);
    // 72-pixel steps south leave the map widened by 96 (1376) after k = 4.
    EXPECT_EQ(AirStrikeDelay(640, 640, 0), 35);
    SetRandomSeed(SeedWhere([] { return GameRandom() % 128 == 0; }));
    SetClock(2000);
    ASSERT_EQ(LaunchAirStrike(640, 640, 0), 0);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 2035);
    SetClock(2034);
    RunSideSupportStep(0);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 2035);
    EXPECT_EQ(s.c[0], 10 * 20 + 10);  // the tile of (640, 640)
    SetClock(2035);
    RunSideSupportStep(0);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 0);
    EXPECT_EQ(s.c[0], -1);  // spent
}

TEST(OffMapSupportTest, ASecondSupplyDropIsAnnouncedButNotRecorded) {
    BattleFixture f;
    f.hooks.log.clear();
    BattleSupportState& s = Support();
    s.a[1] = 1;
    SetClock(500);
    SetRandomSeed(77);
    EXPECT_EQ(RequestSupplyDrop(1, 130, 70), 500);
    EXPECT_EQ(s.c[1], 14);
    EXPECT_EQ(s.d[1], 0);
    EXPECT_EQ(s.a[1], 0);
    const int32_t first = s.b[1];
    EXPECT_GE(first, 500 + 4800);
    EXPECT_LT(first, 500 + 4800 + 2400);
    // The flare draws first, then the next aircraft's time.
    SetRandomSeed(77);
    GameRandom();
    EXPECT_EQ(first, 500 + 4800 + GameRandom() % 2400);
    SetClock(600);
    EXPECT_EQ(RequestSupplyDrop(1, 700, 700), 600);
    EXPECT_EQ(s.c[1], 14);
    EXPECT_GE(s.b[1], 600 + 4800);
    EXPECT_EQ(f.hooks.Count("sound.element 101"), 2);
}
