// battle_tool's runner gives the same lines for the same seed whatever ran
// before it and whatever route clock the process has installed: computer
// against computer on the Village map, two battles one after the other in
// one process (without setting the game up again between them), the second
// with a clock that jumps on every read as a loaded machine's would, and the
// tool in two processes of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/battle_tool/SessionRun.h"
#include "../battle/ai/support/GoldenRuns.h"
#include "ToolGameScope.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/units/BattleRecords.h"
#include "../support/CommandLines.h"

namespace {

constexpr int kPasses = 400;

sessionrun::RunOptions VillageAIBoth() {
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish";
    o.seed = 3;
    o.aiBoth = true;
    o.ticks = kPasses;
    o.hashEvery = 10;
    o.hashGroups = true;
    return o;
}

void ExpectSameLines(const std::vector<std::string>& a, const std::vector<std::string>& b, const char* what) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        ASSERT_EQ(a[i], b[i]) << what << ", line " << i + 1;
    ASSERT_EQ(a.size(), b.size()) << what;
}

TEST(BattleRunDeterminismTest, TheSameSeedGivesTheSameLinesInOneProcessAndInTwoProcesses) {
    ToolGameScope game;
    // Set up as the tool sets itself up (the campaign rules as read from
    // the game's Campaign.txt, with the battle-plan table the commander reads).
    ASSERT_TRUE(game.Open("determinism"));
    const sessionrun::RunOptions o = VillageAIBoth();

    const std::vector<std::string> first = goldenruns::RunInProcess(o);
    // Hash lines, result, end clock, draws, final hash, two summary lines,
    // the first contact, two statistics lines and the score.
    ASSERT_EQ(first.size(), static_cast<size_t>(kPasses / 10 + 4 + 2 + 1 + 2 + 1));

    // The second battle follows the first without the game set up again,
    // and the process has a route clock that moves 40 ms on every read
    // (a search of more than a read or two would be cut into slices).
    int64_t now = 0;
    SetRoutingClock([&now] { return now += 40; });
    const std::vector<std::string> second = goldenruns::RunInProcess(o);
    ExpectSameLines(first, second, "second run");
    // The run put the process's clock back.
    const int64_t before = RoutingNowMs();
    EXPECT_EQ(RoutingNowMs(), before + 40);
    SetRoutingClock({});

    // The tool in two processes of its own, one after the other: the same
    // lines (each plans on the clock that never moves, not the uptime).
    std::vector<std::string> tool[2];
    for (int run = 0; run < 2; ++run) {
        const std::string command = std::string("cd ") + VARNOK_GAME_DIR + " && \"" + VARNOK_TOOLS_DIR +
                                    "/battle_tool\" run --data . --scenario \"Village Skirmish\" --seed 3 --ai-both --ticks " +
                                    std::to_string(kPasses) + " --hash-every 10 --hash-groups";
        int status = -1;
        ASSERT_TRUE(CommandLines(command, &tool[run], &status));
        EXPECT_EQ(status, 0);
    }
    ASSERT_EQ(tool[0].size(), first.size());
    ExpectSameLines(tool[0], tool[1], "the tool's second process");
    ExpectSameLines(first, tool[0], "in-process against the tool");
}

}  // namespace
