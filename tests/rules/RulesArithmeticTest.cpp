/*
 * Pins the rules' integer arithmetic: trait changes, graded rolls, conversions between trait
 * scales and several small combat helpers. Rows cluster around thresholds, where a changed
 * comparison or rounding would show. Checks that roll set the seed first, because the generator's
 * state is shared between tests.
 */
#include <gtest/gtest.h>

#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

// A positive modifier closes that many 512ths of the gap to 512, a negative one removes that share
// of the value: 100 with 256 gains 412 / 2 = 206. Results stay within 0 to 511. In the scaling
// rows a stat of 256 or a weight of 0 changes nothing.
TEST(RulesArithmetic, ModifyAndScale) {
    struct { int v, m, r; } modify[] = {{100, 256, 306}, {100, -256, 50}, {500, 100, 502}, {0, -10, 0},
                                        {511, 1, 511}, {0, 512, 511}, {300, -512, 0}, {600, 10, 511}};
    for (auto c : modify) EXPECT_EQ(COM_ModifyTrait(c.v, c.m), c.r) << c.v << ", " << c.m;
    struct { int v, stat, weight, r; } scale[] = {{100, 512, 64, 140}, {100, 256, 64, 100}, {100, 0, 64, 91},
                                                  {100, 0, 0, 100}};
    for (auto c : scale) EXPECT_EQ(COM_ScaleByStat(c.v, c.stat, c.weight), c.r) << c.v << ", " << c.stat;
}

// A lower roll earns a higher grade. Against 300 the grades change at multiples of it: 449 is
// still below one and a half times and gets 4, while 600 is double and gets 2.
TEST(RulesArithmetic, GradesAndChecks) {
    EXPECT_EQ(COM_GradeRoll(100, 300), 7);
    EXPECT_EQ(COM_GradeRoll(600, 300), 2);
    EXPECT_EQ(COM_GradeRoll(299, 300), 5);
    EXPECT_EQ(COM_GradeRoll(200, 300), 6);
    EXPECT_EQ(COM_GradeRoll(449, 300), 4);
    EXPECT_EQ(COM_GradeRoll(599, 300), 3);

    SetRandomSeed(42);
    EXPECT_EQ(COM_CheckTrait(513, 0), 3);
    EXPECT_EQ(RulesMessageBuffer(), "Invalid parameter to COM_CheckTrait, 513, 0.");
    EXPECT_EQ(COM_CheckTrait(-1, 10), 3);
    EXPECT_EQ(RulesMessageBuffer(), "Invalid parameter to COM_CheckTrait, -1, 10.");
    EXPECT_EQ(GetRandomSeed(), 42);  // invalid input draws nothing

    // Four draws per check, two for each side's dice.
    SetRandomSeed(0);
    int r = COM_CheckTrait(256, 256);
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 6);
    // Saved before reseeding, so that four plain draws from the same seed can be compared with it.
    int32_t afterCheck = GetRandomSeed();
    SetRandomSeed(0);
    for (int i = 0; i < 4; ++i) GameRandom();
    EXPECT_EQ(GetRandomSeed(), afterCheck);
    // From seed 0 a's dice give 1 + 4 + 1 = 6 (grade 7), b's 184 + 15 + 1 = 200 (grade 5):
    // b's grade is below a's but not below three quarters of it.
    EXPECT_EQ(r, 2);
}

TEST(RulesArithmetic, ConversionTables) {
    // The ends snap: 36 falls to 0 and 432 jumps to 127.
    struct { int in, out; } to128[] = {{0, 0}, {36, 0}, {37, 7}, {230, 58}, {431, 122}, {432, 127}, {-5, 0}};
    for (auto c : to128) EXPECT_EQ(TraitValueTo128(c.in), c.out) << c.in;
    struct { int in, out; } from128[] = {{0, 0}, {1, 0}, {2, 81}, {64, 256}, {122, 431}, {123, 476}};
    for (auto c : from128) EXPECT_EQ(Trait128ToValue(c.in), c.out) << c.in;
    // An index of -1 gives 511, the same as level 6.
    struct { int in, out; } levels[] = {{0, 140}, {3, 283}, {5, 398}, {6, 511}, {-1, 511}};
    for (auto c : levels) EXPECT_EQ(TraitLevelToValue(static_cast<int8_t>(c.in)), c.out) << c.in;
    // Upper limits belong to the lower level: 162 is level 0 and 163 level 1.
    struct { int in, out; } toLevel[] = {{162, 0}, {163, 1}, {256, 2}, {298, 3}, {350, 4}, {351, 5}};
    for (auto c : toLevel) EXPECT_EQ(TraitValueToLevel(c.in), c.out) << c.in;
    struct { int in, out; } quant[] = {{-3, 0}, {0, 0}, {5, 36}, {6, 114}, {256, 256}, {461, 398}, {462, 511}};
    for (auto c : quant) EXPECT_EQ(QuantizeTraitValue(c.in), c.out) << c.in;
    // Zero has band 0, while -7 shares band 1 with 10.
    struct { int in, out; } band[] = {{0, 0}, {-7, 1}, {10, 1}, {11, 2}, {70, 4}, {160, 5}, {460, 9}, {461, 10}};
    for (auto c : band) EXPECT_EQ(ValueBand0To10(c.in), c.out) << c.in;
}

TEST(RulesArithmetic, RulesFunctions) {
    // The modifier doesn't follow the ratio steadily: 95 to 100 gives -34 but 80 to 100 gives 0. A
    // second strength of 0 gives 128 without dividing.
    struct { int a, b, r; } ratio[] = {{95, 100, -34}, {105, 100, 22}, {200, 100, 128}, {80, 100, 0},
                                       {5, 0, 128}, {0, 0, 128}};
    for (auto c : ratio) EXPECT_EQ(StrengthRatioModifier(c.a, c.b), c.r) << c.a << "/" << c.b;
    // Bits 7 and 0 move to 0 and 1; eight steps are a full circle.
    EXPECT_EQ(RotateDirectionMask(0x81, 1), 0x03);
    EXPECT_EQ(RotateDirectionMask(0x01, 8), 0x01);
    EXPECT_EQ(OtherSide(0), 1);
    EXPECT_EQ(OtherSide(1), 0);
    EXPECT_EQ(OtherSide(2), 255);
    EXPECT_EQ(ElementOfPixel(100, 90), 6);
    EXPECT_EQ(ElementOfPixel(70, 130), 0);
    EXPECT_EQ(ScaleActionDuration(0, 100, 0), 0);
    EXPECT_EQ(ScaleActionDuration(20, 95, 10), 20);  // 10 + 200 / 20
    const int16_t first[8] = {100, 200, 0, 0, 0, 0, 0, 300};
    const int16_t second[8] = {512, 0, 0, 0, 0, 0, 0, 256};
    EXPECT_EQ(AverageProtection(0x00, first, second, false), 512);
    // Mask 0x83 picks entries 0, 1 and 7, so the mean is (100 + 200 + 300) / 3. An empty mask
    // gives 512.
    EXPECT_EQ(AverageProtection(0x83, first, second, false), 200);
    EXPECT_EQ(AverageProtection(0x83, first, second, true), (101 + 2 + 151) / 3);
    EXPECT_EQ(RandomOutcomeSplit(0, 0), 3);
    // Set after the call above, so the next draw is the first from seed 0.
    SetRandomSeed(0);
    int r = RandomOutcomeSplit(10, 0);  // draws 1: within a's first quarter
    EXPECT_EQ(r, 0);
}
