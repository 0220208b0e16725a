// Path planner benchmarks on generated maps and the demo maps of the game
// folder (Release, the routing clock that does not move, fixed seeds).
// Counters: nodes taken per search, Step calls, arena growths per search (0
// once the pool's arena is warm), and a checksum of the paths.
//   VARNOK_GAME_DIR=<build>/game <build>/bench/path_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/battle/ai/support/ReferencePathPlanner.h"
#include "../tests/battle/ai/support/RoutingMaps.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/PlanRoute.h"
#include "battle/ai/routing/RouteRecord.h"
#include "battle/map/MapElements.h"
#include "battle/map/MapFile.h"
#include "data/DataTables.h"

namespace {

std::string GameDir() {
    const char* dir = std::getenv("VARNOK_GAME_DIR");
    return dir != nullptr ? dir : "game";
}

// A demo map of the game folder with its cell analysis, loaded once per name.
struct DemoMap {
    BattleMap map;
    bool ok = false;
    explicit DemoMap(const std::string& name) {
        InitAngleTables();
        InitGeometryTables();
        SetCurrentBattleMap(&map);
        if (LoadElementTableFrom(GameDir() + "/Data/Base/elements.txt") != 1) return;
        LoadMapElementTypes(map);
        const std::string path = GameDir() + "/Maps/" + name + ".txt";
        if (!std::filesystem::exists(path) || ReadMapFile(path) != 1) return;
        AllocateCellAnalysis();
        BuildCellAnalysis();
        ok = true;
    }
    ~DemoMap() { SetCurrentBattleMap(nullptr); }
};

struct BenchMap {
    BattleMap map;
    BenchMap(int side, uint32_t seed, bool island, int water = 3, bool river = true) {
        InitAngleTables();
        InitGeometryTables();
        SetCurrentBattleMap(&map);
        routingtest::RoutingMapOptions o;
        o.width = side;
        o.height = side;
        o.water = water;
        o.river = river;
        o.obstacles = 20;
        routingtest::GenerateRoutingMap(map, seed, o);
        if (island) {
            // A ring of water round the goal corner: its tiles are passable,
            // the ring is not, so the search runs dry.
            const int r = 6;
            for (int y = side - r; y < side; ++y) {
                for (int x = side - r; x < side; ++x) {
                    if (x == side - r || y == side - r) {
                        for (auto& e : map.tiles[static_cast<size_t>(y * side + x)].elementId) e = routingtest::kWater;
                    }
                }
            }
            std::mt19937 rng(seed);
            routingtest::FinishRoutingMap(map, rng, o.exposureMax);
        }
    }
    ~BenchMap() { SetCurrentBattleMap(nullptr); }
};

std::unique_ptr<RouteRecord> Record(int fromTile, int toTile, int mobility, int cls, int kind,
                                    std::vector<int> waypoints = {}) {
    MapPosition s, g;
    s.SetTile(fromTile, 5, nullptr);
    g.SetTile(toTile, 5, nullptr);
    std::vector<MapPosition> wps;
    for (int t : waypoints) {
        MapPosition p;
        p.SetTile(t, 5, nullptr);
        wps.push_back(p);
    }
    if (!wps.empty()) wps.push_back(g);
    auto r = MakeRouteRecord(s, kind, nullptr, 0, mobility, cls, g, std::move(wps), false);
    return r;
}

template <typename Make>
void RunFast(benchmark::State& state, Make make) {
    PathPlanner p;
    int64_t nodes = 0, steps = 0, searches = 0, checksum = 0;
    const int64_t growthsBefore = PathArenaGrowths();
    int64_t warmGrowths = 0;
    for (auto _ : state) {
        auto r = make();
        const int64_t g0 = PathArenaGrowths();
        p.Start(r.get(), false);
        ++steps;
        while (!p.Step(r.get())) ++steps;
        if (searches > 0) warmGrowths += PathArenaGrowths() - g0;
        nodes += p.NodesExpanded();
        ++searches;
        checksum = 0;  // of the last path, comparable with the reference's
        for (const PathStepEntry& e : p.Path()) checksum = (checksum * 31 + e.tile * 16 + e.element) & 0xffffff;
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["nodes"] = static_cast<double>(nodes) / static_cast<double>(searches);
    state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(searches);
    state.counters["growths_first"] = static_cast<double>(PathArenaGrowths() - growthsBefore - warmGrowths);
    state.counters["growths_warm"] = static_cast<double>(warmGrowths) / static_cast<double>(searches);
    state.counters["nodes_per_s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["path"] = static_cast<double>(p.PathLength());
    state.counters["checksum"] = static_cast<double>(checksum);
}

template <typename Make>
void RunReference(benchmark::State& state, Make make) {
    ReferencePathPlanner p;
    int64_t nodes = 0, searches = 0, checksum = 0;
    for (auto _ : state) {
        auto r = make();
        p.Start(r.get());
        while (!p.Step(r.get())) {}
        nodes += p.nodesTaken;
        ++searches;
        checksum = 0;
        for (const PathStepEntry& e : p.path) checksum = (checksum * 31 + e.tile * 16 + e.element) & 0xffffff;
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["nodes"] = static_cast<double>(nodes) / static_cast<double>(searches);
    state.counters["path"] = static_cast<double>(p.path.size());
    state.counters["checksum"] = static_cast<double>(checksum);
    state.counters["nodes_per_s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

// B1: a foot path corner to corner over mixed ground.
void B1_FootCornerToCorner(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BenchMap m(side, 60 + side, false);
    RunFast(state, [&] { return Record(side + 1, (side - 2) * side + side - 2, 0, 1, 1); });
}
BENCHMARK(B1_FootCornerToCorner)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);

// B1 on the demo maps: Mixed (60 x 60) and Large (120 x 120), a rifle
// squad's move from near one corner to near the other.
void B1_FootCornerToCornerDemo(benchmark::State& state, const char* name) {
    DemoMap m(name);
    if (!m.ok) {
        state.SkipWithError("the demo map was not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    const int w = m.map.width, h = m.map.height;
    RunFast(state, [&] { return Record(2 * w + 2, (h - 3) * w + w - 3, 0, 1, 1); });
}
BENCHMARK_CAPTURE(B1_FootCornerToCornerDemo, Mixed, "Mixed")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(B1_FootCornerToCornerDemo, Large, "Large")->Unit(benchmark::kMillisecond);

// B2: the goal's region can not be reached: the search runs dry.
void B2_Exhaustion(benchmark::State& state) {
    BenchMap m(120, 7, true);
    RunFast(state, [&] { return Record(121, 119 * 120 + 118, 0, 1, 1); });
}
BENCHMARK(B2_Exhaustion)->Unit(benchmark::kMillisecond);

void B2_ExhaustionReference(benchmark::State& state) {
    BenchMap m(120, 7, true);
    RunReference(state, [&] { return Record(121, 119 * 120 + 118, 0, 1, 1); });
}
BENCHMARK(B2_ExhaustionReference)->Unit(benchmark::kMillisecond)->Iterations(1);

// B3: a vehicle with five waypoint legs, one of them over the generated
// river's bridge (crossed in one step). The river is the map's only water.
void B3_VehicleFiveLegs(benchmark::State& state) {
    BenchMap m(120, 11, false, 0, true);
    int bridgeRow = -1;
    for (int y = 0; y < 120 && bridgeRow < 0; ++y)
        if (m.map.tiles[static_cast<size_t>(y * 120 + 59)].flags & kTileBridge) bridgeRow = y;
    RunFast(state, [&] {
        return Record(10 * 120 + 10, 100 * 120 + 110, 3, 10, 1,
                      {30 * 120 + 20, bridgeRow * 120 + 50, bridgeRow * 120 + 70, 80 * 120 + 100});
    });
    state.counters["bridge_row"] = bridgeRow;
}
BENCHMARK(B3_VehicleFiveLegs)->Unit(benchmark::kMillisecond);

void B3_VehicleFiveLegsReference(benchmark::State& state) {
    BenchMap m(120, 11, false, 0, true);
    int bridgeRow = -1;
    for (int y = 0; y < 120 && bridgeRow < 0; ++y)
        if (m.map.tiles[static_cast<size_t>(y * 120 + 59)].flags & kTileBridge) bridgeRow = y;
    RunReference(state, [&] {
        return Record(10 * 120 + 10, 100 * 120 + 110, 3, 10, 1,
                      {30 * 120 + 20, bridgeRow * 120 + 50, bridgeRow * 120 + 70, 80 * 120 + 100});
    });
}
BENCHMARK(B3_VehicleFiveLegsReference)->Unit(benchmark::kMillisecond)->Iterations(1);

// B4: PlanRoute across the map for a fleeing foot team (move fast).
void B4_PlanRouteAcross(benchmark::State& state) {
    BenchMap m(120, 13, false);
    MapPosition s, g;
    s.SetTile(60 * 120 + 2, 5, nullptr);
    g.SetTile(60 * 120 + 117, 5, nullptr);
    size_t length = 0;
    for (auto _ : state) {
        const std::vector<MapPosition> route = PlanRoute(s, g, 0, 1, 1);
        length = route.size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["route"] = static_cast<double>(length);
}
BENCHMARK(B4_PlanRouteAcross)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
