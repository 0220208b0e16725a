// The soldier AI's golden runs, through battle_tool's runner in-process and
// compared line by line with the checked-in lines: the bounding demo
// (ai-bound: a six-man rifle squad of side 0 ordered to move about 10 tiles
// east over the river crossing's fields from where the start deployment
// puts it, no enemy near; seed 1, 3000 passes,
// the hash and the unit trace every 10 clock units; the commander's summary
// lines are not compared). Besides the lines, the
// test reads from the trace what the run must show: members bounding, never
// more than 3 of 6 at once, the clock at which the last member reaches its
// position (move state 5), and every member within the team's spread of the
// destination at the end.
// Regenerate on purpose only, with:
//   battle_tool run --data <game> --scenario ai-bound --order '0,0,0,15,42'
//     --seed 1 --ticks 3000 --hash-every 10 --trace-units 10
//     | grep -v -E '^side [01] (commander|teams): '
//     > tests/battle/ai/golden/ai-bound.run
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../../tools/battle_tool/OrderOption.h"
#include "../../../tools/battle_tool/SessionRun.h"
#include "../../../tools/battle_tool/TraceUnits.h"
#include "../../tools/ToolGameScope.h"
#include "support/GoldenRuns.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/units/BattleRecords.h"

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

constexpr int kPasses = 3000;

// The run's lines (hash and trace lines, then the result lines); *near
// counts the squad's members that end within the team's spread of its
// destination.
std::vector<std::string> RunBound(int* near) {
    std::vector<std::string> lines;
    sessionrun::RunOptions o;
    o.scenario = "Data/Camp_Ops/ai-bound";
    o.seed = 1;
    o.ticks = kPasses;
    o.hashEvery = 10;
    // The golden keeps what the run shows of the squad: the hash, trace,
    // result and statistics lines. The commander's per-side summary (a
    // report of the unscripted run, no state of it) is left out.
    const auto out = [&](const std::string& line) {
        if (!goldenruns::IsCommanderSummary(line)) lines.push_back(line);
    };
    const auto trace = traceunits::TraceEvery(10, out);
    o.afterPass = [&](int32_t before) {
        trace(before);
        if (CurrentBattleUnits().battle.clock != kPasses) return;
        const BattleTeam& t = TeamAt(0, 0);
        *near = 0;
        for (int k = 0; k < kMemberSlots; ++k)
            if (const BattleSoldier* s = MemberAt(t, k); s != nullptr && IsNearTeamDestination(t, s, s->tile, s->element))
                ++*near;
    };
    orderoption::OrderRequest r;
    std::unique_ptr<OrderNode> node;
    goldenruns::SubmitOrderAtFirstPass(o, "0,0,0,15,42", &r, &node);
    std::string error;
    EXPECT_EQ(sessionrun::RunBattle(o, {}, out, [&](const std::string& t) { error = t; }), 0) << error;
    return lines;
}

// The golden's values, read from its trace: the trace clocks (of 250) with a
// member bounding, and the first clock at which all six are in position
// (the status pass sends a soldier in position to take cover anew one time
// in five, so later clocks need not show all six in move state 5).
constexpr int kClocksBounding = 96;
constexpr int kAllInPosition = 1540;

TEST(GoldenAIRunTest, TheBoundingSquadKeepsItsLines) {
    const std::string golden = std::string(VARNOK_SOURCE_DIR) + "/tests/battle/ai/golden/";
    const std::vector<std::string> expected = goldenruns::ReadLines(golden + "ai-bound.run");
    ASSERT_FALSE(expected.empty());

    // Each run on the demo game set up afresh and battle records of its own,
    // as a process of the tool has them.
    std::vector<std::string> runs[2];
    for (int run = 0; run < 2; ++run) {
        ToolGameScope game;
        ASSERT_TRUE(game.Open("golden_ai"));
        BattleUnits units;
        BattleUnits* previous = SetCurrentBattleUnits(&units);
        int near = -1;
        runs[run] = RunBound(&near);
        EXPECT_EQ(near, 6) << "run " << run + 1;
        SetCurrentBattleUnits(previous);
    }
    for (int run = 0; run < 2; ++run) {
        for (size_t i = 0; i < std::min(expected.size(), runs[run].size()); ++i)
            ASSERT_EQ(runs[run][i], expected[i]) << "run " << run + 1 << ", line " << i + 1;
        ASSERT_EQ(runs[run].size(), expected.size()) << "run " << run + 1;
    }

    // What the lines show, over side 0's six soldiers (a straggler may be a
    // team of its own for a while): per trace clock the members bounding and
    // those in position.
    std::map<int, int> bounding, inPosition, members;
    for (const std::string& line : expected) {
        const std::vector<std::string> w = Words(line);
        if (w.size() != 20 || w[0] != "u" || w[2].rfind("0/", 0) != 0) continue;
        const int clock = std::stoi(w[1]);
        ++members[clock];
        if (w[19] == "1") ++bounding[clock];
        if (w[17] == "5") ++inPosition[clock];
    }
    ASSERT_EQ(members.size(), static_cast<size_t>(kPasses / 10));
    int most = 0, clocksBounding = 0, allInPosition = -1;
    for (const auto& [clock, n] : members) {
        EXPECT_EQ(n, 6) << clock;
        most = std::max(most, bounding[clock]);
        if (bounding[clock] > 0) ++clocksBounding;
        if (allInPosition < 0 && inPosition[clock] == n) allInPosition = clock;
    }
    EXPECT_EQ(most, 3);  // at most 3 of 6, which this run reaches
    EXPECT_EQ(clocksBounding, kClocksBounding);
    EXPECT_EQ(allInPosition, kAllInPosition);
}

}  // namespace
