#include "battle/ai/CellVisibility.h"

#include "battle/map/MapPosition.h"
#include "battle/units/TeamLineOfSight.h"

namespace {

class TeamCellPairProbe final : public CellPairProbe {
public:
    TeamCellPairProbe() { haveTeams_ = PickRepresentativeTeams(&teams_[0][0], &teams_[0][1], &teams_[1][0], &teams_[1][1]); }

    // t is seen when its bit is set already; when it lies within one cell of
    // o; when o's sets built before mark it (kinds 0/1 and 1/0: the set 0/0;
    // kinds 1/1: the sets 0/0, 0/1 and 1/0); or when the viewer placed in o
    // sees the target team placed in t and the two cells next to t on o's side
    // are not both hidden.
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
        const SightTeam& viewer = teams_[0][q.viewerTeamKind != 0 ? 1 : 0];
        const SightTeam& target = teams_[1][q.targetTeamKind != 0 ? 1 : 0];
        return TeamLineOfSight(viewer, q.observer, target, q.target);
    }

private:
    SightTeam teams_[2][2];  // [side][kind]
    bool haveTeams_ = false;
};

}  // namespace

bool TeamCellVisibilityDecider::HasRepresentativeTeams() const {
    SightTeam a, b, c, d;
    return PickRepresentativeTeams(&a, &b, &c, &d);
}

std::unique_ptr<CellPairProbe> TeamCellVisibilityDecider::MakeProbe() const {
    return std::make_unique<TeamCellPairProbe>();
}

void InstallCellVisibilityDecider() { SetCellVisibilityDecider(std::make_shared<TeamCellVisibilityDecider>()); }
