/*
 * Works out whether a unit class can move from one tile to another, at what cost, and how good a
 * tile's terrain is for it. GetStepCost and GetLineStepCost share one walk that samples points
 * along the straight line, asks CanLeaveTile about the side crossed between two tiles, tries a
 * bridge span where a side is shut, and adds up tile times. The class is first turned into a
 * column, which picks the tile values to read. The code reads the current battle map and changes
 * nothing in it.
 */
#include "battle/map/StepCosts.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServices.h"
#include "battle/map/TileQueries.h"

namespace {

// Guards the sampling loops against a line that never reaches its end tile.
constexpr int kMaxLineIterations = 4096;

int NeighbourTile(int tile, int d) {
    int t = tile, e = 5;
    if (StepInDirection(d, &t, &e, 0) != 1) return -1;
    return t;
}

// With a real element only that element's type decides, so a unit beside the bridge on a bridge
// tile does not count as on it. With any other element number the tile's flag decides.
bool OnBridge(int tile, int element) {
    if (element < 0 || element > 15) return (MapTileAt(tile).flags & kTileBridge) != 0;
    return HasFlag(TileElementType(tile, element), kElemFlagBridge);
}

// For a vehicle column the densities come on top: class value 10, densityB 2 and densityA 5 give
// 10 + 40 + 5 = 55. The foot column is -1 and must not reach the array.
int TileBaseValue(const MapTile& t, int column) {
    if (column == kFootColumn) return t.footMoveValue;
    return t.classMoveValue[column] + 20 * t.densityB + t.densityA;
}

int DirectionOfTiles(int from, int to) {
    int state = -1;
    return GetDirectionBetween(from, 5, to, 5, &state);
}

// The straight move of GetStepCost (line = false) and GetLineStepCost (line = true).
int StepCostAlongLine(int unitClass, int fromTile, int toTile, int fromElement, int toElement, bool line) {
    if (unitClass == -1) unitClass = 1;
    if (!IsTileOnMap(fromTile) || !IsTileOnMap(toTile)) return 0;
    const int fe = ElementOrCentre(fromElement), te = ElementOrCentre(toElement);
    const int facing = GetFacingBetween(fromTile, fe, 8, 8, toTile, te, 8, 8);
    // A move that begins or ends on a bridge gets no span crossing: for it, a shut side ends the
    // walk with 0.
    const bool bridge = OnBridge(fromTile, fromElement) || OnBridge(toTile, toElement);
    const int column = MobilityColumnOfClass(unitClass);
    const bool low = !line && (unitClass == 6 || unitClass == 7);

    // Within one tile the plain value is returned, without density or length. 255 means that all
    // eight sides are blocked, and gives 0.
    if (fromTile == toTile) {
        const MapTile& t = MapTileAt(fromTile);
        if (column == kFootColumn) return t.footBlockedSides == 255 ? 0 : t.footMoveValue;
        return t.blockedSides[column] == 255 ? 0 : t.classMoveValue[column];
    }
    auto tileTime = [&](int tile, int length) {
        if (line) return GetTileMoveTimeBetween(tile, column, length, fromTile, fromElement, toTile, toElement);
        return GetTileMoveTime(tile, column, low, length);
    };
    // Along a vehicle's line a tile stops the move when its time over a whole
    // tile is 0 (another vehicle, or no value for the column); a tile the
    // line only touches (length 0) adds nothing and stops nothing.
    auto lineBlocked = [&](int tile) {
        return line && GetTileMoveTimeBetween(tile, column, 8, fromTile, fromElement, toTile, toElement) == 0;
    };

    const int dist = GetElementRange(fromTile, fe, toTile, te, false);
    int s = std::min(dist, 8), seg = s;
    int pt, pe;
    // Sampling is held at dist, so a step past the end still yields the end point and the loops
    // below can stop there.
    auto sample = [&](int at) { GetPointAlongLine(fromTile, fe, toTile, te, std::min(at, dist), &pt, &pe); };
    sample(s);
    for (int guard = 0; pt == fromTile; ++guard) {
        if (guard > kMaxLineIterations) return 0;
        s += 4;
        seg += 4;
        sample(s);
    }

    const int d = DirectionOfTiles(fromTile, pt);
    int back = OppositeDirection(d);
    int w = 0;
    GetDirectionBetween(fromTile, fe, pt, pe, &w);
    // Half step 1 tests side d alone. If it is shut, the length of the bridge span is added to s,
    // so that sampling goes on beyond the span.
    if (!CanLeaveTile(d, 1, fromTile, fromElement, column)) {
        if (bridge) return 0;
        const int x = CrossBridgeSpan(facing, fromTile, dist);
        if (x == 0) return 0;
        s += x;
        sample(s);
    }
    if (column == kFootColumn) {
        // The first of the three rear sides on whose edge the soldier's element lies must be open
        // too; the others are then not looked at.
        for (int candidate : {back, (back + 1) % 8, (back + 7) % 8}) {
            if (IsElementOnTileEdge(candidate, fe)) {
                if (!CanLeaveTile(candidate, w, fromTile, 5, kFootColumn)) return 0;
                break;
            }
        }
    }
    // The first tile is charged over length 4, which doubles its value: 10 counts as 20.
    int cost = tileTime(fromTile, 4);
    s += 8;

    bool crossed = false;
    for (int guard = 0; pt != toTile; ++guard) {
        if (guard > kMaxLineIterations) return 0;
        const int previous = pt;
        sample(s);
        int cur;
        // After a span the previous sample lies before the bridge, so the tile at the new point
        // becomes the current one.
        if (crossed) {
            if (pt == toTile) break;
            cur = pt;
            crossed = false;
        } else {
            cur = previous;
        }
        for (int inner = 0; pt == cur; ++inner) {
            if (inner > kMaxLineIterations) return 0;
            s += 4;
            seg += 4;
            sample(s);
        }
        const int dA = DirectionOfTiles(cur, pt);
        if (!CanLeaveTile(dA, 1, cur, -1, column)) {
            if (bridge) return 0;
            // The span may use only what is left of the line.
            const int x = CrossBridgeSpan(facing, cur, dist - s + 8);
            if (x == 0) return 0;
            s += x;
            crossed = true;
        } else if (!CanLeaveTile(back, 1, cur, -1, column)) {
            if (bridge) return 0;
            // The side by which the line came in is shut, so a span must lead back the way it
            // came. This is only a check: s does not move.
            if (CrossBridgeSpan(OppositeFacing(facing), cur, s + 8) == 0) return 0;
        }
        if (lineBlocked(cur)) return 0;
        cost += tileTime(cur, seg);
        s += 8;
        back = OppositeDirection(dA);
        // The last stretch is cut to what remains: with dist 20 and s 24 it is 4. At 0 or below,
        // the tile time is 0.
        seg = s > dist ? dist - s + 8 : 8;
    }
    if (!CanLeaveTile(back, 1, toTile, toElement, column)) {
        if (bridge) return 0;
        if (CrossBridgeSpan(OppositeFacing(facing), toTile, dist) == 0) return 0;
    }
    if (lineBlocked(toTile)) return 0;
    return cost + tileTime(toTile, seg);
}

}  // namespace

// The result indexes blockedSides and classMoveValue. A class outside the listed ranges counts as
// foot.
int MobilityColumnOfClass(int c) {
    if ((c >= 0 && c <= 7) || c == 17) return kFootColumn;
    if (c == 8) return 1;
    if (c == 9) return 2;
    if (c == 10 || c == 18 || c == 20) return 3;
    if ((c >= 11 && c <= 13) || c == 19) return 4;
    if (c >= 14 && c <= 16) return 0;
    return kFootColumn;
}

// Here a class outside the ranges falls to column 2, not to foot. That is why the rating methods
// turn -1 into class 1 before they call this.
int TerrainColumnOfClass(int c) {
    if ((c >= 0 && c <= 7) || c == 17) return 0;
    if (c >= 14 && c <= 16) return 1;
    return 2;
}

// Tests side d and, for half step 0 or 2, its neighbour as well: d 3 with half step 2 tests sides
// 3 and 4, and one shut side is enough to block. An element lying on either edge may still leave.
// Callers pass element -1 or 5 when they want no particular position; -1 rules out the edge
// exception.
int CanLeaveTile(int d, int halfStep, int tile, int element, int column) {
    if (!IsTileOnMap(tile) || d < 0 || d > 7) return 0;
    int d2 = d;
    if (halfStep == 2) d2 = (d + 1) % 8;
    if (halfStep == 0) d2 = (d + 7) % 8;
    const MapTile& t = MapTileAt(tile);
    const uint8_t bits = static_cast<uint8_t>((1u << d) | (1u << d2));
    const bool given = element >= 0 && element <= 15;
    const bool onEdge = given && (IsElementOnTileEdge(d, element) || IsElementOnTileEdge(d2, element));
    if (column != kFootColumn) {
        if (!(t.blockedSides[column] & bits)) return 1;
        return onEdge ? 1 : 0;
    }
    if (!(t.footBlockedSides & bits)) return 1;
    if (onEdge) return 1;
    // A blocked side may still be passed round a corner: the corner of d when
    // d is diagonal, else (or when that corner is shut) the corner of d2 when
    // the half step makes d2 diagonal.
    if ((d & 1) && IsCornerOpen(d, tile, kFootColumn)) return 1;
    if ((d2 & 1) && d2 != d) return IsCornerOpen(d2, tile, kFootColumn);
    return 0;
}

// Foot only, and only for the odd, diagonal directions. Both corner elements must be passable,
// then the even sides next to d are tested from this tile and from the neighbours behind them. For
// d 1 these are elements 2 and 7 and sides 0 and 2. Those calls use even directions with half step
// 1, so CanLeaveTile does not come back here and the recursion ends.
int IsCornerOpen(int d, int tile, int column) {
    if (column != kFootColumn || !IsTileOnMap(tile) || d < 0 || d > 7 || !(d & 1)) return 0;
    static const int kCorner[8][2] = {{0, 0}, {2, 7}, {0, 0}, {11, 14}, {0, 0}, {13, 8}, {0, 0}, {4, 1}};
    if (TileElementType(tile, kCorner[d][0]).footCost[0] == 0) return 0;
    if (TileElementType(tile, kCorner[d][1]).footCost[0] == 0) return 0;
    const int a = (d + 7) % 8, b = (d + 1) % 8;
    if (!CanLeaveTile(a, 1, tile, 5, kFootColumn) || !CanLeaveTile(b, 1, tile, 5, kFootColumn)) return 0;
    const int na = NeighbourTile(tile, a);
    if (na >= 0) {
        if (!CanLeaveTile(OppositeDirection(a), 1, na, 5, kFootColumn) || !CanLeaveTile(b, 1, na, 5, kFootColumn))
            return 0;
    }
    const int nb = NeighbourTile(tile, b);
    if (nb < 0) return 0;
    if (!CanLeaveTile(OppositeDirection(b), 1, nb, 5, kFootColumn) || !CanLeaveTile(a, 1, nb, 5, kFootColumn))
        return 0;
    return 1;
}

// The time is lowest at length 8 and grows both ways: a value of 10 gives 20 over length 4, 10
// over 8 and 20 over 16. The low factor is applied first and cut to a whole number, so 12 becomes
// 14. Length 0 costs nothing.
int GetTileMoveTime(int tile, int column, bool low, int length) {
    if (length <= 0 || !IsTileOnMap(tile)) return 0;
    const MapTile& t = MapTileAt(tile);
    int v = TileBaseValue(t, column);
    if (column == kFootColumn && low) v = static_cast<int>(v * 1.2);
    v = length <= 8 ? v * 8 / length : v * length / 8;
    if (t.hinderFlag == 1) v *= 8;
    return v;
}

// Toggles the bits of the 3 x 3 block around atElement that fall on this tile. Starting from mask
// 0 it yields the block itself, as GetTileMoveTimeBetween needs; starting from a mask, it clears
// only bits that were set and would set the others.
int ExcludeOwnFootprint(int mask, int tile, int atTile, int atElement) {
    if (!IsTileOnMap(atTile)) return mask;
    atElement = ElementOrCentre(atElement);
    if (atTile == tile) mask ^= 1 << atElement;
    for (int d = 0; d < 8; ++d) {
        int t = atTile, e = atElement;
        if (StepInDirection(d, &t, &e, 1) != 1) continue;
        if (t == tile) mask ^= 1 << e;
    }
    return mask;
}

namespace {

bool ElementMarked(int tile, int element) {
    return IsTileOnMap(tile) && ((MapTileAt(tile).vehicleMask >> ElementOrCentre(element)) & 1) != 0;
}

}  // namespace

// The to position only names where the move ends: the mover is not there.
int GetTileMoveTimeBetween(int tile, int column, int length, int fromTile, int fromElement, int /*toTile*/,
                           int /*toElement*/) {
    if (length <= 0 || !IsTileOnMap(tile)) return 0;
    const MapTile& t = MapTileAt(tile);
    int v = TileBaseValue(t, column);
    if (t.vehicleMask != 0) {
        // The mover stands at the from position (a move starts where the
        // mover is): when a vehicle is marked there, its own 3 x 3 marks are
        // taken out. Any mark left, a vehicle parked at the to position
        // included, is another vehicle's.
        int mask = t.vehicleMask;
        if (ElementMarked(fromTile, fromElement) && GetElementDistance(fromTile, fromElement, tile, 5, false) <= 16) {
            mask &= ~ExcludeOwnFootprint(0, tile, fromTile, fromElement);
        }
        // The 0 survives the scaling below, and the line walk reads it as a blocked tile.
        if (mask != 0) v = 0;
    }
    // Unlike in GetTileMoveTime, a length above 8 lowers the result: 10 over length 16 gives 5.
    v = v * 8 / length;
    if (t.hinderFlag == 1) v *= 8;
    return v;
}

int GetStepCost(int unitClass, int fromTile, int toTile, int fromElement, int toElement) {
    return StepCostAlongLine(unitClass, fromTile, toTile, fromElement, toElement, false);
}

int GetLineStepCost(int unitClass, int fromTile, int toTile, int fromElement, int toElement) {
    return StepCostAlongLine(unitClass, fromTile, toTile, fromElement, toElement, true);
}

// Takes the better of this tile and its neighbour toward d; a d outside 0 to 7 leaves the
// neighbour out. For vehicles densityB divides the score: 90 with densityB 2 gives 30.
int GetTerrainScore(int unitClass, int tile, int d) {
    if (!IsTileOnMap(tile)) return 0;
    if (unitClass == -1) unitClass = 1;
    const MapTile& t = MapTileAt(tile);
    const int column = TerrainColumnOfClass(unitClass);
    const int neighbour = (d >= 0 && d < 8) ? NeighbourTile(tile, d) : -1;
    int v;
    if (column < 2) {
        v = t.terrainScore[column];
        if (neighbour >= 0) v = std::max<int>(v, MapTileAt(neighbour).terrainScore[column]);
    } else {
        v = t.terrainScore[2] / (t.densityB + 1);
        if (neighbour >= 0) v = std::max(v, MapTileAt(neighbour).terrainScore[2] / (t.densityB + 1));
    }
    if (t.hinderFlag == 1) v /= 4;
    return TraitValueTo128(static_cast<int16_t>(v));
}

int GetTerrainCover(int unitClass, int tile, int d) {
    if (!IsTileOnMap(tile)) return 0;
    if (unitClass == -1) unitClass = 1;
    const MapTile& t = MapTileAt(tile);
    const int column = TerrainColumnOfClass(unitClass);
    const int neighbour = (d >= 0 && d < 8) ? NeighbourTile(tile, d) : -1;
    int v = t.terrainCover[column];
    if (neighbour >= 0) v = std::max<int>(v, MapTileAt(neighbour).terrainCover[column]);
    // The densities thin the cover one after the other: cover 64 with densityA 32 gives 96 * 64 /
    // 128 = 48, and densityB 64 then halves that to 24.
    if (column == 2) {
        if (t.densityA > 0) v = (128 - t.densityA) * v / 128;
        if (t.densityB > 0) v = (128 - t.densityB) * v / 128;
    }
    if (t.hinderFlag == 1) v /= 4;
    return TraitValueTo128(static_cast<int16_t>(v));
}

// Cover is taken on the target's side that faces the attacker, and distance adds to it. Cover 40
// at distance 100 makes 40 + 20 = 60, so 128 - 60 = 68 goes into the final conversion. The listed
// attacker classes halve the cover first.
int GetExposureEstimate(int attackerClass, int attackerTile, int targetClass, int targetTile) {
    if (!IsTileOnMap(attackerTile) || !IsTileOnMap(targetTile)) return 0;
    const int d = DirectionOfTiles(targetTile, attackerTile);
    int c = GetTerrainCover(targetClass, targetTile, d);
    if (attackerClass == 9 || (attackerClass >= 11 && attackerClass <= 13) || attackerClass == 19) c /= 2;
    const int v = std::min(128, c + GetElementDistance(attackerTile, 5, targetTile, 5, false) / 5);
    return TraitValueTo128(static_cast<int16_t>(128 - v));
}

int GetTileBuildingLevel(int tile) {
    if (!IsTileOnMap(tile)) return -1;
    const MapTile& t = MapTileAt(tile);
    return t.buildingCode == 0 ? -1 : t.highestFloor;
}

// Counts elements and ignores the tile's bridge flag: at least half of the 16 must be bridge.
bool IsBridgeTile(int tile) {
    if (!IsTileOnMap(tile)) return false;
    int n = 0;
    for (int e = 0; e < 16; ++e) {
        if (HasFlag(TileElementType(tile, e), kElemFlagBridge)) ++n;
    }
    return n >= 8;
}
