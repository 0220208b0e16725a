#pragma once
// Compass angles in whole degrees (0..359, clockwise) and the small integer
// helpers shared by the simulation and the AI. Pure functions.
#include <cstdint>

// a + delta brought into 0..359; 0 when a > 359 or delta lies outside -360..360.
int16_t AddAngle(int16_t a, int16_t delta);

// Whether a lies in the arc from start clockwise to end (both ends included).
// An arc whose end is not above its start passes through 0. False when any
// value lies outside 0..359.
bool IsAngleInArc(int16_t a, int16_t start, int16_t end);

// Degrees from a clockwise to b (0..359); 0 when either lies outside 0..359.
int16_t AngleClockwiseDiff(int16_t a, int16_t b);

// Widens the arc [start, end] so that it holds a, moving the side nearer to a
// (the start on a tie). Any value outside 0..359 makes the arc 0..180.
// Returns the arc's width in degrees.
int16_t ExtendArcToAngle(int16_t a, int16_t* start, int16_t* end);

// Octant 0..7 of an angle (0 around north); 255 for an angle above 359.
uint8_t AngleToOctant(int16_t a);

// The arcsine of 0.00, 0.01, ... 1.00 in hundredths of a radian.
extern const int32_t ArcSinTable[101];

// The arcsine of a / b in hundredths of a radian, from the 101-entry table.
// Precondition: b > 0 and |a| <= b; other input is clamped to the table.
int32_t ArcSinRatio(int32_t a, int32_t b);

// The square root of a rounded as the design's bitwise method does: floor(sqrt(a))
// plus 1 when a - r*r >= r - 1 (2 and 3 give 2, 5 gives 3, 10 gives 3, 11 gives 4).
// a itself when a <= 1.
int32_t IntegerSqrt(int32_t a);
