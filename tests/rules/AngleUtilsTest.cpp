/*
 * Pins the whole-degree angle helpers and two integer maths functions with tables of inputs and
 * results. Valid angles run from 0 to 359, and most rows sit at a wrap, a rounding edge or just
 * outside the range.
 */
#include <gtest/gtest.h>

#include "rules/AngleUtils.h"

// A step of up to a full turn wraps, but 10 + 400 gives 0 and not 50, and so does a start of 360.
TEST(AngleUtils, AddAngle) {
    struct { int a, delta, expected; } cases[] = {
        {350, 20, 10}, {10, -20, 350}, {10, 400, 0}, {360, 5, 0}, {0, -360, 0}, {359, 360, 359}, {100, 0, 100},
    };
    for (auto c : cases) EXPECT_EQ(AddAngle(c.a, c.delta), c.expected) << c.a << " + " << c.delta;
}

// Arcs run clockwise from start to end, both through 0 and with the end included.
TEST(AngleUtils, ArcsAndDifferences) {
    EXPECT_TRUE(IsAngleInArc(5, 350, 20));
    EXPECT_FALSE(IsAngleInArc(180, 350, 20));
    EXPECT_TRUE(IsAngleInArc(20, 10, 20));
    EXPECT_FALSE(IsAngleInArc(21, 10, 20));
    EXPECT_FALSE(IsAngleInArc(400, 10, 20));
    EXPECT_EQ(AngleClockwiseDiff(350, 20), 30);
    EXPECT_EQ(AngleClockwiseDiff(20, 350), 330);
    EXPECT_EQ(AngleClockwiseDiff(-1, 20), 0);

    int16_t start = 350, end = 20;
    // Returns the new width: 30 lies 10 past the end, so the end moves and 350 to 30 spans 40.
    EXPECT_EQ(ExtendArcToAngle(30, &start, &end), 40);
    EXPECT_EQ(start, 350);
    EXPECT_EQ(end, 30);
    start = 350, end = 20;
    EXPECT_EQ(ExtendArcToAngle(5, &start, &end), 30);  // already inside
    start = 10, end = 20;
    EXPECT_EQ(ExtendArcToAngle(0, &start, &end), 20);  // nearer the start
    EXPECT_EQ(start, 0);
    start = 10, end = 500;
    EXPECT_EQ(ExtendArcToAngle(0, &start, &end), 180);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 180);
}

// Octants are 45 degrees wide and centred on multiples of 45, so octant 0 runs from 338 to 22; 360
// gives 255.
TEST(AngleUtils, Octants) {
    struct { int a, octant; } cases[] = {{0, 0}, {22, 0}, {23, 1}, {67, 1}, {68, 2}, {112, 2}, {113, 3},
                                         {202, 4}, {203, 5}, {292, 6}, {337, 7}, {338, 0}, {359, 0}, {360, 255}};
    for (auto c : cases) EXPECT_EQ(AngleToOctant(c.a), c.octant) << c.a;
}

// The root is neither floor, ceiling nor nearest: 5 and 10 both give 3. The arc sine is in
// hundredths of a radian.
TEST(AngleUtils, IntegerSqrtAndArcSin) {
    struct { int a, r; } roots[] = {{-4, -4}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {10, 3}, {11, 4},
                                    {16, 4}, {1000000, 1000}, {2147483647, 46341}};
    for (auto c : roots) EXPECT_EQ(IntegerSqrt(c.a), c.r) << c.a;
    EXPECT_EQ(ArcSinRatio(0, 10), 0);
    EXPECT_EQ(ArcSinRatio(10, 10), 157);
    EXPECT_EQ(ArcSinRatio(-10, 10), -157);
    EXPECT_EQ(ArcSinRatio(9, 10), 111);
    EXPECT_EQ(ArcSinRatio(50, 10), 157);  // clamped to the table
    EXPECT_EQ(ArcSinRatio(5, 0), 0);
}
