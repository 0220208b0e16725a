/*
 * Decides whether one team can see another from a single trace between their cells, run from
 * element 5 of the viewer's tile to element 5 of the target's. The probe teams supply the stance
 * and vehicle flag that the trace is given at each end.
 */
#include "battle/units/TeamLineOfSight.h"

#include "battle/map/LineOfSight.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapPosition.h"

int SightTeamKind(int teamClass) { return (teamClass >= 33 && teamClass <= 35) ? 1 : 0; }

bool PickRepresentativeTeams(SightTeam* side0Kind0, SightTeam* side0Kind1, SightTeam* side1Kind0,
                             SightTeam* side1Kind1) {
    // Without battle team records: an infantry squad (class 1, standing) and
    // a vehicle team (class 33) on each side.
    const SightTeam infantry{1, 2, false};
    const SightTeam vehicle{33, 0, true};
    *side0Kind0 = infantry;
    *side1Kind0 = infantry;
    *side0Kind1 = vehicle;
    *side1Kind1 = vehicle;
    return true;
}

bool TeamLineOfSight(const SightTeam& viewer, const MapPosition& viewerCell, const SightTeam& target,
                     const MapPosition& targetCell) {
    MapPosition from, to;
    from.Set(viewerCell.cellColumn, viewerCell.cellRow, -1, 5, nullptr);
    to.Set(targetCell.cellColumn, targetCell.cellRow, -1, 5, nullptr);
    if (!from.IsValid() || !to.IsValid()) return false;
    int obstruction = 0, blockTile = -1, blockElement = -1, endTile = -1, endElement = -1;
    TraceLineOfSight(from.tileIndex, 5, viewer.stance, 0, viewer.isVehicle ? 1 : 0, to.tileIndex, 5, target.stance, 0,
                     target.isVehicle ? 1 : 0, &obstruction, &blockTile, &blockElement, &endTile, &endElement,
                     nullptr);
    // Low obstruction alone is not enough: a trace that stops short with 120 fails because its end
    // tile or element differs. One that arrives passes at 300 and fails at 301.
    return endTile == to.tileIndex && endElement == 5 && obstruction <= 300;
}
