// battle_tool setup --dump-setup on the built demo game: the village
// skirmish set up with both sides the computer's, seed 1. The whole dump
// (the commander's start deployment with it: reference positions,
// directions, every team's cell and sub-position and the markers still
// standing) must match tests/tools/golden/setup_village_seed1.txt (set
// VARNOK_UPDATE_GOLDEN=1 to write it after a deliberate change).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
struct Output {
    int exitCode = -1;
    std::string text;
};

Output RunSetupDump(const std::string& arguments) {
    Output out;
    const std::string command = std::string(VARNOK_TOOLS_DIR) + "/battle_tool setup --data '" + VARNOK_GAME_DIR +
                                "' " + arguments + " 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.text.append(buffer, n);
    const int status = ::pclose(p);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}
}  // namespace

TEST(SetupDumpGolden, VillageDeploymentWithBothSidesComputer) {
    const Output out = RunSetupDump("--scenario 'Village Skirmish' --seed 1 --dump-setup --ai-both");
    ASSERT_EQ(out.exitCode, 0);
    const fs::path golden = fs::path(VARNOK_SOURCE_DIR) / "tests/tools/golden/setup_village_seed1.txt";
    if (std::getenv("VARNOK_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary | std::ios::trunc) << out.text;
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "no golden file " << golden;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(out.text, expected.str());
    // The deployment gives every team a cell of its own side; the set-up then
    // stands the team at that cell's tile, and a tile that does not take it
    // moves it at most a tile on, so the command lines (the places the teams
    // stand at) name a cell of the side or a neighbour of one. The markers
    // stand exactly where the deployment put them.
    std::istringstream lines(out.text);
    std::string line;
    std::vector<std::string> grid;
    int row = -1, checked = 0, markers[2] = {0, 0}, columns = 0, rows = 0;
    char lastLetter[2] = {'A' - 1, 'A' - 1};
    while (std::getline(lines, line)) {
        if (std::sscanf(line.c_str(), "control grid %dx%d", &columns, &rows) == 2) {
            ASSERT_EQ(columns, 20);  // the village's 60 x 60 tiles in cells of 3 x 3
            ASSERT_EQ(rows, 20);
            grid.assign(static_cast<size_t>(rows), std::string());
            row = 0;
            continue;
        }
        if (row >= 0 && row < rows) {
            grid[row++] = line.substr(2);
            continue;
        }
        int side = -1, index = -1, cls = -1, column = -1, r = -1;
        if (std::sscanf(line.c_str(), "command %d/%d class %d: cell %d,%d", &side, &index, &cls, &column, &r) == 5) {
            ASSERT_TRUE(side == 0 || side == 1);
            bool near = false;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int rr = r + dr, cc = column + dc;
                    if (rr >= 0 && rr < rows && cc >= 0 && cc < columns &&
                        grid[static_cast<size_t>(rr)][static_cast<size_t>(cc)] == '0' + side)
                        near = true;
                }
            EXPECT_TRUE(near) << line;
            ++checked;
        }
        char letter = 0;
        if (std::sscanf(line.c_str(), "marker %d \"Mk%*d%c", &side, &letter) == 2) {
            ASSERT_TRUE(side == 0 || side == 1);
            // Named in order, A to O; freed ones leave gaps.
            EXPECT_GT(letter, lastLetter[side]) << line;
            EXPECT_LE(letter, 'O') << line;
            lastLetter[side] = letter;
            ++markers[side];
            const size_t at = line.find("cell ");
            ASSERT_NE(at, std::string::npos);
            ASSERT_EQ(std::sscanf(line.c_str() + at, "cell %d,%d", &column, &r), 2) << line;
            ASSERT_TRUE(r >= 0 && r < rows && column >= 0 && column < columns) << line;
            EXPECT_EQ(grid[static_cast<size_t>(r)][static_cast<size_t>(column)], static_cast<char>('0' + side)) << line;
        }
    }
    EXPECT_EQ(checked, 18);
    // The deployment makes 15 markers a side (StartDeploymentTest); the
    // set-up's first tick frees some (an order chosen against a marker frees
    // every marker of another cell). On the 60 x 60 village, where the sides
    // deploy out of each other's sight and the woods hide most cells from
    // the other side's, side 0 keeps 12, side 1 14.
    EXPECT_EQ(markers[0], 12);
    EXPECT_EQ(markers[1], 14);
}
