#pragma once
// A small open map with its cell analysis, a game state holding the battle,
// and helpers to read a control grid as text rows.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapServiceHooks.h"
#include "state/GameState.h"

namespace maptest {

struct ServicesMap {
    MapTestSupport fx;
    GameState* gs = nullptr;
    uint8_t grid[kControlGridSize];

    // A width x height open map (tiles), derived, with its cell analysis; a
    // fresh current game state whose battle is on map 0 with a zone-owner
    // block of 255s; the grid neutral.
    ServicesMap(int width, int height) : fx(width, height) {
        fx.Derive();
        AllocateCellAnalysis();
        BuildCellAnalysis();
        GameStateHolder::Adopt(std::make_unique<GameState>());
        gs = GameStateHolder::Current();
        gs->battle.mapIndex = 0;
        gs->campaign.zoneOwner[0].emplace();
        gs->campaign.zoneOwner[0]->fill(255);
        std::memset(grid, kGridNeutral, sizeof grid);
        ResetMapServiceHooks();
    }
    ~ServicesMap() {
        ResetMapServiceHooks();
        GameStateHolder::Free();
    }

    void Zone(int z, int value, int column, int row, uint8_t holder = 255) {
        MapZone& zone = gs->battle.zones[z];
        zone.value = value;
        zone.column = static_cast<uint8_t>(column);
        zone.row = static_cast<uint8_t>(row);
        (*gs->campaign.zoneOwner[0])[static_cast<size_t>(z)] = holder;
    }
    uint8_t* Holders() { return gs->campaign.zoneOwner[0]->data(); }

    // Row r of a grid as one digit per column.
    static std::string Row(const uint8_t* g, int r, int columns) {
        std::string s;
        for (int c = 0; c < columns; ++c) s += static_cast<char>('0' + ControlGridByte(g, c, r));
        return s;
    }
    static std::vector<std::string> Rows(const uint8_t* g, int columns, int rows) {
        std::vector<std::string> out;
        for (int r = 0; r < rows; ++r) out.push_back(Row(g, r, columns));
        return out;
    }
    // The side flags of every cell, row by row: '0' side 0 only, '1' side 1
    // only, 'b' both, '.' neither.
    static std::vector<std::string> FlagRows(int columns, int rows) {
        std::vector<std::string> out;
        for (int r = 0; r < rows; ++r) {
            std::string s;
            for (int c = 0; c < columns; ++c) {
                const ControlCell* cell = ControlCellAtCell(c, r);
                const bool a = cell->sideFlag[0] != 0, b = cell->sideFlag[1] != 0;
                s += a && b ? 'b' : a ? '0' : b ? '1' : '.';
            }
            out.push_back(s);
        }
        return out;
    }
};

}  // namespace maptest
