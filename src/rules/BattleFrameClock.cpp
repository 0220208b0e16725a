/*
 * Paces battle passes and adapts the display's frame rate to the time they take. The caller sets
 * passStart and inPass; EndPass then measures the pass, moves the rate ceiling and sets when the
 * next pass is due. SetRate and AdjustRate move the rate below that ceiling, and FrameAdvance
 * turns rate, speed and load into the view's step. The yield functions run an installed frame
 * callback in the middle of long work and time the gaps between yields.
 */
#include "rules/BattleFrameClock.h"

#include "rules/GameRandom.h"

#include <chrono>

#include "core/Settings.h"
#include "platform/clock.h"

namespace {
FrameClockHooks& Hooks() {
    static FrameClockHooks hooks;
    return hooks;
}

bool IsJoiner() { return Hooks().isJoiningMachine && Hooks().isJoiningMachine(); }

std::function<void()>& FrameRunner() {
    static std::function<void()> runner;
    return runner;
}

// Microseconds. A mark of 0 means that no yield has been timed yet, so the next one records no
// stretch.
uint64_t gLastYieldMark = 0;
uint64_t gLastYieldStretch = 0;

// Profiling only: the steady clock, never a game rule.
uint64_t PerformanceTicks() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
}  // namespace

void SetFrameClockHooks(FrameClockHooks hooks) { Hooks() = std::move(hooks); }
const FrameClockHooks& FrameClockHooksInForce() { return Hooks(); }

BattleFrameClock::BattleFrameClock(int /*unused*/, int initialRate) {
    // A rate below 1 would make the frame period divide by zero.
    if (initialRate < 1) initialRate = 1;
    speedFactor = 1.0f;
    passInterval = PassInterval();
    tolerance = static_cast<int32_t>(passInterval * 0.02);
    rateCeiling = rate = maximumRate = initialRate;
    previousRate = initialRate;
    SetFramePeriod();
    minimumRate = initialRate < 3 ? initialRate : 3;
}

// Whole milliseconds per frame less 2: a rate of 20 gives 48. The rate must be set first and be at
// least 1.
void BattleFrameClock::SetFramePeriod() { framePeriod = 1000 / rate - 2; }

int32_t BattleFrameClock::PassInterval() {
    if (Hooks().isNetworkGame && Hooks().isNetworkGame() && Hooks().networkGameSpeed) {
        speedFactor = Hooks().networkGameSpeed();
    } else {
        int setting = Hooks().gameSpeedSetting ? Hooks().gameSpeedSetting() : GetGameSpeedSetting();
        // The design maps any other setting to factor 0, which makes passes
        // unpaced and FrameAdvance divide by zero; a damaged setting plays at
        // normal speed instead.
        switch (setting) {
            case 1: speedFactor = 2.0f; break;
            case 2: speedFactor = 4.0f; break;
            default: speedFactor = 1.0f; break;
        }
    }
    // The negated test also catches NaN. FrameAdvance divides by this factor, so it must stay
    // above zero.
    if (!(speedFactor > 0.0f) || speedFactor > 100.0f) speedFactor = 1.0f;
    return static_cast<int32_t>(speedFactor * kBattleStepLength * 100.0f);
}

// Leaves nextDue alone, so a new speed reaches the schedule only at the next EndPass.
void BattleFrameClock::UpdateInterval() {
    passInterval = PassInterval();
    tolerance = static_cast<int32_t>(passInterval * 0.02);
}

void BattleFrameClock::EndPass() {
    lag = 0;
    if (!inPass) return;
    uint32_t now = PlatformTicksMs();
    passDuration = static_cast<int32_t>(now - static_cast<uint32_t>(passStart));
    // Subtracting unsigned and then reading the result as signed stays right when the millisecond
    // counter wraps. A pass started at 1000 but due at 990 has a lag of 10.
    int32_t late = static_cast<int32_t>(static_cast<uint32_t>(passStart) - nextDue);
    lag = late > 0 ? late : 0;
    // Saved before the ceiling moves, because FrameAdvance divides by the rate that was in force
    // during this pass.
    previousRate = rate;
    // The tolerance leaves a dead band that stops the ceiling from flickering: with an interval of
    // 100, a pass above 102 ms lowers it by one, one below 98 raises it, and anything between
    // changes nothing.
    if (static_cast<uint32_t>(passDuration) > static_cast<uint32_t>(passInterval + tolerance) &&
        rateCeiling > minimumRate) {
        --rateCeiling;
        if (rateCeiling < rate) {
            rate = rateCeiling;
            SetFramePeriod();
        }
    } else if (passDuration < passInterval - tolerance && rateCeiling < maximumRate) {
        ++rateCeiling;
        rate = rateCeiling;
        SetFramePeriod();
    }
    // Counted from the actual start, so a late pass shifts the schedule instead of squeezing the
    // passes after it.
    nextDue = static_cast<uint32_t>(passStart) + static_cast<uint32_t>(passInterval);
    inPass = 0;
}

void BattleFrameClock::SetRate(int n) {
    if (n < 3) return;
    if (n > rateCeiling) n = rateCeiling;
    if (IsJoiner()) previousRate = rate;
    rate = n;
    SetFramePeriod();
}

// Slowing down jumps straight to the measured rate less one, so a 100 ms frame gives 9, while
// speeding up goes one step per call. A slow frame of more than 250 ms changes nothing, so a
// single long stall does not drag the rate down.
void BattleFrameClock::AdjustRate(int frameTime) {
    // A frame time of 0 (a frame quicker than the timer's step) is below the
    // frame period and raises the rate like any quick frame.
    if (frameTime > framePeriod && frameTime > 0 && 1000 / frameTime >= 4) {
        int n = 1000 / frameTime - 1;
        if (n > rateCeiling) n = rateCeiling;
        if (n < 3) return;
        if (IsJoiner()) previousRate = rate;
        rate = n;
        SetFramePeriod();
    } else if (frameTime < framePeriod && rateCeiling > 0 && 1000 / rateCeiling >= frameTime) {
        SetRate(rate + 1);
    }
}

float BattleFrameClock::FrameAdvance() const {
    float divisor = static_cast<float>(previousRate) * speedFactor;
    if (!(divisor > 0.0f)) divisor = 1.0f;
    float result = 10.0f / divisor;
    if (IsJoiner()) return result;
    int32_t budget = kBattleStepLength * 100;
    // Load above the 100 ms budget shrinks the step. At rate 20 and speed factor 1 the step is
    // 0.5; a pass of 150 ms with a lag of 50 halves it to 0.25.
    int32_t load = (passDuration == 0 ? 1 : passDuration) + lag;
    if (load > 0 && budget < load) result = result * static_cast<float>(budget) / static_cast<float>(load);
    return result;
}

void SetBattleFrameRunner(std::function<void()> runFrame) { FrameRunner() = std::move(runFrame); }
bool HasBattleFrameRunner() { return static_cast<bool>(FrameRunner()); }

void TimedYield() {
    uint64_t now = PerformanceTicks();
    // The mark is taken after the frame has run, so the stretch covers the caller's work between
    // yields and not the drawing.
    if (gLastYieldMark != 0) gLastYieldStretch = now - gLastYieldMark;
    YieldBattleFrame();
    gLastYieldMark = PerformanceTicks();
}

void YieldBattleFrame() {
    // A frame draws the battle; it never draws from the game generator.
    GameRandomDrawBan ban;
    // Calling an empty std::function throws, so the check lets battles run without a display.
    if (FrameRunner()) FrameRunner()();
}

void ResetYieldProfile() {
    gLastYieldMark = 0;
    gLastYieldStretch = 0;
}

uint32_t BattleFrameClockNowMs() { return PlatformTicksMs(); }
