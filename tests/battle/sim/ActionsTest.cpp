// Performing soldier actions: the keyword table, the ammunition arithmetic of
// FIRE, LOAD and RELOAD, the clearing roll of REPAIR with fixed seeds, REST,
// aim preparation, exertion, exposure, the team's step progress, a hull turn
// that crushes the ground, and an unknown code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/sim/Actions.h"
#include "battle/units/ActionKeywords.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

using namespace battletest;

namespace {

// The generator's seed after n draws from `seed`.
int32_t SeedAfterDraws(int32_t seed, int n) {
    // Works by replaying on the shared generator, so the seed in force before the call is lost and
    // the generator is left n draws past `seed`.
    SetRandomSeed(seed);
    for (int i = 0; i < n; ++i) GameRandom();
    return GetRandomSeed();
}

// The reference leads into the game's own type table, not a copy: what a test writes here is what
// the action code reads, and it stays until something writes the row again.
WeaponTypeRecord& WeaponRow(int row) { return GameTypeTables().weapons[static_cast<size_t>(row)]; }

// A built battle: side 0 has a rifle squad (team 0), an MG team (team 1) and
// a tank (team 2), each placed on open ground.
struct ActionsTest : ::testing::Test {
    // Teams are numbered per side in the order they are added, so the tests' (0, 2) is the tank
    // and (1, 0) the single enemy squad.
    BattleFixture f;

    void SetUp() override {
        // Teams are added first, then built, then placed.
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(0, kTMGTeam);
        f.AddTeam(0, kTTank);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        // Tiles are written as row x 12 + column: row 2, column 2 is tile 26.
        f.Place(0, 0, 2 * 12 + 2);
        f.Place(0, 1, 2 * 12 + 6);
        f.Place(0, 2, 6 * 12 + 6);
        f.Place(1, 0, 10 * 12 + 10);
        f.units.battle.setupPhase = false;
    }

    // Member 1 is not the squad's gunner. The LOAD test depends on this, because a gunner with an
    // able loader would keep his aim.
    BattleSoldier& Rifleman() { return f.Member(0, 0, 1); }
    // The team stores its gunner as a soldier number. The lookup result is dereferenced unchecked,
    // so the team must have a gunner.
    BattleSoldier& Gunner() { return *FindSoldier(0, f.Team(0, 1).gunner); }
    // A soldier's weapons[] holds numbers of weapon instances, with -1 for an empty slot, so call
    // this only for a slot that holds a weapon.
    WeaponInstance& Slot(BattleSoldier& s, int slot) { return WeaponInstanceAt(s.weapons[slot]); }
    BattleSoldier& Seat(int seat) { return *FindSoldier(0, f.VehicleOf(0, 2).seats[seat]); }

    // Starts the action in the slot as the soldier AI would.
    static void Start(BattleSoldier& s, int slot, int code, int duration = 10, int facing = 0) {
        // elapsed is set to the full duration, so the slot looks like an action whose time has run
        // out. A test of an unfinished action has to lower elapsed afterwards, as the turret test
        // does.
        ActionSlot& a = s.slots[slot];
        a.code = code;
        a.duration = duration;
        a.elapsed = duration;
        a.facing = static_cast<uint8_t>(facing);
    }
    // Both values are stored as bytes, and 255 means nothing selected, for the slot as well as for
    // the ammunition kind.
    static void Select(BattleSoldier& s, int slot, int kind) {
        s.weaponState.selectedSlot = static_cast<uint8_t>(slot);
        s.weaponState.selectedKind = static_cast<uint8_t>(kind);
    }
};

// The lookup wants the whole keyword in its exact case: a longer word, lower case and an empty
// string all give 0. That is also the code of SOL_ACT_NONE, so the result alone does not tell a
// failed lookup from NONE.
TEST(ActionKeywordsTest, OneTableBothWays) {
    struct Case {
        const char* keyword;
        int code;
    };
    const Case cases[] = {{"SOL_ACT_NONE", 0},       {"SOL_ACT_REST", 1},       {"SOL_ACT_SETTING_UP", 10},
                          {"SOL_ACT_FIRE", 12},      {"SOL_ACT_DRIVE", 17},     {"SOL_ACT_MOVE_SLOW", 19},
                          {"SOL_ACT_MOVE_FAST", 21}, {"*", kActionWildcard},    {"SOL_ACT_FIRED", 0},
                          {"sol_act_fire", 0},       {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(ActionCodeFromKeyword(c.keyword), c.code) << c.keyword;
    EXPECT_EQ(kActionWildcard, 99);
    // In the other direction a missing keyword is nullptr, not an empty string. The vehicle turn
    // and the aim preparation are real action codes without a keyword, so a caller has to expect
    // nullptr for valid codes too.
    EXPECT_STREQ(ActionKeyword(SOL_ACT_AIM), "SOL_ACT_AIM");
    EXPECT_EQ(ActionKeyword(kActVehicleTurn), nullptr);
    EXPECT_EQ(ActionKeyword(kActAimPrepare), nullptr);
    EXPECT_EQ(ActionKeyword(23), nullptr);
    EXPECT_EQ(ActionKeyword(-1), nullptr);
}

TEST(ActionTablesTest, CodesOutsideTheTablesReadZero) {
    // Code 22 still has an exertion of its own, while 23 reads 0. The wildcard 99 is a keyword
    // code only and reads 0 in both tables.
    EXPECT_EQ(ActionExertion(21), 16);
    EXPECT_EQ(ActionExertion(22), 4);
    EXPECT_EQ(ActionExposure(12), 200);
    EXPECT_EQ(ActionExposure(22), 0);
    for (int code : {-1, 23, 99, 1000}) {
        EXPECT_EQ(ActionExertion(code), 0) << code;
        EXPECT_EQ(ActionExposure(code), 0) << code;
    }
}

TEST_F(ActionsTest, FireTakesRoundsFromTheLoad) {
    struct Case {
        int burst, chambered, roundsLeft;
        int fired, leftAfter, loadedAfter;
    };
    // The chambered round goes first and the load supplies the rest of the burst. Burst 3 with 10
    // left fires 1 + 2 and leaves 8; burst 5 with 3 left fires only 1 + 3 = 4. When nothing is
    // left, loadedKind becomes 255; a burst of 1 does not touch the load.
    const Case cases[] = {
        {5, 1, 0, 1, 0, 255},  // the last chambered round
        {3, 1, 10, 3, 8, 0},
        {5, 1, 49, 5, 45, 0},
        {5, 1, 3, 4, 0, 255},  // the rest of the load
        {1, 1, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        WeaponRow(kWMachineGun).roundsPerBurst = static_cast<int16_t>(c.burst);
        WeaponRow(kWMachineGun).malfunctionIncrease = 20;
        BattleSoldier& g = Gunner();
        Select(g, 0, 0);
        WeaponInstance& w = Slot(g, 0);
        w.state = c.chambered ? kWeaponChambered | kWeaponSetUp : kWeaponSetUp;
        w.roundsLeft = static_cast<int16_t>(c.roundsLeft);
        w.loadedKind = 0;
        // Starts different from loadedKind so that the copy shows. The check below expects 0 even
        // where loadedKind ends as 255, so the old kind has to be copied before loadedKind is
        // cleared.
        w.loadKind = 3;
        w.wear = 100;
        Start(g, kWeaponActionSlot, SOL_ACT_FIRE, 10, 6);
        EXPECT_EQ(TakeFireRounds(g, kWeaponActionSlot), c.fired) << c.burst << " " << c.roundsLeft;
        EXPECT_EQ(w.roundsLeft, c.leftAfter);
        EXPECT_EQ(w.loadedKind, c.loadedAfter);
        EXPECT_EQ(w.loadKind, 0);                 // the previous kind takes the loaded one
        EXPECT_EQ(w.state, kWeaponSetUp);         // unchambered
        // The increase is scaled by the room left up to 512: 512 - 100 = 412, and 412 x 20 / 512 =
        // 16 in whole numbers. The same increase therefore adds less the more worn the weapon is.
        EXPECT_EQ(w.wear, 100 + 412 * 20 / 512);  // COM_ModifyTrait(100, 20) = 116
        // FIRE also turns the soldier to the facing stored in the action slot.
        EXPECT_EQ(g.facing, 6);
    }
}

TEST_F(ActionsTest, FireWithSingleRoundLoadsLeavesNothing) {
    // With 0x10 in the row, the weapon's kinds other than 0 are treated as loads of a single
    // round.
    WeaponRow(kWRifle).flagByte = 0x10;
    BattleSoldier& s = Rifleman();
    Select(s, 0, 1);
    WeaponInstance& w = Slot(s, 0);
    w.loadedKind = 1;
    // Four rounds cannot be left in a single-round load. The value is there to show that FIRE sets
    // the count to 0 outright instead of subtracting.
    w.roundsLeft = 4;
    w.state = kWeaponChambered;
    Start(s, kWeaponActionSlot, SOL_ACT_FIRE);
    EXPECT_EQ(TakeFireRounds(s, kWeaponActionSlot), 1);
    EXPECT_EQ(w.roundsLeft, 0);
    EXPECT_EQ(w.loadedKind, 255);
    // Kind 0 of the same weapon is an ordinary load.
    Select(s, 0, 0);
    w.loadedKind = 0;
    w.roundsLeft = 4;
    EXPECT_EQ(TakeFireRounds(s, kWeaponActionSlot), 1);
    // The rifle fires one round at a time, so an ordinary load keeps all 4.
    EXPECT_EQ(w.roundsLeft, 4);
}

TEST_F(ActionsTest, GrenadeRowThrowsOneEvenWithoutStock) {
    BattleSoldier& s = Rifleman();
    Select(s, 3, 1);
    ASSERT_EQ(Slot(s, 3).weaponType, kWGrenade);
    // Grenades are counted in the soldier's stock, by weapon slot and ammunition kind, not in the
    // weapon's roundsLeft.
    s.stock[3][1] = 2;
    Start(s, kWeaponActionSlot, SOL_ACT_FIRE);
    EXPECT_EQ(TakeFireRounds(s, kWeaponActionSlot), 1);
    EXPECT_EQ(s.stock[3][1], 1);
    // An empty stock stays at 0 and does not go negative, but the throw still counts as one.
    // TakeFireRounds is therefore not the place where a missing grenade stops the action.
    s.stock[3][1] = 0;
    EXPECT_EQ(TakeFireRounds(s, kWeaponActionSlot), 1);
    EXPECT_EQ(s.stock[3][1], 0);
    // Hand to hand strikes once and touches nothing.
    Select(s, 4, 0);
    WeaponInstance& melee = Slot(s, 4);
    const uint32_t state = melee.state;
    EXPECT_EQ(TakeFireRounds(s, kWeaponActionSlot), 1);
    EXPECT_EQ(melee.state, state);
}

TEST_F(ActionsTest, PerformedFireSyncsTheWeaponAndKeepsTheAim) {
    BattleSoldier& s = Rifleman();
    Select(s, 0, 0);
    WeaponInstance& w = Slot(s, 0);
    w.state = kWeaponChambered;
    w.roundsLeft = 3;
    w.loadedKind = 0;
    s.aimValue = 200;
    s.shotCounter = 2;
    // Emptied so that the check below sees only the lines of this one action: exactly one notice,
    // carrying the id of the weapon instance.
    f.hooks.log.clear();
    Start(s, kWeaponActionSlot, SOL_ACT_FIRE);
    PerformAction(s, kWeaponActionSlot);
    EXPECT_EQ(w.roundsLeft, 3);
    EXPECT_EQ(s.aimValue, 200);
    EXPECT_EQ(s.shotCounter, 2);
    EXPECT_EQ(f.hooks.Lines("net.weapon "), std::vector<std::string>{"net.weapon " + std::to_string(w.id)});
    // Without any weapon the aim is cleared (step 3).
    s.weapons[0] = -1;
    // The slot still holds FIRE. The same action that kept an aim of 200 above now drops both the
    // aim and the shot counter.
    s.weaponState.selectedSlot = 255;
    PerformAction(s, kWeaponActionSlot);
    EXPECT_EQ(s.aimValue, 0);
    EXPECT_EQ(s.shotCounter, 0);
}

TEST_F(ActionsTest, LoadChambersARoundOrLeavesANote) {
    BattleSoldier& s = Rifleman();
    Select(s, 0, 0);
    WeaponInstance& w = Slot(s, 0);
    w.state = 0;
    w.roundsLeft = 5;
    s.aimValue = 100;
    Start(s, kWeaponActionSlot, SOL_ACT_LOAD);
    PerformAction(s, kWeaponActionSlot);
    EXPECT_EQ(w.state, kWeaponChambered);
    // The chambered round comes out of the load, 5 - 1 = 4, so the total in the weapon does not
    // change.
    EXPECT_EQ(w.roundsLeft, 4);
    EXPECT_EQ(s.aimValue, 0);  // not a gunner: the aim goes

    // PerformAction leaves LOAD in the slot, so the action can be performed again without another
    // Start. With an empty load nothing is chambered and the count stays at 0 instead of going to
    // -1.
    w.state = 0;
    w.roundsLeft = 0;
    PerformAction(s, kWeaponActionSlot);
    EXPECT_EQ(w.state, 0u);
    EXPECT_EQ(w.roundsLeft, 0);
    EXPECT_EQ(RulesMessageBuffer(), std::string(s.data.name) + " loaded weapon " + std::to_string(w.id) + " with no rounds");
}

TEST_F(ActionsTest, GunnerWithAnAbleLoaderKeepsTheAimAfterLoading) {
    BattleSoldier& g = Gunner();
    BattleTeam& team = f.Team(0, 1);
    // The case needs a team with a loader; -1 would mean it has none.
    ASSERT_NE(team.loader, -1);
    Select(g, 0, 0);
    WeaponInstance& w = Slot(g, 0);
    w.roundsLeft = 10;
    g.aimValue = 150;
    Start(g, kWeaponActionSlot, SOL_ACT_LOAD);
    PerformAction(g, kWeaponActionSlot);
    EXPECT_EQ(g.aimValue, 150);
    // With the loader out of action the gunner is treated like the rifleman in the test before,
    // and loading costs him his aim.
    FindSoldier(0, team.loader)->health = kHealthIncapacitated;
    PerformAction(g, kWeaponActionSlot);
    EXPECT_EQ(g.aimValue, 0);
}

TEST_F(ActionsTest, ReloadFromTheSoldiersStock) {
    BattleSoldier& s = Rifleman();
    Select(s, 0, 0);
    WeaponInstance& w = Slot(s, 0);
    w.state = 0;
    w.roundsLeft = 0;
    w.loadedKind = 255;
    w.loadKind = 255;
    // The stock counts loads, not rounds: one reload takes 1 from the 6 and brings five rounds.
    s.stock[0][0] = 6;
    // Both entries start equal because a reload has to lighten both by the weight of the load
    // used.
    s.load[0] = s.load[1] = 150;
    Start(s, kWeaponActionSlot, SOL_ACT_RELOAD);
    PerformAction(s, kWeaponActionSlot);
    EXPECT_EQ(w.state, kWeaponChambered);
    EXPECT_EQ(w.loadedKind, 0);
    EXPECT_EQ(w.loadKind, 255);
    EXPECT_EQ(w.roundsLeft, 4);  // rounds per load 5, one chambered
    EXPECT_EQ(s.stock[0][0], 5);
    EXPECT_EQ(s.load[1], 149);   // weight per load 1
    EXPECT_EQ(s.load[0], 149);

    // Without stock the reload changes neither the weapon nor the weight carried. It only leaves
    // the note, which names the kind that was asked for.
    s.stock[0][0] = 0;
    w.state = 0;
    w.roundsLeft = 0;
    PerformAction(s, kWeaponActionSlot);
    EXPECT_EQ(w.state, 0u);
    EXPECT_EQ(s.load[1], 149);
    EXPECT_EQ(RulesMessageBuffer(),
              std::string(s.data.name) + " reloaded weapon " + std::to_string(w.id) + " with no ammo of type 0.");
}

TEST_F(ActionsTest, ReloadOfASingleRoundLoadLeavesNoRoundsBeyondTheChambered) {
    WeaponRow(kWRifle).flagByte = 0x10;
    BattleSoldier& s = Rifleman();
    WeaponInstance& w = Slot(s, 0);
    // Kinds 1 and 2 are the single-round loads; kind 0 of the same weapon is the ordinary load for
    // comparison.
    for (int kind : {1, 2, 0}) {
        Select(s, 0, kind);
        w.roundsLeft = 0;
        w.loadedKind = 255;  // emptied by the last FIRE
        s.stock[0][kind] = 3;
        Start(s, kWeaponActionSlot, SOL_ACT_RELOAD);
        PerformAction(s, kWeaponActionSlot);
        EXPECT_EQ(w.loadedKind, kind);
        // The only round of kinds 1 and 2 goes into the chamber and leaves 0, while kind 0 keeps 5
        // - 1 = 4. A roundsLeft of 0 therefore does not mean an unloaded weapon; that is what
        // loadedKind 255 says.
        EXPECT_EQ(w.roundsLeft, kind == 0 ? 4 : 0) << kind;
        EXPECT_EQ(s.stock[0][kind], 2);
    }
}

TEST_F(ActionsTest, ReloadOfAVehicleGunDrawsOnTheVehicleStock) {
    BattleVehicle& v = f.VehicleOf(0, 2);
    BattleSoldier& s = Seat(kSeatDriver);
    const int hullGun = v.mount[0].weapons[0];
    ASSERT_NE(hullGun, -1);
    // Soldiers and mounts refer to the same weapon instances by number, so writing the hull gun's
    // number into a slot is enough to make the driver its user.
    s.weapons[0] = static_cast<int16_t>(hullGun);
    Select(s, 0, 0);
    WeaponInstance& w = WeaponInstanceAt(hullGun);
    // Another kind than the selected 0, so that the change to the new load shows.
    w.loadedKind = 3;
    w.loadKind = 1;
    w.roundsLeft = 0;
    // The vehicle's stock belongs to the mount, by weapon and ammunition kind, and counts loads
    // like the soldier's: one reload makes 10 into 9.
    v.mount[0].rounds[0][0] = 10;
    Start(s, kWeaponActionSlot, SOL_ACT_RELOAD);
    PerformAction(s, kWeaponActionSlot);
    EXPECT_EQ(w.loadedKind, 0);
    EXPECT_EQ(w.loadKind, 1);  // untouched for a fitted weapon
    EXPECT_EQ(w.roundsLeft, 49);
    EXPECT_EQ(v.mount[0].rounds[0][0], 9);

    v.mount[0].rounds[0][0] = 0;
    w.roundsLeft = 0;
    PerformAction(s, kWeaponActionSlot);
    EXPECT_EQ(w.roundsLeft, 0);
    EXPECT_EQ(RulesMessageBuffer(),
              std::string(s.data.name) + " reload vehicluar weapon " + std::to_string(hullGun) + " with no ammo of type 0.");
}

// Clearing rolls with fixed seeds (reliability 400, morale state 4): skill
// COM_ModifyTrait(experience, 100), difficulty COM_ModifyTrait(112, 200) = 268
// badly jammed or COM_ModifyTrait(112, 50) = 151 jammed. The results of
// COM_CheckTrait were worked out by hand from the generator's sequence.
TEST_F(ActionsTest, RepairTransitionsWithFixedSeeds) {
    // The base difficulty of 112 equals 512 - 400. The expected states below hold for this
    // reliability and these seeds together; changing either means working the rolls out again.
    WeaponRow(kWRifle).reliability = 400;
    struct Case {
        int experience, seed;
        uint32_t before, after;
    };
    // The state is a set of bits: 1 jammed, 2 badly jammed on top of it, 4 broken. A roll moves
    // one step at most, down from 3 to 1 or 1 to 0, up from 1 to 3 or 3 to 7. Skill is 256 + 256 x
    // 100 / 512 = 306 for experience 256, and 100 for experience 0.
    const Case cases[] = {
        {256, 3, 3, 1},  // r 1: badly jammed becomes jammed
        {256, 2, 3, 3},  // r 2: no change
        {256, 6, 1, 0},  // r 0: cleared
        {256, 1, 1, 1},  // r 4: no change
        {0, 8, 3, 7},    // r 6: broken
        {0, 8, 1, 3},    // r 6: badly jammed
    };
    BattleSoldier& s = Rifleman();
    Select(s, 0, 0);
    for (const Case& c : cases) {
        s.data.experience = static_cast<int16_t>(c.experience);
        WeaponInstance& w = Slot(s, 0);
        w.state = c.before;
        SetRandomSeed(c.seed);
        RepairMalfunction(s, 0);
        EXPECT_EQ(GetRandomSeed(), SeedAfterDraws(c.seed, 4));
        EXPECT_EQ(w.state, c.after) << c.experience << " " << c.seed;
    }
    // A weapon that is not jammed is left alone without a draw.
    Slot(s, 0).state = kWeaponChambered;
    SetRandomSeed(77);
    RepairMalfunction(s, 0);
    EXPECT_EQ(GetRandomSeed(), 77);
    EXPECT_EQ(Slot(s, 0).state, kWeaponChambered);
}

TEST_F(ActionsTest, RepairActionClearsBothJamsInTwoPassingRolls) {
    WeaponRow(kWRifle).reliability = 400;
    BattleSoldier& s = Rifleman();
    Select(s, 0, 0);
    WeaponInstance& w = Slot(s, 0);
    w.state = kWeaponJammed | kWeaponBadlyJammed;
    // Seeded once for both calls: the second roll goes on where the first left the generator, so a
    // different number of draws in the first would change the second result.
    SetRandomSeed(26);  // both rolls give 1
    Start(s, kWeaponActionSlot, SOL_ACT_REPAIR);
    PerformAction(s, kWeaponActionSlot);
    EXPECT_EQ(w.state, kWeaponJammed);
    PerformAction(s, kWeaponActionSlot);
    EXPECT_EQ(w.state, 0u);
}

TEST_F(ActionsTest, RestResetsExertionAndClearsTheAimOnlyInTheWeaponSlot) {
    BattleSoldier& s = Rifleman();
    s.exertion = 120;
    s.aimValue = 80;
    // REST brings the exertion to 0 but leaves this record of the most tiring action as it is.
    s.mostStrenuous = SOL_ACT_MOVE_FAST;
    Start(s, kBodySlot, SOL_ACT_REST, 30);
    PerformAction(s, kBodySlot);
    EXPECT_EQ(s.exertion, 0);
    EXPECT_EQ(s.aimValue, 80);
    EXPECT_EQ(s.mostStrenuous, SOL_ACT_MOVE_FAST);
    // The first REST has already cleared the exertion, so it is raised again to show that a rest
    // in the weapon slot clears it too.
    s.exertion = 120;
    Start(s, kWeaponActionSlot, SOL_ACT_REST, 30);
    PerformAction(s, kWeaponActionSlot);
    EXPECT_EQ(s.exertion, 0);
    EXPECT_EQ(s.aimValue, 0);
    // A tank crewman keeps it.
    BattleSoldier& c = Seat(kSeatGunner);
    c.aimValue = 80;
    Start(c, kWeaponActionSlot, SOL_ACT_REST, 30);
    PerformAction(c, kWeaponActionSlot);
    EXPECT_EQ(c.aimValue, 80);
    c.closeEngagement = 1;  // unless it assaults
    PerformAction(c, kWeaponActionSlot);
    EXPECT_EQ(c.aimValue, 0);
}

TEST_F(ActionsTest, AimPreparationBecomesAim) {
    struct Case {
        int shots, aim, aimAfter;
    };
    // With a shot counter of 0 or 1 the old aim is thrown away and replaced by 1 or 2, so 300
    // drops. The later counters here raise the aim by 64 parts of the room up to 512: 100 + 412 x
    // 64 / 512 = 151, and 0 + 512 x 64 / 512 = 64.
    const Case cases[] = {{0, 300, 1}, {1, 300, 2}, {2, 100, 151}, {4, 0, 64}};
    BattleSoldier& s = Seat(kSeatGunner);  // a crewman keeps its aim afterwards
    for (const Case& c : cases) {
        s.shotCounter = static_cast<int8_t>(c.shots);
        s.aimValue = static_cast<int16_t>(c.aim);
        // Needed in each round of the loop, because performing the preparation rewrites the slot's
        // code to SOL_ACT_AIM.
        Start(s, kWeaponActionSlot, kActAimPrepare);
        PerformAction(s, kWeaponActionSlot);
        EXPECT_EQ(s.aimValue, c.aimAfter) << c.shots;
        EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_AIM);
    }
}

TEST_F(ActionsTest, AimRaisesByRangeAndTeam) {
    BattleSoldier& r = Rifleman();
    BattleSoldier& c = Seat(kSeatGunner);
    struct Case {
        BattleSoldier* s;
        int kind, distance, shots, assault;
        int aimAfter;
    };
    // The first band excludes its limit: distance 39 gives the larger raise, 40 the ordinary 64.
    // Without a selected kind even distance 10 gives only 64. The tank gunner gets half of that
    // for a first shot, and the full 64 after one shot or in an assault.
    const Case cases[] = {
        {&r, 0, 39, 0, 0, 102},   // inside the rifle's first band (40)
        {&r, 0, 40, 0, 0, 64},
        {&r, 255, 10, 0, 0, 64},  // no kind selected
        {&c, 0, 10, 0, 0, 32},    // a vehicle team's first shot
        {&c, 0, 10, 1, 0, 64},
        {&c, 0, 10, 0, 1, 64},
    };
    for (const Case& k : cases) {
        BattleSoldier& s = *k.s;
        Select(s, 0, k.kind);
        s.weaponState.targetDistance = static_cast<int16_t>(k.distance);
        s.shotCounter = static_cast<int8_t>(k.shots);
        s.closeEngagement = static_cast<uint8_t>(k.assault);
        // Starting from 0 makes the result the whole raise, since the step shrinks as the aim
        // grows.
        s.aimValue = 0;
        Start(s, kWeaponActionSlot, SOL_ACT_AIM);
        PerformAction(s, kWeaponActionSlot);
        EXPECT_EQ(s.aimValue, k.aimAfter) << k.kind << " " << k.distance;
    }
}

TEST_F(ActionsTest, ExertionScalesByDurationConditionAndLoad) {
    BattleSoldier& s = Rifleman();
    s.data.attributeA = 400;
    s.load[0] = s.load[1] = 81;
    s.exertion = 0;
    // Starts at the low end so that STAND, which is more tiring, takes its place.
    s.mostStrenuous = SOL_ACT_REST;
    // STAND (2 per tenth), 30 units: s = 2, x = 6, scaled by load 6 + 81 x 6 / 81 = 12.
    Start(s, kBodySlot, SOL_ACT_STAND, 30);
    PerformAction(s, kBodySlot);
    EXPECT_EQ(s.posture, 2);
    EXPECT_EQ(s.exertion, 12);
    EXPECT_EQ(s.mostStrenuous, SOL_ACT_STAND);
    // A less tiring action does not replace the most strenuous one.
    Start(s, kBodySlot, SOL_ACT_TURN, 30, 3);
    PerformAction(s, kBodySlot);
    EXPECT_EQ(s.facing, 3);
    EXPECT_EQ(s.mostStrenuous, SOL_ACT_STAND);
    EXPECT_EQ(s.exertion, 12);
}

TEST_F(ActionsTest, ExposureOfFire) {
    // Open ground, no threat mask: c = 512, e = 200 / 5 = 40; a burst triples it.
    BattleSoldier& r = Rifleman();
    BattleTeam& squad = f.Team(0, 0);
    Select(r, 0, 0);
    Slot(r, 0).roundsLeft = 3;
    // A soldier's exposure adds up in readiness, and the team's exposure receives the same amount.
    // Both start at 0 so that the checks see this one action alone.
    r.readiness = 0;
    squad.exposure = 0;
    Start(r, kWeaponActionSlot, SOL_ACT_FIRE);
    PerformAction(r, kWeaponActionSlot);
    EXPECT_EQ(r.readiness, 40);
    EXPECT_EQ(squad.exposure, 40);

    BattleSoldier& g = Gunner();
    Select(g, 0, 0);
    // Enough rounds for a real burst. The machine gun's 3 x 40 = 120 is set against the rifle's
    // single shot of 40.
    Slot(g, 0).roundsLeft = 20;
    g.readiness = 0;
    Start(g, kWeaponActionSlot, SOL_ACT_FIRE);
    PerformAction(g, kWeaponActionSlot);
    EXPECT_EQ(g.readiness, 120);
    // AIM: 5 / 5 = 1, raised for an experience of 256 by COM_ScaleByStat(1, 256, 64) = 1.
    g.readiness = 0;
    Start(g, kWeaponActionSlot, SOL_ACT_AIM);
    PerformAction(g, kWeaponActionSlot);
    EXPECT_EQ(g.readiness, 1);
}

TEST_F(ActionsTest, StepProgressByOrderKind) {
    BattleSoldier& s = Rifleman();
    BattleTeam& team = f.Team(0, 0);
    // A finished step is recorded by setting stepCounter to the member count, which is where the 5
    // in the cases comes from.
    ASSERT_EQ(team.memberCount, 5);
    struct Case {
        int kind, sinceStep, weaponCode, kind3, forced;
        int done;
    };
    // The time limits are exclusive: kind 4 needs more than 100 since the step began, kind 14 more
    // than 300 and a weapon slot that is firing. Kind 7 needs no waiting time but a shot with the
    // smoke kind, so aiming is not enough. Being forced completes kind 20 but not kind 11.
    const Case cases[] = {
        {4, 101, SOL_ACT_REST, 0, 0, 5}, {4, 100, SOL_ACT_REST, 0, 0, -1}, {11, 500, SOL_ACT_REST, 0, 1, -1},
        {7, 0, SOL_ACT_FIRE, 1, 0, 5},   {7, 0, SOL_ACT_FIRE, 0, 0, -1},   {7, 0, SOL_ACT_AIM, 1, 0, -1},
        {14, 301, SOL_ACT_FIRE, 0, 0, 5}, {14, 300, SOL_ACT_FIRE, 0, 0, -1}, {20, 0, SOL_ACT_REST, 0, 1, 5},
    };
    for (const Case& c : cases) {
        team.aiOrder.kind = c.kind;
        // -1 marks a counter that was not touched.
        team.stepCounter = -1;
        f.units.battle.clock = 1000;
        team.stepClock = 1000 - c.sinceStep;
        team.forcedOrder = static_cast<uint8_t>(c.forced);
        s.slots[kWeaponActionSlot].code = c.weaponCode;
        s.weaponState.selectedKind = static_cast<uint8_t>(c.kind3 ? kSmokeKind : 0);
        // The body slot is passed although the cases vary the weapon slot: the order rules read
        // the weapon slot whichever slot has just been performed.
        UpdateAfterAction(s, kBodySlot);
        EXPECT_EQ(team.stepCounter, c.done) << c.kind << " " << c.sinceStep;
    }
    // Kind 20 ends the bookkeeping: no exposure is added.
    team.aiOrder.kind = 20;
    s.readiness = 0;
    s.slots[kBodySlot].code = SOL_ACT_MOVE_FAST;
    UpdateAfterAction(s, kBodySlot);
    EXPECT_EQ(s.readiness, 0);
}

TEST_F(ActionsTest, AFireOrderStepReadsTheClassOfTheTeamsType) {
    // Kind 14 leaves out teams whose type is of class 7 or 20, whatever the
    // team's own class has become since (a crew that left its vehicle).
    BattleSoldier& s = Rifleman();
    BattleTeam& team = f.Team(0, 0);
    TeamTypeRecord& type = GameTypeTables().teams[0][static_cast<size_t>(team.data.teamType)];
    // The record belongs to the shared type table, so the old class is kept and put back at the
    // end. The checks in between are EXPECTs, which do not leave the test, so a failure does not
    // skip the restoring.
    const int typeClass = type.teamClass;
    struct Case {
        int typeClass, teamClass, done;
    };
    const Case cases[] = {{0, 0, 5}, {0, 7, 5}, {0, 20, 5}, {7, 0, -1}, {20, 3, -1}};
    for (const Case& c : cases) {
        type.teamClass = c.typeClass;
        team.teamClass = c.teamClass;
        team.aiOrder.kind = 14;
        team.forcedOrder = 0;
        team.stepCounter = -1;
        f.units.battle.clock = 1000;
        // One past the limit of 300, so time never decides a case and only the class does.
        team.stepClock = 1000 - 301;
        s.slots[kWeaponActionSlot].code = SOL_ACT_FIRE;
        UpdateAfterAction(s, kBodySlot);
        EXPECT_EQ(team.stepCounter, c.done) << c.typeClass << " " << c.teamClass;
    }
    type.teamClass = typeClass;
}

TEST_F(ActionsTest, TargetTeamOutOfPlayAsksForANewPlan) {
    BattleSoldier& s = Rifleman();
    BattleTeam& team = f.Team(0, 0);
    team.aiOrder.kind = 4;
    team.orderedCommand.targetTeam = 0;
    team.orderedCommand.targetSide = 1;
    team.flags = 0;
    UpdateAfterAction(s, kBodySlot);
    EXPECT_EQ(team.flags & kTeamReplan, 0u);
    // The status change alone does not set the flag; the next UpdateAfterAction of a team ordered
    // against that target does.
    f.Team(1, 0).status = kTeamEliminated;
    UpdateAfterAction(s, kBodySlot);
    EXPECT_EQ(team.flags & kTeamReplan, kTeamReplan);
}

TEST_F(ActionsTest, HullTurnCrushesTheGroundOnlyBeyondTwentyUnits) {
    BattleMap& map = f.map.map;
    // Element type 7 turns into type 8 when crushed.
    map.elements[7].crushElement = 8;
    BattleVehicle& v = f.VehicleOf(0, 2);
    BattleSoldier& driver = Seat(kSeatDriver);
    // Duty 1 turns the hull, mount 0; duty 2 in the next test turns the turret, mount 1.
    ASSERT_EQ(GetCrewDuty(&driver, &v), 1);
    struct Case {
        int desired, facingAfter;
        bool crushed;
    };
    // A full circle has 128 units and a step turns at most 8, the shorter way round. From 0, 107
    // is 21 units to the left, so the step ends at 128 - 8 = 120. The angle still open before the
    // step decides: 21 crushes, 20 does not, and 3 is reached in one step.
    const Case cases[] = {{21, 8, true}, {20, 8, false}, {107, 120, true}, {3, 3, false}};
    for (const Case& c : cases) {
        map.tiles[static_cast<size_t>(v.tile)].elementId[v.element] = 7;
        v.mount[0].facing = 0;
        v.mount[0].desiredFacing = static_cast<int16_t>(c.desired);
        // Set again for each case because crushing the ground stops the vehicle.
        v.speed = 25;
        Start(driver, kBodySlot, kActVehicleTurn);
        RotateVehicleMountStep(v, driver);
        EXPECT_EQ(v.mount[0].facing, c.facingAfter) << c.desired;
        EXPECT_EQ(map.tiles[static_cast<size_t>(v.tile)].elementId[v.element], c.crushed ? 8 : 7) << c.desired;
        EXPECT_EQ(v.speed, c.crushed ? 0 : 25) << c.desired;
    }
}

TEST_F(ActionsTest, TurretTurnNeverCrushesAndFinishesTheWeaponSlot) {
    BattleMap& map = f.map.map;
    map.elements[7].crushElement = 8;
    BattleVehicle& v = f.VehicleOf(0, 2);
    // The ground could be crushed and the turret has 40 units to go, so a hull turn in the same
    // place would crush it.
    map.tiles[static_cast<size_t>(v.tile)].elementId[v.element] = 7;
    BattleSoldier& gunner = Seat(kSeatGunner);
    ASSERT_EQ(GetCrewDuty(&gunner, &v), 2);
    v.mount[0].facing = v.mount[0].desiredFacing = 0;
    v.mount[1].facing = 0;
    v.mount[1].desiredFacing = 40;
    v.speed = 25;
    Start(gunner, kWeaponActionSlot, kActVehicleTurn, 10);
    // Start marks the slot as finished. Lowering elapsed shows that an unfinished turn leaves it
    // at 2, and that reaching the wanted facing sets it to the duration, 10.
    gunner.slots[kWeaponActionSlot].elapsed = 2;
    RotateVehicleMountStep(v, gunner);
    EXPECT_EQ(v.mount[1].facing, 8);
    EXPECT_EQ(v.mount[0].facing, 0);
    EXPECT_EQ(v.speed, 25);
    EXPECT_EQ(map.tiles[static_cast<size_t>(v.tile)].elementId[v.element], 7);
    EXPECT_EQ(gunner.slots[kWeaponActionSlot].elapsed, 2);
    // Within one unit: the turn ends and so does the weapon slot's turn.
    v.mount[1].facing = 39;
    RotateVehicleMountStep(v, gunner);
    EXPECT_EQ(v.mount[1].facing, 40);
    EXPECT_EQ(gunner.slots[kWeaponActionSlot].elapsed, 10);
}

TEST_F(ActionsTest, PerformedTurnFlagsTheCrewAndDropsTheAim) {
    BattleVehicle& v = f.VehicleOf(0, 2);
    BattleSoldier& commander = Seat(kSeatCommander);  // turns the turret
    BattleSoldier& gunner = *FindSoldier(0, f.Team(0, 2).gunner);
    // The one who turns and the one who aims must be different people, or the test would not show
    // that the turn costs another crew member his aim.
    ASSERT_NE(&gunner, &commander);
    v.mount[1].facing = 0;
    v.mount[1].desiredFacing = 16;
    gunner.aimValue = 300;
    gunner.shotCounter = 3;
    gunner.lastTargetSoldier = 4;
    // Member slots can be empty, hence the null test. The marks are cleared so that the 1 found
    // afterwards comes from this turn.
    for (int m = 0; m < kMemberSlots; ++m)
        if (BattleSoldier* member = MemberAt(f.Team(0, 2), m)) member->teamAIMark = 0;
    Start(commander, kWeaponActionSlot, kActVehicleTurn);
    PerformAction(commander, kWeaponActionSlot);
    EXPECT_EQ(v.mount[1].facing, 8);
    EXPECT_EQ(gunner.aimValue, 0);
    EXPECT_EQ(gunner.shotCounter, 0);
    EXPECT_EQ(gunner.lastTargetSoldier, -1);
    for (int m = 0; m < kMemberSlots; ++m)
        if (BattleSoldier* member = MemberAt(f.Team(0, 2), m)) EXPECT_EQ(member->teamAIMark, 1) << m;
}

TEST_F(ActionsTest, UnknownCodesLeaveANoteAndChangeNothing) {
    BattleSoldier& s = Rifleman();
    // 0 is the code of SOL_ACT_NONE: a valid keyword, but nothing that can be performed, so it is
    // reported like the codes outside the table.
    for (int code : {0, 23, 40, -3}) {
        s.exertion = 50;
        s.readiness = 10;
        s.mostStrenuous = SOL_ACT_REST;
        // A long duration, so that an exertion charged by mistake would be visible in the total of
        // 50.
        Start(s, kBodySlot, code, 50);
        PerformAction(s, kBodySlot);
        EXPECT_EQ(RulesMessageBuffer(), "Unknown action " + std::to_string(code) + " performed.");
        EXPECT_EQ(s.exertion, 50);
        EXPECT_EQ(s.readiness, 10);
        EXPECT_EQ(s.mostStrenuous, SOL_ACT_REST);
    }
}

TEST_F(ActionsTest, DirectFireIsPerformedAtTheStart) {
    BattleSoldier& s = Rifleman();
    Start(s, kWeaponActionSlot, SOL_ACT_FIRE);
    Select(s, 0, 0);
    EXPECT_TRUE(PerformsAtActionStart(s, kWeaponActionSlot));
    // Only the selected weapon changes here, while the slot still holds FIRE: the answer depends
    // on the code and the weapon together.
    Select(s, 3, 1);  // a grenade lands when the action ends
    EXPECT_FALSE(PerformsAtActionStart(s, kWeaponActionSlot));
    s.weaponState.selectedSlot = 255;  // without a selected weapon too
    EXPECT_FALSE(PerformsAtActionStart(s, kWeaponActionSlot));
    Select(s, 0, 0);
    // The rifle is selected again, so this false comes from the action code alone.
    Start(s, kWeaponActionSlot, SOL_ACT_AIM);
    EXPECT_FALSE(PerformsAtActionStart(s, kWeaponActionSlot));
}

}  // namespace
