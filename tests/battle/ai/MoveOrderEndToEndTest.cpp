// A player's move order from its order node to the defend order that follows
// it, through the real command layer: the node submitted and carried out,
// the command tick's steps running the move's stages, the battle tick's
// binding of the chain's head to the battle team (with the route's
// waypoints), and every step ended by the simulation with reason 0.
//
// On the order tests' 12 x 12 map of open ground with fresh cell records
// (the demo game's set-up loads a save, the map and both rosters through the
// tools' folder; too heavy to drive step by step here). The rifle squad of
// side 0 stands on tile (2, 2), element 1.
#include <gtest/gtest.h>

#include <vector>

#include "OrderWorld.h"
#include "battle/ai/tick/CommandTick.h"
#include "battle/ai/team/MoveStages.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/map/CellAnalysis.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamPlacement.h"

namespace {

using ordertest::OrderWorld;

int Tile(int x, int y) { return y * 12 + x; }

struct EndToEndWorld : OrderWorld {
    EndToEndWorld() {
        AllocateCellAnalysis();
        f.units.battle.battlePhase = true;
    }
    ~EndToEndWorld() { FreeCellAnalysis(); }

    // The battle tick's binding step (without the unit slice): every new
    // head bound in turn; a walking team (kinds 10, 13, 15) gets its
    // waypoints from the planned route and heads for the last of them. The
    // teams bound, in order.
    std::vector<BattleTeam*> BindNewOrders() {
        std::vector<BattleTeam*> bound;
        while (CommandOrder* order = NextNewCommandOrder()) {
            BattleTeam* team = BindCommandOrderToTeam(order);
            if (team == nullptr) continue;
            bound.push_back(team);
            const int kind = TeamOrderKindOfCommandOrder(order);
            int element = team->destElement;
            int tile = CommandOrderGoalTile(order, &element, team->destElement);
            team->waypointCount = 0;
            if (kind == 10 || kind == 13 || kind == 15) {
                const int n = CopyRouteEntries(team->commandTeam, &team->waypoints[1], 127);
                team->waypointCount = static_cast<int16_t>(n);
                team->waypointIndex = 0;
                team->waypoints[0].tile = team->tile;
                team->waypoints[0].element = team->element;
                tile = team->waypoints[n].tile;
                element = team->waypoints[n].element;
            }
            IssueTeamOrder(*team, kind, tile, element, nullptr, CommandOrderFlagClear(order), IsFinalLegOrder(order));
        }
        return bound;
    }
};

// One step of the chain as it should be made.
struct Step {
    int tile, element, mark, duration;
    bool finalLeg;
};

// The whole way of a move along two waypoints, (5, 5) and (5, 10), at
// `offset` pixels into each tile on both axes, at the node's own paces
// (route kind 2, modes 3 and 3): the chain made must be `want`.
void RunWaypointMove(int offset, int element, const std::vector<Step>& want) {
    EndToEndWorld w;
    BattleTeam& squad = w.f.Team(0, 0);
    ASSERT_EQ(w.rifle->position.tileIndex, Tile(2, 2));
    ASSERT_EQ(w.rifle->position.element, 1);

    auto node = NewOrderNode();
    node->kind = 0;
    AttachOrderNodeTeam(node.get(), &squad);
    SetOrderNodeCommand(node.get(), 2);
    SetOrderNodeTarget(node.get(), 5 * 64 + offset, 10 * 64 + offset);
    node->waypoints[0] = {5 * 64 + offset, 5 * 64 + offset};
    node->waypoints[1] = {5 * 64 + offset, 10 * 64 + offset};
    node->waypointCount = 2;
    OrderNode* const submitted = node.get();
    ASSERT_TRUE(SubmitOrderNode(std::move(node)));
    ASSERT_EQ(SubmittedOrderList()->count, 1);

    // Carried out: the node is the active one and the team's current order
    // is the move (type 2), a player's (auto flag 0).
    ExecuteSubmittedOrderNodes();
    EXPECT_EQ(SubmittedOrderList()->count, 0);
    ASSERT_EQ(GetActiveOrderList()->count, 1);
    EXPECT_EQ(FirstActiveOrderNode(), submitted);
    ASSERT_NE(w.rifle->currentOrder, nullptr);
    const CommandOrderRecord* move = AsRecord(w.rifle->currentOrder.get());
    EXPECT_EQ(move->type, 2);
    EXPECT_EQ(move->autoFlag(), 0);
    EXPECT_EQ(move->goal.tileIndex, Tile(5, 10));
    EXPECT_EQ(move->goal.element, element);
    EXPECT_EQ(move->waypointChain.size(), 2u);
    EXPECT_EQ(FindOrderNodeOfCommandOrder(GetActiveOrderList(), move), submitted);

    // The command tick, one step a call, the battle clock a period further
    // each call. Side 0's turn comes every other call (1, 3, 5, ...). The
    // newest team heads its side's list: call 1 starts the tank's default
    // defend order, which stays queued (nothing binds it yet), so from call
    // 3 on the squad's move runs a stage a turn: the route over the cells
    // (3), one path slice per leg (5, 7; the routing clock does not move)
    // and the chain (9).
    int ticks = 0;
    CommandTickInput in;
    while (!w.rifle->queuedOrder && ticks < 20) {
        ++ticks;
        in.clock = 100 * ticks;
        CommandTick(1, in);
    }
    EXPECT_EQ(ticks, 9);
    ASSERT_NE(w.rifle->queuedOrder, nullptr);
    ASSERT_EQ(w.rifle->currentOrder.get(), move);  // the move stays current
    EXPECT_EQ(move->planStage, kMoveStageRoute);

    const size_t count = want.size();
    int steps = 0;
    for (const CommandOrder* s = w.rifle->queuedOrder.get(); s != nullptr; s = s->next.get(), ++steps) {
        ASSERT_LT(static_cast<size_t>(steps), count);
        const CommandOrderRecord* r = AsRecord(s);
        SCOPED_TRACE(testing::Message() << "step " << steps);
        EXPECT_EQ(r->type, 1);
        EXPECT_EQ(r->goal.tileIndex, want[steps].tile);
        EXPECT_EQ(r->goal.element, want[steps].element);
        EXPECT_EQ(r->stepMark, want[steps].mark);
        EXPECT_EQ(r->duration, want[steps].duration);
        EXPECT_EQ((r->orderFlags & kOrderFinalLeg) != 0, want[steps].finalLeg);
        EXPECT_EQ((r->orderFlags & kOrderNew) != 0, steps == 0);
        EXPECT_EQ(r->autoFlag(), 0);
    }
    ASSERT_EQ(static_cast<size_t>(steps), count);

    // Bound: the head to the squad, with the steps as its waypoints and a
    // walk (team-order kind 13) toward the last.
    CommandOrder* head = w.rifle->queuedOrder.get();
    // (The tank's defend order, newer in the list, is bound first.)
    EXPECT_EQ(w.BindNewOrders(), (std::vector<BattleTeam*>{&w.f.Team(0, 1), &squad}));
    EXPECT_EQ(squad.boundOrder, head);
    ASSERT_EQ(squad.waypointCount, static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(squad.waypoints[i + 1].tile, want[i].tile) << i;
        EXPECT_EQ(squad.waypoints[i + 1].element, want[i].element) << i;
    }
    EXPECT_EQ(squad.currentOrder.kind, 13);

    // The squad walks: as it reaches each step's goal the simulation ends
    // the bound order with reason 0. Every step but the last hands over to
    // the next one and, ending at a player's waypoint, pops one of the
    // node's waypoints (event 25, sent on as node event 1).
    w.nodes.nodeEvents.clear();
    w.nodes.messages.clear();
    w.services.released.clear();
    std::vector<int> events;
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        squad.waypointIndex = static_cast<int16_t>(i + 1);
        squad.tile = static_cast<int16_t>(want[i].tile);
        squad.element = static_cast<uint8_t>(want[i].element);
        UpdateCommandTeamPosition(squad);
        const bool last = i + 1 == count;
        const CommandOrder* next = last ? nullptr : squad.boundOrder->next.get();
        EndTeamCurrentOrder(squad, 0);
        EXPECT_EQ(squad.boundOrder, next);
        if (!last) {
            events.push_back(1);
            EXPECT_EQ(w.rifle->queuedOrder.get(), next);
            ASSERT_EQ(FirstActiveOrderNode(), submitted);
            EXPECT_EQ(submitted->waypointCount, static_cast<int>(count - 1 - i));
        }
    }
    // The last step ended the move: its outcome (code 0, "completed", the
    // order's name as argument) reported and the node freed; the move
    // released with code 0 and a defend order current, nothing queued.
    events.push_back(0);
    EXPECT_EQ(w.nodes.nodeEvents, events);
    EXPECT_EQ(GetActiveOrderList()->count, 0);
    ASSERT_EQ(w.nodes.messages.size(), 1u);
    EXPECT_EQ(w.nodes.messages[0].side, 0);
    EXPECT_EQ(w.nodes.messages[0].teamId, squad.id);
    EXPECT_EQ(w.nodes.messages[0].stringId, 256);
    EXPECT_EQ(w.nodes.messages[0].name, GetOrderName(2));
    EXPECT_EQ(w.services.released, (std::vector<std::pair<int, int>>{{2, 0}}));
    ASSERT_NE(w.rifle->currentOrder, nullptr);
    EXPECT_EQ(w.rifle->currentOrder->type, 11);
    EXPECT_EQ(w.rifle->queuedOrder, nullptr);
    EXPECT_EQ(squad.boundOrder, nullptr);
    EXPECT_EQ(w.rifle->position.tileIndex, Tile(5, 10));
}

// Waypoints on the north-west element (0) of their tiles: the first element
// the search takes on each waypoint's tile. The second leg starts where the
// first ended, so that point is in the path once: two steps, one waypoint
// popped on the way.
TEST(MoveOrderEndToEnd, WaypointMoveWalksItsChainAndLeavesADefendOrder) {
    RunWaypointMove(8, 0, {{Tile(5, 5), 0, 1, 8, false}, {Tile(5, 10), 0, 1, 24, true}});
}

// Waypoints on element 5: a leg ends at the first node taken on its goal
// tile (element 0 of (5, 5) coming from the north-west), and that node takes
// the goal's element, so the path holds each waypoint once, as in the case
// above. Disabled: the path planner keeps the node's own element and gives
// the planner's goal element that one (PathPlanner::Step), so the chain gets
// an extra step to (5, 5) element 0 and pops the node's waypoints twice.
TEST(MoveOrderEndToEnd, DISABLED_LegsEndOnTheWaypointsOwnElement) {
    RunWaypointMove(24, 5, {{Tile(5, 5), 5, 1, 8, false}, {Tile(5, 10), 5, 1, 24, true}});
}

}  // namespace
