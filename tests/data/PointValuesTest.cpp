#include <gtest/gtest.h>

#include <cstring>

#include "data/DataTables.h"
#include "data/PointValues.h"

namespace {
// A weapon whose high-explosive kind 1 rates far beyond 32 bits: the largest
// blast radius and area effect a row can hold, at a fire rate of 12.
WeaponTypeRecord OverwhelmingWeapon(int16_t reliability, uint8_t flags) {
    WeaponTypeRecord w;
    std::memset(&w, 0, sizeof w);
    w.weaponClass = WEAP_TYPE_GUN;
    w.roundsPerLoad = w.roundsPerBurst = 1;
    w.burstTime = 10, w.reloadTime = 30, w.aimTime = 10;
    for (int k = 0; k < kAmmoKinds; ++k) w.ammoClass[k] = -1;
    w.ammoClass[1] = 1;
    w.baseAccuracy[1] = 512;
    for (int b = 0; b < 4; ++b) {
        w.bandLimit[b][1] = static_cast<int16_t>(100 * (b + 1));
        w.bandValue[b][1] = 32767;
    }
    w.blastRadius[1] = 32767;
    w.areaEffect[0][1] = 32767;
    w.reliability = reliability;
    w.flagByte = flags;
    return w;
}
}  // namespace

// The quarters taken after the 32-bit rating must not wrap it: a rating at
// the 32-bit limit plus its quarter saturates to the 16-bit limit.
TEST(PointValues, WeaponRatingAtThe32BitLimitSaturates) {
    struct Case {
        int16_t reliability;
        uint8_t flags;
        int16_t rating;
    } cases[] = {
        {32767, 0x00, 32767},    // INT32_MAX + INT32_MAX / 4
        {32767, 0x24, 32767},    // then less a quarter, twice
        {-32768, 0x00, -32768},  // INT32_MIN + INT32_MIN / 4
        {-32768, 0x24, -32768},
    };
    TypeTables& tables = GameTypeTables();
    for (const Case& c : cases) {
        tables.weapons.assign(1, OverwhelmingWeapon(c.reliability, c.flags));
        EXPECT_EQ(RateWeaponType(0, 1), c.rating) << c.reliability << " flags " << int(c.flags);
        EXPECT_EQ(RateWeaponType(0, 0), 0) << "a kind the weapon lacks";
    }
    tables.weapons.clear();
}
