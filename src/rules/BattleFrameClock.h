#pragma once
// The battle's pacing object: when the next battle pass is due, and the frame
// rate the display keeps. Times are readings of the injectable millisecond
// clock (platform/clock.h); nothing here feeds a game rule.
#include <cstdint>
#include <functional>

// What the clock asks of the network game and the settings. The defaults
// answer "single play" and read the GameSpeed setting.
struct FrameClockHooks {
    std::function<bool()> isNetworkGame;     // a network game sets the speed
    std::function<float()> networkGameSpeed; // the session's speed factor
    std::function<bool()> isJoiningMachine;  // a joiner only follows the host
    std::function<int()> gameSpeedSetting;   // 0, 1 or 2
};
void SetFrameClockHooks(FrameClockHooks hooks);
// The hooks in force (the start-up's hook check).
const FrameClockHooks& FrameClockHooksInForce();

// The pacing clock's reading in milliseconds (the injectable platform clock).
// The battle session paces its passes by it; no rule ever reads it.
uint32_t BattleFrameClockNowMs();

class BattleFrameClock {
public:
    BattleFrameClock(int unused, int rate);

    // The pass interval for the current speed: 100 ms at speed 0, 200 at 1,
    // 400 at 2. Stores the speed factor.
    int32_t PassInterval();
    // Interval and tolerance recomputed (after the speed setting changed).
    void UpdateInterval();
    // After each pass of a host or a single-player battle: measures the pass
    // and moves the rate ceiling.
    void EndPass();
    void SetRate(int n);
    void AdjustRate(int frameTime);
    // Clock units the view advances per frame.
    float FrameAdvance() const;

    int32_t framePeriod = 0;
    int32_t viewInterval = 1500;
    int32_t secondViewInterval = 1000;
    int32_t rateCeiling = 0;
    int32_t rate = 0;
    int32_t previousRate = 0;
    int32_t minimumRate = 0;
    int32_t maximumRate = 0;
    int32_t passInterval = 0;
    int32_t tolerance = 0;
    int32_t passStart = 0;
    int32_t passDuration = 0;
    int32_t lag = 0;
    uint32_t nextDue = 0;
    uint8_t inPass = 0;
    float speedFactor = 1.0f;

private:
    void SetFramePeriod();
};

// Step length of a battle pass in clock units.
inline constexpr int kBattleStepLength = 1;

// Long searches call these between slices so the display keeps breathing.
// The battle frame itself is installed by the shell (it needs the window);
// without one, yielding only keeps the profiling counts.
void SetBattleFrameRunner(std::function<void()> runFrame);
bool HasBattleFrameRunner();
void TimedYield();
void YieldBattleFrame();

// Zeroes the yield profiling counts (start-up).
void ResetYieldProfile();
