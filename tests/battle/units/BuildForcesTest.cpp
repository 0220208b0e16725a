// Building the battle forces from rosters: the weapon table, the ammunition
// draws, the air-support vehicle, teams from roster slots, and the checks
// that refuse a roster before anything is built.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/BattleData.h"
#include "battle/units/BuildForces.h"
#include "battle/units/TeamRules.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {
// Position of the generator after n draws from a seed.
int32_t SeedAfterDraws(int32_t seed, int n) {
    SetRandomSeed(seed);
    for (int i = 0; i < n; ++i) GameRandom();
    return GetRandomSeed();
}
}  // namespace

TEST(BuildForcesTest, WeaponTableHoldsTheFixedEntriesAndEveryGun) {
    // 5 fixed entries, 3 per soldier, 6 per vehicle and air-support vehicle.
    EXPECT_EQ(BattleWeaponTableSize(0, 0, 0), 5);
    EXPECT_EQ(BattleWeaponTableSize(20, 3, 1), 5 + 60 + 24);

    // Soldiers with three weapons and vehicles with six guns fill the table
    // exactly: the set-up's 3 + 3S + 6V would end the program here.
    BattleFixture f;
    SoldierTypeRecord& rifleman = GameTypeTables().soldiers[kSRifleman];
    rifleman.weapon[1] = kWPistol;
    rifleman.weapon[2] = kWPistol;
    VehicleTypeRecord& tank = GameTypeTables().vehicles[kVTank];
    tank.mount[0].gun[1] = tank.mount[0].gun[2] = kWMachineGun;
    tank.mount[1].gun[2] = kWMachineGun;
    f.AddTeam(0, kTRifleSquad);  // 4 riflemen with three weapons, a leader with two
    f.AddTeam(1, kTTank);        // 4 crewmen with a pistol; a tank with six guns
    GameTypeTables().soldiers[kSLeader].weapon[2] = kWPistol;
    GameTypeTables().soldiers[kSCrewman].weapon[1] = kWPistol;
    GameTypeTables().soldiers[kSCrewman].weapon[2] = kWPistol;
    f.Build();
    int used = 0;
    for (const WeaponInstance& w : CurrentBattleUnits().weapons)
        if (w.weaponType != -1) ++used;
    EXPECT_EQ(used, WeaponInstanceCount());
    EXPECT_EQ(WeaponInstanceCount(), 5 + 3 * 9 + 6);
}

TEST(BuildForcesTest, TheFixedEntriesAndSharedSlots) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(WeaponInstanceAt(i).weaponType, i);
        EXPECT_EQ(WeaponInstanceAt(i).holder, -1);
    }
    // Slot 3 is the shared grenade entry and slot 4 the hand-to-hand entry.
    for (int s = 0; s < SoldierCount(0); ++s) {
        EXPECT_EQ(SoldierAt(0, s).weapons[3], 1);
        EXPECT_EQ(SoldierAt(0, s).weapons[4], 0);
    }
}

TEST(BuildForcesTest, AmmunitionDrawsOneRoundAtATime) {
    // Threshold 128 keeps every round; each round still draws once. The
    // rifleman carries 6 + 2 rounds, the leader 4 + 2 + 1.
    {
        BattleFixture f(12, 12, 1944);
        f.AddTeam(0, kTRifleSquad);
        SetRandomSeed(1944);
        f.Build(128);
        const BattleSoldier& leader = SoldierAt(0, 0);
        const BattleSoldier& rifleman = SoldierAt(0, 1);
        // The weapon's first load comes out of the stock.
        EXPECT_EQ(leader.stock[0][0], 4 - 1);
        EXPECT_EQ(leader.stock[1][0], 2 - 1);
        EXPECT_EQ(leader.stock[3][1], 1);
        EXPECT_EQ(rifleman.stock[0][0], 6 - 1);
        EXPECT_EQ(rifleman.stock[3][1], 2);
        EXPECT_EQ(GetRandomSeed(), SeedAfterDraws(1944, 7 + 4 * 8));
    }
    // Threshold 39: about 40 in 128 kept, never fewer than the first round.
    {
        BattleFixture f(12, 12, 1944);
        f.AddTeam(0, kTRifleSquad);
        SetRandomSeed(1944);
        f.Build(39);
        int kept[5];
        for (int s = 0; s < 5; ++s) kept[s] = SoldierAt(0, s).stock[0][0] + 1;
        const int expected[5] = {1, 4, 3, 4, 1};
        for (int s = 0; s < 5; ++s) EXPECT_EQ(kept[s], expected[s]) << "soldier " << s;
        EXPECT_EQ(GetRandomSeed(), SeedAfterDraws(1944, 7 + 4 * 8));
    }
}

TEST(BuildForcesTest, SelectedSlotIsTheFirstOfSlotsZeroToTwoWithRounds) {
    BattleFixture f;
    SoldierTypeRecord& rifleman = GameTypeTables().soldiers[kSRifleman];
    rifleman.ammo[0][0] = 0;  // no rifle rounds: slot 1 (pistol) has them
    rifleman.weapon[1] = kWPistol;
    rifleman.ammo[1][0] = 3;
    rifleman.ammo[3][1] = 2;  // grenades never select slot 3
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    const BattleSoldier& s = SoldierAt(0, 1);
    EXPECT_EQ(s.weaponState.selectedSlot, 1);
    EXPECT_EQ(s.weaponState.selectedKind, 0);
    GameTypeTables().soldiers[kSRifleman].ammo[1][0] = 0;
}

TEST(BuildForcesTest, AirSupportVehicleIsTheLastIndexWithGunsAndNoRounds) {
    BattleFixture f;
    f.AddTeam(0, kTTank);
    f.Build(128, true, false);
    ASSERT_EQ(VehicleCount(0), 2);
    const BattleVehicle& air = VehicleAt(0, 1);
    EXPECT_EQ(air.data.vehicleType, kVAircraft0);
    EXPECT_EQ(CurrentBattleUnits().sides[0].airSupportVehicle, 1);
    ASSERT_NE(air.mount[0].weapons[0], -1);
    EXPECT_EQ(air.mount[0].rounds[0][0], 0);
    EXPECT_EQ(WeaponInstanceAt(air.mount[0].weapons[0]).roundsLeft, GameTypeTables().weapons[kWMachineGun].roundsPerLoad);
}

TEST(BuildForcesTest, NoAirSupportTypeGivesNoSlotAndIsReported) {
    BattleFixture f;
    GameTypeTables().vehicles[kVAircraft1].vehicleClass = 5;  // side 1 has no class-6 type
    f.AddTeam(1, kTTank);
    const int soldiers = f.rosters[1].SoldierCount();
    ResetWeaponInstances(BattleWeaponTableSize(soldiers, 1, 1));
    std::string why;
    EXPECT_EQ(BuildSideBattleForces(1, f.rosters[1], 128, true, 0, "Side 1", &why), kBuildNoAirSupport);
    EXPECT_EQ(VehicleCount(1), 1);  // no air-support slot
    EXPECT_EQ(CurrentBattleUnits().sides[1].airSupportVehicle, -1);
    EXPECT_EQ(TeamsInUse(1), 1);    // the teams were built all the same
}

TEST(BuildForcesTest, OnlyRosterSlotsZeroToTwentyBecomeTeams) {
    BattleFixture f;
    for (int i = 0; i < 25; ++i) f.AddTeam(0, kTMGTeam);
    f.Build();
    EXPECT_EQ(TeamsInUse(0), 21);
    // The soldiers of roster teams 21..24 stay without a team.
    const int firstLeftOut = 21 * 3;
    for (int s = firstLeftOut; s < SoldierCount(0); ++s) EXPECT_EQ(SoldierAt(0, s).team, -1);
}

TEST(BuildForcesTest, SharedSoldiersAndVehiclesGoToTheFirstTeam) {
    // The roster reader refuses both; the build itself keeps them apart too.
    BattleFixture f;
    f.AddTeam(0, kTTank);
    const int b = f.AddTeam(0, kTTank);
    const int c = f.AddTeam(0, kTRifleSquad);
    f.rosters[0].TeamEntry(b)->vehicle = 0;
    f.rosters[0].TeamEntry(c)->members[2] = 0;  // the first tank's commander
    ResetWeaponInstances(BattleWeaponTableSize(f.rosters[0].SoldierCount(), 2, 0));
    CreateBattleSoldiers(0, f.rosters[0], 128, 0);
    CreateBattleVehicles(0, f.rosters[0], 128, false);
    CreateBattleTeams(0, f.rosters[0]);
    EXPECT_EQ(f.Team(0, 0).status, kTeamInPlay);
    EXPECT_EQ(VehicleAt(0, 0).ownerTeam, 0);
    EXPECT_EQ(f.Team(0, 1).status, kTeamUnused);  // the whole slot is cleared
    EXPECT_EQ(f.Team(0, 1).data.teamType, -1);
    EXPECT_EQ(SoldierAt(0, 0).team, 0);
    EXPECT_EQ(f.Team(0, 2).data.members[2], -1);  // the rifle squad lost that slot
    EXPECT_EQ(f.Team(0, 2).memberCount, 4);
}

TEST(BuildForcesTest, ASoldierInASlotTheTeamTypeLeavesEmptyIsDropped) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);  // soldiers 0..4 in slots 0..4; slots 5..9 have no type
    f.AddTeam(0, kTMGTeam);      // soldiers 5..7
    f.rosters[0].TeamEntry(0)->members[5] = 7;
    f.rosters[0].TeamEntry(1)->members[2] = -1;
    ResetWeaponInstances(BattleWeaponTableSize(f.rosters[0].SoldierCount(), 0, 0));
    CreateBattleSoldiers(0, f.rosters[0], 128, 0);
    CreateBattleVehicles(0, f.rosters[0], 128, false);
    CreateBattleTeams(0, f.rosters[0]);
    const BattleSoldier& dropped = SoldierAt(0, 7);
    EXPECT_EQ(dropped.data.soldierType, -1);
    EXPECT_EQ(dropped.kind, -1);
    EXPECT_EQ(dropped.team, -1);
    EXPECT_EQ(f.Team(0, 0).data.members[5], -1);
    EXPECT_EQ(f.Team(0, 0).memberCount, 5);
    EXPECT_EQ(f.Team(0, 1).memberCount, 2);
}

TEST(BuildForcesTest, ARosterWithBadTypesIsRefusedBeforeAnythingIsBuilt) {
    struct Case {
        const char* what;
        void (*spoil)(Roster&);
    };
    const Case cases[] = {
        {"soldier type past the table", [](Roster& r) { r.SoldierEntry(1)->soldierType = 99; }},
        {"soldier type below -1", [](Roster& r) { r.SoldierEntry(1)->soldierType = -2; }},
        {"health 0", [](Roster& r) { r.SoldierEntry(0)->health = 0; }},
        {"health 5", [](Roster& r) { r.SoldierEntry(0)->health = 5; }},
        {"vehicle type past the table", [](Roster& r) { r.VehicleEntry(0)->vehicleType = 500; }},
    };
    for (const Case& c : cases) {
        BattleFixture f;
        f.AddTeam(0, kTTank);
        c.spoil(f.rosters[0]);
        ResetWeaponInstances(BattleWeaponTableSize(f.rosters[0].SoldierCount(), 1, 0));
        std::string why;
        EXPECT_EQ(BuildSideBattleForces(0, f.rosters[0], 128, false, 0, "First Company", &why), kBuildRefused) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(SoldierCount(0), 0) << c.what;
        EXPECT_EQ(VehicleCount(0), 0) << c.what;
        EXPECT_EQ(TeamSlotCount(0), 0) << c.what;
    }
}

TEST(BuildForcesTest, AnEmptySoldierRecordWithTheClearedHealthIsBuilt) {
    // The cleared roster block: "Unknown", type -1, health 0. Its health is
    // never read, so the roster is not refused for it.
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    const int empty = f.rosters[0].AddSoldier(0, MakeBlankSoldierData());
    ASSERT_GE(empty, 0);
    ASSERT_EQ(f.rosters[0].SoldierEntry(empty)->health, 0);
    ResetWeaponInstances(BattleWeaponTableSize(f.rosters[0].SoldierCount(), 0, 0));
    std::string why;
    EXPECT_EQ(BuildSideBattleForces(0, f.rosters[0], 128, false, 0, "First Company", &why), kBuildDone) << why;
    EXPECT_TRUE(why.empty());
    ASSERT_EQ(SoldierCount(0), 6);
    const BattleSoldier& s = SoldierAt(0, empty);
    EXPECT_EQ(s.data.soldierType, -1);
    EXPECT_EQ(s.health, kHealthKilled);
    EXPECT_EQ(s.team, -1);
    EXPECT_EQ(s.weapons[0], -1);
}

TEST(BuildForcesTest, TeamSlotsCoverEverySoldierAndVehicle) {
    BattleFixture f;
    f.AddTeam(0, kTTank);        // 4 soldiers, 1 vehicle
    f.AddTeam(0, kTRifleSquad);  // 5 soldiers
    f.Build();
    EXPECT_EQ(TeamSlotCount(0), 1 + 9);
    EXPECT_EQ(TeamsInUse(0), 2);
    EXPECT_EQ(f.Team(0, 5).status, kTeamUnused);
    EXPECT_EQ(f.Team(0, 5).data.teamType, -1);
}

TEST(BuildForcesTest, ClearBattleDataIsSafeWithoutABattle) {
    BattleFixture f;
    ClearBattleData();
    ClearBattleData();
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    ClearBattleData();
    EXPECT_EQ(SoldierCount(0), 0);
    EXPECT_EQ(TeamSlotCount(0), 0);
    EXPECT_EQ(WeaponInstanceCount(), 0);
}
