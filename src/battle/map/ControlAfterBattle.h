#pragma once
// Map control after a battle: zone transfers after a battle decided on
// strength, then the battle's control cells settled and turned back into the
// map's control grid. Call ComputeZoneShares, then UpdateControlAfterBattle,
// while the battle's cells are still loaded.
#include <cstdint>

class GameState;

// A pair of zones (held by the winner, not held by it) and their distance.
struct ZoneSharePair {
    int32_t winnerZone = 0;
    int32_t targetZone = 0;
    int16_t distance = 0;  // plus the strategic layer's take cost
};
// The sort order of the pairs: a's distance minus b's.
int CompareZoneShare(const ZoneSharePair& a, const ZoneSharePair& b);

// After a battle decided on strength (status 9 or 10): the weaker side loses
// zones to the stronger, nearest pairs first (the holders and the cells
// around them change), both zone-loss counts are set and the status may
// become 12 or 13. Any other status: both loss counts 0. currentStrength is
// the two sides' strength at the end of the battle; the start strengths are
// the battle description's.
void ComputeZoneShares(GameState* gs, const int16_t currentStrength[2]);

// Settles every cell from the battle's status and the cells' flags, rebuilds
// the battle grid from the flags and copies it into the map's control grid.
void UpdateControlAfterBattle(GameState* gs);

// Hands the 3 x 3 cells around a zone's cell to the side other than `losing`.
void GiveCellsAroundZone(GameState* gs, int zone, int losing);
// Over the eight ring tiles of the cell: the sum of terrainCover[0] / 120,
// kept in 16 bits, is above 2.
bool CellHasGoodCover(int column, int row);
