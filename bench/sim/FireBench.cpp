// Fire resolution: one burst of 10 machine-gun rounds at a squad of six on
// the demo Mixed map (60 x 60), from 8 tiles away with the lane of fire kept
// (every tile from the gunner to the target), so that the burst pays for the
// lane sweep, the graded round, the misses' landing points and their sight
// traces. The squad's and gunner's records are put back between bursts
// (outside the timing). Reports microseconds per burst and, as counters, the
// draws of the game generator and the heap allocations per burst.
//   VARNOK_GAME_DIR=<build>/game <build>/bench/sim_bench --benchmark_filter=Fire
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/battle_tool/DemoBattle.h"
#include "../tools/battle_tool/SyntheticForces.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Shots.h"
#include "battle/units/TeamPlacement.h"
#include "rules/GameRandom.h"
#include "sim/AllocationCounter.h"

namespace {

struct FireDemo {
    bool ok = false;
    BattleUnits units;
    BattleState state;
    std::vector<MapTile> pristine;
    SideUnits saved[2];
    std::vector<WeaponInstance> weapons;
};

// The first open tile (no building element) at or after a column and row.
int OpenTileNear(int column, int row) {
    const BattleMap& m = CurrentBattleMap();
    for (int k = 0; k < m.width * m.height; ++k) {
        const int c = (column + k) % m.width, r = (row + k / m.width) % m.height;
        const int tile = r * m.width + c;
        bool open = true;
        for (int e = 0; e < 16 && open; ++e) open = !HasFlag(TileElementType(tile, e), kElemFlagBuilding);
        if (open) return tile;
    }
    return -1;
}

FireDemo& TheDemo() {
    static FireDemo* demo = [] {
        auto* d = new FireDemo;
        const char* dir = std::getenv("VARNOK_GAME_DIR");
        if (!SetUpToolGame(dir != nullptr ? dir : "game", "sim_bench")) return d;
        SetCurrentBattleUnits(&d->units);
        SetCurrentBattleState(&d->state);
        d->units.battle.localSide = 0;
        d->units.battle.setupPhase = false;
        d->units.battle.battlePhase = true;
        if (demobattle::LoadBattle("DemoSaves/River Crossing", "Mixed", 1944, "sim_bench") < 0) return d;
        std::vector<synthetic::TeamShape> sides[2];
        const int mg = synthetic::FindTeamType(0, 3, 3, false);
        const int rifles = synthetic::FindTeamType(1, 0, 2, false);
        if (mg < 0 || rifles < 0) return d;
        sides[0].push_back({mg, 3, -1});
        sides[1].push_back({rifles, 6, -1});
        synthetic::ResetWeapons(sides);
        for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
        const int from = OpenTileNear(20, 30), to = OpenTileNear(28, 30);
        if (from < 0 || to < 0) return d;
        if (PlaceTeamAt(&TeamAt(0, 0), from, 5, false) == 0 || PlaceTeamAt(&TeamAt(1, 0), to, 5, false) == 0) return d;
        // The gunner (slot 0, the machine gun) aims at the squad's first member.
        BattleSoldier& s = *MemberAt(TeamAt(0, 0), 0);
        const BattleSoldier& t = *MemberAt(TeamAt(1, 0), 0);
        WeaponState& ws = s.weaponState;
        ws.selectedSlot = 0;
        ws.selectedKind = 0;
        ws.fireMode = 0;
        ws.areaFire = 0;
        ws.targetSoldier = t.id;
        ws.targetTeam = t.team;
        ws.targetSide = 1;
        ws.targetTile = t.tile;
        ws.targetElement = t.element;
        ws.targetDistance = static_cast<int16_t>(GetElementDistance(s.tile, s.element, t.tile, t.element, true));
        int stateHalf = -1;
        ws.targetDirection = static_cast<uint8_t>(GetDirectionBetween(t.tile, t.element, s.tile, s.element, &stateHalf));
        ws.rangingCounter = 1;
        // The lane: every tile along the line from the gunner to the target.
        int n = 0, last = -1;
        for (int step = 0; step <= ws.targetDistance && n < kLaneTiles - 1; ++step) {
            int tile = -1, element = -1;
            GetPointAlongLine(s.tile, s.element, t.tile, t.element, step, &tile, &element);
            if (tile != last && IsTileOnMap(tile)) ws.laneTiles[n++] = static_cast<int16_t>(last = tile);
        }
        ws.laneTiles[n] = -1;
        std::fprintf(stderr, "sim_bench fire: gunner at %d, squad at %d, distance %d, %d lane tiles\n", s.tile, t.tile,
                     ws.targetDistance, n);
        d->pristine = CurrentBattleMap().tiles;
        for (int side = 0; side < 2; ++side) d->saved[side] = d->units.sides[side];
        d->weapons = d->units.weapons;
        d->ok = true;
        return d;
    }();
    return *demo;
}

void Restore(FireDemo& d) {
    for (int side = 0; side < 2; ++side) {
        d.units.sides[side].soldiers = d.saved[side].soldiers;
        d.units.sides[side].teams = d.saved[side].teams;
        d.units.sides[side].vehicles = d.saved[side].vehicles;
    }
    d.units.weapons = d.weapons;
}

void BM_FireBurstAtSquad(benchmark::State& state) {
    FireDemo& d = TheDemo();
    if (!d.ok) {
        state.SkipWithError("demo battle not loaded: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    SetRandomSeed(1944);
    const int accuracy = static_cast<int>(state.range(0));
    long long bursts = 0;
    uint64_t draws = 0;
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Restore(d);
        BattleSoldier& s = *MemberAt(TeamAt(0, 0), 0);
        const uint64_t drawsBefore = GameRandomDrawCount();
        const long long allocationsBefore = SimBenchAllocations();
        state.ResumeTiming();
        ShootAtSoldier(s, s.weapons[0], 10, accuracy, 4);
        state.PauseTiming();
        draws += GameRandomDrawCount() - drawsBefore;
        allocations += SimBenchAllocations() - allocationsBefore;
        ++bursts;
        state.ResumeTiming();
    }
    CurrentBattleMap().tiles = d.pristine;
    state.counters["draws_per_burst"] = bursts > 0 ? static_cast<double>(draws) / static_cast<double>(bursts) : 0;
    state.counters["allocs_per_burst"] = bursts > 0 ? static_cast<double>(allocations) / static_cast<double>(bursts) : 0;
    state.SetLabel("accuracy " + std::to_string(accuracy));
}
BENCHMARK(BM_FireBurstAtSquad)->Arg(60)->Arg(300)->ArgName("accuracy")->Unit(benchmark::kMicrosecond);

}  // namespace
