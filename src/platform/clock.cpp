/*
 * Serves ticks and uptime from one steady-clock start point, held in a function-local static. A
 * replacement clock, guarded by a single mutex, takes over tick reads and turns sleeps into
 * yields. Uptime bypasses both the replacement and the lock.
 */
#include "platform/clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {
using SteadyClock = std::chrono::steady_clock;

const SteadyClock::time_point& ProcessStart() {
    static const SteadyClock::time_point start = SteadyClock::now();
    return start;
}
// Taken during static initialisation so that uptime counts from process start.
const SteadyClock::time_point& gForceStart = ProcessStart();

std::mutex gOverrideLock;
std::function<uint32_t()>& Override() {
    static std::function<uint32_t()> clock;
    return clock;
}
}  // namespace

uint32_t PlatformTicksMs() {
    {
        std::lock_guard<std::mutex> lock(gOverrideLock);
        // Runs with the lock held, so the replacement must not call back into the functions that
        // take it.
        if (Override()) return Override()();
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - ProcessStart()).count();
    // Keeps the low 32 bits: 4294967301 ms reads as 5.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void SetPlatformClockOverride(std::function<uint32_t()> clock) {
    std::lock_guard<std::mutex> lock(gOverrideLock);
    Override() = std::move(clock);
}

void PlatformSleepMs(uint32_t ms) {
    bool overridden;
    {
        std::lock_guard<std::mutex> lock(gOverrideLock);
        overridden = static_cast<bool>(Override());
    }
    // Tested after the lock is released, so a long sleep never blocks tick readers.
    if (overridden) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint64_t PlatformUptimeMs() {
    (void)gForceStart;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - ProcessStart()).count());
}
