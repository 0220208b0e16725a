#pragma once
// The millisecond clock used for pacing (frames, waits, battle-frame timing).
// It never feeds game rules; tests and headless drivers replace it to control time.
#include <cstdint>
#include <functional>

// Milliseconds since an arbitrary start; wraps at 2^32 like the system timer it stands for.
uint32_t PlatformTicksMs();

// Replaces the clock (an empty function restores the steady clock).
void SetPlatformClockOverride(std::function<uint32_t()> clock);

// Sleeps the calling thread. With a clock override installed this only yields,
// so that a test that drives time never waits for real.
void PlatformSleepMs(uint32_t ms);

// Milliseconds of the steady clock since the process started (for start-up
// timing reports; not affected by the override).
uint64_t PlatformUptimeMs();
