// Engagement queries: soft and armoured targets, attack values net of
// armour, assaults, firing and weapon ranges.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"

using namespace battletest;

namespace {
struct Field {
    BattleFixture f{20, 20};
    Field() {
        f.AddTeam(0, kTRifleSquad);  // 0
        f.AddTeam(0, kTTank);        // 1
        f.AddTeam(1, kTTruck);       // 0
        f.AddTeam(1, kTTank);        // 1
        f.AddTeam(1, kTRifleSquad);  // 2
        f.Build();
        f.Place(0, 0, 5 * 20 + 5);
        f.Place(0, 1, 5 * 20 + 9);
        f.Place(1, 0, 9 * 20 + 5);
        f.Place(1, 1, 9 * 20 + 9);
        f.Place(1, 2, 9 * 20 + 14);
    }
};
}  // namespace

TEST(TeamEngagementTest, TargetKinds) {
    Field fd;
    BattleTeam& squad = fd.f.Team(0, 0);
    BattleTeam& tank = fd.f.Team(0, 1);
    BattleTeam& truck = fd.f.Team(1, 0);
    EXPECT_EQ(GetTargetKind(squad, nullptr), kTargetNone);
    EXPECT_EQ(GetTargetKind(squad, &fd.f.Team(1, 2)), kTargetSoft);
    EXPECT_EQ(GetTargetKind(squad, &fd.f.Team(1, 1)), kTargetArmour);  // top armour against kind 1
    EXPECT_EQ(GetTargetKind(squad, &truck), kTargetSoft);             // class 5, no top armour
    squad.teamClass = 5;
    EXPECT_EQ(GetTargetKind(squad, &truck), kTargetArmour);           // attacker of class 5
    squad.teamClass = 0;
    // A vehicle team out-guns the truck's weakest armour (0).
    EXPECT_EQ(GetTargetKind(tank, &truck), kTargetArmour);
}

TEST(TeamEngagementTest, AttackValuesNetOfArmour) {
    // Rifles only (kind 0): their value at 16 is 60 against armour. A value
    // exactly 10/11 of the armour (66) gives 0, or 1 under order kind 14
    // while the armour is below twice the value.
    Field fd;
    BattleTeam& squad = fd.f.Team(0, 0);
    BattleTeam& enemyTank = fd.f.Team(1, 1);
    ASSERT_EQ(GetTeamAttackValue(squad, nullptr, enemyTank, 16, false, 255, false, nullptr, 0), 60);
    struct Case {
        int armour, order, expected;
    };
    const Case cases[] = {{66, 7, 0}, {66, 14, 1}, {65, 7, 1}, {50, 7, (660 - 500) / 10}, {130, 14, 0}, {119, 14, 1}};
    for (const Case& c : cases) {
        for (int m = 0; m < 2; ++m)
            for (int s = 0; s < 5; ++s) GameTypeTables().vehicles[kVTank].mount[m].armour[s][1] = static_cast<int16_t>(c.armour);
        squad.currentOrder.kind = c.order;
        EXPECT_EQ(GetTeamAttackValue(squad, nullptr, enemyTank, 16, true, 255, false, nullptr, 0), c.expected)
            << c.armour << " " << c.order;
    }
}

TEST(TeamEngagementTest, AnAssaultAlwaysCountsAtLeastOne) {
    Field fd;
    BattleTeam& squad = fd.f.Team(0, 0);
    BattleTeam& enemyTank = fd.f.Team(1, 1);
    // Armour nothing can pierce.
    for (int m = 0; m < 2; ++m)
        for (int k = 0; k < 3; ++k) {
            for (int s = 0; s < 5; ++s) GameTypeTables().vehicles[kVTank].mount[m].armour[s][k] = 5000;
            GameTypeTables().vehicles[kVTank].mount[m].topArmour[k] = 5000;
        }
    EXPECT_EQ(GetTeamAttackValue(squad, nullptr, enemyTank, 30, true, 255, true, nullptr, -1), 0);
    squad.aiOrder.kind = 16;
    squad.aiOrder.targetTeam = enemyTank.id;
    squad.aiOrder.targetSide = 1;
    EXPECT_EQ(GetTeamAttackValue(squad, nullptr, enemyTank, 30, true, 255, true, nullptr, -1), 1);
    EXPECT_EQ(GetTeamAttackValue(squad, nullptr, enemyTank, 31, true, 255, true, nullptr, -1), 0);
}

TEST(TeamEngagementTest, FiringAndAssaultDistances) {
    // A member aiming or firing at a target counts as firing at any distance
    // (a rifleman firing at 40 reveals his team); the weapon state's target
    // distance below 20 counts as a soldier's assault.
    Field fd;
    BattleTeam& squad = fd.f.Team(0, 0);
    BattleSoldier& s = fd.f.Member(0, 0, 1);
    struct Case {
        int16_t targetTeam, targetTile;
        int action, distance;
        bool firing;
    };
    for (const Case& c : {Case{2, -1, SOL_ACT_FIRE, 6, true}, Case{2, -1, SOL_ACT_FIRE, 40, true},
                          Case{2, -1, SOL_ACT_AIM, 300, true}, Case{-1, 1234, SOL_ACT_FIRE, 120, true},
                          Case{-1, -1, SOL_ACT_FIRE, 40, false}, Case{2, -1, SOL_ACT_REST, 40, false}}) {
        s.weaponState.targetTeam = c.targetTeam;
        s.weaponState.targetTile = c.targetTile;
        s.slots[kWeaponActionSlot].code = c.action;
        s.weaponState.targetDistance = static_cast<int16_t>(c.distance);
        EXPECT_EQ(IsTeamFiring(squad), c.firing) << c.targetTeam << " " << c.action << " " << c.distance;
    }
    s.weaponState.targetTeam = 2;
    s.weaponState.targetTile = -1;
    s.slots[kWeaponActionSlot].code = SOL_ACT_FIRE;
    squad.aiOrder.kind = 16;
    squad.aiOrder.targetTeam = 2;
    squad.aiOrder.targetSide = 1;
    s.closeEngagement = 1;
    for (const auto& [distance, assault] : {std::pair{19, true}, std::pair{20, false}}) {
        s.weaponState.targetDistance = static_cast<int16_t>(distance);
        EXPECT_EQ(IsTeamAssaultingTarget(squad, &s, &fd.f.Team(1, 2), 10), assault) << distance;
    }
}

TEST(TeamEngagementTest, SmokeIsNeverHarm) {
    Field fd;
    BattleTeam& tank = fd.f.Team(0, 1);
    // Only smoke left in the main gun and nothing else.
    BattleVehicle& v = fd.f.VehicleOf(0, 1);
    for (VehicleMountState& m : v.mount)
        for (auto& place : m.rounds)
            for (int k = 0; k < kKinds; ++k) place[k] = k == kSmokeKind ? 5 : 0;
    for (VehicleMountState& m : v.mount)
        for (int16_t w : m.weapons)
            if (WeaponInstance* wi = FindWeaponInstance(w)) {
                wi->loadedKind = 255;
                wi->roundsLeft = 0;
                wi->state &= ~static_cast<uint32_t>(kWeaponChambered);
            }
    EXPECT_EQ(GetTeamAttackValue(tank, nullptr, fd.f.Team(1, 2), 20, false, 255, false, nullptr, -1), 0);
}

TEST(TeamEngagementTest, TheNearestEngageableVehicleWins) {
    // Every enemy is seen at contact distance 20. Distances to the soldier
    // (one row, two half-elements per element): the foot team's member 10,
    // half-track A 36, half-track B 34. A replaces the foot pick whatever
    // its distance and the best distance becomes 36, so B, nearer, wins.
    struct Contacts final : UnitSimServices {
        bool GetContact(int, int, int, ContactEntry* c) override {
            c->seen = true;
            c->distance = 20;
            return true;
        }
    };
    BattleFixture f{20, 20};
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTRifleSquad);
    f.AddTeam(1, kTHalftrack);
    f.AddTeam(1, kTHalftrack);
    f.Build();
    Contacts sim;
    InstallUnitHooks(UnitHookSet{.sim = &sim});
    const int row = 5 * 20;
    BattleSoldier& s = f.Member(0, 0, 0);
    s.tile = static_cast<int16_t>(row + 2);  // element column 8
    s.element = 0;
    BattleSoldier& foot = f.Member(1, 0, 0);
    foot.tile = static_cast<int16_t>(row + 3);  // column 13
    foot.element = 1;
    BattleTeam& a = f.Team(1, 1);
    a.tile = static_cast<int16_t>(row + 6);  // column 26
    a.element = 2;
    BattleTeam& b = f.Team(1, 2);
    b.tile = static_cast<int16_t>(row + 6);  // column 25
    b.element = 1;
    int distance = -1;
    EXPECT_EQ(FindNearestEngageableEnemy(f.Team(0, 0), &s, &distance), &b);
    EXPECT_EQ(distance, 34);
    // Without B the farther vehicle team still beats the nearer foot team.
    b.status = kTeamEliminated;
    EXPECT_EQ(FindNearestEngageableEnemy(f.Team(0, 0), &s, &distance), &a);
    EXPECT_EQ(distance, 36);
    f.hooks.Install();
}

TEST(TeamEngagementTest, WeaponRangesByRequestAndOrder) {
    Field fd;
    BattleTeam& squad = fd.f.Team(0, 0);
    BattleTeam& tank = fd.f.Team(0, 1);
    int range = -1;
    EXPECT_TRUE(GetTeamWeaponRange(squad, 0, &range, 0));
    EXPECT_EQ(range, 160);  // the rifle's third band
    EXPECT_TRUE(GetTeamWeaponRange(squad, 0, &range, 13));
    EXPECT_EQ(range, 0);    // rifles under order 13
    EXPECT_FALSE(GetTeamWeaponRange(squad, 1, &range, 0));  // no machine gun
    EXPECT_TRUE(GetTeamWeaponRange(tank, 4, &range, 0));
    EXPECT_EQ(range, 320);  // the gun's armour-piercing third band
    EXPECT_TRUE(GetTeamWeaponRange(tank, 1, &range, 9));
    EXPECT_EQ(range, 240);  // a machine gun keeps its range under order 9
    EXPECT_TRUE(GetTeamWeaponRange(tank, 1, &range, 11));
    EXPECT_EQ(range, 0);
    EXPECT_FALSE(GetTeamWeaponRange(tank, 9, &range, 0));
}
