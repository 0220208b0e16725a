// Benchmarks of the map services on the demo maps of the game folder: the
// night-light update, map damage with its tile derivation, appending to a
// full change log, the battle-start control steps and the settlement after
// a battle, and the map state hash.
//   VARNOK_GAME_DIR=<build>/game <build>/bench/map_services_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/ControlAfterBattle.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/LightSourceList.h"
#include "battle/map/MapControl.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapElements.h"
#include "battle/map/MapFile.h"
#include "battle/map/MapStateHash.h"
#include "battle/map/TileTerrain.h"
#include "state/GameState.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {

// The fallback is relative to the working directory, so a start from elsewhere needs the variable.
std::string GameDir() {
    const char* dir = std::getenv("VARNOK_GAME_DIR");
    return dir != nullptr ? dir : "game";
}

// The demo map loaded into the current map with its cell analysis (once per
// name), and a current game state whose battle is on it.
bool LoadDemoMap(const std::string& name) {
    static std::string loaded;
    if (loaded == name) return true;
    // The element table does not depend on the map, so one successful load serves all the later
    // maps.
    static bool elements = false;
    if (!elements) {
        if (LoadElementTableFrom(GameDir() + "/Data/Base/elements.txt") != 1) return false;
        elements = true;
    }
    BattleMap& m = CurrentBattleMap();
    // Set before the map is read and the cells are built. A tile whose terrain changes gets its
    // cell costs refreshed through this hook, so that work counts in the damage benchmark's time.
    // The second argument is not used.
    m.hooks.onTileTerrainChanged = [](int tile, bool, bool adjust) { RefreshTileCellCosts(tile, adjust); };
    LoadMapElementTypes(m);
    const std::string path = GameDir() + "/Maps/" + name + ".txt";
    if (!std::filesystem::exists(path) || ReadMapFile(path) != 1) return false;
    // The analysis is made from the current map, so it has to follow the reading of the file.
    AllocateCellAnalysis();
    BuildCellAnalysis();
    // A change of map brings a new game state, so what the benchmarks of the previous map left in
    // the old one does not carry over.
    GameStateHolder::Adopt(std::make_unique<GameState>());
    GameState* gs = GameStateHolder::Current();
    gs->battle.mapIndex = 0;
    // The owner array must exist before it is filled here and before SetLargeZones writes through
    // it. Index 0 goes with the map index 0 set above, as do the control grids used below.
    gs->campaign.zoneOwner[0].emplace();
    gs->campaign.zoneOwner[0]->fill(255);
    loaded = name;
    return true;
}

// Advances the caller's state and returns its upper 24 bits, as the low bits of such a generator
// repeat after short periods.
uint32_t Next(uint32_t* s) {
    *s = *s * 1103515245u + 12345u;
    return *s >> 8;
}

// The library may call a benchmark function several times with growing iteration counts, so the
// list is cleared and filled from the same seed at each call.
void BM_LightsUpdate256(benchmark::State& state) {
    if (!LoadDemoMap("Large")) {
        state.SkipWithError("Large not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    BattleMap& m = CurrentBattleMap();
    // The map is shared with the other benchmarks, so the code is put back to 0 at the end.
    m.weatherCode = 6;
    LightSourceList& lights = CurrentLightSources();
    lights.Clear();
    lights.lastUpdate = 0;
    uint32_t s = 99;
    // Fills the list to its limit. Positions run from 0 to 7679 on both axes, 64 units for each of
    // the 120 tiles, and the last argument cycles through 1, 2 and 3.
    for (int i = 0; i < kMaxLights; ++i)
        lights.Add(static_cast<int>(Next(&s) % (120 * 64)), static_cast<int>(Next(&s) % (120 * 64)), 0, 100, 1 << 30,
                   1 + i % 3);
    // Starts one above lastUpdate and rises by one per call, so no update is asked for a time
    // already handled.
    int time = 1;
    for (auto _ : state) lights.Update(time++);
    // Reads the first light after the loop, so that light must still be in the list by then.
    benchmark::DoNotOptimize(lights.items[0]->size);
    lights.Clear();
    m.weatherCode = 0;
}
BENCHMARK(BM_LightsUpdate256)->Unit(benchmark::kMicrosecond);

void BM_DamageMapElement(benchmark::State& state) {
    if (!LoadDemoMap("Mixed")) {
        state.SkipWithError("Mixed not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    BattleMap& m = CurrentBattleMap();
    // Serves twice: single elements are put back from it within the loop, and the whole tile array
    // after it, because LoadDemoMap will not read Mixed again for the next benchmark.
    const std::vector<MapTile> original = m.tiles;
    // Empty tables and a fixed seed give each call of this function the same start and the same
    // random draws.
    ResetMapDamageTable();
    ResetFireTable();
    SetRandomSeed(5);
    uint32_t s = 7;
    int64_t changed = 0;
    for (auto _ : state) {
        const int tile = static_cast<int>(Next(&s) % static_cast<uint32_t>(m.tileCount));
        const int element = static_cast<int>(Next(&s) % 16);
        const uint32_t kind = Next(&s) % 4;  // destroy, blast, crush, fire
        // One request in four, on average, is of each kind. Kind 0, 1 or 2 sets just its own flag
        // and passes 1 and 0 as the third and fourth arguments; kind 3 sets none of the flags and
        // passes 2 and 3.
        const int slot = DamageMapElement(tile, element, kind == 3 ? 2 : 1, kind == 3 ? 3 : 0, 0, kind == 0,
                                          kind == 1, kind == 2, 0, 0, 1, 1);
        // A negative slot is counted as a request that left no damage entry.
        changed += slot >= 0 ? 1 : 0;
        // The element goes back for the next request on it (not derived again).
        m.tiles[static_cast<size_t>(tile)].elementId[element] = original[static_cast<size_t>(tile)].elementId[element];
        // Both tables are emptied once at most one slot is left, so that a long run goes on
        // measuring requests that can still be recorded.
        if (MapDamageCount() >= kMapDamageSlots - 1) ResetMapDamageTable();
        if (FireCount() >= kFireSlots - 1) ResetFireTable();
    }
    state.counters["kept"] = static_cast<double>(changed);
    m.tiles = original;
}
BENCHMARK(BM_DamageMapElement)->Unit(benchmark::kMicrosecond);

void BM_AppendMapChangeFullLog(benchmark::State& state) {
    if (!LoadDemoMap("Mixed")) {
        state.SkipWithError("Mixed not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    GameState* gs = GameStateHolder::Current();
    // Fills the log before the timing starts, so the timed calls meet a log already at its limit.
    for (int i = 0; i < kMaxMapChanges; ++i) AppendMapChange(0, i, i % 16, 0, 1, 0, 0, -1, -1, -1, gs);
    int i = 0;
    // The index wraps at 3600, the tile count of a 60 x 60 map, to stay within the map however
    // many iterations run.
    for (auto _ : state) benchmark::DoNotOptimize(AppendMapChange(0, i++ % 3600, 5, 0, 1, 0, 0, -1, -1, -1, gs));
}
BENCHMARK(BM_AppendMapChangeFullLog)->Unit(benchmark::kMicrosecond);

// The Large map's zones, held as the campaign's contested map holds them.
void SetLargeZones(GameState* gs) {
    // Each holder agrees with the column bands laid below: the zone at column 12 has holder 0, the
    // one at column 20 has 2 and the one at column 29 has 1. Keep the two in step when changing
    // either.
    struct {
        int value, column, row;
        uint8_t holder;
    } zones[] = {{50, 1, 13, 0}, {50, 38, 20, 1}, {200, 20, 20, 2}, {100, 12, 30, 0}, {100, 29, 13, 1}, {100, 30, 13, 1}};
    // The bound is the length of the table above; a row added there needs it raised.
    for (int z = 0; z < 6; ++z) {
        gs->battle.zones[z].value = zones[z].value;
        gs->battle.zones[z].column = static_cast<uint8_t>(zones[z].column);
        gs->battle.zones[z].row = static_cast<uint8_t>(zones[z].row);
        (*gs->campaign.zoneOwner[0])[static_cast<size_t>(z)] = zones[z].holder;
    }
    // Three bands by column, the same in all rows: columns 0 to 12 get 0, 13 to 26 get 2, and 27
    // upwards get 1.
    for (int c = 0; c < kControlGridSide; ++c)
        for (int r = 0; r < kControlGridSide; ++r)
            ControlGridByte(gs->campaign.controlGrid[0], c, r) = static_cast<uint8_t>(c < 13 ? 0 : c >= 27 ? 1 : 2);
}

void BM_BattleStartControlWithDraws(benchmark::State& state) {
    if (!LoadDemoMap("Large")) {
        state.SkipWithError("Large not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    GameState* gs = GameStateHolder::Current();
    SetLargeZones(gs);
    gs->scenario.header.kind = 3;
    uint8_t grid[kControlGridBytes];
    // A copy of the starting grid, used to set up each iteration and to put the campaign grid back
    // at the end.
    std::memcpy(grid, gs->campaign.controlGrid[0], sizeof grid);
    // Seeded once before the loop: successive iterations draw different zones, but each run goes
    // through the same sequence.
    SetRandomSeed(7);
    for (auto _ : state) {
        // The battle grid is set again so that an iteration does not start from the result of the
        // one before. This copy is inside the timed part.
        std::memcpy(gs->campaign.params.battleGrid, grid, sizeof grid);
        CampaignBattleSetup setup;
        // Both sides get two choices, each of them a draw, so neither side names a fixed zone.
        setup.choiceCount[0] = setup.choiceCount[1] = 2;
        setup.choices[0][0] = setup.choices[1][0] = kZoneDraw;
        setup.choices[0][1] = setup.choices[1][1] = kZoneDraw;
        StartBattleControl(*gs, setup);
        benchmark::DoNotOptimize(gs->campaign.params.battleGrid[0]);
    }
    std::memcpy(gs->campaign.controlGrid[0], grid, sizeof grid);
}
BENCHMARK(BM_BattleStartControlWithDraws)->Unit(benchmark::kMicrosecond);

void BM_UpdateControlAfterBattle(benchmark::State& state) {
    if (!LoadDemoMap("Large")) {
        state.SkipWithError("Large not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    GameState* gs = GameStateHolder::Current();
    SetLargeZones(gs);
    gs->battleStatus = 7;  // decided cell by cell
    uint8_t grid[kControlGridBytes];
    std::memcpy(grid, gs->campaign.controlGrid[0], sizeof grid);
    for (auto _ : state) {
        // Seeded from the saved copy and not from the campaign grid, so each iteration gets the
        // same flags whatever the last update wrote. The seeding counts in the time.
        SeedCellControlFlags(grid, 40, 40);  // the flags as the battle left them
        UpdateControlAfterBattle(gs);
        benchmark::DoNotOptimize(gs->campaign.controlGrid[0][0]);
    }
    // The game state outlives this function, so the grid is handed back as it was set up.
    std::memcpy(gs->campaign.controlGrid[0], grid, sizeof grid);
}
BENCHMARK(BM_UpdateControlAfterBattle)->Unit(benchmark::kMicrosecond);

void BM_HashBattleMapState(benchmark::State& state) {
    if (!LoadDemoMap("Large")) {
        state.SkipWithError("Large not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    GameState* gs = GameStateHolder::Current();
    // The state is hashed as the benchmarks run before left it, so the hash value may differ with
    // the selection of benchmarks; only the time is reported.
    for (auto _ : state) benchmark::DoNotOptimize(BattleMapStateHash(gs));
}
BENCHMARK(BM_HashBattleMapState)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
