/*
 * Keeps one spot on the battle map in two coordinate systems at once, a 3x3-tile cell with a
 * sub-position and a tile with its index, and answers geometric questions about it. The main
 * setters check their input, store the attachment chain, fill one system and derive the other
 * through the two offset tables. Queries read the stored fields without recomputing them, so a
 * change to one system must be followed by a derivation of the other. Grid limits, buildings and
 * terrain come from the current map at each call, so a position is meaningful only for the map it
 * was set on.
 */
#include "battle/map/MapPosition.h"

#include <algorithm>
#include <cstdlib>

#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServices.h"
#include "battle/map/StepCosts.h"

namespace {

// Tile offset inside the cell by sub-position + 1.
const int kSubOffset[9][2] = {{1, 1}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};
// Sub-position by (ox, oy).
const int kSubOf[3][3] = {{7, 6, 5}, {0, -1, 4}, {1, 2, 3}};  // [ox][oy]

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// Each pass empties a node's next before that node is destroyed, so the node's own destructor
// finds nothing left to unlink and the stack depth stays constant.
PositionAttachment::~PositionAttachment() {
    // Unlinks the chain node by node so that a long chain does not recurse.
    std::unique_ptr<PositionAttachment> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}

// Integer division drops a partial cell at the far edge: a map 100 tiles wide has 33 columns, and
// tile x 99 belongs to none of them.
int CellColumns() { return CurrentBattleMap().width / 3; }
int CellRows() { return CurrentBattleMap().height / 3; }

MapPosition::MapPosition(const MapPosition& other)
    : cellColumn(other.cellColumn),
      cellRow(other.cellRow),
      subPosition(other.subPosition),
      element(other.element),
      tileX(other.tileX),
      tileY(other.tileY),
      tileIndex(other.tileIndex) {}

MapPosition& MapPosition::operator=(const MapPosition& other) {
    // Without this test a self-assignment would reach the reset below and destroy the position's
    // own chain.
    if (this == &other) return *this;
    cellColumn = other.cellColumn;
    cellRow = other.cellRow;
    subPosition = other.subPosition;
    element = other.element;
    tileX = other.tileX;
    tileY = other.tileY;
    tileIndex = other.tileIndex;
    attachment_.reset();
    return *this;
}

MapPosition& MapPosition::Assign(const MapPosition* other) {
    if (other == nullptr) {
        Invalidate();
        return *this;
    }
    return *this = *other;
}

void MapPosition::Store(AttachmentChain&& attachment) { attachment_ = std::move(attachment); }

// Puts back the same values as the member initialisers, element 5 included, so an invalidated
// position equals a default-constructed one.
int MapPosition::Invalidate() {
    cellColumn = cellRow = subPosition = -1;
    element = 5;
    tileX = tileY = tileIndex = -1;
    attachment_.reset();
    return -1;
}

bool MapPosition::IsCellInGrid() const {
    return cellColumn >= 0 && cellRow >= 0 && cellColumn < CellColumns() && cellRow < CellRows();
}

int MapPosition::CellIndex() const { return IsCellInGrid() ? cellRow * CellColumns() + cellColumn : -1; }

// Leaves a position that knows only its cell: the tile fields stay -1 and IsValid is false until
// SetSubCell fills them in. A cell off the grid leaves the invalid value.
void MapPosition::SetCell(int column, int row) {
    Invalidate();
    if (column < 0 || row < 0 || column >= CellColumns() || row >= CellRows()) return;
    cellColumn = static_cast<int8_t>(column);
    cellRow = static_cast<int8_t>(row);
}

void MapPosition::SetCellFrom(const MapPosition& other) {
    // A position given itself keeps its tile, element and chain, which SetCell would otherwise
    // wipe.
    if (&other == this) return;
    const int column = other.cellColumn, row = other.cellRow;
    SetCell(column, row);
}

// Cell (4, 2) with sub 3 takes offset (2, 2) from the table and becomes tile (14, 8). The element
// is stored unchecked.
void MapPosition::Set(int column, int row, int sub, int elem, AttachmentChain&& attachment) {
    // All checks come before Store, so a refusal never empties the caller's argument.
    if (column < 0 || row < 0 || column >= CellColumns() || row >= CellRows() || sub < -1 || sub > 7) {
        Invalidate();
        return;
    }
    Store(std::move(attachment));
    cellColumn = static_cast<int8_t>(column);
    cellRow = static_cast<int8_t>(row);
    subPosition = static_cast<int8_t>(sub);
    element = static_cast<int8_t>(elem);
    // Reads the cell and sub-position members, so it has to follow their assignment.
    DeriveTileFromCell();
    tileIndex = static_cast<int16_t>(CellSubTileIndex(column, row, sub));
}

void SetMapPosition(MapPosition* position, int column, int row, int sub, int element, AttachmentChain&& attachment) {
    position->Set(column, row, sub, element, std::move(attachment));
}

// The limit here is the tile map, not the cell grid. On a map whose width is not a multiple of 3,
// a tile in the leftover strip is accepted, yet its derived cell fails IsCellInGrid and so
// IsValid.
void MapPosition::SetTileXY(int x, int y, int elem, AttachmentChain&& attachment) {
    const BattleMap& m = CurrentBattleMap();
    if (x < 0 || y < 0 || x >= m.width || y >= m.height) {
        Invalidate();
        return;
    }
    Store(std::move(attachment));
    tileX = static_cast<int16_t>(x);
    tileY = static_cast<int16_t>(y);
    element = static_cast<int8_t>(elem);
    DeriveCellFromTile();
    tileIndex = static_cast<int16_t>(y * m.width + x);
}

// Splits a row-major index: with a width of 90, index 734 gives x = 734 % 90 = 14 and y = 734 / 90
// = 8, which lies in cell (4, 2) at sub-position 3.
void MapPosition::SetTile(int index, int elem, AttachmentChain&& attachment) {
    const BattleMap& m = CurrentBattleMap();
    if (index < 0 || index >= m.tileCount) {
        Invalidate();
        return;
    }
    Store(std::move(attachment));
    element = static_cast<int8_t>(elem);
    tileX = static_cast<int16_t>(index % m.width);
    tileY = static_cast<int16_t>(index / m.width);
    tileIndex = static_cast<int16_t>(index);
    DeriveCellFromTile();
}

// Moves to another tile of the same cell, keeping element and chain. Calling it with the current
// sub-position simply refreshes the tile fields after the cell has changed.
void MapPosition::SetSubCell(int sub) {
    if (!IsCellInGrid()) {
        Invalidate();
        return;
    }
    // A position whose present sub-position is out of range is left exactly as it is, even when
    // the new one is good.
    if (subPosition < -1 || subPosition > 7) return;
    if (sub < -1 || sub > 7) {
        Invalidate();
        return;
    }
    subPosition = static_cast<int8_t>(sub);
    DeriveTileFromCell();
    tileIndex = static_cast<int16_t>(CellSubTileIndex(cellColumn, cellRow, sub));
}

// Touches only the cell fields; tileIndex and element remain the caller's job.
void MapPosition::DeriveCellFromTile() {
    const BattleMap& m = CurrentBattleMap();
    if (tileX < 0 || tileY < 0 || tileX >= m.width || tileY >= m.height) {
        cellColumn = cellRow = subPosition = -1;
        return;
    }
    cellColumn = static_cast<int8_t>(tileX / 3);
    cellRow = static_cast<int8_t>(tileY / 3);
    // The remainders pick the tile within the cell: tile (14, 8) has remainders (2, 2), hence
    // sub-position 3. The table is the inverse of kSubOffset and must change together with it.
    subPosition = static_cast<int8_t>(kSubOf[tileX % 3][tileY % 3]);
}

// The + 1 in the lookup makes room for sub-position -1, the centre, at row 0. tileIndex is not
// updated here.
void MapPosition::DeriveTileFromCell() {
    if (!IsCellInGrid() || subPosition < -1 || subPosition > 7) {
        tileX = tileY = -1;
        return;
    }
    tileX = static_cast<int16_t>(3 * cellColumn + kSubOffset[subPosition + 1][0]);
    tileY = static_cast<int16_t>(3 * cellRow + kSubOffset[subPosition + 1][1]);
}

// Tests ranges only, not whether the cell and tile fields describe the same place; after StepCell
// they can differ and this may still be true.
bool MapPosition::IsValid() const {
    const BattleMap& m = CurrentBattleMap();
    return IsCellInGrid() && subPosition >= -1 && subPosition <= 7 && tileX >= 0 && tileX < m.width && tileY >= 0 &&
           tileY < m.height && tileIndex >= 0 && tileIndex < m.tileCount;
}

// A diagonal step counts as one, so offsets of 3 and 1 give distance 3. Unset coordinates of -1
// enter the sum like any other value.
int MapPosition::TileDistance(const MapPosition& o) const {
    return std::max(std::abs(o.tileX - tileX), std::abs(o.tileY - tileY));
}

int MapPosition::CellDistance(const MapPosition& o) const {
    return std::max(std::abs(o.cellColumn - cellColumn), std::abs(o.cellRow - cellRow));
}

// Same test as TileDistance(o) <= n, a square rather than a circle; a negative n gives false.
bool MapPosition::IsWithinTiles(const MapPosition& o, int n) const {
    return std::abs(o.tileX - tileX) <= n && std::abs(o.tileY - tileY) <= n;
}

bool MapPosition::IsWithinCells(const MapPosition& o, int n) const {
    return std::abs(o.cellColumn - cellColumn) <= n && std::abs(o.cellRow - cellRow) <= n;
}

// Directions run clockwise in eighths: 0 is toward smaller y, 2 toward larger x, 4 toward larger
// y, 6 toward smaller x, with odd values between. 255 means no direction.
int MapPosition::DirectionTo(const MapPosition& o) const {
    int dx, dy;
    // A position set through SetCell has no tile, so when either side lacks one the comparison
    // falls back to cells.
    if (tileX == -1 || o.tileX == -1 || tileY == -1 || o.tileY == -1) {
        dx = o.cellColumn - cellColumn;
        dy = o.cellRow - cellRow;
    } else {
        dx = static_cast<int16_t>(o.tileX - tileX);
        dy = static_cast<int16_t>(o.tileY - tileY);
        if (dx <= 2 && dy <= 2) {
            int state = -1;
            const int d = GetDirectionBetween(tileIndex, element, o.tileIndex, o.element, &state);
            return d == 8 ? 255 : d;
        }
    }
    // m is the number of diagonal steps the two offsets share. Taking them off leaves the straight
    // remainder along at most one axis.
    const int m = std::min(std::abs(dx), std::abs(dy));
    int diagonal = 255;
    if (dx > 0 && dy < 0) {
        diagonal = 1;
        dx -= m;
        dy += m;
    } else if (dx > 0 && dy > 0) {
        diagonal = 3;
        dx -= m;
        dy -= m;
    } else if (dx < 0 && dy > 0) {
        diagonal = 5;
        dx += m;
        dy -= m;
    } else if (dx < 0 && dy < 0) {
        diagonal = 7;
        dx += m;
        dy += m;
    }
    int straight = 255;
    if (dy < 0) {
        straight = 0;
    } else if (dx > 0) {
        straight = 2;
    } else if (dy > 0) {
        straight = 4;
    } else if (dx < 0) {
        straight = 6;
    }
    // The straight direction wins only when its remainder exceeds the shared part. Offsets (7, -3)
    // leave 4 against 3 and give 2; (5, -3) leave 2 against 3 and give 1. With no offset at all
    // the result is 255.
    return (std::abs(dx) + std::abs(dy) > m) ? straight : diagonal;
}

// Clockwise degrees in steps of 15, with 0 toward smaller y and 90 toward larger x; -1 when both
// are on the same tile.
int MapPosition::BearingTo(const MapPosition& o) const {
    const int dx = o.tileX - tileX, dy = o.tileY - tileY;
    if (dx == 0) {
        if (dy == 0) return -1;
        return dy > 0 ? 180 : 0;
    }
    // The slope is scaled by 10000 to stay in integers, and dx is nonzero by now. The limits below
    // lie close to the tangents of 7.5, 22.5, 37.5 degrees and so on, so f is the angle from the x
    // axis rounded to 15.
    const int t = std::abs(dy * 10000 / dx);
    int f;
    if (t <= 1315) {
        f = 0;
    } else if (t <= 4141) {
        f = 15;
    } else if (t <= 7672) {
        f = 30;
    } else if (t <= 13031) {
        f = 45;
    } else if (t <= 24141) {
        f = 60;
    } else if (t < 75957) {
        f = 75;
    } else {
        f = 90;
    }
    // f is turned into a full bearing by quadrant: offsets (3, -3) give f = 45 and bearing 45,
    // while (-3, -3) give 270 + 45 = 315.
    if (dy > 0) return dx >= 0 ? 90 + f : 270 - f;
    if (dy < 0) {
        if (dx >= 0) return 90 - f;
        // 270 + 90 would be 360, which is reported as 0 to keep results below a full turn.
        return f == 90 ? 0 : 270 + f;
    }
    return dx > 0 ? 90 : 270;
}

int MapPosition::GetBuildingLevel() const { return GetTileBuildingLevel(tileIndex); }

int MapPosition::SubCellBuildingLevel(int sub) const {
    if (sub < -1 || sub > 7 || !IsCellInGrid()) return -1;
    return GetTileBuildingLevel(CellSubTileIndex(cellColumn, cellRow, sub));
}

// A tile counts when its level is 0 or more, and the highest level is reported. A level of 0 may
// also mean no building, so the returned count tells the two apart.
int MapPosition::CountCellBuildingTiles(int* outLevel) const {
    int count = 0, level = 0;
    if (IsCellInGrid()) {
        for (int sub = -1; sub <= 7; ++sub) {
            const int l = GetTileBuildingLevel(CellSubTileIndex(cellColumn, cellRow, sub));
            if (l >= 0) {
                ++count;
                level = std::max(level, l);
            }
        }
    }
    if (outLevel != nullptr) *outLevel = level;
    return count;
}

int MapPosition::CellBuildingLevel() const {
    int level = 0;
    // A single building tile does not make the whole cell a building; at least two of its nine are
    // needed.
    if (CountCellBuildingTiles(&level) < 2) return -1;
    return level;
}

// Measures sideways from heading d, to the left for side 0 and to the right for side 2; other
// arguments give 40. On a diagonal heading the nearer of the two edges counts: heading 3 at column
// 10, row 4 of 30 columns gives min(4, 20) = 4 on the left.
int MapPosition::CellsToEdge(int d, int side) const {
    if ((side != 0 && side != 2) || d < 0 || d > 7) return 40;
    const int c = cellColumn, r = cellRow, cols = CellColumns(), rows = CellRows();
    const bool left = side == 0;
    switch (d) {
        case 0: return left ? c : cols - c;
        case 2: return left ? r : rows - r;
        case 4: return left ? cols - c : c;
        case 6: return left ? rows - r : r;
        case 1: return left ? std::min(r, c) : std::min(rows - r, cols - c);
        case 3: return left ? std::min(r, cols - c) : std::min(rows - r, c);
        case 5: return left ? std::min(rows - r, cols - c) : std::min(r, c);
        default: return left ? std::min(rows - r, c) : std::min(r, cols - c);
    }
}

// The sign of the dot product of the heading and the offset to o tells whether o is in front of
// this position. An o exactly abeam gives 0 and is neither ahead nor behind.
bool MapPosition::IsAhead(const MapPosition& o, int d) const {
    if (d < 0 || d > 7) return false;
    return DirectionSteps[d].dx * (o.tileX - tileX) + DirectionSteps[d].dy * (o.tileY - tileY) > 0;
}
bool MapPosition::IsBehind(const MapPosition& o, int d) const {
    if (d < 0 || d > 7) return false;
    return DirectionSteps[d].dx * (o.tileX - tileX) + DirectionSteps[d].dy * (o.tileY - tileY) < 0;
}
// Uses the cross product instead: for a heading of (0, -1) it reduces to minus the x offset, so an
// o at smaller x is on the left.
bool MapPosition::IsLeftOf(const MapPosition& o, int d) const {
    if (d < 0 || d > 7) return false;
    return DirectionSteps[d].dy * (o.tileX - tileX) - DirectionSteps[d].dx * (o.tileY - tileY) > 0;
}
bool MapPosition::IsRightOf(const MapPosition& o, int d) const {
    if (d < 0 || d > 7) return false;
    return DirectionSteps[d].dy * (o.tileX - tileX) - DirectionSteps[d].dx * (o.tileY - tileY) < 0;
}

namespace {
// Position along d (p) and across it (q, positive to the right) of a
// relative to b, in cells, 8-bit arithmetic.
void AxisCoordinates(const MapPosition& a, const MapPosition& b, int d, int* p, int* q) {
    // The caller must have checked d. On a diagonal heading both offsets add up, so one diagonal
    // step counts as 2 along the axis, not 1.
    const int8_t u = static_cast<int8_t>(a.cellColumn - b.cellColumn);
    const int8_t v = static_cast<int8_t>(a.cellRow - b.cellRow);
    const int sx = DirectionSteps[d].dx, sy = DirectionSteps[d].dy;
    *p = static_cast<int8_t>(sx * u + sy * v);
    *q = static_cast<int8_t>(sx * v - sy * u);
}
}  // namespace

// The roles are reversed from IsAhead: here this position is judged as seen from o, in cells, and
// must be more than one unit in front.
bool MapPosition::IsAheadOfAxis(const MapPosition& o, int d) const {
    if (d < 0 || d > 7) return false;
    int p, q;
    AxisCoordinates(*this, o, d, &p, &q);
    return p > 1;
}
bool MapPosition::IsBehindAxis(const MapPosition& o, int d) const {
    if (d < 0 || d > 7) return false;
    int p, q;
    AxisCoordinates(*this, o, d, &p, &q);
    return p < -1;
}
// The band from -1 to 1 is what the ahead and behind tests leave out, so for a valid d exactly one
// of the three holds.
bool MapPosition::IsLevelWith(const MapPosition& o, int d) const {
    if (d < 0 || d > 7) return false;
    int p, q;
    AxisCoordinates(*this, o, d, &p, &q);
    return p >= -1 && p <= 1;
}
bool MapPosition::IsRightOfAxis(const MapPosition& o, int d) const {
    if (d < 0 || d > 7) return false;
    int p, q;
    AxisCoordinates(*this, o, d, &p, &q);
    return q > 1;
}
bool MapPosition::IsLeftOfAxis(const MapPosition& o, int d) const {
    if (d < 0 || d > 7) return false;
    int p, q;
    AxisCoordinates(*this, o, d, &p, &q);
    return q < -1;
}
bool MapPosition::IsOnAxis(const MapPosition& o, int d) const {
    if (d < 0 || d > 7) return false;
    int p, q;
    AxisCoordinates(*this, o, d, &p, &q);
    return q >= -1 && q <= 1;
}
// 0 left, 1 on the axis, 2 right. The three tests cover every value of q, so 255 comes back only
// for a d outside 0..7.
int MapPosition::SideOfAxis(const MapPosition& o, int d) const {
    if (IsOnAxis(o, d)) return 1;
    if (IsLeftOfAxis(o, d)) return 0;
    if (IsRightOfAxis(o, d)) return 2;
    return 255;
}
// The same coding along the heading: 0 behind, 1 level, 2 ahead, 255 for a bad d.
int MapPosition::AheadOrBehind(const MapPosition& o, int d) const {
    if (IsLevelWith(o, d)) return 1;
    if (IsBehindAxis(o, d)) return 0;
    if (IsAheadOfAxis(o, d)) return 2;
    return 255;
}

// True when this cell is exactly n steps from o: from (5, 5) with a step of (1, -1) and n = 2 it
// must be (7, 3). It indexes the step table unchecked, so its callers test d first.
bool MapPosition::IsAtOffset(const MapPosition& o, int d, int n) const {
    return cellColumn == o.cellColumn + n * DirectionSteps[d].dx && cellRow == o.cellRow + n * DirectionSteps[d].dy;
}
bool MapPosition::IsAtFrontOffset(const MapPosition& o, int d, int n) const {
    return d >= 0 && d <= 7 && IsAtOffset(o, d, n);
}
bool MapPosition::IsAtRightOffset(const MapPosition& o, int d, int n) const {
    return d >= 0 && d <= 7 && IsAtOffset(o, (d + 2) % 8, n);
}
bool MapPosition::IsAtBackOffset(const MapPosition& o, int d, int n) const {
    return d >= 0 && d <= 7 && IsAtOffset(o, (d + 4) % 8, n);
}
// Adding 6 is a quarter turn left without going negative; d - 2 would yield -1 for d = 1, and %
// keeps that sign.
bool MapPosition::IsAtLeftOffset(const MapPosition& o, int d, int n) const {
    return d >= 0 && d <= 7 && IsAtOffset(o, (d + 6) % 8, n);
}

// Moves the cell fields alone, even off the grid, in which case it returns false. The tile fields
// still name the old tile until SetSubCell is called.
bool MapPosition::StepCell(int d) {
    if (static_cast<unsigned>(d) > 7) return false;
    cellColumn = static_cast<int8_t>(cellColumn + DirectionSteps[d].dx);
    cellRow = static_cast<int8_t>(cellRow + DirectionSteps[d].dy);
    return IsCellInGrid();
}

int MapPosition::StepToward(const MapPosition& o) {
    // The starting place is needed for the returned direction, since Set overwrites it.
    const MapPosition copy(*this);
    if (cellColumn == o.cellColumn && cellRow == o.cellRow) return 255;
    const int a = o.cellColumn - cellColumn, b = o.cellRow - cellRow;
    int column = cellColumn, row = cellRow;
    // One offset at least twice the other means a straight step: (6, 3) moves along the column
    // axis only, (5, 3) moves diagonally.
    if (std::abs(a) >= 2 * std::abs(b)) {
        column += Sign(a);
    } else if (std::abs(b) >= 2 * std::abs(a)) {
        row += Sign(b);
    } else {
        column += Sign(a);
        row += Sign(b);
    }
    // Must come before TakeAttachment: a refused Set would leave the chain in a temporary, which
    // would then destroy it.
    if (column < 0 || row < 0 || column >= CellColumns() || row >= CellRows()) return 255;
    Set(column, row, subPosition, element, TakeAttachment());
    return copy.DirectionTo(*this);
}

// StepToward's rule applied to tiles, moving one tile rather than a whole cell; the cell is
// derived afresh.
int MapPosition::StepTowardTile(const MapPosition& o) {
    const MapPosition copy(*this);
    if (tileX == o.tileX && tileY == o.tileY) return 255;
    const int a = o.tileX - tileX, b = o.tileY - tileY;
    int x = tileX, y = tileY;
    if (std::abs(a) >= 2 * std::abs(b)) {
        x += Sign(a);
    } else if (std::abs(b) >= 2 * std::abs(a)) {
        y += Sign(b);
    } else {
        x += Sign(a);
        y += Sign(b);
    }
    const BattleMap& m = CurrentBattleMap();
    if (x < 0 || y < 0 || x >= m.width || y >= m.height) return 255;
    SetTileXY(x, y, element, TakeAttachment());
    return copy.DirectionTo(*this);
}

void MapPosition::ShiftCells(int m, int n) {
    if (m >= 0 && m <= 7 && IsCellInGrid()) {
        // k = n, but no more than the room toward each edge the move heads
        // for; a negative n moves back the other way, and a move that leaves
        // the grid makes the position invalid.
        const int sx = DirectionSteps[m].dx, sy = DirectionSteps[m].dy;
        // Both axes share one k, so a diagonal move stops at the nearer edge without bending. At
        // column 27 of 30, heading toward larger x with n = 5, k becomes 2 and the move ends at
        // column 29.
        long long k = n;
        if (sx < 0) k = std::min<long long>(k, cellColumn);
        if (sx > 0) k = std::min<long long>(k, CellColumns() - 1 - cellColumn);
        if (sy < 0) k = std::min<long long>(k, cellRow);
        if (sy > 0) k = std::min<long long>(k, CellRows() - 1 - cellRow);
        const long long column = cellColumn + k * sx, row = cellRow + k * sy;
        // Only a negative n can get here, because the limits above apply to the forward heading
        // alone.
        if (column < 0 || row < 0 || column >= CellColumns() || row >= CellRows()) {
            Invalidate();
            return;
        }
        cellColumn = static_cast<int8_t>(column);
        cellRow = static_cast<int8_t>(row);
    }
    // Also runs when nothing was shifted: it rebuilds the tile fields from the cell, or
    // invalidates a position that was off the grid to begin with.
    SetSubCell(subPosition);
}

// A bad d becomes -1, which skips the shift but still reaches the refresh at the end of
// ShiftCells.
void MapPosition::ShiftCellsForward(int d, int n) { ShiftCells(d >= 0 && d <= 7 ? d : -1, n); }
void MapPosition::ShiftCellsLeft(int d, int n) { ShiftCells(d >= 0 && d <= 7 ? (d + 6) % 8 : -1, n); }
void MapPosition::ShiftCellsRight(int d, int n) { ShiftCells(d >= 0 && d <= 7 ? (d + 2) % 8 : -1, n); }

// column selects a class column of the analysis table, not a map column. The cell is closed only
// if all eight directions are; a map without cells counts as closed, while a missing analysis or a
// bad column counts as open.
bool MapPosition::IsCellClosedToClass(int column) const {
    const CellAnalysis* a = CellAnalysisOf(*this);
    if (CurrentBattleMap().cells.empty()) return true;
    if (a == nullptr || column < 0 || column >= kCellClassColumns) return false;
    for (int d = 0; d < 8; ++d) {
        if (a->closed[d][column] == 0) return false;
    }
    return true;
}

int MapPosition::CellSpecialTileCount() const {
    const CellAnalysis* a = CellAnalysisOf(*this);
    return a != nullptr ? a->hinderCount : 0;
}

bool MapPosition::IsBridgeCell() const {
    const CellAnalysis* a = CellAnalysisOf(*this);
    return a != nullptr && a->bridge != 0;
}

// Class -1 is looked up as class 1, here and in the two functions below.
int GetPositionCover(int cls, const MapPosition& position, int d) {
    return GetTerrainCover(cls == -1 ? 1 : cls, position.tileIndex, d);
}

int GetPositionTerrainScore(int cls, const MapPosition& position, int d) {
    return GetTerrainScore(cls == -1 ? 1 : cls, position.tileIndex, d);
}

int GetPositionStepCost(int cls, const MapPosition& position, const MapPosition& other, bool alongLine) {
    if (cls == -1) cls = 1;
    if (!position.IsCellInGrid() || position.tileIndex == -1) return 0;
    // Without a usable target the cost is taken from the tile to itself.
    const MapPosition& to = (other.IsCellInGrid() && other.tileIndex != -1) ? other : position;
    // The line cost applies to vehicle classes only; others get the plain step cost even when
    // alongLine is set.
    if (alongLine && IsVehicleClass(cls)) {
        return GetLineStepCost(cls, position.tileIndex, to.tileIndex, position.element, to.element);
    }
    return GetStepCost(cls, position.tileIndex, to.tileIndex, position.element, to.element);
}

int RandomFlankCode() { return (RandomNumber() & 1) ? 2 : 0; }
