#pragma once
// Who holds which macro cell: the 40 x 40 control grids (one byte per cell,
// column-major, 0 or 1 the holding side, 2 neutral) and the battle's control
// cells (one record per macro cell of the loaded map, row-major).
//
// Two index orders meet here. Reach grid bytes only through ControlGridByte
// (column x 40 + row) and control cells only through the ControlCellAt...
// accessors (row x (width / 3) + column); never compute either index by hand.
#include <cassert>
#include <cstdint>

struct BattleMap;

inline constexpr int kControlGridSide = 40;
inline constexpr int kControlGridSize = kControlGridSide * kControlGridSide;  // 1600
inline constexpr uint8_t kGridNeutral = 2;

// One byte of a control grid (column-major). Precondition: column and row 0..39.
inline uint8_t& ControlGridByte(uint8_t* grid, int column, int row) {
    assert(column >= 0 && column < kControlGridSide && row >= 0 && row < kControlGridSide);
    return grid[column * kControlGridSide + row];
}
inline uint8_t ControlGridByte(const uint8_t* grid, int column, int row) {
    assert(column >= 0 && column < kControlGridSide && row >= 0 && row < kControlGridSide);
    return grid[column * kControlGridSide + row];
}

// A grid or zone-owner byte read as a side: 0 or 1, else neutral (2). Bytes
// other than 0, 1 and 2 (such as an unset 255) count as neutral everywhere.
inline int HolderSide(uint8_t byte) { return byte <= 1 ? byte : 2; }

// The battle's record of one macro cell.
struct ControlCell {
    int16_t threat[2] = {};            // per side; its writers keep it 0..511
    uint8_t threatDirections[2] = {};  // per side, bit d: a threat came from direction d
    uint8_t sideFlag[2] = {};          // per side: may deploy in, or holds, the cell
    uint8_t freshThreat[2] = {};       // per side: a threat since the last status pass
    int16_t casualties[2] = {};        // per side: casualties in the cell
    uint8_t presence[2] = {};          // per side: presence byte of the status pass
};

// Sizes the current map's control cells: tile count / 9 zeroed records.
void SizeControlCells(BattleMap& map);
// The number of control cell records of the current map.
int ControlCellCount();

// The record at a row-major cell index. A bad index is fatal (the map's
// fatal-error hook); should that hook return, a scratch record is given.
ControlCell& ControlCellAtIndex(int index);
// The record of cell (column, row); null off the cell grid.
ControlCell* ControlCellAtCell(int column, int row);
// The record of the cell holding a tile; null for a tile off the map or in a
// partial last tile column or row (such a tile belongs to no cell).
ControlCell* ControlCellOfTile(int tile);

// Sets every cell's flags from a grid as the map loader does: 0 gives
// (1, 0), 1 gives (0, 1), anything else (neutral) both.
void SetCellFlagsFromGrid(const uint8_t* grid);
// Sets every cell's flags from a grid for the battle: 0 gives (1, 0), 1 gives
// (0, 1), anything else (0, 0). columns and rows bound the cells set.
void SeedCellControlFlags(const uint8_t* grid, int columns, int rows);
