/*
 * Pins the random generator to exact sequences, since anything replayed from a seed depends on
 * every draw. The multiplication is checked against a second method, and the bounded draw for its
 * range.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/GameRandom.h"

namespace {
// The design's four-digit split, kept here as the reference for MulMod100M.
int32_t SplitMulMod(int32_t a, int32_t b) {
    // With both factors split at 10000, the product of the high parts is a multiple of 100000000
    // and drops out. For 123456 x 10000 the middle term is 3456, giving 34560000.
    int32_t a1 = a / 10000, a0 = a % 10000, b1 = b / 10000, b0 = b % 10000;
    return (((a1 * b0 + a0 * b1) % 10000) * 10000 + a0 * b0) % 100000000;
}
}  // namespace

TEST(GameRandom, GoldenSequences) {
    struct Case {
        int32_t seed;
        std::vector<int> values;
        int32_t seedAfter;
    };
    const Case cases[] = {
        {0, {1, 24836, 14008, 20239, 7475, 25104}, 59202306},
        {-12345, {20848, 17175, 17919, 13685, 3371, 8269}, -82253439},
        {100000000, {1, 24836, 14008, 20239, 7475, 25104}, 59202306},
        {123456789, {9923, 10840, 6555, 16433, 9022, 30154}, 38138175},
        {INT32_MIN, {8099, 26116, 9899, 19596, 14870, 21107}, -29019902},
        {INT32_MAX, {16033, 25966, 8685, 7304, 12191, 15686}, 99004793},
    };
    // The final seed is compared too. Seed 100000000 repeats seed 0's values, and negative seeds
    // stay negative.
    for (const Case& c : cases) {
        SetRandomSeed(c.seed);
        std::vector<int> got;
        for (size_t i = 0; i < c.values.size(); ++i) got.push_back(GameRandom());
        EXPECT_EQ(got, c.values) << "seed " << c.seed;
        EXPECT_EQ(GetRandomSeed(), c.seedAfter) << "seed " << c.seed;
    }
}

TEST(GameRandom, MulMod100MMatchesTheFourDigitSplit) {
    // Pairs where the split's 32-bit intermediates stay in range.
    const int32_t values[] = {0, 1, -1, 9999, -9999, 10000, 31415621, -31415621, 99999999, -99999999, 123456, -654321};
    for (int32_t a : values)
        for (int32_t b : values) EXPECT_EQ(MulMod100M(a, b), SplitMulMod(a, b)) << a << " x " << b;
    // These products exceed 32 bits; the result takes the product's sign.
    EXPECT_EQ(MulMod100M(31415621, INT32_MIN), -89265408);
    EXPECT_EQ(MulMod100M(123456789, 987654321), 12635269);
}

// The bound is inclusive, and a bound of 0 still uses up a draw.
TEST(GameRandom, RandomUpToStaysInRangeAndDraws) {
    SetRandomSeed(0);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(RandomUpTo(0), 0);
    EXPECT_NE(GetRandomSeed(), 0);  // every call drew
    SetRandomSeed(7);
    for (int i = 0; i < 500; ++i) {
        int r = RandomUpTo(6);
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 6);
    }
}
