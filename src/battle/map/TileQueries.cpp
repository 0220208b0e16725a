/*
 * Keeps the occupancy marks of the map's elements and answers questions about buildings, fire,
 * slope, protection and bridges. Soldiers and vehicles live in bit masks with one bit per element,
 * which AddElementOccupant and RemoveElementOccupant must change in pairs, with the same position
 * and kind. GetElementProtection joins an element's own values with those of up to three elements
 * in one direction. The bridge code rests on ScanBridgeAlongFacing: DeriveBridgeLinks uses it to
 * compute a mask of directions, and the two crossing methods refuse a direction whose bit is
 * missing from the tile's bridgeDirections.
 */
#include "battle/map/TileQueries.h"

#include <algorithm>

#include "core/ResourceLibrary.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"

namespace {

inline uint16_t Bit(int e) { return static_cast<uint16_t>(1u << e); }

bool IsBridgeEnd(int id, bool allowElement7) {
    return id == kElementBridgeEnd || (allowElement7 && id == kElementAltBridgeEnd);
}

// A side other than 0 or 1 leaves the bit as it was.
void SetSideBit(MapTile& t, int element, int side) {
    if (side == 1) {
        t.sideMask |= Bit(element);
    } else if (side == 0) {
        t.sideMask &= static_cast<uint16_t>(~Bit(element));
    }
}

int ProtectionAt(const int16_t values[4], int stance) { return values[std::clamp(stance, 0, 3)]; }

}  // namespace

// ---------------------------------------------------------------------------
// Occupancy

int CountElementOccupants(int tile, int element, bool vehiclesFirst) {
    if (!IsTileOnMap(tile) || element < 0 || element > 15) return 0;
    const MapTile& t = MapTileAt(tile);
    const int n = ((t.soldierCountLow >> element) & 1) + ((t.soldierCountHigh >> element) & 1);
    if ((t.vehicleMask & Bit(element)) && (vehiclesFirst || n == 0)) return 3;
    return n;
}

// The bit is not cleared when an occupant leaves, so the answer means something only while the
// element is occupied.
bool IsSide1Occupant(int tile, int element) {
    if (!IsTileOnMap(tile) || element < 0 || element > 15) return false;
    return (MapTileAt(tile).sideMask & Bit(element)) != 0;
}

void AddElementOccupant(int tile, int element, int kind, int side) {
    if (tile == -1 || element == -1 || !IsTileOnMap(tile) || element < 0 || element > 15) return;
    BattleMap& m = CurrentBattleMap();
    MapTile& t = MapTileAt(tile);
    if (kind != 3) {
        // The two masks together hold the count: the first soldier sets the low bit, the second
        // the high bit. A third changes neither and, outside loading, leaves an error text if the
        // string exists.
        if (!(t.soldierCountLow & Bit(element))) {
            t.soldierCountLow |= Bit(element);
        } else if (!(t.soldierCountHigh & Bit(element))) {
            t.soldierCountHigh |= Bit(element);
        } else if (!m.battleLoading && HasStringRef(28778)) {
            m.errorText = FormatStringRef(28778, {tile, element});
        }
    } else {
        t.vehicleMask |= Bit(element);
        // A vehicle also marks the eight elements around its own, across tile borders if need be;
        // steps that fail, as at the map's edge, are left out.
        for (int d = 0; d < 8; ++d) {
            int nt = tile, ne = element;
            if (StepInDirection(d, &nt, &ne, 1) != 1) continue;
            MapTile& n = MapTileAt(nt);
            n.vehicleMask |= Bit(ne);
            SetSideBit(n, ne, side);
        }
    }
    SetSideBit(t, element, side);
}

void RemoveElementOccupant(int tile, int element, int kind) {
    if (tile == -1 || element == -1 || !IsTileOnMap(tile) || element < 0 || element > 15) return;
    BattleMap& m = CurrentBattleMap();
    MapTile& t = MapTileAt(tile);
    if (kind != 3) {
        // The high bit goes first, so one remaining soldier is held by the low bit, just as after
        // a single add. Otherwise equal counts could have two forms, and the map's hash would tell
        // them apart.
        if (t.soldierCountHigh & Bit(element)) {
            t.soldierCountHigh &= static_cast<uint16_t>(~Bit(element));
        } else if (t.soldierCountLow & Bit(element)) {
            t.soldierCountLow &= static_cast<uint16_t>(~Bit(element));
        } else if (!m.battleLoading && m.losRebuildMode == 0 && HasStringRef(28777)) {
            m.errorText = FormatStringRef(28777, {kind, tile, element});
        }
        return;
    }
    t.vehicleMask &= static_cast<uint16_t>(~Bit(element));
    for (int d = 0; d < 8; ++d) {
        int nt = tile, ne = element;
        if (StepInDirection(d, &nt, &ne, 1) != 1) continue;
        MapTileAt(nt).vehicleMask &= static_cast<uint16_t>(~Bit(ne));
    }
}

// Removal must come first. A vehicle that moves by one element has old and new 3 x 3 blocks that
// overlap, and removing last would wipe the shared marks just set.
void MoveElementOccupant(int toTile, int toElement, int fromTile, int fromElement, int kind, int side) {
    RemoveElementOccupant(fromTile, fromElement, kind);
    AddElementOccupant(toTile, toElement, kind, side);
}

// Takes the asking unit out of the count at its own position: 2 becomes 1, and 1 becomes 0. A
// vehicle's 3 becomes 0 only with vehiclesFirst. The unit must already be marked there, or someone
// else is taken out instead.
int GetOccupancyExceptSelf(int tile, int element, int selfTile, int selfElement, bool vehiclesFirst) {
    const int r = CountElementOccupants(tile, element, vehiclesFirst);
    if (tile != selfTile || element != selfElement) return r;
    if (r == 2) return 1;
    if (r == 1) return 0;
    if (r == 3 && vehiclesFirst) return 0;
    return r;
}

// ---------------------------------------------------------------------------
// Tile facts

int GetTileBuildingCode(int tile, int element) {
    if (!IsTileOnMap(tile)) return 0;
    const MapTile& t = MapTileAt(tile);
    const int code = t.buildingCode;
    if (code == 0 || code == 256 || code == 512) return code;
    if (TileElementType(tile, ElementOrCentre(element)).lastProtection == 0) return 512;
    return code;
}

bool TileHasBuildingElement(int tile) {
    if (!IsTileOnMap(tile)) return false;
    for (int e = 0; e < 16; ++e) {
        if (HasFlag(TileElementType(tile, e), kElemFlagBuilding | kElemFlagOpenBuilding)) return true;
    }
    return false;
}

int GetShownElementAt(int tile, int element) {
    if (!IsTileOnMap(tile)) return -1;
    element = ElementOrCentre(element);
    const int id = MapTileAt(tile).elementId[element];
    const BattleMap& m = CurrentBattleMap();
    // For a foxhole or pit the hook, when set, decides what is shown; otherwise the stored id is
    // returned.
    if (m.hooks.fortificationElementAt && HasFlag(MapElementTypeAt(id), kElemFlagFoxhole | kElemFlagPit)) {
        return m.hooks.fortificationElementAt(tile, element);
    }
    return id;
}

void MarkTileClassBit(int tile, int cls) {
    if (!IsTileOnMap(tile)) return;
    const unsigned u = static_cast<unsigned>(cls);
    // Classes 0 to 4 take bits 1 to 5, so class 2 sets the value 8. A negative class turns into a
    // large unsigned number and so lands on bit 0 with the rest.
    MapTileAt(tile).classBlockBits |= static_cast<uint8_t>(u <= 4 ? 1u << (u + 1) : 1u);
}

void AddTileFireLevel(int tile, int amount, bool buildingFire) {
    if (!IsTileOnMap(tile)) return;
    MapTile& t = MapTileAt(tile);
    // A negative sum is taken as no fire (callers never lower a level below 0).
    const int level = std::clamp((t.flags & kTileFireMask) + amount, 0, 7);
    if (level != 0 && buildingFire) t.flags |= kTileBuildingBurns;
    t.flags = static_cast<uint8_t>((t.flags & ~kTileFireMask) | level);
    if (level == 0) t.flags &= static_cast<uint8_t>(~kTileBuildingBurns);
}

// The rise is ten times the height difference over distance + 1, positive when the viewer is
// higher. From height 20 to a target at 10, distance 49 gives 100 / 50 = 2 and so -50, while
// distance 24 gives 4 and so -100. Off the map the rise is 0. The target height is cut to 8 bits.
int GetSlopeModifier(int fromHeight, int tile, int stance, int element, int distance, int* outRise) {
    int r = 0;
    if (IsTileOnMap(tile)) {
        element = ElementOrCentre(element);
        const uint8_t target = static_cast<uint8_t>(ElementGroundHeight(tile, element) + stance * 2);
        r = (fromHeight - target) * 10 / (distance + 1);
    }
    if (outRise != nullptr) *outRise = r;
    if (r > 3) return -100;
    if (r == 3) return -75;
    if (r == 2) return -50;
    if (r >= -1) return 0;
    if (r == -2) return 50;
    if (r == -3) return 75;
    return 100;
}

// ---------------------------------------------------------------------------
// Protection

namespace {
// Plain division rounds toward zero; for -5 this gives -2 instead of -1.
int FloorQuarter(int v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }
}  // namespace

// An element of kind 3 takes its neighbour's values with their sign, so they can be negative; for
// other kinds they stop at 0, and a neighbour of kind 1 gives nothing. Height class 0 gives
// nothing to either.
void GetNeighbourProtection(int protectedType, int neighbourType, int stance, int* outFirst, int* outSecond) {
    *outFirst = 0;
    *outSecond = 0;
    const MapElementType& p = MapElementTypeAt(protectedType);
    const MapElementType& n = MapElementTypeAt(neighbourType);
    if (n.heightClass == 0) return;
    const int first = ProtectionAt(n.firstProtection, stance);
    const int second = ProtectionAt(n.secondProtection, stance);
    if (p.kind == 3) {
        if (n.kind == 3) {
            // A quarter, rounded down (toward minus infinity for a negative value).
            *outFirst = FloorQuarter(first);
            *outSecond = FloorQuarter(second);
        } else {
            *outFirst = first;
            *outSecond = second;
        }
        return;
    }
    if (n.kind == 1) return;
    *outFirst = std::max(0, first);
    *outSecond = std::max(0, second);
}

// Direction 8 reads only the element's own damageClass and lastProtection. For 0 to 7 the walk
// goes up to three elements outward and keeps the best values. The return value is no success
// flag: it tells whether a vehicle mark of the given side was met before the walk ended.
bool GetElementProtection(int tile, int element, int stance, int d, int side, int* outFirst, int* outSecond) {
    *outFirst = 0;
    *outSecond = 0;
    if (!IsTileOnMap(tile)) return false;
    element = ElementOrCentre(element);
    const int ownId = MapTileAt(tile).elementId[element];
    const MapElementType& own = MapElementTypeAt(ownId);
    if (d == 8) {
        *outFirst = own.damageClass * 40;
        *outSecond = own.lastProtection;
        return false;
    }
    if (d < 0 || d > 7) return false;
    int first = 0, second = 0;
    if (own.kind == 1 || own.kind == 2) {
        first = ProtectionAt(own.firstProtection, stance);
        second = ProtectionAt(own.secondProtection, stance);
    } else if (own.kind == 4) {
        first = (ProtectionAt(own.firstProtection, stance) * 3) >> 2;
        second = (ProtectionAt(own.secondProtection, stance) * 3) >> 2;
    }
    bool flag = false;
    int t = tile, e = element;
    const uint8_t ownHeight = MapTileAt(tile).elementHeight[element];
    for (int step = 1; step <= 3; ++step) {
        if (StepInDirection(d, &t, &e, 1) != 1) break;
        const MapTile& nt = MapTileAt(t);
        if ((nt.vehicleMask & Bit(e)) && ((nt.sideMask >> e) & 1) == side) flag = true;
        const int nId = nt.elementId[e];
        const MapElementType& n = MapElementTypeAt(nId);
        int a = 0, b = 0;
        GetNeighbourProtection(ownId, nId, stance, &a, &b);
        if (step == 1) {
            first = std::max(first, a);
            second = std::max(second, b);
            bool halved = false;
            // This case replaces what was found so far instead of taking the larger value: both
            // results fall to half of the element's own protection, and the walk ends.
            if ((HasFlag(own, kElemFlagLowCover) && HasFlag(n, kElemFlagLowCover)) ||
                (n.kind == 5 && nt.elementHeight[e] <= ownHeight)) {
                first = ProtectionAt(own.firstProtection, stance) / 2;
                second = ProtectionAt(own.secondProtection, stance) / 2;
                halved = true;
            }
            if (first >= 350 || halved) break;
        } else if (step == 2) {
            // Distance weakens the first value only: 200 counts as 150 on the second step and 100
            // on the third, while the second value stays whole.
            if (a >= 1) {
                first = std::max(first, a * 3 / 4);
                second = std::max(second, b);
            }
            if (first >= 250) break;
        } else if (a >= 1) {
            first = std::max(first, a / 2);
            second = std::max(second, b);
        }
    }
    *outFirst = first;
    *outSecond = second;
    return flag;
}

// ---------------------------------------------------------------------------
// Bridge spans

int ScanBridgeAlongFacing(int tile, int element, int facing, bool allowElement7) {
    if (!IsTileOnMap(tile)) return 0;
    element = ElementOrCentre(element);
    int prevTile = tile, prevElement = element;
    int ends = 0;
    bool passedBridge = false;
    for (int dist = 2; dist <= 46; dist += 2) {
        int t, e;
        if (!GetPointAtFacing(tile, element, facing & 127, dist, &t, &e)) return 0;
        // Two samples can fall into one element; counting it twice would use up the limit on ends
        // too soon.
        if (t == prevTile && e == prevElement) continue;
        prevTile = t;
        prevElement = e;
        const int id = MapTileAt(t).elementId[e];
        if (IsBridgeEnd(id, allowElement7)) {
            if (passedBridge) return dist + 2;
            if (++ends >= 4) return 0;
        } else if (HasFlag(MapElementTypeAt(id), kElemFlagBridge)) {
            passedBridge = true;
        } else {
            return 0;
        }
    }
    return 0;
}

int FindBridgeCrossing(int tile, int element, int d, int* outFacing, int* outDistance) {
    if (outFacing == nullptr || outDistance == nullptr || !IsTileOnMap(tile) || d < 0 || d > 7) return 0;
    if (!(MapTileAt(tile).bridgeDirections & (1u << d))) return 0;
    int bestFacing = -1, bestSpan = 0;
    // A direction covers 16 of the 128 facings, and five are tried around its middle: 8, 12, 16,
    // 20 and 24 for d 1. The mask wraps -8 to 120. The shortest span wins, and on a tie the one
    // tried first.
    for (int offset : {-8, -4, 0, 4, 8}) {
        const int f = (16 * d + offset) & 127;
        const int span = ScanBridgeAlongFacing(tile, element, f, false);
        if (span > 0 && (bestFacing < 0 || span < bestSpan)) {
            bestFacing = f;
            bestSpan = span;
        }
    }
    if (bestFacing < 0) return 0;
    int t = bestSpan;
    const int limit = 8 * (CurrentBattleMap().width + CurrentBattleMap().height);
    // The span is stretched while the points still lie on bridge tiles; the limit, taken from the
    // map's size, bounds the loop.
    while (t < limit) {
        int pt, pe;
        if (!GetPointAtFacing(tile, ElementOrCentre(element), bestFacing, t, &pt, &pe)) break;
        if (!(MapTileAt(pt).flags & kTileBridge)) break;
        t += 2;
    }
    *outFacing = bestFacing;
    *outDistance = t;
    return 1;
}

int DeriveBridgeLinks(int tile) {
    if (!IsTileOnMap(tile)) return 0;
    // Every direction is counted afresh, so that a second derivation gives the
    // same mask as the first and a destroyed end loses its direction.
    int counts[8] = {};
    const MapTile& t = MapTileAt(tile);
    for (int e = 0; e < 16; ++e) {
        if (t.elementId[e] != kElementBridgeEnd) continue;
        for (int d = 0; d < 8; ++d) {
            int nt = tile, ne = e;
            if (StepInDirection(d, &nt, &ne, 1) != 1) continue;
            if (!HasFlag(TileElementType(nt, ne), kElemFlagBridge)) continue;
            for (int offset : {-8, -4, 0, 4, 8}) {
                if (ScanBridgeAlongFacing(nt, ne, (16 * d + offset) & 127, false) > 0) {
                    ++counts[d];
                    // An end element counts once per direction, however many facings succeed, so
                    // the test for 2 below asks for two separate end elements.
                    break;
                }
            }
        }
    }
    int mask = 0;
    for (int d = 0; d < 8; ++d) {
        if (counts[d] >= 2) mask |= 1 << d;
    }
    return mask;
}

int CrossBridgeSpan(int facing, int tile, int maxDistance) {
    const int d = FacingToDirection(facing);
    if (!IsTileOnMap(tile) || d < 0 || d > 7) return 0;
    if (!(MapTileAt(tile).bridgeDirections & (1u << d))) return 0;
    // The entry element lies on the side the unit comes from: for d 2 the opposite is 6, so the
    // walk begins at element 4 and goes across the tile.
    static const int kEntry[8] = {1, 3, 7, 15, 13, 12, 4, 0};
    int t = tile, e = kEntry[OppositeDirection(d)];
    int count = 0;
    while (count < maxDistance) {
        if (StepInDirection(d, &t, &e, 1) != 1) return 0;
        count += 2;
        if (MapTileAt(t).elementId[e] == kElementBridgeEnd) {
            // Joins the way to the end element with the span from there: an end met on the second
            // step, with a scan of 16, gives 4 - 2 + 16 = 18.
            return count - 2 + ScanBridgeAlongFacing(t, e, facing, false);
        }
    }
    return 0;
}
