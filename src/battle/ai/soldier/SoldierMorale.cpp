#include "battle/ai/soldier/SoldierMorale.h"

#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/soldier/FiringCycle.h"
#include "battle/ai/soldier/SoldierAI.h"
#include "battle/ai/soldier/SoldierMovement.h"
#include "battle/ai/soldier/SoldierSteps.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"

namespace {

bool CellHeldBy(int tile, int side) {
    if (!IsTileOnMap(tile)) return false;
    return IsCellHeldBySide(TileX(tile) / 3, TileY(tile) / 3, side);
}

bool TileBurns(int tile) { return IsTileOnMap(tile) && (MapTileAt(tile).flags & kTileBuildingBurns) != 0; }

// Whether the element under the soldier allows the posture (its foot step
// cost for the posture is not 0).
bool ElementAllows(const BattleSoldier& s, int posture) {
    if (!IsTileOnMap(s.tile) || posture < 0 || posture > 2) return false;
    return TileElementType(s.tile, ElementOrCentre(s.element)).footCost[posture] != 0;
}

// A team that captors and rescuers count: status 0 with a team type, no
// reaction and no flight planned.
bool IsSteadyTeam(const BattleTeam& t) {
    return t.status == kTeamInPlay && t.data.teamType != -1 && TeamSuppressionLevel(t) == 0 &&
           (t.flags & kTeamFlightPlanned) == 0;
}

bool WithinReach(const BattleTeam& a, const BattleTeam& b, int reach) {
    if (!IsTileOnMap(a.tile) || !IsTileOnMap(b.tile)) return false;
    return TeamElementDistance(a, b) <= reach;
}

// The team's destination becomes the waypoint at its current route index,
// when that index lies within the route and the waypoint is set.
void DestinationFromRoute(BattleTeam& team) {
    const int i = team.waypointIndex;
    if (i < 0 || i >= team.waypointCount || i >= kWaypoints) return;
    if (team.waypoints[i].tile == -1) return;
    team.destTile = team.waypoints[i].tile;
    team.destElement = team.waypoints[i].element;
}

int RouteLength(const BattleTeam& team) {
    return team.waypointCount < 0 ? 0 : (team.waypointCount > kWaypoints ? kWaypoints : team.waypointCount);
}

// A waypoint index of the soldier that lies within the team's route, else
// -1. Waypoint 0 is the team's starting place and 1..count the route's
// points, so the last point (index count) is within the route too; an entry
// without a tile is none.
int SoldierWaypoint(const BattleSoldier& s, const BattleTeam& team) {
    const int i = s.waypointIndex;
    if (i < 0 || i > RouteLength(team) || i >= kWaypoints) return -1;
    return IsTileOnMap(team.waypoints[i].tile) ? i : -1;
}

// Starts a step at the move code; the slot rests when none starts, so that
// it never keeps the action that has just ended.
void StepOrRest(BattleSoldier& s, int moveCode) {
    if (!StartMoveStep(s, moveCode)) StartRestAction(s, kBodySlot);
}

int ElementDistanceBetween(int tileA, int elementA, int tileB, int elementB) {
    if (!IsTileOnMap(tileA) || !IsTileOnMap(tileB)) return 32767;
    return GetElementDistance(tileA, ElementOrCentre(elementA), tileB, ElementOrCentre(elementB), false);
}

// The captive's body slot.
void RunCaptiveBody(BattleSoldier& s, BattleTeam& team) {
    const int own = s.side;
    const int enemy = OpposingSide(own);
    int captor = s.lastTargetTeam;
    // a. Freed by an own team when the captor is not near.
    const BattleTeam* captorTeam = captor >= 0 ? FindTeam(enemy, captor) : nullptr;
    const bool captorNear = captorTeam != nullptr && IsSteadyTeam(*captorTeam) && WithinReach(*captorTeam, team, kCaptorReach);
    if (!captorNear && !CellHeldBy(team.tile, enemy) && team.orderedCommand.kind == kCommandLedOff) {
        for (int i = 0; i < TeamsInUse(own); ++i) {
            const BattleTeam& t = TeamAt(own, i);
            if (&t == &team || !IsSteadyTeam(t) || !WithinReach(t, team, kRescueReach)) continue;
            captor = -1;
            break;
        }
    }
    // b. Taken by an enemy team outside an own cell while running home.
    if (!CellHeldBy(team.tile, own) && team.orderedCommand.kind == kCommandFlee) {
        for (int i = 0; i < TeamsInUse(enemy); ++i) {
            const BattleTeam& t = TeamAt(enemy, i);
            if (!IsSteadyTeam(t) || !WithinReach(t, team, kCaptorReach)) continue;
            captor = i;
            break;
        }
    }
    const int length = RouteLength(team);
    const bool routeDone = s.waypointIndex >= length;
    if (captor != -1 && (team.orderedCommand.kind != kCommandLedOff || length == 0 || routeDone)) {
        // c. Led off toward the captor's deployment area.
        const int centre = DeploymentCentreTile(enemy);
        if (centre != -1) ::RouteTeamToTile(team, centre);
        team.orderedCommand.kind = kCommandLedOff;
        SetTeamMembersCaptor(team, captor);
        DestinationFromRoute(team);
        s.stepDistance = 9999;
    } else if (captor == -1 && (team.orderedCommand.kind == kCommandLedOff || routeDone)) {
        // d. Freed, or at the route's end: home to the own deployment area.
        const int centre = DeploymentCentreTile(own);
        if (centre != -1) ::RouteTeamToTile(team, centre);
        team.orderedCommand.kind = kCommandFlee;
        SetTeamMembersCaptor(team, -1);
        DestinationFromRoute(team);
    } else {
        // e. Walking on along the route.
        const int i = SoldierWaypoint(s, team);
        if (i != -1 && i < RouteLength(team) &&
            ElementDistanceBetween(s.tile, s.element, team.waypoints[i].tile, team.waypoints[i].element) <=
                kWaypointReachPrisoner)
            ++s.waypointIndex;
        if (s.waypointIndex > RouteLength(team)) s.waypointIndex = static_cast<int16_t>(RouteLength(team));
    }
    s.lastTargetTeam = static_cast<int16_t>(captor);
    // f. The step.
    const int i = SoldierWaypoint(s, team);
    if (i != -1) {
        s.stepTargetTile = team.waypoints[i].tile;
        s.stepTargetElement = team.waypoints[i].element;
    }
    s.moveState = 2;
    s.moraleState = 3;
    s.suppression = 4;
    s.posture = 2;
    if (team.orderedCommand.kind == kCommandLedOff) {
        StepOrRest(s, SOL_ACT_MOVE_AVG);
        team.status = kTeamSurrendered;
    } else {
        StepOrRest(s, SOL_ACT_MOVE_FAST);
        s.moraleState = 1;
    }
}

// The move code of a withdrawing or cowering soldier: fast away from a
// vehicle or a near enemy when withdrawing, else slow.
int WithdrawCode(const BattleSoldier& s, const BattleTeam* threat) {
    if (s.moraleState != 3 || threat == nullptr) return SOL_ACT_MOVE_SLOW;
    if (IsVehicleOnlyTeam(*threat)) return SOL_ACT_MOVE_FAST;
    return ElementDistanceBetween(threat->tile, threat->element, s.tile, s.element) < 20 ? SOL_ACT_MOVE_FAST
                                                                                           : SOL_ACT_MOVE_SLOW;
}

}  // namespace

int DeploymentCentreTile(int side) {
    int c1 = 0, c2 = 0, r1 = 0, r2 = 0;
    if (!GetDeployRectangle(side, &c1, &c2, &r1, &r2)) return -1;
    const BattleMap& map = CurrentBattleMap();
    if (map.width <= 0 || map.height <= 0) return -1;
    int column = c1 + (c2 - c1) / 2;
    int row = r1 + (r2 - r1) / 2;
    // Rectangles come from files: a centre off the map is clamped into it.
    column = column < 0 ? 0 : (column >= map.width ? map.width - 1 : column);
    row = row < 0 ? 0 : (row >= map.height ? map.height - 1 : row);
    return row * map.width + column;
}

void SetTeamMembersCaptor(BattleTeam& team, int captorIndex) {
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* m = MemberAt(team, k)) m->lastTargetTeam = static_cast<int16_t>(captorIndex);
}

bool RunCaptiveBehaviour(BattleSoldier& s, int slot) {
    if (slot != kBodySlot && slot != kWeaponActionSlot) return false;
    if (s.kind == kKindPrisoner) {
        StartRestAction(s, slot);
        return true;
    }
    if (s.kind != kKindSurrendered) return false;
    BattleTeam* team = SoldierTeam(s);
    if (slot == kWeaponActionSlot) {
        StartRestAction(s, slot);
        if (team != nullptr && team->orderedCommand.kind == kCommandLedOff) s.slots[slot].code = SOL_ACT_SURRENDER;
        return true;
    }
    if (team == nullptr) {
        StartRestAction(s, slot);
        return true;
    }
    RunCaptiveBody(s, *team);
    return true;
}

bool RunMoraleBehaviour(BattleSoldier& s, int slot) {
    if (slot != kBodySlot && slot != kWeaponActionSlot) return false;
    BattleTeam* team = SoldierTeam(s);
    if (team == nullptr || IsVehicleOnlyTeam(*team)) return false;
    BattleTeam* threat = FindEnemyTeamInReach(*team, &s, true);
    const bool burning = TileBurns(s.tile);
    if (team->orderedCommand.kind == kCommandWithdraw || burning) {
        if (s.moraleState > 3) s.moraleState = 3;
        if (s.moveState != 4) s.moveState = 3;
    }
    if (team->orderedCommand.kind == kCommandFlee) s.moraleState = 1;

    // Stunned by a blast.
    if (s.suppression == 5) {
        if (burning) {
            SetSoldierCasualtyState(*team, s, kHealthKilled, 2);
        } else if (s.posture == kPostureProne || slot == kWeaponActionSlot) {
            StartRestAction(s, slot);
        } else if (ElementAllows(s, kPostureProne)) {
            if (!StartPostureChange(s, kPostureProne)) StartRestAction(s, slot);
        } else {
            SetSoldierCasualtyState(*team, s, kHealthKilled, 0);
        }
        return true;
    }

    // An element that does not allow the soldier's posture.
    if (IsTileOnMap(s.tile) && !ElementAllows(s, s.posture)) {
        const int posture = ChooseSoldierPosture(*team, s, kPostureHoldCode, s.tile, s.element);
        const bool started = StartPostureChange(s, posture);
        // The posture change runs in the body slot; the weapon slot rests
        // meanwhile rather than keep the action that has just ended.
        if (started && slot == kWeaponActionSlot) StartRestAction(s, slot);
        return started;
    }

    if (s.moraleState == 2) {
        if (IsRouteWithdrawing(*team)) return false;
        if (slot == kBodySlot) {
            bool started = false;
            if (s.moveState != 4 && s.moveState != 5)
                started = MoveToOwnSpot(s, SOL_ACT_MOVE_SLOW, false, true, threat, threat != nullptr ? threat->tile : -1);
            if (!started) started = StartMoveStep(s, SOL_ACT_MOVE_FAST);
            if (!started) StartRestAction(s, slot);
        } else {
            StartRestAction(s, slot);
        }
        return true;
    }
    if (s.moraleState == 1) {
        if (slot == kBodySlot) RetreatToOwnEdge(s);
        else StartRestAction(s, slot);
        return true;
    }
    if (s.moraleState == 7) {
        BattleTeam* target = GetTeamTarget(*team);
        if (target == nullptr) {
            s.moraleState = 6;
            team->detachFlags &= ~0x7u;  // the charging count
            return false;
        }
        if (slot == kWeaponActionSlot) {
            WeaponState& w = s.weaponState;
            w.targetTeam = target->id;
            w.targetSide = target->side;
            w.targetSoldier = -1;
            w.targetVehicle = -1;
            if (!ChooseWeaponAction(s)) StartRestAction(s, slot);
            return true;
        }
        bool started = false;
        if (s.tile != target->tile) {
            s.stepTargetTile = target->tile;
            s.stepTargetElement = target->element;
            s.moveState = 2;
            started = StartMoveStep(s, SOL_ACT_MOVE_FAST);
        }
        if (!started) StartRestAction(s, slot);
        return true;
    }
    if (s.moraleState == 3 || s.suppression == 4) {
        if (slot == kWeaponActionSlot) {
            s.statusCode = 15;
            if (s.moraleState != 3) return false;
            StartRestAction(s, slot);
            return true;
        }
        if (IsRouteWithdrawing(*team)) return false;
        const int code = WithdrawCode(s, threat);
        if (s.moveState == 4 || s.moveState == 5) return StartMoveStep(s, code);
        s.stepTargetTile = team->destTile;
        s.stepTargetElement = team->destElement;
        BattleTeam* against = s.moraleState == 3 ? threat : nullptr;
        return MoveToOwnSpot(s, code, false, true, against, against != nullptr ? against->tile : -1);
    }
    return false;
}

bool RetreatToOwnEdge(BattleSoldier& s) {
    BattleTeam* team = SoldierTeam(s);
    if (team == nullptr) {
        StartRestAction(s, kBodySlot);
        return true;
    }
    // 1. A fleer splits off from a team that does not flee as a whole.
    if (team->memberCount > 1 && team->orderedCommand.kind != kCommandFlee) {
        if (BattleTeam* alone = DetachSoldierAsTeam(*team, s)) {
            alone->flags &= ~kTeamFlightPlanned;
            team = alone;
        }
    }
    // 2. Its command order ends.
    if (team->commandTeam != nullptr && GetCommandTeamCurrentOrder(team->commandTeam) != nullptr)
        ::EndTeamCurrentOrder(*team, 5);
    // 3. The flight route to the own deployment area.
    if ((team->flags & kTeamFlightPlanned) == 0) {
        const int centre = DeploymentCentreTile(s.side);
        if (centre != -1) {
            ::RouteTeamToTile(*team, centre);
            team->destTile = static_cast<int16_t>(centre);
        }
        team->flags |= kTeamFlightPlanned;
    }
    // 4. The step target.
    const int w = SoldierWaypoint(s, *team);
    if (w != -1) s.stepTargetTile = team->waypoints[w].tile;
    if (s.waypointIndex >= RouteLength(*team) && s.stepTargetTile == s.tile && s.stepTargetTile != team->destTile)
        team->flags &= ~kTeamFlightPlanned;  // planned again next time
    s.stepTargetElement = 5;
    // 5. Weapons too heavy to run with are dropped, slot by slot.
    if (s.moveState == 2) {
        for (int slot = 0; slot < kCarriedWeaponSlots && 3 * s.load[1] > s.data.attributeA; ++slot) {
            if (s.weapons[slot] == -1) continue;
            BattleTeam* origin = team->originTeam >= 0 ? FindTeam(s.side, team->originTeam) : nullptr;
            if (slot == 0 && origin != nullptr) {
                ReassignTeamRoles(*origin, s.id);
                continue;
            }
            DropSoldierWeapon(s, s.weapons[slot], slot, 0);
            if (s.kind != kKindSurrendered) StartRestAction(s, kWeaponActionSlot);
        }
    }
    // 6. Surrender to a near enemy.
    if (s.kind != kKindSurrendered &&
        (team->orderedCommand.kind == kCommandFlee || TeamSuppressionLevel(*team) > 1)) {
        const ContactRowHead* row = GetContactRow(s.side, team->id);
        const ContactGridEntry* nearest =
            row != nullptr && row->nearest >= 0 ? GetContactEntry(s.side, team->id, row->nearest) : nullptr;
        if (nearest != nullptr && nearest->distance < kSurrenderEnemyNear) {
            const int enemy = OpposingSide(s.side);
            for (int i = 0; i < TeamsInUse(enemy); ++i) {
                BattleTeam& t = TeamAt(enemy, i);
                if (!IsTeamActive(t) || TeamSuppressionLevel(t) > 1) continue;
                if (ElementDistanceBetween(t.tile, t.element, s.tile, s.element) > kSurrenderCaptorNear) continue;
                SurrenderSoldier(s, &t, false);
                if (team->status == kTeamSurrendered) SurrenderTeam(*team, &t);
                break;
            }
        }
    }
    if (s.kind == kKindSurrendered) return true;
    // 7. On along the route.
    const int i = SoldierWaypoint(s, *team);
    if (i != -1 && ElementDistanceBetween(s.tile, s.element, s.stepTargetTile, s.stepTargetElement) <= kWaypointReachFleeing) {
        ++s.waypointIndex;
        const int next = SoldierWaypoint(s, *team);
        if (next != -1) s.stepTargetTile = team->waypoints[next].tile;
    }
    // 8. The run.
    s.moveState = 2;
    s.suppression = 1;
    StepOrRest(s, SOL_ACT_MOVE_FAST);
    return true;
}

bool IsRouteWithdrawing(const BattleTeam& team) {
    const int length = RouteLength(team);
    if (length == 0 && team.aiOrder.tile != team.orderedCommand.tile) return false;
    if (team.waypointIndex >= length) return true;
    if (!IsTileOnMap(team.tile)) return true;
    const int home = SideEntryDirection(team.side);
    const int column = TileX(team.tile);
    // The remaining waypoints, the route's last point (index count) included.
    for (int i = team.waypointIndex < 0 ? 0 : team.waypointIndex; i <= length && i < kWaypoints; ++i) {
        const int tile = team.waypoints[i].tile;
        if (!IsTileOnMap(tile)) continue;
        if (home == 2 && TileX(tile) + 2 < column) return false;
        if (home == 6 && column < TileX(tile) - 2) return false;
    }
    return true;
}
