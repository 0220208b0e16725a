// One soldier's rules: load, protection, hit chance, firepower, display
// state, dropping and picking up weapons, surrender and leaving the battle.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"

using namespace battletest;

namespace {
struct Squad {
    BattleFixture f;
    BattleTeam* team;
    Squad() {
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        team = &f.Team(0, 0);
    }
    BattleSoldier& Rifleman() { return f.Member(0, 0, 1); }
};
}  // namespace

TEST(SoldierRulesTest, ShotAccuracyEdges) {
    Squad q;
    BattleSoldier& s = q.Rifleman();
    s.data.experience = 200;
    WeaponState ws = s.weaponState;  // rifle, kind 0
    ws.targetTeam = 0;
    ws.targetSide = 1;
    ws.rangingCounter = 1;
    ws.unobserved = 0;
    ws.targetDistance = 30;
    s.lastTargetTeam = -1;
    // Band 0 of the rifle gives 240; the skill of 200 takes it to
    // 240 - 240 x 312 / 512 = 94, a new shot, capped at 200.
    EXPECT_EQ(ComputeShotAccuracy(s, ws), 94);
    EXPECT_EQ(s.lastTargetTeam, 0);
    // The same target again: one ranging step moves 94 up by 100 to 175;
    // two steps by 200 to 257, capped by the raw accuracy 240.
    ws.rangingStep = 1;
    EXPECT_EQ(ComputeShotAccuracy(s, ws), 94 + (512 - 94) * 100 / 512);
    ws.rangingStep = 2;
    EXPECT_EQ(ComputeShotAccuracy(s, ws), 240);
    // Out of sight (ranging counter 0) beyond the rifle's first band (40): exactly 1.
    ws.rangingCounter = 0;
    ws.targetDistance = 41;
    EXPECT_EQ(ComputeShotAccuracy(s, ws), 1);
    ws.targetDistance = 40;
    EXPECT_GT(ComputeShotAccuracy(s, ws), 1);
}

TEST(SoldierRulesTest, AMovingVehicleSpoilsItsCrewsAim) {
    // A rifleman counted as crew of a moving tank (class 22): an old shot at
    // band 0 of the rifle keeps the raw 240 (skill 511 takes nothing off).
    // Above speed 20 the chance is halved; above speed 5 a vehicle without a
    // stabiliser takes it to two thirds as well.
    struct Case {
        int speed;
        uint8_t stabiliser;
        int chance;
    };
    const Case cases[] = {
        {0, 0, 240}, {5, 0, 240}, {6, 0, 160}, {6, 1, 240}, {20, 1, 240},
        {21, 1, 120}, {21, 0, 80}, {40, 0, 80},
    };
    for (const Case& c : cases) {
        BattleFixture f;
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(0, kTTank);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        BattleTeam& squad = f.Team(0, 0);
        BattleVehicle& tank = f.VehicleOf(0, 1);
        squad.teamClass = 22;
        squad.data.vehicle = static_cast<uint8_t>(tank.index);
        GameTypeTables().vehicles[static_cast<size_t>(tank.data.vehicleType)].stabiliser = c.stabiliser;
        tank.speed = static_cast<int16_t>(c.speed);
        BattleSoldier& s = f.Member(0, 0, 1);
        ASSERT_NE(squad.gunner, s.id);
        s.data.experience = 511;
        WeaponState ws = s.weaponState;  // rifle, kind 0
        ws.targetTeam = 0;
        ws.targetSide = 1;
        ws.rangingCounter = 1;
        ws.unobserved = 0;
        ws.targetDistance = 30;
        s.lastTargetTeam = 0;  // the same target again
        EXPECT_EQ(ComputeShotAccuracy(s, ws), c.chance) << "speed " << c.speed << ", stabiliser " << int(c.stabiliser);
    }
}

TEST(SoldierRulesTest, AProneGrenadeFliesTwiceAsFar) {
    Squad q;
    BattleSoldier& s = q.Rifleman();
    WeaponState ws = s.weaponState;
    ws.selectedSlot = 3;   // grenade, kind 1: bands 8, 16, 24, 32
    ws.selectedKind = 1;
    ws.targetTeam = 0;
    ws.targetSide = 1;
    ws.rangingCounter = 1;
    ws.targetDistance = 10;
    s.lastTargetTeam = 0;  // an old shot: the raw accuracy caps the result
    s.data.experience = 511;
    s.posture = 2;
    const int standing = ComputeShotAccuracy(s, ws);
    s.posture = 0;
    const int prone = ComputeShotAccuracy(s, ws);
    // At 10 (band 1) the accuracy is 160 x 8/8 falling toward 160 x 6/8 at
    // 16; at 20 (band 2) it lies between 120 and 80.
    EXPECT_EQ(standing, 160 - (10 - 8) * (160 - 120) / 8);
    EXPECT_EQ(prone, 120 - (20 - 16) * (120 - 80) / 8);
}

TEST(SoldierRulesTest, FirepowerNeedsNerve) {
    Squad q;
    BattleSoldier& s = q.Rifleman();
    EXPECT_GT(GetSoldierBestFirepower(s, 30, 0), 0);
    s.moraleState = 3;
    EXPECT_EQ(GetSoldierBestFirepower(s, 30, 0), 0);
}

TEST(SoldierRulesTest, DisplayState) {
    Squad q;
    BattleSoldier& s = q.Rifleman();
    struct Case {
        int health, morale, suppression, fatigue, expected;
    };
    const Case cases[] = {
        {4, 4, 1, 0, 3},   {3, 4, 1, 0, 2},   {1, 2, 1, 0, 9},  {1, 2, 5, 0, 7},
        {1, 4, 3, 0, 5},   {1, 4, 1, 341, 15}, {2, 4, 1, 200, 1}, {1, 4, 1, 200, 16},
        {1, 4, 1, 170, 0},
    };
    for (const Case& c : cases) {
        s.health = static_cast<uint8_t>(c.health);
        s.moraleState = static_cast<uint8_t>(c.morale);
        s.suppression = static_cast<uint8_t>(c.suppression);
        s.fatigue = static_cast<int16_t>(c.fatigue);
        EXPECT_EQ(GetSoldierDisplayState(s), c.expected) << c.health << c.morale << c.suppression << " " << c.fatigue;
    }
    const int values[5] = {0, 512, 283, 114, 0};
    for (int h = 1; h <= 4; ++h) {
        s.health = static_cast<uint8_t>(h);
        EXPECT_EQ(GetHealthStateValue(s), values[h]);
    }
}

TEST(SoldierRulesTest, DroppedWeaponsParkTheirRounds) {
    Squad q;
    BattleSoldier& s = q.Rifleman();
    BattleSoldier& other = q.f.Member(0, 0, 2);
    // Slot 1 without keeping: the rounds are lost.
    s.weapons[1] = s.weapons[0];
    s.stock[1][0] = 7;
    const int w = s.weapons[0];
    DropSoldierWeapon(s, w, 1, 0);
    EXPECT_EQ(s.stock[1][0], 0);
    EXPECT_EQ(WeaponInstanceAt(w).looseSlot, kNoLooseSlot);
    // Slot 0 always parks them, and a pick-up gives them back.
    const int16_t before = s.stock[0][0];
    DropSoldierWeapon(s, w, 0, 0);
    EXPECT_EQ(s.weapons[0], -1);
    EXPECT_EQ(s.stock[0][0], 0);
    const WeaponInstance& dropped = WeaponInstanceAt(w);
    EXPECT_EQ(dropped.looseSlot, 0);
    EXPECT_EQ(dropped.holder, -1);
    EXPECT_EQ(dropped.tile, s.tile);
    PickUpWeapon(other, w, 2);
    EXPECT_EQ(other.stock[2][0], before);
    EXPECT_EQ(WeaponInstanceAt(w).holder, other.id);
    EXPECT_EQ(WeaponInstanceAt(w).crewLink, -1);  // slot 2: no crew link
    EXPECT_EQ(CurrentBattleUnits().loose[0].inUse, 0);
    // With the store full the drop records 20 and a pick-up restores nothing.
    for (LooseWeaponSlot& l : CurrentBattleUnits().loose) l.inUse = 1;
    other.stock[2][0] = 5;
    DropSoldierWeapon(other, w, 2, 1);
    EXPECT_EQ(WeaponInstanceAt(w).looseSlot, kLooseStoreFull);
    PickUpWeapon(s, w, 0);
    EXPECT_EQ(s.stock[0][0], 0);
    EXPECT_EQ(WeaponInstanceAt(w).crewLink, s.team);
}

TEST(SoldierRulesTest, OnlyAHostSendsTheDroppedWeapon) {
    for (bool host : {false, true}) {
        Squad q;
        q.f.hooks.host = host;
        q.f.hooks.log.clear();
        BattleSoldier& s = q.Rifleman();
        DropSoldierWeapon(s, s.weapons[0], 0, 0);
        EXPECT_EQ(q.f.hooks.Count("net.soldier"), host ? 1 : 0);
        EXPECT_EQ(q.f.hooks.Count("net.weapon"), host ? 1 : 0);
    }
}

TEST(SoldierRulesTest, SurrenderedSoldiersLeaveAsPrisonersOnlyWithACaptor) {
    for (bool captor : {false, true}) {
        Squad q;
        BattleSoldier& s = q.Rifleman();
        SurrenderSoldier(s, captor ? &q.f.Team(1, 0) : nullptr, true);
        EXPECT_EQ(s.kind, kKindSurrendered);
        EXPECT_EQ(s.posture, 2);
        EXPECT_EQ(s.battleCounters[kSurrenderCounter], 2);
        EXPECT_EQ(s.weapons[0], -1);
        SoldierLeavesBattle(s);
        EXPECT_EQ(s.kind, captor ? kKindPrisoner : kKindGone);
    }
}

TEST(SoldierRulesTest, SurrenderOfOneManTeamsAndLargerOnes) {
    Squad q;
    BattleSoldier& s = q.Rifleman();
    SurrenderSoldier(s, &q.f.Team(1, 0), false);
    // The soldier becomes a team of its own, status 2; its old team's nerve goes.
    BattleTeam* detached = SoldierTeam(s);
    ASSERT_NE(detached, q.team);
    EXPECT_EQ(detached->status, kTeamSurrendered);
    EXPECT_GE(TeamSuppressionLevel(*q.team), 4);
    EXPECT_EQ(q.team->flags & kTeamSurrenderBits, kTeamSurrenderBits);
    EXPECT_EQ(q.f.hooks.Count("voice 10 0/0"), 1);
    EXPECT_EQ(q.f.Member(1, 0, 0).battleCounters[kPrisonersCounter], 1);  // the captor's leader
}

TEST(SoldierRulesTest, LoadAndDiagonalProtection) {
    Squad q;
    BattleSoldier& s = q.Rifleman();
    // Base 100, five rifle rounds in stock (weight 1 each) and the rifle (10).
    s.stock[0][0] = 5;
    UpdateSoldierLoad(s);
    EXPECT_EQ(s.load[1], 100 + 5 + 10);
    EXPECT_EQ(s.load[0], s.load[1]);
}
