/*
 * Checks the weapon queries for range bands, accuracy, value, area effect, fire rate and
 * ammunition rating against one small hand-built weapon. Each test builds its own record and then
 * changes single fields, such as the minimum range or the burst timing, to reach the refusals and
 * limits, so the tests share no state.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/WeaponQueries.h"

namespace {
// A direct-fire weapon with kind 0 and a smoke kind 3, bands 10/20/40/80.
WeaponTypeRecord TestWeapon() {
    WeaponTypeRecord w;
    // Fields not set below stay 0, which gives kind 3 its band values of 0 and the weapon no
    // minimum range.
    std::memset(&w, 0, sizeof w);
    std::strcpy(w.name, "Test Gun");
    w.weaponClass = WEAP_TYPE_GUN;
    w.roundsPerLoad = w.roundsPerBurst = 1;
    w.burstTime = 10, w.reloadTime = 30, w.aimTime = 10;
    // A class of -1 marks a kind the weapon lacks; only 0 and 3 are filled in.
    for (int k = 0; k < kAmmoKinds; ++k) w.ammoClass[k] = -1;
    const int limits[4] = {10, 20, 40, 80};
    for (int k : {0, 3}) {
        w.ammoClass[k] = 0;
        w.baseAccuracy[k] = 256;
        for (int b = 0; b < 4; ++b) w.bandLimit[b][k] = static_cast<int16_t>(limits[b]);
    }
    const int values[4] = {100, 80, 40, 20};
    for (int b = 0; b < 4; ++b) w.bandValue[b][0] = static_cast<int16_t>(values[b]);
    w.blastRadius[0] = 3;
    const int area[4] = {50, 40, 30, 20};
    for (int r = 0; r < 4; ++r) w.areaEffect[r][0] = static_cast<int16_t>(area[r]);
    return w;
}
}  // namespace

TEST(WeaponQueries, BandsAccuracyAndValue) {
    WeaponTypeRecord w = TestWeapon();
    // Between two limits the figures change in a straight line. Range 11 is a tenth of the way
    // from 10 to 20: the value is 100 - 2 = 98, the accuracy 256 - 6.4, cut to 249.
    struct { int range, band, accuracy, value; } cases[] = {
        {0, 0, 256, 100},  {10, 0, 256, 100}, {11, 1, 249, 98}, {20, 1, 192, 80},
        {30, 2, 160, 60},  // halfway in band 2: A x 5 / 8
        {80, 3, 64, 20},   {81, -1, 0, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(WeaponRangeBand(w, 0, c.range), c.band) << c.range;
        EXPECT_EQ(GetWeaponAccuracyAtRange(w, 0, c.range), c.accuracy) << c.range;
        EXPECT_EQ(GetWeaponValueAtRange(w, 0, c.range), c.value) << c.range;
    }
    EXPECT_EQ(GetWeaponAccuracyAtRange(w, 1, 5), 0);  // a kind the weapon lacks
    EXPECT_EQ(CanWeaponFireAtRange(w, -1, 0, 80), 1);
    EXPECT_EQ(CanWeaponFireAtRange(w, -1, 0, 81), 0);
    EXPECT_EQ(CanWeaponFireAtRange(w, 1, 0, 10), 0);   // class filter 1, class 0
    EXPECT_EQ(CanWeaponFireAtRange(w, -1, 3, 40), 1);  // smoke with band value 0
    // Range 12 lies inside band 1 but below the new minimum.
    w.minRange[0] = 15;
    EXPECT_EQ(CanWeaponFireAtRange(w, -1, 0, 12), 0);
}

TEST(WeaponQueries, AreaEffectRingsAndFireRate) {
    WeaponTypeRecord w = TestWeapon();
    // The blast radius is 3, so distance 4 gets nothing.
    struct { int d, effect; } rings[] = {{0, 100}, {1, 40}, {2, 40}, {3, 30}, {4, 0}};
    for (auto c : rings) EXPECT_EQ(GetWeaponEffectAtDistance(w, 0, c.d), c.effect) << c.d;
    EXPECT_EQ(GetWeaponFireRate(w), 12);
    // Timing data whose denominator is not positive keeps the slowest rate.
    w.roundsPerBurst = 5;
    w.burstTime = 1000;
    EXPECT_EQ(GetWeaponFireRate(w), 1);
    EXPECT_EQ(GetAmmoRating(w, 0), 50 * 20 + 64);
    EXPECT_EQ(GetAmmoRating(w, 1), 10);
}
