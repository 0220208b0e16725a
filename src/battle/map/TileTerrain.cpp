/*
 * Turns the sixteen element types of a tile into its stored movement, blocked-side, cover, height
 * and building values. DeriveTileData does this for one tile, in an order that matters: seasonal
 * element swaps come first because later steps read element types, and the building code and
 * movement values come before the cover passes that use them. DeriveTileDirections then closes
 * sides against neighbours, so a lone re-derivation also touches the surrounding tiles, while
 * DeriveAllTiles leaves that to a second pass. PlaceWreckFootprint changes elements and derives
 * each touched tile again. The results live in the MapTile records of the current battle map.
 */
#include "battle/map/TileTerrain.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServices.h"
#include "battle/map/TileQueries.h"

namespace {

bool IsClosedBuilding(const MapElementType& t) {
    return HasFlag(t, kElemFlagBuilding) && !HasFlag(t, kElemFlagOpenBuilding);
}

// The element and all eight neighbouring elements (all on the map) have a
// nonzero cost for the mobility class.
bool ElementOpenForMobility(int tile, int element, int k) {
    if (TileElementType(tile, element).classCost[k] == 0) return false;
    for (int d = 0; d < 8; ++d) {
        int t = tile, e = element;
        // A step that fails, as at the map edge, makes the element not open, so an element on the
        // rim of the map never opens a side.
        if (StepInDirection(d, &t, &e, 1) != 1) return false;
        if (TileElementType(t, e).classCost[k] == 0) return false;
    }
    return true;
}

// Element groups of each side for the mobility classes.
const uint16_t kSideGroups[8] = {
    0x000F,  // north 0..3
    0x0008,  // north-east 3
    0x8888,  // east 3, 7, 11, 15
    0x8000,  // south-east 15
    0xF000,  // south 12..15
    0x1000,  // south-west 12
    0x1111,  // west 0, 4, 8, 12
    0x0001,  // north-west 0
};

// Bit e stands for element e: {1, 4, 9} gives 0x0002 + 0x0010 + 0x0200 = 0x0212.
uint16_t Mask(std::initializer_list<int> elements) {
    uint16_t m = 0;
    for (int e : elements) m |= static_cast<uint16_t>(1u << e);
    return m;
}

// Alternative ways out of a tile on foot in one direction. A side opens when at least one group
// has no impassable element; a group with one blocked element does not count.
struct FootGroups {
    uint16_t groups[6];
    int count;
};
// Indexed by direction, 0 north and then clockwise. With only element 1 impassable, north loses
// {1, 4, 9} but {2, 7, 10} is still free, so the side stays open.
const FootGroups kFootGroups[8] = {
    {{Mask({1, 4, 9}), Mask({2, 7, 10}), Mask({1, 5}), Mask({2, 5}), Mask({1, 6}), Mask({2, 6})}, 6},
    {{Mask({3, 7, 10}), Mask({3, 6}), Mask({2, 3, 5})}, 3},
    {{Mask({9, 11, 14}), Mask({2, 5, 7}), Mask({10, 11}), Mask({6, 7}), Mask({7, 10}), Mask({6, 11})}, 6},
    {{Mask({6, 11, 15}), Mask({10, 15}), Mask({9, 14, 15})}, 3},
    {{Mask({5, 8, 13}), Mask({6, 11, 14}), Mask({9, 13}), Mask({9, 14}), Mask({10, 13}), Mask({10, 14})}, 6},
    {{Mask({5, 8, 12}), Mask({9, 12}), Mask({10, 12, 13})}, 3},
    {{Mask({8, 10, 13}), Mask({1, 4, 6}), Mask({8, 9}), Mask({4, 5}), Mask({4, 9}), Mask({5, 8})}, 6},
    {{Mask({0, 4, 9}), Mask({0, 5}), Mask({0, 1, 6})}, 3},
};

// Border pairs: own element, direction of the neighbouring tile, its element.
struct BorderPair {
    int own, dir, other;
};
// Straight directions use two pairs and diagonals three, since a diagonal move can also pass
// through the two tiles beside the corner. Only the first count entries are valid; the rest are
// zero-filled.
struct BorderPairs {
    BorderPair pairs[3];
    int count;
};
// Indexed by direction like kFootGroups. For north-east, {3, 1, 12} joins the corner elements
// directly, while {2, 0, 15} goes by the north tile and {3, 2, 0} by the east tile.
const BorderPairs kBorderPairs[8] = {
    {{{1, 0, 13}, {2, 0, 14}}, 2},
    {{{3, 1, 12}, {2, 0, 15}, {3, 2, 0}}, 3},
    {{{7, 2, 4}, {11, 2, 8}}, 2},
    {{{15, 3, 0}, {14, 4, 3}, {7, 2, 12}}, 3},
    {{{13, 4, 1}, {14, 4, 2}}, 2},
    {{{12, 5, 3}, {13, 4, 0}, {8, 6, 15}}, 3},
    {{{4, 6, 7}, {8, 6, 11}}, 2},
    {{{0, 7, 15}, {1, 0, 12}, {4, 6, 3}}, 3},
};

// Gives -1 when the step fails, which the callers treat as a closed map edge.
int NeighbourTile(int tile, int d) {
    int t = tile, e = 5;
    if (StepInDirection(d, &t, &e, 0) != 1) return -1;
    return t;
}

// Saturates instead of wrapping: 40000 becomes 32767, not a negative number.
int16_t ClampToInt16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Rewrites element ids in place, and only under weather codes 3 and 7. No replacement id is itself
// replaced by the same table, so deriving a tile repeatedly leaves the ids stable after the first
// time.
void ApplySeasonalVariants(MapTile& t) {
    const BattleMap& m = CurrentBattleMap();
    if (m.weatherCode != 3 && m.weatherCode != 7) return;
    const bool winterMap = m.groundType == 3 || m.groundType == 4;
    static const int kWinter[5][2] = {{4, 2}, {37, 35}, {93, 92}, {118, 117}, {158, 159}};
    static const int kOther[4][2] = {{2, 4}, {35, 37}, {92, 93}, {117, 118}};
    const int elementCount = static_cast<int>(m.elements.size());
    for (int16_t& id : t.elementId) {
        if (winterMap) {
            for (const auto& p : kWinter) {
                // The bound keeps an id from pointing past the loaded element table; the element
                // then stays as it was.
                if (id == p[0] && p[1] < elementCount) {
                    id = static_cast<int16_t>(p[1]);
                    break;
                }
            }
        } else {
            for (const auto& p : kOther) {
                if (id == p[0] && p[1] < elementCount) {
                    id = static_cast<int16_t>(p[1]);
                    break;
                }
            }
        }
    }
}

}  // namespace

// Returns the mask of elements left out of the sum: those with zero cost for class k and open
// building elements. The count holds the remaining elements, so the caller must handle a count of
// 0 before dividing.
uint16_t SumTileElementValue(int tile, int k, int32_t* sum, int32_t* count) {
    uint16_t mask = 0;
    *sum = 0;
    *count = 0;
    for (int e = 0; e < 16; ++e) {
        const MapElementType& t = TileElementType(tile, e);
        // Costs of 4 and more weigh double: elements costing 3 and 5 add 3 + 10 = 13 with a count
        // of 2.
        const int v = t.classCost[k];
        if (v == 0 || (HasFlag(t, kElemFlagBuilding) && HasFlag(t, kElemFlagOpenBuilding))) {
            mask |= static_cast<uint16_t>(1u << e);
            continue;
        }
        *sum += v >= 4 ? v * 2 : v;
        ++*count;
    }
    return mask;
}

// An impassable element adds 50 to the sum but nothing to the count, which pushes the average up.
// Fifteen elements of cost 2 and one impassable give 80 over 15, and DeriveTileData makes 80 * 4 /
// 15 = 21 of it, against 8 for sixteen passable ones.
uint16_t SumTileFootValue(int tile, int32_t* sum, int32_t* count) {
    uint16_t mask = 0;
    *sum = 0;
    *count = 0;
    for (int e = 0; e < 16; ++e) {
        const int v = TileElementType(tile, e).footCost[1];
        if (v != 0) {
            *sum += v;
            ++*count;
        } else {
            *sum += 50;
            mask |= static_cast<uint16_t>(1u << e);
        }
    }
    return mask;
}

uint16_t TileFootImpassableMask(int tile) {
    uint16_t mask = 0;
    for (int e = 0; e < 16; ++e) {
        if (TileElementType(tile, e).footCost[1] == 0) mask |= static_cast<uint16_t>(1u << e);
    }
    return mask;
}

// Walks one line of elements across the tile in direction d and returns 1 when the building found
// on it ends inside the tile or at its border. It gives 0 when the line has no closed building
// element, runs off the map or meets more building beyond the border.
int WalkBuildingEdge(int tile, int d) {
    // Start elements lie on the side opposite to d, so the walk crosses the tile: north starts at
    // 13 in the south row, north-east at 12 in the south-west corner.
    static const int kStart[8] = {13, 12, 4, 0, 1, 3, 11, 15};
    int t = tile;
    int e = (d >= 0 && d <= 7) ? kStart[d] : 5;
    if (d < 0 || d > 7) return 0;
    // Up to the first closed building element inside the tile.
    while (!IsClosedBuilding(TileElementType(t, e))) {
        if (StepInDirection(d, &t, &e, 1) != 1 || t != tile) return 0;
    }
    // On inside the tile: the building ends before the border.
    for (;;) {
        if (StepInDirection(d, &t, &e, 1) != 1) return 0;
        // From here t and e name the first element beyond the border, which the checks below
        // examine.
        if (t != tile) break;
        if (!HasFlag(TileElementType(t, e), kElemFlagBuilding)) return 1;
    }
    const MapElementType& first = TileElementType(t, e);
    if (!HasFlag(first, kElemFlagBuilding)) return 1;
    // One open building element beyond the border is stepped over, and the element after it
    // decides: bare ground there still counts as an edge, another building element does not.
    if (HasFlag(first, kElemFlagOpenBuilding)) {
        if (StepInDirection(d, &t, &e, 1) != 1) return 0;
        if (!HasFlag(TileElementType(t, e), kElemFlagBuilding)) return 1;
    }
    return 0;
}

// Returns 0 without building elements, otherwise a bit per direction in which WalkBuildingEdge
// finds an edge: north and east give 1 + 4 = 5. It also stores the highest floor level among the
// building elements, or -1 when there are none.
int DeriveTileBuilding(int tile) {
    MapTile& t = MapTileAt(tile);
    bool any = false, allClosed = true;
    int highest = -1;
    for (int e = 0; e < 16; ++e) {
        const MapElementType& type = TileElementType(tile, e);
        if (HasFlag(type, kElemFlagBuilding)) {
            any = true;
            highest = std::max(highest, static_cast<int>(type.floorLevel));
        }
        if (!IsClosedBuilding(type)) allClosed = false;
    }
    if (!any) {
        t.highestFloor = -1;
        return 0;
    }
    t.highestFloor = highest;
    int mask = 0;
    for (int d = 0; d < 8; ++d) {
        if (WalkBuildingEdge(tile, d) == 1) mask |= 1 << d;
    }
    // The codes without an edge lie above the eight direction bits and cannot be mistaken for
    // them: 256 for sixteen closed building elements, 512 for a tile that is only partly closed
    // building.
    if (mask != 0) return mask;
    return allClosed ? 256 : 512;
}

// Only ever sets blocked bits. Sides are opened in DeriveTileData, which therefore has to run for
// the tile first. For a single direction the result is 1 when any foot or class bit changed, which
// the caller uses to decide on a notice.
int DeriveTileDirections(int tile, int d) {
    MapTile& t = MapTileAt(tile);
    const uint8_t footBefore = t.footBlockedSides;
    uint8_t classBefore[5];
    std::copy(t.blockedSides, t.blockedSides + 5, classBefore);
    const int first = d == -1 ? 0 : d, last = d == -1 ? 7 : d;
    if (first < 0 || last > 7) return 0;
    const uint16_t own = TileFootImpassableMask(tile);
    for (int dir = first; dir <= last; ++dir) {
        const uint8_t bit = static_cast<uint8_t>(1u << dir);
        const int neighbour = NeighbourTile(tile, dir);
        // At the map edge the side closes for foot and for the five mobility classes alike; the
        // border pairs below are judged by foot cost and close the foot side only.
        if (neighbour < 0) {
            t.footBlockedSides |= bit;
            for (uint8_t& b : t.blockedSides) b |= bit;
            continue;
        }
        if (t.footBlockedSides & bit) continue;
        // The side stays open as soon as one pair is passable at both ends. A pair whose
        // neighbouring tile is off the map counts as blocked.
        bool closed = true;
        const BorderPairs& pairs = kBorderPairs[dir];
        for (int i = 0; i < pairs.count && closed; ++i) {
            const BorderPair& p = pairs.pairs[i];
            const int other = NeighbourTile(tile, p.dir);
            const bool ownBlocked = (own >> p.own) & 1;
            const bool otherBlocked = other < 0 || TileElementType(other, p.other).footCost[1] == 0;
            if (!ownBlocked && !otherBlocked) closed = false;
        }
        if (closed) t.footBlockedSides |= bit;
    }
    if (d == -1) return 0;
    return (t.footBlockedSides != footBefore || !std::equal(classBefore, classBefore + 5, t.blockedSides)) ? 1 : 0;
}

// With initial set and notify clear, neighbours are left alone and no notices go out. Otherwise
// the borders of the eight neighbours are brought up to date as well.
void DeriveTileData(int tile, bool initial, bool notify) {
    BattleMap& m = CurrentBattleMap();
    MapTile& t = MapTileAt(tile);
    ApplySeasonalVariants(t);
    if (initial) t.flags &= static_cast<uint8_t>(~kTileLit);
    t.buildingCode = static_cast<uint16_t>(DeriveTileBuilding(tile));
    // Cleared before the loops below, which mark a bit for each class, and for foot as -1, that
    // has an excluded element.
    t.classBlockBits = 0;

    for (int k = 0; k < 5; ++k) {
        int32_t sum = 0, count = 0;
        if (SumTileElementValue(tile, k, &sum, &count) != 0) MarkTileClassBit(tile, k);
        // Sides start blocked and are opened one by one, so a class without a single counted
        // element keeps all eight closed and a move value of 0.
        t.blockedSides[k] = 255;
        if (count < 1) {
            t.classMoveValue[k] = 0;
            continue;
        }
        // Four times the average cost plus 1, then multiplied up for each missing element. Sixteen
        // elements of cost 2 give 9; twelve of them give 9 * (17 - 12) = 45.
        int32_t v = sum * 4 / count + 1;
        if (count < 16) v *= 17 - count;
        t.classMoveValue[k] = v;
        uint16_t open = 0;
        for (int e = 0; e < 16; ++e) {
            if (ElementOpenForMobility(tile, e, k)) open |= static_cast<uint16_t>(1u << e);
        }
        // One open element on the side is enough. Element 3 alone opens north, north-east and
        // east, leaving 255 - 7 = 248.
        for (int side = 0; side < 8; ++side) {
            if (open & kSideGroups[side]) t.blockedSides[k] &= static_cast<uint8_t>(~(1u << side));
        }
    }

    int32_t footSum = 0, footCount = 0;
    const uint16_t footMask = SumTileFootValue(tile, &footSum, &footCount);
    t.footMoveValue = footCount < 1 ? 0 : footSum * 4 / footCount;
    if (footMask != 0) MarkTileClassBit(tile, -1);
    t.footBlockedSides = 255;
    for (int d = 0; d < 8; ++d) {
        const FootGroups& g = kFootGroups[d];
        for (int i = 0; i < g.count; ++i) {
            // The first group without an impassable element opens the side; the others need no
            // look.
            if ((g.groups[i] & footMask) == 0) {
                t.footBlockedSides &= static_cast<uint8_t>(~(1u << d));
                break;
            }
        }
    }

    // A tile derived again on its own (not as part of DeriveAllTiles, which
    // completes every tile's sides afterwards) closes its map-edge sides and
    // the borders its neighbours close at once, as the first derivation did.
    if (!initial || notify) DeriveTileDirections(tile, -1);

    t.bridgeDirections = static_cast<uint8_t>(DeriveBridgeLinks(tile));

    int bridgeCount = 0, noWreckCount = 0, hinderCount = 0, obstacleCount = 0;
    int32_t sumC = 0, sumD = 0;
    // Three passes fill the three cover and score slots. Pass 0 reads protection and sight index
    // 1, passes 1 and 2 read index 2.
    for (int c = 0; c < 3; ++c) {
        const int i = c == 0 ? 1 : 2;
        int16_t obstruction = 0, a = 0, b = 0;
        // Reset in each pass, or the totals used after the loop would come out three times too
        // large.
        bridgeCount = noWreckCount = hinderCount = obstacleCount = 0;
        sumC = sumD = 0;
        // Both masks are rebuilt only on an initial derivation; later ones keep the stored masks.
        if (initial) {
            t.nearBuildingMask = 0;
            t.roofPickMask = 0;
        }
        for (int e = 0; e < 16; ++e) {
            const MapElementType& type = TileElementType(tile, e);
            if (!HasFlag(type, kElemFlagSightSkip)) obstruction = static_cast<int16_t>(obstruction + type.sightObstruction[i]);
            if (HasFlag(type, kElemFlagBridge)) ++bridgeCount;
            if (HasFlag(type, kElemFlagNoWreck)) ++noWreckCount;
            if (HasFlag(type, kElemFlagHinder)) ++hinderCount;
            sumC += type.valueC;
            sumD += type.valueD;
            if (type.valueE > 0) ++obstacleCount;
            const int p1 = type.firstProtection[i], p2 = type.secondProtection[i];
            if (c == 0) {
                if (type.floorLevel < 1) {
                    a = static_cast<int16_t>(a + p2);
                    b = static_cast<int16_t>(b + p1);
                } else {
                    // Higher floors weigh more: level 1 keeps the value (3 / 3), level 4 doubles
                    // it (6 / 3).
                    a = static_cast<int16_t>(a + p2 * (type.floorLevel + 2) / 3);
                    b = static_cast<int16_t>(b + p1 * (type.floorLevel + 2) / 3);
                }
            } else if (type.kind == 0 && (c == 1 || (t.buildingCode == 0 && !HasFlag(type, kElemFlagLowCover)))) {
                // Pass 1 takes any element of kind 0. Pass 2 further requires a tile with building
                // code 0 and an element without the low cover flag.
                a = static_cast<int16_t>(a + p2);
                b = static_cast<int16_t>(b + p1);
            }
            // Twelve height units per floor plus the height class: level 2 with class 3 gives 27.
            const uint8_t top = static_cast<uint8_t>(static_cast<uint8_t>(type.floorLevel * 12) + type.heightClass);
            t.topHeight = std::max(t.topHeight, top);
            t.obstacleValue = std::max(t.obstacleValue, type.valueE);
            if (initial) {
                // Near means the element itself, or one reached by one or two steps in any of the
                // eight directions, is a building. A step off the map ends that direction only.
                bool near = HasFlag(type, kElemFlagBuilding);
                for (int d = 0; d < 8 && !near; ++d) {
                    int st = tile, se = e;
                    if (StepInDirection(d, &st, &se, 1) != 1) continue;
                    if (HasFlag(TileElementType(st, se), kElemFlagBuilding)) {
                        near = true;
                        break;
                    }
                    if (StepInDirection(d, &st, &se, 1) != 1) continue;
                    if (HasFlag(TileElementType(st, se), kElemFlagBuilding)) near = true;
                }
                if (near) t.nearBuildingMask |= static_cast<uint16_t>(1u << e);
                if (HasFlag(type, kElemFlagRoof)) t.roofPickMask |= static_cast<uint16_t>(1u << e);
            }
        }
        // Second protection dominates when there is any: a = 16 and b = 32 give (816 + 32) / 2 /
        // 16 = 26. Without it only a small share of b remains, so b = 256 gives 2.
        const int32_t v = a > 0 ? (a * 51 + b) / 2 / 16 : b / 128;
        t.terrainCover[c] = COM_ModifyTrait(1, ClampToInt16(v));
        t.terrainScore[c] = COM_ModifyTrait(1, ClampToInt16((obstruction + b) / 2 / 16));
        if (c == 2) {
            // Slot 2 depends on mobility class 4. A tile with move value 0 for that class gets no
            // cover or score there; a move value of 9 gives a modifier of (3 - 9) * 10 = -60.
            if (t.classMoveValue[4] == 0) {
                t.terrainCover[2] = 0;
                t.terrainScore[2] = 0;
            } else {
                // 32-bit: a slow tile must lower the values, never wrap them upward.
                const int16_t modifier = ClampToInt16((3 - t.classMoveValue[4]) * 10);
                t.terrainCover[2] = COM_ModifyTrait(t.terrainCover[2], modifier);
                t.terrainScore[2] = COM_ModifyTrait(t.terrainScore[2], modifier);
            }
        }
    }

    // The highest obstacle value counts only when at least four elements have a positive one.
    if (obstacleCount < 4) t.obstacleValue = 0;
    const uint8_t hinder = hinderCount >= 2 ? 1 : 0;
    // Set only when the hinder flag goes from 1 to 0, not when it appears. It takes two hindering
    // elements to raise the flag.
    m.tileChangedMark = t.hinderFlag == 1 && hinder == 0;
    // A local copy, so that the notices below carry this tile's result even if the shared mark is
    // written again meanwhile.
    const bool changed = m.tileChangedMark;
    t.hinderFlag = hinder;
    if (bridgeCount > 4) t.flags |= kTileBridge;
    if (noWreckCount > 4) {
        t.flags |= kTileNoWreck;
    } else {
        t.flags &= static_cast<uint8_t>(~kTileNoWreck);
    }
    t.densityA = std::min(sumC, 128);
    t.densityB = std::min(sumD, 128);

    if (!initial || notify) {
        for (int d = 0; d < 8; ++d) {
            const int n = NeighbourTile(tile, d);
            if (n < 0) continue;
            // The neighbour's side that faces this tile is the opposite direction. Its notice goes
            // out only when that side really changed.
            if (DeriveTileDirections(n, OppositeDirection(d)) == 1 && m.hooks.onTileTerrainChanged) {
                m.hooks.onTileTerrainChanged(n, changed, notify);
            }
        }
    }
    // The tile's own notice comes last, once its values and the neighbouring borders are settled.
    if (!initial && m.hooks.onTileTerrainChanged) m.hooks.onTileTerrainChanged(tile, changed, notify);
}

// The second pass must wait for the first: border checks read neighbouring element types, which
// the seasonal swap may still change, and DeriveTileData resets the foot and class sides of its
// tile.
void DeriveAllTiles() {
    const int count = CurrentBattleMap().tileCount;
    for (int t = 0; t < count; ++t) DeriveTileData(t, true, false);
    for (int t = 0; t < count; ++t) DeriveTileDirections(t, -1);
}

// Lays wreck elements around one element, or with mode 0 only tests the spot and changes nothing.
// Without a size hook the vehicle counts as size 1.
int PlaceWreckFootprint(int tile, int element, int vehicleType, int direction, int mode, int vehicle) {
    BattleMap& m = CurrentBattleMap();
    if (!IsTileOnMap(tile) || element < -1 || element > 15 || direction < -1 || direction > 10) return 0;
    if (vehicleType < 0) return 0;
    int size = 1;
    if (m.hooks.vehicleTypeSize) {
        size = m.hooks.vehicleTypeSize(vehicleType);
        if (size < 0) return 0;
    }
    element = ElementOrCentre(element);
    if (mode == 0) {
        // A missing stand hook counts as consent. The bridge and no-wreck flags are checked for
        // the centre tile only, not for tiles the footprint reaches into.
        const bool stand = !m.hooks.canVehicleStandAt || m.hooks.canVehicleStandAt(vehicle, tile, element, direction);
        return (stand && !(MapTileAt(tile).flags & (kTileBridge | kTileNoWreck))) ? 1 : 0;
    }
    if (static_cast<size_t>(kElementWreck) >= m.elements.size()) return 0;
    // Elements 354 to 357 are left as they are. Each replaced element derives its tile at once
    // with notify set, so neighbouring borders follow even during battle set-up.
    auto wreck = [&](int t, int e) {
        int16_t& id = MapTileAt(t).elementId[e];
        if (id >= 354 && id <= 357) return;
        id = kElementWreck;
        DeriveTileData(t, m.battleSetupPhase, true);
    };
    wreck(tile, element);
    // The centre and its eight neighbours make nine elements; steps off the map are left out.
    for (int d = 0; d < 8; ++d) {
        int nt = tile, ne = element;
        if (StepInDirection(d, &nt, &ne, 1) != 1) continue;
        wreck(nt, ne);
        // Larger vehicles get a longer wreck along their axis. Facing north, the element two steps
        // north and the ones diagonally beside it are added, and the same to the south, for 3 by 5
        // = 15 elements.
        if ((d == direction || d == OppositeDirection(direction)) && size > 1) {
            int st = nt, se = ne;
            if (StepInDirection(d, &st, &se, 1) == 1) wreck(st, se);
            for (int side : {(d + 1) % 8, (d + 7) % 8}) {
                int at = nt, ae = ne;
                if (StepInDirection(side, &at, &ae, 1) == 1) wreck(at, ae);
            }
        }
    }
    return 1;
}
