// Placing teams and issuing their orders, and placement during the
// line-of-sight cache build.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/map/TileQueries.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"

using namespace battletest;

TEST(TeamPlacementTest, TilesOffTheMapAreRefused) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    BattleTeam& t = f.Team(0, 0);
    EXPECT_EQ(PlaceTeamAt(&t, -1, 5, false), -1);
    // The map is 12 by 12, so tiles run from 0 to 143 and 144 is the first one past the end.
    EXPECT_EQ(PlaceTeamAt(&t, 12 * 12, 5, false), -1);
    EXPECT_EQ(PlaceTeamAt(nullptr, 5, 5, false), -1);
    EXPECT_EQ(t.destTile, 0);  // nothing changed
}

TEST(TeamPlacementTest, PlacedTeamsStandOnTheMapWithTheirOrder) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    BattleTeam& t = f.Team(0, 0);
    t.orderedCommand.serial = 7;
    t.aiOrder.serial = 9;
    ASSERT_EQ(f.Place(0, 0, 5 * 12 + 5), 1);
    for (int k = 0; k < 5; ++k) {
        const BattleSoldier& s = f.Member(0, 0, k);
        EXPECT_EQ(s.tile, 5 * 12 + 5) << k;  // a free element of the tile each
        EXPECT_EQ(CountElementOccupants(s.tile, s.element, false), 1) << k;
    }
    // Placing a team also gives it an order: kind 4, written to both the current and the AI order.
    EXPECT_EQ(t.currentOrder.kind, 4);
    EXPECT_EQ(t.aiOrder.kind, 4);
    // The destination follows the team to its new tile, so a placed team has no leftover march to
    // make.
    EXPECT_EQ(t.destTile, t.tile);
    EXPECT_EQ(t.currentOrder.serial, 9u + 1u);  // the larger of the ordered command's and the AI order's, plus 1
}

TEST(TeamPlacementTest, ATeamThatFindsNoRoomGoesBack) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    ASSERT_EQ(f.Place(0, 0, 0), 1);
    const int before = f.Team(0, 0).tile;
    // Nothing within five tiles of the far corner can be stood on.
    for (int y = 5; y < 12; ++y)
        for (int x = 5; x < 12; ++x) f.map.FillTile(y * 12 + x, maptest::kWater);
    // The terrain was changed tile by tile, so the map's derived data has to be worked out again
    // before the placement reads it.
    f.map.Derive();
    // A deployment drag lifts the team off before placing it.
    EXPECT_EQ(ViewHooks().UpdateTeamAfterMove(f.Team(0, 0), 11 * 12 + 11, 5), 0);
    EXPECT_EQ(f.Member(0, 0, 0).tile, before);
    // Exactly 1 matters here: 0 would mean the lifted soldier's mark was not put back, 2 that it
    // was set twice.
    EXPECT_EQ(CountElementOccupants(f.Member(0, 0, 0).tile, f.Member(0, 0, 0).element, false), 1);
}

TEST(TeamPlacementTest, ClassThreeTeamsTakeOnlyForcedOrders) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    f.Place(0, 0, 5 * 12 + 5);
    BattleTeam& t = f.Team(0, 0);
    t.teamClass = 3;
    t.waypointIndex = 4;
    f.Member(0, 0, 1).waypointIndex = 6;
    const TeamOrder before = t.currentOrder;
    // The fifth argument after the order kind is the forced flag. Without it the order is refused
    // as a whole, and the route positions of team and soldier stay as they were.
    IssueTeamOrder(t, 7, 5 * 12 + 8, 5, nullptr, false, false);
    EXPECT_EQ(t.currentOrder.kind, before.kind);
    EXPECT_EQ(t.waypointIndex, 4);
    EXPECT_EQ(f.Member(0, 0, 1).waypointIndex, 6);
    IssueTeamOrder(t, 7, 5 * 12 + 8, 5, nullptr, true, false);
    EXPECT_EQ(t.currentOrder.kind, 7);
    EXPECT_EQ(t.waypointIndex, 0);
    // An accepted order restarts the route, with the team's index at 0 but the soldier's at 1.
    EXPECT_EQ(f.Member(0, 0, 1).waypointIndex, 1);
}

TEST(TeamPlacementTest, AnOrderAtAFriendStandsTheTeamWhereItIs) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(0, kTMGTeam);
    f.Build();
    f.Place(0, 0, 5 * 12 + 5);
    f.Place(0, 1, 8 * 12 + 8);
    BattleTeam& t = f.Team(0, 0);
    // The target is on the team's own side and the tile is -1. The order becomes kind 11 on the
    // team's own tile, so neither the friend nor the invalid tile is stored, and both true flags
    // are dropped.
    IssueTeamOrder(t, 6, -1, 5, &f.Team(0, 1), true, true);
    EXPECT_EQ(t.currentOrder.kind, 11);
    EXPECT_EQ(t.currentOrder.tile, t.tile);
    EXPECT_EQ(t.currentOrder.targetTeam, -1);
    EXPECT_EQ(t.forcedOrder, 0);
    EXPECT_EQ(t.currentOrder.flag, 0);
}

TEST(TeamPlacementTest, LeavingTheVehicleWaitsForTheBattle) {
    BattleFixture f;
    f.AddTeam(0, kTHalftrack);
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    f.Place(0, 0, 5 * 12 + 5);
    f.Place(0, 1, 8 * 12 + 5);
    ASSERT_TRUE(BoardTeamOnto(f.Team(0, 1), f.Team(0, 0)));
    // The order goes to the carrying half-track, but its effect is read from the squad riding on
    // it. Only the clock differs between the two identical orders.
    IssueTeamOrder(f.Team(0, 0), 20, 5 * 12 + 5, 5, nullptr, false, false);
    EXPECT_EQ(f.Team(0, 1).carried, 1);  // clock 0: deployment
    CurrentBattleUnits().battle.clock = 10;
    IssueTeamOrder(f.Team(0, 0), 20, 5 * 12 + 5, 5, nullptr, false, false);
    EXPECT_EQ(f.Team(0, 1).carried, 0);
}

TEST(TeamPlacementTest, TheCacheBuildPlacesWithoutMarksAggregatesOrOrders) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(0, kTTank);
    f.Build();
    BattleTeam& squad = f.Team(0, 0);
    BattleTeam& tank = f.Team(0, 1);
    const TeamOrder order = squad.currentOrder;
    squad.memberCount = 99;  // would be recomputed by the aggregates
    // Entries logged by the build are removed, so the empty log at the end speaks for the two
    // placements alone.
    f.hooks.log.clear();
    {
        // The rebuild mode lasts as long as this object, so both placements must stay inside the
        // block. The checks after it run in normal mode.
        CacheRebuildScope rebuild;
        EXPECT_EQ(PlaceTeamAt(&squad, 5 * 12 + 5, 5, false), 1);
        EXPECT_EQ(PlaceTeamAt(&tank, 8 * 12 + 8, 5, false), 1);
    }
    EXPECT_EQ(squad.memberCount, 99);
    EXPECT_EQ(squad.currentOrder.kind, order.kind);
    EXPECT_EQ(f.Member(0, 0, 0).tile, 5 * 12 + 5);
    EXPECT_EQ(f.VehicleOf(0, 1).tile, 8 * 12 + 8);
    // Soldiers and vehicle have moved, yet no tile may count them. The soldier count is stored in
    // two parts, and joining them with OR checks both at once.
    for (const MapTile& t : f.map.map.tiles) {
        EXPECT_EQ(t.soldierCountLow | t.soldierCountHigh, 0);
        EXPECT_EQ(t.vehicleMask, 0);
    }
    EXPECT_TRUE(f.hooks.log.empty());
}
