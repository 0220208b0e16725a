// Command orders: the route-step limit, the finishing table by type, code,
// auto flag and current order, the partner rules, the freeing of a team
// (code 21) with its re-entry guard, and orders no longer valid.
#include <gtest/gtest.h>

#include "../OrderWorld.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/tick/OrdersHash.h"
#include "battle/map/CellAnalysis.h"
#include "battle/units/BattleRecords.h"

using namespace ordertest;

namespace {
// Drives FinishCommandOrder over small order chains and checks what is left: the returned order,
// the team's current order, its queued chain, the code of the route release and the battle team's
// bound order. The helpers give a team a current order and a chain head, the finish is called with
// a code, and the recording services tell what was released. A finish may free the head, so the
// tests keep what they need from it beforehand. Other tests cover creation, the route-step count,
// the facing and the order hash.
constexpr int kNone = -1;
// Expects the finished head itself back, still alive, as when a pause of type 11 ends with code 0.
constexpr int kSelf = -2;

// Gives the team a current order of the type (-1 none), as a player's order.
void SetCurrent(CommandTeam* t, int type, int arrivalKind = 11) {
    if (type < 0) return;
    auto o = NewCommandOrder(t, type);
    // The type the current order turns into when its last route step arrives: the table has rows
    // with 11 and with 13.
    o->arrivalKind = arrivalKind;
    o->facing = 2;
    SetCommandTeamCurrentOrder(t, std::move(o));
}

// Puts a new order at the head of the team's chain, with a route step of type 1 behind it on
// request. The team owns the order; the returned pointer is good only until a finish frees it.
CommandOrderRecord* PushHead(CommandTeam* t, int type, int autoFlag, bool withNext) {
    auto o = NewCommandOrder(t, type);
    o->setAutoFlag(autoFlag);
    if (withNext) o->next = NewCommandOrder(t, 1);
    // Taken before the move, which leaves the unique_ptr empty.
    CommandOrderRecord* raw = o.get();
    SetChainHead(t, std::move(o));
    return raw;
}

int TypeOrNone(const CommandOrder* o) { return o != nullptr ? o->type : kNone; }
}  // namespace

TEST(CommandOrdersTest, RouteStepLimitCountsLiveOrders) {
    OrderWorld w;
    std::vector<std::unique_ptr<CommandOrderRecord>> steps;
    // The vector keeps the orders alive. The count follows living orders, so a discarded one would
    // give its place back at once.
    for (int i = 0; i < kMaxRouteSteps; ++i) steps.push_back(NewCommandOrder(w.rifle, 1));
    EXPECT_EQ(w.rifle->typeOneOrders, 128);
    EXPECT_EQ(NewCommandOrder(w.rifle, 1), nullptr);
    // A refused creation leaves the count as it was.
    EXPECT_EQ(w.rifle->typeOneOrders, 128);
    EXPECT_NE(NewCommandOrder(w.rifle, 11), nullptr);  // other types are not counted
    steps.pop_back();
    EXPECT_EQ(w.rifle->typeOneOrders, 127);
    EXPECT_NE(NewCommandOrder(w.rifle, 1), nullptr);
    // Type 16 and a null team are refused with null, whatever the count.
    EXPECT_EQ(NewCommandOrder(w.rifle, 16), nullptr);
    EXPECT_EQ(NewCommandOrder(nullptr, 1), nullptr);
}

TEST(CommandOrdersTest, CreationValues) {
    OrderWorld w;
    CommandLayer().commandPeriod = 7;
    auto o = NewCommandOrder(w.rifle, 2);
    EXPECT_EQ(o->orderFlags, static_cast<uint32_t>(kOrderValid | kOrderNew));
    EXPECT_EQ(o->autoFlag(), 1);
    // Copied from the command layer's period at creation, set to 7 above.
    EXPECT_EQ(o->createdPeriod, 7);
    EXPECT_EQ(o->duration, 3000);
    EXPECT_EQ(o->routeKind, 2);
    EXPECT_EQ(o->approachDirection, 254);
    EXPECT_EQ(o->facing, 255);
    EXPECT_EQ(o->planSlot, 255);
    EXPECT_EQ(o->ownerId, w.rifle->serial);
    EXPECT_EQ(o->goal.tileIndex, w.rifle->position.tileIndex);
    EXPECT_EQ(o->startPoint.tileIndex, w.rifle->position.tileIndex);
}

// (order type, code, auto flag, current type, a next step) -> (returned head,
// current type after, the code the current order was released with).
TEST(CommandOrdersTest, FinishingTable) {
    // Here next puts a type 1 step behind the head, arrival is the current order's arrival kind,
    // and a released value of kNone means that no route release took place.
    struct Case {
        int type, code, autoFlag, current, arrival;
        bool next;
        int returned, currentAfter, released;
    };
    // In the second row the last route step arrives (code 0, no next): the current order of type 2
    // is released with code 0 and an order of type 11 takes its place. With a next step, as in the
    // first row, that step is returned and the current order stays. The auto flag matters too:
    // code 14 on a route step puts in a wait of type 13 when it is 1, but cancels the current
    // order when it is 0.
    const Case cases[] = {
        // route steps
        {1, 0, 1, 2, 11, true, 1, 2, kNone},
        {1, 0, 1, 2, 11, false, kNone, 11, 0},
        {1, 0, 1, 2, 13, false, kNone, 13, 0},
        {1, 0, 1, 3, 11, false, kNone, 11, 31},
        {1, 0, 1, kNone, 11, false, kNone, kNone, kNone},
        {1, 0, 1, 8, 11, false, kNone, 8, kNone},
        {1, 1, 1, 2, 11, false, kNone, kNone, 2},
        {1, 1, 1, 11, 11, false, kNone, 11, kNone},
        {1, 4, 1, 2, 11, false, 11, kNone, 4},  // a take-cover order heads the chain
        {1, 10, 1, 2, 11, false, kNone, 2, kNone},
        {1, 10, 1, 11, 11, false, kNone, kNone, 10},
        {1, 27, 1, 2, 11, false, kNone, 11, 27},
        {1, 28, 1, kNone, 11, false, kNone, kNone, kNone},
        {1, 29, 1, 2, 11, false, kNone, 2, kNone},
        {1, 14, 1, 2, 11, true, 13, 2, kNone},
        {1, 14, 0, 2, 11, false, kNone, kNone, 14},
        {1, 23, 1, 2, 11, false, kNone, kNone, 23},
        {1, 26, 1, 2, 11, false, kNone, kNone, 26},
        {1, 5, 1, 2, 11, true, kNone, 2, kNone},
        // pause, defend, wait
        {11, 0, 0, 11, 11, false, kSelf, 11, kNone},
        {11, 0, 1, 11, 11, false, kSelf, 11, kNone},
        {13, 14, 1, 13, 11, false, kNone, 13, kNone},
        {13, 14, 0, 13, 11, false, kNone, kNone, 14},
        {5, 23, 1, 11, 11, false, kNone, kNone, 23},
        {5, 3, 1, 11, 11, false, kNone, 11, kNone},
        // types that end only by a cancel
        {2, 0, 1, 2, 11, false, kNone, 2, kNone},
        {14, 3, 1, 14, 11, false, kNone, 14, kNone},
        // engage a team
        {6, 4, 1, 8, 11, false, kSelf, 8, kNone},
        {6, 0, 1, 8, 11, true, 1, 8, kNone},
        {6, 14, 1, 8, 11, false, 13, 8, kNone},
        {6, 18, 1, 14, 11, false, kNone, kNone, 18},
        {6, 18, 1, 8, 11, false, kNone, 8, kNone},
        {6, 18, 0, 8, 11, false, kNone, kNone, 2},
        {6, 24, 0, 11, 11, false, kNone, kNone, 24},
        {6, 24, 0, 8, 11, false, kNone, kNone, 2},
        {6, 26, 1, 8, 11, false, kNone, kNone, 26},
        {6, 5, 0, 11, 11, false, kNone, 11, kNone},
        {6, 6, 0, 8, 11, false, kNone, kNone, 6},
        {6, 23, 0, 8, 11, false, kNone, kNone, 23},  // code 23 cancels before the engagement rules
        // engage a position
        {7, 4, 1, 8, 11, false, kSelf, 8, kNone},
        {7, 3, 0, 14, 11, false, kNone, kNone, 3},
        {7, 24, 0, 11, 11, false, kNone, kNone, 24},
        {7, 19, 1, 7, 11, false, kNone, kNone, 19},
        {7, 15, 1, 8, 11, false, 13, 8, kNone},
        {7, 0, 1, 8, 11, false, kNone, 8, kNone},
        {7, 23, 0, 8, 11, false, kNone, kNone, 23},
        // the rest
        {9, 0, 1, 11, 11, false, kNone, 11, kNone},
        {15, 23, 1, 11, 11, false, kNone, kNone, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " code " << c.code << " auto " << c.autoFlag
                                        << " current " << c.current << " next " << c.next);
        OrderWorld w;
        SetCurrent(w.rifle, c.current, c.arrival);
        CommandOrderRecord* head = PushHead(w.rifle, c.type, c.autoFlag, c.next);
        // Binds the battle team to the head, so that a finish freeing the head has a binding to
        // clear.
        w.f.Team(0, 0).boundOrder = head;
        // Drops whatever the setup recorded; only releases made by the finish count.
        w.services.released.clear();
        CommandOrder* r = FinishCommandOrder(head, c.code);
        if (c.returned == kSelf) {
            // Compares pointers only; in the other cases the head may be gone and must not be
            // read.
            EXPECT_EQ(r, head);
        } else {
            EXPECT_EQ(TypeOrNone(r), c.returned);
            if (r != nullptr) {
                // An order handed back is the new head of the team's chain, not a loose one.
                EXPECT_EQ(w.rifle->queuedOrder.get(), r);
            }
        }
        EXPECT_EQ(TypeOrNone(w.rifle->currentOrder.get()), c.currentAfter);
        const int released = w.services.released.empty() ? kNone : w.services.released.front().second;
        EXPECT_EQ(released, c.released);
        // The battle team is never left bound to a freed order.
        const CommandOrder* bound = w.f.Team(0, 0).boundOrder;
        if (bound != nullptr) {
            // A binding that remains must name an order the team still owns.
            EXPECT_TRUE(IsOrderOwned(w.rifle, bound));
        }
    }
}

TEST(CommandOrdersTest, AutoDefendEndsWhenItsDurationHasPassed) {
    OrderWorld w;
    CommandOrderRecord* head = PushHead(w.rifle, 11, 1, false);
    head->duration = 2;
    CommandLayer().commandPeriod = 1;
    // Code 0 does not end an automatic defend order by itself: with duration 2 it is handed back
    // at period 1 and freed at period 2.
    EXPECT_EQ(FinishCommandOrder(head, 0), head);
    CommandLayer().commandPeriod = 2;
    EXPECT_EQ(FinishCommandOrder(head, 0), nullptr);
    EXPECT_EQ(w.rifle->queuedOrder, nullptr);
}

TEST(CommandOrdersTest, PlanStepEndsAtItsGoal) {
    OrderWorld w;
    SetCurrent(w.rifle, 8);
    auto* plan = AsRecord(w.rifle->currentOrder.get());
    plan->planStage = 3;
    // A goal away from the team, so the check below shows the finish moving it to where the team
    // stands. Unlike types 2 and 3, the plan of type 8 is kept as the current order and only its
    // stage changes, from 3 to 6.
    plan->goal = w.enemy->position;
    FinishCommandOrder(PushHead(w.rifle, 1, 1, false), 0);
    EXPECT_EQ(plan->planStage, 6);
    EXPECT_EQ(plan->goal.tileIndex, w.rifle->position.tileIndex);
    EXPECT_EQ(w.rifle->queuedOrder, nullptr);
}

TEST(CommandOrdersTest, PartnerRules) {
    OrderWorld w;
    // A partner that is its own owner: nothing at all.
    CommandOrderRecord* head = PushHead(w.rifle, 1, 1, false);
    head->secondTeam = w.rifle;
    EXPECT_EQ(FinishCommandOrder(head, 0), nullptr);
    // A null result does not mean an empty chain: here the head stays queued and can be finished
    // again.
    EXPECT_EQ(w.rifle->queuedOrder.get(), head);
    EXPECT_EQ(head->secondTeam, w.rifle);
    // Another partner: its chain is cleared and the link dropped.
    PushHead(w.tank, 11, 1, true);
    head->secondTeam = w.tank;
    // Code 5 empties both chains, including the step behind the tank's head.
    FinishCommandOrder(head, 5);
    EXPECT_EQ(w.tank->queuedOrder, nullptr);
    EXPECT_EQ(w.rifle->queuedOrder, nullptr);
    // A partner freed before the finish is not touched (the link is not owned).
    head = PushHead(w.rifle, 1, 1, false);
    head->secondTeam = w.tank;
    // The head's link now names a team that no longer exists. The finish must find that out
    // without reading through it, and still clear the rifle team's own chain.
    FreeCommandTeam(12, w.tank);
    w.tank = nullptr;
    EXPECT_EQ(FinishCommandOrder(head, 5), nullptr);
    EXPECT_EQ(w.rifle->queuedOrder, nullptr);
}

TEST(CommandOrdersTest, OrderNoLongerValidIsUnlinkedAndFreed) {
    OrderWorld w;
    CommandOrderRecord* head = PushHead(w.rifle, 1, 1, true);
    // Kept before the finish, since the head that owns this link is freed by it.
    CommandOrder* second = head->next.get();
    w.f.Team(0, 0).boundOrder = head;
    head->orderFlags &= ~static_cast<uint32_t>(kOrderValid);
    // Null comes back although a next step exists and becomes the head; a valid route step with
    // code 0 would have returned that step.
    EXPECT_EQ(FinishCommandOrder(head, 0), nullptr);
    EXPECT_EQ(w.rifle->queuedOrder.get(), second);
    EXPECT_EQ(w.f.Team(0, 0).boundOrder, nullptr);
    // The freed head has left the count, and the step behind it remains.
    EXPECT_EQ(w.rifle->typeOneOrders, 1);
}

namespace {
// Finishes the team's chain head again while the team is being freed.
class ReenteringServices : public RecordingOrderServices {
public:
    CommandTeam* team = nullptr;
    int nested = 0;
    bool nestedGaveNone = false;
    void ReleaseCommandOrderRoute(CommandOrder& order, int code) override {
        // Acts only once the test has set the team, and only while its chain still has a head to
        // finish.
        if (team != nullptr && team->queuedOrder) {
            ++nested;
            // The nested call comes from inside the outer finish. It has to return null without
            // freeing the team a second time.
            nestedGaveNone = FinishCommandOrder(team->queuedOrder.get(), 0) == nullptr;
        }
        RecordingOrderServices::ReleaseCommandOrderRoute(order, code);
    }
};
}  // namespace

TEST(CommandOrdersTest, CodeTwentyOneFreesTheTeamOnce) {
    OrderWorld w;
    ReenteringServices reenter;
    UnitHookSet set;
    set.orders = &reenter;
    InstallUnitHooks(set);
    SetCurrent(w.rifle, 2);
    CommandOrderRecord* head = PushHead(w.rifle, 1, 1, true);
    w.f.Team(0, 0).boundOrder = head;
    // Set after the orders are in place, so releases during the setup do not re-enter.
    reenter.team = w.rifle;
    const int before = CountCommandTeams();
    EXPECT_EQ(FinishCommandOrder(head, 21), nullptr);
    EXPECT_EQ(reenter.nested, 1);
    EXPECT_TRUE(reenter.nestedGaveNone);
    // The team is freed by now, so the hook must not look at it again.
    reenter.team = nullptr;
    EXPECT_EQ(CountCommandTeams(), before - 1);
    EXPECT_EQ(w.f.Team(0, 0).commandTeam, nullptr);
    EXPECT_EQ(w.f.Team(0, 0).boundOrder, nullptr);
    // Puts the world's own services back before the local ones go out of scope: they are destroyed
    // before the world is, and the hooks would otherwise point at a dead object.
    set.orders = &w.services;
    InstallUnitHooks(set);
}

TEST(CommandOrdersTest, ReverseFacingOnce) {
    OrderWorld w;
    auto o = DefendOrder(w.rifle, 1, 1, 1);
    EXPECT_TRUE(ReverseOrderFacing(o.get()));
    EXPECT_EQ(o->facing, 5);
    // The second call is refused and changes nothing, so asking twice cannot turn the order back.
    EXPECT_FALSE(ReverseOrderFacing(o.get()));
    EXPECT_EQ(o->facing, 5);
}

TEST(CommandOrdersTest, HashFollowsOrdersNotAddresses) {
    uint64_t first = 0;
    // Builds the same world twice. The orders may lie at other addresses in the second run, yet
    // the hash must be equal.
    for (int run = 0; run < 2; ++run) {
        OrderWorld w;
        SetCurrent(w.rifle, 2);
        CommandOrderRecord* head = PushHead(w.rifle, 1, 1, true);
        const uint64_t before = HashCommandOrders();
        if (run == 0) {
            first = before;
        } else {
            EXPECT_EQ(before, first);
        }
        // Changes the second order of the chain, which shows that the hash goes past the head.
        head->next->goal = w.enemy->position;
        const uint64_t moved = HashCommandOrders();
        EXPECT_NE(moved, before);
        // The side whose turn it is belongs to the hash as well.
        CommandLayer().turnSide = 1;
        EXPECT_NE(HashCommandOrders(), moved);
    }
}

// A route step ended with code 14 under an automatic order gives way to a
// short wait; the rest of the route stays behind the wait.
TEST(CommandOrdersTest, ShortWaitTakesTheStepsPlace) {
    OrderWorld w;
    SetCurrent(w.rifle, 2);
    CommandOrderRecord* head = PushHead(w.rifle, 1, 1, true);
    CommandOrder* rest = head->next.get();
    CommandOrder* r = FinishCommandOrder(head, 14);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, 13);
    EXPECT_EQ(AsRecord(r)->duration, 1);
    EXPECT_EQ(r->next.get(), rest);
    // The ended step is freed and the wait of type 13 is not counted, which leaves the one step
    // behind it.
    EXPECT_EQ(w.rifle->typeOneOrders, 1);
}

// An engagement refused with code 3 lowers the goal cell's cover toward the
// team to the cell step distance less one when that distance is within the
// cover: 3 columns and 3 rows apart is a step distance of 4 (not 3).
TEST(CommandOrdersTest, RefusedEngagementLowersTheCoverByTheStepDistance) {
    struct Case {
        int cover, after;
    };
    // The step distance is 4, so a cover of 4 or 9 drops to 4 - 1 = 3. A cover of 3 is below the
    // distance and stays.
    const Case cases[] = {{4, 3}, {3, 3}, {9, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        OrderWorld w;
        ASSERT_TRUE(AllocateCellAnalysis());
        w.rifle->controller = 0;
        SetCurrent(w.rifle, 11);
        CommandOrderRecord* head = PushHead(w.rifle, 6, 1, false);
        MapPosition goal;
        goal.Set(3, 3, -1, 5, nullptr);
        ASSERT_TRUE(goal.IsValid());
        head->goal = goal;
        ASSERT_EQ(w.rifle->position.cellColumn, 0);
        ASSERT_EQ(w.rifle->position.cellRow, 0);
        // The direction runs from the goal cell to the team, and the cover is kept per direction,
        // so setting and reading must use the same one.
        const int toward = goal.DirectionTo(w.rifle->position);
        SetCellDirectionCover(goal, toward, c.cover);
        ASSERT_EQ(GetCellDirectionCover(goal, toward), c.cover);
        FinishCommandOrder(head, 3);
        EXPECT_EQ(GetCellDirectionCover(goal, toward), c.after);
        FreeCellAnalysis();
    }
}
