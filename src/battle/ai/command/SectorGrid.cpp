/*
 * Builds the grid of sector cells, scores each held cell for the unit classes, and offers queries
 * on holders, distances and sight. BuildSectorCellGrid comes first: it sets the holders, the
 * sides' mean positions and the sight counts that the later steps read. DrawSectorScores then
 * draws a profile per side, rewrites the scores of the held cells through ScoreSectorCell and lays
 * the victory locations' influence on top. The later adjustments, such as PenaliseChosenCell and
 * RemoveBuildingBonus, change those scores in place. Scores and profiles use the shared random
 * generator, so adding, dropping or reordering a draw changes the results that follow.
 */
#include "battle/ai/command/SectorGrid.h"

#include <algorithm>
#include <cstdlib>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/command/SectorEvaluation.h"
#include "battle/ai/command/StartDeployment.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LosCache.h"
#include "battle/map/VictoryLocations.h"
#include "battle/units/CommandQueries.h"
#include "rules/GameRandom.h"

// Gives null for an unbuilt grid or a cell outside it. The cells are stored row by row, so column
// 3 of row 2 on a grid 10 wide is index 23.
SectorCell* SectorCellGrid::At(int column, int row) {
    if (cells.empty() || column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
    return &cells[static_cast<size_t>(column + row * columns)];
}
const SectorCell* SectorCellGrid::At(int column, int row) const {
    return const_cast<SectorCellGrid*>(this)->At(column, row);
}

namespace {
// 0, 1, or 255 for neither.
int HolderOf(const SectorCell& c) { return c.holder == 0 || c.holder == 1 ? c.holder : 255; }

void Add(SectorCell& c, int slot, int v) { c.scores[slot] = static_cast<int16_t>(c.scores[slot] + v); }
void AddAll(SectorCell& c, std::initializer_list<int> slots, int v) {
    for (int s : slots) Add(c, s, v);
}

MapPosition CellPosition(int column, int row) {
    MapPosition p;
    p.SetCell(column, row);
    return p;
}
// The cell's centre tile: the terrain, cover and building reads need a tile.
MapPosition CentreTileOf(const MapPosition& cell) {
    MapPosition p;
    p.Set(cell.cellColumn, cell.cellRow, -1, 5, nullptr);
    return p;
}
}  // namespace

// Maps a unit class to the score slot it shares with similar classes. Classes 0, 1, 3 and 4 fall
// through to kS0. The -1 for a class outside 0 to 20 is not a usable slot and must not reach Add.
int SectorScoreSlotOfClass(int c) {
    if (c < 0 || c > 20) return -1;
    switch (c) {
    case 2: return kS2;
    case 5: return kS5;
    case 6: return kS6;
    case 7:
    case 20: return kS7;
    case 8:
    case 9:
    case 10: return kS8;
    case 11:
    case 12:
    case 13: return kS11;
    case 14:
    case 15:
    case 16: return kS14;
    case 17: return kS17;
    case 18: return kS18;
    case 19: return kS19;
    default: return kS0;
    }
}

// A distance in whole cells where the shorter leg counts three sevenths. A straight line of 4
// gives 4; legs of 4 and 2 give (28 + 6) / 7 = 4; legs of 7 and 7 give 10.
int SectorStepDistance(int c0, int r0, int c1, int r1) {
    const int dx = std::abs(c1 - c0), dy = std::abs(r1 - r0);
    return (7 * std::max(dx, dy) + 3 * std::min(dx, dy)) / 7;
}

void FreeSectorCellGrid() { SectorCellGridOf().Free(); }

void BuildSectorCellGrid() {
    SectorCellGrid& g = SectorCellGridOf();
    // 1.
    g.Free();
    const int columns = CellColumns(), rows = CellRows();
    // With no map the grid stays freed, and the queries fall back to their values for an unbuilt
    // grid.
    if (columns <= 0 || rows <= 0) return;
    g.cells.assign(static_cast<size_t>(columns * rows), SectorCell());
    g.columns = columns;
    g.rows = rows;
    // 2.
    long sumColumns[3] = {0, 0, 0}, sumRows[3] = {0, 0, 0};
    int counts[3] = {0, 0, 0};
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            SectorCell& c = *g.At(column, row);
            // Side 0 is asked first, so a cell that both sides were reported to hold would go to
            // side 0.
            c.holder = IsCellHeldBySide(column, row, 0) ? 0 : IsCellHeldBySide(column, row, 1) ? 1 : -1;
            c.flags = static_cast<uint16_t>(c.flags & ~0xF);
            const int k = c.holder == 0 || c.holder == 1 ? c.holder : 2;
            sumColumns[k] += column;
            sumRows[k] += row;
            ++counts[k];
        }
    // 3.
    BattleAI& ai = CurrentBattleAI();
    for (int k = 0; k < 3; ++k) {
        // A group without cells keeps the position it had; this also avoids dividing by zero. The
        // others get the truncated mean of their cells, so columns 2, 3 and 5 give 3. That mean
        // cell need not belong to the group.
        if (counts[k] == 0) continue;
        MapPosition& p = k < 2 ? ai.sides[k].sidePosition : ai.centrePosition;
        p.SetCell(static_cast<int>(sumColumns[k] / counts[k]), static_cast<int>(sumRows[k] / counts[k]));
    }
    // 4.
    SetSideDirections();
    // 5. One walk over the other cells per cell gives the three counts. The
    // test is CellsVisible(other, cell, 1, 1): either cell's set of sight
    // kinds 1 and 1 holds the other's bit; the sets are fetched once.
    const int count = columns * rows;
    // The sets are fetched once per cell because the walk below compares each cell with each other
    // one, and its cost grows with the square of the cell count.
    std::vector<const CellBitset*> sets(static_cast<size_t>(count), nullptr);
    std::vector<uint8_t> holderIndex(static_cast<size_t>(count), 2);
    for (int i = 0; i < count; ++i) {
        sets[static_cast<size_t>(i)] = GetCellVisibilitySet(CellPosition(i % columns, i / columns), 1, 1);
        const int h = HolderOf(g.cells[static_cast<size_t>(i)]);
        holderIndex[static_cast<size_t>(i)] = static_cast<uint8_t>(h == 255 ? 2 : h);
    }
    // Cell index n is bit n % 8 of byte n / 8, lowest bit first: index 19 is bit 3 of byte 2. A
    // missing or short set counts as not visible.
    auto bit = [](const CellBitset* set, int index) {
        return set != nullptr && static_cast<size_t>(index / 8) < set->size() &&
               (((*set)[static_cast<size_t>(index / 8)] >> (index % 8)) & 1) != 0;
    };
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int index = column + row * columns;
            const CellBitset* own = sets[static_cast<size_t>(index)];
            int seen[3] = {0, 0, 0};  // by holder 0, 1, neither
            for (int other = 0; other < count; ++other)
                if (bit(sets[static_cast<size_t>(other)], index) || bit(own, other))
                    ++seen[holderIndex[static_cast<size_t>(other)]];
            SectorCell& c = *g.At(column, row);
            c.neutralCellsSeen = static_cast<uint16_t>(seen[2]);
            const int h = HolderOf(c);
            // Own and enemy have no meaning for a cell without a holder, so such a cell keeps only
            // its neutral count.
            if (h == 255) {
                c.enemyCellsSeen = c.ownCellsSeen = 0;
            } else {
                c.enemyCellsSeen = static_cast<uint16_t>(seen[1 - h]);
                c.ownCellsSeen = static_cast<uint16_t>(seen[h]);
            }
        }
    // 6.
    SectorEvaluationOf().Clear();
}

// Pass 255 to count the cells neither side holds.
int CountVisibleCellsOfHolder(const MapPosition& cell, int holder) {
    const SectorCellGrid& g = SectorCellGridOf();
    int n = 0;
    for (int row = 0; row < g.rows; ++row)
        for (int column = 0; column < g.columns; ++column)
            if (HolderOf(*g.At(column, row)) == holder && CellsVisible(CellPosition(column, row), cell, 1, 1)) ++n;
    return n;
}

// Returns the step distance to the closest cell of the holder, or kSectorNoEnemy with out left
// invalid when there is none. out is invalidated before cell is read, so the two must not be the
// same object.
int NearestCellOfHolder(const MapPosition& cell, MapPosition* out, int holder) {
    if (out != nullptr) out->Invalidate();
    const SectorCellGrid& g = SectorCellGridOf();
    int best = kSectorNoEnemy, bestColumn = -1, bestRow = -1;
    for (int row = 0; row < g.rows; ++row)
        for (int column = 0; column < g.columns; ++column) {
            if (HolderOf(*g.At(column, row)) != holder) continue;
            const int d = SectorStepDistance(cell.cellColumn, cell.cellRow, column, row);
            // The strict comparison keeps the first of several equally near cells: the lowest row,
            // then the lowest column.
            if (d < best) {
                best = d;
                bestColumn = column;
                bestRow = row;
            }
        }
    if (out != nullptr && bestColumn >= 0) out->SetCell(bestColumn, bestRow);
    return best;
}

// The holder passed in is the one searched for, so a caller looking for the enemy passes the
// enemy's side. The result is a direction 0 to 7, or 255 when the grid is not built, the cell is
// off it, or that holder has no cell.
int NearestEnemyCellDirection(int column, int row, int holder) {
    if (!SectorCellGridOf().Built()) return 255;
    const MapPosition cell = CellPosition(column, row);
    if (!cell.IsCellInGrid()) return 255;
    MapPosition nearest;
    NearestCellOfHolder(cell, &nearest, holder);
    if (!nearest.IsCellInGrid()) return 255;
    const int d = cell.DirectionTo(nearest);
    return d >= 0 && d <= 7 ? d : 255;
}

// --- scores -------------------------------------------------------------------------------

namespace {
// How a side weighs its cells. mode picks the sight table (2 the first, 0 the second, 1 neither),
// flagA admits the building bonus, and flagB lowers kS11 and kS8 close to the enemy. The defaults
// stand for a stance outside 0 to 4.
struct SideProfile {
    int mode = 0;
    bool flagA = true;
    bool flagB = true;
};

int Roll() {
    return RandomNumber() % 100;  // draw: a side profile roll
}

// Turns a percent roll into a level. pick returns the value of the first bound the roll lies
// below, so values needs one entry more than bounds. Stance 3 with c false and a roll of 60 passes
// 50, stops at 70 and gives 2.
int DeploymentLevel(int stance, bool c, int r) {
    auto pick = [r](std::initializer_list<int> bounds, std::initializer_list<int> values) {
        auto v = values.begin();
        for (int b : bounds) {
            if (r < b) return *v;
            ++v;
        }
        return *v;
    };
    const auto stance0 = [&] { return c ? pick({25, 50, 75}, {0, 1, 2, 3}) : pick({10, 50, 90}, {0, 1, 2, 3}); };
    switch (stance) {
    case 0:
    case 1: return stance0();
    case 2: return c ? pick({33, 67}, {0, 1, 2}) : pick({5, 50, 80}, {0, 1, 2, 3});
    case 3: return c ? pick({20, 50, 80}, {0, 1, 2, 3}) : pick({50, 70, 90}, {1, 2, 3, 4});
    case 4: return c ? stance0() : pick({10, 35, 70, 90}, {1, 2, 3, 4, 5});
    default: return 2;
    }
}

// The number of draws depends on the stance: three for 0, 1 and 4, two for 2 and 3, none for an
// invalid one. The mode is drawn first and the level last.
SideProfile DrawSideProfile(int stance, bool c, int16_t* level) {
    SideProfile p;
    if (stance < 0 || stance > 4) {
        *level = 2;
        return p;
    }
    const int rw = Roll();  // draw: the mode
    switch (stance) {
    case 0: p.mode = rw < 75 ? 2 : 1; break;
    case 1: p.mode = rw < 75 ? 2 : rw < 95 ? 1 : 0; break;
    case 2: p.mode = rw < 60 ? 2 : rw < 90 ? 1 : 0; break;
    case 3: p.mode = rw < 20 ? 2 : rw < 80 ? 1 : 0; break;
    default: p.mode = rw < 20 ? 1 : 0; break;
    }
    if (stance == 0 || stance == 1 || stance == 4) p.flagA = Roll() < 90;  // draw: flag A
    p.flagB = stance >= 2;
    *level = static_cast<int16_t>(DeploymentLevel(stance, c, Roll()));  // draw: the deployment level
    return p;
}
}  // namespace

void DrawSectorScores() {
    SectorCellGrid& g = SectorCellGridOf();
    BattleAI& ai = CurrentBattleAI();
    const bool c = ai.battleConditions > 0;
    // 1.
    SideProfile profile[2];
    int stance[2];
    for (int s = 0; s < 2; ++s) {
        stance[s] = ai.sides[s].baseStance;
        profile[s] = DrawSideProfile(stance[s], c, &g.deploymentLevel[s]);
    }
    // 2.
    const int r = RandomNumber() % 100;  // draw: the score spread
    // Spread 4, 3, 2 and 1 come up in 10, 20, 30 and 40 percent of the draws. With a spread of 1
    // the random part of a cell score is always 0.
    g.spread = static_cast<int16_t>(r < 10 ? 4 : r < 30 ? 3 : r < 60 ? 2 : 1);
    // 3.
    int flank[3] = {0, 0, 0};  // L, M, R
    // Five points are dealt at random over left, middle and right, so one battle may favour a
    // single flank and another spread them 2, 2, 1.
    for (int i = 0; i < 5; ++i) ++flank[RandomNumber() % 3];  // draw: a flank counter
    // 4.
    const int aiSide = ai.aiSide;
    const bool aiValid = aiSide == 0 || aiSide == 1;
    for (int row = 0; row < g.rows; ++row)
        for (int column = 0; column < g.columns; ++column) {
            const int h = HolderOf(*g.At(column, row));
            if (h == 255) continue;
            const MapPosition cell = CellPosition(column, row);
            int d = 0;
            // Only the AI side's own cells get the flank points; the other side's cells are scored
            // with 0.
            if (aiValid && h == aiSide) {
                const MapPosition& ref = ai.sides[aiSide].sidePosition;
                const int dir = ai.sides[aiSide].mainDirection;
                d = cell.IsLeftOfAxis(ref, dir) ? flank[0] : cell.IsRightOfAxis(ref, dir) ? flank[2] : flank[1];
            }
            ScoreSectorCell(profile[h].mode, cell, profile[h].flagA, profile[h].flagB, d, h, aiSide, stance[h]);
        }
    // 5.
    ApplyVictoryLocationInfluence(stance);
}

// Sets the scores of one cell held by h, with w the profile's mode and t the side's stance. The
// first step overwrites and the later ones add, so their sum does not depend on earlier scores. It
// needs the cell's sight counts and enemy distance.
void ScoreSectorCell(int w, const MapPosition& cell, bool flagA, bool flagB, int flankBonus, int h, int aiSide,
                     int t) {
    SectorCellGrid& g = SectorCellGridOf();
    SectorCell* rp = g.At(cell.cellColumn, cell.cellRow);
    if (rp == nullptr) return;
    SectorCell& c = *rp;
    const CellAnalysis* rec = CellAnalysisAt(cell.cellColumn, cell.cellRow);
    // 1.
    const int e = rec != nullptr && rec->anyHinder ? 100 : 0;
    const int spread = std::max<int>(1, g.spread);
    // Each slot gets its own draw. With spread 3, a flank bonus of 2 and a hindering cell, the
    // scores start between -98 and -96.
    for (int i = 0; i < kSectorScores; ++i)
        c.scores[i] = static_cast<int16_t>(RandomNumber() % spread + flankBonus - e);  // draw: a cell score
    // 2.
    if (rec != nullptr && rec->dense) {
        Add(c, kS8, -50);
        Add(c, kS11, -20);
        Add(c, kS18, -20);
        Add(c, kS14, -5);
        Add(c, kS19, -20);
    }
    // 3.
    if (c.enemyCellsSeen == 0) {
        Add(c, kS7, 10);
        Add(c, kS8, 8);
        Add(c, kS18, 8);
        Add(c, kS19, 6);
        Add(c, kS11, 4);
        Add(c, kS17, 4);
    } else if (c.enemyDistance <= 9) {
        Add(c, kS11, -4);
        Add(c, kS18, -6);
        Add(c, kS8, -8);
        Add(c, kS19, -8);
    }
    // 4.
    const int sight = c.enemyCellsSeen + c.neutralCellsSeen / 4 + c.ownCellsSeen / 16;
    if (sight > 0) {
        static const int kS2Add[4] = {3, 5, 7, 10}, kS14Add[4] = {-3, -1, 8, 6};
        static const int kP[4][3] = {{-1, -1, -1}, {2, 4, -2}, {3, 5, -3}, {4, 6, -4}};
        static const int kQ[4][3] = {{2, 1, 2}, {1, 2, -1}, {-2, -1, -4}, {-3, -2, -6}};
        const int band = sight <= 4 ? 0 : sight <= 9 ? 1 : sight <= 14 ? 2 : 3;
        Add(c, kS2, kS2Add[band]);
        Add(c, kS14, kS14Add[band]);
        const int(*row)[3] = w == 2 ? &kP[band] : w == 0 ? &kQ[band] : nullptr;
        if (row != nullptr) {
            Add(c, kS0, (*row)[0]);
            Add(c, kS6, (*row)[1]);
            Add(c, kS5, (*row)[2]);
        }
    }
    // 5.
    const int own = c.ownCellsSeen;
    // From 5 to 9 own cells in sight the three slots stay unchanged.
    if (own >= 15) AddAll(c, {kS17, kS18, kS19}, 3);
    else if (own >= 10) AddAll(c, {kS17, kS18, kS19}, 1);
    else if (own < 5) AddAll(c, {kS17, kS18, kS19}, -1);
    // 6.
    const MapPosition centre = CentreTileOf(cell);
    if (GetPositionCover(1, centre, -1) < 20) {
        Add(c, kS5, -40);
        Add(c, kS14, -30);
        Add(c, kS0, -20);
        Add(c, kS6, -20);
        Add(c, kS7, -10);
    }
    // 7.
    const int depth = c.enemyDistance / 2;
    {
        static const int kS2Depth[8] = {7, 5, 2, -2, -4, -6, -8, -10};
        static const int kS7Depth[8] = {-10, -5, -3, 0, 1, 2, 3, 4};
        static const int kGunDepth[8] = {1, 1, -1, 0, 1, 0, 0, -1};
        static const int kSupportDepth[8] = {-10, -7, -4, -1, 1, 2, 2, 2};
        const int i = std::clamp(depth, 0, 7);
        Add(c, kS2, kS2Depth[i]);
        Add(c, kS7, kS7Depth[i]);
        int gun = kGunDepth[i];
        if (flagB && i == 0) gun = -4;
        if (flagB && i == 1) gun = -3;
        Add(c, kS11, gun);
        Add(c, kS8, gun);
        AddAll(c, {kS17, kS18, kS19}, kSupportDepth[i]);
    }
    // 8.
    int level = 0;
    AdjustScoresForTerrain(cell, c, &level, t);
    // 9.
    if (level > 0 && flagA) {
        // The bonus is kept in bits 1 to 3 of the flags so it can be taken back later: level 3
        // gives a bonus of 5, stored as 10. Three bits hold at most 7, so the stored and added
        // bonus agree only up to level 5.
        c.flags = static_cast<uint16_t>((c.flags & ~kSectorBuildingBonusMask) | (((level + 2) & 7) << 1));
        AddAll(c, {kS0, kS6, kS2, kS14}, level + 2);
    }
    // 10.
    if (h != aiSide || h == 255 || t < 0 || t > 4) return;
    if (t == 0 || t == 1) {
        if (depth == 0) {
            Add(c, kS0, 4);
            Add(c, kS2, 4);
            Add(c, kS6, 1);
            Add(c, kS5, 1);
            Add(c, kS14, 3);
        } else if (depth <= 2) {
            AddAll(c, {kS0, kS11, kS8, kS2, kS17, kS18, kS19}, 2);
            AddAll(c, {kS6, kS5, kS14}, 4);
        } else if (depth >= 7) {
            AddAll(c, {kS7, kS11, kS8, kS17, kS18, kS19}, -2);
            AddAll(c, {kS0, kS6, kS5, kS14, kS2}, -4);
        }
    } else if (t == 4) {
        if (depth == 0) {
            Add(c, kS7, -6);
            Add(c, kS2, -2);
            AddAll(c, {kS0, kS6, kS5, kS14}, -3);
            AddAll(c, {kS11, kS8}, -5);
            AddAll(c, {kS17, kS18, kS19}, -7);
        } else if (depth <= 2) {
            Add(c, kS7, -3);
            AddAll(c, {kS0, kS6, kS5, kS14, kS2}, -1);
            AddAll(c, {kS11, kS8, kS17, kS18, kS19}, -2);
        } else if (depth <= 4) {
            AddAll(c, {kS0, kS6, kS5, kS14, kS2}, 1);
        } else {
            AddAll(c, {kS0, kS6, kS11, kS8, kS2}, 1);
            AddAll(c, {kS5, kS14}, 3);
            AddAll(c, {kS7, kS17, kS18, kS19}, 4);
        }
    }
}

// Adds cover, terrain and building values to the scores. outLevel may be null; otherwise it
// receives the building level that ScoreSectorCell needs for its bonus.
void AdjustScoresForTerrain(const MapPosition& cell, SectorCell& c, int* outLevel, int t) {
    // 1.
    const MapPosition centre = CentreTileOf(cell);
    int level = 0;
    const int b = centre.CountCellBuildingTiles(&level);
    if (outLevel != nullptr) *outLevel = level;
    // 2.
    int q;
    // The divisor sets how much the ground matters: stance 0 divides by 10 and stance 4 by 2, so
    // the same cover weighs about five times as much for stance 4.
    switch (t) {
    case 0: q = 10; break;
    case 1: q = 7; break;
    case 2:
    case 3: q = 4; break;
    case 4: q = 2; break;
    default: q = t; break;
    }
    if (q == 0) q = 1;  // unreachable: stance 0 divides by 10
    // 3.
    auto v = [&](int k) {
        // A reading of 64 is neutral, and lower ones subtract. Cover 128 and terrain 96 give (16 +
        // 8) / 2 = 12 with divisor 4, but (6 + 3) / 2 = 4 with divisor 10.
        return ((GetPositionCover(k, centre, -1) - 64) / q + (GetPositionTerrainScore(k, centre, -1) - 64) / q) / 2;
    };
    AddAll(c, {kS0, kS6, kS5, kS2, kS17}, v(1));
    AddAll(c, {kS11, kS19}, v(12));
    Add(c, kS18, v(10));
    Add(c, kS8, v(8));
    Add(c, kS14, v(15));
    // 4.
    if (b >= 7) {
        AddAll(c, {kS0, kS5, kS2}, 3);
        AddAll(c, {kS6, kS14, kS17}, 4);
    } else if (b >= 3) {
        AddAll(c, {kS0, kS5, kS2}, 2);
        AddAll(c, {kS6, kS14, kS17}, 3);
    } else if (b >= 1) {
        AddAll(c, {kS0, kS5, kS2}, 1);
        AddAll(c, {kS6, kS14, kS17}, 2);
    }
    // These slots use other thresholds than the ones above: 1 to 5 building tiles still help them,
    // while from 6 on the cell is practically ruled out.
    if (b >= 6) AddAll(c, {kS7, kS11, kS8, kS19, kS18}, -100);
    else if (b >= 1) AddAll(c, {kS7, kS11, kS8, kS19, kS18}, 2);
}

void AddSectorScore(const MapPosition& cell, int v, int cls, int side) {
    SectorCell* c = SectorCellGridOf().At(cell.cellColumn, cell.cellRow);
    // Cells not held by the given side are skipped silently, so callers can cover an area that
    // crosses the front and reach only one side's cells.
    if (c == nullptr || HolderOf(*c) != side) return;
    if (cls < 0 || cls == 21) return;
    // Here 22 stands for all slots, and 17, 18 and 19 spread over several with weights: class 18
    // with v = 3 adds 6 to kS17, kS18, kS19 and kS8 and 3 to the others listed. Negative classes
    // and 21 have already returned, so the default branch cannot get slot -1.
    switch (cls) {
    case 17: AddAll(*c, {kS17, kS18, kS19}, v); return;
    case 18:
        AddAll(*c, {kS17, kS18, kS19, kS8}, 2 * v);
        AddAll(*c, {kS0, kS6, kS5, kS7, kS11, kS14, kS2}, v);
        return;
    case 19:
        AddAll(*c, {kS17, kS18, kS19}, 3 * v);
        AddAll(*c, {kS11, kS8}, 2 * v);
        AddAll(*c, {kS0, kS6, kS5, kS2, kS7, kS14}, v);
        return;
    case 22:
        for (int i = 0; i < kSectorScores; ++i) Add(*c, i, v);
        return;
    default: Add(*c, cls > 22 ? kS0 : SectorScoreSlotOfClass(cls), v); return;
    }
}

// Covers the square of 2n + 1 cells a side, clipped to the grid. Callers repeat it for n = 1 up to
// a radius, which makes the effect fade: with radius 3, cells at distance 1, 2 and 3 are hit three
// times, twice and once.
void AddSectorScoreSquare(const MapPosition& cell, int v, int cls, int side, int n, bool includeCentre) {
    const SectorCellGrid& g = SectorCellGridOf();
    for (int dr = -n; dr <= n; ++dr)
        for (int dc = -n; dc <= n; ++dc) {
            if (dr == 0 && dc == 0 && !includeCentre) continue;
            const int column = cell.cellColumn + dc, row = cell.cellRow + dr;
            if (column < 0 || row < 0 || column >= g.columns || row >= g.rows) continue;
            AddSectorScore(CellPosition(column, row), v, cls, side);
        }
}

// Two thirds of the mean enemy distance of the side's victory locations: distances 4, 6 and 8 give
// 18 / 4.5 = 4. With fewer than three locations it is 0, so only one at distance 0 can count as
// near the enemy.
int VictoryLocationReach(int side) {
    const SectorCellGrid& g = SectorCellGridOf();
    int n = 0;
    long sum = 0;
    for (const VictoryLocation* v = NextVictoryLocation(nullptr); v != nullptr; v = NextVictoryLocation(v)) {
        if (v->holder != side) continue;
        ++n;
        if (const SectorCell* c = g.At(v->position.cellColumn, v->position.cellRow)) sum += c->enemyDistance;
    }
    if (n < 3) return 0;
    return static_cast<int16_t>(static_cast<double>(sum) / (n * 1.5));
}

void ApplyVictoryLocationInfluence(const int stance[2]) {
    struct Params {
        int radius, own, front, supportRadius, support;
    };
    auto paramsOf = [](int t) -> Params {
        switch (t) {
        case 0: return {2, 1, 20, 6, 2};
        case 1: return {3, 1, 20, 6, 1};
        case 2:
        case 3: return {3, 2, 5, 3, 1};
        case 4: return {5, 1, 0, 0, 0};
        default: return {0, 0, 0, 0, 0};
        }
    };
    const Params p[2] = {paramsOf(stance[0]), paramsOf(stance[1])};
    const SectorCellGrid& g = SectorCellGridOf();
    const int aiSide = CurrentBattleAI().aiSide;
    const int reach = aiSide == 0 || aiSide == 1 ? VictoryLocationReach(aiSide) : 0;
    // Adds to all slots, then takes twice as much from classes 7 and 9, whose slots kS7 and kS8
    // thus end up lower. A support radius of 0, as in stance 4, does nothing.
    auto support = [&](const MapPosition& at, int s) {
        for (int k = 1; k <= p[s].supportRadius; ++k) {
            AddSectorScoreSquare(at, p[s].support, 22, s, k, true);
            AddSectorScoreSquare(at, -2 * p[s].support, 7, s, k, true);
            AddSectorScoreSquare(at, -2 * p[s].support, 9, s, k, true);
        }
    };
    for (const VictoryLocation* v = NextVictoryLocation(nullptr); v != nullptr; v = NextVictoryLocation(v)) {
        const MapPosition& at = v->position;
        const int h = v->holder;
        if (h == 0 || h == 1) {
            const SectorCell* c = g.At(at.cellColumn, at.cellRow);
            // A location of the AI side within reach of the enemy lowers kS7 and kS8 around it and
            // leaves its own cell alone. Under stance 0 a neighbouring cell is hit by both
            // squares: 2 for all slots, less 40 for those two, makes -38.
            if (h == aiSide && c != nullptr && c->enemyDistance <= reach) {
                for (int k = 1; k <= p[h].radius; ++k) {
                    AddSectorScoreSquare(at, p[h].own, 22, h, k, false);
                    AddSectorScoreSquare(at, -p[h].front, 7, h, k, false);
                    AddSectorScoreSquare(at, -p[h].front, 9, h, k, false);
                }
            } else {
                for (int k = 1; k <= p[h].radius; ++k) AddSectorScoreSquare(at, p[h].own, 22, h, k, true);
            }
            // The side not holding the location gets the support on its own cells nearby; for a
            // location held by neither, both sides get it.
            support(at, 1 - h);
        } else {
            support(at, 0);
            support(at, 1);
        }
    }
}

// The reduction depends on the building tiles: 18 for 1 to 3, 15 for 4 to 6, and 12 for none or
// more than 6. kS0 and kS6 also lose the stored building bonus, so 2 tiles and a bonus of 5 cost
// them 23.
void PenaliseChosenCell(const MapPosition& cell, SectorCell& c) {
    const int b = CentreTileOf(cell).CountCellBuildingTiles(nullptr);
    const int a = b >= 1 && b <= 3 ? 18 : b >= 4 && b <= 6 ? 15 : 12;
    AddAll(c, {kS5, kS2, kS7, kS17}, -a);
    AddAll(c, {kS11, kS14, kS8, kS18, kS19}, -100);
    AddAll(c, {kS0, kS6}, -(a + c.BuildingBonus()));
}

// Takes the bonus from kS0 and kS6 only; kS2 and kS14 keep theirs. The stored bits are cleared
// after they are read, never before, since they are the only record of the amount.
void RemoveBuildingBonus(int side) {
    for (SectorCell& c : SectorCellGridOf().cells) {
        if (HolderOf(c) != side) continue;
        AddAll(c, {kS0, kS6}, -c.BuildingBonus());
        c.flags = static_cast<uint16_t>(c.flags & ~kSectorBuildingBonusMask);
    }
}

// An unbuilt grid or an index out of range gives 255, the same answer as a cell held by neither
// side. SectorEvaluation::Build relies on this for index -1.
int SectorCellHolder(int index) {
    const SectorCellGrid& g = SectorCellGridOf();
    if (!g.Built() || index < 0 || index >= g.columns * g.rows) return 255;
    return HolderOf(g.cells[static_cast<size_t>(index)]);
}

int SectorCellEnemyDistance(int index) {
    const SectorCellGrid& g = SectorCellGridOf();
    // The map's cell count stands in as a distance, larger than any SectorStepDistance between two
    // cells on it.
    if (!g.Built() || index < 0 || index >= g.columns * g.rows) return CellColumns() * CellRows();
    return g.cells[static_cast<size_t>(index)].enemyDistance;
}

// Weighted sum of the sight counts: 10 own, 4 neutral and 3 enemy cells with weights 1, 2 and 5
// give 33. For a cell without a holder only the neutral weight counts. The result is narrowed to
// 16 bits, so the weights must stay small.
int SectorCellSightValue(int index, int ownWeight, int neutralWeight, int enemyWeight) {
    const SectorCellGrid& g = SectorCellGridOf();
    if (!g.Built() || index < 0 || index >= g.columns * g.rows) return 0;
    const SectorCell& c = g.cells[static_cast<size_t>(index)];
    return static_cast<int16_t>(c.ownCellsSeen * ownWeight + c.neutralCellsSeen * neutralWeight +
                                c.enemyCellsSeen * enemyWeight);
}
