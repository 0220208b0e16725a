#pragma once
// Cell-to-cell visibility decisions of the orders and battle AI over the
// line-of-sight cache sets.
#include "battle/map/CellAnalysis.h"

class MapPosition;
struct SightTeam;

// The cell-pair decision of the visibility build: whether target cell t is
// visible from observer cell o for the set being built. Sets the bits both
// ways when visible; gives t the hidden mark when not.
bool DecideCellPairVisible(CellBitset* set, const MapPosition& o, const MapPosition& t, int observerKind,
                           int targetKind, const SightTeam& viewer, const SightTeam& target);

// Whether either of two cells sees the other in the sets chosen by the kinds.
bool CellsVisible(const MapPosition& a, const MapPosition& b, int observerKind, int targetKind);
