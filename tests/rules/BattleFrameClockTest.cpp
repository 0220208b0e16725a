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
