// Computer team plans on the order tests' 12 x 12 map of open ground (4 x 4
// macro cells, fresh cell records: costs and exposure 0): the rifle squad
// (side 0) in cell (0, 0), the tank (side 0) in cell (1, 0), the enemy
// machine-gun team (side 1) in cell (0, 3). The battle AI plays no side, so
// no group test holds.
#include "battle/ai/team/TeamPlans.h"

#include <gtest/gtest.h>

#include "../OrderWorld.h"
#include "battle/ai/orders/FireAllocation.h"
#include "battle/ai/team/MoveStages.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/RoutePool.h"
#include "battle/ai/routing/RouteRecord.h"
#include "battle/map/CellAnalysis.h"
#include "battle/units/Boarding.h"
#include "battle/units/CommandTeams.h"
#include "rules/GameRandom.h"

namespace {

using ordertest::OrderWorld;

int Tile(int x, int y) { return y * 12 + x; }

MapPosition Cell(int column, int row) {
    MapPosition p;
    p.Set(column, row, -1, 5, nullptr);
    return p;
}

int NodesInUse() {
    int n = 0;
    for (int i = 0; i < BattleRoutePool().NodeCount(); ++i) n += BattleRoutePool().Node(i)->inUse != 0 ? 1 : 0;
    return n;
}

struct PlanWorld : OrderWorld {
    PlanWorld() { AllocateCellAnalysis(); }
    ~PlanWorld() { FreeCellAnalysis(); }
    CommandOrderRecord* Plan(CommandTeam* t) {
        CommandOrderRecord* o = AsRecord(t->currentOrder.get());
        return o != nullptr && o->type == 8 ? o : nullptr;
    }
    // Gives the team a plan at the slot (the slot's draw made and overwritten).
    CommandOrderRecord* GivePlan(CommandTeam* t, int slot) {
        SetCommandTeamCurrentOrder(t, MakeTeamPlanOrder(t));
        CommandOrderRecord* p = Plan(t);
        if (p != nullptr) p->planSlot = static_cast<uint8_t>(slot);
        return p;
    }
    // A candidate list from (column, row, score, route cost) entries, first first.
    struct Entry {
        int column, row, score, cost;
    };
    static TileList List(const std::vector<Entry>& entries) {
        TileList head;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            head = NewTileListNode(std::move(head), Cell(it->column, it->row));
            head->score = static_cast<int16_t>(it->score);
            head->routeCost = static_cast<int16_t>(it->cost);
        }
        return head;
    }
    static std::vector<std::pair<int, int>> Cells(const TileListNode* n) {
        std::vector<std::pair<int, int>> out;
        for (; n != nullptr; n = n->next.get()) out.emplace_back(n->position.cellColumn, n->position.cellRow);
        return out;
    }
};

// ---------------------------------------------------------------------------------------

TEST(TeamPlans, ControlScoreBandsAndSlots) {
    struct Case {
        int slot, x, y, want;
    };
    // Bands: below -4 is 0, -4..-1 is 1, 0 is 2, 1..4 is 3, 5 and above 4.
    const Case cases[] = {
        {0, -5, -5, 3},  {1, -4, 0, 10}, {2, 0, 4, 7},   {3, 5, 5, -1},  {3, 1, -1, -4},
        {0, 4, 5, 10},   {2, -1, -4, 9}, {1, 0, 0, 5},   {0, 5, -9, -2}, {3, -5, 5, 20},
        {2, 3, 2, 2},    {1, 5, 1, 1},   {0, -1, 3, 15}, {4, 0, 0, 0},   {-1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " x " << c.x << " y " << c.y);
        EXPECT_EQ(ControlScore(c.slot, c.x, c.y), c.want);
    }
}

TEST(TeamPlans, SlotBandsAndTheKeptCandidates) {
    const std::pair<int, int> slots[] = {{111, 0}, {110, 1}, {72, 1}, {71, 2}, {27, 2}, {26, 3}, {-80, 3}};
    for (auto [c, want] : slots) EXPECT_EQ(PlanSlotOfValue(c), want) << c;
    // 150 / n real computer teams; 20 when there are none; 0 above 150.
    const std::pair<int, int> kept[] = {{0, 7}, {1, 150}, {7, 21}, {25, 6}, {150, 1}, {151, 0}};
    for (auto [n, want] : kept) EXPECT_EQ(CandidatesKeptFor(n), want) << n;
}

TEST(TeamPlans, RouteStepsScoreTable) {
    struct Case {
        int slot, n, want;
    };
    const Case cases[] = {
        {0, -2, 5}, {0, 2, 3},  {0, 8, -4},  {0, 17, -20}, {1, 0, 5},   {1, 1, 4},   {1, 5, -1},
        {1, 10, -5}, {1, 11, -15}, {1, 13, -15}, {2, 1, 8},  {2, 9, -10}, {2, 12, -25}, {2, 16, -25},
        {3, 2, 6},  {3, 4, 1},  {3, 12, -8}, {3, 40, -20},
    };
    for (const Case& c : cases) EXPECT_EQ(RouteStepsScore(c.slot, c.n), c.want) << c.slot << " " << c.n;
}

TEST(TeamPlans, PlanSlotForTeamDrawsOnce) {
    // r = the draw mod 128: seed 1 gives 4, 2 gives 8, 3 gives 12, 7 gives 67,
    // 10 gives 99, 11 gives 102, 40 gives 9. L: morale 100 -> 0, 256 -> 2,
    // 300 -> 4, 400 -> 5.
    struct Case {
        bool reporting;
        int stance, morale, seed, want;
    };
    const Case cases[] = {
        {true, 0, 256, 10, 1},   // c = 0 + 99
        {true, 0, 400, 1, 1},    // 78 + 4 = 82
        {true, 0, 400, 11, 0},   // 78 + 102 = 180
        {true, 0, 100, 7, 3},    // -52 + 67 = 15
        {false, 1, 256, 7, 1},   // 78 - 39 + 67 = 106
        {false, -1, 256, 2, 0},  // stance unset (-1): 78 + 39 + 8 = 125
        {false, 4, 100, 3, 3},   // 78 - 156 + 12 - 14 = -80
        {false, 1, 256, 1, 2},   // 78 - 39 + 4 = 43
        {false, 0, 300, 40, 1},  // 78 + 9 + 14 = 101
    };
    for (const Case& c : cases) {
        PlanWorld w;
        w.rifle->reporting = c.reporting ? 1 : 0;
        w.rifle->morale = static_cast<int16_t>(c.morale);
        CurrentBattleAI().sides[0].stance = static_cast<int8_t>(c.stance);
        SetRandomSeed(c.seed);
        const int slot = PlanSlotForTeam(w.rifle);
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        EXPECT_EQ(slot, c.want);
        // One draw: the seed moved once.
        SetRandomSeed(c.seed);
        GameRandom();
        const int32_t once = GetRandomSeed();
        SetRandomSeed(c.seed);
        PlanSlotForTeam(w.rifle);
        EXPECT_EQ(GetRandomSeed(), once);
    }
    EXPECT_EQ(PlanSlotForTeam(nullptr), 255);
}

TEST(TeamPlans, CrowdingCountsOtherTeamsWhereTheyStandAndHead) {
    PlanWorld w;
    w.tank->cellSpace = 4;
    w.enemy->cellSpace = 7;
    // The tank heads for cell (3, 0).
    SetCommandTeamCurrentOrder(w.tank, MoveOrder(w.tank, 3, 0, 1, -1, 0, 1, 5));
    RebuildCellCrowding(w.rifle);
    EXPECT_EQ(GetCellCrowding(*CellAnalysisAt(1, 0)), 4);
    EXPECT_EQ(GetCellCrowding(*CellAnalysisAt(3, 0)), 4);
    EXPECT_EQ(GetCellCrowding(*CellAnalysisAt(0, 0)), 0);  // the team itself is left out
    EXPECT_EQ(GetCellCrowding(*CellAnalysisAt(0, 3)), 0);  // and so is the enemy
    // The bits around the count stay.
    CellAnalysis& a = *CellAnalysisAt(2, 2);
    a.aiFlagsB = 0x807FFFFFu;
    SetCellCrowding(a, 0x1FF);
    EXPECT_EQ(a.aiFlagsB, 0xFFFFFFFFu);
    EXPECT_EQ(GetCellCrowding(a), 0xFF);
    // The heading counts: the tank is taken at its move's goal.
    EXPECT_EQ(CountMobileTeamsHeadingTo(0, Cell(3, 0), w.rifle), 1);
    EXPECT_EQ(CountMobileTeamsHeadingTo(0, Cell(1, 0), w.rifle), 0);
    EXPECT_EQ(SumMembersHeadingTo(0, Cell(3, 0), w.rifle), GetCommandTeamMemberCount(w.tank));
    EXPECT_FALSE(IsCellFreeOfOwnTeams(w.rifle, Cell(3, 0)));
    EXPECT_FALSE(IsCellFreeOfOwnTeams(w.rifle, Cell(1, 0)));  // the tank stands there
    EXPECT_TRUE(IsCellFreeOfOwnTeams(w.rifle, Cell(2, 0)));
    EXPECT_FALSE(IsCellFreeOfOwnTeams(w.tank, Cell(0, 0)));
}

TEST(TeamPlans, RouteScoreWalksStraightAndSumsCostAndDanger) {
    PlanWorld w;
    // East from cell (0, 0) to (3, 0): the cells entered give their cost
    // toward the west (the cell just left) and their exposure, foot column.
    const int cost[4] = {0, 20, 30, 40}, danger[4] = {0, 10, 20, 60};
    for (int c = 1; c <= 3; ++c) {
        CellAnalysisAt(c, 0)->directionCost[6][0] = cost[c];
        CellAnalysisAt(c, 0)->meanExposure[0] = danger[c];
    }
    w.rifle->flagsA &= ~kCmdPlaced;
    w.tank->flagsA &= ~kCmdPlaced;
    CommandOrderRecord* plan = w.GivePlan(w.rifle, 0);
    ASSERT_NE(plan, nullptr);
    RebuildPlanRecord(w.rifle);
    plan->tileList = PlanWorld::List({{3, 0, 0, 0}, {0, 0, 0, 0}});
    const int inUse = NodesInUse();
    EXPECT_TRUE(ScoreCandidateRoutes(w.rifle));
    const TileListNode* far = plan->tileList.get();
    // cost 90, e 3, n = 90 / 140 = 0 raised to 3, less 2 (no team of the side
    // placed) = 1: +5; f = 90 / 3 = 30: (128 - 30) / 13 = 7.
    EXPECT_EQ(far->routeCost, 90);
    EXPECT_EQ(far->score, 12);
    // The own cell: no step, n = 0 - 2: +5; f = 0: 128 / 13 = 9.
    EXPECT_EQ(far->next->routeCost, 0);
    EXPECT_EQ(far->next->score, 14);
    // The node that kept the sums went back to the pool.
    EXPECT_EQ(NodesInUse(), inUse);
    // A placed team does not lose the steps; the tank's own cell is taken.
    w.rifle->flagsA |= kCmdPlaced;
    plan->tileList = PlanWorld::List({{3, 0, 0, 0}, {1, 0, 0, 0}});
    EXPECT_TRUE(ScoreCandidateRoutes(w.rifle));
    EXPECT_EQ(plan->tileList->score, 7 + 3);  // n = 3: slot 0 gives +3
    // Cell (1, 0): cost 20, e = 1, n = 1: +5; f = 10: 118 / 13 = 9; the tank
    // stands there: -20.
    EXPECT_EQ(plan->tileList->next->routeCost, 20);
    EXPECT_EQ(plan->tileList->next->score, 9 + 5 - 20);
}

TEST(TeamPlans, PickPlanGoalCutsAtZeroAndBreaksTiesByRouteCost) {
    PlanWorld w;
    CommandOrderRecord* plan = w.GivePlan(w.rifle, 2);
    ASSERT_NE(plan, nullptr);
    // No candidate in the goal's cell (the team's own, (0, 0)): scores of 0
    // or less go; of the two scored 7 the lower route cost wins.
    plan->tileList = PlanWorld::List({{1, 1, 0, 5}, {2, 2, 7, 300}, {3, 3, -4, 1}, {2, 1, 7, 120}, {3, 1, 2, 9}});
    PickPlanGoal(w.rifle);
    EXPECT_EQ(PlanWorld::Cells(plan->tileList.get()),
              (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {3, 1}}));
    EXPECT_EQ(plan->goal.cellColumn, 2);
    EXPECT_EQ(plan->goal.cellRow, 1);
    // A candidate in the goal's cell sets the cut at its score less one.
    plan->goal = Cell(3, 1);
    plan->tileList = PlanWorld::List({{1, 1, 0, 5}, {2, 2, 7, 300}, {3, 1, 2, 9}, {2, 1, 1, 1}});
    PickPlanGoal(w.rifle);
    EXPECT_EQ(PlanWorld::Cells(plan->tileList.get()),
              (std::vector<std::pair<int, int>>{{2, 2}, {3, 1}}));
    // Nothing left: the goal is the team's position.
    plan->goal = Cell(3, 3);
    plan->tileList = PlanWorld::List({{1, 1, 0, 5}, {2, 2, -7, 300}});
    PickPlanGoal(w.rifle);
    EXPECT_EQ(plan->tileList, nullptr);
    EXPECT_EQ(plan->goal.cellColumn, 0);
    EXPECT_EQ(plan->goal.cellRow, 0);
}

TEST(TeamPlans, CutCandidatesKeepsOneHundredFiftyOverTheComputerTeams) {
    PlanWorld w;
    CommandOrderRecord* plan = w.GivePlan(w.rifle, 2);
    ASSERT_NE(plan, nullptr);
    // 3 real computer teams and 22 more: 150 / 25 = 6 kept, highest first.
    for (int i = 0; i < 22; ++i) CreateCommandTeam("extra", 1, nullptr, nullptr, 1, 1, 0);
    std::vector<PlanWorld::Entry> entries;
    for (int i = 0; i < 16; ++i) entries.push_back({i % 4, i / 4, i, 0});
    plan->tileList = PlanWorld::List(entries);
    CutCandidatesByDistance(w.rifle);
    EXPECT_EQ(PlanWorld::Cells(plan->tileList.get()),
              (std::vector<std::pair<int, int>>{{3, 3}, {2, 3}, {1, 3}, {0, 3}, {3, 2}, {2, 2}}));
    EXPECT_EQ(plan->tileList->score, 15);  // the distance penalty (none within 4 cells) is given back
}

// A team whose own cell scores best at every stage goes from the choice of
// cells through the ranking and the route scores straight to stage 6,
// without a search; there, without a fire target, it defends where it
// stands.
TEST(TeamPlans, StraightToStageSixAtTheBestCandidate) {
    PlanWorld w;
    w.rifle->flagsA &= ~kCmdPlaced;
    w.tank->flagsA &= ~kCmdPlaced;
    CommandOrderRecord* plan = w.GivePlan(w.rifle, 2);
    ASSERT_NE(plan, nullptr);
    const uint32_t serial = plan->serial;
    std::vector<int> stages;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ProcessPlanStage(w.rifle), nullptr);
        ASSERT_NE(w.Plan(w.rifle), nullptr);
        stages.push_back(w.Plan(w.rifle)->planStage);
    }
    // Stage 1 keeps the four cells of radius 1 (the own cell (0, 0), (1, 0)
    // with the tank, (0, 1) and (1, 1)); the own cell leads through the route
    // scores and is the goal.
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 6}));
    EXPECT_EQ(w.Plan(w.rifle)->serial, serial);
    EXPECT_EQ(w.Plan(w.rifle)->tileList, nullptr);
    EXPECT_EQ(w.Plan(w.rifle)->goal.cellColumn, 0);
    EXPECT_EQ(w.Plan(w.rifle)->goal.cellRow, 0);
    const PathPlanner* planner = dynamic_cast<const PathPlanner*>(w.rifle->pathPlanner.get());
    EXPECT_TRUE(planner == nullptr || planner->State() == 0);  // no search was started
    // Stage 6: the plan gives way to a defend order where the team stands,
    // and a defend order (default facing, facing-given bit clear, duration 1)
    // is returned.
    w.rifle->flagsC &= ~kCmdHandled;
    auto made = ProcessPlanStage(w.rifle);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, 11);
    EXPECT_EQ(made->duration, 1);
    EXPECT_EQ(made->orderFlags & kOrderFacingGiven, 0u);
    ASSERT_NE(w.rifle->currentOrder, nullptr);
    EXPECT_EQ(w.rifle->currentOrder->type, 11);
    EXPECT_TRUE(w.rifle->flagsC & kCmdHandled);
    ASSERT_FALSE(w.services.released.empty());
    EXPECT_EQ(w.services.released.back(), (std::pair<int, int>{8, 0}));
}

// A search that finds no path takes the next candidate and searches toward
// it; with no candidate left the plan is cancelled (code 10) and the team
// pauses for one period.
TEST(TeamPlans, NoPathFallsToTheNextCandidateThenPauses) {
    PlanWorld w;
    // Cell (3, 0) is water: the goal tile is blocked for the squad.
    for (int y = 0; y < 3; ++y)
        for (int x = 9; x < 12; ++x) w.f.map.FillTile(Tile(x, y), maptest::kWater);
    w.f.map.Derive();
    CommandOrderRecord* plan = w.GivePlan(w.rifle, 2);
    ASSERT_NE(plan, nullptr);
    const uint32_t serial = plan->serial;
    RebuildPlanRecord(w.rifle);
    plan->tileList = PlanWorld::List({{3, 0, 9, 0}, {2, 3, 5, 0}});
    plan->goal = Cell(3, 0);
    RouteRecord* record = TeamRouteRecord(w.rifle);
    ASSERT_NE(record, nullptr);
    record->goal = plan->goal;
    ASSERT_TRUE(TeamPathPlanner(w.rifle)->Start(record, false));
    plan->planStage = kPlanStageSearchPath;
    EXPECT_EQ(ProcessPlanStage(w.rifle), nullptr);
    plan = w.Plan(w.rifle);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->serial, serial);
    EXPECT_EQ(plan->planStage, kPlanStageSearchPath);
    EXPECT_EQ(PlanWorld::Cells(plan->tileList.get()), (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_EQ(plan->goal.cellColumn, 2);
    EXPECT_EQ(plan->goal.cellRow, 3);
    EXPECT_EQ(TeamRouteRecord(w.rifle)->goal.cellColumn, 2);
    EXPECT_TRUE(w.rifle->flagsC & kCmdHandled);
    // The search toward (2, 3) finds its path; the chain follows, each step
    // at most the plan's 18 periods.
    int calls = 0;
    while (w.Plan(w.rifle) != nullptr && w.Plan(w.rifle)->planStage == kPlanStageSearchPath && calls < 20) {
        EXPECT_EQ(ProcessPlanStage(w.rifle), nullptr);
        ++calls;
    }
    ASSERT_NE(w.Plan(w.rifle), nullptr);
    EXPECT_EQ(w.Plan(w.rifle)->planStage, kPlanStageBuildChain);
    auto chain = ProcessPlanStage(w.rifle);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->type, 1);
    for (const CommandOrderRecord* s = chain.get(); s != nullptr; s = s->nextRecord()) EXPECT_LE(s->duration, 18);
    ASSERT_NE(w.Plan(w.rifle), nullptr);
    EXPECT_EQ(w.Plan(w.rifle)->planStage, kPlanStageArrived);
    EXPECT_EQ(w.Plan(w.rifle)->tileList, nullptr);

    // Only the blocked candidate: the plan is cancelled and the team pauses.
    SetCommandTeamCurrentOrder(w.rifle, nullptr);
    plan = w.GivePlan(w.rifle, 2);
    RebuildPlanRecord(w.rifle);
    plan->tileList = PlanWorld::List({{3, 0, 9, 0}});
    plan->goal = Cell(3, 0);
    TeamRouteRecord(w.rifle)->goal = plan->goal;
    ASSERT_TRUE(TeamPathPlanner(w.rifle)->Start(TeamRouteRecord(w.rifle), false));
    plan->planStage = kPlanStageSearchPath;
    w.services.released.clear();
    auto pause = ProcessPlanStage(w.rifle);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->type, MakePauseOrder(w.rifle, 1)->type);
    EXPECT_EQ(pause->duration, 1);
    EXPECT_EQ(w.rifle->currentOrder, nullptr);
    EXPECT_EQ(w.services.released, (std::vector<std::pair<int, int>>{{8, 10}}));
}

// A carried team's plan halts its carrier (code 2, a halt order of duration
// 1 whose partner is the team) and leaves the team a defend order.
TEST(TeamPlans, ACarriedTeamStopsItsCarrierAndDefends) {
    battletest::BattleFixture f;
    f.AddTeam(0, battletest::kTHalftrack);
    f.AddTeam(0, battletest::kTRifleSquad);
    f.Build();
    ASSERT_EQ(f.Place(0, 0, Tile(5, 5)), 1);
    ASSERT_EQ(f.Place(0, 1, Tile(6, 5)), 1);
    ASSERT_TRUE(BoardTeamOnto(f.Team(0, 1), f.Team(0, 0)));
    CommandLayer() = CommandLayerState();
    CurrentBattleAI().Reset();
    auto make = [&](int team, int cls) {
        MapPosition p;
        p.SetTile(f.Team(0, team).tile, f.Team(0, team).element, nullptr);
        return CreateCommandTeam(f.Team(0, team).data.name, 0, &p, &f.Team(0, team), 1, cls, 0);
    };
    CommandTeam* carrier = make(0, 10);
    CommandTeam* squad = make(1, 1);
    ASSERT_EQ(FindCarrierCommandTeam(squad), carrier);
    SetCommandTeamCurrentOrder(carrier, MoveOrder(carrier, 3, 3, 1, -1, 0, 1, 5));
    auto o = MakeTeamPlanOrder(squad);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->type, 11);
    EXPECT_EQ(o->duration, 1);
    EXPECT_EQ(o->orderFlags & kOrderFacingGiven, 0u);
    const CommandOrderRecord* halt = AsRecord(carrier->currentOrder.get());
    ASSERT_NE(halt, nullptr);
    EXPECT_EQ(halt->type, HaltOrder(carrier, 0, 0, 1)->type);
    EXPECT_EQ(halt->duration, 1);
    EXPECT_EQ(halt->secondTeam, squad);
    o.reset();  // the order names its team: gone before the teams are
    FreeAllCommandTeams();
    CommandLayer() = CommandLayerState();
}

// The fire allocation's state for the plan tests: the squads' real fire
// reaches the enemy, so the enemy is the rifle squad's fire target once it is
// placed in the squad's sight (SightEnemy), and no team has one while it is
// not.

// An arrived team engages its fire-allocation target; a class-4 team whose
// engagement of a team of mobility class 0 would aim more than a cell away
// waits one period instead.
TEST(TeamPlans, AnArrivedClassFourTeamAimingFarWaits) {
    struct Case {
        int commandClass;
        int wantType;
    };
    const Case cases[] = {{1, -1}, {4, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandClass);
        PlanWorld w;
        w.SightEnemy(w.rifle);
        SetCommandTeamClass(w.rifle, c.commandClass);
        EXPECT_EQ(GetFireTarget(w.rifle), w.enemy);
        CommandOrderRecord* plan = w.GivePlan(w.rifle, 2);
        ASSERT_NE(plan, nullptr);
        plan->planStage = kPlanStageArrived;
        auto engage = ChooseOrderAgainstTeam(w.rifle, w.enemy);
        ASSERT_NE(engage, nullptr);
        const int engageType = engage->type;
        EXPECT_FALSE(engage->aimPoint.IsWithinCells(w.rifle->position, 1));  // (0, 3) from (0, 0)
        auto made = ProcessPlanStage(w.rifle);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->type, c.wantType < 0 ? engageType : c.wantType);
        if (c.wantType == 13) EXPECT_EQ(made->duration, 1);
        ASSERT_NE(w.rifle->currentOrder, nullptr);
        EXPECT_EQ(w.rifle->currentOrder->type, 11);  // the plan gave way to a defend order
    }
}

// The support classes' plan start: one draw (mod 100) for classes 17..19
// and none for others; in the first five periods the fire-allocation target
// or, without one, a take-cover order; later, with no team to move toward,
// the target or (class 17 only) a take-cover order.
TEST(TeamPlans, SupportClassPlanStart) {
    struct Case {
        int commandClass, period;
        bool target;
        int wantType;  // -1 none; 0 the order against the target
        int draws;
    };
    const Case cases[] = {
        {1, 3, true, -1, 0},   {17, 3, false, 11, 1}, {17, 3, true, 0, 1},  {18, 5, false, 11, 1},
        {18, 6, false, -1, 1}, {17, 6, false, 11, 1}, {19, 6, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.commandClass << " period " << c.period << " target " << c.target);
        PlanWorld w;
        if (c.target) w.SightEnemy(w.rifle);
        SetCommandTeamClass(w.rifle, c.commandClass);
        // The tank, the side's only other team, is made a support team too:
        // there is no team to move toward.
        SetCommandTeamClass(w.tank, 17);
        EXPECT_EQ(GetFireTarget(w.rifle), c.target ? w.enemy : nullptr);
        CommandLayer().commandPeriod = static_cast<int16_t>(c.period);
        const int wantAgainst = ChooseOrderAgainstTeam(w.rifle, w.enemy)->type;
        const uint64_t draws = GameRandomDrawCount();
        auto o = ComputerTeamOrderFromPlan(w.rifle);
        EXPECT_EQ(static_cast<int>(GameRandomDrawCount() - draws), c.draws);
        if (c.wantType < 0) {
            EXPECT_EQ(o, nullptr);
        } else {
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->type, c.wantType == 0 ? wantAgainst : c.wantType);
        }
    }
}

}  // namespace
