#include "battle/ai/CellVisibility.h"

#include "battle/map/MapGeometry.h"
#include "battle/map/MapPosition.h"
#include "battle/units/SightProbe.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"

namespace {

// The cache build counts a pair as seen when the kept trace reached the
// target with a blocking value of 300 or less.
constexpr int kClearSight = 300;

class TeamCellPairProbe final : public CellPairProbe {
public:
    explicit TeamCellPairProbe(const BattleUnits& battle) : units_(CloneUnitsForProbe(battle)) {
        BattleUnits* previous = SetCurrentBattleUnits(units_.get());
        haveTeams_ = PickRepresentativeTeams(teams_);
        SetCurrentBattleUnits(previous);
    }

    // t is seen when its bit is set already; when it lies within one cell of
    // o; when o's sets built before mark it (kinds 0/1 and 1/0: the set 0/0;
    // kinds 1/1: the sets 0/0, 0/1 and 1/0); or, unless the two cells next to
    // t on o's side are both hidden, when side 0's probe of the viewer kind in
    // o sees side 1's probe of the target kind in t with clear sight.
    bool IsCellPairVisible(const CellPairQuery& q, const CellVisibilityWalk& walk) override {
        if (walk.Sees(q.observerKind, q.targetKind, q.target)) return true;
        if (q.observer.CellDistance(q.target) <= 1) return true;
        const bool observerOne = q.observerKind != 0, targetOne = q.targetKind != 0;
        if (observerOne != targetOne && walk.Sees(0, 0, q.target)) return true;
        if (observerOne && targetOne &&
            (walk.Sees(0, 0, q.target) || walk.Sees(0, 1, q.target) || walk.Sees(1, 0, q.target)))
            return true;
        const int d = q.target.DirectionTo(q.observer);
        if (d >= 0 && d <= 7) {
            MapPosition left(q.target), right(q.target);
            if (left.StepCell((d + 7) % 8) && right.StepCell((d + 1) % 8) && walk.IsHidden(left) &&
                walk.IsHidden(right))
                return false;
        }
        if (!haveTeams_) return false;
        BattleUnits* previous = SetCurrentBattleUnits(units_.get());
        BattleTeam& viewer = TeamAt(0, teams_[0][q.viewerTeamKind != 0 ? 1 : 0]);
        BattleTeam& target = TeamAt(1, teams_[1][q.targetTeamKind != 0 ? 1 : 0]);
        TeamSightResult sight;
        const bool reached = ProbeTeamsSeeEachOther(q.observer, q.target, viewer, target, &sight);
        SetCurrentBattleUnits(previous);
        return reached && sight.blocking <= kClearSight;
    }

private:
    std::unique_ptr<BattleUnits> units_;
    int teams_[2][2];  // [side][kind] team indices in units_
    bool haveTeams_ = false;
};

}  // namespace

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
    a.SetSubCell(d);
    b.SetSubCell(back);
    if (!a.IsValid() || !b.IsValid()) return false;
    CacheRebuildScope rebuild;
    probeA.facing = static_cast<uint8_t>(d);
    probeB.facing = static_cast<uint8_t>(back);
    if (PlaceTeamAt(&probeA, a.tileIndex, 5, false) != 1) {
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
