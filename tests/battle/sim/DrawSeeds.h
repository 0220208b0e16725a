#pragma once
// Seeds for tests that need the game generator to give a chosen draw: the
// predicate reads the draws it needs from the generator itself, and the
// first seed for which it holds is set again before returning.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "rules/GameRandom.h"

namespace battletest {

inline int32_t SeedWhere(const std::function<bool()>& wanted, int32_t first = 1) {
    for (int32_t seed = first; seed < first + 2000000; ++seed) {
        SetRandomSeed(seed);
        if (wanted()) {
            SetRandomSeed(seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed gives the wanted draws";
    return first;
}

// The draws a call makes.
template <typename F>
uint64_t DrawsOf(F&& call) {
    const uint64_t before = GameRandomDrawCount();
    call();
    return GameRandomDrawCount() - before;
}

}  // namespace battletest
