// Roster-team values and weapon summaries.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/RosterValues.h"
#include "data/PointValues.h"

using namespace battletest;

TEST(RosterValuesTest, TeamValueClearsStrayMembersAndCountsDamage) {
    BattleFixture f;
    const int t = f.AddTeam(0, kTTank);
    Roster& r = f.rosters[0];
    RosterTeamData& team = *r.TeamEntry(t);
    bool damaged = true;
    const int16_t whole = ComputeRosterTeamValue(0, r, t, &damaged);
    EXPECT_FALSE(damaged);
    // A member without type is taken out of its slot; the slot, one the type
    // fills, then counts as damage.
    r.SoldierEntry(team.members[3])->soldierType = -1;
    const int16_t shortHanded = ComputeRosterTeamValue(0, r, t, &damaged);
    EXPECT_EQ(team.members[3], -1);
    EXPECT_FALSE(damaged);  // the slot was occupied when it was looked at
    ComputeRosterTeamValue(0, r, t, &damaged);
    EXPECT_TRUE(damaged);
    EXPECT_LT(shortHanded, whole);
    // A damaged main gun takes its rating off the vehicle's value.
    RosterVehicleData& v = *r.VehicleEntry(team.vehicle);
    const int v0 = VehicleTypeAt(kVTank).pointValue;
    v.gunDamage[3] = 1;  // turret place 0
    const int16_t gunHit = ComputeRosterTeamValue(0, r, t, &damaged);
    int32_t soldiers = 0;
    for (int k = 0; k < 3; ++k) {
        const RosterSoldierData* s = r.SoldierEntry(team.members[k]);
        soldiers += ComputeSoldierValue(0, kTTank, kSCrewman, TeamTypeAt(0, kTTank).memberRole[k], s->morale, s->experience);
    }
    EXPECT_EQ(gunHit, ComputeTeamValue(0, kTTank, soldiers, v0 - RateGunAgainstArmour(kVTank, 1, 0)));
    v.gunDamage[3] = 0;
    v.hullDamage = 1;
    EXPECT_EQ(ComputeRosterTeamValue(0, r, t, nullptr), ComputeTeamValue(0, kTTank, soldiers, v0 - std::max(1, v0 / 10)));
    v.hullDamage = 0;
    v.stateDamage = 1;
    EXPECT_EQ(ComputeRosterTeamValue(0, r, t, nullptr), ComputeTeamValue(0, kTTank, soldiers, v0 - std::max(1, v0 / 20)));
}

TEST(RosterValuesTest, TallyReplacesAPistolWhenFull) {
    BattleFixture f;
    TeamWeaponSummary t;
    for (int w : {kWPistol, kWRifle, kWMachineGun, kWTankGun, kWMortar, kWGrenade}) AddWeaponTally(w, &t);
    AddWeaponTally(kWRifle, &t);
    EXPECT_EQ(t.count[1], 2);
    AddWeaponTally(kWPistol, &t);  // a pistol never replaces anything
    EXPECT_EQ(t.weaponType[0], kWPistol);
    EXPECT_EQ(t.count[0], 2);
    AddWeaponTally(kWHullMG, &t);  // all six taken: the first pistol goes
    EXPECT_EQ(t.weaponType[0], kWHullMG);
    EXPECT_EQ(t.count[0], 1);
    AddWeaponTally(kWMelee, &t);   // no pistol left: nothing
    for (int16_t w : t.weaponType) EXPECT_NE(w, kWMelee);
    AddWeaponTally(-1, &t);
}

TEST(RosterValuesTest, TeamWeaponsSummary) {
    BattleFixture f;
    const int squad = f.AddTeam(0, kTRifleSquad);
    TeamWeaponSummary s;
    SummariseTeamWeapons(squad, f.rosters[0], &s);
    // Five rifles, the leader's pistol; grenades 4 x 2 + 1.
    EXPECT_EQ(s.weaponType[0], kWRifle);
    EXPECT_EQ(s.count[0], 5);
    EXPECT_EQ(s.weaponType[1], kWPistol);
    EXPECT_EQ(s.count[1], 1);
    EXPECT_EQ(s.grenades, 9);
}

TEST(RosterValuesTest, TheWeaponACrewmanServes) {
    BattleFixture f;
    const int tank = f.AddTeam(0, kTTank);
    const int car = f.AddTeam(0, kTArmouredCar);
    const int squad = f.AddTeam(0, kTRifleSquad);
    Roster& r = f.rosters[0];
    struct Case {
        int team, slot, job, weapon;
    };
    const Case cases[] = {
        {tank, 0, 4, kWTankGun},    // two mounts: turret place 0
        {tank, 0, 6, kWMachineGun}, // turret place 1
        {tank, 0, 11, kWHullMG},    // hull place 0
        {tank, 0, 2, -1},           // 1..3: -1 with more than 3 members in the type
        {tank, 0, 10, kWHullMG},    // at most 4 members
        {car, 0, 4, kWMachineGun},  // one mount: hull place 0
        {car, 0, 6, -1},            // two mounts only
        {squad, 1, 99, kWRifle},    // no vehicle: the first weapon column set
    };
    for (const Case& c : cases) {
        const int soldier = r.TeamEntry(c.team)->members[c.slot];
        r.SoldierEntry(soldier)->roleCode = c.job;
        EXPECT_EQ(GetRosterSoldierWeaponType(0, r, c.team, soldier), c.weapon) << c.team << " " << c.job;
    }
    EXPECT_EQ(GetRosterSoldierWeaponType(0, r, 99, 0), -1);
    EXPECT_EQ(GetRosterTeamVehicle(r, squad), kNoVehicle);
}
