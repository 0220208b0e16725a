// A soldier split off from his team walks back to it on a planned route. On
// the demo game's Woodland skirmish from its saved start (seed 1, no orders),
// soldiers split off from their teams rejoin them (most of the plans counted
// are side 1's split-off men, tens a block each; side 0's at most one a
// block); their routes are planned when they set out or get stuck, not again
// at every decision they take on the way (a search at each decision held the
// battle for minutes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../tools/battle_tool/SessionRun.h"
#include "../../tools/ToolGameScope.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/units/BattleRecords.h"

namespace {

std::vector<int>* gPlansPerBlock = nullptr;
int gBlock = 0;

bool CountingPlanner(const BattleTeam& team, int startTile, int startElement, int goalTile, int goalElement,
                     int side, int commandClass, std::vector<RouteStep>* route) {
    static int total = 0;
    if (gBlock == 0 && gPlansPerBlock != nullptr && (*gPlansPerBlock)[0] == 0) total = 0;
    if (gPlansPerBlock != nullptr) ++(*gPlansPerBlock)[static_cast<size_t>(gBlock)];
    // Past a bound the searches are skipped (a straight route), so a run that
    // plans at every step ends and fails on its count instead of running on.
    if (++total > 5000) return false;
    return PlanTeamRoute(team, startTile, startElement, goalTile, goalElement, side, commandClass, route);
}

TEST(RejoinRoute, ALoneSoldierPlansHisWayBackOnceNotAtEveryStep) {
    constexpr int kPasses = 16000, kBlock = 2000;
    ToolGameScope game;
    ASSERT_TRUE(game.Open("rejoin_route"));
    BattleUnits units;
    BattleUnits* previous = SetCurrentBattleUnits(&units);
    std::vector<int> plans(kPasses / kBlock, 0);
    gPlansPerBlock = &plans;

    sessionrun::RunOptions o;
    o.save = "DemoSaves/Woodland Skirmish";
    o.seed = 1;
    o.ticks = kPasses;
    TeamRoutePlanner installed = nullptr;
    o.afterStart = [&] {
        installed = InstalledTeamRoutePlanner();
        InstallTeamRoutePlanner(CountingPlanner);
    };
    o.afterPass = [&](int32_t before) { gBlock = std::min<int>((before + 1) / kBlock, kPasses / kBlock - 1); };
    std::string error;
    EXPECT_EQ(sessionrun::RunBattle(o, {}, [](const std::string&) {}, [&](const std::string& t) { error = t; }), 0)
        << error;
    InstallTeamRoutePlanner(installed);
    gPlansPerBlock = nullptr;
    SetCurrentBattleUnits(previous);

    EXPECT_EQ(installed, &PlanTeamRoute);  // the game's own start-up installed the planner
    // Plans per 2,000 passes (planning at every decision gave thousands a
    // block once the lone soldiers set out). The counts count every team's
    // plans; they moved when the demo's vehicle teams took the command
    // classes their vehicles' movement gives (from 392, 264, 4, 3, 1, 4, 15, 4).
    const std::vector<int> expected = {381, 769, 43, 5, 6, 17, 37, 0};
    EXPECT_EQ(plans, expected);
}

}  // namespace
