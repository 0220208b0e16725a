// The golden run: the scripted battle on the village map (by day, seed 7,
// 600 passes, time limit 600) run in-process through battle_tool's runner,
// compared line by line with the checked-in lines, then a second time in the
// same process, which ends the same way.
// Regenerate on purpose only, with:
//   battle_tool run --data <game> --scenario "Village Skirmish" --seed 7
//     --script tests/battle/sim/golden/village.script --time-limit 600
//     --until-result --hash-every 1 > tests/battle/sim/golden/village.hashes
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../../../tools/battle_tool/SessionRun.h"
#include "../../../tools/common/ToolSetup.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(GoldenRunTest, TheVillageBattleKeepsItsHashLines) {
    const std::string golden = std::string(VARNOK_SOURCE_DIR) + "/tests/battle/sim/golden/";
    const std::vector<std::string> expected = ReadLines(golden + "village.hashes");
    ASSERT_EQ(expected.size(), 607u);
    std::ifstream scriptFile(golden + "village.script");
    std::vector<sessionrun::ScriptEntry> entries;
    std::string why;
    ASSERT_TRUE(sessionrun::ParseScript(scriptFile, &entries, &why)) << why;

    char* cwd = ::getcwd(nullptr, 0);
    const std::string savedCwd = cwd;
    std::free(cwd);
    ASSERT_TRUE(SetUpToolGame(VARNOK_GAME_DIR, "golden"));
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish.scn";
    o.seed = 7;
    o.script = "village.script";
    o.timeLimit = 600;
    o.untilResult = true;
    o.hashEvery = 1;
    std::vector<std::string> runs[2];
    for (int run = 0; run < 2; ++run) {
        std::string error;
        const int code = sessionrun::RunBattle(
            o, entries, [&](const std::string& line) { runs[run].push_back(line); },
            [&](const std::string& text) { error = text; });
        EXPECT_EQ(code, 0) << error;
    }
    ASSERT_EQ(runs[0].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(runs[0][i], expected[i]) << "line " << i + 1;
    // A second battle in the same process ends the same way.
    ASSERT_EQ(runs[1].size(), expected.size());
    EXPECT_EQ(runs[1][600], expected[600]);
    EXPECT_EQ(runs[1][601], "end clock 600 passes 600");
    ASSERT_EQ(::chdir(savedCwd.c_str()), 0);
}

TEST(GoldenRunTest, AScriptErrorNamesItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"0 place 0 1 365\nx end 0\n", "line 2: bad clock \"x\""},
        {"5 place 0 1 365\n", "line 1: place runs before the first pass (clock 0)"},
        {"# c\n\n3 step mortar 0 1 1\n", "line 3: only end, flee and accept may be raised inside a step"},
        {"1 end 2\n", "line 1: side must be 0 or 1"},
        {"1 launch 0\n", "line 1: unknown command \"launch\""},
        {"1 fire 0 1\n", "line 1: wrong argument count for fire"},
        {"1 end 99999999999\n", "line 1: bad number \"99999999999\""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<sessionrun::ScriptEntry> entries;
        std::string why;
        EXPECT_FALSE(sessionrun::ParseScript(in, &entries, &why));
        EXPECT_EQ(why, c.error);
    }
}

}  // namespace
