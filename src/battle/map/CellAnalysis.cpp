/*
 * Builds, updates and answers questions about the macro-cell records held in the current battle
 * map. InitCellAnalysis sizes the grid, fills the records from the terrain and then brings in the
 * line-of-sight data; most queries find their record through CellAnalysisAt, which gives null off
 * the grid. Step costs of 0 mean that no step is possible, and they are stored as kCellClosedCost
 * so that means and route sums grow instead of shrinking. The direction code functions share one
 * packed word per cell, which a rebuild clears.
 */
#include "battle/map/CellAnalysis.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapPosition.h"
#include "battle/map/MapServices.h"
#include "battle/map/StepCosts.h"

namespace {

// A column without a class of its own, marked by 255, is worked out with class 1.
int ClassOfColumn(int i) {
    const int c = GetClassForMobility(i);
    return c == 255 ? 1 : c;
}

// Integer mean over the nine sub-positions. One closed tile weighs heavily: eight costs of 10 and
// one of 18000 give 18080 / 9 = 2008.
int MeanOf(const int32_t values[9][kCellClassColumns], int column) {
    int sum = 0;
    for (int s = 0; s < 9; ++s) sum += values[s][column];
    return sum / 9;
}

// More cover or a higher terrain score lowers the result: cover 60 and score 20 give (256 - 80) /
// 2 = 88, and none of either gives 128.
int TileExposure(int cls, int tile) {
    return (256 - GetTerrainCover(cls, tile, -1) - GetTerrainScore(cls, tile, -1)) / 2;
}

// Tries nine lane pairs between the cell and its neighbour in direction d and keeps the cheapest.
// Costs of 40, 25 and 0 among them give a direction cost of 25, partly blocked but not closed.
// Only when no pair can be crossed is the direction closed.
void ComputeCellDirectionCosts(CellAnalysis& a, const MapPosition& cell, int cls, int i) {
    for (int d = 0; d < 8; ++d) {
        MapPosition neighbour(cell);
        // Without a neighbour the direction is closed, so a cost lookup there still finds a high
        // value.
        if (!neighbour.StepCell(d)) {
            a.closed[d][i] = 1;
            a.partlyBlocked[d][i] = 1;
            a.directionCost[d][i] = kCellClosedCost;
            continue;
        }
        // Sub-position -1 and the two a quarter turn to either side of d; for d = 0 these are 6
        // and 2.
        const int lanes[3] = {-1, (d + 6) % 8, (d + 2) % 8};
        int best = 0;
        bool partly = false;
        for (int la : lanes) {
            MapPosition from;
            from.Set(cell.cellColumn, cell.cellRow, la, 5, nullptr);
            for (int lb : lanes) {
                MapPosition to;
                to.Set(neighbour.cellColumn, neighbour.cellRow, lb, 5, nullptr);
                const int cost = GetPositionStepCost(cls, from, to, false);
                if (cost > 0) {
                    // Here 0 means that nothing has been found yet, which works because only
                    // positive costs are kept.
                    if (best == 0 || cost < best) best = cost;
                } else {
                    partly = true;
                }
            }
        }
        a.closed[d][i] = best == 0 ? 1 : 0;
        a.partlyBlocked[d][i] = partly ? 1 : 0;
        a.directionCost[d][i] = best == 0 ? kCellClosedCost : best;
    }
}

// Refills the terrain part of one record. The line-of-sight sets are not touched.
void BuildOneCell(CellAnalysis& a, int column, int row) {
    MapPosition cell;
    cell.SetCell(column, row);
    // These masks keep the top four bits of A and the top nine of B across a rebuild. The lower
    // bits of B, the hidden mark among them, are cleared except for 0x60, which is set.
    a.aiFlagsA &= 0xF0000000u;
    a.aiFlagsC &= ~0x10u;
    a.aiFlagsB = (a.aiFlagsB & 0xFF800000u) | 0x60u;
    std::fill(std::begin(a.directionCover), std::end(a.directionCover), 100);
    a.directionCodes = 0;

    for (int i = 0; i < kCellClassColumns; ++i) {
        const int cls = ClassOfColumn(i);
        for (int sub = -1; sub <= 7; ++sub) {
            MapPosition p;
            p.Set(column, row, sub, 5, nullptr);
            // Direction -1 asks for the tile's own cost, not for a step to a neighbour.
            const int c = GetCellStepCost(cls, p, -1);
            a.ownCost[sub + 1][i] = c == 0 ? kCellClosedCost : c;
        }
        a.meanOwnCost[i] = MeanOf(a.ownCost, i);
        ComputeCellDirectionCosts(a, cell, cls, i);
    }
    for (int i = 0; i < kCellClassColumns; ++i) {
        const int cls = ClassOfColumn(i);
        for (int sub = -1; sub <= 7; ++sub) {
            const int tile = CellSubTileIndex(column, row, sub);
            int e = TileExposure(cls, tile);
            // Tiles with a building level count double in the columns after the first.
            if (i > 0 && GetTileBuildingLevel(tile) >= 0) e *= 2;
            a.exposure[sub + 1][i] = e;
        }
        a.meanExposure[i] = MeanOf(a.exposure, i);
    }
    a.anyHinder = 0;
    a.hinderCount = 0;
    int dense = 0;
    a.bridge = 0;
    a.bridgeDirections = 0;
    for (int sub = -1; sub <= 7; ++sub) {
        const int tile = CellSubTileIndex(column, row, sub);
        const MapTile& t = MapTileAt(tile);
        a.hinderTiles[sub + 1] = t.hinderFlag == 1 ? 1 : 0;
        if (t.hinderFlag == 1) {
            a.anyHinder = 1;
            ++a.hinderCount;
        }
        // One such tile is not enough; the cell is dense from two tiles on.
        if (t.densityB > 2 || t.densityA > 8) ++dense;
        if (IsBridgeTile(tile)) a.bridge = 1;
        // Collects the direction bits of the nine tiles in one mask.
        a.bridgeDirections |= t.bridgeDirections;
    }
    a.dense = dense > 1 ? 1 : 0;
    // A rebuild drops the victory mark and the route node, so whatever sets them has to do so
    // after this.
    a.victoryLocationHere = 0;
    a.routeNode = -1;
}

// Two bits per direction, with set B in the upper half: set B, direction 3 starts at bit 16 + 6 =
// 22.
uint32_t CodeShift(bool setB, int d) { return (setB ? 16u : 0u) + 2u * static_cast<uint32_t>(d); }

// Only the low two bits of code are kept, so a code must be 0..3; 5 would be stored as 1.
void WriteCode(CellAnalysis& a, bool setB, int d, int code) {
    const uint32_t shift = CodeShift(setB, d);
    a.directionCodes = (a.directionCodes & ~(3u << shift)) | ((static_cast<uint32_t>(code) & 3u) << shift);
}

int ReadCode(const CellAnalysis& a, bool setB, int d) { return (a.directionCodes >> CodeShift(setB, d)) & 3; }

}  // namespace

// Records lie row by row. The pointer goes into the map's vector, so it must not be kept across
// AllocateCellAnalysis or FreeCellAnalysis.
CellAnalysis* CellAnalysisAt(int column, int row) {
    BattleMap& m = CurrentBattleMap();
    if (m.cells.empty() || column < 0 || row < 0 || column >= m.cellColumns || row >= m.cellRows) return nullptr;
    return &m.cells[static_cast<size_t>(row * m.cellColumns + column)];
}

CellAnalysis* CellAnalysisOf(const MapPosition& position) {
    return CellAnalysisAt(position.cellColumn, position.cellRow);
}

// Frees first, so that resizing creates new records and nothing of an earlier map remains. Tiles
// left over from the division by three get no cell: a width of 100 gives 33 columns, and tile
// column 99 has none.
bool AllocateCellAnalysis() {
    BattleMap& m = CurrentBattleMap();
    FreeCellAnalysis();
    m.cellColumns = static_cast<uint8_t>(std::min(m.width / 3, kMaxCellSide));
    m.cellRows = static_cast<uint8_t>(std::min(m.height / 3, kMaxCellSide));
    m.cells.resize(static_cast<size_t>(m.cellColumns) * m.cellRows);
    return true;
}

// The cells must be sized and built before the line-of-sight step, whose result is returned.
bool InitCellAnalysis(const std::string& mapPath) {
    if (!AllocateCellAnalysis()) return false;
    BuildCellAnalysis();
    return LoadOrRebuildLosCache(mapPath);
}

// Clearing also destroys the line-of-sight sets the records own. With the sizes at 0, lookups give
// null until the next allocation.
void FreeCellAnalysis() {
    BattleMap& m = CurrentBattleMap();
    m.cells.clear();
    m.cells.shrink_to_fit();
    m.cellColumns = m.cellRows = 0;
}

void BuildCellAnalysis() {
    BattleMap& m = CurrentBattleMap();
    if (m.cells.empty()) return;
    for (int row = 0; row < m.cellRows; ++row) {
        for (int column = 0; column < m.cellColumns; ++column) BuildOneCell(*CellAnalysisAt(column, row), column, row);
    }
}

// Updates a single tile's entries and the means built on them, without redoing the direction costs
// or the blocked marks. With adjust, the columns after the first get a raised cost and exposure.
void RefreshTileCellCosts(int tile, bool adjust) {
    MapPosition p;
    p.SetTile(tile, 5, nullptr);
    CellAnalysis* a = CellAnalysisOf(p);
    if (a == nullptr || p.subPosition < -1 || p.subPosition > 7) return;
    const int s = p.subPosition + 1;
    for (int i = 0; i < kCellClassColumns; ++i) {
        const int cls = ClassOfColumn(i);
        int c = GetCellStepCost(cls, p, -1);
        if (c == 0) c = kCellClosedCost;
        if (adjust && i > 0) {
            // The cost is replaced but the exposure below is added to: a stored 88 with a fresh 88
            // becomes 88 + 88 + 512 = 688.
            a->ownCost[s][i] = c + 1000;
            a->meanOwnCost[i] = MeanOf(a->ownCost, i);
        } else if (a->ownCost[s][i] != c) {
            // The mean is worked out again only when the stored value changes.
            a->ownCost[s][i] = c;
            a->meanOwnCost[i] = MeanOf(a->ownCost, i);
        }
        const int e = TileExposure(cls, tile);
        if (adjust && i > 0) {
            a->exposure[s][i] += e + 512;
            a->meanExposure[i] = MeanOf(a->exposure, i);
        } else if (a->exposure[s][i] != e) {
            a->exposure[s][i] = e;
            a->meanExposure[i] = MeanOf(a->exposure, i);
        }
    }
}

int GetCellDirectionCover(const MapPosition& position, int d) {
    const CellAnalysis* a = CellAnalysisOf(position);
    if (a == nullptr || d < 0 || d > 7) return 0;
    return a->directionCover[d];
}

// Stored in one byte, so value should be 0..255.
void SetCellDirectionCover(const MapPosition& position, int d, int value) {
    CellAnalysis* a = CellAnalysisOf(position);
    if (a == nullptr || d < 0 || d > 7) return;
    a->directionCover[d] = static_cast<uint8_t>(value);
}

// Writes d and the directions on both sides of it, replacing whatever they held: d = 0 sets 7, 0
// and 1.
void SetCellDirectionCode(bool setB, const MapPosition& position, int d, int code) {
    CellAnalysis* a = CellAnalysisOf(position);
    if (a == nullptr || d < 0 || d > 7) return;
    WriteCode(*a, setB, d, code);
    WriteCode(*a, setB, (d + 7) % 8, code);
    WriteCode(*a, setB, (d + 1) % 8, code);
}

// With d = -1 it lowers the eight directions of the set, otherwise only d. A code at 0 stays there
// and does not wrap to 3.
void DecrementCellDirectionCode(bool setB, const MapPosition& position, int d) {
    CellAnalysis* a = CellAnalysisOf(position);
    if (a == nullptr) return;
    for (int i = 0; i < 8; ++i) {
        if (d != -1 && d != i) continue;
        const int code = ReadCode(*a, setB, i);
        if (code > 0) WriteCode(*a, setB, i, code - 1);
    }
}

bool TestCellDirectionCode(bool setB, const MapPosition& position, int d) {
    // These values pass before the cell is looked up, so they give true even off the grid.
    if (d == 8 || d == -1 || d == -2) return true;
    const CellAnalysis* a = CellAnalysisOf(position);
    if (a == nullptr || d < 0 || d > 7) return false;
    return ReadCode(*a, setB, d) != 0;
}

void SetAllCellDirectionCodes(bool setB, const MapPosition& position, int code) {
    CellAnalysis* a = CellAnalysisOf(position);
    if (a == nullptr) return;
    for (int i = 0; i < 8; ++i) WriteCode(*a, setB, i, code);
}

int GetCellDirectionCode(bool setB, const MapPosition& position, int d) {
    const CellAnalysis* a = CellAnalysisOf(position);
    if (a == nullptr || d < 0 || d > 7) return 0;
    return ReadCode(*a, setB, d);
}

// Cost from a tile to the tile with the same sub-position in the next cell, or the tile's own cost
// for d = -1. It is 0 when the step leaves the map.
int GetCellStepCost(int cls, const MapPosition& position, int d) {
    if (cls == -1) cls = 1;
    if (d == -1) return GetStepCost(cls, position.tileIndex, position.tileIndex, -1, -1);
    MapPosition neighbour(position);
    if (!neighbour.StepCell(d)) return 0;
    neighbour.SetSubCell(position.subPosition);
    if (!neighbour.IsValid()) return 0;
    return GetStepCost(cls, position.tileIndex, neighbour.tileIndex, -1, -1);
}

// Mean over the class columns of the cell's mean own cost; off the grid it is 1000.
int GetCellMoveCost(const MapPosition& position) {
    const CellAnalysis* a = CellAnalysisOf(position);
    if (a == nullptr) return 1000;
    int sum = 0;
    for (int i = 0; i < kCellClassColumns; ++i) sum += a->meanOwnCost[i];
    return sum / kCellClassColumns;
}

// Averages the 3 x 3 block of cells around the position. Missing neighbours count 128: a corner
// cell whose four present cells average 80 gives (5 * 128 + 4 * 80) / 9 = 106.
int GetAreaExposure(const MapPosition& position) {
    if (CellAnalysisOf(position) == nullptr) return 129;
    int total = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const CellAnalysis* a = CellAnalysisAt(position.cellColumn + dx, position.cellRow + dy);
            if (a == nullptr) {
                total += 128;
                continue;
            }
            int sum = 0;
            for (int i = 0; i < kCellClassColumns; ++i) sum += a->meanExposure[i];
            total += sum / kCellClassColumns;
        }
    }
    return total / 9;
}

// Exposure of a step between two positions: the mean of both ends, scaled by length. Ends of 80
// and 100 give 90 along an even direction and 90 * 10 / 7 = 128 along a diagonal. For the same
// position, or when other is off the grid, the first value is returned unscaled.
int GetSubCellExposure(int cls, const MapPosition& position, const MapPosition& other) {
    const CellAnalysis* a = CellAnalysisOf(position);
    int column = GetMobilityClass(cls == -1 ? 1 : cls);
    if (a == nullptr || column < 0 || column >= kCellClassColumns) return 0;
    const int s = std::clamp<int>(position.subPosition, -1, 7) + 1;
    const int e1 = a->exposure[s][column];
    const CellAnalysis* b = CellAnalysisOf(other);
    if (b == nullptr) return e1;
    if (other.cellColumn == position.cellColumn && other.cellRow == position.cellRow &&
        other.subPosition == position.subPosition && other.element == position.element)
        return e1;
    const int e2 = b->exposure[std::clamp<int>(other.subPosition, -1, 7) + 1][column];
    const int d = position.DirectionTo(other);
    // Direction 255 means no direction between the two, and makes the result 0.
    const int f = d == 255 ? 0 : ((d & 1) ? 10 : 7);
    return ((e1 + e2) / 2) * f / 7;
}

// Walks from one position toward the other and adds up weighted exposure and cost. Each step is
// counted after it is made, so the start is left out and the goal is included. Here cls indexes
// the record columns directly, without a class lookup. A walk that cannot go on ends early, and
// the sum so far is returned with no sign of it.
int EstimateRouteCost(const MapPosition& from, const MapPosition& to, int cls, int costWeight, int exposureWeight,
                      bool byTiles) {
    if (cls < 0 || cls >= kCellClassColumns) return 0;
    MapPosition walk(from);
    int sum = 0;
    // The step limit ends the loop even if the walk never arrives.
    for (int guard = 0; guard < 2 * kMaxMapSide * 2; ++guard) {
        if (byTiles) {
            if (walk.tileX == to.tileX && walk.tileY == to.tileY) break;
            if (walk.StepTowardTile(to) == 255) break;
            const CellAnalysis* a = CellAnalysisOf(walk);
            if (a == nullptr) break;
            const int s = std::clamp<int>(walk.subPosition, -1, 7) + 1;
            sum += exposureWeight * a->exposure[s][cls] + costWeight * a->ownCost[s][cls];
        } else {
            if (walk.cellColumn == to.cellColumn && walk.cellRow == to.cellRow) break;
            const int d = walk.StepToward(to);
            if (d == 255) break;
            const CellAnalysis* a = CellAnalysisOf(walk);
            if (a == nullptr) break;
            // The entered cell is asked for its cost back toward the cell just left. With weights
            // of 2 for cost and 1 for exposure, cost 30 and exposure 80 add 140.
            const int b = OppositeDirection(d);
            if (b > 7) break;
            sum += exposureWeight * a->meanExposure[cls] + costWeight * a->directionCost[b][cls];
        }
    }
    return sum;
}

CellBitset AllocCellBitset() {
    const BattleMap& m = CurrentBattleMap();
    // Rounds up to whole bytes: 33 x 33 cells are 1089 bits and need 137 bytes.
    return CellBitset(static_cast<size_t>((m.cellColumns * m.cellRows + 7) / 8), 0);
}

// The result has a's length. If b is shorter, a's remaining bytes pass through unchanged instead
// of being cleared.
CellBitset AndCellBitsets(CellBitset& a, const CellBitset& b, bool newSet) {
    CellBitset r(a);
    for (size_t i = 0; i < r.size() && i < b.size(); ++i) r[i] &= b[i];
    if (!newSet) a = r;
    return r;
}

// Same length rule as the AND: bytes of b beyond a's length are dropped.
CellBitset OrCellBitsets(CellBitset& a, const CellBitset& b, bool newSet) {
    CellBitset r(a);
    for (size_t i = 0; i < r.size() && i < b.size(); ++i) r[i] |= b[i];
    if (!newSet) a = r;
    return r;
}
