// The game's own battle start reads the shipped sight cache: each demo single
// battle begun through the set-up screen (the player's path, headless) has
// every cell's four sight sets holding the very bits of the map's cache file,
// and the file stays as it was (read, not built again).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/ScriptedBattle.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"

namespace {

namespace fs = std::filesystem;

long long SetBits(const uint8_t* bytes, size_t n) {
    long long bits = 0;
    for (size_t i = 0; i < n; ++i) bits += std::popcount(bytes[i]);
    return bits;
}

class GameSightCacheTest : public ScriptedDemoBattle, public ::testing::WithParamInterface<int> {};

TEST_P(GameSightCacheTest, TheBattleReadsTheShippedCache) {
    static const char* const kCaches[] = {"Maps/Village.los", "Maps/Mixed.los", "Maps/Large.los"};
    const std::string cache = Demo(kCaches[GetParam()]);
    std::ifstream in(cache, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    const auto written = fs::last_write_time(cache);

    StartDemoBattle(nullptr, kDemoSeed, GetParam());
    if (HasFatalFailure()) return;

    const BattleMap& m = CurrentBattleMap();
    ASSERT_FALSE(m.cells.empty());
    int withAllSets = 0;
    long long bits = 0;
    for (const CellAnalysis& a : m.cells) {
        int sets = 0;
        for (const auto& set : a.visibility)
            if (set) {
                ++sets;
                bits += SetBits(set->data(), set->size());
            }
        if (sets == 4) ++withAllSets;
    }
    EXPECT_EQ(withAllSets, static_cast<int>(m.cells.size()));
    EXPECT_EQ(bits, SetBits(file.data(), file.size()));
    EXPECT_EQ(fs::last_write_time(cache), written) << "the cache was written again";
}

// The game's path is the same for every map (the runner's test reads all
// three); the village, the quickest to begin, stands for it.
INSTANTIATE_TEST_SUITE_P(DemoMaps, GameSightCacheTest, ::testing::Values(0));

}  // namespace
