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
#include "battle/ai/orders/SectorRecords.h"
#include "battle/map/MapPosition.h"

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
