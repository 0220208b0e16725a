// battle_tool's units run on the built demo game folder: its whole output
// must match the golden file in tests/tools/golden (set VARNOK_UPDATE_GOLDEN=1
// to write it after a deliberate change).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// An exitCode of -1 means that the tool's command gave no exit status of its own: the pipe did not
// open, or the process was ended by a signal.
struct Output {
    int exitCode = -1;
    std::string text;
};

// The command goes through the shell, so the caller quotes paths with spaces. Only standard output
// is captured; error messages are dropped.
Output RunBattleTool(const std::string& arguments) {
    Output out;
    const std::string command = std::string(VARNOK_TOOLS_DIR) + "/battle_tool " + arguments + " 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.text.append(buffer, n);
    // The output is read to its end before this wait, so a long listing cannot block the tool on a
    // full pipe.
    const int status = ::pclose(p);
    // The shell itself exits with 127 when it cannot find the tool, so a missing binary shows up
    // as 127, not -1.
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

const std::string kGame = std::string("--data '") + VARNOK_GAME_DIR + "'";
const std::string kVillage = " --save 'DemoSaves/Village Skirmish' --map Village";
}  // namespace

TEST(BattleToolGolden, UnitsOnTheVillage) {
    const Output out = RunBattleTool("units " + kGame + kVillage + " --seed 1944");
    ASSERT_EQ(out.exitCode, 0);
    const fs::path golden = fs::path(VARNOK_SOURCE_DIR) / "tests/tools/golden/battle_units_village_seed1944.txt";
    // Update mode returns before any comparison, so it skips the absolute path check as well.
    if (std::getenv("VARNOK_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary | std::ios::trunc) << out.text;
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "no golden file " << golden;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(out.text, expected.str());
    // An absolute save path reads the same game.
    const Output absolute = RunBattleTool("units " + kGame + " --save '" + std::string(VARNOK_GAME_DIR) +
                                          "/DemoSaves/Village Skirmish' --map Village --seed 1944");
    ASSERT_EQ(absolute.exitCode, 0);
    // Both texts are compared from their first line break on, so a difference in the first line
    // does not count.
    EXPECT_EQ(absolute.text.substr(absolute.text.find('\n')), out.text.substr(out.text.find('\n')));
}

TEST(BattleToolGolden, BadArgumentsAreRefused) {
    EXPECT_EQ(RunBattleTool("").exitCode, 2);
    EXPECT_EQ(RunBattleTool("run " + kGame + kVillage + " --seed 1").exitCode, 2);  // not yet a subcommand
    EXPECT_EQ(RunBattleTool("units " + kGame + " --map Village --seed 1").exitCode, 2);  // no save
    EXPECT_EQ(RunBattleTool("units " + kGame + kVillage).exitCode, 2);                  // no seed
    EXPECT_EQ(RunBattleTool("units " + kGame + " --save x --map ../Village --seed 1").exitCode, 2);
    EXPECT_EQ(RunBattleTool("units " + kGame + " --save 'DemoSaves/No Such.sav' --map Village --seed 1").exitCode, 1);
    // Cutting kVillage at " --map" keeps only its --save part, so the save is the good one and
    // just the map name changes.
    EXPECT_EQ(RunBattleTool("units " + kGame + kVillage.substr(0, kVillage.find(" --map")) + " --map Mixed --seed 1").exitCode, 1);
}
