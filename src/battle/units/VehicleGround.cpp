/*
 * Answers where a vehicle may go and stand, and works out what the ground there does for it. The
 * element test feeds the footprint step, which the stand test runs for the vehicle's own element
 * and its eight neighbours while measuring the distance to other vehicles. Protection counts
 * neighbouring cover only where the stand test passes. The placement update stores that
 * protection, then the slope heights and the crew's places, so the vehicle's tile, element and
 * hull facing must be set before it is called.
 */
#include "battle/units/VehicleGround.h"

#include <algorithm>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/units/Boarding.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"

namespace {
// Element flags the vehicle rules read: the first flag byte's 0x04 (raised
// ground), 0x08 (building), 0x10 (sunken ground) and 0x80 (bridge), and the
// second byte's 0x01 and 0x02 (special ground).
constexpr uint32_t kRaised = 1u << 2;
constexpr uint32_t kBuildingFlag = 1u << 3;
constexpr uint32_t kSunken = 1u << 4;
constexpr uint32_t kBridgeFlag = 1u << 7;
constexpr uint32_t kSpecialA = 1u << 8;
constexpr uint32_t kSpecialB = 1u << 9;

// One element step on a copy; true (and the copy moved) only for a full step.
bool Step(int d, int* tile, int* element) {
    int t = *tile, e = *element;
    if (StepInDirection(d, &t, &e, 1) != 1) return false;
    *tile = t;
    *element = e;
    return true;
}

// Neither this nor ElementIdAt checks the tile, so callers must have tested it or reached it by a
// successful step.
const MapElementType& TypeAt(int tile, int element) { return TileElementType(tile, ElementOrCentre(element)); }
int ElementIdAt(int tile, int element) { return MapTileAt(tile).elementId[ElementOrCentre(element)]; }

int MobilityColumn(const BattleVehicle& v) {
    const VehicleTypeRecord* t = VehicleTypeOf(v);
    return t == nullptr ? 0 : std::min<int>(t->mobilityColumn, 4);
}

// What the ground tests read of the vehicle, looked up once for the many
// element tests of one footprint or stand check.
struct GroundVehicle {
    explicit GroundVehicle(const BattleVehicle& vehicle)
        : v(vehicle), owner(VehicleOwner(vehicle)), mobility(MobilityColumn(vehicle)) {}
    // Looked up on first use and then kept, with -1 for not yet known, because a plain element
    // test does not need the size.
    int Size() const { return size != -1 ? size : (size = VehicleSize(v)); }
    bool Gun() const { return owner != nullptr && TeamHasVehicle(*owner); }
    const BattleVehicle& v;
    const BattleTeam* owner;
    int mobility;
    mutable int size = -1;
};

// With lenient 0, a class cost of 0 bars the element unless it is a bridge. With lenient 1 the
// cost is ignored and an element flagged both raised and building is barred. The second special
// ground then bars an owner that passes TeamHasVehicle unless its class is 13, 16 or 19; a vehicle
// without an owner passes.
bool EnterElement(const GroundVehicle& g, int tile, int element, int lenient) {
    if (!IsTileOnMap(tile)) return false;
    const MapElementType& type = TypeAt(tile, element);
    if (lenient == 1 && HasFlag(type, kRaised) && HasFlag(type, kBuildingFlag)) return false;
    if (type.classCost[g.mobility] == 0 && lenient == 0 && !HasFlag(type, kBridgeFlag)) return false;
    if (HasFlag(type, kSpecialB)) {
        const BattleTeam* t = g.owner;
        if (t != nullptr && TeamHasVehicle(*t) && t->teamClass != 13 && t->teamClass != 16 && t->teamClass != 19) return false;
    }
    return true;
}

bool FootprintStep(const GroundVehicle& g, int tile, int element, int direction, int octant, int* score) {
    if (direction < 0 || direction > 7) return EnterElement(g, tile, element, 1);
    int t = tile, e = ElementOrCentre(element);
    if (!Step(direction, &t, &e)) {
        // Where no full step is possible, the direction is accepted only on the team's destination
        // tile with an exit there, and for order kinds 10, 13 and 15 only once the route is done.
        const BattleTeam* team = g.owner;
        if (team == nullptr || tile != team->destTile || !CanTeamExitAt(*team, tile)) return false;
        const int oc = team->orderedCommand.kind;
        if ((oc == 10 || oc == 13 || oc == 15) && !OrderServices().IsTeamRouteDone(*team)) return false;
        return true;
    }
    const int size = g.Size();
    const bool gun = g.Gun();
    // Axial means along the hull, so octant 2 gives directions 2 and 6. From size 2 up, the first
    // element there is tested leniently unless it is a bridge end.
    const bool axial = direction == octant || direction == (octant + 4) % 8;
    const int lenient = axial && size >= 2 && ElementIdAt(t, e) != kElementBridgeEnd ? 1 : 0;
    const bool first = EnterElement(g, t, e, lenient);
    if (axial || gun) {
        int steps = size > 2 ? 2 : size > 1 ? 1 : 0;
        int t2 = t, e2 = e;
        // Size 2 looks one element further and size 3 two. A barred one costs 20, so two of them
        // take the score from 100 to 60, but only a gun is refused for it.
        for (int i = 0; i < steps; ++i) {
            if (!Step(direction, &t2, &e2)) return false;
            if (!EnterElement(g, t2, e2, 0)) {
                *score -= 20;
                if (gun) return false;
            }
        }
    } else if (size > 1) {
        // Off the axis the walk follows the hull's flank. With octant 0, directions 7 and 1 go on
        // toward 0, directions 5 and 3 toward 4, and 2 and 6 look no further. A barred element
        // here only costs 10.
        const int left = (octant + 7) % 8, right = (octant + 1) % 8;
        const int rear = (octant + 4) % 8, rearLeft = (rear + 1) % 8, rearRight = (rear + 7) % 8;
        int along = -1;
        if (direction == left || direction == right) along = octant;
        else if (direction == rearLeft || direction == rearRight) along = rear;
        if (along != -1) {
            int t2 = t, e2 = e;
            for (int i = 0; i < (size > 2 ? 2 : 1); ++i) {
                if (!Step(along, &t2, &e2)) return false;
                if (!EnterElement(g, t2, e2, 0)) *score -= 10;
            }
        }
    }
    return first;
}
}  // namespace

// The mask keeps the facing within 0 to 127, so 130 is read as 2.
int HullOctant(const BattleVehicle& v) { return FacingToDirection(v.mount[0].facing & 127); }

bool CanVehicleEnterElement(const BattleVehicle& v, int tile, int element, int lenient) {
    return EnterElement(GroundVehicle(v), tile, element, lenient);
}

// Tests the second element in the direction, not the next one; if either step fails the answer is
// false.
bool IsElementAheadFlagged(const BattleVehicle& v, int direction, int mode) {
    if (mode == 2 || direction < 0 || direction >= 8 || !IsTileOnMap(v.tile)) return false;
    int t = v.tile, e = ElementOrCentre(v.element);
    if (!Step(direction, &t, &e) || !Step(direction, &t, &e)) return false;
    return HasFlag(TypeAt(t, e), kRaised);
}

bool CheckVehicleFootprintStep(const BattleVehicle& v, int tile, int element, int direction, int octant, int* score) {
    return FootprintStep(GroundVehicle(v), tile, element, direction, octant, score);
}

namespace {
bool StandTest(BattleVehicle& v, int tile, int element, int octant, bool* tooCloseOut, int* scoreOut, bool shortcut) {
    bool tooClose = false;
    int score = 100;
    if (tooCloseOut != nullptr) *tooCloseOut = false;
    if (scoreOut != nullptr) *scoreOut = 100;
    if (shortcut && v.tile == tile && v.element == element && HullOctant(v) == octant) return true;
    if (!IsTileOnMap(tile)) return false;
    element = ElementOrCentre(element);
    // The vehicle's own mark is lifted for the test (never during the cache build).
    const bool lift = !InCacheRebuild() && IsTileOnMap(v.tile) && v.element < 16 &&
                      (MapTileAt(v.tile).vehicleMask >> v.element) & 1;
    // No return may be added between here and the matching AddElementOccupant, or the vehicle's
    // mark would stay off the map. That is why a failed probe leaves the loop through break.
    if (lift) RemoveElementOccupant(v.tile, v.element, 3);
    bool ok = true;
    const GroundVehicle ground(v);
    const int ownSize = ground.Size();
    const bool placed = IsTileOnMap(v.tile) && v.element < 16;
    for (int probe = 0; probe < 9 && ok; ++probe) {
        // Probe 0 gives 8, which tests the element itself; probes 1 to 8 give directions 0 to 7.
        const int d = probe == 0 ? 8 : probe - 1;
        ok = FootprintStep(ground, tile, element, d, octant, &score);
        if (!ok) break;
        int t = tile, e = element;
        if (d < 8 && StepInDirection(d, &t, &e, 0) != 1) continue;
        if (MapTileAt(t).vehicleMask == 0) continue;
        for (int side = 0; side < kSides; ++side)
            for (const BattleVehicle& o : CurrentBattleUnits().sides[side].vehicles) {
                if (&o == &v || o.tile != t || o.element > 15) continue;
                const int distance = GetElementDistance(tile, element, o.tile, o.element, false);
                // Sizes 2 and 3 need a distance of at least 10, so 9 is too close.
                if (distance >= 2 * (ownSize + VehicleSize(o))) continue;
                // A vehicle already on the map is refused only for coming nearer, so crowded
                // vehicles can still move apart. With two of size 2 at a distance of 5, a place at
                // 6 passes and one at 4 does not.
                if (placed && distance >= GetElementDistance(v.tile, v.element, o.tile, o.element, false)) continue;
                tooClose = true;
            }
    }
    if (lift) AddElementOccupant(v.tile, v.element, 3, v.side);
    if (tooCloseOut != nullptr) *tooCloseOut = tooClose;
    if (scoreOut != nullptr) *scoreOut = score;
    return ok && !tooClose;
}
}  // namespace

bool CanVehicleStandAt(BattleVehicle& v, int tile, int element, int octant, bool* tooClose, int* score) {
    return StandTest(v, tile, element, octant, tooClose, score, true);
}

bool CanWreckLieAt(BattleVehicle& v, int tile, int element, int octant) {
    return StandTest(v, tile, element, octant, nullptr, nullptr, false);
}

bool IsVehicleWaypointDone(BattleVehicle& v, int index) {
    const BattleTeam* team = VehicleOwner(v);
    if (team == nullptr || index < 0 || index >= kWaypoints) return false;
    const Waypoint& w = team->waypoints[index];
    if (!IsTileOnMap(w.tile) || !IsTileOnMap(team->tile)) return false;
    const int d = GetElementDistance(w.tile, ElementOrCentre(w.element), team->tile, ElementOrCentre(team->element), false);
    // A waypoint the vehicle can stand on must be reached exactly. A blocked one is done within 9,
    // so a distance of 7 is enough. The distance runs from the team's place, not the vehicle's.
    if (CanVehicleStandAt(v, w.tile, w.element, HullOctant(v), nullptr, nullptr)) return d == 0;
    return d <= 9;
}

// Raises the outputs to the best cover among three neighbours: for direction 0 these are 0, 7 and
// 1. Callers must set starting values first, and A and B may come from different neighbours.
void GetNeighbourCoverToward(int elementType, int direction, int tile, int element, int* outA, int* outB) {
    for (int d : {direction, (direction + 7) % 8, (direction + 1) % 8}) {
        int t = tile, e = ElementOrCentre(element);
        if (!Step(d, &t, &e)) continue;
        int a = 0, b = 0;
        GetNeighbourProtection(elementType, ElementIdAt(t, e), 1, &a, &b);
        *outA = std::max(*outA, a);
        *outB = std::max(*outB, b);
    }
}

void ComputeVehicleProtection(BattleVehicle& v, int tile, int element, int direction, int* outA, int* outB) {
    *outA = 1;
    *outB = 0;
    if (!IsTileOnMap(tile)) return;
    element = ElementOrCentre(element);
    const MapElementType& own = TypeAt(tile, element);
    if (direction == 8) {
        *outA = own.lastProtection != 0 ? 476 : 0;
        *outB = own.lastProtection;
        return;
    }
    if (HasFlag(own, kRaised)) return;
    if (direction < 0 || direction > 7) return;
    int a = 1, b = 0;
    const BattleTeam* team = VehicleOwner(v);
    const bool crewInside = team != nullptr && IsVehicleOnlyTeam(*team);
    const int hull = HullOctant(v);
    // The place must fit both the hull octant and the team's facing. Otherwise a and b stay at 1
    // and 0, and only the speed and special-ground changes below apply.
    if (CanVehicleStandAt(v, tile, element, hull, nullptr, nullptr) &&
        (team == nullptr || CanVehicleStandAt(v, tile, element, team->facing & 7, nullptr, nullptr))) {
        int t = tile, e = element;
        if (crewInside) {
            // With the crew inside, cover is taken from the edge of the hull: two elements out
            // along the axis for size 3, one otherwise. A failed step leaves the place unchanged.
            Step(direction, &t, &e);
            if (VehicleSize(v) > 2 && (direction == hull || direction == (hull + 4) % 8)) Step(direction, &t, &e);
            GetNeighbourCoverToward(ElementIdAt(t, e), direction, t, e, &a, &b);
        } else if (Step(direction, &t, &e)) {
            int na = 0, nb = 0;
            GetNeighbourProtection(ElementIdAt(tile, element), ElementIdAt(t, e), 1, &na, &nb);
            a = std::max(a, na);
            b = std::max(b, nb);
        }
        // One element further on, the cover toward the fire again.
        if (Step(direction, &t, &e)) {
            GetNeighbourCoverToward(ElementIdAt(t, e), direction, t, e, &a, &b);
            for (int share : {3, 2}) {
                // This reads the protection already stored in the vehicle, not the value being
                // built. A stored 300 lets the three-quarter share run and stops before the half
                // share. Cover of 400 counts as 300 in the first and 200 in the second, while B is
                // not reduced.
                if (v.protectionA[direction] >= (share == 3 ? 350 : 250)) break;
                int nt = t, ne = e;
                if (!Step(direction, &nt, &ne)) break;
                int na = 0, nb = 0;
                GetNeighbourCoverToward(ElementIdAt(nt, ne), direction, nt, ne, &na, &nb);
                a = std::max(a, share == 3 ? na * 3 / 4 : na / 2);
                b = std::max(b, nb);
                t = nt;
                e = ne;
            }
        }
    }
    if (crewInside) {
        // Speed 80 on ground with a class cost above 4 fails this test but still gets the 50 of
        // the next one.
        if (v.speed >= 70 && own.classCost[MobilityColumn(v)] <= 4) a = ModifyTrait(a, 100);
        else if (v.speed >= 30) a = ModifyTrait(a, 50);
    }
    if (HasFlag(own, kSpecialA) && team != nullptr && team->data.teamType >= 0 &&
        team->data.teamType < TeamTypeCount(team->side)) {
        const bool flag = TeamTypeAt(team->side, team->data.teamType).vehicleFlag != 0;
        a = ModifyTrait(a, flag ? 50 : -50);
    }
    *outA = a;
    *outB = b;
}

// Takes one step in the first direction, then size minus 1 steps in the further one. Directions
// outside 0 to 7, such as 255 or -1, mean no step. A failed step is ignored, so the height comes
// from the last element reached.
int GetVehicleGroundHeight(int vehicleType, int tile, int element, int furtherDirection, int firstDirection,
                           bool* raised, bool* sunken) {
    *raised = *sunken = false;
    if (!IsTileOnMap(tile)) return 0;
    const int size = vehicleType >= 0 && vehicleType < VehicleTypeCount() ? VehicleTypeAt(vehicleType).size : 1;
    int t = tile, e = ElementOrCentre(element);
    if (firstDirection >= 0 && firstDirection <= 7) Step(firstDirection, &t, &e);
    if (furtherDirection >= 0 && furtherDirection <= 7) {
        if (size > 1) Step(furtherDirection, &t, &e);
        if (size > 2) Step(furtherDirection, &t, &e);
    }
    const MapElementType& type = TypeAt(t, e);
    int h = MapTileAt(t).elementHeight[e];
    if (HasFlag(type, kRaised)) {
        h += 2;
        *raised = true;
    }
    if (HasFlag(type, kSunken)) {
        h -= 2;
        *sunken = true;
    }
    return h;
}

// Heights 0 to 2 are the front row, 3 to 5 the middle and 6 to 8 the rear. With hull octant 0 the
// front uses directions 7, 0, 1 and the rear 5, 4, 3, so a column stays on one side of the hull.
void UpdateVehicleSlopeHeights(BattleVehicle& v) {
    if (!IsTileOnMap(v.tile)) return;
    const int h = HullOctant(v), r = (h + 4) % 8;
    bool raised[9], sunken[9];
    const int front[3] = {(h + 7) % 8, h, (h + 1) % 8};
    const int rear[3] = {(r + 1) % 8, r, (r + 7) % 8};
    for (int c = 0; c < 3; ++c) {
        v.heights[c] = static_cast<int8_t>(
            GetVehicleGroundHeight(v.data.vehicleType, v.tile, v.element, h, front[c], &raised[c], &sunken[c]));
        v.heights[3 + c] = static_cast<int8_t>(GetVehicleGroundHeight(v.data.vehicleType, v.tile, v.element, 255,
                                                                      c == 1 ? -1 : front[c], &raised[3 + c], &sunken[3 + c]));
        v.heights[6 + c] = static_cast<int8_t>(
            GetVehicleGroundHeight(v.data.vehicleType, v.tile, v.element, r, rear[c], &raised[6 + c], &sunken[6 + c]));
    }
    for (int c = 0; c < 3; ++c)
        for (int row : {0, 6}) {
            // Each end shifts a middle height that lacks its flag by 1: two raised ends add 2,
            // while a raised front and a sunken rear cancel out.
            if (raised[row + c] && !raised[3 + c]) ++v.heights[3 + c];
            else if (sunken[row + c] && !sunken[3 + c]) --v.heights[3 + c];
        }
}

void UpdateVehiclePlacement(BattleVehicle& v) {
    for (int d = 0; d < kDirections; ++d) {
        int a = 0, b = 0;
        ComputeVehicleProtection(v, v.tile, v.element, d, &a, &b);
        v.protectionA[d] = static_cast<int16_t>(a);
        v.protectionB[d] = static_cast<int16_t>(b);
    }
    BattleTeam* team = VehicleOwner(v);
    // Without an owner only the protection is refreshed; the slope heights keep their old values.
    if (team == nullptr) return;
    const bool crewInside = IsVehicleOnlyTeam(*team);
    if (crewInside) {
        UpdateVehicleSlopeHeights(v);
    } else if (TeamHasVehicle(*team)) {
        DismountVehicleCrew(v, 0, 0);
        DismountVehicleCrew(v, 1, 0);
    }
    const bool two = VehicleMountCount(v) >= 2;
    const bool openCrew = team->data.teamType >= 0 && team->data.teamType < TeamTypeCount(team->side) &&
                          TeamTypeAt(team->side, team->data.teamType).valueW == kOpenCrewValue;
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(*team, k);
        if (s == nullptr) continue;
        // The first member with a home team ends the loop, so members in later slots keep their
        // posture, place and protection as well.
        if (s->homeTeam != -1) break;
        s->posture = 1;
        s->facing = static_cast<uint8_t>(HullOctant(v));
        if (crewInside) {
            s->slots[kBodySlot].targetTile = v.tile;
            s->slots[kBodySlot].targetElement = v.element;
            s->tile = s->stepTargetTile = v.tile;
            s->element = s->stepTargetElement = v.element;
        }
        const int seat = FindCrewSeat(*s, v);
        if (seat < kSeats) {
            const bool turretCrew = seat == kSeatCommander || seat == kSeatGunner || seat == kSeatLoader;
            // A loader on a single-mount vehicle keeps posture 1, while a driver gets 2 when the
            // team type has the open-crew value.
            if ((two && turretCrew) || (!turretCrew && openCrew)) s->posture = 2;
        }
        // Comes after posture, facing and place are set, so that the soldier's protection is not
        // refreshed from the old ones.
        UpdateSoldierProtection(*s);
    }
}
