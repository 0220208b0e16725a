#pragma once
// Cell-to-cell visibility decisions of the orders and battle AI over the
// line-of-sight cache sets, and the team-to-team sight tests of the command
// layer.
#include <functional>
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

// The cell-pair test of the cache build. walk (may be null: no cache) holds
// the sets found so far for a's cell and the cells found unseen in this walk;
// probesSee places the two lent probe teams (a's facing b, b's facing back)
// and says whether they see each other. True when the walk already holds b;
// false (b's cell unseen) when the cells are more than one apart, a's sets
// found so far do not show b, and either the flank toward a is blocked or
// the probes do not see each other; otherwise true.
bool TestCellPairVisibility(const CellVisibilityWalk* walk, const MapPosition& a, const MapPosition& b, int kindA,
                            int kindB, const std::function<bool()>& probesSee);
// Whether the walk's sets of a's cell show b's cell for the kinds: never with
// both kinds 0; the set 0/0, and with both kinds non-zero also 0/1 and 1/0.
bool CachedCellVisibility(const CellVisibilityWalk* walk, const MapPosition& b, int kindA, int kindB);
// Whether the cells next to b on a's side are all blocked (off the grid or
// unseen in the walk): with a in b's column, row or on a diagonal through b,
// the one neighbour toward a; otherwise the straight and the diagonal
// neighbour toward a in the next row (rows differ more) or column. False for
// cells at most one apart.
bool FlankCellsBlocked(const MapPosition& a, const MapPosition& b, const CellVisibilityWalk* walk);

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
