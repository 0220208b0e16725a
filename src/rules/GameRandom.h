#pragma once
// The game's own random generator. Every rule and AI decision of a battle
// draws from it (as GameRandom() modulo n); the number and order of draws is
// part of the behaviour, so nothing else may draw from it behind the rules'
// back. The whole state is one signed 32-bit seed.
#include <cstdint>

// The next value 0..32766.
int GameRandom();

// The next value 0..n. Precondition: n >= 0 (a negative n still draws and gives 0).
int RandomUpTo(int16_t n);

// The same as GameRandom: the entry used by the command layer and the commander.
int RandomNumber();

// Code that must never draw from the game generator (the view, a frame
// yielded inside a battle step) runs inside a GameRandomDrawBan. A draw made
// while one is in force is a fault: a debug build stops on it (an assert).
// Bans nest.
class GameRandomDrawBan {
public:
    GameRandomDrawBan();
    ~GameRandomDrawBan();
    GameRandomDrawBan(const GameRandomDrawBan&) = delete;
    GameRandomDrawBan& operator=(const GameRandomDrawBan&) = delete;
};
// Whether a ban is in force (on this thread).
bool IsGameRandomDrawBanned();

// Runs the enclosed draws on a copy of the generator: while one is alive,
// draws are allowed even under a ban, and when it ends the seed, the draw
// count and the bans are put back, so the game's generator has not moved.
// The view's move preview runs the position search inside one.
class GameRandomCopyScope {
public:
    GameRandomCopyScope();
    ~GameRandomCopyScope();
    GameRandomCopyScope(const GameRandomCopyScope&) = delete;
    GameRandomCopyScope& operator=(const GameRandomCopyScope&) = delete;

private:
    int32_t seed_;
    uint64_t draws_;
    int bans_;
};

// The number of draws since the program started: every GameRandom call,
// whichever entry (RandomUpTo, RandomNumber, the COM_ dice) made it. Tests
// and benchmarks read it before and after a call to count its draws; setting
// the seed does not reset it.
uint64_t GameRandomDrawCount();

// The seed. Play seeds it once from the millisecond clock at start-up
// (SeedRandomFromClock); tests and tools seed it explicitly.
void SetRandomSeed(int32_t seed);
int32_t GetRandomSeed();
void SeedRandomFromClock();

// (a x b) mod 100000000 with the remainder's sign that of the product, computed
// without overflow for every pair of 32-bit values.
int32_t MulMod100M(int32_t a, int32_t b);
