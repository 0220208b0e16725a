// The generator's draw counter: one per draw, whichever entry draws, and
// the seed does not reset it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

// Each case compares the counter before and after one call, so its running total doesn't matter.
// COM_CheckTrait rolls dice for two sides at two draws each, hence 4. The rows with 0 guard
// against a helper that starts to draw, which would shift every later random result.
TEST(GameRandomDrawCountTest, EveryEntryCountsItsDraws) {
    struct Case {
        const char* what;
        std::function<void()> call;
        uint64_t draws;
    };
    const Case cases[] = {
        {"GameRandom", [] { GameRandom(); }, 1},
        {"RandomUpTo", [] { RandomUpTo(6); }, 1},
        {"RandomUpTo of a negative bound still draws", [] { RandomUpTo(-3); }, 1},
        {"RandomNumber", [] { RandomNumber(); }, 1},
        {"COM_RollDice", [] { COM_RollDice(); }, 2},
        {"COM_Roll128", [] { COM_Roll128(); }, 1},
        {"COM_CheckTrait", [] { COM_CheckTrait(200, 300); }, 4},
        {"COM_ModifyTrait draws nothing", [] { COM_ModifyTrait(100, 100); }, 0},
        {"setting the seed draws nothing", [] { SetRandomSeed(77); }, 0},
    };
    // A fixed seed makes the rolls the same on every run.
    SetRandomSeed(1944);
    for (const Case& c : cases) {
        const uint64_t before = GameRandomDrawCount();
        c.call();
        EXPECT_EQ(GameRandomDrawCount() - before, c.draws) << c.what;
    }
}
