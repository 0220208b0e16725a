#pragma once
// The command layer's picture of fire over the macro cells, and its periodic
// update. Every cell keeps four 7-bit fire marks in its AI flags A: the fire
// that side 0's foot teams would meet there in bits 0..6, side 1's foot
// teams in bits 7..13, side 0's vehicles in bits 14..20 and side 1's vehicles
// in bits 21..27 (the top four bits are never touched here). They are rebuilt
// from the cells' exposure and the known enemy teams whenever the refresh
// flag is set. The periodic update (every 100 clock units from the battle
// tick) runs the commander's tick, then lowers the cells' threat direction
// codes, refreshes the spotted teams and drops the marker teams that stand
// for nothing any more.
#include <cstdint>

class MapPosition;
struct CellAnalysis;

// The battle-wide flag that asks the command tick to rebuild the fire marks
// (set by the contact reactions and at battle start).
bool CellThreatRefreshFlag();
void SetCellThreatRefreshFlag(bool value);

// The fire mark of the position's cell for the side: kind 0 foot teams, any
// other kind vehicles. 0 for a side other than 0 and 1 or a cell off the grid.
int CellPairMark(int side, const MapPosition& position, int kind);
// The mark in a cell's record (side 0 or 1).
int CellFireMark(const CellAnalysis& cell, int side, int kind);

// Rebuilds every cell's fire marks and clears the refresh flag. Always true
// (one step of the command tick).
bool UpdateCellFireMarks();

// Lowers the side's two-bit direction codes of the cell by the enemy real
// teams that see it.
void UpdateCellThreatDirections(const MapPosition& cell, int side);

// The periodic update's part after the commander's tick
// (UpdateCommandLayerPeriodic, CommandTick.h).
void UpdateCellMarksPeriodic();
