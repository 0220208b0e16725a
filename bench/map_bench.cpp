// Benchmarks of the battle map: the sight trace, the line-of-sight cache
// build and the step-cost queries, on the demo maps of the game folder.
//   VARNOK_GAME_DIR=<build>/game <build>/bench/map_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "data/DataTables.h"
#include "battle/ai/orders/CellVisibility.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapElements.h"
#include "battle/map/MapFile.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/StepCosts.h"
#include "battle/units/SightProbe.h"

namespace {

// Without VARNOK_GAME_DIR the relative folder "game" is used, so the result then depends on the
// directory the benchmark is started from.
std::string GameDir() {
    const char* dir = std::getenv("VARNOK_GAME_DIR");
    return dir != nullptr ? dir : "game";
}

// Loads a demo map into the current map once per name.
bool LoadDemoMap(const std::string& name) {
    // Only the latest name is kept: going from Large to Village and back reads Large again, while
    // repeated calls for one map return at once.
    static std::string loaded;
    if (loaded == name) return true;
    static bool tables = false;
    // Set only after the tables and the probe battle are all in place, so a failed attempt is made
    // again by the next benchmark instead of being taken as done.
    if (!tables) {
        // The cache build measures sight with teams of the type tables.
        const std::string base = GameDir() + "/Data/Base/";
        if (LoadElementTableFrom(base + "elements.txt") != 1 || LoadWeaponTableFrom(base + "weapons.txt") != 1 ||
            LoadVehicleTableFrom(base + "vehicles.txt") != 1 || LoadSoldierTypeTableFrom(base + "soldiers.txt") != 1 ||
            LoadTeamTypeTableFrom(0, base + "alsteams.txt") != 1 || LoadTeamTypeTableFrom(1, base + "axsteams.txt") != 1)
            return false;
        if (!BuildSightProbeBattle()) return false;
        tables = true;
    }
    BattleMap& m = CurrentBattleMap();
    // The element types go into the map before its file is read, at each change of map and not
    // just the first.
    LoadMapElementTypes(m);
    const std::string path = GameDir() + "/Maps/" + name + ".txt";
    if (!std::filesystem::exists(path) || ReadMapFile(path) != 1) return false;
    // Noted last, so a map that was not found or not read is tried again at the next call.
    loaded = name;
    return true;
}

// The two ends of a line or a move: a and b are tile indices, ea and eb the elements 0 to 15
// within those tiles.
struct Pair {
    int a, ea, b, eb;
};

// A linear congruential generator stepped twice per pair, so that one seed gives the same pairs in
// each run on the same map. The map must be loaded first, since tileCount is the divisor. Both
// ends may fall on the same tile.
std::vector<Pair> RandomPairs(int count, uint32_t seed) {
    const BattleMap& m = CurrentBattleMap();
    std::vector<Pair> pairs;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int a = static_cast<int>((seed >> 8) % static_cast<uint32_t>(m.tileCount));
        seed = seed * 1103515245u + 12345u;
        const int b = static_cast<int>((seed >> 8) % static_cast<uint32_t>(m.tileCount));
        // The second draw serves three values from separate bits: bits 0-3 give ea, bits 4-7 give
        // eb and the bits from 8 up give b. A draw of 0x12345678 on 14400 tiles gives ea 8, eb 7
        // and b 1193046 % 14400 = 12246.
        pairs.push_back({a, static_cast<int>(seed & 15), b, static_cast<int>((seed >> 4) & 15)});
    }
    return pairs;
}

void BM_SightTraceRandomPairs(benchmark::State& state) {
    if (!LoadDemoMap("Large")) {
        state.SkipWithError("Large not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    const std::vector<Pair> pairs = RandomPairs(4096, 1234);
    int64_t checksum = 0, traces = 0;
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index only because exactly 4096 pairs, a power of two, were made;
        // another count needs another mask or a modulo.
        const Pair& p = pairs[i++ & 4095];
        int obstruction, bt, be, et, ee;
        TraceLineOfSight(p.a, p.ea, 1, 0, 0, p.b, p.eb, 1, 0, 0, &obstruction, &bt, &be, &et, &ee, nullptr);
        // Using the results keeps the traces from being optimised away. The sum grows with the
        // iterations, so two runs compare only at equal iteration counts.
        checksum += obstruction + et * 3 + bt;
        ++traces;
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["traces_per_s"] = benchmark::Counter(static_cast<double>(traces), benchmark::Counter::kIsRate);
    state.counters["checksum"] = static_cast<double>(checksum % 1000000);
}
BENCHMARK(BM_SightTraceRandomPairs);

// Open lines (nothing stops them early), so every step of the line is taken:
// the time per element step.
void BM_SightTraceElementStep(benchmark::State& state) {
    if (!LoadDemoMap("Large")) {
        state.SkipWithError("Large not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    // The candidates are traced here, outside the timed loop, because only a part of the random
    // lines turns out open.
    const std::vector<Pair> all = RandomPairs(20000, 99);
    std::vector<Pair> open;
    std::vector<int> steps;
    for (const Pair& p : all) {
        int obstruction, bt, be, et, ee;
        TraceLineOfSight(p.a, p.ea, 1, 0, 0, p.b, p.eb, 1, 0, 0, &obstruction, &bt, &be, &et, &ee, nullptr);
        // Open means that the trace ended on the target tile and reported no obstruction.
        if (et == p.b && obstruction == 0) {
            open.push_back(p);
            // Half the element range is taken as the number of steps of the line: a range of 90
            // counts as 45 steps.
            steps.push_back(GetElementRange(p.a, p.ea, p.b, p.eb, false) / 2);
        }
        if (open.size() == 1024) break;
    }
    // Besides reporting the case, this keeps the modulo in the loop from dividing by zero.
    if (open.empty()) {
        state.SkipWithError("no open lines");
        return;
    }
    int64_t checksum = 0, stepCount = 0;
    size_t i = 0;
    for (auto _ : state) {
        // A modulo and not a mask, since the search may end with fewer than 1024 open lines.
        const size_t k = i++ % open.size();
        const Pair& p = open[k];
        int obstruction, bt, be, et, ee;
        TraceLineOfSight(p.a, p.ea, 1, 0, 0, p.b, p.eb, 1, 0, 0, &obstruction, &bt, &be, &et, &ee, nullptr);
        checksum += obstruction + et;
        stepCount += steps[k];
    }
    benchmark::DoNotOptimize(checksum);
    // The rate is steps * 1e-9 per second, and the inversion turns it into nanoseconds per step:
    // 2,000,000 steps in 0.01 s give 0.002 / 0.01 = 0.2, inverted 5 ns. The fixed cost of starting
    // a trace is spread over its steps.
    state.counters["ns_per_step"] = benchmark::Counter(
        static_cast<double>(stepCount) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["checksum"] = static_cast<double>(checksum % 1000000);
}
BENCHMARK(BM_SightTraceElementStep);

// The cache build of a demo map; range(0) is the number of worker threads
// (1, 2, 4, 8, and 0: one per hardware thread). The time is the wall
// clock's, the CPU time the whole process's (every worker's). The checksum counts the visible pairs, so
// that runs with different worker counts can be compared.
void BM_LosCacheRebuild(benchmark::State& state, const char* name) {
    if (!LoadDemoMap(name)) {
        state.SkipWithError("demo map not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    // Installed ahead of the loop, so its cost stays out of the build time.
    InstallCellVisibilityDecider();
    LosBuildOptions options;
    options.workers = static_cast<int>(state.range(0));
    int64_t visible = 0;
    for (auto _ : state) {
        state.PauseTiming();  // the cell analysis is not part of the cache build
        AllocateCellAnalysis();
        BuildCellAnalysis();
        state.ResumeTiming();
        if (!ComputeLosCache(options)) state.SkipWithError("cache build failed");
    }
    // Counted after the timing. Sets that do not exist are skipped, and each set bit counts as one
    // visible pair: a byte 0x0B adds 3.
    for (const CellAnalysis& a : CurrentBattleMap().cells) {
        for (const auto& set : a.visibility) {
            if (set) {
                for (uint8_t b : *set) visible += __builtin_popcount(b);
            }
        }
    }
    // For the argument 0 the counter shows the hardware thread count in place of 0; the library
    // may report 0 there when it cannot tell.
    state.counters["workers"] = options.workers > 0 ? options.workers : std::thread::hardware_concurrency();
    state.counters["visible_pairs"] = static_cast<double>(visible);
}
// One iteration per worker count, since a single iteration is a whole build. The five counts share
// the map loaded by the first of them.
BENCHMARK_CAPTURE(BM_LosCacheRebuild, village30, "Village")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_LosCacheRebuild, mixed60, "Mixed")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_LosCacheRebuild, large120, "Large")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

void BM_StepCost(benchmark::State& state) {
    if (!LoadDemoMap("Large")) {
        state.SkipWithError("Large not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    const BattleMap& m = CurrentBattleMap();
    std::vector<Pair> pairs = RandomPairs(4096, 7);
    for (Pair& p : pairs) {  // moves of up to 3 tiles, as the planners ask
        // b is replaced by a tile 0 to 3 columns right of and 0 to 3 rows below a, held inside the
        // map. With a width and height of 120, a = 14398 is column 118, row 119; b = 7 adds 3
        // columns and 1 row, both are cut to 119, and b becomes 14399. The move may therefore stay
        // on its own tile.
        const int x = std::min(m.width - 1, p.a % m.width + static_cast<int>(p.b % 4));
        const int y = std::min(m.height - 1, p.a / m.width + static_cast<int>((p.b / 4) % 4));
        p.b = y * m.width + x;
    }
    int64_t checksum = 0, queries = 0;
    size_t i = 0;
    const int classes[4] = {1, 8, 12, 15};
    for (auto _ : state) {
        const Pair& p = pairs[i & 4095];
        // The class follows the same index as the pair, and 4 divides 4096, so a given pair is
        // asked with the same class on every round through the list.
        checksum += GetStepCost(classes[i & 3], p.a, p.b, p.ea, p.eb);
        ++i;
        ++queries;
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
    state.counters["checksum"] = static_cast<double>(checksum % 1000000);
}
BENCHMARK(BM_StepCost);

}  // namespace

BENCHMARK_MAIN();
