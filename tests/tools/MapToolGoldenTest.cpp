// maptool's map-services subcommands on the built demo game folder: their
// whole output must match the golden files in tests/tools/golden (set
// VARNOK_UPDATE_GOLDEN=1 to write them after a deliberate change).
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
// An exitCode of -1 means that no exit status was obtained: the pipe did not open, or the process
// ended without exiting normally.
struct Output {
    int exitCode = -1;
    std::string text;
};

// The command goes through the shell, so callers must quote values with spaces themselves.
// Standard error is discarded, which leaves only standard output in the text compared.
Output RunTool(const std::string& arguments) {
    Output out;
    const std::string command = std::string(VARNOK_TOOLS_DIR) + "/maptool " + arguments + " 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.text.append(buffer, n);
    // pclose waits for the process and returns a wait status, not the exit code: an exit with 2
    // has to be unpacked by WEXITSTATUS before it reads as 2.
    const int status = ::pclose(p);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The exit code is checked before the update branch, so a failing run never overwrites a golden
// file. An ASSERT here leaves only this helper; the calling test goes on to its next golden.
void ExpectGolden(const std::string& name, const std::string& arguments) {
    const Output out = RunTool(arguments);
    ASSERT_EQ(out.exitCode, 0) << arguments;
    const fs::path golden = fs::path(VARNOK_SOURCE_DIR) / "tests/tools/golden" / (name + ".txt");
    if (std::getenv("VARNOK_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary | std::ios::trunc) << out.text;
        return;
    }
    // Binary mode here and in the update branch keeps the comparison byte for byte, line ends
    // included.
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "no golden file " << golden;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(out.text, expected.str()) << arguments;
}

const std::string kGame = std::string("--data '") + VARNOK_GAME_DIR + "'";
// Both sides draw their zone (-5), one choice each.
const char* kDraws = "--setup 1,0,1,0,0,0,-1,-1,-1,-1,-5,-1,-5,-1,-1,-1,-1,-1,0,0";
}  // namespace

TEST(MapToolGolden, ControlOnTheOperationsMixedMap) {
    const std::string save = "--save 'DemoSaves/River Crossing' --map Mixed";
    ExpectGolden("control_mixed_seed7", "control " + kGame + " " + save + " --seed 7");
    ExpectGolden("control_mixed_seed7_draws_after9", "control " + kGame + " " + save + " --seed 7 " + kDraws + " --after 9");
    // Differs from the run before only in the seed, 11 for 7.
    ExpectGolden("control_mixed_seed11_draws_after9", "control " + kGame + " " + save + " --seed 11 " + kDraws + " --after 9");
}

TEST(MapToolGolden, ControlOnTheCampaignsContestedMap) {
    const std::string save = "--save 'DemoSaves/Hollow Crossing' --map Large";
    ExpectGolden("control_large_seed7_after10", "control " + kGame + " " + save + " --seed 7 --after 10 --strength 60,50");
    ExpectGolden("control_large_seed3_draws_after14", "control " + kGame + " " + save + " --seed 3 " + kDraws + " --after 14");
}

TEST(MapToolGolden, DamageScriptOnTheVillage) {
    ExpectGolden("damage_village_seed3", "damage " + kGame + " --map Village --seed 3");
}

TEST(MapToolGolden, BadArgumentsAreRefused) {
    EXPECT_EQ(RunTool("control " + kGame + " --map Mixed --seed 7").exitCode, 2);  // no save
    EXPECT_EQ(RunTool("control " + kGame + " --save x --map ../Mixed --seed 7").exitCode, 2);
    // Three set-up values, where kDraws passes twenty.
    EXPECT_EQ(RunTool("control " + kGame + " --save x --map Mixed --seed 7 --setup 1,2,3").exitCode, 2);
    EXPECT_EQ(RunTool("damage " + kGame + " --map Village").exitCode, 2);  // no seed
    // Each option is present and well formed, but Large is paired with the save that the golden
    // runs use with Mixed; the expected code is 1, not 2.
    EXPECT_EQ(RunTool("control " + kGame + " --save 'DemoSaves/River Crossing' --map Large --seed 1").exitCode, 1);
}
