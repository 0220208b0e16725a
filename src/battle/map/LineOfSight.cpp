/*
 * Walks a straight line between two map tiles and decides at each sampled point whether the
 * terrain stops the view outright or only changes a running obstruction value. TraceLineOfSight
 * works out what stays the same for the whole trace (darkness, eye heights, the zones next to each
 * end, the height slope) and hands each sample to Step, which does the blocking tests. When a
 * sample blocks at a bridge, SightAcrossBridge may let the trace jump ahead. SightStep offers a
 * single sample to outside callers, with the map checks that Step itself leaves out.
 */
#include "battle/map/LineOfSight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServices.h"
#include "battle/map/TileQueries.h"

namespace {

// The roof rule in Step needs both bits, so flags are masked and compared with the whole value.
constexpr uint32_t kRoofFlags = kElemFlagBuilding | kElemFlagRoof;

inline int Merge(int v, int m) { return COM_ModifyTrait(static_cast<int16_t>(v), static_cast<int16_t>(m)); }

// Weather part of the per-step tile obstruction.
int WeatherBase(const BattleMap& m, int darkness) {
    if (!m.hasGameState) return 0;
    if (m.weatherCode == 4) return 12;
    // With the factors from SightDarkness this gives 0 for a lit target, 40 from a lit viewer into
    // the dark and 8 otherwise, for each sampled point.
    if (m.weatherCode == 6 || m.weatherCode == 7) return darkness * 8;
    return 0;
}

// Distance in half-element units between two element coordinates (elements),
// the long axis plus half the short one.
inline int ElementCoordDistance(int x1, int y1, int x2, int y2) {
    // Elements 3 apart in x and 2 in y give a = 6 and b = 4, so 6 + 4 / 2 = 8.
    const int a = std::abs(x1 - x2) * 2, b = std::abs(y1 - y2) * 2;
    return a > b ? a + b / 2 : b + a / 2;
}

// Ground height including the floor, 12 units per level, kept to one byte like the other heights
// compared with it.
inline uint8_t GroundOf(const BattleMap& m, const MapTile& t, int e) {
    return static_cast<uint8_t>(t.elementHeight[e] + m.elements[static_cast<size_t>(t.elementId[e])].floorLevel * 12);
}

// Height class of the object on an element. An element with the tree-height flag takes the class
// of the first neighbour, in direction order 0 to 7, that has a tree type, and falls back to its
// own class when none has.
int TopClassAt(const BattleMap& m, int tile, int element) {
    const MapTile& t = m.tiles[static_cast<size_t>(tile)];
    const MapElementType& type = m.elements[static_cast<size_t>(t.elementId[element])];
    if (!HasFlag(type, kElemFlagTreeHeight)) return type.heightClass;
    for (int d = 0; d < 8; ++d) {
        int nt = tile, ne = element;
        if (StepInDirection(d, &nt, &ne, 1) != 1) continue;
        const MapElementType& n = m.elements[static_cast<size_t>(m.tiles[static_cast<size_t>(nt)].elementId[ne])];
        if (n.treeType != -1) return n.heightClass;
    }
    return type.heightClass;
}

// The sampled step of the trace with everything per-trace already resolved.
struct TraceContext {
    const BattleMap* map;
    int tileBase;         // weather part of the tile obstruction
    bool vehiclesBlock;   // the battle has had its first tick
};

// GetHeightClass, here where every sampled point needs it.
inline int HeightClass(int a, int b) {
    // The difference wraps as a byte: with b = 10, a = 11 gives class 0, 12 gives 1, 14 gives 2,
    // and a = 9 wraps to 255 and gives 3. Step can reach that last case, since it lets the line
    // run one unit below the ground.
    const uint8_t u = static_cast<uint8_t>(a - b);
    return u <= 1 ? 0 : (u == 2 ? 1 : (u <= 4 ? 2 : 3));
}

// Tests one sample; false means the line ends here. The order matters: ground and roofs come
// first, coarse samples leave before the obstruction is touched, and the vehicle test comes last,
// so a point blocked by a vehicle has already added its obstruction. The tile and element must be
// valid, as nothing here checks them; a negative prevTile switches the roof rule off.
inline __attribute__((always_inline)) bool Step(const TraceContext& cx, int tile, int element, int h, int prevTile,
                                                 int prevElement, int targetEye, int* obstruction, bool coarse) {
    const BattleMap& m = *cx.map;
    const MapTile& t = m.tiles[static_cast<size_t>(tile)];
    const MapElementType& type = m.elements[static_cast<size_t>(t.elementId[element])];
    const int g = static_cast<uint8_t>(t.elementHeight[element] + type.floorLevel * 12);
    // The ground may rise one unit above the line before it blocks; next to the ends it is
    // ignored.
    if (h + 1 < g && !coarse) return false;
    // The top of the object on the element, worked out only where it is read
    // (most sampled points are open ground, whose flags and obstruction never ask).
    int topValue = -1;
    auto top = [&] {
        if (topValue < 0) topValue = static_cast<uint8_t>(g + TopClassAt(m, tile, element));
        return topValue;
    };
    // Between two roofed building elements on the same floor the roof separates above from below.
    // With both tops at 20, a line at 22 toward an eye at 18 is blocked, and so is a line at 18
    // toward an eye at 22.
    if ((type.flags & kRoofFlags) == kRoofFlags && prevTile >= 0) {
        const MapTile& pt = m.tiles[static_cast<size_t>(prevTile)];
        const MapElementType& prev = m.elements[static_cast<size_t>(pt.elementId[prevElement])];
        if ((prev.flags & kRoofFlags) == kRoofFlags && prev.floorLevel == type.floorLevel) {
            const int prevTop = static_cast<uint8_t>(GroundOf(m, pt, prevElement) + prev.heightClass);
            if (top() < h) {
                if (targetEye <= prevTop) return false;
            } else if (prevTop < targetEye) {
                return false;
            }
        }
    }
    // Near either end only a solid object that reaches the line blocks; fire, weather, cover and
    // vehicles are not considered.
    if (coarse) return !HasFlag(type, kElemFlagSolid) || top() < h;
    if (HasFlag(type, kElemFlagSightSkip) && h <= top()) return false;
    bool elementStep = true;
    const int tileObstruction = cx.tileBase + (t.flags & kTileFireMask) * 128;
    bool forced = false;
    // Fire and weather are merged only while the value is below 300. A result above 300 is set to
    // 301, so they can hide the target but cannot by themselves carry the trace past the stop
    // limit of 450.
    if (*obstruction < kSightBlocked && tileObstruction > 0) {
        *obstruction = Merge(*obstruction, tileObstruction);
        if (*obstruction > kSightBlocked) {
            *obstruction = kSightBlocked + 1;
            forced = true;
        }
    }
    // From 450 on the element's own obstruction is no longer merged, but the vehicle test still
    // runs.
    if (!forced && *obstruction > 449) elementStep = false;
    if (elementStep) {
        const int c = HeightClass(h, g);
        if (type.sightObstruction[c] > 0 && h < top()) *obstruction = Merge(*obstruction, type.sightObstruction[c]);
    }
    // A vehicle on this element blocks lines up to 4 units above the ground.
    if (cx.vehiclesBlock && ((t.vehicleMask >> element) & 1) && h <= g + 4) return false;
    return true;
}

}  // namespace

// The lit target is tested first, so it gives 0 even when the viewer is lit too. Outside weather 6
// and 7 the result is 1, which WeatherBase does not use.
int SightDarkness(int viewerTile, int targetTile) {
    const BattleMap& m = CurrentBattleMap();
    if (!(m.weatherCode == 6 || m.weatherCode == 7)) return 1;
    if (!IsTileOnMap(viewerTile) || !IsTileOnMap(targetTile)) return 1;
    if (MapTileAt(targetTile).flags & kTileLit) return 0;
    if (MapTileAt(viewerTile).flags & kTileLit) return 5;
    return 1;
}

int GetTileSightObstruction(int tile, int darkness) {
    if (!IsTileOnMap(tile)) return 0;
    const BattleMap& m = CurrentBattleMap();
    return WeatherBase(m, darkness) + (MapTileAt(tile).flags & kTileFireMask) * 128;
}

// The result is the object's height alone, without the ground under it; off the map it is 0.
int ElementTopHeight(int tile, int element) {
    if (!IsTileOnMap(tile)) return 0;
    return TopClassAt(CurrentBattleMap(), tile, ElementOrCentre(element));
}

bool SightStep(int tile, int element, int sightHeight, int previousTile, int previousElement, int targetEyeHeight,
               int* obstruction, bool coarse, int darkness) {
    const BattleMap& m = CurrentBattleMap();
    // A point off the map neither blocks nor changes the obstruction.
    if (!IsTileOnMap(tile)) return true;
    const TraceContext cx{&m, WeatherBase(m, darkness), !m.firstTickPending};
    const int prevTile = IsTileOnMap(previousTile) ? previousTile : -1;
    return Step(cx, tile, ElementOrCentre(element), sightHeight, prevTile, ElementOrCentre(previousElement),
                targetEyeHeight, obstruction, coarse);
}

// Both branches measure from the lower end, so the scaled difference is not negative. From 20 down
// to 10, with 6 of 16 distance units left to the target, the height is 10 + 6 * 10 / 16 = 13.
int InterpolateSightHeight(int viewerTile, int viewerElement, int viewerHeight, int targetTile, int targetElement,
                           int targetHeight, int tile, int element) {
    if (viewerHeight == targetHeight || tile == viewerTile || viewerTile == targetTile) return viewerHeight;
    if (tile == targetTile) return targetHeight;
    const int low = std::min(viewerHeight, targetHeight);
    const int total = GetElementDistance(viewerTile, viewerElement, targetTile, targetElement, false);
    if (total == 0) return viewerHeight;
    if (viewerHeight > targetHeight) {
        return static_cast<uint8_t>(low + GetElementDistance(tile, element, targetTile, targetElement, false) *
                                              (viewerHeight - low) / total);
    }
    return static_cast<uint8_t>(low + GetElementDistance(viewerTile, viewerElement, tile, element, false) *
                                          (targetHeight - low) / total);
}

// Returns the length of the bridge span the line may skip, or 0 when it may not. The start must be
// a bridge end element, the span must fit into maxDistance, and both the line and the target's eye
// must lie below the deck. allowElement7 also accepts the alternative end element and drops the
// check of the tile's bridge directions.
int SightAcrossBridge(int tile, int element, int sightHeight, int targetTile, int targetElement, int targetEyeHeight,
                      int maxDistance, bool allowElement7) {
    if (!IsTileOnMap(tile) || !IsTileOnMap(targetTile)) return 0;
    element = ElementOrCentre(element);
    targetElement = ElementOrCentre(targetElement);
    if (tile == targetTile && element == targetElement) return 0;
    int state = -1;
    const int d = GetDirectionBetween(tile, element, targetTile, targetElement, &state);
    if (d > 7 || (!(MapTileAt(tile).bridgeDirections & (1u << d)) && !allowElement7)) return 0;
    const int id = MapTileAt(tile).elementId[element];
    if (!(id == kElementBridgeEnd || (allowElement7 && id == kElementAltBridgeEnd))) return 0;
    const int f = GetFacingBetween(tile, element, 8, 8, targetTile, targetElement, 8, 8);
    const int span = ScanBridgeAlongFacing(tile, element, f, allowElement7);
    if (span <= 0 || span > maxDistance) return 0;
    // The first bridge element found at 0, 2, 4 or 6 along the facing supplies the deck height and
    // settles the answer.
    for (int at = 0; at <= 6; at += 2) {
        int t = tile, e = element;
        if (at > 0 && !GetPointAtFacing(tile, element, f, at, &t, &e)) return 0;
        if (!HasFlag(TileElementType(t, e), kElemFlagBridge)) continue;
        const int deck = MapTileAt(t).elementHeight[e];
        return (sightHeight < deck && targetEyeHeight < deck) ? span : 0;
    }
    return 0;
}

namespace {
// Being thread-local, the counter needs no lock when several threads trace at once.
thread_local uint64_t tSightTraces = 0;
}  // namespace

uint64_t SightTraceCount() { return tSightTraces; }

void TraceLineOfSight(int viewerTile, int viewerElement, int viewerStance, int viewerClearance, int viewerIsVehicle,
                      int targetTile, int targetElement, int targetStance, int targetClearance, int targetIsVehicle,
                      int* outObstruction, int* outBlockTile, int* outBlockElement, int* outEndTile,
                      int* outEndElement, int16_t* pathBuffer) {
    ++tSightTraces;
    const BattleMap& m = CurrentBattleMap();
    // Entries beyond the recorded path stay -1, which marks its end for the caller.
    if (pathBuffer != nullptr) std::fill(pathBuffer, pathBuffer + kSightPathLength, static_cast<int16_t>(-1));
    if (!IsTileOnMap(viewerTile) || !IsTileOnMap(targetTile)) {
        *outObstruction = 511;
        *outBlockTile = *outEndTile = -1;
        *outBlockElement = *outEndElement = -1;
        return;
    }
    const int darkness = SightDarkness(viewerTile, targetTile);
    // An element outside 0..15 means the whole tile: element 5 then stands in for the geometry,
    // while the loop leaves the samples inside that tile out of the tests.
    const bool viewerGiven = viewerElement >= 0 && viewerElement <= 15;
    const bool targetGiven = targetElement >= 0 && targetElement <= 15;
    const int ve = viewerGiven ? viewerElement : 5;
    const int te = targetGiven ? targetElement : 5;

    const MapTile& vt = m.tiles[static_cast<size_t>(viewerTile)];
    const MapTile& tt = m.tiles[static_cast<size_t>(targetTile)];
    const MapElementType& vType = m.elements[static_cast<size_t>(vt.elementId[ve])];
    const MapElementType& tType = m.elements[static_cast<size_t>(tt.elementId[te])];
    // Low cover without clearance puts the eye at the ground, a building raises it to stance 2,
    // and elsewhere only vehicles keep stance 2. Each stance step adds 2 to the eye height.
    auto adjustStance = [](const MapElementType& type, int stance, int clearance, int isVehicle) {
        if (HasFlag(type, kElemFlagLowCover) && clearance == 0) return 0;
        if (HasFlag(type, kElemFlagBuilding)) return 2;
        if (!isVehicle && stance == 2) return 1;
        return stance;
    };
    const int vStance = adjustStance(vType, viewerStance, viewerClearance, viewerIsVehicle);
    const int tStance = adjustStance(tType, targetStance, targetClearance, targetIsVehicle);
    const bool bridgeMode = HasFlag(vType, kElemFlagBridge) || HasFlag(tType, kElemFlagBridge);
    int viewerEye = static_cast<uint8_t>(GroundOf(m, vt, ve) + vStance * 2);
    int targetEye = static_cast<uint8_t>(GroundOf(m, tt, te) + tStance * 2);
    // A vehicle's eye is measured from the terrain, so the floor part added by GroundOf is taken
    // off again.
    if (viewerIsVehicle) viewerEye = static_cast<uint8_t>(viewerEye - vType.floorLevel * 12);
    if (targetIsVehicle) targetEye = static_cast<uint8_t>(targetEye - tType.floorLevel * 12);

    const int distance = GetElementRange(viewerTile, ve, targetTile, te, false);
    int halfState = 0;
    const int dir = GetDirectionBetween(viewerTile, ve, targetTile, te, &halfState);
    int start, end;
    // Samples strictly between start and end get the full tests. With clearance 0 at both ends, an
    // odd direction and distance 20, start is 6 and end is 14, so steps 8, 10 and 12 are full and
    // the others coarse.
    if (dir == 1 || dir == 3 || dir == 5 || dir == 7) {
        start = viewerClearance * 3 + 6;
        end = distance - (targetClearance * 3 + 6);
    } else if (halfState == 1) {
        start = viewerClearance * 2 + 4 + viewerIsVehicle;
        end = distance - (targetClearance * 2 + 4) - targetIsVehicle;
    } else {
        start = (viewerClearance * 5 + 10) / 2;
        end = distance - (targetClearance * 5 + 10) / 2;
    }

    // The line in element coordinates, sampled as GetPointAlongLine does.
    const int w = m.width;
    // A tile is 4 by 4 elements, numbered row by row. On a map 10 tiles wide, tile 23 with element
    // 5 lies at x = 3 * 4 + 1 = 13 and y = 2 * 4 + 1 = 9.
    const int x1 = (viewerTile % w) * 4 + ve % 4, y1 = (viewerTile / w) * 4 + ve / 4;
    const int x2 = (targetTile % w) * 4 + te % 4, y2 = (targetTile / w) * 4 + te / 4;
    const float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
    float stepX = 0, stepY = 0;
    {
        const float dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1);
        const float length = std::sqrt(dx * dx + dy * dy);
        // When both ends are the same element the step stays 0 instead of dividing by zero.
        if (length != 0.0f) {
            stepX = dx / length * 0.5f;
            stepY = dy / length * 0.5f;
        }
    }
    // Sight height along the line (InterpolateSightHeight with the ends fixed).
    const int low = std::min(viewerEye, targetEye);
    const int total = ElementCoordDistance(x1, y1, x2, y2);
    const bool flat = viewerEye == targetEye || viewerTile == targetTile || total == 0;
    // n / total for every step, by one multiplication: with M = 2^64 / total
    // rounded up, (n x M) >> 64 is the exact quotient for every 32-bit n.
    const uint64_t divisor = total > 1 ? ~uint64_t{0} / static_cast<uint64_t>(total) + 1 : 0;
    auto overTotal = [&](uint32_t n) -> int {
        // Divisor 0 stands for a total of at most 1, where the formula would overflow. For total 8
        // the divisor is 2^61, and n = 30 gives 3.
        if (divisor == 0) return static_cast<int>(n);
        return static_cast<int>((static_cast<unsigned __int128>(divisor) * n) >> 64);
    };
    // Inside the end tiles the height is fixed at that end's eye height; the slope applies only
    // between them.
    auto heightAt = [&](int tile, int px, int py) -> int {
        if (flat || tile == viewerTile) return viewerEye;
        if (tile == targetTile) return targetEye;
        if (viewerEye > targetEye) {
            return static_cast<uint8_t>(
                low + overTotal(static_cast<uint32_t>(ElementCoordDistance(px, py, x2, y2) * (viewerEye - low))));
        }
        return static_cast<uint8_t>(
            low + overTotal(static_cast<uint32_t>(ElementCoordDistance(x1, y1, px, py) * (targetEye - low))));
    };

    const TraceContext cx{&m, WeatherBase(m, darkness), !m.firstTickPending};
    int obstruction = 0;
    bool goOn = true, blockRecorded = false;
    int blockTile = -1, blockElement = -1;
    int curTile = viewerTile, curElement = ve;
    int16_t path[kSightPathLength];
    int pathCount = 0;
    // One step is half an element and the loop advances by two, so samples lie one element apart
    // and the viewer's own point is not tested.
    int step = 2;
    while (step <= distance) {
        const int prevTile = curTile, prevElement = curElement;
        const float fs = static_cast<float>(step);
        const int px = static_cast<int>(fs * stepX + fx1 + 0.5f);
        const int py = static_cast<int>(fs * stepY + fy1 + 0.5f);
        curTile = (py >> 2) * w + (px >> 2);
        curElement = (py & 3) * 4 + (px & 3);
        const int h = heightAt(curTile, px, py);
        // The current point has already been updated, so the next sample still gets the right
        // previous element.
        if (!viewerGiven && curTile == viewerTile) {
            step += 2;
            continue;
        }
        // Reaching a target given as a whole tile ends the trace with goOn still true, so nothing
        // inside that tile can hide it.
        if (!targetGiven && curTile == targetTile) break;
        // Consecutive samples in one tile give one entry, and tiles beyond the buffer length are
        // dropped.
        if (pathCount < kSightPathLength && (pathCount == 0 || path[pathCount - 1] != curTile)) {
            path[pathCount++] = static_cast<int16_t>(curTile);
        }
        const bool coarse = !(start < step && step < end);
        goOn = Step(cx, curTile, curElement, h, prevTile, prevElement, targetEye, &obstruction, coarse);
        // Only the first blocking point is kept. Passing 300 records it without ending the trace,
        // which goes on until a hard block or a value above 450.
        if (!blockRecorded && (obstruction > kSightBlocked || !goOn)) {
            blockRecorded = true;
            blockTile = curTile;
            blockElement = curElement;
        }
        // When neither end stands on a bridge, a hard block at one may be jumped, starting from
        // the previous sample. The recorded block point stays, so after a jump only the end point
        // tells that the trace went on.
        if (blockRecorded && !goOn && !bridgeMode) {
            const MapTile& ct = m.tiles[static_cast<size_t>(curTile)];
            const bool bridgeHere =
                ct.bridgeDirections != 0 ||
                (m.tiles[static_cast<size_t>(prevTile)].elementId[prevElement] == kElementAltBridgeEnd &&
                 HasFlag(m.elements[static_cast<size_t>(ct.elementId[curElement])], kElemFlagBridge));
            if (bridgeHere) {
                const int jump = SightAcrossBridge(prevTile, prevElement, h, targetTile, te, targetEye,
                                                   distance - step + 4, true);
                if (jump > 0) {
                    step += jump;
                    goOn = true;
                    continue;
                }
            }
        }
        if (obstruction > kSightStop) goOn = false;
        step += 2;
        if (!goOn) break;
    }
    if (pathBuffer != nullptr) std::copy(path, path + pathCount, pathBuffer);
    // The target is handed back exactly as given, so an element of -1 stays -1.
    if (goOn) {
        *outEndTile = targetTile;
        *outEndElement = targetElement;
    } else {
        *outEndTile = curTile;
        *outEndElement = curElement;
    }
    if (!blockRecorded) {
        blockTile = targetTile;
        blockElement = targetElement;
    }
    *outBlockTile = blockTile;
    *outBlockElement = blockElement;
    *outObstruction = obstruction;
}
