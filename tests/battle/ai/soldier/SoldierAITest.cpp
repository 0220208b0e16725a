// The soldier's choice of its next action: rest and its length, the cowering
// rest, the weapon selection after a rest, the out-of-play soldiers, the
// fatigue test, the cancelling on a new order and the scavenging of rounds
// and weapons from fallen soldiers. The behaviours built later answer false
// here, so the fallback paths are what these fixtures reach.
#include <gtest/gtest.h>

#include "../../BattleFixture.h"
#include "../../sim/DrawSeeds.h"
#include "battle/ai/soldier/SoldierAI.h"
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "rules/GameRandom.h"

namespace {

using battletest::BattleFixture;
using battletest::DrawsOf;
using battletest::SeedWhere;

// A rifle squad of side 0 at tile (2, 2), a tank of side 0 at (6, 2) and a
// rifle squad of side 1 at (2, 9) on the 12 x 12 map, the battle begun.
struct SoldierWorld {
    BattleFixture f;
    SoldierWorld() {
        f.AddTeam(0, battletest::kTRifleSquad);
        f.AddTeam(0, battletest::kTTank);
        f.AddTeam(1, battletest::kTRifleSquad);
        f.Build();
        f.Place(0, 0, 2 * 12 + 2);
        f.Place(0, 1, 2 * 12 + 6);
        f.Place(1, 0, 9 * 12 + 2);
        f.units.battle.setupPhase = false;
    }
    BattleSoldier& Rifleman(int slot = 1) { return f.Member(0, 0, slot); }
    BattleSoldier& Crewman(int slot = 0) { return f.Member(0, 1, slot); }
};

// Seeds the generator with `seed`, whose next draw gives `roll` modulo `n`
// (checked; the seeds were found with SeedWhere).
void SeedForRoll(int32_t seed, int n, int roll) {
    EXPECT_EQ(SeedWhere([&] { return GameRandom() % n == roll; }, seed), seed) << "mod " << n << " roll " << roll;
    SetRandomSeed(seed);
}

TEST(SoldierAITest, RestLastsFrom30To100TenthsByConditionAndRoll) {
    SoldierWorld w;
    BattleSoldier& s = w.Rifleman();
    struct Case {
        int condition, seed, roll, duration;
    } cases[] = {{512, 5, 19, 30}, {0, 41, 0, 100}, {400, 6, 7, 53}, {9, 41, 0, 100}, {19, 15, 5, 94}};
    for (const Case& c : cases) {
        s.data.attributeA = static_cast<int16_t>(c.condition);
        s.slots[kBodySlot].code = SOL_ACT_MOVE_SLOW;
        SeedForRoll(c.seed, 20, c.roll);  // one draw: GameRandom mod 20 == roll
        EXPECT_EQ(DrawsOf([&] { StartRestAction(s, kBodySlot); }), 1u);
        EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_REST);
        EXPECT_EQ(s.slots[kBodySlot].duration, c.duration) << "condition " << c.condition << " roll " << c.roll;
        EXPECT_EQ(s.slots[kBodySlot].targetTile, s.tile);
        EXPECT_EQ(s.slots[kBodySlot].targetElement, s.element);
    }
}

TEST(SoldierAITest, ACoweringSoldierCowersInsteadOfResting) {
    SoldierWorld w;
    BattleSoldier& s = w.Rifleman();
    s.suppression = 4;
    s.data.attributeA = 512;
    SeedForRoll(5, 20, 19);  // seed 5: one draw, 19 mod 20
    StartRestAction(s, kWeaponActionSlot);
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_COWER);
    EXPECT_EQ(s.slots[kWeaponActionSlot].duration, 30);
    s.suppression = 3;
    StartRestAction(s, kBodySlot);
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_REST);
}

TEST(SoldierAITest, AContinuedRestKeepsItsElapsedTimeAndChangeCounter) {
    SoldierWorld w;
    BattleSoldier& s = w.Rifleman();
    ActionSlot& a = s.slots[kBodySlot];
    a.code = SOL_ACT_REST;
    a.elapsed = 7;
    a.changeCount = 3;
    StartRestAction(s, kBodySlot);
    EXPECT_EQ(a.elapsed, 7);
    EXPECT_EQ(a.changeCount, 3);
    // Any other action is replaced: elapsed 0, one change more.
    a.code = SOL_ACT_AIM;
    StartRestAction(s, kBodySlot);
    EXPECT_EQ(a.code, SOL_ACT_REST);
    EXPECT_EQ(a.elapsed, 0);
    EXPECT_EQ(a.changeCount, 4);
}

TEST(SoldierAITest, ANewOrderEndsARestAndAimsElsewhereInTheSamePass) {
    SoldierWorld w;
    BattleTeam& team = w.f.Team(0, 0);
    BattleSoldier& s = w.Rifleman();
    team.orderedCommand.tile = 40;
    team.orderedCommandCopy = team.aiOrder;
    ActionSlot& a = s.slots[kWeaponActionSlot];
    // The same order: a rest still ends at once, an aim is kept.
    a.code = SOL_ACT_REST;
    a.elapsed = 3;
    a.duration = 60;
    CancelActionsOnNewOrder(team, s, kWeaponActionSlot);
    EXPECT_EQ(a.elapsed, 60);
    a.code = SOL_ACT_AIM;
    a.elapsed = 3;
    a.targetTile = 41;
    CancelActionsOnNewOrder(team, s, kWeaponActionSlot);
    EXPECT_EQ(a.code, SOL_ACT_AIM);
    EXPECT_EQ(a.elapsed, 3);
    // A new AI order (kind or tile differs from the copy).
    team.aiOrder.kind = team.orderedCommandCopy.kind + 1;
    struct Case {
        int code;
        uint8_t unobserved;
        int targetTile;
        int expected;
    } cases[] = {
        {SOL_ACT_AIM, 0, 41, SOL_ACT_REST},      {SOL_ACT_AIM, 0, 40, SOL_ACT_AIM},
        {kActAimPrepare, 0, 41, SOL_ACT_REST},   {SOL_ACT_FIRE, 1, 41, SOL_ACT_REST},
        {SOL_ACT_FIRE, 0, 41, SOL_ACT_FIRE},     {SOL_ACT_FIRE, 1, 40, SOL_ACT_FIRE},
        {SOL_ACT_LOAD, 0, 41, SOL_ACT_LOAD},
    };
    for (const Case& c : cases) {
        a.code = c.code;
        a.elapsed = 3;
        a.duration = 60;
        a.targetTile = static_cast<int16_t>(c.targetTile);
        s.weaponState.unobserved = c.unobserved;
        CancelActionsOnNewOrder(team, s, kWeaponActionSlot);
        EXPECT_EQ(a.code, c.expected) << "code " << c.code;
        EXPECT_EQ(a.elapsed, c.expected == SOL_ACT_REST ? 60 : 3) << "code " << c.code;
    }
    team.aiOrder = team.orderedCommandCopy;
    team.aiOrder.tile = static_cast<int16_t>(team.orderedCommandCopy.tile + 1);
    a.code = SOL_ACT_AIM;
    a.targetTile = 41;
    CancelActionsOnNewOrder(team, s, kWeaponActionSlot);
    EXPECT_EQ(a.code, SOL_ACT_REST);
}

TEST(SoldierAITest, TheWeaponSlotSelectsItsWeaponAfterARest) {
    SoldierWorld w;
    BattleSoldier& s = w.Rifleman();
    BattleSoldier& crew = w.Crewman();
    const int16_t rifle = s.weapons[0];
    ASSERT_NE(rifle, -1);
    WeaponInstanceAt(rifle).loadedKind = 0;
    struct Case {
        const char* name;
        BattleSoldier* soldier;
        int16_t weapons[3];
        int grenades;
        int status;
        uint8_t selectedBefore;
        int expected;
    } cases[] = {
        {"slot 0", &s, {rifle, -1, -1}, 1, 0, 255, 0},
        {"slot 1", &s, {-1, rifle, -1}, 1, 0, 255, 1},
        {"slot 2", &s, {-1, -1, rifle}, 1, 0, 255, 2},
        {"grenades", &s, {-1, -1, -1}, 1, 0, 255, 3},
        {"hand to hand", &s, {-1, -1, -1}, 0, 0, 255, 4},
        {"tank: no slot 2", &crew, {-1, -1, rifle}, 0, 0, 4, 255},
        {"tank: no grenades", &crew, {-1, -1, -1}, 3, 0, 4, 255},
        {"tank: slot 1", &crew, {-1, rifle, -1}, 0, 0, 255, 1},
        {"status 19 keeps", &s, {rifle, -1, -1}, 1, 19, 2, 2},
        {"status 26 keeps a usable one", &s, {rifle, -1, rifle}, 1, 26, 2, 2},
        {"status 26 with an empty one", &s, {rifle, -1, -1}, 1, 26, 2, 0},
    };
    for (const Case& c : cases) {
        BattleSoldier& x = *c.soldier;
        for (int k = 0; k < 3; ++k) x.weapons[k] = c.weapons[k];
        x.stock[3][1] = static_cast<int16_t>(c.grenades);
        x.statusCode = c.status;
        x.weaponState.selectedSlot = c.selectedBefore;
        x.weaponState.selectedKind = 255;
        x.weaponState.targetSoldier = 3;
        x.weaponState.unobserved = 1;
        StartRestAction(x, kWeaponActionSlot);
        EXPECT_EQ(x.weaponState.selectedSlot, c.expected) << c.name;
        if (c.status == 0 && c.expected <= 2) {
            EXPECT_EQ(x.weaponState.selectedKind, 0) << c.name;
            EXPECT_EQ(x.weaponState.targetSoldier, -1) << c.name;
            EXPECT_EQ(x.weaponState.unobserved, 0) << c.name;
        }
        if (c.expected == 255) {
            EXPECT_EQ(x.weaponState.targetSoldier, 3) << c.name;
        }
    }
}

TEST(SoldierAITest, AKilledStandingSoldierGoesProneThenRests) {
    SoldierWorld w;
    BattleSoldier& s = w.Rifleman();
    s.health = kHealthKilled;
    s.posture = 2;
    ChooseNextAction(s, kBodySlot);
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_PRONE);
    s.posture = 0;
    ChooseNextAction(s, kBodySlot);
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_REST);
    ChooseNextAction(s, kWeaponActionSlot);
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_REST);
}

TEST(SoldierAITest, RidersAndTheCrewOfADestroyedVehicleRest) {
    SoldierWorld w;
    BattleSoldier& s = w.Rifleman();
    s.slots[kBodySlot].code = SOL_ACT_MOVE_FAST;
    s.homeTeam = 1;
    EXPECT_TRUE(RestIfOutOfPlay(s, kBodySlot));
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_REST);
    // A home team index outside the side's teams counts as none.
    s.homeTeam = 900;
    EXPECT_FALSE(RestIfOutOfPlay(s, kBodySlot));
    s.homeTeam = -1;
    BattleSoldier& crew = w.Crewman();
    crew.slots[kWeaponActionSlot].code = SOL_ACT_FIRE;
    w.f.Team(0, 1).status = kTeamDestroyed;
    EXPECT_TRUE(RestIfOutOfPlay(crew, kWeaponActionSlot));
    EXPECT_EQ(crew.slots[kWeaponActionSlot].code, SOL_ACT_REST);
}

TEST(SoldierAITest, ATanksBodySlotChoosesNothingItsWeaponSlotRests) {
    SoldierWorld w;
    BattleSoldier& crew = w.Crewman();
    ASSERT_TRUE(IsVehicleOnlyTeam(w.f.Team(0, 1)));
    crew.slots[kBodySlot].code = SOL_ACT_TURN;
    crew.slots[kBodySlot].changeCount = 5;
    EXPECT_EQ(DrawsOf([&] { ChooseNextAction(crew, kBodySlot); }), 0u);
    EXPECT_EQ(crew.slots[kBodySlot].code, SOL_ACT_TURN);
    EXPECT_EQ(crew.slots[kBodySlot].changeCount, 5);
    // The weapon slot: the crew action and the weapon choice start nothing,
    // a crewman never scavenges: rest (one draw) and the fatigue test (one).
    crew.slots[kWeaponActionSlot].code = SOL_ACT_FIRE;
    EXPECT_EQ(DrawsOf([&] { ChooseNextAction(crew, kWeaponActionSlot); }), 2u);
    EXPECT_EQ(crew.slots[kWeaponActionSlot].code, SOL_ACT_REST);
}

TEST(SoldierAITest, AFootSoldierFallsBackToRestInBothSlots) {
    SoldierWorld w;
    BattleSoldier& s = w.Rifleman();
    s.ammoLevel = 300;  // no scavenging
    s.slots[kBodySlot].code = SOL_ACT_MOVE_FAST;
    s.slots[kWeaponActionSlot].code = SOL_ACT_FIRE;
    // Body: rest (one draw), fatigue (one).
    EXPECT_EQ(DrawsOf([&] { ChooseNextAction(s, kBodySlot); }), 2u);
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_REST);
    EXPECT_EQ(DrawsOf([&] { ChooseNextAction(s, kWeaponActionSlot); }), 2u);
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_REST);
    // A slot other than 0 and 1 is ignored.
    EXPECT_EQ(DrawsOf([&] { ChooseNextAction(s, 2); }), 0u);
}

// The weapon slot's facing becomes the soldier's whenever the slot holds AIM
// or FIRE after the weapon choice, whether or not the choice started an
// action. Moving fast with nobody to fire at, the choice starts nothing
// here, and the slot then rests.
TEST(SoldierAITest, AnAimOrFireInTheSlotTurnsTheSoldierEvenWhenNothingStarted) {
    struct Case {
        int code;
        int facing;  // the soldier's facing afterwards
    } cases[] = {{SOL_ACT_FIRE, 5}, {SOL_ACT_AIM, 5}, {SOL_ACT_LOAD, 1}, {SOL_ACT_RELOAD, 1}};
    for (const Case& c : cases) {
        SoldierWorld w;
        BattleSoldier& s = w.Rifleman();
        s.ammoLevel = 300;  // no scavenging
        s.facing = 1;
        s.slots[kBodySlot].code = SOL_ACT_MOVE_FAST;
        ActionSlot& a = s.slots[kWeaponActionSlot];
        a.code = c.code;
        a.facing = 5;
        a.elapsed = 0;
        ChooseNextAction(s, kWeaponActionSlot);
        EXPECT_EQ(a.code, SOL_ACT_REST) << c.code;
        EXPECT_EQ(s.facing, c.facing) << c.code;
    }
}

TEST(SoldierAITest, AFreshSoldierNeverTakesAFatigueRest) {
    SoldierWorld w;
    BattleSoldier& s = w.Rifleman();
    s.fatigue = 0;
    s.moveState = 1;
    s.slots[kBodySlot].code = SOL_ACT_MOVE_FAST;  // exertion 16, x 8 when halted
    SeedForRoll(30, 50, 49);  // seed 30: the largest roll, 49 + 128 = 177 <= 512
    EXPECT_EQ(DrawsOf([&] { TakeFatigueRest(s, kBodySlot); }), 1u);
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_MOVE_FAST);
}

TEST(SoldierAITest, ATiredSoldierRestsWhenTheRollTipsIt) {
    SoldierWorld w;
    BattleSoldier& s = w.Rifleman();
    s.fatigue = 400;
    // Moving (move state 2): w = 16 x 5 = 80; 512 - 400 = 112.
    struct Case {
        int seed, roll;
        int morale;
        bool rests;
    } cases[] = {{92, 32, 4, false}, {20, 33, 4, true},  {30, 49, 2, false},
                 {30, 49, 1, false}, {30, 49, 7, false}, {30, 49, 6, true}};
    for (const Case& c : cases) {
        s.moveState = 2;
        s.moraleState = static_cast<uint8_t>(c.morale);
        s.slots[kBodySlot].code = SOL_ACT_MOVE_FAST;
        SeedForRoll(c.seed, 50, c.roll);  // one draw, then REST's own when it rests
        TakeFatigueRest(s, kBodySlot);
        EXPECT_EQ(s.slots[kBodySlot].code, c.rests ? SOL_ACT_REST : SOL_ACT_MOVE_FAST) << "roll " << c.roll;
        EXPECT_EQ(s.moveState, c.rests ? 1 : 2) << "roll " << c.roll;
    }
    // The weapon slot rests without halting the body.
    s.moveState = 2;
    s.moraleState = 4;
    s.fatigue = 512;
    s.slots[kWeaponActionSlot].code = SOL_ACT_AIM;
    TakeFatigueRest(s, kWeaponActionSlot);
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_REST);
    EXPECT_EQ(s.moveState, 2);
}

// --- scavenging --------------------------------------------------------------------------

struct ScavengeWorld : SoldierWorld {
    ScavengeWorld() {
        // The taker (slot 1 of the squad) has an empty rifle; a fallen
        // rifleman (slot 2) lies beside it.
        BattleSoldier& s = Rifleman(1);
        BattleSoldier& fallen = Rifleman(2);
        for (auto& row : s.stock)
            for (int16_t& k : row) k = 0;
        s.ammoLevel = 100;
        fallen.health = kHealthKilled;
        fallen.ammoLevel = 200;
        fallen.tile = s.tile;
        fallen.element = static_cast<uint8_t>(s.element == 5 ? 6 : 5);
    }
};

TEST(SoldierAITest, ScavengingTakesRoundsUpToTheTypesAmount) {
    ScavengeWorld w;
    BattleSoldier& s = w.Rifleman(1);
    BattleSoldier& fallen = w.Rifleman(2);
    fallen.stock[0][0] = 10;  // the rifleman type carries 6
    fallen.stock[3][1] = 1;
    s.stock[3][1] = 0;
    ASSERT_TRUE(ScavengeAmmunition(s));
    EXPECT_EQ(s.stock[0][0], 6);
    EXPECT_EQ(fallen.stock[0][0], 4);
    // Grenades of the shared entry: up to the type's 2.
    EXPECT_EQ(s.stock[3][1], 1);
    EXPECT_EQ(fallen.stock[3][1], 0);
    const ActionSlot& a = s.slots[kWeaponActionSlot];
    EXPECT_EQ(a.code, SOL_ACT_AMMO);
    EXPECT_EQ(a.duration, 100);
    EXPECT_EQ(a.elapsed, 0);
    EXPECT_EQ(s.statusCode, 29);
    // Nothing left within reach that it lacks: a soldier with a full stock
    // and a high ammunition level does not look.
    s.ammoLevel = 300;
    EXPECT_FALSE(ScavengeAmmunition(s));
}

TEST(SoldierAITest, ScavengingSkipsSoldiersOutOfReachOrNotFallen) {
    ScavengeWorld w;
    BattleSoldier& s = w.Rifleman(1);
    BattleSoldier& fallen = w.Rifleman(2);
    fallen.stock[0][0] = 10;
    fallen.health = kHealthWounded;
    EXPECT_FALSE(ScavengeAmmunition(s));
    fallen.health = kHealthIncapacitated;
    fallen.tile = static_cast<int16_t>(s.tile + 3);  // three tiles east: beyond 9
    EXPECT_FALSE(ScavengeAmmunition(s));
    fallen.tile = s.tile;
    fallen.ammoLevel = 0;
    EXPECT_FALSE(ScavengeAmmunition(s));
    fallen.ammoLevel = 1;
    fallen.kind = kKindSurrendered;
    EXPECT_FALSE(ScavengeAmmunition(s));
    fallen.kind = 0;
    EXPECT_TRUE(ScavengeAmmunition(s));
}

TEST(SoldierAITest, ScavengingTakesAnotherWeaponAndLeavesItsOwnBehind) {
    ScavengeWorld w;
    BattleSoldier& s = w.Rifleman(1);
    BattleSoldier& fallen = w.Rifleman(2);
    // The fallen soldier's slot 1 holds a pistol with rounds; the taker's
    // slot 1 holds a broken rifle.
    const int16_t pistol = w.f.Member(0, 0, 0).weapons[1];  // the leader's pistol
    ASSERT_NE(pistol, -1);
    const int16_t brokenRifle = fallen.weapons[0];
    w.f.Member(0, 0, 0).weapons[1] = -1;
    fallen.weapons[1] = pistol;
    WeaponInstanceAt(pistol).holder = fallen.id;
    fallen.stock[1][0] = 3;
    fallen.stock[0][0] = 0;
    s.weapons[1] = brokenRifle;
    fallen.weapons[0] = -1;
    WeaponInstanceAt(brokenRifle).state = kWeaponDestroyed;
    WeaponInstanceAt(brokenRifle).holder = s.id;
    s.stock[1][0] = 0;
    ASSERT_TRUE(ScavengeAmmunition(s));
    EXPECT_EQ(s.weapons[1], pistol);
    EXPECT_EQ(WeaponInstanceAt(pistol).holder, s.id);
    EXPECT_EQ(s.stock[1][0], 3);
    EXPECT_EQ(fallen.stock[1][0], 0);
    EXPECT_EQ(fallen.weapons[1], brokenRifle);
    EXPECT_EQ(WeaponInstanceAt(brokenRifle).holder, fallen.id);
}

// The needs are worked out once: taking a weapon leaves the slot's need as it
// was (1 for a destroyed one), so the enemy's fallen are still searched and
// their rounds of the same weapon type fill the new weapon up.
TEST(SoldierAITest, ScavengingWorksTheNeedsOutOnce) {
    ScavengeWorld w;
    BattleSoldier& s = w.Rifleman(1);
    BattleSoldier& fallen = w.Rifleman(2);
    BattleSoldier& enemyLeader = w.f.Member(1, 0, 0);
    BattleSoldier& enemy = w.f.Member(1, 0, 1);
    // As in the test above: the taker's slot 1 holds a destroyed rifle, the
    // fallen soldier beside him a pistol with 3 rounds.
    const int16_t pistol = w.f.Member(0, 0, 0).weapons[1];
    const int16_t brokenRifle = fallen.weapons[0];
    w.f.Member(0, 0, 0).weapons[1] = -1;
    fallen.weapons[1] = pistol;
    WeaponInstanceAt(pistol).holder = fallen.id;
    fallen.stock[1][0] = 3;
    fallen.stock[0][0] = 0;
    s.weapons[1] = brokenRifle;
    fallen.weapons[0] = -1;
    WeaponInstanceAt(brokenRifle).state = kWeaponDestroyed;
    WeaponInstanceAt(brokenRifle).holder = s.id;
    s.stock[1][0] = 0;
    // A fallen enemy beside him carries the enemy leader's pistol with 4 rounds.
    const int16_t enemyPistol = enemyLeader.weapons[1];
    ASSERT_NE(enemyPistol, -1);
    ASSERT_EQ(WeaponInstanceAt(enemyPistol).weaponType, WeaponInstanceAt(pistol).weaponType);
    enemyLeader.weapons[1] = -1;
    enemy.weapons[1] = enemyPistol;
    WeaponInstanceAt(enemyPistol).holder = enemy.id;
    enemy.stock[1][0] = 4;
    enemy.health = kHealthKilled;
    enemy.ammoLevel = 100;
    enemy.tile = s.tile;
    enemy.element = fallen.element;
    // The rifleman's type carries 5 pistol rounds.
    GameTypeTables().soldiers[static_cast<size_t>(s.data.soldierType)].ammo[1][0] = 5;
    ASSERT_TRUE(ScavengeAmmunition(s));
    EXPECT_EQ(s.weapons[1], pistol);
    EXPECT_EQ(s.stock[1][0], 5);
    EXPECT_EQ(enemy.stock[1][0], 2);
    EXPECT_EQ(enemy.weapons[1], enemyPistol);
}

}  // namespace
