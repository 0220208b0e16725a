#include <gtest/gtest.h>

#include "rules/BattleFrameClock.h"
#include "platform/clock.h"

namespace {
struct ClockFixture : ::testing::Test {
    uint32_t now = 1000;
    void SetUp() override {
        SetPlatformClockOverride([this] { return now; });
        FrameClockHooks hooks;
        hooks.gameSpeedSetting = [this] { return speed; };
        SetFrameClockHooks(hooks);
    }
    void TearDown() override {
        SetPlatformClockOverride({});
        SetFrameClockHooks({});
    }
    // One measured pass of the given length.
    void Pass(BattleFrameClock& c, uint32_t ms) {
        c.passStart = static_cast<int32_t>(now);
        c.inPass = 1;
        now += ms;
        c.EndPass();
    }
    int speed = 0;
};
}  // namespace

TEST_F(ClockFixture, SlowPassesLowerTheCeilingNeverBelowThree) {
    BattleFrameClock c(0, 10);
    EXPECT_EQ(c.passInterval, 100);
    EXPECT_EQ(c.tolerance, 2);
    EXPECT_EQ(c.framePeriod, 98);
    Pass(c, 103);
    EXPECT_EQ(c.rateCeiling, 9);
    EXPECT_EQ(c.rate, 9);
    for (int i = 0; i < 20; ++i) Pass(c, 300);
    EXPECT_EQ(c.rateCeiling, 3);
    EXPECT_EQ(c.rate, 3);
    for (int i = 0; i < 20; ++i) Pass(c, 50);
    EXPECT_EQ(c.rateCeiling, 10);  // never above the initial rate
    EXPECT_EQ(c.rate, 10);
    c.inPass = 0;
    c.EndPass();  // nothing measured
    EXPECT_EQ(c.lag, 0);
}

TEST_F(ClockFixture, SpeedSettingsAndDamagedSettings) {
    struct { int setting, interval; } cases[] = {{0, 100}, {1, 200}, {2, 400}, {7, 100}, {-1, 100}};
    for (auto k : cases) {
        speed = k.setting;
        BattleFrameClock c(0, 10);
        EXPECT_EQ(c.passInterval, k.interval) << k.setting;
        EXPECT_GT(c.FrameAdvance(), 0.0f);
    }
}

// AdjustRate: a slow frame (above the frame period, with 1000 / time >= 4)
// sets the rate to 1000 / time - 1 (at most the ceiling, never below 3); a
// quick frame (below the period, with 1000 / ceiling >= time) raises the rate
// by one up to the ceiling. A frame time of 0 is a quick frame.
TEST_F(ClockFixture, AdjustRateFollowsTheMeasuredFrameTime) {
    struct Case {
        int rate, ceiling, frameTime;
        bool joiner;
        int rateAfter, periodAfter, previousAfter;  // previous rate set to 7 before
    } cases[] = {
        {10, 10, 99, false, 9, 109, 7},
        {10, 10, 99, true, 9, 109, 10},  // a joiner keeps the rate before the change
        {10, 10, 98, false, 10, 98, 7},  // neither above nor below the period
        {10, 10, 150, false, 5, 198, 7},
        {10, 10, 250, false, 3, 331, 7},
        {10, 10, 251, false, 10, 98, 7},  // 1000 / 251 is 3
        {10, 6, 120, false, 6, 164, 7},   // 7 is cut to the ceiling
        {4, 10, 0, false, 5, 198, 7},
        {4, 10, 0, true, 5, 198, 4},
        {4, 10, 100, false, 5, 198, 7},  // 1000 / 10 >= 100
        {4, 10, 101, false, 4, 248, 7},
        {4, 4, 0, false, 4, 248, 7},  // at the ceiling already
        {3, 10, 300, false, 3, 331, 7},
        {3, 10, 400, false, 3, 331, 7},  // slow, but 1000 / 400 is 2
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rate << "/" << k.ceiling << " frame " << k.frameTime);
        FrameClockHooks hooks;
        hooks.gameSpeedSetting = [] { return 0; };
        const bool joiner = k.joiner;
        hooks.isJoiningMachine = [joiner] { return joiner; };
        SetFrameClockHooks(hooks);
        BattleFrameClock c(0, 10);
        c.rate = k.rate;
        c.rateCeiling = k.ceiling;
        c.framePeriod = 1000 / k.rate - 2;
        c.previousRate = 7;
        c.AdjustRate(k.frameTime);
        EXPECT_EQ(c.rate, k.rateAfter);
        EXPECT_EQ(c.framePeriod, k.periodAfter);
        EXPECT_EQ(c.previousRate, k.previousAfter);
    }
}

// FrameAdvance: 10 / (previous rate x speed factor); outside a joining
// machine scaled by budget / load when the budget of 100 ms is below the load
// (pass duration, 1 when 0, plus the lag). Single precision throughout.
TEST_F(ClockFixture, FrameAdvanceScalesByTheLoadOfTheLastPass) {
    struct Case {
        int setting, previousRate, duration, lag;
        bool joiner;
        float advance;
    } cases[] = {
        {0, 10, 50, 0, false, 1.0f},
        {0, 10, 0, 0, false, 1.0f},          // a duration of 0 counts as 1
        {0, 10, 100, 0, false, 1.0f},        // the budget is not below the load
        {0, 10, 200, 0, false, 0.5f},
        {0, 10, 50, 100, false, 0.6666667f},  // the lag adds to the load: 100 / 150
        {1, 10, 100, 0, false, 0.5f},        // factor 2
        {2, 5, 400, 0, false, 0.125f},       // factor 4: 0.5 x 100 / 400
        {0, 3, 0, 0, false, 3.3333333f},
        {0, 4, 400, 0, true, 2.5f},          // a joiner is never scaled
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << k.setting << " rate " << k.previousRate << " pass "
                                        << k.duration << " lag " << k.lag);
        FrameClockHooks hooks;
        const int setting = k.setting;
        const bool joiner = k.joiner;
        hooks.gameSpeedSetting = [setting] { return setting; };
        hooks.isJoiningMachine = [joiner] { return joiner; };
        SetFrameClockHooks(hooks);
        BattleFrameClock c(0, 10);
        c.previousRate = k.previousRate;
        c.passDuration = k.duration;
        c.lag = k.lag;
        EXPECT_EQ(c.FrameAdvance(), k.advance);
    }
}
