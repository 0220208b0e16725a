/*
 * Keeps track of the current battle map and sets up or empties a map's storage. The current map is
 * a pointer that falls back to a static default, so map code can take a reference without a null
 * test. A new map starts with default hooks, which callers may replace.
 */
#include "battle/map/BattleMap.h"

#include <cstdio>

#include "core/FatalDataError.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LosBuildProgress.h"

namespace {
BattleMap gDefaultMap;
BattleMap* gCurrentMap = &gDefaultMap;
}  // namespace

BattleMap::BattleMap() {
    hooks.fatalDataError = [](const std::string& text) { FatalDataError(text); };
    hooks.yieldBattleFrame = [] {};
    hooks.timedYield = [] {};
    // The redraw argument is ignored here; only the cell costs are refreshed.
    hooks.onTileTerrainChanged = [](int tile, bool, bool adjust) { RefreshTileCellCosts(tile, adjust); };
    hooks.losBuildProgress = ShowLosBuildProgress;
    hooks.diagnosticLine = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
}

BattleMap::~BattleMap() = default;

BattleMap& CurrentBattleMap() { return *gCurrentMap; }

BattleMap* SetCurrentBattleMap(BattleMap* map) {
    BattleMap* previous = gCurrentMap;
    // Passing the returned pointer back later restores the earlier map.
    gCurrentMap = map != nullptr ? map : &gDefaultMap;
    return previous;
}

void FreeBattleMapTiles() {
    BattleMap& m = CurrentBattleMap();
    FreeCellAnalysis();
    m.records.controlCells.clear();
    m.tiles.clear();
    // Clearing alone keeps the capacity; this asks for the memory to be released.
    m.tiles.shrink_to_fit();
    m.width = m.height = m.tileCount = m.cellRecordCount = 0;
}

void InitEmptyMap(BattleMap& map, int width, int height) {
    assert(width >= 1 && width <= kMaxMapSide && height >= 1 && height <= kMaxMapSide);
    map.cells.clear();
    map.cellColumns = map.cellRows = 0;
    map.width = static_cast<int16_t>(width);
    map.height = static_cast<int16_t>(height);
    map.tileCount = static_cast<int16_t>(width * height);
    // The largest map, 120 by 120, gives 14400 / 3 / 3 = 1600 cells, and both counts fit in 16
    // bits.
    map.cellRecordCount = static_cast<int16_t>(map.tileCount / 3 / 3);
    map.tiles.assign(static_cast<size_t>(map.tileCount), MapTile{});
    SizeControlCells(map);
}
