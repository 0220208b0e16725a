/*
 * Does whole-degree compass arithmetic, plus a table-driven arcsine and a bitwise square root, all
 * in integers and without changing any shared state. The arc functions build on each other:
 * widening an arc first asks whether the angle is already inside, then compares clockwise
 * distances to choose which side moves.
 */
#include "rules/AngleUtils.h"

const int32_t ArcSinTable[101] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 41, 42,
    43, 44, 45, 46, 47, 48, 50, 51, 52, 53, 54, 55, 57, 58, 59, 60, 61, 63, 64, 65, 66,
    68, 69, 70, 72, 73, 74, 76, 77, 78, 80, 81, 83, 84, 86, 87, 89, 91, 92, 94, 96, 97,
    99, 101, 103, 105, 107, 109, 111, 114, 116, 119, 122, 125, 128, 132, 137, 142, 157};

namespace {
bool IsCompassAngle(int a) { return a >= 0 && a <= 359; }
}  // namespace

int16_t AddAngle(int16_t a, int16_t delta) {
    if (a > 359 || delta < -360 || delta > 360) return 0;
    // For a in 0..359 the sum lies in -360..719, so one correction is enough: 350 + 20 = 370 gives
    // 10.
    int r = a + delta;
    if (r < 0) r += 360;
    else if (r > 359) r -= 360;
    return static_cast<int16_t>(r);
}

bool IsAngleInArc(int16_t a, int16_t start, int16_t end) {
    if (!IsCompassAngle(a) || !IsCompassAngle(start) || !IsCompassAngle(end)) return false;
    if (end > start) return start <= a && a <= end;
    // A start equal to end also lands here and accepts every angle, a full circle.
    return a <= end || a >= start;
}

int16_t AngleClockwiseDiff(int16_t a, int16_t b) {
    if (!IsCompassAngle(a) || !IsCompassAngle(b)) return 0;
    return static_cast<int16_t>(b >= a ? b - a : b - a + 360);
}

int16_t ExtendArcToAngle(int16_t a, int16_t* start, int16_t* end) {
    if (!IsCompassAngle(a) || !IsCompassAngle(*start) || !IsCompassAngle(*end)) {
        *start = 0;
        *end = 180;
        return 180;
    }
    if (!IsAngleInArc(a, *start, *end)) {
        // With a outside the arc, both distances include the arc's width, so only the gaps decide.
        // Arc 10..50 with a = 70 compares 340 > 60, so end becomes 70.
        if (AngleClockwiseDiff(a, *end) > AngleClockwiseDiff(*start, a)) *end = a;
        else *start = a;
    }
    return AngleClockwiseDiff(*start, *end);
}

uint8_t AngleToOctant(int16_t a) {
    if (a > 359) return 255;
    if (a < 0) return 0;
    if (a >= 338) return 0;
    // 0..22 -> 0, then one octant per 45 degrees starting at 23.
    return static_cast<uint8_t>(a <= 22 ? 0 : (a - 23) / 45 + 1);
}

int32_t ArcSinRatio(int32_t a, int32_t b) {
    if (b <= 0) return 0;
    // 64 bits because a * 100 can overflow 32. The quotient truncates toward zero: -1 / 2 gives
    // index -50 and the result -52.
    int64_t i = static_cast<int64_t>(a) * 100 / b;
    if (i > 100) i = 100;
    if (i < -100) i = -100;
    return i >= 0 ? ArcSinTable[i] : -ArcSinTable[-i];
}

int32_t IntegerSqrt(int32_t a) {
    if (a <= 1) return a;
    uint32_t value = static_cast<uint32_t>(a);
    uint32_t root = 0;
    uint32_t remainder = 0;
    // Two bits (one binary digit pair) per step, highest pair first.
    for (int pair = 15; pair >= 0; --pair) {
        remainder = (remainder << 2) | ((value >> (2 * pair)) & 3u);
        root <<= 1;
        // Setting the new low bit adds 2 * root + 1 to the square, which is the amount trial tests
        // against the remainder.
        uint32_t trial = (root << 1) | 1u;
        if (remainder >= trial) {
            remainder -= trial;
            root |= 1u;
        }
    }
    // remainder is now a - root^2.
    return static_cast<int32_t>(remainder >= root - 1 ? root + 1 : root);
}
