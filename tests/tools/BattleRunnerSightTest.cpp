// The commander's sight in battle_tool's battles: a battle set up through the
// runner's own path reads each demo map's shipped sight cache from the map
// folder (the cells hold the very bits of the file, every cell its four
// sets) and leaves the file as it was (read, not built again).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/battle_tool/SessionRun.h"
#include "ToolGameScope.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapPosition.h"
#include "battle/units/BattleRecords.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long long SetBits(const uint8_t* bytes, size_t n) {
    long long bits = 0;
    for (size_t i = 0; i < n; ++i) bits += std::popcount(bytes[i]);
    return bits;
}

// What the cells of the battle hold once it is set up.
struct CellSight {
    int cells = 0;
    int cellsWithAllSets = 0;
    long long visibleBits = 0;
    bool neighboursSeen = false;  // cell (1, 1) sees cell (2, 1) in the set of kinds 0/0
};

CellSight ReadCellSight() {
    CellSight s;
    const BattleMap& m = CurrentBattleMap();
    s.cells = static_cast<int>(m.cells.size());
    for (const CellAnalysis& a : m.cells) {
        int sets = 0;
        for (const auto& set : a.visibility)
            if (set) {
                ++sets;
                s.visibleBits += SetBits(set->data(), set->size());
            }
        if (sets == 4) ++s.cellsWithAllSets;
    }
    MapPosition a, b;
    a.SetCell(1, 1);
    b.SetCell(2, 1);
    s.neighboursSeen = GetCellVisibleBit(a, b, 0, 0);
    return s;
}

TEST(BattleRunnerSightTest, EveryDemoMapsBattleReadsItsShippedSightCache) {
    const struct {
        const char* scenario;
        const char* cache;
        int cells;
    } kMaps[] = {
        {"Data/Battles/Village Skirmish", "Maps/Village.los", 20 * 20},
        {"Data/Battles/Weir Skirmish", "Maps/Mixed.los", 20 * 20},
        {"Data/Battles/Woodland Skirmish", "Maps/Large.los", 40 * 40},
    };
    for (const auto& map : kMaps) {
        SCOPED_TRACE(map.scenario);
        ToolGameScope game;
        ASSERT_TRUE(game.Open("battle_runner_sight_test"));
        const std::vector<uint8_t> file = FileBytes(map.cache);
        ASSERT_FALSE(file.empty());
        const auto written = fs::last_write_time(map.cache);

        sessionrun::RunOptions o;
        o.scenario = map.scenario;
        o.seed = 1;
        o.ticks = 0;
        CellSight sight;
        o.afterStart = [&] { sight = ReadCellSight(); };
        auto units = std::make_unique<BattleUnits>();
        BattleUnits* previous = SetCurrentBattleUnits(units.get());
        std::string error;
        const int code = sessionrun::RunBattle(
            o, {}, [](const std::string&) {}, [&](const std::string& text) { error = text; });
        SetCurrentBattleUnits(previous);
        ASSERT_EQ(code, 0) << error;

        EXPECT_EQ(sight.cells, map.cells);
        EXPECT_EQ(sight.cellsWithAllSets, map.cells);
        EXPECT_EQ(sight.visibleBits, SetBits(file.data(), file.size()));
        EXPECT_GT(sight.visibleBits, 0);
        EXPECT_TRUE(sight.neighboursSeen);
        EXPECT_EQ(fs::last_write_time(map.cache), written) << "the cache was written again";
        EXPECT_FALSE(fs::exists(std::string(map.cache) + ".old"));
    }
}

}  // namespace
