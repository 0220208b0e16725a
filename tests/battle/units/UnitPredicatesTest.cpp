// The record predicates that the simulation and the view share: an active
// soldier, the weapon class of his current weapon, a crewed gun, a towed-gun
// type and a rotating turret.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/Boarding.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"

using namespace battletest;

TEST(UnitPredicatesTest, SoldierActiveByTypeHealthAndKind) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    BattleSoldier& s = f.Member(0, 0, 1);
    struct Case {
        int16_t soldierType;
        uint8_t health;
        int16_t kind;
        bool active;
    };
    const Case cases[] = {
        {0, 0, 0, true},   {0, 2, 0, true},   {0, 3, 0, false}, {0, 4, 0, false},
        {0, 1, 5, true},   {0, 1, 6, false},  {0, 1, 7, false}, {0, 1, 8, false},
        {-1, 1, 0, false},
    };
    for (const Case& c : cases) {
        s.data.soldierType = c.soldierType;
        s.health = c.health;
        s.kind = c.kind;
        EXPECT_EQ(IsSoldierActive(s), c.active) << c.soldierType << " " << int(c.health) << " " << c.kind;
    }
}

TEST(UnitPredicatesTest, WeaponClassOfTheCurrentSlot) {
    BattleFixture f;
    f.AddTeam(0, kTMGTeam);
    f.Build();
    BattleSoldier& gunner = f.Member(0, 0, 0);  // machine gun in slot 0, pistol in slot 1, slot 2 empty
    gunner.weaponState.selectedSlot = 0;
    EXPECT_EQ(GetSoldierWeaponClass(gunner), WEAP_TYPE_MG);
    gunner.weaponState.selectedSlot = 1;
    EXPECT_EQ(GetSoldierWeaponClass(gunner), WEAP_TYPE_PISTOL);
    gunner.weaponState.selectedSlot = 2;  // empty slot
    EXPECT_EQ(GetSoldierWeaponClass(gunner), -1);
    gunner.weaponState.selectedSlot = 255;  // no current slot
    EXPECT_EQ(GetSoldierWeaponClass(gunner), -1);
    gunner.weaponState.selectedSlot = 5;  // beyond the five slots
    EXPECT_EQ(GetSoldierWeaponClass(gunner), -1);
    gunner.weaponState.selectedSlot = 0;
    WeaponInstance* w = SlotWeapon(gunner, 0);
    ASSERT_NE(w, nullptr);
    w->weaponType = -1;  // a weapon without a type
    EXPECT_EQ(GetSoldierWeaponClass(gunner), -1);
    w->weaponType = 9999;
    EXPECT_EQ(GetSoldierWeaponClass(gunner), -1);
}

TEST(UnitPredicatesTest, VehiclePredicatesByTeamAndType) {
    BattleFixture f;
    f.AddTeam(0, kTTank);
    f.AddTeam(0, kTGun);
    f.AddTeam(0, kTAssaultGun);
    f.AddTeam(0, kTTruck);
    f.Build();
    const BattleVehicle& tank = f.VehicleOf(0, 0);
    const BattleVehicle& gun = f.VehicleOf(0, 1);
    const BattleVehicle& assault = f.VehicleOf(0, 2);
    // The gun team (class 15) is the only crewed gun; the towing value marks the towed type.
    EXPECT_FALSE(IsCrewedGunTeam(tank));
    EXPECT_TRUE(IsCrewedGunTeam(gun));
    EXPECT_FALSE(IsCrewedGunTeam(assault));
    EXPECT_FALSE(IsTowedGunType(tank));
    EXPECT_TRUE(IsTowedGunType(gun));
    // Every vehicle type of the game's tables has a towing value: a tank,
    // an assault gun or a lorry with one is still no towed gun; a gun
    // without one is none either.
    std::vector<VehicleTypeRecord>& types = GameTypeTables().vehicles;
    for (int type : {kVTank, kVAssaultGun, kVTruck}) types[static_cast<size_t>(type)].towingValue = 30;
    EXPECT_FALSE(IsTowedGunType(tank));
    EXPECT_FALSE(IsTowedGunType(assault));
    EXPECT_FALSE(IsTowedGunType(f.VehicleOf(0, 3)));
    types[kVGun].towingValue = 0;
    EXPECT_FALSE(IsTowedGunType(gun));
    types[kVGun].towingValue = 10;
    // Both mounts laid by the crew: the tank; the assault gun's second mount is fixed.
    EXPECT_TRUE(HasRotatingTurret(tank));
    EXPECT_FALSE(HasRotatingTurret(assault));

    BattleVehicle loose = tank;
    loose.ownerTeam = -1;  // no owner team
    EXPECT_FALSE(IsCrewedGunTeam(loose));
    loose = gun;
    loose.data.vehicleType = -1;  // no type
    EXPECT_FALSE(IsTowedGunType(loose));
    EXPECT_FALSE(HasRotatingTurret(loose));
    // The owner's class decides: 13..21 with a vehicle.
    const struct {
        int teamClass;
        bool crewed;
    } classes[] = {{12, false}, {13, true}, {21, true}, {22, false}, {1, false}};
    for (const auto& c : classes) {
        f.Team(0, 1).teamClass = c.teamClass;
        EXPECT_EQ(IsCrewedGunTeam(gun), c.crewed) << c.teamClass;
    }
    f.Team(0, 1).teamClass = 15;
    // A gun team whose vehicle link is gone is no crewed gun.
    f.Team(0, 1).data.vehicle = kNoVehicle;
    EXPECT_FALSE(IsCrewedGunTeam(gun));
}
