// Path planner benchmarks on generated maps (Release, the routing clock that
// does not move, fixed seeds). Counters: nodes taken per search, Step calls,
// arena growths per search (0 once the pool's arena is warm), and a checksum
// of the paths.
#include <benchmark/benchmark.h>

#include "../tests/battle/ai/support/ReferencePathPlanner.h"
#include "../tests/battle/ai/support/RoutingMaps.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/PlanRoute.h"
#include "battle/ai/routing/RouteRecord.h"

namespace {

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
        for (const PathStepEntry& e : p.Path()) checksum = checksum * 31 + e.tile * 16 + e.element;
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["nodes"] = static_cast<double>(nodes) / static_cast<double>(searches);
    state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(searches);
    state.counters["growths_first"] = static_cast<double>(PathArenaGrowths() - growthsBefore - warmGrowths);
    state.counters["growths_warm"] = static_cast<double>(warmGrowths) / static_cast<double>(searches);
    state.counters["nodes_per_s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["path"] = static_cast<double>(p.PathLength());
    state.counters["checksum"] = static_cast<double>(checksum & 0xffffff);
}

template <typename Make>
void RunReference(benchmark::State& state, Make make) {
    ReferencePathPlanner p;
    int64_t nodes = 0, searches = 0;
    for (auto _ : state) {
        auto r = make();
        p.Start(r.get());
        while (!p.Step(r.get())) {}
        nodes += p.nodesTaken;
        ++searches;
        benchmark::DoNotOptimize(p.path.size());
    }
    state.counters["nodes"] = static_cast<double>(nodes) / static_cast<double>(searches);
    state.counters["nodes_per_s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

// B1: a foot path corner to corner over mixed ground.
void B1_FootCornerToCorner(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BenchMap m(side, 60 + side, false);
    RunFast(state, [&] { return Record(side + 1, (side - 2) * side + side - 2, 0, 1, 1); });
}
BENCHMARK(B1_FootCornerToCorner)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);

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

// B3: a vehicle with five waypoint legs (on a map without the river: the
// generated bridge has no crossing; Village's bridge is crossed by battle_tool path).
void B3_VehicleFiveLegs(benchmark::State& state) {
    BenchMap m(120, 11, false, 0, false);  // the generated bridge is not crossed yet
    RunFast(state, [&] {
        return Record(10 * 120 + 10, 100 * 120 + 110, 3, 10, 1,
                      {30 * 120 + 20, 50 * 120 + 40, 60 * 120 + 80, 80 * 120 + 100});
    });
}
BENCHMARK(B3_VehicleFiveLegs)->Unit(benchmark::kMillisecond);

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
