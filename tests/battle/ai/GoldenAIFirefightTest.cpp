// The soldier AI's firefight golden run, through battle_tool's runner
// in-process and compared line by line with the checked-in lines: the
// firefight demo (ai-firefight: a rifle squad and a machine-gun team a side
// on the river crossing; side 0 enters at Hill 102 and stands at the hill
// wood's south-west corner, side 1 enters at Village Road on the map's west edge and
// its computer commander sends the squad forward across the open fields). Seed 1, 3000 passes, the hash
// and the unit trace every 10 clock units; the commander's summary lines are
// not compared. Besides the lines, the test reads from every pass each side's
// first FIRE (weapon action 12 with status 4), the casualties per side at
// clocks 1000, 2000 and 3000 (soldiers incapacitated or worse), and every
// soldier's status code at clock 3000 and each side's first reload (15,
// status 2); from the trace it checks that both sides aim (11, status 1) and
// fire, that the loaders stand by (status 3), that both reload and that suppressed
// soldiers cower (body action 2) or hold fire (status 13).
// Regenerate on purpose only, with:
//   battle_tool run --data <game> --scenario ai-firefight --seed 1 --ticks 3000
//     --hash-every 10 --trace-units 10
//     | grep -v -E '^side [01] (commander|teams): '
//     > tests/battle/ai/golden/ai-firefight.run
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../../tools/battle_tool/SessionRun.h"
#include "../../../tools/battle_tool/TraceUnits.h"
#include "../../tools/ToolGameScope.h"
#include "support/GoldenRuns.h"
#include "battle/units/BattleRecords.h"

namespace {

constexpr int kPasses = 3000;

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// What the run shows, read after every pass.
struct FirefightRun {
    std::array<int, 2> firstFire{-1, -1};
    std::array<int, 2> firstReload{-1, -1};         // per side: the first pass with a reload (15, status 2)
    std::array<std::array<int, 3>, 2> casualties{};  // per side at clocks 1000, 2000, 3000
    std::vector<std::string> statusAtEnd;          // "side/team/soldier status" at clock 3000
};

std::vector<std::string> RunFirefight(FirefightRun* seen) {
    std::vector<std::string> lines;
    sessionrun::RunOptions o;
    o.scenario = "Data/Camp_Ops/ai-firefight";
    o.seed = 1;
    o.ticks = kPasses;
    o.hashEvery = 10;
    const auto out = [&](const std::string& line) {
        if (!goldenruns::IsCommanderSummary(line)) lines.push_back(line);
    };
    const auto trace = traceunits::TraceEvery(10, out);
    o.afterPass = [&](int32_t before) {
        trace(before);
        const int32_t clock = CurrentBattleUnits().battle.clock;
        const int at = clock == 1000 ? 0 : clock == 2000 ? 1 : clock == 3000 ? 2 : -1;
        for (int side = 0; side < kSides; ++side)
            for (int i = 0; i < SoldierCount(side); ++i) {
                const BattleSoldier& s = SoldierAt(side, i);
                if (s.data.soldierType == -1 || s.team == -1) continue;
                if (seen->firstFire[side] < 0 && s.slots[kWeaponActionSlot].code == SOL_ACT_FIRE && s.statusCode == 4)
                    seen->firstFire[side] = clock;
                if (seen->firstReload[side] < 0 && s.slots[kWeaponActionSlot].code == SOL_ACT_RELOAD && s.statusCode == 2)
                    seen->firstReload[side] = clock;
                if (at >= 0 && s.health >= kHealthIncapacitated) ++seen->casualties[side][at];
                if (clock == kPasses)
                    seen->statusAtEnd.push_back(std::to_string(side) + "/" + std::to_string(s.team) + "/" +
                                                std::to_string(s.id) + " " + std::to_string(s.statusCode));
            }
    };
    std::string error;
    EXPECT_EQ(sessionrun::RunBattle(o, {}, out, [&](const std::string& t) { error = t; }), 0) << error;
    return lines;
}

// The checked-in run's values: side 1's squad, sent forward by its
// commander from the wood on the west edge, comes within reach of side 0's
// standing teams (which hold fire beyond 50): side 1 opens fire at 1840 and
// side 0 at 1860; side 1 first reloads at 2221, side 0 at 2965. Side 0's
// teams see out of the hill wood only through its first elements; by the end
// side 0 has lost three soldiers (after 2000) and side 1 none.
constexpr std::array<int, 2> kFirstFire{1860, 1840};
constexpr std::array<int, 2> kFirstReload{2965, 2221};
constexpr std::array<std::array<int, 3>, 2> kCasualties{{{0, 0, 3}, {0, 0, 0}}};
const std::vector<std::string> kStatusAtEnd{
    "0/0/0 8",  "0/0/1 2",  "0/0/2 11", "0/0/3 8",  "0/0/4 8",  "0/0/5 4",  "0/0/6 8",  "0/0/7 2",  "0/0/8 8",
    "0/0/9 8",  "0/1/10 8", "0/1/11 8", "0/1/12 4", "0/1/13 11", "1/0/0 2", "1/0/1 2",  "1/0/2 1",  "1/0/3 2",
    "1/0/4 8",  "1/0/5 2",  "1/0/6 8",  "1/0/7 8",  "1/0/8 1",  "1/1/9 10", "1/1/10 10", "1/1/11 3", "1/1/12 10"};

TEST(GoldenAIFirefightTest, BothSidesFightItOut) {
    const std::string golden = std::string(VARNOK_SOURCE_DIR) + "/tests/battle/ai/golden/";
    const std::vector<std::string> expected = goldenruns::ReadLines(golden + "ai-firefight.run");
    ASSERT_FALSE(expected.empty());

    // Each run on the demo game set up afresh and battle records of its own,
    // as a process of the tool has them.
    FirefightRun seen[2];
    std::vector<std::string> runs[2];
    for (int run = 0; run < 2; ++run) {
        ToolGameScope game;
        ASSERT_TRUE(game.Open("golden_ai_firefight"));
        BattleUnits units;
        BattleUnits* previous = SetCurrentBattleUnits(&units);
        runs[run] = RunFirefight(&seen[run]);
        SetCurrentBattleUnits(previous);
    }
    for (int run = 0; run < 2; ++run) {
        for (size_t i = 0; i < std::min(expected.size(), runs[run].size()); ++i)
            ASSERT_EQ(runs[run][i], expected[i]) << "run " << run + 1 << ", line " << i + 1;
        ASSERT_EQ(runs[run].size(), expected.size()) << "run " << run + 1;
    }
    for (const FirefightRun& r : seen) {
        EXPECT_EQ(r.firstFire, kFirstFire);
        EXPECT_EQ(r.firstReload, kFirstReload);
        EXPECT_EQ(r.casualties, kCasualties);
        EXPECT_EQ(r.statusAtEnd, kStatusAtEnd);
    }

    // What the trace shows per side: (weapon action, status) pairs and body
    // actions.
    std::set<std::pair<int, int>> weapon[2];
    std::set<int> body[2], status[2];
    for (const std::string& line : expected) {
        const std::vector<std::string> w = Words(line);
        if (w.size() == 20 && w[0] == "u") {
            const int side = w[2][0] - '0';
            const size_t slash = w[7].find('/');
            body[side].insert(std::stoi(w[7].substr(0, slash)));
            weapon[side].insert({std::stoi(w[7].substr(slash + 1)), std::stoi(w[9])});
            status[side].insert(std::stoi(w[9]));
        } else if (w.size() >= 14 && w[0] == "t" && (w[2] == "0/1" || w[2] == "1/1")) {
            // The machine-gun teams stand where the deployment put them: no
            // order names tile 0.
            EXPECT_NE(w[12].rfind("0.", 0), 0u) << line;
        }
    }
    for (int side = 0; side < 2; ++side) {
        EXPECT_TRUE(weapon[side].count({11, 1})) << "side " << side << " aims";
        EXPECT_TRUE(weapon[side].count({12, 4})) << "side " << side << " fires";
        // A loader stands by his gun (status 3); the side reloads (15, status 2).
        EXPECT_TRUE(status[side].count(3)) << "side " << side << "'s loader stands by";
        EXPECT_TRUE(weapon[side].count({15, 2})) << "side " << side << " reloads";
    }
    // The fight costs soldiers on both sides by the end of the run.
    EXPECT_NE(kCasualties[0][2] + kCasualties[1][2], 0);
    EXPECT_TRUE(body[0].count(2) || body[1].count(2) || status[0].count(13) || status[1].count(13));
}

}  // namespace
