// The first computer-against-computer golden run: the Village map, both
// sides commanded by the battle AI (start deployment, fire allocation,
// spotting, team plans, the commander's stance, plan, groups and missions),
// seed 15, 600 passes, the hash with its groups every 10 clock units, then
// every line the tool prints at the end (result, draws and sight traces,
// final hash, the commander's per-side summary, the conclusion's statistics
// and score). The summary is kept: stance, plan, the groups' missions and
// members, the support still available, the rounds used and the soldiers
// out of action are all the battle's state at the end. The run goes through
// battle_tool's runner in-process, the game set up as the tool sets itself
// up, and is compared line by line.
// Regenerate on purpose only (a change that alters the computer's play or
// what the hash walks), and say why in the commit message:
//   cd <build>/game && ../tools/battle_tool run --data . --scenario "Village Skirmish"
//     --seed 15 --ai-both --ticks 600 --hash-every 10 --hash-groups
//     > tests/battle/ai/golden/village-ai-both.run
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../../tools/battle_tool/SessionRun.h"
#include "../../tools/ToolGameScope.h"
#include "support/GoldenRuns.h"
#include "battle/units/BattleRecords.h"

namespace {

// The village's woods hide the sides from each other for their first
// minutes (seed 2, the run's seed before, had them meet at clock 682 and
// side 1 not fire in 3000 passes; seed 6 stopped giving contact once the
// engineers joined the village platoon and the longer name files moved the
// draws; seed 29 met at clock 260 until the demo's vehicle teams
// took the command classes their vehicles' movement gives, which moved the start
// deployment and the commander's groups, and then side 0 did not fire in
// 600 passes; seed 1 met at clock 280 until the tanks went on the armour
// classes, and then the sides did not meet in 600 passes); with seed 15
// they meet at clock 260, side 0's commander gives two missions and both
// sides fire within the run.
constexpr int kPasses = 600;

// The value after `key` in a summary line (-1 when the key is missing).
long long ValueAfter(const std::string& line, const std::string& key) {
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        if (word == key) {
            long long v = -1;
            in >> v;
            return v;
        }
    return -1;
}

std::vector<std::string> RunVillageAIBoth() {
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish";
    o.seed = 15;
    o.aiBoth = true;
    o.ticks = kPasses;
    o.hashEvery = 10;
    o.hashGroups = true;
    return goldenruns::RunInProcess(o);
}

TEST(GoldenAIBothRunTest, VillageComputerAgainstComputerKeepsItsLines) {
    const std::string path = std::string(VARNOK_SOURCE_DIR) + "/tests/battle/ai/golden/village-ai-both.run";
    const std::vector<std::string> expected = goldenruns::ReadLines(path);
    // 60 hash lines, result, end clock, draws, final hash, two summary
    // lines, the first contact, two statistics lines and the score.
    ASSERT_EQ(expected.size(), static_cast<size_t>(kPasses / 10 + 4 + 2 + 1 + 2 + 1)) << path;

    // The golden itself still shows the commander at work, so it is never
    // regenerated from a run where the computer stands idle: side 0 is the
    // computer's side and has given missions, both sides fired.
    const std::string& commander = expected[kPasses / 10 + 4];
    const std::string& other = expected[kPasses / 10 + 5];
    ASSERT_EQ(commander.rfind("side 0 commander: ", 0), 0u) << commander;
    ASSERT_EQ(other.rfind("side 1 teams: ", 0), 0u) << other;
    EXPECT_GE(ValueAfter(commander, "missions"), 1) << commander;
    EXPECT_GE(ValueAfter(commander, "used"), 1) << commander;
    EXPECT_GE(ValueAfter(other, "used"), 1) << other;

    ToolGameScope game;
    // The campaign rules stay as read from the game's Campaign.txt, as the
    // tool has them (the commander reads its battle plans from them).
    ASSERT_TRUE(game.Open("golden_ai_both"));
    const std::vector<std::string> lines = RunVillageAIBoth();
    for (size_t i = 0; i < std::min(expected.size(), lines.size()); ++i)
        ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
    ASSERT_EQ(lines.size(), expected.size());
}

}  // namespace
