// The status pass on the demo Mixed map (60 x 60) with 21 foot teams of six
// a side spread over a 20 x 20 tile window (side 0 in its left half, side 1
// in its right), by day and at night (weather 6):
//   - the contact refresh alone (every row of side 0, then of side 1), the
//     part of the fast branch it contains;
//   - the fast branch (contact, every team's alert, the rotating quarter of
//     teams and soldiers);
//   - the slow step (fire-threat decay over every cell, the fires burning
//     down, the armour balance), with every cell's threat and 40 fires set
//     anew before each step (outside the timing).
// With free=1 the sight trace costs nothing (and sees nothing), so the fast
// branch's own work shows as its difference from the refresh.
//   VARNOK_GAME_DIR=<build>/game <build>/bench/sim_bench --benchmark_filter=Status
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/battle_tool/DemoBattle.h"
#include "../tools/battle_tool/SyntheticForces.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/LineOfSight.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/StatusPass.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/TeamSight.h"
#include "rules/GameRandom.h"
#include "sim/AllocationCounter.h"

namespace {
constexpr int kWindow = 20;
constexpr int kTeams = 21;

std::atomic<long long> gTraces{0};
void CountedTrace(const SightTraceRequest& q, SightTraceResult* r) {
    gTraces.fetch_add(1, std::memory_order_relaxed);
    TraceLineOfSight(q.viewerTile, q.viewerElement, q.viewerStance, q.viewerSize, q.viewerIsVehicle, q.targetTile,
                     q.targetElement, q.targetStance, q.targetSize, q.targetIsVehicle, &r->blocking, &r->blockTile,
                     &r->blockElement, &r->endTile, &r->endElement, nullptr);
}

// A trace that costs nothing and sees nothing: with it the two benchmarks'
// difference is the fast branch's own work beyond the sight traces.
void FreeTrace(const SightTraceRequest& q, SightTraceResult* r) {
    gTraces.fetch_add(1, std::memory_order_relaxed);
    r->blocking = 460;
    r->endTile = r->blockTile = q.viewerTile;
    r->endElement = r->blockElement = q.viewerElement;
}
SightTraceFn TraceFor(const benchmark::State& state) { return state.range(1) != 0 ? &FreeTrace : &CountedTrace; }

int TeamsInPlay() {
    int n = 0;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) n += IsTeamActive(TeamAt(side, i)) ? 1 : 0;
    return n;
}

struct StatusDemo {
    bool ok = false;
    BattleUnits units;
    BattleState state;
    std::vector<MapTile> pristine;
};

StatusDemo& TheDemo() {
    static StatusDemo* demo = [] {
        auto* d = new StatusDemo;
        const char* dir = std::getenv("VARNOK_GAME_DIR");
        if (!SetUpToolGame(dir != nullptr ? dir : "game", "sim_bench")) return d;
        SetCurrentBattleUnits(&d->units);
        SetCurrentBattleState(&d->state);
        d->units.battle.localSide = 0;
        if (demobattle::LoadBattle("DemoSaves/River Crossing", "Mixed", 1944, "sim_bench") < 0) return d;
        d->pristine = CurrentBattleMap().tiles;
        d->ok = true;
        return d;
    }();
    return *demo;
}

// 21 foot teams of six a side over the window at (16, 20), then the battle
// start of the status pass.
bool SetUpBattle(bool night) {
    StatusDemo& d = TheDemo();
    SetCurrentBattleUnits(&d.units);
    SetCurrentBattleState(&d.state);
    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int type = synthetic::FindTeamType(side, 0, 0, false);
        if (type < 0) return false;
        sides[side].assign(kTeams, synthetic::TeamShape{type, 6, -1});
    }
    CurrentBattleMap().tiles = d.pristine;
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    const BattleMap& m = CurrentBattleMap();
    const int c0 = 16, r0 = 20;
    for (int side = 0; side < 2; ++side) {
        const int perColumn = (kTeams + 4) / 5;
        for (int i = 0; i < kTeams; ++i) {
            const int column = c0 + side * (kWindow / 2) + (i / perColumn) * 2;
            const int row = r0 + (i % perColumn) * kWindow / perColumn;
            int result = 0;
            for (int k = 0; k < kWindow * kWindow && result == 0; ++k) {
                const int c = column + k % 3, r = (row + k / 3) % m.height;
                result = PlaceTeamAt(&TeamAt(side, i), r * m.width + c, 5, false);
            }
            if (result == 0) return false;
            TeamAt(side, i).spotted = 1;
        }
    }
    CurrentBattleMap().weatherCode = night ? 6 : 0;
    d.state = BattleState{};
    SetRandomSeed(1944);
    d.units.battle.clock = 0;
    d.units.battle.setupPhase = true;
    StatusPass(nullptr);
    d.units.battle.setupPhase = false;
    d.units.battle.battlePhase = true;
    d.units.battle.clock = 10;
    return true;
}

// Every cell's threat for both sides and 40 fires, for the slow step.
void LoadSlowStepWork() {
    const BattleMap& m = CurrentBattleMap();
    for (int row = 0; row < m.height / kCellTiles; ++row)
        for (int column = 0; column < m.width / kCellTiles; ++column) {
            ControlCell* cell = ControlCellAtCell(column, row);
            for (int side = 0; side < 2; ++side) {
                cell->threat[side] = 400;
                cell->freshThreat[side] = static_cast<uint8_t>((row + column) & 1);
            }
        }
    ResetFireTable();
    for (int i = 0; i < 40; ++i) StartFire(m.width * (5 + i) + 7, 8, 1 + i % 3, 3, 0, 0);
}

void Label(benchmark::State& state, bool night, long long allocations, long long runs) {
    SetSightTrace(nullptr);
    state.counters["allocs_per_run"] = runs > 0 ? static_cast<double>(allocations) / static_cast<double>(runs) : 0;
    state.counters["traces_per_run"] = runs > 0 ? static_cast<double>(gTraces.load()) / static_cast<double>(runs) : 0;
    state.counters["teams_in_play"] = TeamsInPlay();
    state.SetLabel(std::to_string(kTeams) + "v" + std::to_string(kTeams) + (night ? " night" : " day") +
                   (state.range(1) != 0 ? " free traces" : ""));
}

void BM_StatusContactRefresh(benchmark::State& state) {
    const bool night = state.range(0) != 0;
    if (!TheDemo().ok || !SetUpBattle(night)) {
        state.SkipWithError("demo battle not loaded: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) UpdateContactRow(i, side);
    SetSightTrace(TraceFor(state));
    gTraces = 0;
    const long long before = SimBenchAllocations();
    long long runs = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < TeamsInUse(side); ++i) UpdateContactRow(i, side);
        ++runs;
    }
    Label(state, night, SimBenchAllocations() - before, runs);
}

void BM_StatusFastBranch(benchmark::State& state) {
    const bool night = state.range(0) != 0;
    if (!TheDemo().ok || !SetUpBattle(night)) {
        state.SkipWithError("demo battle not loaded: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    StatusDemo& d = TheDemo();
    StatusPass(nullptr);  // the first refresh measures every near pair by members
    SetSightTrace(TraceFor(state));
    gTraces = 0;
    const long long before = SimBenchAllocations();
    long long runs = 0;
    for (auto _ : state) {
        d.units.battle.clock += 10;
        d.state.statusPass.lastSlowStep = d.units.battle.clock;  // always the fast branch
        benchmark::DoNotOptimize(StatusPass(nullptr));
        ++runs;
    }
    Label(state, night, SimBenchAllocations() - before, runs);
}

void BM_StatusSlowStep(benchmark::State& state) {
    const bool night = state.range(0) != 0;
    if (!TheDemo().ok || !SetUpBattle(night)) {
        state.SkipWithError("demo battle not loaded: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    StatusDemo& d = TheDemo();
    SetSightTrace(TraceFor(state));
    gTraces = 0;
    long long allocations = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadSlowStepWork();
        d.units.battle.clock += 50;
        d.state.statusPass.lastSlowStep = d.units.battle.clock - kSlowStepInterval;
        const long long before = SimBenchAllocations();
        state.ResumeTiming();
        benchmark::DoNotOptimize(StatusPass(nullptr));
        allocations += SimBenchAllocations() - before;
        ++runs;
    }
    Label(state, night, allocations, runs);
}

BENCHMARK(BM_StatusContactRefresh)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"night", "free"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusFastBranch)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"night", "free"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusSlowStep)->ArgsProduct({{0, 1}, {0}})->ArgNames({"night", "free"})->Unit(benchmark::kMicrosecond);
}  // namespace
