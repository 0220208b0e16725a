// The contact grid's full refresh: every row of side 0, then every row of
// side 1, on the demo Mixed map (60 x 60) with n teams of six a side spread
// over a 20 x 20 tile window, side 0 in its left half and side 1 in its
// right, so that most pairs are within sight range. By day side 1 reuses
// side 0's traces; at night (weather 6) it traces its own. The window is the
// map's most open one or its most built-up one (by building elements).
// Reports the time per refresh and, as counters, the sight traces and heap
// allocations per refresh.
//   VARNOK_GAME_DIR=<build>/game <build>/bench/sim_bench --benchmark_filter=Contact
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/battle_tool/DemoBattle.h"
#include "../tools/battle_tool/SyntheticForces.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LineOfSight.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamSight.h"
#include "sim/AllocationCounter.h"

namespace {
constexpr int kWindow = 20;

std::atomic<long long> gTraces{0};
void CountedTrace(const SightTraceRequest& q, SightTraceResult* r) {
    gTraces.fetch_add(1, std::memory_order_relaxed);
    TraceLineOfSight(q.viewerTile, q.viewerElement, q.viewerStance, q.viewerSize, q.viewerIsVehicle, q.targetTile,
                     q.targetElement, q.targetStance, q.targetSize, q.targetIsVehicle, &r->blocking, &r->blockTile,
                     &r->blockElement, &r->endTile, &r->endElement, nullptr);
}

struct ContactDemo {
    bool ok = false;
    BattleUnits units;
    BattleState state;
    int window[2][2] = {};  // [open, built-up] top-left column and row
    std::vector<MapTile> pristine;  // the map's tiles before any placement
};

int BuildingElements(int column, int row) {
    const BattleMap& m = CurrentBattleMap();
    int n = 0;
    for (int r = row; r < row + kWindow && r < m.height; ++r)
        for (int c = column; c < column + kWindow && c < m.width; ++c)
            for (int e = 0; e < 16; ++e) n += HasFlag(TileElementType(r * m.width + c, e), kElemFlagBuilding) ? 1 : 0;
    return n;
}

ContactDemo& TheDemo() {
    static ContactDemo* demo = [] {
        auto* d = new ContactDemo;
        const char* dir = std::getenv("VARNOK_GAME_DIR");
        if (!SetUpToolGame(dir != nullptr ? dir : "game", "sim_bench")) return d;
        SetCurrentBattleUnits(&d->units);
        SetCurrentBattleState(&d->state);
        d->units.battle.localSide = 0;
        d->units.battle.setupPhase = false;
        d->units.battle.battlePhase = true;
        if (demobattle::LoadBattle("DemoSaves/River Crossing", "Mixed", 1944, "sim_bench") < 0) return d;
        const BattleMap& m = CurrentBattleMap();
        int fewest = 1 << 30, most = -1;
        for (int row = 0; row + kWindow <= m.height; row += 4)
            for (int column = 0; column + kWindow <= m.width; column += 4) {
                const int n = BuildingElements(column, row);
                if (n < fewest) {
                    fewest = n;
                    d->window[0][0] = column;
                    d->window[0][1] = row;
                }
                if (n > most) {
                    most = n;
                    d->window[1][0] = column;
                    d->window[1][1] = row;
                }
            }
        std::fprintf(stderr, "sim_bench contact: open window at %d,%d (%d building elements), built-up at %d,%d (%d)\n",
                     d->window[0][0], d->window[0][1], fewest, d->window[1][0], d->window[1][1], most);
        d->pristine = m.tiles;
        d->ok = true;
        return d;
    }();
    return *demo;
}

// n foot teams of six a side, placed over the window's halves.
bool SetUpForces(int teams, int ground) {
    ContactDemo& d = TheDemo();
    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int type = synthetic::FindTeamType(side, 0, 0, false);
        if (type < 0) return false;
        sides[side].assign(static_cast<size_t>(teams), synthetic::TeamShape{type, 6, -1});
    }
    CurrentBattleMap().tiles = d.pristine;  // no marks of the last forces
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    const BattleMap& m = CurrentBattleMap();
    const int c0 = d.window[ground][0], r0 = d.window[ground][1];
    for (int side = 0; side < 2; ++side) {
        // A grid over the half window: columns of 2, rows spread over 20.
        const int perColumn = (teams + 4) / 5;
        for (int i = 0; i < teams; ++i) {
            const int column = c0 + side * (kWindow / 2) + (i / perColumn) * 2;
            const int row = r0 + (i % perColumn) * kWindow / perColumn;
            int result = 0;
            for (int k = 0; k < kWindow * kWindow && result == 0; ++k) {
                const int c = column + k % 3, r = (row + k / 3) % m.height;
                result = PlaceTeamAt(&TeamAt(side, i), r * m.width + c, 5, false);
            }
            if (result == 0) return false;
        }
    }
    return true;
}

void RefreshAll() {
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamSlotCount(side); ++i) UpdateContactRow(i, side);
}

void BM_ContactRefresh(benchmark::State& state) {
    if (!TheDemo().ok) {
        state.SkipWithError("demo battle not loaded: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    const int teams = static_cast<int>(state.range(0));
    const bool night = state.range(1) != 0;
    const int ground = static_cast<int>(state.range(2));
    if (!SetUpForces(teams, ground)) {
        state.SkipWithError("the forces could not be built or placed");
        return;
    }
    CurrentBattleMap().weatherCode = night ? 6 : 0;
    ResetContactGrid();
    SetSightTrace(&CountedTrace);
    RefreshAll();  // the first refresh measures every near pair by members
    gTraces = 0;
    const long long allocations = SimBenchAllocations();
    long long refreshes = 0;
    for (auto _ : state) {
        RefreshAll();
        ++refreshes;
    }
    const long long traces = gTraces.load();
    const long long allocated = SimBenchAllocations() - allocations;
    SetSightTrace(nullptr);
    int inSight = 0;
    for (int i = 0; i < teams; ++i)
        for (int j = 0; j < teams; ++j) inSight += GetContactEntry(0, i, j)->inSight;
    state.counters["traces_per_refresh"] = refreshes > 0 ? static_cast<double>(traces) / static_cast<double>(refreshes) : 0;
    state.counters["allocs_per_refresh"] =
        refreshes > 0 ? static_cast<double>(allocated) / static_cast<double>(refreshes) : 0;
    state.counters["pairs_in_sight"] = inSight;
    state.SetLabel(std::to_string(teams) + "v" + std::to_string(teams) + (night ? " night" : " day") +
                   (ground == 0 ? " open" : " built-up"));
}
BENCHMARK(BM_ContactRefresh)
    ->ArgsProduct({{12, 21, 30}, {0, 1}, {0, 1}})
    ->ArgNames({"teams", "night", "built"})
    ->Unit(benchmark::kMillisecond);
}  // namespace
