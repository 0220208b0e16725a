#include "rules/GameRandom.h"

#include <cassert>

#include "platform/clock.h"

namespace {
int32_t gRandomSeed = 0;
uint64_t gDrawCount = 0;
thread_local int tDrawBans = 0;
}

GameRandomDrawBan::GameRandomDrawBan() { ++tDrawBans; }
GameRandomDrawBan::~GameRandomDrawBan() { --tDrawBans; }
bool IsGameRandomDrawBanned() { return tDrawBans > 0; }

GameRandomCopyScope::GameRandomCopyScope() : seed_(gRandomSeed), draws_(gDrawCount), bans_(tDrawBans) { tDrawBans = 0; }

GameRandomCopyScope::~GameRandomCopyScope() {
    gRandomSeed = seed_;
    gDrawCount = draws_;
    tDrawBans = bans_;
}

int32_t MulMod100M(int32_t a, int32_t b) {
    // The design splits both factors into four-digit halves so that 32-bit
    // arithmetic never overflows; the truncated remainder of the exact 64-bit
    // product is the same number for every pair of inputs.
    return static_cast<int32_t>((static_cast<int64_t>(a) * static_cast<int64_t>(b)) % 100000000);
}

int GameRandom() {
    assert(tDrawBans == 0 && "GameRandom drawn from view code or inside a yielded battle frame");
    ++gDrawCount;
    // MulMod100M is below 10^8 in magnitude, so the + 1 cannot overflow.
    gRandomSeed = MulMod100M(31415621, gRandomSeed) + 1;
    int r = gRandomSeed % 32767;
    return r < 0 ? -r : r;
}

int RandomUpTo(int16_t n) {
    int r = GameRandom();
    if (n <= 0) return 0;
    return r % (n + 1);
}

int RandomNumber() { return GameRandom(); }

uint64_t GameRandomDrawCount() { return gDrawCount; }

void SetRandomSeed(int32_t seed) { gRandomSeed = seed; }
int32_t GetRandomSeed() { return gRandomSeed; }

void SeedRandomFromClock() { SetRandomSeed(static_cast<int32_t>(PlatformTicksMs())); }
