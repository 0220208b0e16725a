// Team roles and vehicle crews: the ranking of role candidates, the weapon
// exchange, seating a crew, handing out guns and the duties of substitutes.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"

using namespace battletest;

TEST(TeamRolesTest, CandidatesRankByExperienceDoubledForCrewmen) {
    // Members (kind, experience): MG holder (2, 100), bearer (2, 80), bearer
    // made kind 0 with 150. Keys 200, 160, 150: gunner, loader, third role.
    // A candidate of experience 0 is never listed.
    struct Case {
        int kind[3], experience[3];
        int gunner, loader, third;  // member slots, -1 none
    };
    const Case cases[] = {
        {{2, 2, 0}, {100, 80, 150}, 0, 1, 2},
        {{2, 0, 2}, {100, 150, 80}, 0, 2, 1},
        {{2, 2, 2}, {100, 0, 120}, 2, 0, -1},
    };
    for (const Case& c : cases) {
        BattleFixture f;
        f.AddTeam(0, kTMGTeam);
        f.Build();
        BattleTeam& team = f.Team(0, 0);
        team.memberCount = 2;  // any kind may take a role
        for (int k = 0; k < 3; ++k) {
            f.Member(0, 0, k).kind = static_cast<int16_t>(c.kind[k]);
            f.Member(0, 0, k).data.experience = static_cast<int16_t>(c.experience[k]);
        }
        ReassignTeamRoles(team, -1);
        auto slotOf = [&](int soldier) {
            for (int k = 0; k < 3; ++k)
                if (f.Member(0, 0, k).id == soldier) return k;
            return -1;
        };
        EXPECT_EQ(slotOf(team.gunner), c.gunner);
        EXPECT_EQ(slotOf(team.loader), c.loader);
        if (c.third >= 0) EXPECT_EQ(slotOf(team.thirdRole), c.third);
        else EXPECT_EQ(team.thirdRole, team.leader);  // no third candidate: the leader
    }
}

TEST(TeamRolesTest, TheBestCandidateTakesOverTheWeapon) {
    BattleFixture f;
    f.AddTeam(0, kTMGTeam);
    f.Build();
    BattleTeam& team = f.Team(0, 0);
    BattleSoldier& holder = f.Member(0, 0, 0);
    BattleSoldier& bearer = f.Member(0, 0, 1);
    const int mg = holder.weapons[0];
    bearer.data.experience = 400;
    ReassignTeamRoles(team, -1);
    EXPECT_EQ(team.gunner, bearer.id);
    EXPECT_EQ(bearer.weapons[0], mg);
    EXPECT_EQ(WeaponInstanceAt(mg).holder, bearer.id);
    EXPECT_EQ(bearer.data.soldierType, kSGunner);
    EXPECT_EQ(holder.data.soldierType, kSRifleman);
    EXPECT_EQ(bearer.data.roleCode, kJobGunner);
}

TEST(TeamRolesTest, SeatingACrew) {
    BattleFixture f;
    f.AddTeam(0, kTTank);
    f.Build();
    AssignVehicleCrew(f.Team(0, 0));  // the build re-chooses the roles afterwards
    const BattleVehicle& v = f.VehicleOf(0, 0);
    EXPECT_EQ(v.seats[kSeatCommander], f.Member(0, 0, 0).id);  // the highest rank
    EXPECT_EQ(v.seats[kSeatDriver], f.Member(0, 0, 1).id);
    EXPECT_EQ(v.seats[kSeatGunner], f.Member(0, 0, 2).id);
    EXPECT_EQ(v.seats[kSeatLoader], f.Member(0, 0, 3).id);
    EXPECT_EQ(f.Member(0, 0, 3).data.roleCode, 6);
    // Guns: the gunner takes the main gun, the loader the coaxial gun in his
    // second slot, the driver the hull gun.
    EXPECT_EQ(f.Member(0, 0, 2).weapons[0], v.mount[1].weapons[0]);
    EXPECT_EQ(f.Member(0, 0, 3).weapons[1], v.mount[1].weapons[1]);
    EXPECT_EQ(f.Member(0, 0, 1).weapons[0], v.mount[0].weapons[0]);
    EXPECT_EQ(f.Team(0, 0).gunner, f.Member(0, 0, 2).id);
}

TEST(TeamRolesTest, OnlyACrewmanWhoseWeaponsChangedRestartsItsWeaponAction) {
    // Handing the guns out again: a crewman given back what he held keeps
    // firing. With the gunner stunned the commander takes the main gun, so
    // the two of them restart; loader and driver keep their guns.
    struct Case {
        int gunnerSuppression;
        int commander, driver, gunner, loader;  // weapon action codes after
    };
    const int F = SOL_ACT_FIRE, R = SOL_ACT_REST;
    const Case cases[] = {
        {1, F, F, F, F},
        {5, R, F, R, F},
    };
    for (const Case& c : cases) {
        BattleFixture f;
        f.AddTeam(0, kTTank);
        f.Build();
        BattleVehicle& v = f.VehicleOf(0, 0);
        const int seats[4] = {kSeatCommander, kSeatDriver, kSeatGunner, kSeatLoader};
        for (int seat : seats) FindSoldier(0, v.seats[seat])->slots[kWeaponActionSlot].code = SOL_ACT_FIRE;
        FindSoldier(0, v.seats[kSeatGunner])->suppression = static_cast<uint8_t>(c.gunnerSuppression);
        AssignVehicleWeapons(f.Team(0, 0));
        const int expected[4] = {c.commander, c.driver, c.gunner, c.loader};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(FindSoldier(0, v.seats[seats[i]])->slots[kWeaponActionSlot].code, expected[i])
                << "suppression " << c.gunnerSuppression << " seat " << seats[i];
    }
}

TEST(TeamRolesTest, ShortCrews) {
    struct Case {
        int teamType;
        int able;            // members 0..able-1 stay able
        int seat;            // the seat of member 0
    };
    const Case cases[] = {
        {kTTank, 1, kSeatDriver},   // one crewman: no commander, he drives
        {kTGun, 1, kSeatGunner},    // in a gun team he guns
    };
    for (const Case& c : cases) {
        BattleFixture f;
        f.AddTeam(0, c.teamType);
        f.Build();
        BattleTeam& team = f.Team(0, 0);
        for (int k = c.able; k < 4; ++k)
            if (BattleSoldier* s = MemberAt(team, k)) s->health = kHealthKilled;
        AssignVehicleCrew(team);
        const BattleVehicle& v = f.VehicleOf(0, 0);
        EXPECT_EQ(v.seats[kSeatCommander], -1) << c.teamType;
        EXPECT_EQ(v.seats[c.seat], f.Member(0, 0, 0).id) << c.teamType;
    }
    // A truck has no main gun: commander and driver only.
    BattleFixture f;
    GameTypeTables().teams[0][kTTruck].memberCount = 3;
    GameTypeTables().teams[0][kTTruck].memberSoldierType[2] = kSCrewman;
    GameTypeTables().teams[0][kTTruck].memberRole[2] = 2;
    f.AddTeam(0, kTTruck);
    f.Build();
    const BattleVehicle& truck = f.VehicleOf(0, 0);
    int seated = 0;
    for (int16_t s : truck.seats) seated += s != -1;
    EXPECT_EQ(seated, 2);
}

TEST(TeamRolesTest, NobodyAfterAnEmptySlotIsSeated) {
    BattleFixture f;
    f.AddTeam(0, kTTank);
    f.Build();
    BattleTeam& team = f.Team(0, 0);
    team.data.members[1] = -1;
    AssignVehicleCrew(team);
    // The scan stops at slot 1: one candidate, no commander; he drives.
    const BattleVehicle& v = f.VehicleOf(0, 0);
    EXPECT_EQ(v.seats[kSeatDriver], f.Member(0, 0, 0).id);
    int seated = 0;
    for (int16_t s : v.seats) seated += s != -1;
    EXPECT_EQ(seated, 1);
}

TEST(TeamRolesTest, DutiesOfSubstitutes) {
    BattleFixture f;
    f.AddTeam(0, kTTank);
    f.AddTeam(0, kTArmouredCar);
    f.Build();
    BattleVehicle& v = f.VehicleOf(0, 0);
    BattleTeam& team = f.Team(0, 0);
    auto seat = [&](int s) -> BattleSoldier& { return *FindSoldier(0, v.seats[s]); };
    EXPECT_EQ(GetCrewDuty(&seat(kSeatCommander), &v), 0);
    EXPECT_EQ(GetCrewDuty(&seat(kSeatLoader), &v), 3);
    seat(kSeatGunner).health = kHealthIncapacitated;
    EXPECT_EQ(GetCrewDuty(&seat(kSeatCommander), &v), 2);  // the gun is intact: he guns
    EXPECT_EQ(GetCrewDuty(&seat(kSeatLoader), &v), 3);     // the commander is still able
    seat(kSeatCommander).health = kHealthIncapacitated;
    EXPECT_EQ(GetCrewDuty(&seat(kSeatLoader), &v), 2);
    seat(kSeatDriver).health = kHealthKilled;
    team.orderedCommand.kind = 10;
    seat(kSeatCommander).health = kHealthFit;
    EXPECT_EQ(GetCrewDuty(&seat(kSeatCommander), &v), 1);  // a move order: he drives
    EXPECT_EQ(GetCrewDuty(&seat(kSeatGunner), &v), 2);     // seats 2, 5, 6 keep their duty
    // An empty seat causes no substitution (only the commander drives one).
    BattleVehicle& car = f.VehicleOf(0, 1);
    const int loaderSeat = FindCrewSeat(*FindSoldier(0, car.seats[kSeatDriver]), car);
    EXPECT_EQ(loaderSeat, kSeatDriver);
    EXPECT_EQ(GetCrewDuty(FindSoldier(0, car.seats[kSeatDriver]), &car), 1);
    EXPECT_EQ(GetCrewDuty(nullptr, &car), -1);
}
