/*
 * Stores the battle's cell records in the current map and fills their side flags from control
 * grids. Lookups by tile go through the lookup by cell, which checks the bounds. The two grid
 * readers differ only for neutral bytes: one flags the cell for both sides, the other for neither.
 */
#include "battle/map/ControlCells.h"

#include <string>

#include "battle/map/BattleMap.h"

namespace {
int Columns() { return CurrentBattleMap().width / 3; }
int Rows() { return CurrentBattleMap().height / 3; }
}  // namespace

void SizeControlCells(BattleMap& map) {
    // Replaces all earlier records. A 10 x 10 map gets 100 / 9 = 11 records, of which column and
    // row reach only 3 x 3.
    map.records.controlCells.assign(static_cast<size_t>(map.tileCount / 9), ControlCell{});
}

int ControlCellCount() { return static_cast<int>(CurrentBattleMap().records.controlCells.size()); }

ControlCell& ControlCellAtIndex(int index) {
    BattleMap& m = CurrentBattleMap();
    auto& cells = m.records.controlCells;
    if (index < 0 || static_cast<size_t>(index) >= cells.size()) {
        m.hooks.fatalDataError("Control cell " + std::to_string(index) + " is outside the map's " +
                               std::to_string(cells.size()) + " cells.");
        // All bad indices share this record; it is zeroed on each such call, so earlier writes do
        // not show up again.
        static ControlCell scratch;
        scratch = ControlCell{};
        return scratch;
    }
    return cells[static_cast<size_t>(index)];
}

ControlCell* ControlCellAtCell(int column, int row) {
    const int columns = Columns();
    if (column < 0 || row < 0 || column >= columns || row >= Rows()) return nullptr;
    auto& cells = CurrentBattleMap().records.controlCells;
    // The row stride is the map's own cell count, not the control grid's 40.
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
    // Also gives null while the records have not been sized yet.
    return index < cells.size() ? &cells[index] : nullptr;
}

ControlCell* ControlCellOfTile(int tile) {
    if (!IsTileOnMap(tile)) return nullptr;
    // A tile of a partial last column or row gives column or row = the grid
    // size, which ControlCellAtCell refuses.
    return ControlCellAtCell(TileX(tile) / 3, TileY(tile) / 3);
}

void SetCellFlagsFromGrid(const uint8_t* grid) {
    const int columns = Columns(), rows = Rows();
    // Cells past the 40th column or row have no grid byte and keep their flags.
    for (int r = 0; r < rows && r < kControlGridSide; ++r) {
        for (int c = 0; c < columns && c < kControlGridSide; ++c) {
            ControlCell* cell = ControlCellAtCell(c, r);
            if (cell == nullptr) continue;
            const uint8_t g = ControlGridByte(grid, c, r);
            cell->sideFlag[0] = g == 1 ? 0 : 1;
            cell->sideFlag[1] = g == 0 ? 0 : 1;
        }
    }
}

void SeedCellControlFlags(const uint8_t* grid, int columns, int rows) {
    for (int r = 0; r < rows && r < kControlGridSide; ++r) {
        for (int c = 0; c < columns && c < kControlGridSide; ++c) {
            ControlCell* cell = ControlCellAtCell(c, r);
            if (cell == nullptr) continue;
            const uint8_t g = ControlGridByte(grid, c, r);
            cell->sideFlag[0] = g == 0 ? 1 : 0;
            cell->sideFlag[1] = g == 1 ? 1 : 0;
        }
    }
}
