// Captivity, flight and the morale states: the deployment centre a flight or
// a prisoner column heads for, the split-off fleer, the weapons dropped by
// load, surrender to a near enemy, prisoners led off, freed and recaptured,
// stunned soldiers, a charge that lost its target, the withdrawing route and
// the withdrawing and cowering weapon slot.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "../../BattleFixture.h"
#include "../../sim/DrawSeeds.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/soldier/SoldierAI.h"
#include "battle/ai/soldier/SoldierMorale.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/RecordingUnitHooks.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"

namespace {

using battletest::BattleFixture;

constexpr int W = 12;
int Tile(int x, int y) { return y * W + x; }

// Side 0: engineers (4 men) at (2, 2) and a rifle squad (5 men) at (6, 2);
// side 1: a rifle squad at (2, 9). Deployment rectangles: side 0 columns
// 1..4, rows 2..7 (centre (2, 4)); side 1 columns 7..10, rows 8..11
// (centre (8, 9)).
struct MoraleWorld {
    BattleFixture f;
    MoraleWorld() {
        f.AddTeam(0, battletest::kTEngineers);
        f.AddTeam(0, battletest::kTRifleSquad);
        f.AddTeam(1, battletest::kTRifleSquad);
        f.Build();
        f.Place(0, 0, Tile(2, 2));
        f.Place(0, 1, Tile(6, 2));
        f.Place(1, 0, Tile(2, 9));
        f.units.battle.setupPhase = false;
        f.SetDeployRectangle(0, 1, 4, 2, 7);
        f.SetDeployRectangle(1, 7, 10, 8, 11);
        ResetContactGrid();
    }
    BattleTeam& Engineers() { return f.Team(0, 0); }
    BattleTeam& Squad() { return f.Team(0, 1); }
    BattleTeam& Enemy() { return f.Team(1, 0); }
    void Move(BattleTeam& team, int tile) {
        RemoveTeamFromMap(team);
        PlaceTeamAt(&team, tile, 5, false);
    }
    // The flight and prisoner routes are the command layer's
    // (RouteTeamToTile): with no route planner installed one leg straight to
    // the tile asked, waypoint 0 the team's own place. RoutedTo gives the
    // tile of such a route, -1 when the team has none (or its waypoint 0 was
    // marked since with MarkRoute, a tile no team stands on).
    static constexpr int kMark = 11 * W + 11;
    static void MarkRoute(BattleTeam& team) { team.waypoints[0].tile = kMark; }
    static int RoutedTo(const BattleTeam& team) {
        if (team.waypoints[0].tile == kMark || team.waypoints[0].tile != team.tile || team.waypointCount != 1) return -1;
        return team.waypoints[1].tile;
    }
};

TEST(SoldierMoraleTest, TheDeploymentCentreIsTheRectanglesMiddleTileClampedIntoTheMap) {
    MoraleWorld w;
    EXPECT_EQ(DeploymentCentreTile(0), Tile(2, 4));   // 1 + 3 / 2, 2 + 5 / 2
    EXPECT_EQ(DeploymentCentreTile(1), Tile(8, 9));   // 7 + 3 / 2, 8 + 3 / 2
    w.f.SetDeployRectangle(1, 10, 20, 3, 3);          // centre column 15: clamped to 11
    EXPECT_EQ(DeploymentCentreTile(1), Tile(11, 3));
    w.f.SetDeployRectangle(1, -5, -1, -4, -2);        // (-3, -3): clamped to (0, 0)
    EXPECT_EQ(DeploymentCentreTile(1), 0);
    EXPECT_EQ(DeploymentCentreTile(2), -1);
}

TEST(SoldierMoraleTest, AFleeingSoldierSplitsOffAndRunsForTheDeploymentCentre) {
    MoraleWorld w;
    BattleTeam& team = w.Engineers();
    ASSERT_EQ(team.memberCount, 4);
    BattleSoldier& s = w.f.Member(0, 0, 1);
    s.moraleState = 1;
    s.moveState = 1;
    EXPECT_TRUE(RetreatToOwnEdge(s));
    BattleTeam* alone = SoldierTeam(s);
    ASSERT_NE(alone, &team);
    EXPECT_EQ(alone->memberCount, 1);
    EXPECT_EQ(alone->originTeam, team.id);
    EXPECT_EQ(team.memberCount, 3);
    EXPECT_NE(alone->flags & kTeamFlightPlanned, 0u);
    EXPECT_EQ(alone->destTile, Tile(2, 4));
    EXPECT_EQ(w.RoutedTo(*alone), Tile(2, 4));
    EXPECT_EQ(s.moveState, 2);
    EXPECT_EQ(s.suppression, 1);
    // A planned flight is not planned again.
    w.MarkRoute(*alone);
    RetreatToOwnEdge(s);
    EXPECT_EQ(w.RoutedTo(*alone), -1);
}

// The route as the command layer fills it: waypoint 0 the team's place,
// 1..count the route's points, the members at index 1. A fleer heads for the
// point at its index, the last one (index count) included: a one-point route
// (the planner found none) leads straight to the deployment centre, and a
// soldier past the first of two points heads for the second.
TEST(SoldierMoraleTest, AFleerHeadsForTheLastPointOfItsRoute) {
    struct Case {
        bool found;
        int index;
    } cases[] = {{false, 1}, {true, 2}};
    for (const Case& c : cases) {
        MoraleWorld w;
        BattleTeam& team = w.Squad();
        team.orderedCommand.kind = kCommandFlee;  // the team flees as a whole: no split
        const std::vector<RouteStep> route = {{Tile(4, 3), 5}, {Tile(2, 4), 5}};
        FillTeamRoute(team, Tile(2, 4), c.found, route);
        ASSERT_EQ(team.waypointCount, c.found ? 2 : 1);
        w.MarkRoute(team);
        team.flags |= kTeamFlightPlanned;
        team.destTile = static_cast<int16_t>(Tile(2, 4));
        BattleSoldier& s = w.f.Member(0, 1, 1);
        s.waypointIndex = static_cast<int16_t>(c.index);
        s.moveState = 1;
        EXPECT_TRUE(RetreatToOwnEdge(s));
        EXPECT_EQ(s.stepTargetTile, Tile(2, 4)) << "route found " << c.found;
        EXPECT_EQ(s.stepTargetElement, 5);
        EXPECT_NE(team.flags & kTeamFlightPlanned, 0u);  // not planned again
        EXPECT_EQ(team.waypoints[0].tile, MoraleWorld::kMark);
        EXPECT_EQ(team.waypointCount, c.found ? 2 : 1);
    }
}

TEST(SoldierMoraleTest, ATeamFleeingAsAWholeDoesNotSplit) {
    MoraleWorld w;
    BattleTeam& team = w.Engineers();
    team.orderedCommand.kind = kCommandFlee;
    BattleSoldier& s = w.f.Member(0, 0, 1);
    s.moraleState = 1;
    RetreatToOwnEdge(s);
    EXPECT_EQ(SoldierTeam(s), &team);
    EXPECT_EQ(team.memberCount, 4);
    EXPECT_EQ(w.RoutedTo(team), Tile(2, 4));
}

TEST(SoldierMoraleTest, AFleerDropsWeaponsWhileThreeTimesItsLoadExceedsItsCondition) {
    struct Case {
        const char* name;
        int load, baseLoad;
        bool slot0, slot3;  // still carried afterwards
    } cases[] = {
        {"297 < 300", 99, 0, true, true},
        {"303 > 300, light once slot 0 is gone", 101, 0, false, true},
        {"303 > 300, still heavy", 101, 101, false, false},
    };
    for (const Case& c : cases) {
        MoraleWorld w;
        BattleTeam& team = w.Engineers();
        team.orderedCommand.kind = kCommandFlee;  // no split
        BattleSoldier& s = w.f.Member(0, 0, 1);
        ASSERT_NE(s.weapons[0], -1);
        ASSERT_NE(s.weapons[3], -1);
        s.moveState = 2;
        s.data.attributeA = 300;
        s.baseLoad = static_cast<int16_t>(c.baseLoad);
        s.load[0] = s.load[1] = static_cast<int16_t>(c.load);
        s.slots[kWeaponActionSlot].code = SOL_ACT_FIRE;
        RetreatToOwnEdge(s);
        EXPECT_EQ(s.weapons[0] != -1, c.slot0) << c.name;
        EXPECT_EQ(s.weapons[3] != -1, c.slot3) << c.name;
        EXPECT_EQ(s.slots[kWeaponActionSlot].code, c.slot0 ? SOL_ACT_FIRE : SOL_ACT_REST) << c.name;
    }
}

TEST(SoldierMoraleTest, ASplitOffFleerKeepsItsMainWeaponAndTheOriginTeamRepicksRoles) {
    MoraleWorld w;
    BattleSoldier& s = w.f.Member(0, 0, 1);
    s.moveState = 2;
    s.data.attributeA = 300;
    s.baseLoad = 101;
    s.load[0] = s.load[1] = 101;
    RetreatToOwnEdge(s);
    ASSERT_NE(SoldierTeam(s), &w.Engineers());
    EXPECT_NE(s.weapons[0], -1);
    EXPECT_EQ(s.weapons[3], -1);
}

TEST(SoldierMoraleTest, AFleerSurrendersToTheFirstEnemyTeamWithin15WhenTheNearestKnownEnemyIsBelow20) {
    struct Case {
        int enemyX;        // enemy at (enemyX, 2); the fleer's team at (2, 2)
        int knownDistance; // the contact row's distance to the nearest enemy
        int enemyReaction;
        bool surrenders;
    } cases[] = {{3, 8, 0, true}, {3, 20, 0, false}, {3, 8, 2, false}, {6, 8, 0, false}};
    for (const Case& c : cases) {
        MoraleWorld w;
        BattleTeam& team = w.Engineers();
        w.Move(w.Squad(), Tile(9, 5));
        w.Move(w.Enemy(), Tile(c.enemyX, 2));
        SetTeamSuppressionLevel(&w.Enemy(), c.enemyReaction);
        team.orderedCommand.kind = kCommandFlee;
        SideContacts& row = CurrentBattleState().contact.sides[0];
        row.rows[static_cast<size_t>(team.id)].nearest = 0;
        row.entries[static_cast<size_t>(team.id * row.columns)].distance = static_cast<int16_t>(c.knownDistance);
        BattleSoldier& s = w.f.Member(0, 0, 1);
        RetreatToOwnEdge(s);
        EXPECT_EQ(s.kind == kKindSurrendered, c.surrenders) << "enemy x " << c.enemyX << " known " << c.knownDistance;
        if (c.surrenders) {
            EXPECT_EQ(s.lastTargetTeam, w.Enemy().id);
        }
    }
}

// A surrendered soldier of a one-man team of side 0 at `tile`, its team
// under the ordered command, its captor the enemy squad (or none).
BattleSoldier& MakeCaptive(MoraleWorld& w, int tile, int orderedCommand, int captor) {
    BattleSoldier& s = w.f.Member(0, 0, 1);
    BattleTeam* alone = DetachSoldierAsTeam(w.Engineers(), s);
    EXPECT_NE(alone, nullptr);
    w.Move(*alone, tile);
    alone->status = kTeamInPlay;
    alone->orderedCommand.kind = orderedCommand;
    s.kind = kKindSurrendered;
    s.lastTargetTeam = static_cast<int16_t>(captor);
    return s;
}

TEST(SoldierMoraleTest, PrisonersWalkStandingAtAverageSpeedShowingSurrender) {
    MoraleWorld w;
    w.Move(w.Enemy(), Tile(5, 5));  // the captor, within 40
    BattleSoldier& s = MakeCaptive(w, Tile(5, 6), kCommandLedOff, w.Enemy().id);
    BattleTeam& team = *SoldierTeam(s);
    team.waypointCount = 2;
    team.waypoints[0] = {static_cast<int16_t>(Tile(6, 8)), 5, 0};
    team.waypoints[1] = {static_cast<int16_t>(Tile(8, 9)), 5, 0};
    s.waypointIndex = 0;
    s.posture = 0;
    s.facing = static_cast<uint8_t>(DirectionBetween(s.tile, s.element, Tile(6, 8), 5));  // no turn first
    EXPECT_TRUE(RunCaptiveBehaviour(s, kBodySlot));
    EXPECT_EQ(s.lastTargetTeam, w.Enemy().id);
    EXPECT_EQ(s.stepTargetTile, Tile(6, 8));
    EXPECT_EQ(s.posture, 2);
    EXPECT_EQ(s.moveState, 2);
    EXPECT_EQ(s.moraleState, 3);
    EXPECT_EQ(s.suppression, 4);
    // The step is asked at MOVE_AVG; the step rules move a soldier at
    // suppression 3 or more at MOVE_SLOW whatever was asked.
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_MOVE_SLOW);
    EXPECT_EQ(team.status, kTeamSurrendered);
    // The column keeps its route.
    EXPECT_EQ(team.waypointCount, 2);
    EXPECT_EQ(team.waypoints[0].tile, Tile(6, 8));
    EXPECT_TRUE(RunCaptiveBehaviour(s, kWeaponActionSlot));
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_SURRENDER);
    // At the route's end the column is routed on to the captor's deployment centre.
    s.waypointIndex = 2;
    RunCaptiveBehaviour(s, kBodySlot);
    EXPECT_EQ(w.RoutedTo(team), Tile(8, 9));
    EXPECT_EQ(team.orderedCommand.kind, kCommandLedOff);
    EXPECT_EQ(s.stepDistance, 9999);
}

TEST(SoldierMoraleTest, APrisonerWhoseCaptorIsFarIsFreedByAnOwnTeamWithin20AndRunsHome) {
    MoraleWorld w;
    // The captor at (2, 9), far beyond 40; the own squad at (9, 5), 16 away.
    w.Move(w.Squad(), Tile(9, 5));
    BattleSoldier& s = MakeCaptive(w, Tile(9, 3), kCommandLedOff, w.Enemy().id);
    BattleTeam& team = *SoldierTeam(s);
    EXPECT_TRUE(RunCaptiveBehaviour(s, kBodySlot));
    EXPECT_EQ(s.lastTargetTeam, -1);
    EXPECT_EQ(team.orderedCommand.kind, kCommandFlee);
    EXPECT_EQ(w.RoutedTo(team), Tile(2, 4));
    EXPECT_EQ(s.moraleState, 1);
    EXPECT_EQ(s.posture, 2);
    EXPECT_NE(team.status, kTeamSurrendered);
}

TEST(SoldierMoraleTest, APrisonerWithoutARescuerStaysWithItsCaptor) {
    MoraleWorld w;
    // The captor far, the own squad 3 tiles away (24): nobody frees it.
    BattleSoldier& s = MakeCaptive(w, Tile(9, 3), kCommandLedOff, w.Enemy().id);
    w.Move(w.Squad(), Tile(9, 6));
    RunCaptiveBehaviour(s, kBodySlot);
    EXPECT_EQ(s.lastTargetTeam, w.Enemy().id);
    EXPECT_EQ(SoldierTeam(s)->orderedCommand.kind, kCommandLedOff);
}

TEST(SoldierMoraleTest, ASurrenderedTeamInACellItsSideHoldsIsNeverClaimed) {
    for (const bool held : {true, false}) {
        MoraleWorld w;
        w.Move(w.Enemy(), Tile(5, 9));  // 16 from the captive: within 40
        BattleSoldier& s = MakeCaptive(w, Tile(5, 7), kCommandFlee, -1);
        ControlCell* cell = ControlCellOfTile(Tile(5, 7));
        ASSERT_NE(cell, nullptr);
        cell->sideFlag[0] = held ? 1 : 0;
        cell->sideFlag[1] = 0;
        RunCaptiveBehaviour(s, kBodySlot);
        BattleTeam& team = *SoldierTeam(s);
        if (held) {
            EXPECT_EQ(s.lastTargetTeam, -1);
            EXPECT_EQ(team.orderedCommand.kind, kCommandFlee);
        } else {
            EXPECT_EQ(s.lastTargetTeam, w.Enemy().id);
            EXPECT_EQ(team.orderedCommand.kind, kCommandLedOff);
            EXPECT_EQ(w.RoutedTo(team), Tile(8, 9));
        }
    }
}

TEST(SoldierMoraleTest, OnlyKinds6And8AreCaptives) {
    MoraleWorld w;
    BattleSoldier& s = w.f.Member(0, 0, 1);
    EXPECT_FALSE(RunCaptiveBehaviour(s, kBodySlot));
    s.kind = kKindPrisoner;
    s.slots[kBodySlot].code = SOL_ACT_MOVE_AVG;
    EXPECT_TRUE(RunCaptiveBehaviour(s, kBodySlot));
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_REST);
}

TEST(SoldierMoraleTest, StunnedSoldiers) {
    struct Case {
        const char* name;
        bool burning;
        int element;   // of the soldier's tile
        int posture;
        int slot;
        int health, code;  // afterwards
    } cases[] = {
        {"burning building", true, maptest::kOpen, 0, kBodySlot, kHealthKilled, -1},
        {"open ground, standing", false, maptest::kOpen, 2, kBodySlot, kHealthFit, SOL_ACT_PRONE},
        {"prone", false, maptest::kOpen, 0, kBodySlot, kHealthFit, SOL_ACT_REST},
        {"weapon slot", false, maptest::kOpen, 2, kWeaponActionSlot, kHealthFit, SOL_ACT_REST},
        {"no room to lie down", false, maptest::kNoProne, 1, kBodySlot, kHealthKilled, -1},
    };
    for (const Case& c : cases) {
        MoraleWorld w;
        BattleSoldier& s = w.f.Member(0, 1, 1);
        if (c.burning) MapTileAt(s.tile).flags |= kTileBuildingBurns;
        w.f.map.FillTile(s.tile, c.element);
        s.suppression = 5;
        s.posture = static_cast<uint8_t>(c.posture);
        s.slots[c.slot].code = SOL_ACT_AIM;
        EXPECT_TRUE(RunMoraleBehaviour(s, c.slot)) << c.name;
        EXPECT_EQ(s.health, c.health) << c.name;
        if (c.code != -1) {
            EXPECT_EQ(s.slots[c.slot].code, c.code) << c.name;
        }
    }
}

TEST(SoldierMoraleTest, AChargeWithoutATargetEndsInState6AndFallsThrough) {
    MoraleWorld w;
    w.Enemy().status = kTeamEliminated;
    BattleTeam& team = w.Squad();
    team.detachFlags = 0x15;
    BattleSoldier& s = w.f.Member(0, 1, 1);
    s.moraleState = 7;
    EXPECT_FALSE(RunMoraleBehaviour(s, kBodySlot));
    EXPECT_EQ(s.moraleState, 6);
    EXPECT_EQ(team.detachFlags, 0x10u);
}

TEST(SoldierMoraleTest, WithdrawingAndCoweringWeaponSlots) {
    MoraleWorld w;
    BattleSoldier& s = w.f.Member(0, 1, 1);
    s.slots[kWeaponActionSlot].code = SOL_ACT_AIM;
    s.moraleState = 3;
    EXPECT_TRUE(RunMoraleBehaviour(s, kWeaponActionSlot));
    EXPECT_EQ(s.statusCode, 15);
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_REST);
    // Cowering alone: status 15, and the weapon AI runs.
    s.moraleState = 4;
    s.suppression = 4;
    s.statusCode = 0;
    EXPECT_FALSE(RunMoraleBehaviour(s, kWeaponActionSlot));
    EXPECT_EQ(s.statusCode, 15);
    // A panicking soldier's weapon slot rests; a fleeing one's too.
    for (int morale : {2, 1}) {
        s.suppression = 1;
        s.moraleState = static_cast<uint8_t>(morale);
        s.slots[kWeaponActionSlot].code = SOL_ACT_AIM;
        w.Squad().waypointCount = 1;
        w.Squad().waypointIndex = 0;
        w.Squad().waypoints[0].tile = static_cast<int16_t>(Tile(11, 2));  // east, away from home (west)
        EXPECT_TRUE(RunMoraleBehaviour(s, kWeaponActionSlot)) << morale;
        EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_REST) << morale;
    }
    // A normal soldier: nothing.
    s.moraleState = 4;
    EXPECT_FALSE(RunMoraleBehaviour(s, kWeaponActionSlot));
}

TEST(SoldierMoraleTest, TheRouteWithdrawsTowardTheHomeEdge) {
    MoraleWorld w;
    BattleTeam& team = w.Squad();  // side 0 at column 6, home west (6)
    team.waypointIndex = 0;
    team.waypointCount = 0;
    team.aiOrder.tile = 10;
    team.orderedCommand.tile = 11;
    EXPECT_FALSE(IsRouteWithdrawing(team));   // no route, a new AI order
    team.orderedCommand.tile = 10;
    EXPECT_TRUE(IsRouteWithdrawing(team));    // no route: done
    team.waypointCount = 2;
    team.waypoints[0].tile = static_cast<int16_t>(Tile(3, 2));
    team.waypoints[1].tile = static_cast<int16_t>(Tile(8, 2));  // 6 < 8 - 2 is false
    EXPECT_TRUE(IsRouteWithdrawing(team));
    team.waypoints[1].tile = static_cast<int16_t>(Tile(9, 2));  // 6 < 9 - 2
    EXPECT_FALSE(IsRouteWithdrawing(team));
    team.waypointIndex = 2;
    EXPECT_TRUE(IsRouteWithdrawing(team));
    // The route's last point (index count) counts: a route that turns back
    // east only at its end is an advance.
    team.waypointIndex = 0;
    team.waypoints[0].tile = static_cast<int16_t>(Tile(5, 2));
    team.waypoints[1].tile = static_cast<int16_t>(Tile(3, 2));
    team.waypoints[2].tile = static_cast<int16_t>(Tile(9, 2));  // 6 < 9 - 2
    EXPECT_FALSE(IsRouteWithdrawing(team));
    team.waypoints[2].tile = static_cast<int16_t>(Tile(8, 2));  // 6 < 8 - 2 is false
    EXPECT_TRUE(IsRouteWithdrawing(team));
    // Side 1 comes from the east (2): a waypoint west of column - 2 is an advance.
    BattleTeam& enemy = w.Enemy();  // column 2
    enemy.waypointIndex = 0;
    enemy.waypointCount = 1;
    enemy.waypoints[0].tile = static_cast<int16_t>(Tile(0, 9));  // 0 + 2 < 2 is false
    EXPECT_TRUE(IsRouteWithdrawing(enemy));
    w.Move(enemy, Tile(3, 9));  // 0 + 2 < 3
    EXPECT_FALSE(IsRouteWithdrawing(enemy));
}

}  // namespace
