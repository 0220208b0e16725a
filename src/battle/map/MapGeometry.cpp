/*
 * Turns positions on the current battle map into directions, facings, lines and distances, and
 * back again. A tile index is row times map width plus column, and a tile is split into 4 by 4
 * elements numbered row by row; the fine functions cut an element further into 16 offsets per
 * axis. Most of the map functions flatten tile and element into one grid coordinate, do plain
 * arithmetic there and split the result again, so they depend on the width of the map that is
 * current at the call. The direction and facing functions work on plain numbers and the constant
 * tables, which are filled by a static object before main runs. Apart from the tables, the state
 * kept between calls is a pair of per-thread line caches.
 */
#include "battle/map/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/map/BattleMap.h"
#include "battle/map/MapServices.h"
#include "state/CampaignRules.h"

// Rows grow downwards, so north is dy -1. The clockwise order of the entries matters: rotating
// adds or subtracts 1, the opposite is 4 further on, and CellSubTileIndex uses the same numbering
// for the tiles around a cell's centre.
const DirStep DirectionSteps[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
SquareRing SquareRings[6];
uint16_t ElementNeighbourMasks[16];
float HeadingTable[128];

namespace {

constexpr float kPi = 3.14159265358979f;

// One slice of the circle: the angle at which it ends and the octant it stands for. The tables run
// outwards from zero, because AngleToDirection takes the first band whose bound is not passed.
struct AngleBand {
    float bound;
    int direction;
};
AngleBand gPositiveBands[5];
AngleBand gNegativeBands[5];

// Fills the tables during static initialisation. Static initialisers in other source files must
// not read them, since the order between files is not fixed. Calling the two builders again later
// is harmless, as they write the same values from scratch.
struct GeometryInit {
    GeometryInit() {
        InitAngleTables();
        InitGeometryTables();
    }
} gGeometryInit;

// The one-line caches of GetPointAlongLine and GetPointAlongLineFine: the
// last line asked about and its unit vector. One per thread, so that the
// line-of-sight build's workers share nothing; the map width is part of the
// key (it turns tile indexes into coordinates).
struct LineCache {
    bool valid = false;
    int width = 0;
    // GetPointAlongLine compares the first four slots (tiles and elements); GetPointAlongLineFine
    // uses all eight, with the offsets. Element numbers are stored after ElementOrCentre, so -1
    // and 5 hit the same entry.
    int key[8] = {};
    // The advance for one unit of the caller's count: half an element per step in the coarse
    // cache, one offset in the fine cache. The scales differ, so the two functions cannot share a
    // cache.
    float stepX = 0, stepY = 0;
};
thread_local LineCache tLineCache;
thread_local LineCache tFineLineCache;

int MapWidth() { return CurrentBattleMap().width; }
int MapHeight() { return CurrentBattleMap().height; }

}  // namespace

void InitAngleTables() {
    // Entry i is the clockwise angle from north in radians, a full turn being 128 entries. An
    // octant therefore spans 16 entries, which DirectionToRadians relies on.
    for (int i = 0; i < 128; ++i) HeadingTable[i] = static_cast<float>(i * (2.0 * M_PI / 128.0));
    // Bounds lie halfway between octants, so each octant is centred on its own angle. The last two
    // bands on either side end at the half turn, where both tables meet in octant 6.
    const float bounds[5] = {kPi / 8, 3 * kPi / 8, 5 * kPi / 8, 7 * kPi / 8, kPi};
    const int posDirs[5] = {2, 1, 0, 7, 6};
    const int negDirs[5] = {2, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i) {
        gPositiveBands[i] = {bounds[i], posDirs[i]};
        gNegativeBands[i] = {-bounds[i], negDirs[i]};
    }
}

void InitGeometryTables() {
    SquareRings[0].count = 1;
    SquareRings[0].steps[0] = {0, 0};
    SquareRings[1].count = 8;
    for (int d = 0; d < 8; ++d) SquareRings[1].steps[d] = DirectionSteps[d];
    // Walks the ring clockwise from its top left corner: 2r steps right, down and left, then one
    // fewer up so that the corner is not stored twice. That makes 8r entries, 16 for radius 2 and
    // 40 for radius 5, which must fit the 48 slots of SquareRing. Ring 1 is different: it starts
    // at north, in octant order.
    for (int r = 2; r <= 5; ++r) {
        SquareRing& ring = SquareRings[r];
        int n = 0;
        int x = -r, y = -r;
        ring.steps[n++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        for (int i = 0; i < 2 * r; ++i) ring.steps[n++] = {static_cast<int16_t>(++x), static_cast<int16_t>(y)};
        for (int i = 0; i < 2 * r; ++i) ring.steps[n++] = {static_cast<int16_t>(x), static_cast<int16_t>(++y)};
        for (int i = 0; i < 2 * r; ++i) ring.steps[n++] = {static_cast<int16_t>(--x), static_cast<int16_t>(y)};
        for (int i = 0; i < 2 * r - 1; ++i) ring.steps[n++] = {static_cast<int16_t>(x), static_cast<int16_t>(--y)};
        ring.count = static_cast<int16_t>(n);
    }
    // Bit n of a mask stands for element n. Neighbours outside the 4 by 4 block are dropped and
    // not carried into the next tile: element 0 keeps 1, 4 and 5, giving 0x32.
    for (int e = 0; e < 16; ++e) {
        uint16_t mask = 0;
        const int row = e / 4, col = e % 4;
        for (const DirStep& s : DirectionSteps) {
            const int r = row + s.dy, c = col + s.dx;
            if (r >= 0 && r < 4 && c >= 0 && c < 4) mask |= static_cast<uint16_t>(1u << (r * 4 + c));
        }
        ElementNeighbourMasks[e] = mask;
    }
}

// ---------------------------------------------------------------------------
// Angle functions

void PointAtHeading(int x, int y, int heading, float distance, int out[2]) {
    const float angle = static_cast<float>(heading + 96) * 0.0489375f;
    out[0] = x + static_cast<int>(std::cos(angle) * distance);
    out[1] = y + static_cast<int>(std::sin(angle) * distance);
}

// Axes and exact diagonals are answered directly, which also keeps zero deltas out of the search
// below; a zero vector gives 0. Other vectors get the first heading whose table angle is not below
// theirs, so they round up: (1, -2) lies 0.464 radians from north, about 9.4 headings, and gives
// 10.
int HeadingFromDelta(int dx, int dy) {
    if (dx == 0) return dy <= 0 ? 0 : 64;
    if (dy == 0) return dx < 0 ? 96 : 32;
    if (dx == dy) return dx < 0 ? 112 : 48;
    if (dx == -dy) return dx < 0 ? 80 : 16;
    // Clockwise angle from north. In the north-west quarter it comes out negative, hence the full
    // turn added there before it is compared with the table.
    float b = 1.57079637f - static_cast<float>(std::atan2(static_cast<float>(-dy), static_cast<float>(dx)));
    int s;
    if (dy < 0 && dx > 0) {
        s = 1;
    } else if (dy > 0 && dx >= 0) {
        s = 33;
    } else if (dy > 0 && dx < 0) {
        s = 65;
    } else {
        s = 97;
        b += 6.2831855f;
    }
    // Searches only inside the quarter chosen above, 30 entries from s; anything past them takes
    // the last heading before the next axis, such as 31 in the first quarter.
    for (int h = s; h < s + 30; ++h) {
        if (b <= HeadingTable[h]) return h;
    }
    return (s + 30) % 128;
}

// Takes an angle as VectorAngle returns it, with y downwards, and flips the sign so that north is
// positive: -pi/2 becomes pi/2, falls in the third positive band and gives 0. Angles beyond half a
// turn either way also give 0, so the input must be normalised.
int AngleToDirection(float angle) {
    const float a = -angle;
    if (a >= 0) {
        for (const AngleBand& band : gPositiveBands) {
            if (a <= band.bound) return band.direction;
        }
        return 0;
    }
    // Below zero each band holds its bound: [-pi/8, 0) is 2, [-3 pi/8, -pi/8) is 3, ..
    for (const AngleBand& band : gNegativeBands) {
        if (a >= band.bound) return band.direction;
    }
    return 0;
}

float DirectionToRadians(int d) {
    if (d < 0 || d > 7) return 0.0f;
    return HeadingTable[d * 16];
}

float VectorAngle(float dx, float dy) { return std::atan2(dy, dx); }

float VectorLength(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }

// Deltas are narrowed to 16 bits before squaring, so they must fit that range. The result is cut
// down, not rounded: (1, 1) gives 1.
int PointDistance(int x1, int y1, int x2, int y2) {
    const float dx = static_cast<int16_t>(x2 - x1);
    const float dy = static_cast<int16_t>(y2 - y1);
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

// Goes through length and angle instead of multiplying the components, then cuts both results
// towards zero. Deltas and results must fit 16 bits.
void ScaleVector(int dx, int dy, float factor, int16_t* outX, int16_t* outY) {
    if (factor == 0.0f) {
        *outX = 0;
        *outY = 0;
        return;
    }
    const float fx = static_cast<int16_t>(dx), fy = static_cast<int16_t>(dy);
    const float length = std::sqrt(fx * fx + fy * fy);
    const float angle = std::atan2(fy, fx);
    *outX = static_cast<int16_t>(static_cast<int>(std::cos(angle) * length * factor));
    *outY = static_cast<int16_t>(static_cast<int>(std::sin(angle) * length * factor));
}

// ---------------------------------------------------------------------------
// Direction arithmetic

int OppositeDirection(int d) {
    const unsigned u = static_cast<uint8_t>(d);
    if (u <= 7) return static_cast<int>((u + 4) % 8);
    if (u == 8) return 9;
    if (u == 9) return 8;
    return 255;
}

// With a state of 0..2 one call turns by a half-step, 16 to the full circle; with a null state or
// another value it turns a whole octant. State 1 is the centre of an octant, 0 its
// counterclockwise border and 2 its clockwise border. Clockwise from (7, 1) the calls give (7, 2)
// and then (0, 1).
int RotateDirection(int d, int* state, bool clockwise) {
    if (d < 0) return 0;
    if (d == 8 || d == 9) return d;
    if (d >= 10) return 9;
    if (state != nullptr && *state >= 0 && *state <= 2) {
        if (clockwise) {
            if (*state == 0) {
                *state = 1;
            } else if (*state == 1) {
                *state = 2;
            } else {
                *state = 1;
                ++d;
            }
        } else {
            if (*state == 2) {
                *state = 1;
            } else if (*state == 1) {
                *state = 0;
            } else {
                *state = 1;
                --d;
            }
        }
    } else {
        d += clockwise ? 1 : -1;
    }
    if (d > 7) d = 0;
    if (d < 0) d = 7;
    return d;
}

// Compares positions, not just numbers: state -1 (whole octant) equals the centre state 1, and the
// border between two octants matches under both of its names, so (0, 2) equals (1, 0) and (7, 2)
// equals (0, 0).
bool IsSameDirection(int d1, int s1, int d2, int s2) {
    if (d1 == d2) {
        if (s1 == s2 || (s1 == -1 && s2 == 1) || (s1 == 1 && s2 == -1)) return true;
    }
    if (s1 == 2 && s2 == 0) return d2 == (d1 + 1) % 8;
    if (s1 == 0 && s2 == 2) return d2 == (d1 + 7) % 8;
    return false;
}

// Tries the position itself and then both senses. When both sides carry a state, two half-steps
// are allowed, which is one octant; when either is -1, a single step of RotateDirection is.
bool IsNearDirection(int d, int s, int target, int targetState) {
    if (IsSameDirection(d, s, target, targetState)) return true;
    const bool twoSteps = s != -1 && targetState != -1;
    for (int sense = 0; sense < 2; ++sense) {
        int cd = d, cs = s;
        cd = RotateDirection(cd, &cs, sense == 0);
        if (IsSameDirection(cd, cs, target, targetState)) return true;
        if (twoSteps) {
            cd = RotateDirection(cd, &cs, sense == 0);
            if (IsSameDirection(cd, cs, target, targetState)) return true;
        }
    }
    return false;
}

// Counts clockwise half-steps, with -1 read as the centre, and accepts up to 8, half a circle. An
// exact opposite and an equal direction therefore both answer true: from 0 to 4 takes exactly 8,
// from 0 to 5 would take 10.
bool IsShorterTurnClockwise(int d, int s, int target, int targetState) {
    int cs = (s == -1) ? 1 : s;
    const int ts = (targetState == -1) ? 1 : targetState;
    int cd = d;
    for (int i = 0; i <= 8; ++i) {
        if (IsSameDirection(cd, cs, target, ts)) return true;
        cd = RotateDirection(cd, &cs, true);
    }
    return false;
}

// Returns how many steps the whole turn needs, but gives out only the position after the first
// one, so a caller turns gradually by calling again. When nothing is to be done or a direction is
// not an octant, it returns 0 and the outputs hold the input.
int StepDirectionToward(int d, int s, int target, int targetState, int* outD, int* outS) {
    *outD = d;
    *outS = s;
    const unsigned ud = static_cast<uint8_t>(d), ut = static_cast<uint8_t>(target);
    if (ud > 7 || ut > 7) return 0;
    const bool clockwise = IsShorterTurnClockwise(d, s, target, targetState);
    // The target's state picks the step size: -1 means whole octants, otherwise half-steps,
    // starting at the centre if the current state is -1. From 0 to 2 this makes 2 steps with a
    // target state of -1, and 4 from centre to centre.
    int w = s;
    if (s == -1 && targetState != -1) w = 1;
    if (targetState == -1) w = -1;
    if (IsSameDirection(d, w, target, targetState)) return 0;
    int cd = d;
    int steps = 0;
    while (steps < 10) {
        cd = RotateDirection(cd, &w, clockwise);
        ++steps;
        if (steps == 1) {
            *outD = cd;
            *outS = w;
        }
        if (IsSameDirection(cd, w, target, targetState)) break;
    }
    return steps;
}

// Bit n stands for octant n. Modes 0 and 2 match the half-step states: a direction on a border
// also sets the octant across it, so octant 0 with mode 0 gives 0x81.
int GetDirectionMask(int d, int mode) {
    const unsigned u = static_cast<uint8_t>(d);
    if (u > 7) return 0;
    int mask = 1 << u;
    if (mode == 0) mask |= 1 << ((u + 7) % 8);
    if (mode == 2) mask |= 1 << ((u + 1) % 8);
    return mask;
}

int GetMaskCentreDirection(int mask, int side) {
    mask &= 0xFF;
    if (mask == 0) return 255;
    // A full circle has no gap to measure from, so the answer comes from the campaign rules; the &
    // 7 keeps it an octant.
    if (mask == 0xFF) {
        const int other = OtherSide(side);
        if (other > 1) return 255;
        // The side's home direction as the battle's entry choice set it.
        return gCampaignRules.entryDirection[other] & 7;
    }
    int c = 0;
    while (mask & (1 << c)) ++c;
    int work = mask;
    int k = 0, r = c;
    for (int i = 0; i < 8; ++i) {
        const int p = (c + i) % 8;
        if (mask & (1 << p)) {
            ++k;
            work &= ~(1 << p);
        } else if (k == 0) {
            r = p;
        } else if (work == 0 || k > 1) {
            break;
        } else {
            k = 0;
            r = p;
        }
    }
    r += (k <= 1) ? k : k / 2 + 1;
    return r % 8;
}

// The order of the arguments matters, because the difference is read as an unsigned byte: 5
// against 3 gives class 1, while 3 against 5 wraps to 254 and gives 3.
int GetHeightClass(int a, int b) {
    const uint8_t u = static_cast<uint8_t>(a - b);
    if (u <= 1) return 0;
    if (u == 2) return 1;
    if (u <= 4) return 2;
    return 3;
}

// A straight direction accepts the four elements along that edge, a diagonal only the corner
// element.
bool IsElementOnTileEdge(int d, int e) {
    switch (d) {
        case 0: return e >= 0 && e < 4;
        case 1: return e == 3;
        case 2: return e == 3 || e == 7 || e == 11 || e == 15;
        case 3: return e == 15;
        case 4: return e >= 12 && e <= 15;
        case 5: return e == 12;
        case 6: return e == 0 || e == 4 || e == 8 || e == 12;
        case 7: return e == 0;
        default: return false;
    }
}

// ---------------------------------------------------------------------------
// Facings

int FacingToDirection(int f) {
    // Rounds to the nearest octant, 16 facings wide: 7 gives 0 and 8 gives 1. From 120 on the
    // quotient is 8, which is north again.
    const int d = (f * 8 + 64) / 128;
    return d == 8 ? 0 : d;
}

int OppositeFacing(int f) {
    if (f < 0 || f > 127) return -1;
    return (f + 64) % 128;
}

// Wraps once only, so f must be 0..127 and the amount 0..128 for the result to stay a facing.
int AddFacing(int f, int amount, bool add) {
    int r = add ? f + amount : f - amount;
    if (r > 127) {
        r -= 128;
    } else if (r < 0) {
        r += 128;
    }
    return r;
}

// A plain difference of up to 64 is the short way round; a larger one means the short way crosses
// north, so the sense flips. From 120 to 5 the difference is 115 and the turn is clockwise. Equal
// facings count as clockwise; for an exact half turn the smaller facing turns clockwise.
bool IsClockwiseTurn(int from, int to) {
    const int c = from - to;
    if (std::abs(c) <= 64) return c <= 0;
    return c > 0;
}

// Returns the distance left before this step, 0..64, and moves one facing. From 127 to 2 the raw
// gap of 125 becomes 3, and the new facing is 0.
int StepFacingToward(int from, int to, int* outFacing) {
    int a = std::abs(from - to);
    if (a > 64) a = 128 - a;
    if (a == 0) {
        *outFacing = to;
    } else {
        int f = from + (IsClockwiseTurn(from, to) ? 1 : -1);
        if (f > 127) f -= 128;
        if (f < 0) f += 128;
        *outFacing = f;
    }
    return a;
}

int GetFacingBetween(int t1, int e1, int ox1, int oy1, int t2, int e2, int ox2, int oy2) {
    const int w = MapWidth();
    if (w <= 0) return 0;
    e1 = ElementOrCentre(e1);
    e2 = ElementOrCentre(e2);
    // Both deltas are in offsets: 16 to an element, 64 to a tile.
    const int dx = ((t2 % w - t1 % w) * 4 + e2 % 4 - e1 % 4) * 16 + ox2 - ox1;
    const int dy = ((t2 / w - t1 / w) * 4 + e2 / 4 - e1 / 4) * 16 + oy2 - oy1;
    return HeadingFromDelta(dx, dy);
}

// ---------------------------------------------------------------------------
// Tiles, elements and lines

int StepInDirection(int d, int* tile, int* element, int mode) {
    if (d == -1 || d == 8) return 1;
    if (d == 9) return 0;
    if (d < 0 || d > 9) return -1;
    const int w = MapWidth(), h = MapHeight();
    if (w <= 0) return -1;
    int x = *tile % w, y = *tile / w;
    const bool elements = mode == 1;
    int e = elements ? ElementOrCentre(*element) : 5;
    int row = e / 4, col = e % 4;
    int result = 1;
    const bool north = d == 0 || d == 1 || d == 7;
    const bool east = d == 1 || d == 2 || d == 3;
    const bool south = d == 3 || d == 4 || d == 5;
    const bool west = d == 5 || d == 6 || d == 7;
    // The two axes are handled separately, so a diagonal blocked on one axis still moves on the
    // other and the outputs are written: on a map 10 wide, tile 3 going north-east gives tile 4
    // with -1. Callers must look at the result before using the tile.
    if (north) {
        if (!elements || row == 0) {
            if (y == 0) {
                result = -1;
            } else {
                --y;
                row = 3;
            }
        } else {
            --row;
        }
    }
    if (east) {
        if (!elements || col == 3) {
            if (x >= w - 1) {
                result = -1;
            } else {
                ++x;
                col = 0;
            }
        } else {
            ++col;
        }
    }
    if (south) {
        if (!elements || row == 3) {
            if (y >= h - 1) {
                result = -1;
            } else {
                ++y;
                row = 0;
            }
        } else {
            ++row;
        }
    }
    if (west) {
        if (!elements || col == 0) {
            if (x == 0) {
                result = -1;
            } else {
                --x;
                col = 3;
            }
        } else {
            --col;
        }
    }
    *tile = y * w + x;
    if (elements) *element = row * 4 + col;
    return result;
}

int GetDirectionBetween(int t1, int e1, int t2, int e2, int* state) {
    const BattleMap& m = CurrentBattleMap();
    if (state == nullptr || t1 < 0 || t2 < 0 || t1 >= m.tileCount || t2 >= m.tileCount) return 255;
    const int w = m.width;
    e1 = ElementOrCentre(e1);
    e2 = ElementOrCentre(e2);
    const bool half = *state >= 0 && *state <= 2;
    // Set before the exact cases below, which return early and mean the centre of their octant.
    if (half) *state = 1;
    const int dx = (t2 % w - t1 % w) * 4 + e2 % 4 - e1 % 4;
    const int dy = (t2 / w - t1 / w) * 4 + e2 / 4 - e1 / 4;
    if (dx == 0 && dy == 0) return 8;
    if (dx == 0) return dy < 0 ? 0 : 4;
    if (dy == 0) return dx > 0 ? 2 : 6;
    if (dx == -dy && dy < 0) return 1;
    if (dx == dy && dy > 0) return 3;
    if (-dx == dy && dx < 0) return 5;
    if (dx == dy && dy < 0) return 7;
    const int c = ArcSinRatio(dy, IntegerSqrt(dx * dx + dy * dy)) + 157;
    const bool clockwise = dx >= 0;
    if (!half) {
        int d = 0;
        // The thresholds measure the turn away from north, and the sign of dx picks the side. A c
        // of 120 passes two of them, giving 2 for dx >= 0 and 6 otherwise.
        for (int threshold : {39, 118, 197, 276}) {
            if (threshold < c) d = RotateDirection(d, nullptr, clockwise);
        }
        return d;
    }
    int d = 0, st = 1;
    for (int threshold : {19, 58, 97, 136, 175, 214, 253, 292}) {
        if (threshold < c) d = RotateDirection(d, &st, clockwise);
    }
    static const int bounds[8] = {38, 117, 196, 275, 315, 275, 196, 117};
    // A border has two names, and c decides which octant owns it. With dx below 0 and c at 45, the
    // loop stops at (0, 0); 45 is above 38, so it is returned as (7, 2), which IsSameDirection
    // treats as equal.
    if (st == 0 && dx < 0 && c > bounds[d]) {
        d = (d + 7) % 8;
        st = 2;
    } else if (st == 2 && dx >= 0 && c > bounds[d]) {
        d = (d + 1) % 8;
        st = 0;
    }
    *state = st;
    return d;
}

// Gives the element reached after a number of half-element steps from the start. Nothing stops it
// at the target or at the map edge, so the caller must bound steps. Two equal ends have no
// direction and return the start.
void GetPointAlongLine(int t1, int e1, int t2, int e2, int steps, int* outTile, int* outElement) {
    const int w = CurrentBattleMap().width;
    e1 = ElementOrCentre(e1);
    e2 = ElementOrCentre(e2);
    const float x1 = static_cast<float>((t1 % w) * 4 + e1 % 4);
    const float y1 = static_cast<float>((t1 / w) * 4 + e1 / 4);
    LineCache& cache = tLineCache;
    if (!(cache.valid && cache.key[0] == t1 && cache.key[1] == e1 && cache.key[2] == t2 && cache.key[3] == e2 &&
          cache.width == w)) {
        const float x2 = static_cast<float>((t2 % w) * 4 + e2 % 4);
        const float y2 = static_cast<float>((t2 / w) * 4 + e2 / 4);
        const float dx = x2 - x1, dy = y2 - y1;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length == 0.0f) {
            cache.valid = false;
            *outTile = t1;
            *outElement = e1;
            return;
        }
        cache.valid = true;
        cache.width = w;
        cache.key[0] = t1;
        cache.key[1] = e1;
        cache.key[2] = t2;
        cache.key[3] = e2;
        cache.stepX = dx / length * 0.5f;
        cache.stepY = dy / length * 0.5f;
    }
    const float fs = static_cast<float>(steps);
    // Adding 0.5 before the cut rounds to the nearest element. From column 5 going east, 4 steps
    // give 7: tile column 1, element column 3.
    const int x = static_cast<int>(fs * cache.stepX + x1 + 0.5f);
    const int y = static_cast<int>(fs * cache.stepY + y1 + 0.5f);
    *outTile = (y >> 2) * w + (x >> 2);
    *outElement = (y & 3) * 4 + (x & 3);
}

void GetPointAlongLineFine(int t1, int e1, int ox1, int oy1, int t2, int e2, int ox2, int oy2, float distance,
                           int* outTile, int* outElement, int* outOx, int* outOy) {
    const int w = CurrentBattleMap().width;
    e1 = ElementOrCentre(e1);
    e2 = ElementOrCentre(e2);
    const float sx = static_cast<float>(((t1 % w) * 4 + e1 % 4) * 16 + ox1);
    const float sy = static_cast<float>(((t1 / w) * 4 + e1 / 4) * 16 + oy1);
    LineCache& cache = tFineLineCache;
    const int key[8] = {t1, e1, ox1, oy1, t2, e2, ox2, oy2};
    if (!(cache.valid && cache.width == w && std::equal(key, key + 8, cache.key))) {
        const float ex = static_cast<float>(((t2 % w) * 4 + e2 % 4) * 16 + ox2);
        const float ey = static_cast<float>(((t2 / w) * 4 + e2 / 4) * 16 + oy2);
        const float dx = ex - sx, dy = ey - sy;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length == 0.0f) {
            cache.valid = false;
            *outTile = t1;
            *outElement = e1;
            *outOx = ox1;
            *outOy = oy1;
            return;
        }
        cache.valid = true;
        cache.width = w;
        std::copy(key, key + 8, cache.key);
        cache.stepX = dx / length;
        cache.stepY = dy / length;
    }
    // One unit of distance is 5 offsets. Going east from offset 0, a distance of 4 reaches 20,
    // which is element column 1 with offset 4. As in the coarse version, the line runs on past its
    // end.
    const int px = static_cast<int>(distance * 5.0f * cache.stepX + sx + 0.5f);
    const int py = static_cast<int>(distance * 5.0f * cache.stepY + sy + 0.5f);
    *outTile = (py / 64) * w + px / 64;
    *outElement = ((py / 16) % 4) * 4 + (px / 16) % 4;
    *outOx = px % 16;
    *outOy = py % 16;
}

// Sine drives x and minus cosine drives y, because facing 0 is north and y grows downwards. A
// distance unit is 8 pixels, half an element: from element 5, facing 32 and distance 4 add 32
// pixels and reach element 7. Off the map it returns false and leaves the outputs untouched.
bool GetPointAtFacing(int tile, int element, int facing, int distance, int* outTile, int* outElement) {
    const BattleMap& m = CurrentBattleMap();
    const int w = m.width;
    if (w <= 0) return false;
    element = ElementOrCentre(element);
    const float angle = static_cast<float>(facing) * 0.049087387f;
    const int px = (tile % w) * 64 + (element % 4) * 16 +
                   static_cast<int>(std::sin(angle) * static_cast<float>(distance) * 8.0f);
    const int py = (tile / w) * 64 + (element / 4) * 16 -
                   static_cast<int>(std::cos(angle) * static_cast<float>(distance) * 8.0f);
    const unsigned ux = static_cast<uint16_t>(px), uy = static_cast<uint16_t>(py);
    if (px < 0 || py < 0 || ux >= static_cast<unsigned>(w * 64) || uy >= static_cast<unsigned>(m.height * 64))
        return false;
    *outTile = (py >> 6) * w + (px >> 6);
    *outElement = ((py & 63) >> 4) * 4 + ((px & 63) >> 4);
    return true;
}

int ClampTileX(int x, int offset, int* outClamped) {
    const int v = x + offset;
    const int hi = MapWidth() - 1;
    // The inner max keeps the range valid when the map has no width; std::clamp needs its low
    // bound not above the high one.
    const int c = std::clamp(v, 0, std::max(hi, 0));
    if (outClamped != nullptr) *outClamped = (c != v) ? 1 : 0;
    return c;
}

int ClampTileY(int y, int offset, int* outClamped) {
    const int v = y + offset;
    const int hi = MapHeight() - 1;
    const int c = std::clamp(v, 0, std::max(hi, 0));
    if (outClamped != nullptr) *outClamped = (c != v) ? 1 : 0;
    return c;
}

// A cell is a block of 3 by 3 tiles. Sub 0..7 picks the tile in that octant from the centre, and
// any other value, -1 included, the centre. On a map 30 wide, column 1, row 0, sub 2 is x 5, y 1,
// tile 35.
int CellSubTileIndex(int column, int row, int sub) {
    int x = 3 * column + 1, y = 3 * row + 1;
    const unsigned u = static_cast<unsigned>(sub);
    if (u <= 7) {
        x += DirectionSteps[u].dx;
        y += DirectionSteps[u].dy;
    }
    return y * MapWidth() + x;
}

// Inverse of CellSubTileIndex, found by trying the centre (-1) and then the eight octants; 8 means
// no match or no map.
int TileSubCell(int tile) {
    const int w = MapWidth();
    if (w <= 0) return 8;
    const int column = (tile % w) / 3, row = (tile / w) / 3;
    for (int sub = -1; sub <= 7; ++sub) {
        if (CellSubTileIndex(column, row, sub) == tile) return sub;
    }
    return 8;
}

int GetNeighbourCellIndex(int d, int column, int row) {
    const BattleMap& m = CurrentBattleMap();
    if (static_cast<unsigned>(column) >= 40 || static_cast<unsigned>(row) >= 40) return -1;
    // Only whole cells count, so leftover tiles at the right and bottom belong to none: a width of
    // 32 gives 10 columns. Direction -1 asks for the cell itself.
    const int cols = m.width / 3, rows = m.height / 3;
    if (d == -1) {
        if (column >= cols || row >= rows) return -1;
        return row * cols + column;
    }
    if (d < 0 || d > 7) return -1;
    const int c = column + DirectionSteps[d].dx, r = row + DirectionSteps[d].dy;
    if (c < 0 || r < 0 || c >= cols || r >= rows) return -1;
    return r * cols + c;
}

// ---------------------------------------------------------------------------
// Distances

int GetElementDistance(int t1, int e1, int t2, int e2, bool withHeight) {
    if (!IsTileOnMap(t1) || !IsTileOnMap(t2)) return 0;
    const int w = MapWidth();
    e1 = ElementOrCentre(e1);
    e2 = ElementOrCentre(e2);
    const int a = std::abs(((t1 % w - t2 % w) * 4 + e1 % 4 - e2 % 4) * 2);
    const int b = std::abs(((t1 / w - t2 / w) * 4 + e1 / 4 - e2 / 4) * 2);
    int h = 0;
    if (withHeight) h = (std::abs(ElementGroundHeight(t1, e1) - ElementGroundHeight(t2, e2)) / 2) / 2;
    return static_cast<uint16_t>(std::max(a, b) + std::min(a, b) / 2 + h);
}

int GetElementRange(int t1, int e1, int t2, int e2, bool withHeight) {
    if (!IsTileOnMap(t1) || !IsTileOnMap(t2)) return 0;
    const int w = MapWidth();
    e1 = ElementOrCentre(e1);
    e2 = ElementOrCentre(e2);
    const int dx = ((t1 % w) * 8 + (e1 % 4) * 2) - ((t2 % w) * 8 + (e2 % 4) * 2);
    const int dy = ((t1 / w) * 8 + (e1 / 4) * 2) - ((t2 / w) * 8 + (e2 / 4) * 2);
    int dz = 0;
    if (withHeight) dz = std::abs(ElementGroundHeight(t1, e1) - ElementGroundHeight(t2, e2)) / 2;
    // True straight-line length, rounded to the nearest unit, with half the height difference as
    // the third axis.
    return static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz)) + 0.5);
}

// Like GetElementRange but with offsets and without rounding. An offset counts a fifth of a unit,
// the same scale as in GetPointAlongLineFine. The height difference is halved as an integer, so 5
// counts as 2.
float GetExactDistance(int t1, int e1, int ox1, int oy1, int t2, int e2, int ox2, int oy2, bool withHeight) {
    if (!IsTileOnMap(t1) || !IsTileOnMap(t2)) return 0.0f;
    const int w = MapWidth();
    e1 = ElementOrCentre(e1);
    e2 = ElementOrCentre(e2);
    const float x1 = static_cast<float>((t1 % w) * 8 + (e1 % 4) * 2) + static_cast<float>(ox1) / 5.0f;
    const float y1 = static_cast<float>((t1 / w) * 8 + (e1 / 4) * 2) + static_cast<float>(oy1) / 5.0f;
    const float x2 = static_cast<float>((t2 % w) * 8 + (e2 % 4) * 2) + static_cast<float>(ox2) / 5.0f;
    const float y2 = static_cast<float>((t2 / w) * 8 + (e2 / 4) * 2) + static_cast<float>(oy2) / 5.0f;
    float dz = 0.0f;
    if (withHeight) dz = static_cast<float>(std::abs(ElementGroundHeight(t1, e1) - ElementGroundHeight(t2, e2)) / 2);
    const float dx = x1 - x2, dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int CombineRatings512(int a, int b) {
    int r;
    if (a <= 0) {
        r = b / 128;
    } else {
        // The product is raised to at least 1, so a positive a gives at least 51: a = 5 with b =
        // 512 gives 255, and a = 11 gives 561, which the cap below cuts to 512.
        r = std::max(1, a * b / 512) * 51;
    }
    return std::min(r, 512);
}
