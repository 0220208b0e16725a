// Steps, turns and postures: posture change durations, turn durations, the
// facing chosen in a mask, posture choices, the step search (a suppressed
// soldier moves slowly, never back onto its last two positions, five failed
// searches) and arrival.
#include <gtest/gtest.h>

#include "../../BattleFixture.h"
#include "../../sim/DrawSeeds.h"
#include "battle/ai/soldier/SoldierSteps.h"
#include "battle/map/BattleMap.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "state/CampaignRules.h"
#include "../../map/MapTestSupport.h"
#include "rules/GameRandom.h"

namespace {

using battletest::BattleFixture;

constexpr int W = 12;
int Tile(int x, int y) { return y * W + x; }

struct StepWorld {
    BattleFixture f{W, W};
    StepWorld() {
        f.AddTeam(0, battletest::kTRifleSquad);
        f.AddTeam(1, battletest::kTRifleSquad);
        f.Build();
        f.Place(0, 0, Tile(3, 3));
        f.Place(1, 0, Tile(10, 10));
        f.units.battle.setupPhase = false;
        ResetContactGrid();
        // Only the rifleman stays on the map, at (3, 3) element 5.
        BattleTeam& t = f.Team(0, 0);
        for (int k = 0; k < kMemberSlots; ++k) {
            BattleSoldier* s = MemberAt(t, k);
            if (s == nullptr || !IsTileOnMap(s->tile) || s->element > 15) continue;
            RemoveElementOccupant(s->tile, s->element, 1);
            s->tile = -1;
            s->element = 255;
        }
        BattleSoldier& s = Rifleman();
        s.tile = static_cast<int16_t>(Tile(3, 3));
        s.element = 5;
        AddElementOccupant(s.tile, s.element, 1, 0);
        s.facing = 2;
        s.posture = kPostureCrouch;
        s.suppression = 1;
        s.moraleState = 4;
        s.slots[kBodySlot].code = SOL_ACT_REST;
        s.slots[kWeaponActionSlot].code = SOL_ACT_REST;
        s.threatMask[0] = s.threatMask[1] = 0;
        t.threatenedDirections = t.spottedDirections = 0;
        t.facing = 2;
        t.orderedCommand.kind = 11;  // placement leaves 4 (hold, prone)
    }
    BattleTeam& Squad() { return f.Team(0, 0); }
    BattleSoldier& Rifleman() { return f.Member(0, 0, 1); }
};

TEST(SoldierStepsTest, PostureChangeDurations) {
    StepWorld w;
    BattleSoldier& s = w.Rifleman();
    struct Case {
        int physical, from, to, duration;
    };
    // (512 - physical) / 128 + extra + 2
    const Case cases[] = {
        {512, kPostureStand, kPostureProne, 6},   {0, kPostureStand, kPostureProne, 10},
        {512, kPostureCrouch, kPostureProne, 5},  {512, kPostureProne, kPostureStand, 16},
        {0, kPostureProne, kPostureStand, 20},    {512, kPostureProne, kPostureCrouch, 12},
        {512, kPostureStand, kPostureCrouch, 2},  {512, kPostureCrouch, kPostureStand, 6},
        {300, kPostureStand, kPostureProne, 7},
    };
    for (const Case& c : cases) {
        s.data.attributeA = static_cast<int16_t>(c.physical);
        s.posture = static_cast<uint8_t>(c.from);
        s.slots[kBodySlot].code = SOL_ACT_REST;
        s.slots[kBodySlot].elapsed = 7;
        const int16_t changes = s.slots[kBodySlot].changeCount;
        ASSERT_TRUE(StartPostureChange(s, c.to));
        EXPECT_EQ(s.slots[kBodySlot].code, PostureActionCode(c.to));
        EXPECT_EQ(s.slots[kBodySlot].duration, c.duration) << c.physical << " " << c.from << " " << c.to;
        EXPECT_EQ(s.slots[kBodySlot].elapsed, 0);
        EXPECT_EQ(s.slots[kBodySlot].changeCount, changes + 1);
        EXPECT_EQ(s.slots[kBodySlot].targetTile, s.tile);
        EXPECT_EQ(s.slots[kBodySlot].targetElement, s.element);
    }
    // Already there, or already changing to it: nothing.
    s.posture = kPostureProne;
    s.slots[kBodySlot].code = SOL_ACT_REST;
    EXPECT_FALSE(StartPostureChange(s, kPostureProne));
    s.posture = kPostureStand;
    s.slots[kBodySlot].code = SOL_ACT_PRONE;
    EXPECT_FALSE(StartPostureChange(s, kPostureProne));
    EXPECT_FALSE(StartPostureChange(s, 3));
}

TEST(SoldierStepsTest, TurnDurations) {
    StepWorld w;
    BattleSoldier& s = w.Rifleman();
    s.facing = 0;
    s.posture = kPostureStand;
    // One step left: 0; more: 3; prone: 5. The slot's facing is one step the shorter way.
    ASSERT_TRUE(StartTurn(s, 1));
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_TURN);
    EXPECT_EQ(s.slots[kBodySlot].duration, 0);
    EXPECT_EQ(s.slots[kBodySlot].facing, 1);
    s.slots[kBodySlot].code = SOL_ACT_REST;
    ASSERT_TRUE(StartTurn(s, 6));
    EXPECT_EQ(s.slots[kBodySlot].duration, 3);
    EXPECT_EQ(s.slots[kBodySlot].facing, 7);
    // Already turning that way: nothing.
    EXPECT_FALSE(StartTurn(s, 6));
    s.slots[kBodySlot].code = SOL_ACT_REST;
    s.posture = kPostureProne;
    ASSERT_TRUE(StartTurn(s, 1));
    EXPECT_EQ(s.slots[kBodySlot].duration, 5);
    // Facing that way already, or no direction: nothing.
    s.slots[kBodySlot].code = SOL_ACT_REST;
    EXPECT_FALSE(StartTurn(s, 0));
    EXPECT_FALSE(StartTurn(s, 8));
    // 255: the team's facing without threat masks.
    w.Squad().facing = 4;
    ASSERT_TRUE(StartTurn(s, 255));
    EXPECT_EQ(s.slots[kBodySlot].duration, 5);
    // 255 with a busy weapon slot: the weapon slot's facing.
    s.slots[kBodySlot].code = SOL_ACT_REST;
    s.slots[kWeaponActionSlot].code = SOL_ACT_AIM;
    s.slots[kWeaponActionSlot].facing = 7;
    ASSERT_TRUE(StartTurn(s, 255));
    EXPECT_EQ(s.slots[kBodySlot].facing, 7);
}

TEST(SoldierStepsTest, FacingInMask) {
    StepWorld w;
    const BattleTeam& t = w.Squad();
    // A mask of no direction keeps the facing (never an endless turn).
    EXPECT_EQ(battletest::DrawsOf([&] { EXPECT_EQ(ChooseFacingInMask(t, 3, 0), 3); }), 0u);
    EXPECT_EQ(ChooseFacingInMask(t, 3, 1 << 3), 3);
    // Side 1's home direction (4, its entry direction from the battle's entry
    // choice) when in the mask; 5 when side 1 comes from the south-west.
    const CampaignRules saved = gCampaignRules;
    gCampaignRules.entryDirection[1] = 4;
    EXPECT_EQ(ChooseFacingInMask(t, 0, 1 << 4), 4);
    gCampaignRules.entryDirection[1] = 5;
    EXPECT_EQ(battletest::DrawsOf([&] { EXPECT_EQ(ChooseFacingInMask(t, 0, (1 << 4) | (1 << 5)), 5); }), 0u);
    gCampaignRules.entryDirection[1] = 4;
    // Else from there step by step in a random sense: odd gives +1, even -1.
    const int mask = (1 << 3) | (1 << 5);
    battletest::SeedWhere([] { return (GameRandom() & 1) == 1; });
    EXPECT_EQ(battletest::DrawsOf([&] { EXPECT_EQ(ChooseFacingInMask(t, 0, mask), 5); }), 1u);
    battletest::SeedWhere([] { return (GameRandom() & 1) == 0; });
    EXPECT_EQ(ChooseFacingInMask(t, 0, mask), 3);
    // The nearest engaged enemy's direction comes first: engaged is the row's
    // nearest spotted team. A team only known (nearest, not spotted) does not
    // count, so the search draws as before.
    SideContacts& c = w.f.state.contact.sides[0];
    c.entries[0].direction = 6;
    c.rows[0].nearest = 0;
    c.rows[0].nearestSpotted = -1;
    battletest::SeedWhere([] { return (GameRandom() & 1) == 0; });
    EXPECT_EQ(ChooseFacingInMask(t, 0, mask), 3);
    c.rows[0].nearest = -1;
    c.rows[0].nearestSpotted = 0;
    EXPECT_EQ(battletest::DrawsOf([&] { EXPECT_EQ(ChooseFacingInMask(t, 0, mask), 6); }), 0u);
    gCampaignRules = saved;
}

TEST(SoldierStepsTest, PostureChoices) {
    StepWorld w;
    BattleTeam& t = w.Squad();
    BattleSoldier& s = w.Rifleman();
    const int tile = s.tile, e = s.element;
    // A surrendered soldier stands; a stunned one lies.
    s.kind = kKindSurrendered;
    EXPECT_EQ(ChooseSoldierPosture(t, s, kPostureHoldCode, tile, e), kPostureStand);
    s.kind = 0;
    s.suppression = 5;
    EXPECT_EQ(ChooseSoldierPosture(t, s, kPostureHoldCode, tile, e), kPostureProne);
    s.suppression = 1;
    // Holding a place without threats: prone (all postures equal, the first wins).
    EXPECT_EQ(ChooseSoldierPosture(t, s, kPostureHoldCode, tile, e), kPostureProne);
    // An enemy soldier within 10 or bounding: crouch instead.
    s.nearestEnemy = 10;
    EXPECT_EQ(ChooseSoldierPosture(t, s, kPostureHoldCode, tile, e), kPostureCrouch);
    s.nearestEnemy = 11;
    s.bounding = 1;
    EXPECT_EQ(ChooseSoldierPosture(t, s, kPostureHoldCode, tile, e), kPostureCrouch);
    s.bounding = 0;
    // Running with no threat and a calm cell: standing; threatened: crouching,
    // a surrendered team stands.
    EXPECT_EQ(ChooseSoldierPosture(t, s, SOL_ACT_MOVE_FAST, tile, e), kPostureStand);
    t.threatenedDirections = 1;
    EXPECT_EQ(ChooseSoldierPosture(t, s, SOL_ACT_MOVE_FAST, tile, e), kPostureCrouch);
    t.status = kTeamSurrendered;
    EXPECT_EQ(ChooseSoldierPosture(t, s, SOL_ACT_MOVE_FAST, tile, e), kPostureStand);
    t.status = kTeamInPlay;
    t.threatenedDirections = 0;
    // A suppressed soldier (above state 1) does not stand to walk.
    s.posture = kPostureStand;
    EXPECT_EQ(ChooseSoldierPosture(t, s, SOL_ACT_MOVE_AVG, tile, e), kPostureStand);
    s.suppression = 2;
    EXPECT_EQ(ChooseSoldierPosture(t, s, SOL_ACT_MOVE_AVG, tile, e), kPostureCrouch);
    s.suppression = 1;
    // A threatened team walks prone.
    t.threatenedDirections = 1;
    EXPECT_EQ(ChooseSoldierPosture(t, s, SOL_ACT_MOVE_AVG, tile, e), kPostureProne);
}

TEST(SoldierStepsTest, SuppressedSoldierMovesSlowly) {
    StepWorld w;
    BattleSoldier& s = w.Rifleman();
    s.suppression = 3;
    s.stepTargetTile = static_cast<int16_t>(Tile(3, 3));
    s.stepTargetElement = 7;  // two elements east
    ASSERT_TRUE(StartMoveStep(s, SOL_ACT_MOVE_FAST));
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_MOVE_SLOW);
    EXPECT_EQ(s.slots[kBodySlot].targetTile, Tile(3, 3));
    EXPECT_GT(s.slots[kBodySlot].duration, 0);
    EXPECT_EQ(s.keptStepTile, s.slots[kBodySlot].targetTile);
    EXPECT_EQ(s.keptStepElement, s.slots[kBodySlot].targetElement);
    EXPECT_EQ(s.lastTile, Tile(3, 3));
    EXPECT_EQ(s.lastElement, 5);
}

TEST(SoldierStepsTest, NeverBackOntoTheLastTwoPositions) {
    for (int seed = 1; seed <= 40; ++seed) {
        StepWorld w;
        SetRandomSeed(seed);
        BattleSoldier& s = w.Rifleman();
        s.stepTargetTile = static_cast<int16_t>(Tile(3, 3));
        s.stepTargetElement = 7;
        // Element 6 (straight east) and element 10 (south-east) were just left.
        s.lastTile = s.beforeTile = static_cast<int16_t>(Tile(3, 3));
        s.lastElement = 6;
        s.beforeElement = 10;
        ASSERT_TRUE(StartMoveStep(s, SOL_ACT_MOVE_AVG));
        EXPECT_EQ(s.keptStepTile, Tile(3, 3));
        EXPECT_NE(s.keptStepElement, 6);
        EXPECT_NE(s.keptStepElement, 10);
    }
}

TEST(SoldierStepsTest, Arrival) {
    StepWorld w;
    BattleTeam& t = w.Squad();
    BattleSoldier& s = w.Rifleman();
    s.stepTargetTile = s.tile;
    s.stepTargetElement = s.element;
    s.moveState = 2;
    // Standing on the target: the holding posture (prone, nothing threatens).
    s.posture = kPostureStand;
    ASSERT_TRUE(StartMoveStep(s, SOL_ACT_MOVE_AVG));
    EXPECT_EQ(s.moveState, 5);
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_PRONE);
    EXPECT_EQ(s.lastTile, s.tile);
    // Prone already: a turn to the team's facing.
    s.posture = kPostureProne;
    s.slots[kBodySlot].code = SOL_ACT_REST;
    s.facing = 0;
    ASSERT_TRUE(StartMoveStep(s, SOL_ACT_MOVE_AVG));
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_TURN);
    EXPECT_EQ(s.slots[kBodySlot].facing, 1);
    // Facing it: the waypoint index moves on and the body rests.
    s.facing = 2;
    s.slots[kBodySlot].code = SOL_ACT_TURN;
    t.waypointCount = 2;
    s.waypointIndex = 0;
    ASSERT_TRUE(StartMoveStep(s, SOL_ACT_MOVE_AVG));
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_REST);
    EXPECT_EQ(s.waypointIndex, 1);
    s.slots[kBodySlot].code = SOL_ACT_TURN;
    s.waypointIndex = 2;
    ASSERT_TRUE(StartMoveStep(s, SOL_ACT_MOVE_AVG));
    EXPECT_EQ(s.waypointIndex, 2);
}

TEST(SoldierStepsTest, FiveFailedSearches) {
    StepWorld w;
    BattleSoldier& s = w.Rifleman();
    // Walls on every element around element 5.
    for (int e : {0, 1, 2, 4, 6, 8, 9, 10}) w.f.map.SetElement(s.tile, e, maptest::kWall);
    w.f.map.Derive();
    s.stepTargetTile = static_cast<int16_t>(Tile(6, 3));
    s.stepTargetElement = 5;
    s.noProgress = 0;
    for (int i = 1; i <= 5; ++i) {
        EXPECT_FALSE(StartMoveStep(s, SOL_ACT_MOVE_AVG));
        EXPECT_EQ(s.noProgress, i);
        EXPECT_EQ(s.keptStepTile, -1);
    }
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_REST);
}

// The side detours' second leg goes to the centre (element 5) of the target
// tile, whatever element of it the step target is. On a 7 x 7 map with walls
// at element positions (18, 3) (element 14 of tile 4) and (17, 4), a soldier
// on tile 2 heading east (direction 2) for tile 4: the clockwise detour over
// tile 10 is open for every target element, the counter-clockwise one (off
// the map) never.
TEST(SoldierStepsTest, SideDetoursLeadToTheTargetTilesCentre) {
    maptest::MapTestSupport m(7, 7);
    m.SetAt(18, 3, maptest::kWall);
    m.SetAt(17, 4, maptest::kWall);
    m.Derive();
    for (int targetElement : {14, 5, 0, 15}) {
        bool clockwise = false, counter = true;
        ProbeSideDetours(2, 5, 4, targetElement, 2, &clockwise, &counter);
        EXPECT_TRUE(clockwise) << targetElement;
        EXPECT_FALSE(counter) << targetElement;
    }
}

}  // namespace
