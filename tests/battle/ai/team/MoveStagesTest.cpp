// The stages of a move order on the order tests' 12 x 12 map of open ground
// (every cost 10; the foot route kind of a move, 3, weighs distance 1 and
// exposure 2, so an element step costs 12 straight and 16 diagonally), with
// fresh cell records (exposure 0).
#include "battle/ai/team/MoveStages.h"

#include <gtest/gtest.h>

#include "../OrderWorld.h"
#include "battle/ai/command/StartDeployment.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/RouteRecord.h"
#include "battle/map/CellAnalysis.h"
#include "battle/units/CommandTeams.h"

namespace {

using ordertest::OrderWorld;

int Tile(int x, int y) { return y * 12 + x; }

struct MoveWorld : OrderWorld {
    MoveWorld() { AllocateCellAnalysis(); }
    ~MoveWorld() { FreeCellAnalysis(); }
    CommandOrderRecord* Current(CommandTeam* t) { return AsRecord(t->currentOrder.get()); }
    // Runs the stages until one gives an order (at most `calls` calls).
    std::unique_ptr<CommandOrderRecord> Run(CommandTeam* t, int calls, int* used) {
        for (int i = 1; i <= calls; ++i) {
            auto made = ProcessMoveOrder(t);
            if (made) {
                *used = i;
                return made;
            }
        }
        *used = calls;
        return nullptr;
    }
};

struct StepWant {
    int tile, element, mark, approach, facing, duration;
    bool finalLeg, isNew;
};

void ExpectChain(const CommandOrderRecord* head, const std::vector<StepWant>& want) {
    size_t i = 0;
    for (const CommandOrderRecord* s = head; s != nullptr; s = s->nextRecord(), ++i) {
        ASSERT_LT(i, want.size());
        const StepWant& w = want[i];
        SCOPED_TRACE(testing::Message() << "step " << i);
        EXPECT_EQ(s->type, 1);
        EXPECT_EQ(s->goal.tileIndex, w.tile);
        EXPECT_EQ(s->goal.element, w.element);
        EXPECT_EQ(s->stepMark, w.mark);
        EXPECT_EQ(s->approachDirection, w.approach);
        EXPECT_EQ(s->facing, w.facing);
        EXPECT_EQ(s->duration, w.duration);
        EXPECT_EQ((s->orderFlags & kOrderFinalLeg) != 0, w.finalLeg);
        EXPECT_EQ((s->orderFlags & kOrderNew) != 0, w.isNew);
        EXPECT_EQ(s->autoFlag(), 0);  // a current order has auto flag 0, and so do its steps
    }
    EXPECT_EQ(i, want.size());
}

TEST(MoveStages, ThreeStagesGiveTheRouteChain) {
    MoveWorld w;
    // The rifle squad stands on tile (2, 2), element 1 (cell 0, 0). Its goal:
    // cell (3, 0), sub-position 3, tile (11, 2), element 5.
    ASSERT_EQ(w.rifle->position.tileIndex, Tile(2, 2));
    ASSERT_EQ(w.rifle->position.element, 1);
    SetCommandTeamCurrentOrder(w.rifle, MoveOrder(w.rifle, 3, 0, 2, 3, 3, 3, 5));
    ASSERT_NE(w.Current(w.rifle), nullptr);
    EXPECT_EQ(ProcessMoveOrder(w.rifle), nullptr);
    EXPECT_EQ(w.Current(w.rifle)->planStage, kMoveStagePath);
    const RouteRecord* record = TeamRouteRecord(w.rifle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->start.tileIndex, Tile(2, 2));
    EXPECT_EQ(record->goal.tileIndex, Tile(11, 2));
    EXPECT_EQ(record->routeKind, 3);
    ASSERT_NE(record->cellMask, nullptr);
    EXPECT_EQ(*record->cellMask, (CellBitset{0xFF, 0xFF}));  // all 16 cells
    EXPECT_EQ(ProcessMoveOrder(w.rifle), nullptr);  // the search, in one slice
    EXPECT_EQ(w.Current(w.rifle)->planStage, kMoveStageChain);
    auto chain = ProcessMoveOrder(w.rifle);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(w.Current(w.rifle)->planStage, kMoveStageRoute);
    // The estimate's unit is 10 x 1 + 2 = 12 a tile quarter. The search
    // takes the goal tile first at its north-west element 0, straight east
    // along the team's element row: 35 steps of 12 plus the estimate 8 =
    // 428, below the straight offer to element 5 (one step diagonal: 436).
    // The path is the start and that element. One step: approach = the goal
    // tile's sub-position 3, direction east (2), 8 periods x 3 cells.
    ExpectChain(chain.get(), {{Tile(11, 2), 0, 1, 3, 2, 24, true, true}});
}

TEST(MoveStages, WaypointLegsGiveCumulativeDurationsAndTheLastFacing) {
    MoveWorld w;
    // Waypoints (5, 5) and (5, 10), element 5 of each (pixels 24 into the tile).
    const PixelPoint wps[2] = {{5 * 64 + 24, 5 * 64 + 24}, {5 * 64 + 24, 10 * 64 + 24}};
    SetCommandTeamCurrentOrder(w.rifle, MoveAlongWaypointsOrder(w.rifle, 2, 3, 3, wps, 2));
    int calls = 0;
    auto chain = w.Run(w.rifle, 6, &calls);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(calls, 4);  // route; a slice for each leg; the chain
    // Leg 1 ends on the first element of (5, 5) it takes, its north-west
    // element 0 (11 diagonal steps and one south: 188 + 8, below the offer's
    // 204); leg 2 starts at the waypoint's own element 5 and goes straight
    // south: the offer (240) and element 1 of (5, 10) (228 + 12) tie on f
    // and on the line; the offer is older and ends the leg at element 5.
    // Durations: 8 x cells (1, then 0 taken as 1, then 2), summed. The
    // last step faces from the step that ended at the first waypoint (5, 5,
    // element 5) toward the goal: south (4), and so does the move.
    ExpectChain(chain.get(), {{Tile(5, 5), 0, 1, 3, 3, 8, false, true},
                              {Tile(5, 5), 5, 1, 4, 3, 16, false, false},
                              {Tile(5, 10), 5, 1, 2, 4, 32, true, false}});
    EXPECT_EQ(w.Current(w.rifle)->facing, 4);
    // The order keeps its waypoints for a second planning.
    EXPECT_EQ(w.Current(w.rifle)->waypointChain.size(), 2u);
}

TEST(MoveStages, SneakingDoublesEveryDuration) {
    MoveWorld w;
    SetCommandTeamCurrentOrder(w.rifle, MoveOrder(w.rifle, 3, 0, 2, 3, 3, 2, 5));  // modeB 2: sneak
    EXPECT_EQ(w.Current(w.rifle)->routeKind, 4);
    int calls = 0;
    auto chain = w.Run(w.rifle, 3, &calls);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->next, nullptr);
    EXPECT_EQ(chain->duration, 48);  // 16 periods a cell
    EXPECT_EQ(chain->modeB, 2);
}

TEST(MoveStages, AFirstStepInTheOwnTileEndsEngagementsBeyondIt) {
    MoveWorld w;
    // A first waypoint on the team's own tile (element 15): the path's
    // point 1 lies in that tile.
    const PixelPoint wps[2] = {{2 * 64 + 56, 2 * 64 + 56}, {8 * 64 + 24, 2 * 64 + 24}};
    SetCommandTeamCurrentOrder(w.rifle, MoveAlongWaypointsOrder(w.rifle, 2, 3, 3, wps, 2));
    // The tank (tile 4, 2) engages a place west of it, beyond that point on
    // the same bearing; the machine gun's engagement is of the other side.
    MapPosition west;
    west.SetTile(Tile(0, 2), 5, nullptr);
    w.tank->queuedOrder = EngagePositionOrder(w.tank, west, 0);
    w.enemy->queuedOrder = EngagePositionOrder(w.enemy, west, 0);
    int calls = 0;
    auto chain = w.Run(w.rifle, 6, &calls);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->goal.tileIndex, Tile(2, 2));
    EXPECT_EQ(chain->goal.element, 15);
    EXPECT_EQ(w.tank->queuedOrder, nullptr);
    EXPECT_NE(w.enemy->queuedOrder, nullptr);
    ASSERT_NE(w.Current(w.rifle), nullptr);  // the move itself stays
    EXPECT_EQ(w.Current(w.rifle)->type, 2);
}

TEST(MoveStages, FailuresCancelWithCode10AndPause) {
    {
        // The goal tile is under water: no path.
        MoveWorld w;
        w.f.map.FillTile(Tile(11, 2), maptest::kWater);
        w.f.map.Derive();
        SetCommandTeamCurrentOrder(w.rifle, MoveOrder(w.rifle, 3, 0, 2, 3, 3, 3, 5));
        w.services.released.clear();
        int calls = 0;
        auto pause = w.Run(w.rifle, 3, &calls);
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(pause->type, 5);
        EXPECT_EQ(pause->duration, 1);
        EXPECT_EQ(w.rifle->currentOrder, nullptr);
        EXPECT_NE(w.rifle->flagsC & kCmdHandled, 0u);
        EXPECT_EQ(w.services.released, (std::vector<std::pair<int, int>>{{2, 10}}));
    }
    {
        // A move with a team whose target has no position.
        MoveWorld w;
        SetCommandTeamCurrentOrder(w.rifle, MoveWithTeamOrder(w.rifle, 3, 0, 2, 3, 3, 3, 5, w.tank));
        w.tank->position.Invalidate();
        w.services.released.clear();
        auto pause = ProcessMoveOrder(w.rifle);
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->type, 5);
        EXPECT_EQ(w.services.released, (std::vector<std::pair<int, int>>{{3, 10}}));
    }
    {
        // A team that can not move: cancelled with code 10, nothing returned.
        MoveWorld w;
        SetCommandTeamCurrentOrder(w.rifle, MoveOrder(w.rifle, 3, 0, 2, 3, 3, 3, 5));
        w.rifle->moveRate = 0;
        w.services.released.clear();
        EXPECT_EQ(ProcessMoveOrder(w.rifle), nullptr);
        EXPECT_EQ(w.rifle->currentOrder, nullptr);
        EXPECT_EQ(w.services.released, (std::vector<std::pair<int, int>>{{2, 10}}));
        EXPECT_EQ(ProcessMoveOrder(w.rifle), nullptr);  // without a current order: nothing
    }
}

TEST(MoveStages, MoveWithTeamHeadsForTheTargetsPlace) {
    MoveWorld w;
    SetCommandTeamCurrentOrder(w.rifle, MoveWithTeamOrder(w.rifle, 3, 0, 2, 3, 3, 3, 5, w.tank));
    EXPECT_EQ(ProcessMoveOrder(w.rifle), nullptr);
    EXPECT_EQ(w.Current(w.rifle)->goal.tileIndex, w.tank->position.tileIndex);
    EXPECT_EQ(TeamRouteRecord(w.rifle)->goal.tileIndex, Tile(4, 2));
}

TEST(MoveStages, ATeamThatMovedAwayPlansAgain) {
    MoveWorld w;
    SetCommandTeamCurrentOrder(w.rifle, MoveOrder(w.rifle, 3, 0, 2, 3, 3, 3, 5));
    ProcessMoveOrder(w.rifle);
    ProcessMoveOrder(w.rifle);
    ASSERT_EQ(w.Current(w.rifle)->planStage, kMoveStageChain);
    // One tile away is near enough; two are not.
    SetCommandTeamPosition(w.rifle, Tile(3, 3), 5);
    w.Current(w.rifle)->planStage = kMoveStageChain;
    auto near = ProcessMoveOrder(w.rifle);
    EXPECT_NE(near, nullptr);
    ProcessMoveOrder(w.rifle);
    ProcessMoveOrder(w.rifle);
    ASSERT_EQ(w.Current(w.rifle)->planStage, kMoveStageChain);
    SetCommandTeamPosition(w.rifle, Tile(5, 3), 5);
    EXPECT_EQ(ProcessMoveOrder(w.rifle), nullptr);
    EXPECT_EQ(w.Current(w.rifle)->planStage, kMoveStageRoute);
}

TEST(MoveStages, LongMovePauseIsTakenOnce) {
    MoveWorld w;
    SetCommandTeamCurrentOrder(w.rifle, MoveOrder(w.rifle, 3, 0, 2, 3, 3, 3, 5));  // 3 cells away
    w.rifle->moving = 1;
    int calls = 0;
    auto pause = w.Run(w.rifle, 3, &calls);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->type, 5);
    EXPECT_EQ(pause->duration, 4);
    EXPECT_NE(w.rifle->flagsC & kCmdLongMovePause, 0u);
    EXPECT_EQ(w.Current(w.rifle)->planStage, kMoveStageRoute);
    auto chain = w.Run(w.rifle, 3, &calls);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->type, 1);
}

TEST(MoveStages, NoPauseForAGoalTwoCellsAway) {
    MoveWorld w;
    SetCommandTeamCurrentOrder(w.rifle, MoveOrder(w.rifle, 2, 0, 2, 3, 3, 3, 5));
    w.rifle->moving = 1;
    int calls = 0;
    auto chain = w.Run(w.rifle, 3, &calls);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->type, 1);
    EXPECT_EQ(w.rifle->flagsC & kCmdLongMovePause, 0u);
}

TEST(MoveStages, BuildRouteChainNeedsAPlannerAndAPath) {
    MoveWorld w;
    EXPECT_EQ(BuildRouteChain(w.rifle), nullptr);  // no planner yet
    TeamPathPlanner(w.rifle);
    EXPECT_EQ(BuildRouteChain(w.rifle), nullptr);  // no path
    // A search from the team's own element to itself gives a path of one
    // point: no chain either.
    MapPosition s = w.rifle->position;
    auto r = MakeRouteRecord(s, 3, nullptr, 0, 0, 1, s, {}, false);
    PathPlanner* p = TeamPathPlanner(w.rifle);
    ASSERT_TRUE(p->Start(r.get(), false));
    EXPECT_TRUE(p->Step(r.get()));
    EXPECT_EQ(p->PathLength(), 1);
    EXPECT_EQ(BuildRouteChain(w.rifle), nullptr);
}

TEST(MoveStages, StartCommandLayerMarksTheSidesPresent) {
    MoveWorld w;
    // A marker team of side 1 in the rifle squad's cell (0, 0).
    MapPosition p;
    p.SetTile(Tile(1, 1), 5, nullptr);
    ASSERT_NE(CreateCommandTeam("marker", 1, &p, nullptr, 0, 3, 0), nullptr);
    CellAnalysisAt(2, 2)->aiFlagsB = 0x61;  // no team there: left as it is
    CellAnalysisAt(0, 0)->aiFlagsB = 0x1;   // the other bits stay
    MarkAllCommandTeams(true);
    SetCellThreatRefreshFlag(false);
    int deployments = 0;
    StartCommandLayer([&] { ++deployments; });
    EXPECT_EQ(deployments, 1);
    EXPECT_EQ(CellAnalysisAt(0, 0)->aiFlagsB, 0x1u | (2u << 5));  // both sides
    EXPECT_EQ(CellAnalysisAt(1, 0)->aiFlagsB, 0u << 5);          // the tank, side 0
    EXPECT_EQ(CellAnalysisAt(0, 3)->aiFlagsB, 1u << 5);          // the machine gun, side 1
    EXPECT_EQ(CellAnalysisAt(2, 2)->aiFlagsB, 0x61u);
    for (const auto& t : CommandTeamsOf().global) EXPECT_EQ(t->flagsC & kCmdMark, 0u);
    EXPECT_TRUE(CellThreatRefreshFlag());
}

}  // namespace
