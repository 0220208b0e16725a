// Step costs of soldiers and vehicles. Every query reads the current battle
// map and the unit records and allocates nothing; the path planner and the
// soldier AI call them in their inner loops.
#include "battle/sim/StepCosts.h"

#include <algorithm>
#include <climits>

#include "battle/map/BattleMap.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/TeamOps.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {

// The height a soldier climbs by: elementHeight + floor level x 12, in full
// (an upper floor over a high element does not wrap round to low ground, as
// the 8-bit ElementGroundHeight would).
int ElementClimbHeight(int tile, int element) {
    const MapTile& t = MapTileAt(tile);
    return t.elementHeight[element] + MapElementTypeAt(t.elementId[element]).floorLevel * 12;
}

inline bool OnMapElement(int tile, int element) { return IsTileOnMap(tile) && element >= 0 && element <= 15; }

// The element type at a tile element, null when the id lies outside the
// map's element table (a damaged map).
inline const MapElementType* TypeAt(int tile, int element) {
    const BattleMap& m = CurrentBattleMap();
    const int id = m.tiles[static_cast<size_t>(tile)].elementId[element];
    if (id < 0 || static_cast<size_t>(id) >= m.elements.size()) return nullptr;
    return &m.elements[static_cast<size_t>(id)];
}

inline const MapElementType* TypeById(int id) {
    const BattleMap& m = CurrentBattleMap();
    if (id < 0 || static_cast<size_t>(id) >= m.elements.size()) return nullptr;
    return &m.elements[static_cast<size_t>(id)];
}

// One element step; false (position unchanged) unless the step stayed on the map.
inline bool StepElement(int direction, int* tile, int* element) {
    int t = *tile, e = *element;
    if (direction < 0 || direction > 7 || StepInDirection(direction, &t, &e, 1) != 1) return false;
    *tile = t;
    *element = e;
    return true;
}

// The octant from one tile element to another (8 the same, 255 off the map).
inline int OctantBetween(int t1, int e1, int t2, int e2) {
    int state = -1;
    return GetDirectionBetween(t1, e1, t2, e2, &state);
}

inline int32_t Saturate32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Integer division rounding toward minus infinity.
inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

int32_t ElementStepCost(int mobilityClass, int fromTile, int fromElement, int toTile, int toElement, int direction,
                        bool roundUp) {
    // 1. The class, the direction and both places.
    if (mobilityClass < 0 || mobilityClass > 4 || direction < 0 || direction > 7) return 0;
    if (!OnMapElement(fromTile, fromElement) || !OnMapElement(toTile, toElement)) return 0;
    // 2. The element beyond the target and the two flanks must exist.
    int beyondTile = toTile, beyondElement = toElement;
    if (!StepElement(direction, &beyondTile, &beyondElement)) return 0;
    int leftTile = fromTile, leftElement = fromElement;
    if (!StepElement((direction + 7) & 7, &leftTile, &leftElement)) return 0;
    int rightTile = fromTile, rightElement = fromElement;
    if (!StepElement((direction + 1) & 7, &rightTile, &rightElement)) return 0;
    const MapElementType* target = TypeAt(toTile, toElement);
    const MapElementType* left = TypeAt(leftTile, leftElement);
    const MapElementType* right = TypeAt(rightTile, rightElement);
    if (target == nullptr || left == nullptr || right == nullptr) return 0;
    // 3. The costs; a closed flank closes the step unless it is a bridge,
    // which makes the target cost the bridge crossing's.
    int64_t m = target->classCost[mobilityClass];
    const int64_t u = left->classCost[mobilityClass];
    const int64_t v = right->classCost[mobilityClass];
    if (m == 0) return 0;
    if (u == 0 || v == 0) {
        if ((u == 0 && !HasFlag(*left, kElemFlagBridge)) || (v == 0 && !HasFlag(*right, kElemFlagBridge))) return 0;
        const MapElementType* bridge = TypeById(kElementBridgeEnd);
        if (bridge == nullptr) return 0;
        m = bridge->classCost[mobilityClass];
    }
    // 4. The weighted mean as a real number, rounded half up (or nearly up).
    const double r = static_cast<double>(u + 2 * m + v) / 4.0 + (roundUp ? 0.99 : 0.5);
    int64_t cost;
    if (r >= static_cast<double>(INT32_MAX)) cost = INT32_MAX;
    else if (r <= static_cast<double>(INT32_MIN)) cost = INT32_MIN;
    else cost = static_cast<int64_t>(r);
    // 5. Climbing onto a higher element.
    const int hTo = ElementGroundHeight(toTile, toElement);
    const int hFrom = ElementGroundHeight(fromTile, fromElement);
    if (hTo > hFrom && !HasFlag(*target, kElemFlagNoClimbCost)) cost += hTo - hFrom;
    return Saturate32(cost);
}

int32_t BridgeStepCost(const BattleSoldier* soldier, const BattleVehicle* vehicle, int direction, int* tile,
                       int* element) {
    // 1. The unit's element and its target.
    int unitTile, unitElement, targetTile, targetElement;
    if (soldier != nullptr) {
        unitTile = soldier->tile;
        unitElement = soldier->element;
        targetTile = soldier->stepTargetTile;
        targetElement = soldier->stepTargetElement;
    } else if (vehicle != nullptr) {
        unitTile = vehicle->tile;
        unitElement = vehicle->element;
        targetTile = vehicle->driveTile;
        targetElement = vehicle->driveElement;
    } else {
        return 0;
    }
    if (direction < 0 || direction > 7) return 0;
    if (!OnMapElement(unitTile, unitElement) || !OnMapElement(targetTile, targetElement)) return 0;
    // 2. The unit stands on a bridge end that continues in the direction.
    const MapTile& here = MapTileAt(unitTile);
    if (here.elementId[unitElement] != kElementBridgeEnd || (here.bridgeDirections & (1u << direction)) == 0)
        return 0;
    // 3. The span toward the target.
    const int d = GetElementDistance(unitTile, unitElement, targetTile, targetElement, false);
    const int facing = GetFacingBetween(unitTile, unitElement, 8, 8, targetTile, targetElement, 8, 8);
    const int span = ScanBridgeAlongFacing(unitTile, unitElement, facing, false);
    if (span <= 0 || d < span) return 0;
    int farTile = -1, farElement = -1;
    if (!GetPointAtFacing(unitTile, unitElement, facing, span, &farTile, &farElement)) return 0;
    if (!OnMapElement(farTile, farElement)) return 0;
    // 4. The crossing's cost.
    const MapElementType* bridge = TypeById(kElementBridgeEnd);
    if (bridge == nullptr) return 0;
    int32_t cost = 0;
    if (soldier != nullptr) {
        if (span / 2 < 1 || soldier->posture > 2) return 0;
        cost = bridge->footCost[soldier->posture];
    } else {
        const VehicleTypeRecord* type = VehicleTypeOf(*vehicle);
        if (type == nullptr) return 0;
        const int cls = VehicleMobilityClass(*type);
        if (cls < 0 || cls > 4) return 0;
        cost = bridge->classCost[cls];
    }
    if (cost > 0) {
        if (tile != nullptr) *tile = farTile;
        if (element != nullptr) *element = farElement;
    }
    return cost;
}

int32_t SoldierStepCost(BattleSoldier& s, int moveCode, int tile, int element, int* postureHint, int* stepTile,
                        int* stepElement) {
    // 1. The step position and the posture hint.
    if (stepTile != nullptr) *stepTile = tile;
    if (stepElement != nullptr) *stepElement = element;
    if (postureHint != nullptr) *postureHint = 255;
    if (!OnMapElement(tile, element) || !OnMapElement(s.tile, s.element) || s.posture > 2) return 0;
    // 2. Not into a burning building from outside one.
    if ((MapTileAt(tile).flags & kTileBuildingBurns) != 0 && (MapTileAt(s.tile).flags & kTileBuildingBurns) == 0)
        return 0;
    // 3. A bridge crossing ends at the span's far end.
    const int direction = OctantBetween(s.tile, s.element, tile, element);
    int placeTile = tile, placeElement = element;
    int32_t b = 0;
    if (direction >= 0 && direction <= 7) {
        int farTile = tile, farElement = element;
        b = BridgeStepCost(&s, nullptr, direction, &farTile, &farElement);
        if (b > 0) {
            placeTile = farTile;
            placeElement = farElement;
            if (stepTile != nullptr) *stepTile = farTile;
            if (stepElement != nullptr) *stepElement = farElement;
        }
    }
    // 4. Occupancy: the soldier may pass one soldier or a vehicle but not stop there.
    const int occupancy = GetOccupancyExceptSelf(placeTile, placeElement, s.tile, s.element, false);
    if (occupancy == 2) return 0;
    if ((occupancy == 1 || occupancy == 3) && tile == s.stepTargetTile && element == s.stepTargetElement) return 0;
    // 5. The element type's cost for the posture.
    const MapElementType* type = TypeAt(placeTile, placeElement);
    if (type == nullptr) return 0;
    int64_t c = static_cast<int64_t>(type->footCost[s.posture]) + b;
    if (c == 0) {
        if (postureHint != nullptr) {
            if (type->footCost[1] != 0) *postureHint = 1;
            else if (type->footCost[0] != 0) *postureHint = 0;
            else if (type->footCost[2] != 0) *postureHint = 2;
        }
        return 0;
    }
    // 6. Diagonals (not on a bridge crossing): the factor 1.412, truncated.
    if ((direction & 1) == 1 && direction <= 7 && b <= 0) {
        const double diagonal = static_cast<double>(c) * 1.412;
        c = diagonal >= static_cast<double>(INT32_MAX) ? INT32_MAX
            : diagonal <= static_cast<double>(INT32_MIN) ? INT32_MIN
                                                          : static_cast<int64_t>(diagonal);
    }
    // 7. A vehicle on the element; a prone soldier onto hazard ground.
    if (occupancy == 3) c *= 3;
    const MapElementType* given = TypeAt(tile, element);
    if (s.posture == 0 && given != nullptr && HasFlag(*given, kElemFlagHazard)) c *= 4;
    // 8. Climbing (not inside buildings).
    if (!HasFlag(*type, kElemFlagBuilding)) {
        const int hT = ElementClimbHeight(tile, element);
        const int hS = ElementClimbHeight(s.tile, s.element);
        if (hT > hS) c += FloorDiv(c * (hT - hS), 2);
        else if (hS > hT) c += FloorDiv(c * (hS - hT), 8);
    }
    c = std::clamp<int64_t>(c, INT32_MIN / 4, INT32_MAX / 4);
    // 9. The time: condition (the roster's attribute A), cost, a coin and a
    // constant; slower when hurt.
    int64_t t = FloorDiv(512 - static_cast<int64_t>(s.data.attributeA), 64) + c;
    t += GameRandom() % 2;  // draw: the step's odd tenth
    t += 5;
    if (s.health != kHealthFit) t = t * 3 / 2;
    // 10. Half of the load's lengthening (the load arithmetic works on 16-bit times).
    const int16_t t16 = static_cast<int16_t>(std::clamp<int64_t>(t, INT16_MIN, INT16_MAX));
    t = (static_cast<int64_t>(ScaleActionDuration(s, t16)) - t16) / 2 + t16 / 2;
    // 11. Running; the pace of a team moving together.
    const BattleTeam* team = SoldierTeam(s);
    if (moveCode == SOL_ACT_MOVE_FAST) {
        const bool pressed = (team != nullptr && team->threatenedDirections != 0) || s.moraleState == 1;
        t = pressed ? t / 4 : t / 3;
        if (t < 3) t = 3;
    } else if (t < 10 && team != nullptr && team->memberCount >= 2) {
        const int teamHeading = OctantBetween(team->tile, team->element, team->destTile, team->destElement);
        const int toTeam = OctantBetween(s.tile, s.element, team->tile, team->element);
        if (teamHeading != toTeam) t = 10;
    }
    // 12. The step time.
    return Saturate32(t);
}

int32_t VehicleStepCost(BattleVehicle& v, int tile, int element, int octant, bool* tooClose, int* stepTile,
                        int* stepElement) {
    // 1. The step position.
    if (stepTile != nullptr) *stepTile = tile;
    if (stepElement != nullptr) *stepElement = element;
    if (!OnMapElement(tile, element) || octant < 0 || octant > 7) return 0;
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    if (type == nullptr) return 0;
    bool closeFlag = false;
    bool* close = tooClose != nullptr ? tooClose : &closeFlag;
    int score = 100;
    // 2. Standing at the bridge's far end, or at the target.
    int placeTile = tile, placeElement = element;
    const int d = OctantBetween(v.tile, v.element, tile, element);
    int farTile = tile, farElement = element;
    if (d >= 0 && d <= 7 && BridgeStepCost(nullptr, &v, d, &farTile, &farElement) > 0) {
        if (!CanVehicleStandAt(v, farTile, farElement, d, close, &score)) return 0;
        placeTile = farTile;
        placeElement = farElement;
        if (stepTile != nullptr) *stepTile = farTile;
        if (stepElement != nullptr) *stepElement = farElement;
    } else if (!CanVehicleStandAt(v, tile, element, octant, close, &score)) {
        return 0;
    }
    // 3. The element cost over the vehicle's pace: its speed, at least three
    // times its mobility. A type that cannot move cannot step.
    const int mobility = VehicleMobility(*type);
    if (mobility <= 0) return 0;
    const int64_t pace = v.speed > 3 * mobility ? v.speed : 3 * mobility;
    int64_t g = static_cast<int64_t>(
                    ElementStepCost(VehicleMobilityClass(*type), v.tile, v.element, placeTile, placeElement, octant,
                                    false)) *
                200 / pace;
    // 4. The clamps.
    if (g <= 1) g = 2;
    if (g >= 1000) g = 900;
    // 5. What the crew can see of the ground ahead.
    int light = 1;
    if (IsNightWeather() && (MapTileAt(tile).flags & kTileLit) == 0) light = 5;
    g += GetTileSightObstruction(tile, light) / 16;
    // 6. Soft going.
    if (v.groundState == 1) g *= 5;
    else if (v.groundState == 2) g *= 20;
    // 7. Engineers feel their way over hazard ground.
    if (const BattleTeam* owner = VehicleOwner(v)) {
        const int row = owner->data.teamType;
        if (row >= 0 && row < TeamTypeCount(owner->side) && TeamTypeClearsHazards(TeamTypeAt(owner->side, row)) &&
            IsTileOnMap(v.tile) && MapTileAt(v.tile).hinderFlag != 0 && g < 30)
            g = 30;
    }
    // 8. At least 4.
    if (g < 4) g = 4;
    return Saturate32(g);
}
