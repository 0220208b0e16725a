#pragma once
// Cell-to-cell visibility decisions of the orders and battle AI over the
// line-of-sight cache sets.
#include <memory>

#include "battle/map/LosCache.h"
#include "battle/units/CommandQueries.h"  // CellsVisible

class MapPosition;

// The cell-pair decision of the visibility build. Each probe keeps its own
// copies of the four representative teams (side 0 and side 1, kinds 0 and 1)
// and places them itself; it writes nothing but its own state.
class TeamCellVisibilityDecider final : public CellVisibilityDecider {
public:
    bool HasRepresentativeTeams() const override;
    std::unique_ptr<CellPairProbe> MakeProbe() const override;
};

// Installs TeamCellVisibilityDecider as the map's cell-pair decision (start-up,
// and tools that build caches).
void InstallCellVisibilityDecider();

