#include "battle/ai/soldier/SoldierMovement.h"

#include <algorithm>

#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/soldier/PositionEvaluation.h"
#include "battle/ai/soldier/ShortRangeContact.h"
#include "battle/ai/soldier/SoldierAI.h"
#include "battle/ai/soldier/SoldierMorale.h"
#include "battle/ai/soldier/SoldierSteps.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/ai/soldier/WeaponChoice.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/StepCosts.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleGround.h"
#include "data/DataTables.h"
#include "rules/RulesArithmetic.h"

namespace {

constexpr int kFootClass = 1;
// A soldier this near its waypoint has reached it (index 0: the start).
constexpr int kWaypointReach = 3;
constexpr int kStartWaypointReach = 6;
// A soldier with an enemy soldier this near runs to its spot.
constexpr int kRunFromEnemy = 10;
// The loader keeps within this of its gunner.
constexpr int kLoaderReach = 3;


int Direction(int tileA, int elementA, int tileB, int elementB) {
    if (!IsTileOnMap(tileA) || !IsTileOnMap(tileB)) return 255;
    return DirectionBetween(tileA, ElementOrCentre(elementA), tileB, ElementOrCentre(elementB));
}

// Whether two octants lie within `steps` of each other (either way round);
// a direction outside 0..7 is within nothing.
bool WithinOctants(int a, int b, int steps) {
    if (a < 0 || a > 7 || b < 0 || b > 7) return false;
    const int gap = ((a - b) % 8 + 8) % 8;
    return std::min(gap, 8 - gap) <= steps;
}

// The route's waypoint count, within the 128 entries (entry 0 the start).
int RouteCount(const BattleTeam& team) { return std::clamp<int>(team.waypointCount, 0, kWaypoints - 1); }

// A soldier's waypoint index read safely: below 0 as 0, beyond the array as
// beyond the route.
int SoldierIndex(const BattleSoldier& s, const BattleTeam& team) {
    if (s.waypointIndex < 0) return 0;
    if (s.waypointIndex >= kWaypoints) return RouteCount(team) + 1;
    return s.waypointIndex;
}

// The waypoint's third byte: set on a route step that ends at one of the
// player's waypoints.
bool WaypointFlagged(const Waypoint& w) { return w.facing != 0; }

// The soldier stands at the route's end: its index at least count - 1; with
// the flag rule not when the last waypoint is flagged and the index is the
// last but one (the player's last point is walked to first).
bool AtRouteEnd(const BattleTeam& team, const BattleSoldier& s, bool flagRule) {
    const int count = RouteCount(team);
    const int i = SoldierIndex(s, team);
    if (i < count - 1) return false;
    if (flagRule && count >= 1 && i == count - 1 && WaypointFlagged(team.waypoints[count])) return false;
    return true;
}

// The team has come to the end of its route.
bool TeamAtRouteEnd(const BattleTeam& team) { return team.waypointIndex >= RouteCount(team) - 1; }

// The spot at the route's end counts as the team's arrival.
bool SpotNearDestination(const BattleTeam& team, const BattleSoldier& s) {
    if (!IsTileOnMap(s.stepTargetTile)) return false;
    return IsNearTeamDestination(team, &s, s.stepTargetTile, ElementOrCentre(s.stepTargetElement));
}

// A team member of the team by soldier id, null for -1, a bad index or a
// soldier of another team.
BattleSoldier* TeamRole(const BattleTeam& team, int id) {
    if (id < 0) return nullptr;
    BattleSoldier* s = FindSoldier(team.side, id);
    return s != nullptr && s->team == team.id ? s : nullptr;
}

bool IsGunner(const BattleTeam& team, const BattleSoldier& s) { return team.gunner != -1 && s.id == team.gunner; }
bool IsLoader(const BattleTeam& team, const BattleSoldier& s) { return team.loader != -1 && s.id == team.loader; }

bool IsInPlay(const BattleTeam* t) { return t != nullptr && IsTeamActive(*t); }

// The team named by an order block, null for none or a bad index.
BattleTeam* OrderTargetTeam(const TeamOrder& order) {
    if (order.targetTeam == -1) return nullptr;
    return FindTeam(order.targetSide, order.targetTeam);
}

const WeaponTypeRecord* SelectedWeaponType(const BattleSoldier& s) {
    if (s.weaponState.selectedSlot >= kWeaponSlots) return nullptr;
    return WeaponTypeOfInstance(SlotWeapon(s, s.weaponState.selectedSlot));
}

// The position request of a soldier's own spot near the centre.
PositionRequest SpotRequest(BattleTeam& team, BattleSoldier& s, int centreTile, int centreElement) {
    PositionRequest q;
    q.team = &team;
    q.soldier = &s;
    q.centreTile = centreTile;
    q.centreElement = ElementOrCentre(centreElement);
    return q;
}

// --- bounding ---------------------------------------------------------------------------

void StopBounding(BattleTeam& team, BattleSoldier& s) {
    s.bounding = 0;
    if (team.bounding > 0) --team.bounding;
}

// A bounder is done when the team has passed it by more than 12 toward the
// destination, it is within 13 of the destination, or its spot counts as
// the team's arrival.
bool BounderDone(const BattleTeam& team, const BattleSoldier& s) {
    const int toTeam = Direction(s.tile, s.element, team.tile, team.element);
    const int toDestination = Direction(s.tile, s.element, team.destTile, team.destElement);
    if (SoldierElementDistance(s.tile, s.element, team.tile, team.element) > kBoundPassedDistance &&
        WithinOctants(toTeam, toDestination, 2))
        return true;
    if (SoldierElementDistance(s.tile, s.element, team.destTile, team.destElement) <= kBoundNearDestination) return true;
    return SpotNearDestination(team, s);
}

// The soldier stands ahead of the team toward the destination.
bool AheadOfTeam(const BattleTeam& team, const BattleSoldier& s) {
    return WithinOctants(Direction(team.tile, team.element, s.tile, s.element),
                         Direction(team.tile, team.element, team.destTile, team.destElement), 1);
}

// The spot the soldier heads for is taken: any other occupant (the gunner
// shares with one).
bool SpotTaken(const BattleTeam& team, const BattleSoldier& s) {
    if (!IsTileOnMap(s.stepTargetTile) || s.stepTargetElement > 15) return false;
    const int others = GetOccupancyExceptSelf(s.stepTargetTile, s.stepTargetElement, s.tile, s.element, false);
    return others >= (IsGunner(team, s) ? 2 : 1);
}

bool EngagedEnemyCloserThan(const BattleTeam& team, int distance) {
    const ContactGridEntry* e = nullptr;
    return NearestEngagedEnemy(team, &e) != nullptr && e->distance < distance;
}

// --- the order's movement ------------------------------------------------------------------

// A soldier alone in a split-off team rejoins its origin team. Sets
// *handled when the rejoin behaviour chose the action (its result in the
// return value).
bool RejoinOriginTeam(BattleSoldier& s, BattleTeam& team, bool* handled) {
    *handled = false;
    if (team.status != kTeamDetached || team.memberCount != 1 || team.originTeam == -1 ||
        (team.flags & kTeamFlightPlanned) != 0)
        return false;
    BattleTeam* origin = FindTeam(team.side, team.originTeam);
    if (origin == nullptr || origin == &team || !IsTeamActive(*origin)) return false;
    if (team.tile == origin->destTile && RouteCount(team) != 0 && !CheckStepStuck(s)) return false;
    const TeamOrder& target = origin->orderedCommand;
    const bool sameWay = IsMovingOrderKind(*origin) && origin->destTile == team.destTile &&
                         SoldierElementDistance(origin->tile, origin->element, target.tile, target.element) >=
                             SoldierElementDistance(team.tile, team.element, target.tile, target.element);
    if (!sameWay) {
        // The route is planned afresh from where the soldier stands at each
        // decision: the order issued next puts his waypoint index back to 1,
        // and on a route kept from an earlier decision waypoints 1 and 2 lie
        // behind him (he would walk back to waypoint 2 and stand there,
        // "arrived", ordering again at every pass).
        RouteTeamToTile(team, origin->tile);
        const int issued = origin->currentOrder.kind;
        IssueTeamOrder(team, issued == 10 || issued == 4 ? 10 : 15, origin->tile, origin->element, nullptr, false,
                       false);
        SetTeamMovingFlag(*origin, true);
        return false;
    }
    if (team.threatenedDirections != 0 || GetSoldierFacingProtection(s) <= kRejoinCoverProtection) return false;
    *handled = true;
    if (s.moveState == 5) {
        StartRestAction(s, kBodySlot);
        return true;
    }
    const bool started = MoveToOwnSpot(s, SOL_ACT_MOVE_SLOW, false, false, nullptr, -1);
    s.moveState = 4;
    return started;
}

// The move code and preferences of the ordered command, then the route.
bool FollowOrderedCommand(BattleSoldier& s, BattleTeam& team) {
    int kind = team.orderedCommand.kind;
    if (kind < 1 || kind > 20) kind = 8;  // kinds outside 1..20 move like 8
    BattleTeam* target = OrderTargetTeam(team.orderedCommand);
    const int targetTile = team.orderedCommand.tile;
    switch (kind) {
    case 1: {
        SetStepTarget(s, s.tile, s.element);
        s.moveState = 1;
        if (!FollowTeamRoute(s, SOL_ACT_MOVE_AVG, false, true, target, targetTile)) StartRestAction(s, kBodySlot);
        return true;
    }
    case 2:
        return RetreatToOwnEdge(s);
    case 8:
    case 9:
    case 12:
    case 18:
        return FollowTeamRoute(s, SOL_ACT_MOVE_FAST, false, false, nullptr, -1);
    default:
        break;
    }
    const int reaction = TeamSuppressionLevel(team);
    const bool cover = kind == 3 || kind == 10 || (kind == 4 && reaction > 1);
    const bool fire = kind == 6 || kind == 7 || kind == 14 || kind == 16 || (kind == 11 && IsGunner(team, s));
    int code;
    if (kind == 4 || kind == 10 || kind == 11 || (team.teamClass == 4 && kind != 15 && team.spotted == 0))
        code = SOL_ACT_MOVE_SLOW;
    else if (kind == 15)
        code = SOL_ACT_MOVE_FAST;
    else if (team.threatenedDirections != 0)
        code = SOL_ACT_MOVE_SLOW;
    else if (reaction <= 1)
        code = SOL_ACT_MOVE_AVG;
    else
        code = SOL_ACT_MOVE_FAST;
    const int before = s.moveState;
    const bool started = FollowTeamRoute(s, code, fire, cover, target, targetTile);
    // Leaving a position, the soldiers set off one after another: the delay
    // grows with the team's index (not the soldier's place in it).
    if (kind != 15 && before == 5 && s.moveState == 2 &&
        COM_RollDice() < s.data.experience) {  // draw: the start delay
        ActionSlot& body = s.slots[kBodySlot];
        body.duration += 4 * team.id;
        if (team.leader != -1 && s.id == team.leader) body.duration += 4 * team.memberCount;
    }
    return started;
}

}  // namespace

bool IsMovingOrderKind(const BattleTeam& team) {
    const int k = team.orderedCommand.kind;
    return k == 10 || k == 13 || k == 15;
}

bool CheckStepStuck(BattleSoldier& s) {
    if (s.noProgress < kStuckSteps) return false;
    s.noProgress = kStuckSteps;
    return true;
}

bool ChooseMoveAction(BattleSoldier& s) {
    BattleTeam* team = SoldierTeam(s);
    if (team == nullptr) return false;

    // 1. The weapon slot keeps the soldier where it is while it aims, or
    // fires and loads a weapon that cannot be used on the move.
    const int weaponCode = s.slots[kWeaponActionSlot].code;
    const WeaponTypeRecord* weapon = SelectedWeaponType(s);
    const bool fixedWeapon = weapon == nullptr || (weapon->flagByte & 0x01) == 0;
    if (weaponCode == SOL_ACT_AIM || ((weaponCode == SOL_ACT_FIRE || weaponCode == SOL_ACT_LOAD) && fixedWeapon))
        return StartPostureChange(s, ChooseSoldierPosture(*team, s, kPostureHoldCode, s.tile, s.element));
    const bool reloading = weaponCode == SOL_ACT_RELOAD;

    // 2. A split-off soldier rejoins; 3. the ordered command.
    bool handled = false;
    bool started = RejoinOriginTeam(s, *team, &handled);
    if (!handled) started = FollowOrderedCommand(s, *team);

    // 4. A move interrupts the reload.
    if (reloading) {
        const int body = s.slots[kBodySlot].code;
        if (body != SOL_ACT_REST && body != SOL_ACT_PRONE && body != SOL_ACT_CROUCH && body != SOL_ACT_STAND)
            StartRestAction(s, kWeaponActionSlot);
    }
    return started;
}

bool FollowTeamRoute(BattleSoldier& s, int moveCode, bool firePosition, bool cover, BattleTeam* enemyTeam,
                     int enemyTile) {
    BattleTeam* teamPtr = SoldierTeam(s);
    if (teamPtr == nullptr) return false;
    BattleTeam& team = *teamPtr;
    const int kind = team.orderedCommand.kind;

    // 1. The loader keeps to the gunner once the team is at its route's end.
    if (IsLoader(team, s) && s.moraleState > 3 && TeamAtRouteEnd(team)) {
        BattleSoldier* gunner = TeamRole(team, team.gunner);
        if (gunner != nullptr && gunner != &s && FollowGunner(team, *gunner, s)) return true;
    }

    // 2. Bounding forward by halves.
    if (team.bounding >= team.memberCount / 2) {
        if (s.bounding != 0) StopBounding(team, s);
    } else {
        if ((kind == 13 || kind == 15) && s.bounding != 0) {
            if (BounderDone(team, s)) {
                StopBounding(team, s);
            } else if (s.moveState == 4 || s.moveState == 5) {
                // The bounder goes to its spot and waits there for the team.
                return StartMoveStep(s, moveCode);
            }
        }
        // Every soldier on the route rolls, one still flagged as bounding (its
        // order changed, or it has just stopped) too; the flag only keeps it
        // from being counted twice.
        if (s.moveState == 2 && !IsGunner(team, s) && s.kind != kKindCrewman) {
            if (COM_RollDice() < s.data.experience &&  // draw: whether the soldier bounds ahead
                AheadOfTeam(team, s) && SoldierElementDistance(team.tile, team.element, s.tile, s.element) > kBoundAheadDistance &&
                kind == 13) {
                SetStepTarget(s, s.tile, s.element);
                if (s.bounding == 0) ++team.bounding;
                s.bounding = 1;
                s.moveState = 4;
                return MoveToOwnSpot(s, moveCode, firePosition, cover, enemyTeam, enemyTile);
            }
        }
    }

    // 3. Moving to its own spot.
    if (s.moveState == 4) {
        if (SpotTaken(team, s) || s.closeEngagement != 0 || EngagedEnemyCloserThan(team, kShortRangeTeamDistance))
            return MoveToOwnSpot(s, moveCode, firePosition, cover, enemyTeam, enemyTile);
        if (AtRouteEnd(team, s, true) && SpotNearDestination(team, s)) {
            if (StartMoveStep(s, moveCode)) return true;
            return MoveToOwnSpot(s, moveCode, firePosition, cover, enemyTeam, enemyTile);
        }
    } else if (s.moveState == 5) {
        // 4. In position.
        if (s.closeEngagement != 0) return MoveToOwnSpot(s, moveCode, firePosition, cover, enemyTeam, enemyTile);
        if (AtRouteEnd(team, s, true) && SpotNearDestination(team, s)) {
            if (IsLoader(team, s) && s.statusCode == 8 && s.slots[kWeaponActionSlot].code != SOL_ACT_FIRE) {
                for (int k = 0; k < kMemberSlots; ++k) {
                    const BattleSoldier* m = MemberAt(team, k);
                    if (m == nullptr || m == &s || (m->statusCode != 4 && m->statusCode != 5)) continue;
                    s.moveState = 2;
                    SetStepTarget(s, m->tile, m->element);
                    break;
                }
            }
            return StartMoveStep(s, moveCode);
        }
    } else if ((AtRouteEnd(team, s, true) && SpotNearDestination(team, s)) || s.closeEngagement != 0) {
        // 5. At the route's end, or at close quarters: the own spot.
        SetStepTarget(s, team.destTile, team.destElement);
        return MoveToOwnSpot(s, moveCode, firePosition, cover, enemyTeam, enemyTile);
    }

    // 6. Along the route.
    AdvanceSoldierWaypoint(team, s);
    s.moveState = 2;
    return StartMoveStep(s, moveCode);
}

void AdvanceSoldierWaypoint(BattleTeam& team, BattleSoldier& s) {
    const int count = RouteCount(team);
    int i = SoldierIndex(s, team);
    // 1. Past a reached waypoint, or on to a nearer next one.
    if ((i != 0 || count > 0) && i <= count && IsTileOnMap(team.waypoints[i].tile)) {
        const Waypoint& w = team.waypoints[i];
        const int d = SoldierElementDistance(w.tile, w.element, s.tile, s.element);
        if (d <= (i == 0 ? kStartWaypointReach : kWaypointReach) && i < count) {
            ++i;
        } else if (i + 1 <= count && !WaypointFlagged(w) && IsTileOnMap(team.waypoints[i + 1].tile)) {
            const Waypoint& next = team.waypoints[i + 1];
            if (SoldierElementDistance(next.tile, next.element, s.tile, s.element) < d && IsTileOnMap(s.tile) &&
                GetStepCost(kFootClass, s.tile, next.tile, ElementOrCentre(s.element), ElementOrCentre(next.element)) > 0)
                ++i;
        }
    }
    // 2. The step target.
    if (i >= 1 && i <= count && IsTileOnMap(team.waypoints[i].tile)) {
        SetStepTarget(s, team.waypoints[i].tile, ElementOrCentre(team.waypoints[i].element));
    } else {
        SetStepTarget(s, team.destTile, team.destElement);
        i = std::clamp<int>(team.waypointIndex + 1, 0, count);
    }
    s.waypointIndex = static_cast<int16_t>(i);
}

bool MoveToOwnSpot(BattleSoldier& s, int moveCode, bool firePosition, bool cover, BattleTeam* enemyTeam,
                   int enemyTile) {
    BattleTeam* teamPtr = SoldierTeam(s);
    if (teamPtr == nullptr) return false;
    BattleTeam& team = *teamPtr;

    // 1. The enemy faced.
    BattleTeam* enemy = nullptr;
    if (IsInPlay(enemyTeam)) {
        enemy = enemyTeam;
    } else if (BattleTeam* engaged = NearestEngagedEnemy(team, nullptr); IsInPlay(engaged)) {
        enemy = engaged;
    } else if (BattleTeam* aimed = s.weaponState.targetTeam != -1
                                       ? FindTeam(s.weaponState.targetSide, s.weaponState.targetTeam)
                                       : nullptr;
               IsInPlay(aimed)) {
        enemy = aimed;
    }
    if (enemy != nullptr) enemyTile = enemy->tile;
    if (enemy == nullptr && (!IsTileOnMap(enemyTile) || enemyTile == s.tile)) {
        firePosition = cover = false;
        enemyTile = -1;
    }

    // 2. The loader keeps to the gunner.
    if (IsLoader(team, s) && s.moraleState > 3) {
        BattleSoldier* gunner = TeamRole(team, team.gunner);
        if (gunner != nullptr && gunner != &s) return FollowGunner(team, *gunner, s);
    }

    // 3. At close quarters: run.
    if (s.closeEngagement != 0) return StartMoveStep(s, SOL_ACT_MOVE_FAST);

    // 4. The spot near the step target.
    s.threatMask[0] = TeamThreatMask(team, enemy, false);
    s.closeEngagement = 0;
    PositionRequest q = SpotRequest(team, s, s.stepTargetTile, s.stepTargetElement);
    q.coverPref = cover;
    q.firePref = firePosition;
    q.crowdWeight = IsGunner(team, s) && s.statusCode != 8 ? 0 : s.data.experience;
    q.enemy = enemy;
    q.enemyTile = enemyTile;
    int tile = s.tile, element = s.element;
    const int value = ChooseBestPosition(q, &tile, &element);
    s.spotChoice = static_cast<int16_t>(std::clamp(value, -32768, 32767));
    if (value > 0) SetStepTarget(s, tile, element);

    // 5. Heading for a spot at the route's end.
    if ((s.tile != s.stepTargetTile || s.element != s.stepTargetElement) && AtRouteEnd(team, s, false))
        s.moveState = 4;

    // 6. The step.
    return StartMoveStep(s, s.nearestEnemy <= kRunFromEnemy ? SOL_ACT_MOVE_FAST : moveCode);
}

bool FollowGunner(BattleTeam& team, BattleSoldier& gunner, BattleSoldier& loader) {
    const int gunnerBody = gunner.slots[kBodySlot].code;
    int code = SOL_ACT_MOVE_AVG;
    if (gunnerBody == SOL_ACT_MOVE_FAST || team.orderedCommand.kind == 15) code = SOL_ACT_MOVE_FAST;
    else if (gunnerBody == SOL_ACT_MOVE_SLOW) code = SOL_ACT_MOVE_SLOW;

    if ((gunner.moveState == 2 && IsTileOnMap(gunner.stepTargetTile)) || !IsTileOnMap(gunner.tile)) {
        // The gunner walks the route (or has left the map): the same target.
        SetStepTarget(loader, gunner.stepTargetTile, gunner.stepTargetElement);
        loader.moveState = 2;
    } else {
        BattleTeam* target = gunner.weaponState.targetTeam != -1
                                 ? FindTeam(gunner.weaponState.targetSide, gunner.weaponState.targetTeam)
                                 : nullptr;
        loader.threatMask[0] = TeamThreatMask(team, target, false);
        if (SoldierElementDistance(loader.tile, loader.element, gunner.tile, gunner.element) > kLoaderReach ||
            (loader.moveState != 4 && loader.moveState != 5)) {
            PositionRequest q = SpotRequest(team, loader, gunner.tile, gunner.element);
            q.enemy = target;
            q.close = true;
            int tile = loader.tile, element = loader.element;
            int value = ChooseBestPosition(q, &tile, &element);
            if (value <= 0) {
                q.close = false;
                tile = loader.tile;
                element = loader.element;
                value = ChooseBestPosition(q, &tile, &element);
            }
            loader.moveState = 4;
            if (value > 0) SetStepTarget(loader, tile, element);
        }
    }
    return StartMoveStep(loader, code);
}
