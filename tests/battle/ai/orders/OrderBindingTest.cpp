// Binding: the reason table, the team-order kinds, binding types 9 and 10,
// the goal tile's element, the team AI's queries, ending with reason 11, and
// the route's waypoints (127 at most).
#include <gtest/gtest.h>

#include "../OrderWorld.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/tick/CommandTick.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/routing/RoutePool.h"
#include "battle/units/BattleRecords.h"

using namespace ordertest;

// The array index is the reason and the value its code. Reasons past the table (18, 200) fall back
// to 2, the same code as reason 1.
TEST(OrderBindingTest, ReasonTable) {
    OrderWorld w;
    BattleTeam& t = w.f.Team(0, 0);
    const int codes[18] = {0, 2, 4, 1, 13, 15, 14, 16, 3, 18, 19, 21, 23, 26, 10, 27, 28, 29};
    // The flag has to be off for the loop, because it changes one entry: reason 8 gives 3 without
    // kTeamReplan and 6 with it.
    t.flags &= ~kTeamReplan;
    for (int reason = 0; reason < 18; ++reason) EXPECT_EQ(EndReasonCode(reason, t), codes[reason]) << reason;
    EXPECT_EQ(EndReasonCode(18, t), 2);
    EXPECT_EQ(EndReasonCode(200, t), 2);
    t.flags |= kTeamReplan;
    EXPECT_EQ(EndReasonCode(8, t), 6);
}

TEST(OrderBindingTest, TeamOrderKinds) {
    OrderWorld w;
    struct Case {
        int type, modeB, variant, kind;
    };
    // For type 1 modeB picks the kind: 0 gives 15, 2 gives 10, and both 1 and 3 give 13. The other
    // types run with a single modeB each, so these rows pin only the type's own kind.
    const Case cases[] = {{1, 0, 0, 15}, {1, 2, 0, 10}, {1, 1, 0, 13}, {1, 3, 0, 13}, {5, 3, 0, 11},
                          {9, 3, 0, 11}, {10, 3, 0, 11}, {11, 3, 0, 11}, {6, 3, 1, 7}, {7, 3, 0, 14},
                          {12, 3, 0, 16}, {13, 3, 0, 4}, {14, 3, 0, 11}, {15, 3, 0, 11}};
    for (const Case& c : cases) {
        auto o = NewCommandOrder(w.rifle, c.type);
        o->modeB = c.modeB;
        o->variant = static_cast<uint8_t>(c.variant);
        EXPECT_EQ(TeamOrderKindOfCommandOrder(o.get()), c.kind) << c.type;
    }
    EXPECT_EQ(TeamOrderKindOfCommandOrder(nullptr), 0);
    // The command team's current order counts too: under a current type 3, a new type 1 order
    // gives 19, a kind no row above yields. Under a current type 4, type 13 gives 20 where the
    // table has 4.
    SetCommandTeamCurrentOrder(w.rifle, NewCommandOrder(w.rifle, 3));
    EXPECT_EQ(TeamOrderKindOfCommandOrder(NewCommandOrder(w.rifle, 1).get()), 19);
    SetCommandTeamCurrentOrder(w.rifle, NewCommandOrder(w.rifle, 4));
    EXPECT_EQ(TeamOrderKindOfCommandOrder(NewCommandOrder(w.rifle, 13).get()), 20);
}

TEST(OrderBindingTest, BindingTakesNewHeadsAndFinishesTypesNineAndTen) {
    OrderWorld w;
    EXPECT_EQ(NextNewCommandOrder(), nullptr);
    SetChainHead(w.tank, NewCommandOrder(w.tank, 9));
    CommandOrder* head = NextNewCommandOrder();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(NextNewCommandOrder(), nullptr);  // the flag was cleared
    // A type 9 order is finished while binding: the battle team is still returned, but it gets no
    // bound order and the command team's chain is emptied. The pointer in head is therefore not
    // read again before it is reassigned.
    EXPECT_EQ(BindCommandOrderToTeam(head), &w.f.Team(0, 1));
    EXPECT_EQ(w.f.Team(0, 1).boundOrder, nullptr);
    EXPECT_EQ(w.tank->queuedOrder, nullptr);
    SetChainHead(w.rifle, NewCommandOrder(w.rifle, 11));
    head = NextNewCommandOrder();
    EXPECT_EQ(BindCommandOrderToTeam(head), &w.f.Team(0, 0));
    // Type 11 stays: the team's bound order is the very object the chain holds, not a copy.
    EXPECT_EQ(w.f.Team(0, 0).boundOrder, head);
    EXPECT_EQ(BindCommandOrderToTeam(nullptr), nullptr);
}

TEST(OrderBindingTest, GoalTileElement) {
    OrderWorld w;
    auto o = NewCommandOrder(w.rifle, 11);
    int element = -1;
    // An unset element takes the caller's fallback, here 9. A value above 15 does not: 20 comes
    // back as 5. 15 is the highest element returned unchanged.
    o->goal.element = static_cast<int8_t>(-1);  // 255
    EXPECT_EQ(CommandOrderGoalTile(o.get(), &element, 9), w.rifle->position.tileIndex);
    EXPECT_EQ(element, 9);
    o->goal.element = 20;
    CommandOrderGoalTile(o.get(), &element, 9);
    EXPECT_EQ(element, 5);
    o->goal.element = 15;
    CommandOrderGoalTile(o.get(), &element, 9);
    EXPECT_EQ(element, 15);
    EXPECT_EQ(CommandOrderGoalTile(nullptr, &element, 9), -1);
}

TEST(OrderBindingTest, TeamAIQueriesOfTheBoundOrder) {
    OrderWorld w;
    BattleTeam& t = w.f.Team(0, 0);
    // With no bound order the queries still answer, with pace kind 13 and posture 2.
    EXPECT_EQ(TeamMovePaceKind(t), 13);
    EXPECT_EQ(GetOrderPosture(t), 2);
    auto o = RouteStepOrder(w.rifle, w.rifle->position, 2, 1, 0, 0);
    t.boundOrder = SetChainHead(w.rifle, std::move(o));
    EXPECT_EQ(TeamMovePaceKind(t), 15);
    EXPECT_EQ(GetOrderPosture(t), 1);
    // The queries read the order afresh on each call, so editing the bound order is enough to
    // change both answers. Pace 10 agrees with the kind that modeB 2 gives a type 1 order.
    AsRecord(t.boundOrder)->modeA = 2;
    AsRecord(t.boundOrder)->modeB = 2;
    EXPECT_EQ(TeamMovePaceKind(t), 10);
    EXPECT_EQ(GetOrderPosture(t), 0);
    // The order carries no facing to apply yet, so the call reports false. Once facing is 6 it
    // reports true and copies the value to the team.
    EXPECT_FALSE(SetTeamFacingFromOrder(t));
    t.boundOrder->facing = 6;
    EXPECT_TRUE(SetTeamFacingFromOrder(t));
    EXPECT_EQ(t.facing, 6);
}

TEST(OrderBindingTest, ReasonElevenWithoutOrdersFreesTheCommandTeam) {
    OrderWorld w;
    BattleTeam& t = w.f.Team(0, 1);
    const int before = CountCommandTeams();
    EndTeamCurrentOrder(t, 11);
    EXPECT_EQ(CountCommandTeams(), before - 1);
    EXPECT_EQ(t.commandTeam, nullptr);
    // The command team this pointer named has been freed, so it is cleared rather than left
    // dangling.
    w.tank = nullptr;
}

TEST(OrderBindingTest, EndingTheBoundStepMovesToTheNext) {
    OrderWorld w;
    BattleTeam& t = w.f.Team(0, 0);
    SetCommandTeamCurrentOrder(w.rifle, NewCommandOrder(w.rifle, 2));
    auto first = RouteStepOrder(w.rifle, w.rifle->position, 2, 3, 1, 0);
    first->next = RouteStepOrder(w.rifle, w.enemy->position, 4, 3, 1, 0);
    // Taken before the chain is moved away, since first is empty after std::move.
    CommandOrder* second = first->next.get();
    t.boundOrder = SetChainHead(w.rifle, std::move(first));
    t.currentOrder.kind = 13;
    // The team stands at waypoint 1 of 3, so it has not reached the last one when the step ends.
    t.waypointCount = 3;
    t.waypointIndex = 1;
    EndTeamCurrentOrder(t, 0);
    EXPECT_EQ(t.boundOrder, second);
    EXPECT_EQ(t.waypointCount, 3);  // reason 0 before the last waypoint: the team walks on
    EXPECT_EQ(w.rifle->typeOneOrders, 1);
}

TEST(OrderBindingTest, RouteWaypointsStopAt127) {
    OrderWorld w;
    BattleTeam& t = w.f.Team(0, 0);
    std::vector<RouteStep> route;
    // Every third step, starting with step 0, has no element of its own; the rest use 6.
    for (int i = 0; i < 200; ++i) route.push_back({i % 144, i % 3 == 0 ? 255 : 6});
    FillTeamRoute(t, 50, true, route);
    EXPECT_EQ(t.waypointCount, 127);
    EXPECT_EQ(t.waypointIndex, 0);
    // Slot 0 holds the team's own tile and is not counted, so slot n holds route step n - 1: slot
    // 127 is step 126, and the last 73 of the 200 steps are dropped.
    EXPECT_EQ(t.waypoints[0].tile, t.tile);
    EXPECT_EQ(t.waypoints[1].tile, 0);
    EXPECT_EQ(t.waypoints[1].element, t.element);  // 255: the team's element
    EXPECT_EQ(t.waypoints[2].element, 6);
    EXPECT_EQ(t.waypoints[127].tile, 126);
    // With no route the goal tile itself becomes the single waypoint, in slot 1.
    FillTeamRoute(t, 50, false, {});
    EXPECT_EQ(t.waypointCount, 1);
    EXPECT_EQ(t.waypoints[1].tile, 50);
    EXPECT_EQ(t.waypoints[1].element, t.element);
}

// Only the real list is walked for new orders: a marker team's new head
// stays as it is.
TEST(OrderBindingTest, NewOrdersComeFromRealTeamsOnly) {
    OrderWorld w;
    MapPosition p = w.enemy->position;
    CommandTeam* marker = CreateCommandTeam("marker", 1, &p, nullptr, 0, 3, 0);
    ASSERT_NE(marker, nullptr);
    SetChainHead(marker, DefendOrder(marker, 1, 0, 1));
    EXPECT_EQ(NextNewCommandOrder(), nullptr);
    // The flag is still set, so the search passed over the marker's order without consuming it.
    EXPECT_TRUE(AsRecord(marker->queuedOrder.get())->orderFlags & kOrderNew);
    SetChainHead(w.rifle, DefendOrder(w.rifle, 1, 0, 1));
    EXPECT_EQ(NextNewCommandOrder(), w.rifle->queuedOrder.get());
}

// A route step without an element (255, or -1 as the position stores it)
// takes the team's element.
TEST(OrderBindingTest, RouteStepWithoutElementTakesTheTeams) {
    OrderWorld w;
    BattleTeam& t = w.f.Team(0, 0);
    // Both spellings of "no element" appear beside a real one, so a check for only one of them
    // would fail here.
    const std::vector<RouteStep> route = {{t.tile + 1, -1}, {t.tile + 2, 255}, {t.tile + 3, 7}};
    FillTeamRoute(t, t.tile + 3, true, route);
    EXPECT_EQ(t.waypointCount, 3);
    EXPECT_EQ(t.waypoints[1].element, t.element);
    EXPECT_EQ(t.waypoints[2].element, t.element);
    EXPECT_EQ(t.waypoints[3].element, 7);
}

// The reset leaves the layer as at the start of the first battle: no order
// node, the order numbering, the period and latches, and the route pool's
// next index.
TEST(OrderBindingTest, ResetStartsTheNextBattleLikeTheFirst) {
    OrderWorld w;
    // As at the start of the first battle: an earlier test may leave nodes
    // in use (a team still planning holds its move's route nodes).
    BattleRoutePool().Clear();
    // Nonzero values, so that the zeros checked after the reset can only come from it.
    CommandLayer().commandPeriod = 12;
    CommandLayer().latchA = 1;
    // The returned order is dropped at once, yet making it has already advanced the serial.
    NewCommandOrder(w.rifle, 11);
    EXPECT_GT(CommandLayer().nextOrderSerial, 1u);
    const int first = BattleRoutePool().AllocNode();
    // A second allocation moves the pool on, so getting the first index again after the reset
    // shows that it was rewound.
    BattleRoutePool().AllocNode();
    auto node = NewOrderNode();
    AppendOrderNode(GetActiveOrderList(), std::move(node));
    ASSERT_EQ(GetActiveOrderList()->count, 1);
    ResetCommandLayer();
    EXPECT_EQ(GetActiveOrderList()->count, 0);
    EXPECT_EQ(CommandLayer().nextOrderSerial, 1u);
    EXPECT_EQ(CommandLayer().commandPeriod, 0);
    EXPECT_EQ(CommandLayer().latchA, 0);
    EXPECT_EQ(BattleRoutePool().AllocNode(), first);
    // The pool outlives this test, so the node just allocated is given back.
    BattleRoutePool().Clear();
}
