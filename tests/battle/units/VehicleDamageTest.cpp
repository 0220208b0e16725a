// Hits on vehicles: guns damaged and destroyed, immobilised and knocked-out
// vehicles, fires, crew hits drawn from the game's generator, notices.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/map/Fires.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleDamage.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {
struct Armour {
    BattleFixture f;
    BattleVehicle* v;
    BattleTeam* team;
    explicit Armour(int teamType = kTTank) {
        f.AddTeam(0, teamType);
        f.Build();
        EXPECT_EQ(f.Place(0, 0, 5 * 12 + 5), 1);
        v = &f.VehicleOf(0, 0);
        team = &f.Team(0, 0);
    }
    int Health(int slot) { return f.Member(0, 0, slot).health; }
};

// A seed whose first draw modulo 3 is the place wanted.
int32_t SeedForPlace(int place) {
    for (int32_t seed = 1;; ++seed) {
        SetRandomSeed(seed);
        if (GameRandom() % 3 == place) return seed;
    }
}
}  // namespace

TEST(VehicleDamageTest, DamageBitsAreFlags) {
    // Two gun-destroyed hits stay "gun destroyed" (2 + 2 would read as
    // immobilised); two immobilising hits stay immobilised (4 + 4 would read
    // as abandoned).
    Armour a;
    ApplyVehicleDamage(*a.v, 1, 2, true);
    ApplyVehicleDamage(*a.v, 1, 2, true);
    EXPECT_EQ(a.v->damage, kDamageGunDestroyed);
    ApplyVehicleDamage(*a.v, 0, 4, true);
    ApplyVehicleDamage(*a.v, 0, 4, true);
    EXPECT_EQ(a.v->damage, kDamageGunDestroyed | kDamageImmobilised);
    EXPECT_FALSE(a.v->damage & kDamageAbandoned);
}

TEST(VehicleDamageTest, AGunHitOnAnEmptyPlaceDoesNothing) {
    // The hull (mount 0) has a gun at place 0 only.
    for (int place : {0, 1, 2}) {
        Armour a;
        SetRandomSeed(SeedForPlace(place));
        const bool hit = ApplyVehicleDamage(*a.v, 0, 1, true);
        EXPECT_EQ(hit, place == 0) << place;
        EXPECT_EQ(a.v->damage, 0) << place;  // effect 1 never changes the damage bits
        const WeaponInstance& gun = WeaponInstanceAt(a.v->mount[0].weapons[0]);
        EXPECT_EQ((gun.state & kWeaponDestroyed) != 0, place == 0) << place;
    }
}

TEST(VehicleDamageTest, AKnockOutBurnsOnce) {
    // The vehicle's own fire: flame kind drawn, size 1, intensity 1, fuel.
    auto vehicleFires = [] {
        int n = 0;
        for (int slot = 0; slot < FireCount(); ++slot) {
            const FireSlot* f = GetFireSlot(slot);
            if (f != nullptr && f->size == 1 && f->fuelFlag == 1 && f->startIntensity == 1) ++n;
        }
        return n;
    };
    Armour a;
    EXPECT_TRUE(ApplyVehicleDamage(*a.v, 0, kDamageBurning, true));
    EXPECT_EQ(vehicleFires(), 1);
    EXPECT_GE(a.v->damage, kDamageKnockedOut);
    for (const VehicleMountState& m : a.v->mount)
        for (int16_t w : m.weapons)
            if (w != -1) {
                EXPECT_TRUE(WeaponInstanceAt(w).state & kWeaponDestroyed);
            }
    // The vehicle now belongs to a record of its own; a second knock-out
    // hit answers false and lights nothing.
    EXPECT_FALSE(ApplyVehicleDamage(*a.v, 0, kDamageBurning, true));
    EXPECT_EQ(vehicleFires(), 1);
}

TEST(VehicleDamageTest, CrewHitDraws) {
    // Knocked out (base 2) on the hull: one draw modulo 2, 3, ... per member
    // (the modulus rising after each hit), a health of 2 + a draw modulo 3 for
    // each struck member. Seats 0, 2 and 3 of a two-mount type are spared on
    // a hull hit; the driver's death re-seats the gunner as driver, who can
    // then be struck. The generator's position afterwards pins the count of
    // every draw, the map damage's fire included.
    Armour a;
    SetRandomSeed(20);
    ApplyVehicleDamage(*a.v, 0, kDamageKnockedOut, true);
    EXPECT_EQ(GetRandomSeed(), 44606988);
    const int expected[4] = {1, 4, 4, 1};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a.Health(k), expected[k]) << k << " seat " << FindCrewSeat(a.f.Member(0, 0, k), *a.v);
}

TEST(VehicleDamageTest, HullHitsOnOneMountVehiclesStrikeAnyone) {
    // Base 1 strikes the first member drawn (every draw modulo 1 is 0): the
    // commander on a one-mount type, never on a two-mount type's hull.
    {
        Armour a(kTArmouredCar);
        ASSERT_EQ(a.v->seats[kSeatCommander], a.f.Member(0, 0, 0).id);
        ApplyVehicleDamage(*a.v, 0, 0x40, true);
        EXPECT_GE(a.Health(0), kHealthWounded);
    }
    {
        Armour a;
        ApplyVehicleDamage(*a.v, 0, 0x40, true);
        EXPECT_EQ(a.Health(0), kHealthFit);
    }
}

TEST(VehicleDamageTest, QuietCallsSendNoNoticeAndWoundNoFallback) {
    for (bool quiet : {true, false}) {
        Armour a;
        a.f.hooks.log.clear();
        // An immobilising turret hit (base 4) on a one-mount type strikes nobody.
        Armour* p = &a;
        (void)p;
        a.v->data.vehicleType = kVTank;
        SetRandomSeed(5);
        ApplyVehicleDamage(*a.v, 2, 4, quiet);  // mount 2: nobody can be struck
        EXPECT_EQ(a.f.hooks.Count("vehicle-state"), quiet ? 0 : 1);
        int wounded = 0;
        for (int k = 0; k < 4; ++k) wounded += a.Health(k) == kHealthWounded;
        EXPECT_EQ(wounded, 0);
    }
}
