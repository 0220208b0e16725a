// The air strike's two reports to the view: an accepted day strike (side,
// point, heading) whoever asked for it, and the strike when its timer fires;
// nothing for a refused request or a supply drop, and no draw of the game
// generator in the view's hands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "DrawSeeds.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/OffMapSupport.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

struct RecordingView : BattleViewHooks {
    std::vector<std::string> log;
    void AirStrikeOrdered(int side, int x, int y, int heading) override {
        log.push_back("ordered " + std::to_string(side) + " " + std::to_string(x) + "," + std::to_string(y) + " h" +
                      std::to_string(heading));
    }
    void AirStrikeStruck(int side) override { log.push_back("struck " + std::to_string(side)); }
};

struct ViewInstalled {
    RecordingView view;
    ViewInstalled() { InstallBattleViewHooks(&view); }
    ~ViewInstalled() { InstallBattleViewHooks(nullptr); }
};

BattleSupportState& Support() { return GameStateHolder::Current()->battle.support; }
void SetClock(int32_t clock) { CurrentBattleUnits().battle.clock = clock; }

}  // namespace

TEST(AirStrikeReportsTest, AnAcceptedStrikeIsReportedThenItsRunAtTheTimer) {
    BattleFixture f(20, 20);
    ViewInstalled v;
    Support().a[0] = 1;
    SetRandomSeed(SeedWhere([] { return GameRandom() % 128 == 0; }));
    SetClock(2000);
    ASSERT_EQ(LaunchAirStrike(640, 640, 0), 0);
    EXPECT_EQ(v.view.log, (std::vector<std::string>{"ordered 0 640,640 h0"}));
    // The timer fires at 2035 (30 + 4 + 1): one report, at that tick only.
    for (int32_t c = 2001; c <= 2040; ++c) {
        SetClock(c);
        RunSideSupportStep(0);
        if (c < 2035) EXPECT_EQ(v.view.log.size(), 1u) << c;
    }
    EXPECT_EQ(v.view.log, (std::vector<std::string>{"ordered 0 640,640 h0", "struck 0"}));
}

TEST(AirStrikeReportsTest, EveryWayToAStrikeReportsItAndRefusalsDoNot) {
    BattleFixture f(20, 20);
    ViewInstalled v;
    SetClock(100);
    // Refused: air support not arrived; off the map; a bad side.
    EXPECT_EQ(RequestAirStrike(0, 640, 640), -1);
    Support().a[1] = 1;
    EXPECT_EQ(RequestAirStrike(1, 5000, 640), -1);
    EXPECT_EQ(RequestAirStrike(2, 640, 640), -1);
    EXPECT_TRUE(v.view.log.empty());
    // A direct request (the player's target mode).
    SetRandomSeed(SeedWhere([] { return GameRandom() % 128 == 32; }));
    ASSERT_EQ(RequestAirStrike(1, 900, 700), 32);
    // A peer's strike on a network game, on its stored heading.
    f.units.battle.networkGame = true;
    Support().d[0] = 96;
    ASSERT_EQ(LaunchAirStrike(600, 200, 0), 96);
    EXPECT_EQ(v.view.log, (std::vector<std::string>{"ordered 1 900,700 h32", "ordered 0 600,200 h96"}));
    // At night the drop is no strike: nothing reported.
    f.map.map.weatherCode = 6;
    v.view.log.clear();
    EXPECT_EQ(LaunchAirStrike(640, 640, 1), 100);
    f.units.battle.networkGame = false;
    Support().a[1] = 1;
    EXPECT_EQ(LaunchAirStrike(640, 640, 1), 100);
    EXPECT_TRUE(v.view.log.empty());
}
