// Benchmarks of the battle AI's position and step queries on the 60 x 60
// demo map (Mixed) with the River Crossing save's two battle groups built and
// placed in their entry rectangles, generator seed 1944:
//   - ChooseBestPosition for a rifleman facing an enemy tile ten tiles away
//     with the cover preference (a sight trace for every element in reach);
//   - FindSaferTile with range 6 (rings 1..5);
//   - StartMoveStep toward a point three tiles away, and boxed in by deep
//     water on every neighbouring element (all seven probes fail).
//   VARNOK_GAME_DIR=<build>/game <build>/bench/ai_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/PlacedDemoBattle.h"
#include "battle/ai/soldier/PositionEvaluation.h"
#include "battle/ai/soldier/SoldierSteps.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/TileQueries.h"
#include "battle/units/TeamRules.h"
#include "rules/GameRandom.h"

namespace {

benchdemo::PlacedDemoBattle& TheDemo() {
    static benchdemo::PlacedDemoBattle* demo = benchdemo::BuildPlacedDemoBattle("ai_bench", true);
    return *demo;
}

bool Ready(benchmark::State& state) { return benchdemo::Ready(TheDemo(), state); }

// The first placed foot team of side 0 with at least two members on the map.
BattleTeam* FootTeam() {
    for (BattleTeam* t : TheDemo().placed[0])
        if (!IsVehicleTeam(*t) && t->memberCount >= 2 && IsTileOnMap(t->tile)) return t;
    return nullptr;
}

BattleSoldier* OnMapMember(const BattleTeam& t, int skip) {
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(t, k);
        if (s != nullptr && IsTileOnMap(s->tile) && s->element < 16 && skip-- <= 0) return s;
    }
    return nullptr;
}

// A tile `tiles` columns toward the map's east (the other side's edge), clamped.
int TileAhead(int tile, int tiles) {
    const BattleMap& m = CurrentBattleMap();
    int x = TileX(tile) + tiles;
    if (x >= m.width) x = m.width - 1;
    return TileY(tile) * m.width + x;
}

void BM_ChooseBestPositionEnemyInSight(benchmark::State& state) {
    if (!Ready(state)) return;
    BattleTeam* team = FootTeam();
    BattleSoldier* s = team != nullptr ? OnMapMember(*team, 1) : nullptr;
    if (s == nullptr) {
        state.SkipWithError("no foot soldier on the map");
        return;
    }
    PositionRequest q;
    q.team = team;
    q.soldier = s;
    // A centre three tiles in from the soldier's place at the map's edge, so
    // that all nine tiles lie on the map.
    q.centreTile = TileAhead(s->tile, 3);
    q.centreElement = 5;
    q.coverPref = true;
    q.crowdWeight = s->data.experience;
    q.enemyTile = TileAhead(s->tile, 13);
    // Arg 1, the worst case: a spread of 32 (a ten-man team without a
    // facing) puts all 144 elements of the nine tiles in reach.
    const int16_t members = team->memberCount;
    const uint8_t facing = team->facing;
    if (state.range(0) == 1) {
        team->memberCount = 10;
        team->facing = 255;
    }
    SetRandomSeed(1944);
    uint64_t traces = 0, calls = 0;
    int value = 0;
    for (auto _ : state) {
        int tile = s->tile, element = s->element;
        const uint64_t before = SightTraceCount();
        value = ChooseBestPosition(q, &tile, &element);
        traces += SightTraceCount() - before;
        ++calls;
        benchmark::DoNotOptimize(value);
    }
    team->memberCount = members;
    team->facing = facing;
    state.counters["traces_per_call"] = calls > 0 ? static_cast<double>(traces) / static_cast<double>(calls) : 0;
    state.counters["value"] = value;
    state.SetLabel(state.range(0) == 1 ? "spread 32: 144 elements" : "the team's own spread");
}
BENCHMARK(BM_ChooseBestPositionEnemyInSight)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FindSaferTileRange6(benchmark::State& state) {
    if (!Ready(state)) return;
    BattleTeam* team = FootTeam();
    if (team == nullptr) {
        state.SkipWithError("no foot team on the map");
        return;
    }
    // From a tile toward the map's middle, so that most of rings 1..5 lie on the map.
    const int start = TileAhead(team->tile, 12);
    int tile = start;
    for (auto _ : state) {
        tile = FindSaferTile(*team, start, 0, 6);
        benchmark::DoNotOptimize(tile);
    }
    state.counters["moved"] = tile != start ? 1 : 0;
}
BENCHMARK(BM_FindSaferTileRange6)->Unit(benchmark::kMicrosecond);

// The step search; boxed: every neighbouring element is deep water (no
// posture, impassable), so all seven probes run and fail.
void BM_StartMoveStep(benchmark::State& state) {
    if (!Ready(state)) return;
    const bool boxed = state.range(0) == 1;
    BattleTeam* team = FootTeam();
    BattleSoldier* s = team != nullptr ? OnMapMember(*team, 0) : nullptr;
    if (s == nullptr) {
        state.SkipWithError("no foot soldier on the map");
        return;
    }
    int water = -1;
    const BattleMap& m = CurrentBattleMap();
    for (size_t id = 0; id < m.elements.size() && water < 0; ++id) {
        const MapElementType& e = m.elements[id];
        if (e.footCost[0] == 0 && e.footCost[1] == 0 && e.footCost[2] == 0 && e.heightClass == 0)
            water = static_cast<int>(id);
    }
    const int tile = s->tile, oldElement = s->element;
    // From the tile's element 5, whose eight neighbours all lie on the tile.
    const int element = 5;
    s->element = static_cast<uint8_t>(element);
    int16_t saved[16];
    for (int e = 0; e < 16; ++e) saved[e] = MapTileAt(tile).elementId[e];
    if (boxed) {
        if (water < 0) {
            state.SkipWithError("no element without a posture");
            return;
        }
        for (int e = 0; e < 16; ++e)
            if (e != element) MapTileAt(tile).elementId[e] = static_cast<int16_t>(water);
    }
    const int16_t targetTile = static_cast<int16_t>(TileAhead(tile, 3));
    SetRandomSeed(1944);
    int started = 0;
    for (auto _ : state) {
        s->keptStepTile = -1;
        s->keptStepElement = 255;
        s->noProgress = 0;
        s->slots[kBodySlot].code = SOL_ACT_REST;
        s->stepTargetTile = targetTile;
        s->stepTargetElement = 5;
        started += StartMoveStep(*s, SOL_ACT_MOVE_AVG) ? 1 : 0;
    }
    for (int e = 0; e < 16; ++e) MapTileAt(tile).elementId[e] = saved[e];
    s->element = static_cast<uint8_t>(oldElement);
    state.counters["started"] = started;
    state.SetLabel(boxed ? "boxed in: seven failed probes" : "three tiles ahead");
}
BENCHMARK(BM_StartMoveStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
