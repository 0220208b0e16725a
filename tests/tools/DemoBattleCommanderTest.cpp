// The demo single battles (Data/Battles) are the computer-against-computer
// runs of `battle_tool run --ai-both`, where the commander plays side 0. A
// commander whose profile clears every plan flag (boldness -16 or lower)
// chooses plan 0 or 8 at its first stance change, and under those plans its
// groups never steer their teams: every team then plans round its own 3 x 3
// cells only, and on the Woodland map (120 x 120) the sides never met. So
// side 0's battle group in each demo battle must be able to flag a plan other
// than the defaults: the highest chance of those plans (12) plus boldness
// above 0. The kit still holds a profile with boldness -16 or lower, on a
// group that is never side 0 of a demo battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolGameScope.h"
#include "state/BattleGroupTables.h"
#include "state/GameState.h"
#include "state/SaveGame.h"

namespace fs = std::filesystem;

TEST(DemoBattleCommander, SideZeroOfEveryDemoBattleCanPlan) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("demo_battle_commander"));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator("Data/Battles"))
        if (e.is_regular_file()) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 3u);  // Village, Weir and Woodland

    constexpr int kBestOtherPlanChance = 12;  // plans 1, 2, 9, 10 and 11
    std::vector<int> sideZeroRows;
    for (const std::string& path : files) {
        ScenarioData sd;
        ASSERT_EQ(ReadScenarioFile(path.c_str(), &sd), 1) << path;
        ASSERT_FALSE(sd.arrivals[0].empty()) << path;
        for (const BGArrival& a : sd.arrivals[0]) {
            const BGTableEntry* bg = gBGTable.Entry(a.bgIndex);
            ASSERT_NE(bg, nullptr) << path;
            EXPECT_GT(kBestOtherPlanChance + bg->values[3], 0) << path << ": " << bg->name;
            sideZeroRows.push_back(a.bgIndex);
        }
    }
    int neverPlanning = -1;
    for (int row = 0; row < gBGTable.Count(); ++row)
        if (gBGTable.Entry(row)->values[3] <= -16) neverPlanning = row;
    ASSERT_GE(neverPlanning, 0) << "no profile with boldness -16 or lower";
    EXPECT_EQ(std::count(sideZeroRows.begin(), sideZeroRows.end(), neverPlanning), 0);
}
