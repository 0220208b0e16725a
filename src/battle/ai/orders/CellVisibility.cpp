/*
 * Decides whether one map cell sees another, for the build of the visibility cache, and whether
 * two battle teams see each other where they stand. The installed decider hands out probes that
 * each hold a clone of the battle. A probe runs a pair of cells through TestCellPairVisibility,
 * which asks the sets already found in the walk, then the flank cells, and only for pairs still
 * open places two teams on the map and traces sight between them. The unit calls work on the
 * current battle, so a probe makes its clone current around them and then puts the previous battle
 * back.
 */
#include "battle/ai/orders/CellVisibility.h"

#include <cstdlib>

#include "battle/map/MapGeometry.h"
#include "battle/map/MapPosition.h"
#include "battle/units/SightProbe.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"

namespace {

class TeamCellPairProbe final : public CellPairProbe {
public:
    explicit TeamCellPairProbe(const BattleUnits& battle) : units_(CloneUnitsForProbe(battle)) {
        // The pick reads the current battle, so the clone is swapped in first; the indices kept in
        // teams_ then belong to units_.
        BattleUnits* previous = SetCurrentBattleUnits(units_.get());
        haveTeams_ = PickRepresentativeTeams(teams_);
        SetCurrentBattleUnits(previous);
    }

    // The cache build's question for one pair: TestCellPairVisibility over
    // the walk, with side 0's probe of the viewer kind in o and side 1's
    // probe of the target kind in t: whether the first sees the second.
    bool IsCellPairVisible(const CellPairQuery& q, const CellVisibilityWalk& walk) override {
        return TestCellPairVisibility(&walk, q.observer, q.target, q.observerKind, q.targetKind, [&] {
            // teams_ is read only after a successful pick, as nothing else fills it. Without teams
            // the probes count as not seeing each other.
            if (!haveTeams_) return false;
            BattleUnits* previous = SetCurrentBattleUnits(units_.get());
            BattleTeam& viewer = TeamAt(0, teams_[0][q.viewerTeamKind != 0 ? 1 : 0]);
            BattleTeam& target = TeamAt(1, teams_[1][q.targetTeamKind != 0 ? 1 : 0]);
            const bool seen = ProbeTeamsSeeEachOther(q.observer, q.target, viewer, target, nullptr);
            SetCurrentBattleUnits(previous);
            return seen;
        });
    }

private:
    std::unique_ptr<BattleUnits> units_;
    int teams_[2][2];  // [side][kind] team indices in units_
    bool haveTeams_ = false;
};

}  // namespace

bool CachedCellVisibility(const CellVisibilityWalk* walk, const MapPosition& b, int kindA, int kindB) {
    if (walk == nullptr || (kindA == 0 && kindB == 0)) return false;
    // With kinds 1 and 1 this asks the sets 0/0, 0/1 and 1/0; TestCellPairVisibility has asked for
    // 1/1 itself before.
    if (walk->Sees(0, 0, b)) return true;
    return kindA != 0 && kindB != 0 && (walk->Sees(0, 1, b) || walk->Sees(1, 0, b));
}

bool FlankCellsBlocked(const MapPosition& a, const MapPosition& b, const CellVisibilityWalk* walk) {
    if (a.CellDistance(b) <= 1) return false;
    const int dx = a.cellColumn - b.cellColumn, dy = a.cellRow - b.cellRow;
    // The signs give one step from b toward a. With a at column 10, row 4 and b at column 6, row
    // 2, dx is 4, dy is 2 and the step is (1, 1). Columns differ more, so the cells (7, 2) and (7,
    // 3) must both be blocked.
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    auto blocked = [&](int column, int row) {
        if (column < 0 || row < 0 || column >= CellColumns() || row >= CellRows()) return true;
        MapPosition c;
        c.SetCell(column, row);
        // Without a walk only the grid edge blocks.
        return walk != nullptr && walk->IsHidden(c);
    };
    const int c = b.cellColumn, r = b.cellRow;
    // In a shared column or row one sign is 0, so the same expression names the straight
    // neighbour.
    if (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) return blocked(c + sx, r + sy);
    if (std::abs(dy) > std::abs(dx)) return blocked(c, r + sy) && blocked(c + sx, r + sy);
    return blocked(c + sx, r) && blocked(c + sx, r + sy);
}

// The order of the tests carries the cost: probesSee runs last, after the stored sets and the
// flank have left the pair open. Cells at most one apart pass without it.
bool TestCellPairVisibility(const CellVisibilityWalk* walk, const MapPosition& a, const MapPosition& b, int kindA,
                            int kindB, const std::function<bool()>& probesSee) {
    // 1.
    if (walk != nullptr && walk->Sees(kindA, kindB, b)) return true;
    // 2.
    if (a.CellDistance(b) > 1 && !CachedCellVisibility(walk, b, kindA, kindB) &&
        (FlankCellsBlocked(a, b, walk) || !probesSee()))
        return false;
    // 3.
    return true;
}

bool TeamCellVisibilityDecider::HasRepresentativeTeams() const {
    int teams[2][2];
    return PickRepresentativeTeams(teams);
}

std::unique_ptr<CellPairProbe> TeamCellVisibilityDecider::MakeProbe() const {
    return std::make_unique<TeamCellPairProbe>(CurrentBattleUnits());
}

void InstallCellVisibilityDecider() { SetCellVisibilityDecider(std::make_shared<TeamCellVisibilityDecider>()); }

bool ProbeTeamsSeeEachOther(MapPosition a, MapPosition b, BattleTeam& probeA, BattleTeam& probeB,
                            TeamSightResult* result) {
    const int d = a.DirectionTo(b);
    if (d < 0 || d > 7) return false;
    const int back = OppositeDirection(d);
    // a and b are the function's own copies, so setting the sub-cell leaves the caller's positions
    // alone.
    a.SetSubCell(d);
    b.SetSubCell(back);
    if (!a.IsValid() || !b.IsValid()) return false;
    CacheRebuildScope rebuild;
    probeA.facing = static_cast<uint8_t>(d);
    probeB.facing = static_cast<uint8_t>(back);
    if (PlaceTeamAt(&probeA, a.tileIndex, 5, false) != 1) {
        // Removal follows a failed placing too, so each way out from here on takes off the probes
        // it tried to place.
        RemoveTeamFromMap(probeA);
        return false;
    }
    if (PlaceTeamAt(&probeB, b.tileIndex, 5, false) != 1) {
        RemoveTeamFromMap(probeA);
        RemoveTeamFromMap(probeB);
        return false;
    }
    UpdateTeamPosition(probeA, false);
    UpdateTeamPosition(probeB, false);
    const bool seen = TeamLineOfSight(probeA, &probeB, nullptr, true, true, probeB.tile, probeB.element, result);
    RemoveTeamFromMap(probeA);
    RemoveTeamFromMap(probeB);
    return seen;
}

bool BattleTeamsSeeEachOther(const BattleTeam* a, const BattleTeam* b) {
    if (a == nullptr || b == nullptr) return false;
    return TeamLineOfSight(*a, b, nullptr, true, true, b->tile, b->element, nullptr);
}
