/*
 * Prices movement between map elements for route finding, with separate columns for vehicles (0 to
 * 4) and for foot movers (any other number). PathStepCost is the centre: it checks entry, handles
 * bridges, weights the terrain cost by distance and adds the exposure penalty of the target tile.
 * StraightWalkCost sums such steps along a direct line, and PathEstimate guesses a cost from
 * distance alone. Throughout, a step cost of 0 means the step cannot be made, so a free step
 * cannot be expressed.
 */
#include "battle/ai/routing/PathCosts.h"

#include <cstdlib>

#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/StepCosts.h"

namespace {

bool IsVehicleColumn(int column) { return column >= 0 && column <= 4; }

const MapElementType* ElementTypeById(int id) {
    const BattleMap& m = CurrentBattleMap();
    if (id < 0 || static_cast<size_t>(id) >= m.elements.size()) return nullptr;
    return &m.elements[static_cast<size_t>(id)];
}

const MapElementType* ElementTypeOf(int tile, int element) {
    if (!IsTileOnMap(tile) || element < 0 || element > 15) return nullptr;
    return ElementTypeById(MapTileAt(tile).elementId[element]);
}

// Makes no checks of its own; callers first make sure that the tile is on the map and the slot is
// within 0 to 15.
int ElementIdOf(int tile, int element) { return MapTileAt(tile).elementId[element]; }

// The cost of an element type for the column: the crouching step cost for a
// foot mover, else the column's cost.
int32_t ColumnCost(const MapElementType& t, int column) {
    return IsVehicleColumn(column) ? t.classCost[column] : t.footCost[1];
}

// The exposure table's column of the mover: its mobility class (foot 0).
int ExposureColumn(int column) { return IsVehicleColumn(column) ? 5 - column : 0; }

// Sub-position of a tile in its macro cell by the tile's place (x mod 3,
// y mod 3): -1 the centre, 0..7 the ring tile in that direction.
int SubPositionOf(int dx, int dy) {
    // A tile at x = 4, y = 3 has remainders 1 and 0, which gives kSub[0][1] = 0, the ring tile in
    // direction 0.
    static const int kSub[3][3] = {{7, 0, 1}, {6, -1, 2}, {5, 4, 3}};  // [dy][dx]
    return kSub[dy][dx];
}

int32_t Saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

int PathCostColumn(int mobilityClass) {
    if (mobilityClass >= 1 && mobilityClass <= 5) return 5 - mobilityClass;
    return kPathFootColumn;
}

// A foot mover needs just the element itself to be passable. A vehicle also needs all eight
// neighbours, so it is kept one element away from obstacles and from the map edge. With approach
// set, a bridge end is accepted without looking at its surroundings.
bool CanColumnEnterElement(int tile, int element, int column, bool approach) {
    const MapElementType* t = ElementTypeOf(tile, element);
    if (t == nullptr) return false;
    if (!IsVehicleColumn(column)) return t->footCost[1] != 0;
    if (approach && ElementIdOf(tile, element) == kElementBridgeEnd) return true;
    if (t->classCost[column] == 0) return false;
    for (int d = 0; d < 8; ++d) {
        int nt = tile, ne = element;
        if (StepInDirection(d, &nt, &ne, 1) != 1) return false;
        const MapElementType* n = ElementTypeOf(nt, ne);
        if (n == nullptr || n->classCost[column] == 0) return false;
    }
    return true;
}

// Every tile costs at least one exposureWeight, and more as exposure rises. At exposure 150 and
// weight 4, a foot mover pays 20 x 4 = 80 and a vehicle 3 x 4 = 12.
int32_t ExposurePenalty(int tile, int column, int exposureWeight) {
    const BattleMap& m = CurrentBattleMap();
    if (!IsTileOnMap(tile) || m.width <= 0) return static_cast<int32_t>(kPathBlockedCost);
    const int x = tile % m.width, y = tile / m.width;
    const CellAnalysis* a = CellAnalysisAt(x / 3, y / 3);
    if (a == nullptr) return static_cast<int32_t>(kPathBlockedCost);
    const int sub = SubPositionOf(x % 3, y % 3);
    // The centre is -1, so adding 1 turns sub-positions into rows 0 to 8.
    const int v = a->exposure[sub + 1][ExposureColumn(column)];
    const int64_t b = exposureWeight;
    int64_t p;
    if (!IsVehicleColumn(column)) {
        p = v >= 256 ? 50 * b : v >= 128 ? 20 * b : v >= 100 ? 10 * b : b;
    } else {
        p = v >= 256 ? 10 * b : v >= 128 ? 3 * b : v >= 60 ? 2 * b : b;
    }
    return Saturate(p);
}

bool IsPositionOnBridge(int tile, int element) {
    if (!IsTileOnMap(tile)) return false;
    // Without a valid element the tile's own flag answers, which covers the whole tile rather than
    // one element of it.
    if (element < 0 || element > 15) return (MapTileAt(tile).flags & kTileBridge) != 0;
    const MapElementType* t = ElementTypeOf(tile, element);
    return t != nullptr && HasFlag(*t, kElemFlagBridge);
}

bool StartOrGoalOnBridge(int startTile, int startElement, int goalTile, int goalElement) {
    if (IsPositionOnBridge(startTile, startElement)) return true;
    return IsPositionOnBridge(goalTile, goalElement);
}

bool IsGoalTileBlocked(int tile, int column) {
    if (!IsTileOnMap(tile)) return true;
    const MapTile& t = MapTileAt(tile);
    // 255 has all eight bits set: the tile is blocked from every side. A tile open on one side
    // still counts as reachable.
    return (IsVehicleColumn(column) ? t.blockedSides[column] : t.footBlockedSides) == 255;
}

int32_t PathStepCost(int fromTile, int fromElement, int toTile, int toElement, int direction, int column,
                     int distanceWeight, int exposureWeight, bool bridgeCrossingAllowed, int* farTile,
                     int* farElement) {
    // Cleared before any return, so a far tile other than -1 tells the caller that this step is a
    // whole bridge crossing.
    if (farTile != nullptr) *farTile = -1;
    if (farElement != nullptr) *farElement = -1;
    // 1. The target.
    if (!IsTileOnMap(toTile) || toElement < 0 || toElement > 15) return 0;
    if (!CanColumnEnterElement(toTile, toElement, column, false)) return 0;
    const MapElementType& target = *ElementTypeOf(toTile, toElement);
    const bool vehicle = IsVehicleColumn(column);
    const bool hasFrom = fromTile != -1;
    // A fromTile of -1 asks for the plain cost of the target element, returned below without
    // weights or exposure.
    const MapElementType* from = hasFrom ? ElementTypeOf(fromTile, fromElement) : nullptr;
    if (hasFrom && from == nullptr) return 0;
    // 2. Bridges.
    int64_t cost = 0;
    bool crossing = false;
    if (from != nullptr) {
        const int fromId = ElementIdOf(fromTile, fromElement);
        const int toId = ElementIdOf(toTile, toElement);
        if (fromId == kElementBridgeEnd && HasFlag(target, kElemFlagBridge)) {
            if (!bridgeCrossingAllowed) return 0;
            int facing = 0, length = 0, ft = -1, fe = -1;
            const MapElementType* approach = ElementTypeById(kElementBridgeEnd);
            if (approach != nullptr && FindBridgeCrossing(fromTile, fromElement, direction, &facing, &length) != 0 &&
                GetPointAtFacing(fromTile, fromElement, facing, length, &ft, &fe)) {
                // The whole crossing is charged in one step, at half its length times the bridge
                // end's cost: length 9 counts as 4. If no crossing is found, the ordinary step
                // cost applies instead.
                cost = static_cast<int64_t>(length / 2) * ColumnCost(*approach, column);
                crossing = true;
                if (farTile != nullptr) *farTile = ft;
                if (farElement != nullptr) *farElement = fe;
            }
        } else if (HasFlag(*from, kElemFlagBridge) && toId == kElementBridgeEnd) {
            return 0;
        }
    }
    // 3, 4. The step itself.
    if (!vehicle) {
        if (!crossing) cost = target.footCost[1];
        if (!hasFrom) return Saturate(cost);
    } else {
        if (!hasFrom) return target.classCost[column];
        if (!crossing) {
            cost = ElementStepCost(column, fromTile, fromElement, toTile, toElement, direction, false);
            // Extras are added to a passable step alone; otherwise they would turn a blocked cost
            // of 0 into a positive one.
            if (cost > 0) {
                if (ElementBogValue(target) > 0) cost += ElementBogValue(target);
                if (ElementBreakdownValue(target) > 0) cost += 5 * static_cast<int64_t>(ElementBreakdownValue(target));
            }
        }
    }
    // 5. The diagonal factor.
    if (!crossing && (direction & 1) != 0) cost = PathDiagonalCost(cost);
    // 6. Weights and exposure. A negative step (a bad element table, refused
    // at load) counts as blocked, so that no sum of steps can fall.
    int64_t total = cost * distanceWeight;
    // The penalty must not be added to a blocked step, or it would look passable. For a foot mover
    // with cost 100, distance weight 2, exposure 150 and exposure weight 4, a straight step gives
    // 200 + 80 = 280; a diagonal one gives 141 x 2 + 80 = 362.
    if (total > 0) total += ExposurePenalty(toTile, column, exposureWeight);
    if (total <= 0) return 0;
    return Saturate(total);
}

// Worked in integers: 5000 x 1.4142 is 7071, where the double product
// (7070.9999999999995) would truncate to 7070.
int64_t PathDiagonalCost(int64_t cost) { return cost * 14142 / 10000; }

// Walks greedily, taking the facing to the target afresh at each element, and gives up with 0 at
// the first blocked step. Equal start and target also give 0, so a caller must tell the two cases
// apart itself. The 64-bit sum leaves room for many saturated steps.
int64_t StraightWalkCost(int fromTile, int fromElement, int toTile, int toElement, int column, int distanceWeight,
                         int exposureWeight, bool* obstacle, bool bridgeCrossingAllowed) {
    if (!IsTileOnMap(fromTile) || !IsTileOnMap(toTile)) return 0;
    if (fromElement < 0 || fromElement > 15 || toElement < 0 || toElement > 15) return 0;
    const BattleMap& m = CurrentBattleMap();
    // A walk toward the target never needs more steps than the elements
    // between; the bound only guards against a facing that does not converge.
    const int span = 4 * (std::abs(fromTile % m.width - toTile % m.width) + std::abs(fromTile / m.width - toTile / m.width));
    // Tiles are four elements wide: 3 columns and 2 rows apart give a span of 20 and a limit of 56
    // steps.
    const int maxSteps = 2 * span + 16;
    int tile = fromTile, element = fromElement;
    int64_t sum = 0;
    for (int steps = 0; tile != toTile || element != toElement; ++steps) {
        if (steps >= maxSteps) return 0;
        const int facing = GetFacingBetween(tile, element, 8, 8, toTile, toElement, 8, 8);
        const int d = FacingToDirection(facing);
        int nt = tile, ne = element;
        if (StepInDirection(d, &nt, &ne, 1) != 1) return 0;
        const int32_t c = PathStepCost(tile, element, nt, ne, d, column, distanceWeight, exposureWeight,
                                       bridgeCrossingAllowed, nullptr, nullptr);
        if (c == 0) return 0;
        // The flag is set but not reset here, so the caller must start it at false. The element
        // can be dereferenced because a nonzero step cost has already proved that it exists.
        if (obstacle != nullptr && !*obstacle) {
            const MapElementType& t = *ElementTypeOf(nt, ne);
            if (HasFlag(t, kElemFlagHinder) ||
                (IsVehicleColumn(column) && (ElementBogValue(t) > 0 || ElementBreakdownValue(t) > 0))) {
                *obstacle = true;
            }
        }
        sum += c;
        tile = nt;
        element = ne;
    }
    return sum;
}

// The base value is one step on open ground at the lowest exposure penalty, scaled by a quarter of
// the distance. With distance 40, distance weight 2, open cost 10 and exposure weight 4, it is 10
// x 24 = 240. Distances up to 2 return the base value itself.
int64_t PathEstimate(int fromTile, int fromElement, int toTile, int toElement, int column, int distanceWeight,
                     int exposureWeight) {
    const float d = GetExactDistance(fromTile, fromElement, 0, 0, toTile, toElement, 0, 0, false);
    const MapElementType* open = ElementTypeById(kOpenGroundElement);
    const int64_t v = static_cast<int64_t>(distanceWeight) * (open != nullptr ? ColumnCost(*open, column) : 0) +
                      exposureWeight;
    if (d > 2.0f) return static_cast<int64_t>((d * 0.5f) * 0.5f * static_cast<float>(v));
    return v;
}
