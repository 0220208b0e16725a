#pragma once
// The sector cell grid: the computer's picture of the battle map at battle
// start, one record per macro cell: which side holds it, how far it lies from
// the other side's cells, how many cells of each holder it sees, and per
// group of team classes a score of how good a place it is for such a team.
// Built once per battle by the commander's start (BuildSectorCellGrid), scored
// by the start deployment (DrawSectorScores), adjusted while the deployment
// places teams, read during the battle (sector evaluation, default facing)
// and freed at teardown. It belongs to the battle (SectorCellGridOf, in the
// battle's BattleAI records).
//
// Random draws, in this order: DrawSectorScores draws per side (0, then 1)
// the mode, flag A where the stance's row rolls for it, and the deployment
// level; then the spread; then five flank draws (mod 3); then one draw per
// score (11, in field order) of every held cell, rows outer and columns inner.
#include <cstdint>
#include <vector>

#include "battle/map/MapPosition.h"

// Score slots in field order: s0 (classes 0, 1, 3, 4 and any class not named
// elsewhere), s6, s5, s7 (7, 20), s11 (11..13), s8 (8..10), s14 (14..16), s2,
// s17, s18, s19.
enum SectorScore : int {
    kS0 = 0, kS6, kS5, kS7, kS11, kS8, kS14, kS2, kS17, kS18, kS19,
    kSectorScores
};

inline constexpr int kSectorNoEnemy = 1000;
inline constexpr uint16_t kSectorStaticDeployed = 0x1;  // flags bit 0
inline constexpr uint16_t kSectorBuildingBonusMask = 0xE;  // flags bits 1..3

struct SectorCell {
    int8_t holder = -1;                // 0, 1, or 255 (-1) neither
    int16_t enemyDistance = 0;
    uint16_t enemyCellsSeen = 0;
    uint16_t neutralCellsSeen = 0;
    uint16_t ownCellsSeen = 0;
    uint16_t flags = 0;
    int16_t scores[kSectorScores] = {};

    int BuildingBonus() const { return (flags & kSectorBuildingBonusMask) >> 1; }
};

struct SectorCellGrid {
    std::vector<SectorCell> cells;     // columns x rows, index column + row x columns; empty until built
    int columns = 0;
    int rows = 0;
    int16_t spread = 1;                // 1..4, drawn per battle
    int16_t deploymentLevel[2] = {0, 0};  // G per side, 0..5, drawn per battle

    bool Built() const { return !cells.empty(); }
    // The record of a cell; null without a grid or off it.
    SectorCell* At(int column, int row);
    const SectorCell* At(int column, int row) const;
    SectorCell* At(const MapPosition& cell) { return At(cell.cellColumn, cell.cellRow); }
    void Free() { *this = SectorCellGrid(); }
};

// The battle's grid (in its BattleAI records).
SectorCellGrid& SectorCellGridOf();

// The score slot of a command class (0..20); -1 for a class above 20.
int SectorScoreSlotOfClass(int commandClass);

// Step distance between two cells: (7 max(dx, dy) + 3 min(dx, dy)) / 7.
int SectorStepDistance(int c0, int r0, int c1, int r1);

// Replaces any old grid; sets the reference positions and the sides'
// directions, the enemy distances and the sight counts, and clears the
// sector evaluation. Without a cell grid on the map nothing is built.
void BuildSectorCellGrid();
void FreeSectorCellGrid();

// Draws the side profiles and scores every held cell (see the draw order above).
void DrawSectorScores();
void ScoreSectorCell(int mode, const MapPosition& cell, bool flagA, bool flagB, int flankBonus, int holder,
                     int aiSide, int stance);
// V: the highest building level among the cell's tiles (0 when none).
void AdjustScoresForTerrain(const MapPosition& cell, SectorCell& record, int* outLevel, int stance);
void ApplyVictoryLocationInfluence(const int stance[2]);
int VictoryLocationReach(int side);
void AddSectorScore(const MapPosition& cell, int value, int commandClass, int side);
void AddSectorScoreSquare(const MapPosition& cell, int value, int commandClass, int side, int radius,
                          bool includeCentre);
// The first cell of the holder at the smallest step distance (rows outer,
// columns inner) into out; the distance, 1000 when none.
int NearestCellOfHolder(const MapPosition& cell, MapPosition* out, int holder);
// Direction 0..7 from the cell toward the nearest cell of the holder; 255
// until the grid is built, or when there is none.
int NearestEnemyCellDirection(int column, int row, int holder);
int CountVisibleCellsOfHolder(const MapPosition& cell, int holder);
void PenaliseChosenCell(const MapPosition& cell, SectorCell& record);
void RemoveBuildingBonus(int side);

// Queries by cell index (column + row x columns); a bad index is a negative
// one or one not below columns x rows.
int SectorCellHolder(int index);         // 255 without a grid or for a bad index
int SectorCellEnemyDistance(int index);  // columns x rows without a grid or for a bad index
int SectorCellSightValue(int index, int ownWeight, int neutralWeight, int enemyWeight);  // 0 likewise
