// Order constructors: the route-kind table, argument ranges, waypoint
// blocks, default facing, the smoke orders and the small shared queries.
#include <gtest/gtest.h>

#include "../OrderWorld.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/routing/TileLists.h"

using namespace ordertest;

TEST(OrderConstructorsTest, RouteKindTable) {
    struct Case {
        int mobility, modeB, routeKind, arrival;
    };
    const Case cases[] = {
        {0, 0, 1, 11}, {0, 1, 3, 11}, {0, 3, 3, 11}, {0, 2, 4, 13},
        {1, 0, 0, 11}, {3, 1, 1, 11}, {5, 3, 1, 11}, {2, 2, 2, 11},
    };
    for (const Case& c : cases) {
        int kind = -9, arrival = -9;
        ASSERT_TRUE(MoveRouteKinds(c.mobility, c.modeB, &kind, &arrival));
        EXPECT_EQ(kind, c.routeKind) << c.mobility << "/" << c.modeB;
        EXPECT_EQ(arrival, c.arrival) << c.mobility << "/" << c.modeB;
    }
    int kind = 0, arrival = 0;
    EXPECT_FALSE(MoveRouteKinds(0, 4, &kind, &arrival));
}

TEST(OrderConstructorsTest, MoveOrderRanges) {
    OrderWorld w;
    ASSERT_EQ(w.rifle->mobilityClass, 0);
    auto sneak = MoveOrder(w.rifle, 1, 2, 0, 255, 1, 2, 7);
    ASSERT_NE(sneak, nullptr);
    EXPECT_EQ(sneak->routeKind, 4);     // the argument is only range-checked
    EXPECT_EQ(sneak->arrivalKind, 13);
    EXPECT_EQ(sneak->modeA, 3);
    EXPECT_EQ(sneak->modeB, 2);
    EXPECT_TRUE(sneak->orderFlags & kOrderFinalLeg);
    EXPECT_EQ(sneak->goal.cellColumn, 1);
    EXPECT_EQ(sneak->goal.cellRow, 2);
    EXPECT_EQ(sneak->goal.subPosition, -1);
    EXPECT_EQ(sneak->goal.element, 7);
    EXPECT_EQ(sneak->aimPoint.tileIndex, sneak->goal.tileIndex);
    ASSERT_GT(w.tank->mobilityClass, 0);
    auto tankSneak = MoveOrder(w.tank, 1, 2, -2, 3, 0, 2, 5);
    ASSERT_NE(tankSneak, nullptr);
    EXPECT_EQ(tankSneak->routeKind, 2);
    EXPECT_EQ(tankSneak->arrivalKind, 11);
    EXPECT_EQ(MoveOrder(w.rifle, 1, 2, 5, 255, 3, 1, 5), nullptr);
    EXPECT_EQ(MoveOrder(w.rifle, 1, 2, -1, 255, 3, 1, 5), nullptr);
    EXPECT_EQ(MoveOrder(w.rifle, 1, 2, 2, 255, 4, 1, 5), nullptr);
    EXPECT_EQ(MoveOrder(w.rifle, 1, 2, 2, 255, 3, -1, 5), nullptr);
    auto with = MoveWithTeamOrder(w.rifle, 1, 1, 2, 0, 3, 1, 5, w.tank);
    ASSERT_NE(with, nullptr);
    EXPECT_EQ(with->type, 3);
    EXPECT_EQ(with->targetTeam, w.tank);
}

TEST(OrderConstructorsTest, WaypointBlocks) {
    OrderWorld w;
    PixelPoint points[21];
    EXPECT_EQ(MoveAlongWaypointsOrder(w.rifle, 2, 3, 1, points, 0), nullptr);
    EXPECT_EQ(MoveAlongWaypointsOrder(w.rifle, 2, 3, 1, points, 21), nullptr);
    points[0] = {-40, 100};   // tile (0, 1), element row 2, column 0
    points[1] = {5000, 70};   // beyond the right edge: the last tile column
    points[2] = {330, 200};   // tile (5, 3), element (200/16 % 4 = 0) x 4 + (330/16 % 4 = 0)
    auto o = MoveAlongWaypointsOrder(w.rifle, 2, 3, 1, points, 3);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->waypointChain.size(), 3u);
    EXPECT_EQ(o->waypointChain[0].tileX, 0);
    EXPECT_EQ(o->waypointChain[0].tileY, 1);
    EXPECT_EQ(o->waypointChain[0].element, 8);
    EXPECT_EQ(o->waypointChain[1].tileX, 11);
    EXPECT_EQ(o->waypointChain[1].element, 0);
    EXPECT_EQ(o->waypointChain[2].tileX, 5);
    EXPECT_EQ(o->waypointChain[2].tileY, 3);
    EXPECT_EQ(o->waypointChain[2].element, 0);
    EXPECT_EQ(o->goal.tileIndex, o->waypointChain[2].tileIndex);
}

TEST(OrderConstructorsTest, FacingArguments) {
    OrderWorld w;
    w.rifle->facing = 6;  // a player's team: its facing value is its default
    EXPECT_EQ(HaltOrder(w.rifle, 8, 0, 1)->facing, 6);
    EXPECT_EQ(HaltOrder(w.rifle, 3, 0, 1)->facing, 3);
    EXPECT_EQ(HaltOrder(w.rifle, 3, 0, 1)->autoFlag(), 0);
    EXPECT_EQ(DefendOrder(w.rifle, 200, 1, 1)->facing, 6);
    EXPECT_TRUE(DefendOrder(w.rifle, 2, 1, 1)->orderFlags & kOrderFacingGiven);
    EXPECT_FALSE(DefendOrder(w.rifle, 2, 0, 1)->orderFlags & kOrderFacingGiven);
    EXPECT_EQ(MakeWaitOrder(w.rifle, 0, 9)->facing, 6);
    EXPECT_EQ(MakeWaitOrder(w.rifle, 0, 9)->duration, 3000);
    EXPECT_EQ(MakeWaitOrder(w.rifle, 4, 1)->duration, 4);
}

TEST(OrderConstructorsTest, DefaultFacing) {
    OrderWorld w;
    // A player's team: its unset facing (254) counts.
    EXPECT_EQ(DefaultTeamFacing(w.rifle), 254);
    // A computer's team in the middle of the map with no placed or marker
    // enemies: its side's default.
    w.tank->controller = 0;
    w.tank->position.SetTileCoords(5, 5, 5, nullptr);
    EXPECT_EQ(DefaultTeamFacing(w.tank), 255);
    CurrentBattleAI().sides[0].mainDirection = 3;
    EXPECT_EQ(DefaultTeamFacing(w.tank), 3);
    // A placed enemy due south: the arc 165..195, octant 4.
    w.enemy->position.SetTileCoords(5, 10, 5, nullptr);
    w.enemy->flagsA |= kCmdPlaced;
    EXPECT_EQ(DefaultTeamFacing(w.tank), 4);
    // A marker due north: a new team stands first in the list, so its arc
    // (345..15) starts, and the enemy due south would widen it to 180 degrees
    // or more: not kept.
    MapPosition north;
    north.SetTileCoords(5, 0, 5, nullptr);
    ASSERT_NE(CreateCommandTeam("marker", 1, &north, nullptr, 0, 1, 0), nullptr);
    EXPECT_EQ(DefaultTeamFacing(w.tank), 0);
    // A marker to the east instead starts the arc 75..105 and the enemy due
    // south widens it to 75..180: the middle 127 is octant 3.
    FreeCommandTeam(12, CommandTeamsOf().global.front().get());
    MapPosition east;
    east.SetTileCoords(11, 5, 5, nullptr);
    ASSERT_NE(CreateCommandTeam("marker", 1, &east, nullptr, 0, 1, 0), nullptr);
    EXPECT_EQ(DefaultTeamFacing(w.tank), 3);
    // A team of another side value gives none.
    EXPECT_EQ(DefaultTeamFacing(nullptr), 255);
}

TEST(OrderConstructorsTest, SmokeOrders) {
    OrderWorld w;
    w.rifle->reporting = 1;
    auto o = SmokeOrder(w.rifle, 2, 2, 255, 5);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->type, 14);
    EXPECT_EQ(o->variant, 1);
    EXPECT_EQ(o->duration, 20);
    EXPECT_EQ(o->goal.cellColumn, 2);
    EXPECT_EQ(o->facing, 3);  // south-east of the squad
    EXPECT_EQ(o->approachDirection, 3);
    EXPECT_EQ(SmokeOrder(w.rifle, 4, 0, 255, 5), nullptr);   // off the 4 x 4 grid
    EXPECT_EQ(SmokeOrder(w.rifle, 0, 0, 8, 5), nullptr);
    w.rifle->reporting = 0;
    auto p = SmokePositionOrder(w.rifle, w.enemy->position);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, 7);
    EXPECT_EQ(p->duration, 3);
}

TEST(OrderConstructorsTest, ClearEngagementsBeyond) {
    OrderWorld w;
    // The rifle squad engages the enemy's cell (two cells south); a position
    // one cell south on the same bearing clears it, one to the east does not.
    SetChainHead(w.rifle, EngagePositionOrder(w.rifle, w.enemy->position, 0));
    MapPosition east;
    east.SetTileCoords(8, 2, 5, nullptr);
    ClearEngagementsBeyond(east, 0);
    EXPECT_NE(w.rifle->queuedOrder, nullptr);
    MapPosition south;
    south.SetTileCoords(2, 5, 5, nullptr);
    ClearEngagementsBeyond(south, 1);
    EXPECT_NE(w.rifle->queuedOrder, nullptr);
    ClearEngagementsBeyond(south, 0);
    EXPECT_EQ(w.rifle->queuedOrder, nullptr);
}

TEST(OrderConstructorsTest, SharedQueries) {
    EXPECT_EQ(CombineChances128(64, 64), 96);
    EXPECT_EQ(CombineChances128(0, 50), 50);
    EXPECT_EQ(CombineChances128(50, 0), 50);
    EXPECT_EQ(CombineChances128(128, 100), 128);
    EXPECT_EQ(CombineChances128(200, 100), 0);
    OrderWorld w;
    MapPosition a, b;
    a.Set(0, 0, -1, 5, nullptr);
    b.Set(3, 2, -1, 5, nullptr);
    EXPECT_EQ(CellStepDistance(a, b), 3);
    b.Set(2, 3, -1, 5, nullptr);
    EXPECT_EQ(CellStepDistance(a, b), 3);
    b.Set(3, 3, -1, 5, nullptr);
    EXPECT_EQ(CellStepDistance(a, b), 4);
    EXPECT_TRUE(IsMobilityOneClass(19));
    EXPECT_FALSE(IsMobilityOneClass(14));
}

// Take cover: 5 periods right after the team was made (the bit cleared), 1
// for a foot team on ground whose cover is at most 64, 3 for a vehicle.
TEST(OrderConstructorsTest, TakeCoverDurations) {
    OrderWorld w;
    w.rifle->flagsA |= kCmdCreated;
    auto first = TakeCoverOrder(w.rifle);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, 11);
    EXPECT_EQ(first->duration, 5);
    EXPECT_FALSE(w.rifle->flagsA & kCmdCreated);
    ASSERT_EQ(w.rifle->mobilityClass, 0);
    ASSERT_LE(GetPositionCover(w.rifle->commandClass, w.rifle->position, -1), 64);
    EXPECT_EQ(TakeCoverOrder(w.rifle)->duration, 1);
    w.tank->flagsA &= ~kCmdCreated;
    ASSERT_NE(w.tank->mobilityClass, 0);
    EXPECT_EQ(TakeCoverOrder(w.tank)->duration, 3);
    EXPECT_EQ(TakeCoverOrder(nullptr), nullptr);
}

TEST(OrderConstructorsTest, RefusedPositionsNewestFirst) {
    OrderWorld w;
    EXPECT_EQ(RefusedPositionsOf(w.rifle), nullptr);
    AddRefusedPosition(w.rifle, w.enemy->position);
    AddRefusedPosition(w.rifle, w.tank->position);
    const TileListNode* n = RefusedPositionsOf(w.rifle);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->position.tileIndex, w.tank->position.tileIndex);
    ASSERT_NE(n->next, nullptr);
    EXPECT_EQ(n->next->position.tileIndex, w.enemy->position.tileIndex);
    EXPECT_EQ(n->next->next, nullptr);
}
