#pragma once
// Cell-to-cell visibility decisions of the orders and battle AI over the
// line-of-sight cache sets, and the team-to-team sight tests of the command
// layer.
#include <memory>

#include "battle/map/LosCache.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandQueries.h"  // CellsVisible
#include "battle/units/TeamSight.h"

class MapPosition;

// The cell-pair decision of the visibility build. Its representative teams
// are the current battle's (per side the first team of unit kind 0 and the
// first of kind 1); each probe works on its own copy of the battle, made
// current on its worker thread, and writes nothing another worker reads.
class TeamCellVisibilityDecider final : public CellVisibilityDecider {
public:
    bool HasRepresentativeTeams() const override;
    std::unique_ptr<CellPairProbe> MakeProbe() const override;
};

// Installs TeamCellVisibilityDecider as the map's cell-pair decision (start-up,
// and tools that build caches).
void InstallCellVisibilityDecider();

// Whether probe team a, placed in a's cell facing b, sees probe team b placed
// in b's cell facing back: each stands at element 5 of its cell's ring tile
// toward the other (placed as the cache build places, nothing marked); then
// team sight per member, the gunner only where it has one. False when a
// probe cannot be placed. *result (may be null) gets the kept trace.
bool ProbeTeamsSeeEachOther(MapPosition a, MapPosition b, BattleTeam& probeA, BattleTeam& probeB,
                            TeamSightResult* result);

// Whether battle team a sees battle team b (per member, gunner only, at b's
// tile and element); false without both teams.
bool BattleTeamsSeeEachOther(const BattleTeam* a, const BattleTeam* b);
