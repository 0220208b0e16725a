#include "battle/ai/soldier/CrewAI.h"

#include <algorithm>
#include <climits>

#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/soldier/SoldierAI.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/StepCosts.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/StepCosts.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/Boarding.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"

namespace {

constexpr int kOutOfAction = 7;          // damage bits above this: abandoned, knocked out, burning
constexpr int kImmobile = 3;             // damage bits above this: immobilised as well
constexpr int kDefendOrder = 4;
constexpr int kSneakOrder = 10;
constexpr int kMoveOrder = 13;
constexpr int kMoveFastOrder = 15;
constexpr int kFireOrder = 14;
constexpr int kStandingOrder = 11;
constexpr int kReverse = 1;
constexpr int kStopAndTurn = 2;
constexpr int kStuckLimit = 5;
constexpr int kGiveUpLimit = 2;
constexpr int kNoTurn = 128;             // the kept turn before anything is kept
constexpr int kMarkPenalty = 16;
constexpr int kReverseArc = 20;          // facing units either side of the hull's rear
constexpr int kStopTurn = 20;            // a forward turn beyond this stops the vehicle first
constexpr int kBlockedRadio = 28766;

bool IsMoveKind(int kind) { return kind == kSneakOrder || kind == kMoveOrder || kind == kMoveFastOrder; }
int Mod8(int d) { return ((d % 8) + 8) % 8; }
// The bit of an octant; none for anything outside 0..7.
int DirectionBit(int d) { return d >= 0 && d <= 7 ? 1 << d : 0; }

const VehicleTypeRecord* TypeOf(const BattleVehicle& v) { return VehicleTypeOf(v); }

int MountCount(const BattleVehicle& v) { return std::min(VehicleMountCount(v), kMounts); }

// The crewman in a seat, null for an empty seat or an index outside the side.
BattleSoldier* SeatSoldier(const BattleVehicle& v, int seat) {
    return seat >= 0 && seat < kSeats ? FindSoldier(v.side, v.seats[seat]) : nullptr;
}

int WeaponAction(const BattleSoldier& s) { return s.slots[kWeaponActionSlot].code; }

// An able crewman aboard whose duty is the driver's (other than `except`).
bool HasActiveDriver(const BattleVehicle& v, const BattleSoldier* except = nullptr) {
    for (int seat = 0; seat < kSeats; ++seat) {
        const BattleSoldier* c = SeatSoldier(v, seat);
        if (c == nullptr || c == except || !IsSoldierAble(*c)) continue;
        if (GetCrewDuty(c, &v) == 1) return true;
    }
    return false;
}

// The driver's weapon action (action 18 turning the hull), -1 without one.
int DriverAction(const BattleVehicle& v) {
    for (int seat = 0; seat < kSeats; ++seat) {
        const BattleSoldier* c = SeatSoldier(v, seat);
        if (c != nullptr && IsSoldierAble(*c) && GetCrewDuty(c, &v) == 1) return WeaponAction(*c);
    }
    return -1;
}

const BattleSoldier* TeamGunner(const BattleTeam& team) {
    const BattleSoldier* g = FindSoldier(team.side, team.gunner);
    return g != nullptr && g->team == team.id ? g : nullptr;
}

// The team type's member count (its full strength); 0 for a row outside the table.
int FullStrength(const BattleTeam& team) {
    const int row = team.data.teamType;
    return row >= 0 && row < TeamTypeCount(team.side) ? TeamTypeAt(team.side, row).memberCount : 0;
}

// The team type's command class (0..20), the class the step-cost lookup reads;
// -1 (the foot column) for a row outside the table.
int StepCostClass(const BattleTeam& team) {
    const int row = team.data.teamType;
    return row >= 0 && row < TeamTypeCount(team.side) ? TeamTypeAt(team.side, row).commandClass : -1;
}

int CellThreat(const BattleTeam& team) {
    const ControlCell* cell = ControlCellOfTile(team.tile);
    if (cell == nullptr || (team.side != 0 && team.side != 1)) return 0;
    return cell->threat[team.side];
}

int Distance(int t1, int e1, int t2, int e2) {
    if (!IsTileOnMap(t1) || !IsTileOnMap(t2)) return 0;
    return GetElementDistance(t1, ElementOrCentre(e1), t2, ElementOrCentre(e2), false);
}

bool OnBridge(int tile, int element) {
    return IsTileOnMap(tile) && HasFlag(TileElementType(tile, ElementOrCentre(element)), kElemFlagBridge);
}

// The team's own choice of facing when nothing better is known: its
// preferred facing under a standing or defend order given with force, else
// its facing octant (facing units).
int TeamOwnFacing(const BattleTeam& team, bool* preferred) {
    const int issued = team.currentOrder.kind;
    if ((issued == kStandingOrder || issued == kDefendOrder) && team.forcedOrder != 0 && team.preferredFacing <= 7) {
        if (preferred != nullptr) *preferred = true;
        return team.preferredFacing * 16;
    }
    if (preferred != nullptr) *preferred = false;
    return (team.facing & 7) * 16;
}

// Stores a mount's wanted facing. The hull of a vehicle with a free turret
// is stored as it stands: confirming it through SetVehicleMountFacing would
// swing the turret's own facing by the whole hull turn at once (and again as
// the hull then turns step by step).
void ConfirmWantedFacing(BattleVehicle& v, int mount, int facing) {
    const VehicleTypeRecord* type = TypeOf(v);
    if (mount == 0 && type != nullptr && MountCount(v) > 1 && VehicleTurretMode(*type) != 1) {
        v.mount[0].desiredFacing = static_cast<int16_t>(facing & 127);
        return;
    }
    SetVehicleMountFacing(v, mount, facing & 127, true);
}

void StartWeaponSlot(BattleSoldier& s, int code, int duration, int tile, int element, int direction) {
    ActionSlot& a = s.slots[kWeaponActionSlot];
    a.code = code;
    a.elapsed = 0;
    a.duration = std::max(0, duration);  // a negative product becomes 0 (the slice makes it 1)
    a.targetTile = static_cast<int16_t>(tile);
    a.targetElement = static_cast<uint8_t>(ElementOrCentre(element));
    a.facing = static_cast<uint8_t>(direction & 7);
    ++a.changeCount;
}

// --- the driver -------------------------------------------------------------------------

// Step a: the drive target from the route. True when it changed.
bool UpdateDriveTarget(BattleSoldier& s, BattleTeam& team, BattleVehicle& v, bool routeDone) {
    int tile = v.driveTile, element = v.driveElement;
    const int count = std::clamp<int>(team.waypointCount, 0, kWaypoints);
    if (routeDone && v.stuckCounter == 0) {
        tile = team.destTile;
        element = team.destElement;
    } else if (s.waypointIndex >= 1 && s.waypointIndex <= count - 1) {
        if (team.waypointIndex >= s.waypointIndex)
            s.waypointIndex = static_cast<int16_t>(std::min<int>(team.waypointIndex + 1, count));
        // Waypoint 0 is the team's place, 1..count the route's points: the
        // catch-up may reach the last point (index count); an entry without a
        // tile leaves the target as it is.
        if (s.waypointIndex >= 0 && s.waypointIndex <= count && s.waypointIndex < kWaypoints &&
            IsTileOnMap(team.waypoints[s.waypointIndex].tile)) {
            tile = team.waypoints[s.waypointIndex].tile;
            element = team.waypoints[s.waypointIndex].element;
        }
    } else if (count == 0) {
        tile = team.destTile;
        element = team.destElement;
    }
    if (tile == v.driveTile && element == v.driveElement) return false;
    v.driveTile = static_cast<int16_t>(tile);
    v.driveElement = static_cast<uint8_t>(element);
    v.plannedFacing = -1;
    return true;
}

bool RunDriver(BattleSoldier& s, BattleTeam& team, BattleVehicle& v, const VehicleTypeRecord& type) {
    if (v.damage > kImmobile) return false;
    // a. The drive target.
    const bool routeDone = IsTeamRouteDone(team);
    UpdateDriveTarget(s, team, v, routeDone);
    // b. On the drive target.
    if (v.tile == v.driveTile && v.element == v.driveElement) {
        if (!routeDone && TeamSuppressionLevel(team) <= 1) return false;
        const bool started = LayGun(team, s, v, 0);
        v.speed = 0;
        v.movementState = 2;
        return started;
    }
    // c. A turret fixed to the hull: the hull is laid toward a known threat.
    if (MountCount(v) > 1 && VehicleTurretMode(type) == 1 && !IsMoveKind(team.orderedCommand.kind)) {
        const BattleSoldier* gunner = TeamGunner(team);
        const bool reloading = gunner != nullptr && WeaponAction(*gunner) == SOL_ACT_RELOAD;
        if (!reloading && v.threatValue > 0 && v.mount[1].aimTarget != -1) return LayGun(team, s, v, 0);
    }
    // d. A type that cannot move.
    if (VehicleMobility(type) == 0) return false;
    // e. Mode and facing toward the drive target.
    if (!IsTileOnMap(v.tile) || !IsTileOnMap(v.driveTile)) return false;
    int mode = VehicleDriveMode(team, Distance(v.tile, v.element, v.driveTile, v.driveElement));
    const int f = GetFacingBetween(v.tile, v.element, v.subX, v.subY, v.driveTile, v.driveElement, 8, 8);
    // f. Blocked: the step is planned anew once the tile ahead holds no other vehicle.
    if (v.blocked != 0 && v.plannedFacing != -1) {
        int t = v.tile, e = 5;
        if (StepInDirection(FacingToDirection(f), &t, &e, 0) == 1 && IsTileOnMap(t) &&
            ExcludeOwnFootprint(MapTileAt(t).vehicleMask, t, v.tile, v.element) == 0)
            v.plannedFacing = -1;
    }
    // g. A new step.
    const bool plannedNow = v.plannedFacing == -1;
    if (plannedNow) {
        ChooseDriveStep(v, f);
        const bool found = v.plannedFacing != -1;
        const bool onLast = v.nextTile == v.lastTile && v.nextElement == v.lastElement;
        if (found && v.blocked == 0 && !onLast) {
            v.stuckCounter = 0;
            v.giveUp = 0;
            v.plannedSerial = team.orderedCommand.serial;
        } else if (!found || v.blocked != 0) {
            ++v.stuckCounter;
        }
        if (v.stuckCounter > kStuckLimit) {
            if (v.giveUp > kGiveUpLimit) {
                v.stuckCounter = 0;
                v.giveUp = 0;
                ::EndTeamCurrentOrder(team, 3);
            } else {
                v.stuckCounter = 0;
                v.driveTile = v.tile;
                v.driveElement = v.element;
                v.speed = 0;
                v.blocked = 0;
                ++v.giveUp;
                ::EndTeamCurrentOrder(team, 14);
            }
        }
    } else if (v.plannedFacing == v.mount[0].facing) {
        // h. A kept step the hull faces already must still hold the vehicle.
        bool tooClose = false;
        int score = 100;
        const bool there = IsTileOnMap(v.nextTile) && v.nextElement < 16;
        const int d = there ? FacingToDirection(GetFacingBetween(v.tile, v.element, v.subX, v.subY, v.nextTile,
                                                                 v.nextElement, v.nextSubX, v.nextSubY))
                            : -1;
        if (d < 0 || d > 7 || !CanVehicleStandAt(v, v.nextTile, v.nextElement, d, &tooClose, &score)) {
            v.plannedFacing = -1;
            v.stepCost = 0;
        }
    }
    // i. No step.
    if (v.stepCost <= 0) {
        if (IsVehicleOnlyTeam(team) && IsMoveKind(team.currentOrder.kind) &&
            v.plannedSerial != team.orderedCommand.serial) {
            TeamRadioMessage(team, BattleText{kBlockedRadio, {}}, 3, 32);
            ::EndTeamCurrentOrder(team, 3);
        }
        v.plannedSerial = team.orderedCommand.serial;
        return false;
    }
    // j. Reverse toward a step behind.
    if (v.plannedFacing != v.mount[0].facing) {
        const int g = plannedNow ? f : v.plannedFacing;
        if (CanReverseToStep(v, mode, Distance(v.tile, v.element, team.destTile, team.destElement), g))
            mode = kReverse;
    }
    return DriveVehicle(s, v, mode);
}

}  // namespace

// --- the crew ---------------------------------------------------------------------------

// A gun crew walks beside its gun while the gun drives or turns; performing
// that action sets the crew down again. When the crewman doing it fell before
// it was performed, nobody ends the walk (the slice never performs a gun
// crew's body slot) and the crew could neither load nor serve: with no able
// crewman driving or turning, the crew is set down beside the gun at once.
static void EndOrphanedCrewWalk(const BattleTeam& team, BattleVehicle& v, const BattleSoldier& s) {
    if (!TeamHasVehicle(team) || s.slots[kBodySlot].code != SOL_ACT_MOVE_AVG) return;
    for (int seat = 0; seat < kSeats; ++seat) {
        const BattleSoldier* c = SeatSoldier(v, seat);
        if (c == nullptr || !IsSoldierAble(*c)) continue;
        const int code = WeaponAction(*c);
        if (code == SOL_ACT_DRIVE || code == kActVehicleTurn) return;
    }
    DismountVehicleCrew(v, 0, 0);
    DismountVehicleCrew(v, 1, 0);
}

bool ChooseCrewAction(BattleSoldier& s) {
    BattleTeam* team = SoldierTeam(s);
    if (team == nullptr) return false;
    BattleVehicle* v = TeamVehicle(*team);
    const VehicleTypeRecord* type = v != nullptr ? TypeOf(*v) : nullptr;
    if (v == nullptr || type == nullptr || v->damage > kOutOfAction) return false;
    EndOrphanedCrewWalk(*team, *v, s);
    const int duty = GetCrewDuty(&s, v);
    if (duty == 0 || duty == 2 || duty == 3) {
        // Crewmen whose turning would conflict with this one's.
        const int a = duty == 2 ? 0 : duty == 3 ? 0 : 2;
        const int b = duty == 2 ? 3 : duty == 3 ? 2 : 3;
        for (int seat = 0; seat < kSeats; ++seat) {
            const BattleSoldier* c = SeatSoldier(*v, seat);
            // A fallen crewman's slot keeps its last action: he turns nothing.
            if (c == nullptr || c == &s || !IsSoldierAble(*c) || WeaponAction(*c) != kActVehicleTurn) continue;
            const int other = GetCrewDuty(c, v);
            if (other == a || other == b) return false;
        }
        const int mounts = MountCount(*v);
        if (mounts > 1) return LayGun(*team, s, *v, 1);
        if (mounts != 1 || HasActiveDriver(*v, &s)) return false;  // the driver lays the hull
        // Laid only while standing on its next step (or without one).
        const bool standing = v->nextTile == -1 || (v->nextTile == v->tile && v->nextElement == v->element);
        return standing && LayGun(*team, s, *v, 0);
    }
    if (duty == 1) return RunDriver(s, *team, *v, *type);
    return false;
}

bool IsCrewSeatExposed(const BattleSoldier& s) {
    const BattleTeam* team = SoldierTeam(s);
    const BattleVehicle* v = team != nullptr ? TeamVehicle(*team) : nullptr;
    if (v == nullptr) return false;
    const int seat = FindCrewSeat(s, *v);
    return seat >= 0 && seat < kSeats && v->exposed[seat] != 0;
}

void UpdateCrewExposure(BattleSoldier& s) {
    BattleTeam* team = SoldierTeam(s);
    BattleVehicle* v = team != nullptr ? TeamVehicle(*team) : nullptr;
    const VehicleTypeRecord* type = v != nullptr ? TypeOf(*v) : nullptr;
    if (v == nullptr || type == nullptr) return;
    const int seat = FindCrewSeat(s, *v);
    if (seat < 0 || seat >= kSeats) return;
    uint8_t& exposed = v->exposed[seat];
    // 1. A gun's crew stands beside it.
    if (TeamHasVehicle(*team)) {
        exposed = 1;
        return;
    }
    // 2. One mount and no turret gun: an open vehicle.
    if (type->mountCount == 1 && !VehicleHasGunAt(*type, 1, 0)) {
        exposed = 1;
        return;
    }
    // 3. Defending or sneaking: inside.
    const int oc = team->orderedCommand.kind;
    if (oc == kDefendOrder || oc == kSneakOrder) {
        exposed = 0;
        return;
    }
    const int duty = GetCrewDuty(&s, v);
    // 4. The loader goes with the gunner's seat.
    if (duty == 3) {
        exposed = v->exposed[kSeatGunner];
        return;
    }
    // 5. Head out when it is quiet.
    if (duty == 2) {
        if (s.suppression != 1) {
            exposed = 0;
            return;
        }
    } else {
        if (CellThreat(*team) > 20 || s.suppression != 1) {
            exposed = 0;
            return;
        }
        if (duty == 1 && v->movementState != 2 && oc != kFireOrder) {
            exposed = 1;
            return;
        }
        if (duty == 0 && v->exposed[kSeatDriver] != 0 && oc != kFireOrder) {
            exposed = 1;
            return;
        }
    }
    // 6. By the first weapon carried: a gun worked from outside, or on an open mount.
    exposed = 0;
    for (int slot = 0; slot < 3; ++slot) {
        if (s.weapons[slot] == -1) continue;
        const WeaponInstance* w = FindWeaponInstance(s.weapons[slot]);
        if (w != nullptr && w->vehicle != -1 && w->mount < kMounts && w->mount < type->mountCount &&
            w->gun < kGunPlaces &&
            (VehicleGunWorkedFromOutside(*type, w->mount, w->gun) || !VehicleMountClosed(*type, w->mount)))
            exposed = 1;
        break;
    }
}

// --- laying the guns --------------------------------------------------------------------

bool LayGun(BattleTeam& team, BattleSoldier& s, BattleVehicle& v, int mount) {
    const VehicleTypeRecord* type = TypeOf(v);
    if (type == nullptr || mount < 0 || mount >= MountCount(v) || VehicleMountKind(*type, mount) != 2) return false;
    const bool freeTurret = MountCount(v) > 1 && VehicleTurretMode(*type) == 2;
    if (mount == 0 && (v.damage & kDamageImmobilised) != 0) return false;
    int wanted = -1;
    if (mount == 0 && freeTurret) {
        // The hull of a turreted vehicle: not while the gunner works the gun,
        // nor while the turret still turns toward a target.
        const BattleSoldier* gunner = TeamGunner(team);
        const int g = gunner != nullptr ? WeaponAction(*gunner) : -1;
        if (g == SOL_ACT_AIM || g == SOL_ACT_FIRE || g == SOL_ACT_LOAD || g == SOL_ACT_RELOAD) return false;
        const bool turretThere = v.mount[1].facing == v.mount[1].desiredFacing;
        if (!turretThere && v.mount[1].aimTarget != -1) return false;
        if (v.threatFacing >= 0) wanted = v.threatFacing;
        else if (team.currentOrder.kind == kFireOrder && v.mount[0].aimTarget >= 0) wanted = v.mount[0].aimTarget;
        else wanted = TeamOwnFacing(team, nullptr);
    } else {
        const bool turret = mount == 1;
        const TeamOrder& oc = team.orderedCommand;
        bool preferred = false;
        const int own = TeamOwnFacing(team, &preferred);
        if (v.mount[mount].aimTarget >= 0) {
            wanted = v.mount[mount].aimTarget;
        } else if (v.mount[1].aimTarget >= 0) {
            wanted = v.mount[1].aimTarget;
        } else if (oc.kind == kFireOrder && IsTileOnMap(oc.tile) && IsTileOnMap(v.tile)) {
            wanted = GetFacingBetween(v.tile, v.element, v.subX, v.subY, oc.tile, oc.element, 8, 8);
        } else if (v.threatFacing >= 0) {
            wanted = v.threatFacing;
        } else if (turret && v.plannedFacing >= 0) {
            wanted = v.movementState == 1 ? OppositeFacing(v.plannedFacing & 127) : v.plannedFacing;
        } else if (preferred) {
            wanted = own;
        } else if (const int centre = GetMaskCentreDirection(team.threatenedDirections, team.side); centre <= 7) {
            wanted = centre * 16;
        } else if (const BattleTeam* target = turret ? GetTeamTarget(team) : nullptr;
                   target != nullptr && IsTileOnMap(target->tile) && IsTileOnMap(v.tile)) {
            wanted = GetFacingBetween(v.tile, v.element, v.subX, v.subY, target->tile, target->element, 8, 8);
        } else {
            wanted = own;
        }
    }
    v.mount[mount].desiredFacing = static_cast<int16_t>(wanted & 127);
    return StartRotateAction(s, v, mount);
}

bool StartRotateAction(BattleSoldier& s, BattleVehicle& v, int mount) {
    const VehicleTypeRecord* type = TypeOf(v);
    BattleTeam* team = VehicleOwner(v);
    if (type == nullptr || team == nullptr || mount < 0 || mount >= MountCount(v)) return false;
    const int mounts = MountCount(v);
    // 1. The hull of a turreted vehicle keeps still while the gunner aims, turns or fires.
    if (mount == 0 && mounts > 1) {
        const BattleSoldier* gunner = TeamGunner(*team);
        const int g = gunner != nullptr ? WeaponAction(*gunner) : -1;
        if (g == SOL_ACT_AIM || g == SOL_ACT_FIRE || g == kActVehicleTurn) return false;
    }
    // 2. What is left to turn.
    VehicleMountState& hull = v.mount[0];
    int next = 0;
    const int rh = std::min(StepFacingToward(hull.facing & 127, hull.desiredFacing & 127, &next), 8);
    int r = rh;
    if (mount == 1) {
        VehicleMountState& turret = v.mount[1];
        int from = turret.facing & 127;
        if (rh > 0 && DriverAction(v) == kActVehicleTurn)
            from = AddFacing(from, rh, IsClockwiseTurn(hull.facing & 127, hull.desiredFacing & 127)) & 127;
        r = std::min(StepFacingToward(from, turret.desiredFacing & 127, &next), 8);
        if (r == 0) return false;
    }
    // 3. The turn.
    VehicleMountState& m = v.mount[mount];
    if ((m.facing & 127) == (m.desiredFacing & 127)) return false;
    int duration = VehicleMountTraverseTime(*type, mount) * std::min(r, 8) / 8;
    if (mount == 0 && v.speed > 0) duration = std::max(rh / 2, 1);
    const bool gun = TeamHasVehicle(*team);
    if (gun) {
        if (r < 6) duration = 3 * r;
        if (!HasActiveDriver(v)) duration *= 2;
    }
    StartWeaponSlot(s, kActVehicleTurn, duration, v.tile, v.element, FacingToDirection(m.desiredFacing & 127));
    ConfirmWantedFacing(v, mount, m.desiredFacing);
    if (gun) DismountVehicleCrew(v, 2, s.slots[kWeaponActionSlot].duration);
    // 4. A step planned for an older order is planned again.
    if (v.plannedSerial != team->orderedCommand.serial) v.plannedFacing = -1;
    return true;
}

// --- driving ----------------------------------------------------------------------------

int VehicleDriveMode(const BattleTeam& team, int distance) {
    if (TeamHasVehicle(team)) {
        if (team.firepower > 256) return 3;
        if (team.firepower >= 103) return 4;
        return 5;
    }
    const int oc = team.orderedCommand.kind;
    if (distance > 7 && (oc == 2 || oc == 15 || oc == 16)) return 5;
    if (distance > 3 && oc != kSneakOrder) return 4;
    return 3;
}

bool CanReverseToStep(const BattleVehicle& v, int mode, int distance, int facing) {
    const BattleTeam* team = VehicleOwner(v);
    if (team == nullptr) return false;
    const int rear = OppositeFacing(v.mount[0].facing & 127);
    if (mode == 4 && distance > 48 && (team->spottedDirections & DirectionBit(FacingToDirection(rear))) == 0)
        return false;
    if (mode == 5 && distance > 24) return false;
    if ((v.threatMask[0] & DirectionBit(FacingToDirection(facing & 127))) != 0) return false;
    int next = 0;
    return StepFacingToward(rear, facing & 127, &next) <= kReverseArc;
}

bool DriveVehicle(BattleSoldier& s, BattleVehicle& v, int mode) {
    BattleTeam* team = VehicleOwner(v);
    if (team == nullptr || v.plannedFacing < 0) return false;
    const int planned = v.plannedFacing & 127;
    VehicleMountState& hull = v.mount[0];
    int next = 0;
    bool stop = false;
    if (mode == kReverse) {
        if (v.movementState == 1 || v.movementState == 2) {
            hull.desiredFacing = static_cast<int16_t>(OppositeFacing(planned));
            if (team->waypointIndex >= team->waypointCount - 1) ReverseOrderFacing(team->boundOrder);
            const int d = FacingToDirection(planned);
            const int p = team->preferredFacing;
            if (p <= 7 && (p == d || p == Mod8(d + 1) || p == Mod8(d - 1))) {
                const int reversed = Mod8(d + 4);
                team->facing = static_cast<uint8_t>(reversed);
                team->preferredFacing = static_cast<uint8_t>(reversed);
                SetCommandTeamFacing(team->commandTeam, reversed, false);
            }
            if ((hull.facing & 127) != (hull.desiredFacing & 127)) return StartRotateAction(s, v, 0);
            return StartDriveAction(s, v, kReverse);
        }
        stop = true;
    } else if (mode == kStopAndTurn) {
        hull.desiredFacing = static_cast<int16_t>(planned);
        v.speed = 0;
        v.movementState = 2;
        return StartRotateAction(s, v, 0);
    } else {
        hull.desiredFacing = static_cast<int16_t>(planned);
        if (v.movementState == 1) {
            stop = true;
        } else {
            const int left = StepFacingToward(hull.facing & 127, planned, &next);
            if (left == 0) return StartDriveAction(s, v, mode);
            if (left > kStopTurn) {
                v.speed = 0;
                v.movementState = 2;
            }
            return StartRotateAction(s, v, 0);
        }
    }
    if (stop) {
        v.speed = 0;
        v.movementState = 2;
        StartRestAction(s, kWeaponActionSlot);
    }
    return true;
}

bool StartDriveAction(BattleSoldier& s, BattleVehicle& v, int mode) {
    BattleTeam* team = VehicleOwner(v);
    const VehicleTypeRecord* type = TypeOf(v);
    if (team == nullptr || type == nullptr) return false;
    // The position counts its sub-element offsets: a step may end inside the same element.
    if (v.nextTile == v.tile && v.nextElement == v.element && v.nextSubX == v.subX && v.nextSubY == v.subY) return false;
    const int direction = FacingToDirection(v.mount[0].desiredFacing & 127);
    ActionSlot& a = s.slots[kWeaponActionSlot];
    const bool same = a.code == SOL_ACT_DRIVE && a.targetTile == v.nextTile && a.targetElement == v.nextElement &&
                      a.facing == direction;
    if (!same) {
        int64_t c = v.stepCost;
        const bool gun = TeamHasVehicle(*team);
        if (gun) {
            c += c * team->averageFatigue / 128;
            // No men, no division: the full strength term is left out.
            if (team->memberCount > 0) c = c * FullStrength(*team) / team->memberCount;
            c = c * (team->firepower + 256) / 512;
        } else if (mode == kReverse && v.speed > VehicleMobility(*type)) {
            c *= 2;
        }
        c = std::clamp<int64_t>(c, 0, INT32_MAX);
        StartWeaponSlot(s, SOL_ACT_DRIVE, static_cast<int>(c), v.nextTile, v.nextElement, direction);
        v.movementState = mode;
        if (gun) DismountVehicleCrew(v, 2, static_cast<int>(c));
    }
    if (v.plannedSerial != team->orderedCommand.serial) v.plannedFacing = -1;
    return true;
}

void ProbeVehicleDetours(BattleVehicle& v, int octant, bool clockwise, bool* clockwiseOpen, bool* counterOpen) {
    *clockwiseOpen = *counterOpen = false;
    const BattleTeam* team = VehicleOwner(v);
    if (team == nullptr || !IsTileOnMap(v.tile)) return;
    const int stepClass = StepCostClass(*team);
    int cost[2] = {0, 0};
    bool open[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        const int d = Mod8(octant + (side == 0 ? 1 : -1));
        int t = v.tile, e = 5;
        if (StepInDirection(d, &t, &e, 0) != 1 || !IsTileOnMap(t) || t == v.tile) continue;
        cost[side] = GetStepCost(stepClass, v.tile, t, ElementOrCentre(v.element), 5);
        if (cost[side] <= 0) continue;
        bool tooClose = false;
        int score = 100;
        if (!CanVehicleStandAt(v, t, 5, d, &tooClose, &score)) continue;
        if (!IsTileOnMap(v.driveTile) || GetStepCost(stepClass, t, v.driveTile, 5, ElementOrCentre(v.driveElement)) <= 0)
            continue;
        open[side] = true;
    }
    // The counter-clockwise side must cost no more, unless the clockwise side has no cost.
    if (open[1] && cost[0] > 0 && cost[1] > cost[0]) open[1] = false;
    if (open[0] && open[1]) {
        if (clockwise) open[0] = false;
        else open[1] = false;
    }
    *clockwiseOpen = open[0];
    *counterOpen = open[1];
}

void ChooseDriveStep(BattleVehicle& v, int f) {
    f &= 127;
    // 1. Set-up.
    int keptTurn = kNoTurn;
    bool kept = false, keptMarked = false;
    v.stepCost = 0;
    v.plannedFacing = static_cast<int16_t>(f);
    int d = FacingToDirection(f);
    const int f0 = d;
    int sense = IsClockwiseTurn(v.mount[0].facing & 127, f) ? 1 : -1;
    bool cwOpen = false, ccwOpen = false;
    ProbeVehicleDetours(v, d, sense == 1, &cwOpen, &ccwOpen);
    if (v.stuckCounter > 0) cwOpen = ccwOpen = false;
    const bool detour = cwOpen || ccwOpen;
    v.blocked = 0;
    if (!IsTileOnMap(v.tile)) {
        v.plannedFacing = -1;
        return;
    }
    const int px = v.subX, py = v.subY;
    // 2. Seven probes.
    for (int n = 1; n <= 7; ++n) {
        bool tooClose = false;
        int ct = v.tile, ce = ElementOrCentre(v.element);
        if (StepInDirection(d, &ct, &ce, 1) == 1 && IsTileOnMap(ct)) {
            // a. The step's cost, and an alternative element across a bridge.
            int at = ct, ae = ce;
            int32_t cost = VehicleStepCost(v, ct, ce, d, &tooClose, &at, &ae);
            bool alternative = false;
            if (at != ct || ae != ce) {
                if (OnBridge(v.driveTile, v.driveElement) || OnBridge(v.tile, v.element)) {
                    cost = 0;
                } else if (Distance(at, ae, v.driveTile, v.driveElement) < Distance(ct, ce, v.driveTile, v.driveElement)) {
                    ct = at;
                    ce = ae;
                    alternative = true;
                } else {
                    cost = 0;
                }
            }
            // b. A candidate; not back onto the last step while not stuck.
            const bool isTarget = ct == v.driveTile && ce == v.driveElement;
            const bool isLast = ct == v.lastTile && ce == v.lastElement;
            if (cost > 0 && (v.stuckCounter != 0 || !isLast || isTarget)) {
                // c. The step point, its facing and length.
                int pt = ct, pe = ce, pox = 8, poy = 8, stepFacing = f;
                float length = 0.0f;
                if (!alternative && d == f0) {
                    length = std::min(GetExactDistance(v.tile, v.element, px, py, v.driveTile, v.driveElement, 8, 8, false), 2.0f);
                    GetPointAlongLineFine(v.tile, v.element, px, py, v.driveTile, v.driveElement, 8, 8, length, &pt, &pe, &pox, &poy);
                    stepFacing = f;
                } else if (!alternative) {
                    stepFacing = GetFacingBetween(v.tile, v.element, px, py, ct, ce, 8, 8);
                    length = GetExactDistance(v.tile, v.element, px, py, ct, ce, 8, 8, false);
                    GetPointAlongLineFine(v.tile, v.element, px, py, ct, ce, 8, 8, length, &pt, &pe, &pox, &poy);
                } else {
                    stepFacing = d == f0 ? f : GetFacingBetween(v.tile, v.element, px, py, ct, ce, 8, 8);
                    const int span = ScanBridgeAlongFacing(v.tile, v.element, stepFacing, false);
                    length = static_cast<float>(span);
                    if (span > 0) {
                        GetPointAlongLineFine(v.tile, v.element, px, py, v.driveTile, v.driveElement, 8, 8, length, &pt,
                                              &pe, &pox, &poy);
                    } else {
                        pt = ct;
                        pe = ce;
                        pox = poy = 8;
                        stepFacing = d * 16;
                    }
                }
                bool ignored = false;
                if (!IsTileOnMap(pt) || pe < 0 || pe > 15 || VehicleStepCost(v, pt, pe, d, &ignored, nullptr, nullptr) == 0) {
                    pt = v.tile;
                    pe = ElementOrCentre(v.element);
                    StepInDirection(d, &pt, &pe, 1);
                    pox = poy = 5;
                    stepFacing = GetFacingBetween(v.tile, v.element, px, py, pt, pe, 5, 5);
                    length = GetExactDistance(v.tile, v.element, px, py, pt, pe, 5, 5, false);
                }
                // d. The turn, and rough ground (breakdown or bog values) marked.
                int unused = 0;
                const int turn = StepFacingToward(stepFacing & 127, f, &unused);
                const MapElementType& ground = TileElementType(pt, pe);
                const bool marked = ElementBreakdownValue(ground) > 0 || ElementBogValue(ground) > 0;
                // e. Kept by the smaller turn.
                bool keep = false;
                if (!kept) keep = true;
                else if (marked) keep = turn + kMarkPenalty < keptTurn;
                else keep = turn < keptTurn || (keptMarked && turn <= kMarkPenalty);
                if (keep) {
                    kept = true;
                    v.nextTile = static_cast<int16_t>(pt);
                    v.nextElement = static_cast<uint8_t>(pe);
                    v.nextSubX = static_cast<uint8_t>(pox);
                    v.nextSubY = static_cast<uint8_t>(poy);
                    v.stepCost = std::max(static_cast<int32_t>(static_cast<double>(cost) * length / 2.0), 1);
                    v.plannedFacing = static_cast<int16_t>(stepFacing & 127);
                    keptTurn = turn;
                    keptMarked = marked;
                    v.alternative = alternative ? 1 : 0;
                }
            }
        }
        // f. Blocked by another vehicle.
        v.blocked = (!kept && tooClose) ? 1 : 0;
        // g. The next direction.
        if (!detour || (!kept && v.stuckCounter > 0)) {
            d = Mod8(d + sense * n);
            sense = -sense;
            if (n == 4 && !kept) ++v.stuckCounter;
        } else {
            d = Mod8(d + (cwOpen ? 1 : -1));
            if (n == 3 && !kept) ++v.stuckCounter;
        }
    }
    // 3. Nothing found.
    if (v.stepCost == 0) v.plannedFacing = -1;
}
