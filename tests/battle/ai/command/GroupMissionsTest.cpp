// AI group missions: the groups' sectors per plan on a fixed sector
// evaluation (tables worked out by hand), the main effort, the urgent
// mission choice, the victory-location target moved off a taken cell, the
// target search that will not pick the group's own cell, and the steps of
// missions 8 and 4.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GroupWorld.h"
#include "battle/ai/orders/FireAllocation.h"
#include "battle/ai/command/GroupMissions.h"
#include "battle/ai/command/SectorEvaluation.h"
#include "battle/ai/command/SectorGrid.h"
#include "battle/map/VictoryLocations.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "rules/GameRandom.h"

using namespace ordertest;

namespace {

// The fixed evaluation of side 0 (zone 0), [depth][lateral]:
//   cells      d0: 4 0 2   d1: 5 3 1   d2: 0 6 3
//   exposure   d0: 40 0 70 d1: 30 20 90 d2: 0 10 50   (class mean, index 6)
//   VL count   d0: 1 0 0   d1: 0 2 0   d2: 0 0 1
// Neutral bands: cells 3 0 4, exposure 20 0 60, VL count 1 0 0.
// Band scores B(l, d) = exposure / 10 - 2 x VL count:
//   d0: 2 0 7   d1: 3 -2 9   d2: 0 1 3
void FillEvaluation() {
    SectorEvaluation& e = SectorEvaluationOf();
    e.Clear();
    const int cells[3][3] = {{4, 0, 2}, {5, 3, 1}, {0, 6, 3}};
    const int exposure[3][3] = {{40, 0, 70}, {30, 20, 90}, {0, 10, 50}};
    const int vl[3][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 1}};
    for (int d = 0; d < 3; ++d) {
        for (int l = 0; l < 3; ++l) {
            e.sectorCells[l][d][0] = cells[d][l];
            e.sectorExposure[l][d][0][6] = exposure[d][l];
            e.sectorVLCount[l][d][0] = vl[d][l];
        }
    }
    const int nc[3] = {3, 0, 4}, ne[3] = {20, 0, 60}, nv[3] = {1, 0, 0};
    for (int l = 0; l < 3; ++l) {
        e.neutralCells[l] = nc[l];
        e.neutralExposure[l][6] = ne[l];
        e.neutralVLCount[l] = nv[l];
    }
    e.built = 1;
}

struct SectorCase {
    const char* name;
    int plan, ML, MD;
    bool aiSide;  // side 0 is the AI side (else side 1 is)
    bool hold;
    int reserve[3];   // groups 1..3
    int mission[3];   // groups 1..3
    int expect[5][2];          // (lateral, depth) of groups 0..4
    int expectOdd[5][2];       // when the one flank draw is odd (flank 2); {-1} when no draw
    int draws;
};

constexpr int N = -1;

}  // namespace

TEST(GroupMissionsTest, GroupSectorsPerPlan) {
    const SectorCase cases[] = {
        // c = 1, bands with 3 cells: 0 (B 3), 1 (B -2): h 1, g 0, t 2.
        {"plan 1", 1, 255, 1, true, false, {0, 1, 0}, {0, 0, 0},
         {{1, 1}, {1, 1}, {2, 2}, {0, 1}, {1, 2}}, {{N}}, 0},
        // c = 0: only band 0 has 3 cells: h = g = t = 0.
        {"plan 9", 9, 255, 255, true, false, {0, 1, 0}, {0, 0, 0},
         {{0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}}, {{N}}, 0},
        // With a hold group group 0 asks (1, 0), which has no cell: the middle depth.
        {"plan 6 hold", 6, 255, 0, true, true, {0, 1, 0}, {0, 0, 0},
         {{1, 1}, {0, 0}, {0, 1}, {0, 0}, {0, 1}}, {{N}}, 0},
        // c = 2: bands 1 (B 1), 2 (B 3): h 1, g 2, t 0; the reserve's (0, 2) is empty: lateral 1.
        {"plan 7", 7, 255, 2, true, false, {0, 1, 0}, {0, 0, 0},
         {{1, 2}, {1, 2}, {1, 2}, {2, 2}, {1, 2}}, {{N}}, 0},
        {"plan 2", 2, 0, 1, true, false, {0, 1, 0}, {0, 0, 0},
         {{0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}}, {{N}}, 0},
        // A middle main effort draws the reserve's flank; the other side stands at m = 2.
        {"plan 5 other side", 5, 1, 1, false, true, {0, 1, 0}, {0, 0, 0},
         {{1, 1}, {1, 1}, {2, 2}, {1, 1}, {1, 2}},
         {{1, 1}, {1, 1}, {1, 2}, {1, 1}, {1, 2}}, 1},
        // Ranked 5d + B: (0,0) 2, (1,1) 3, (0,1) 8: P (0,0), A (1,1), B (0,1).
        {"plan 3", 3, 255, 255, true, false, {0, 1, 0}, {0, 0, 0},
         {{0, 0}, {1, 1}, {0, 0}, {0, 1}, {0, 1}}, {{N}}, 0},
        {"plan 3 hold", 3, 255, 255, true, true, {0, 1, 0}, {0, 0, 0},
         {{0, 0}, {0, 0}, {0, 1}, {1, 1}, {0, 1}}, {{N}}, 0},
        // Other side: g' = 2, l' = 2; two reserve groups.
        {"plan 4 other side", 4, 2, 1, false, false, {0, 1, 1}, {0, 0, 0},
         {{2, 1}, {2, 1}, {1, 2}, {2, 2}, {2, 2}}, {{N}}, 0},
        // F = 1 (no cell at (1, 0)); x0 = B(0, 1) = 3 < x2 = 9: f1 0, f2 2; mission 4 stays in the middle.
        {"plan 10", 10, 255, 255, true, false, {0, 1, 0}, {4, 0, 6},
         {{1, 1}, {1, 1}, {0, 1}, {0, 1}, {1, 1}}, {{N}}, 0},
        // x0 = 3 + 2 + 2 = 7, x2 = 100 (one own cell): f1 0, f2 1.
        {"plan 11", 11, 255, 255, true, false, {0, 1, 0}, {4, 0, 0},
         {{1, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1}}, {{N}}, 0},
        {"plan 12", 12, 0, 255, true, false, {0, 1, 0}, {5, 0, 0},
         {{2, 1}, {0, 1}, {2, 1}, {2, 1}, {1, 1}}, {{N}}, 0},
        // The second mission-5 group takes f = Rev(e).
        {"plan 14 hold", 14, 2, 255, true, true, {0, 1, 0}, {5, 0, 5},
         {{2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 1}}, {{N}}, 0},
        {"plan 13", 13, 2, 255, true, false, {0, 1, 0}, {6, 0, 5},
         {{0, 0}, {0, 0}, {2, 1}, {2, 0}, {2, 1}}, {{N}}, 0},
        // Other side without a cell at (1, 0): F' 1, R' 2.
        {"plan 16 other side", 16, 1, 255, false, false, {0, 1, 0}, {0, 0, 5},
         {{1, 1}, {1, 1}, {1, 2}, {1, 1}, {1, 2}}, {{N}}, 0},
        // The first reserve group keeps the advancing depth; later ones go to the flanks.
        {"plan 17", 17, 255, 255, true, false, {1, 1, 1}, {0, 0, 0},
         {{1, 1}, {1, 1}, {0, 1}, {2, 1}, {1, 1}},
         {{1, 1}, {1, 1}, {2, 1}, {0, 1}, {1, 1}}, 1},
        {"plan 0", 0, 255, 255, true, false, {0, 1, 0}, {0, 0, 0},
         {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, {{N}}, 0},
        {"plan 8", 8, 255, 255, true, true, {0, 1, 0}, {0, 0, 0},
         {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, {{N}}, 0},
    };
    for (const SectorCase& c : cases) {
        for (int seed : {1, 2, 3, 4}) {
            if (c.draws == 0 && seed > 1) break;
            GroupWorld w;
            FillEvaluation();
            BattleAI& ai = CurrentBattleAI();
            ai.aiSide = c.aiSide ? 0 : 1;
            ai.sides[0].plan = static_cast<int8_t>(c.plan);
            ai.sides[0].commander.planCounters[0] = c.hold ? 1 : 0;
            for (int g = 1; g <= 3; ++g) {
                ai.sides[0].groups[g].reserve = static_cast<uint8_t>(c.reserve[g - 1]);
                ai.sides[0].groups[g].mission = static_cast<uint8_t>(c.mission[g - 1]);
            }
            PlanSectors p;
            p.lateral[5] = static_cast<uint8_t>(c.ML);
            p.depth[5] = static_cast<uint8_t>(c.MD);
            p.zone[5] = 0;
            SetRandomSeed(seed);
            const bool odd = (RandomNumber() & 1) != 0;
            SetRandomSeed(seed);
            const uint64_t before = GameRandomDrawCount();
            GroupSectors(ai, 0, p);
            EXPECT_EQ(GameRandomDrawCount() - before, static_cast<uint64_t>(c.draws)) << c.name;
            const int(*expect)[2] = c.draws > 0 && odd ? c.expectOdd : c.expect;
            for (int g = 0; g < 5; ++g) {
                EXPECT_EQ(p.lateral[g], expect[g][0]) << c.name << " seed " << seed << " group " << g;
                EXPECT_EQ(p.depth[g], expect[g][1]) << c.name << " seed " << seed << " group " << g;
                EXPECT_EQ(p.zone[g], 0) << c.name;
            }
            ai.Reset();
        }
    }
}

TEST(GroupMissionsTest, GroupSectorsPlanOneTakesTheBestBandAsMainEffort) {
    GroupWorld w;
    FillEvaluation();
    BattleAI& ai = CurrentBattleAI();
    ai.aiSide = 0;
    ai.sides[0].plan = 1;
    PlanSectors p;
    p.lateral[5] = 255;
    p.depth[5] = 1;
    GroupSectors(ai, 0, p);
    EXPECT_EQ(p.lateral[5], 1);
    ai.Reset();
}

TEST(GroupMissionsTest, MainEffortOnTheFixedEvaluation) {
    struct Case {
        int plan, lateral, depth, zone;
    };
    const Case cases[] = {
        // Cells by depth 6, 9, 9: depth 0, all bands.
        {1, 255, 0, 0},
        // 5d + exposure / 10 - 2 VL count over sectors of 3 cells: (0, 0) with 2.
        {3, 0, 0, 0},
        // The VL count summed to depth 2: still (0, 0) with 2.
        {5, 0, 0, 0},
        // Bands: 23 / 10 - 2 = 0, 10 / 10 - 4 = -3, 70 / 10 - 2 = 5: band 1; its first depth with 3 cells is 1.
        {4, 1, 1, 0},
        {0, 1, 1, 0},
        {8, 1, 1, 0},
    };
    for (const Case& c : cases) {
        GroupWorld w;
        FillEvaluation();
        BattleAI& ai = CurrentBattleAI();
        ai.aiSide = 0;
        ai.sides[0].plan = static_cast<int8_t>(c.plan);
        ai.sides[0].stance = 3;
        PlanSectors p;
        MainEffort(ai, 0, 1, p);
        EXPECT_EQ(p.lateral[5], c.lateral) << c.plan;
        EXPECT_EQ(p.depth[5], c.depth) << c.plan;
        EXPECT_EQ(p.zone[5], c.zone) << c.plan;
        ai.Reset();
    }
}

// Without victory-location points, or in the last 3000 clock units, every
// group draws mission 6 (from a mission of 3 or below) or 4, and nothing is drawn.
TEST(GroupMissionsTest, UrgentChoiceIsSixOrFour) {
    struct Case {
        int mission, expect;
    };
    const Case cases[] = {{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 4}, {5, 4}, {6, 4},
                          {7, 4}, {8, 4}, {10, 4}, {11, 4}, {12, 4}, {255, 4}};
    GroupWorld w;
    BattleAI& ai = CurrentBattleAI();
    ai.aiSide = 0;
    ai.sides[0].stance = 0;
    AIGroup& g = ai.sides[0].groups[1];
    for (int way = 0; way < 2; ++way) {
        ai.objectiveScore.points[0] = way == 0 ? 0 : 150;
        CurrentBattleUnits().battle.clock = 5000;
        CurrentBattleState().tick.endTime = way == 0 ? 0 : 8000;
        for (const Case& c : cases) {
            g.mission = static_cast<uint8_t>(c.mission);
            const uint64_t before = GameRandomDrawCount();
            EXPECT_EQ(ai.ChooseMission(0, 1), c.expect) << way << " " << c.mission;
            EXPECT_EQ(GameRandomDrawCount(), before);
        }
    }
    // 3001 units before the end: not urgent; mission 3 has no choice (255) and draws nothing.
    CurrentBattleState().tick.endTime = 8001;
    g.mission = 3;
    EXPECT_EQ(ai.ChooseMission(0, 1), 255);
    g.mission = 4;
    const uint64_t before = GameRandomDrawCount();
    const int m = ai.ChooseMission(0, 1);
    EXPECT_EQ(GameRandomDrawCount() - before, 1u);
    EXPECT_TRUE(m == 4 || m == 6);
    EXPECT_EQ(ai.ChooseMission(2, 1), 4);  // a side other than 0 or 1 is urgent
    CurrentBattleState().tick.endTime = 0;
    ai.Reset();
}

// A victory location that another group already targets gives way to the
// neighbouring cell with the highest target-cell score: here the one where a
// third group's target adds 100.
TEST(GroupMissionsTest, TakenVictoryTargetMovesToTheHighestNeighbour) {
    GroupWorld w;
    ClearVictoryLocations();
    ASSERT_NE(AddVictoryLocation(1, 2, 2, 100), nullptr);
    BattleAI& ai = CurrentBattleAI();
    ai.aiSide = 0;
    ai.objectiveScore.points[0] = 100;
    ai.sides[0].enemyDirection = 4;
    AIGroup* g = ai.sides[0].groups;
    for (int i = 0; i < 5; ++i) g[i].index = static_cast<int8_t>(i);
    g[1].AddTeam(w.rifle);
    g[1].ComputeCentre();
    // Alone, the group targets the location's cell (2, 2).
    auto first = ai.FindVictoryTarget(0, 1, 4);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->cellColumn, 2);
    EXPECT_EQ(first->cellRow, 2);
    EXPECT_FALSE(ai.FindVictoryTarget(0, 1, 0).has_value());  // only missions 4, 5, 6 and 8
    // Group 2 (steady member) holds that cell; group 3's target is in (1, 3).
    g[2].AddTeam(w.tank);
    g[2].target.emplace(*first);
    MapPosition other;
    other.Set(1, 3, -1, 5, nullptr);
    g[3].target.emplace(other);
    auto moved = ai.FindVictoryTarget(0, 1, 4);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->cellColumn, 1);
    EXPECT_EQ(moved->cellRow, 3);
    // A group without a steady member does not hold the cell.
    w.tank->steady = 0;
    auto kept = ai.FindVictoryTarget(0, 1, 4);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->cellColumn, 2);
    ClearVictoryLocations();
    ai.Reset();
}

// Missions 0..2 score the group's own cell best (-25): no target. Missions
// 4..8 put 100 on it: another cell.
TEST(GroupMissionsTest, SearchNeverTargetsTheGroupsOwnCell) {
    GroupWorld w;
    ClearVictoryLocations();
    BattleAI& ai = CurrentBattleAI();
    ai.aiSide = 0;
    ai.objectiveScore.points[0] = 100;
    ai.sides[0].enemyDirection = 4;
    AIGroup& g = ai.sides[0].groups[1];
    g.index = 1;
    g.AddTeam(w.rifle);
    g.ComputeCentre();
    ASSERT_EQ(g.centre.cellColumn, 0);
    for (int m : {0, 1, 2}) EXPECT_FALSE(ai.SearchTargetCell(0, 1, m).has_value()) << m;
    for (int m : {3, 7}) EXPECT_FALSE(ai.SearchTargetCell(0, 1, m).has_value()) << m;
    auto far = ai.SearchTargetCell(0, 1, 4);
    ASSERT_TRUE(far.has_value());
    EXPECT_FALSE(far->cellColumn == 0 && far->cellRow == 0);
    ai.Reset();
}

// Mission 4 without a target holds with a wait: q + 6 - r, cut to 1 when the
// enemy has no known team.
TEST(GroupMissionsTest, TargetlessMoveWaitsCutWithoutPendingEnemy) {
    for (bool pending : {false, true}) {
        GroupWorld w;
        BattleAI& ai = CurrentBattleAI();
        ai.aiSide = 0;
        if (pending)
            w.enemy->flagsA |= kCmdPlaced;
        else
            w.enemy->flagsA &= ~kCmdPlaced;
        CommandLayer().commandPeriod = 40;
        AIGroup& g = ai.sides[0].groups[1];
        g.index = 1;
        g.AddTeam(w.rifle);
        g.mission = 4;
        SetRandomSeed(9);
        const int r = RandomNumber() % 6;
        SetRandomSeed(9);
        EXPECT_TRUE(g.Step(10));
        EXPECT_EQ(g.phase, 0);
        EXPECT_EQ(g.waitPeriods, pending ? 16 - r : 1);
        EXPECT_EQ(g.stepStamp, 40);
        // Next step in phase 0: a new mission is asked for.
        EXPECT_TRUE(g.Step(10));
        EXPECT_EQ(g.replanRequest, 1);
        g.mission = 11;
        EXPECT_FALSE(g.Step(10));
        ai.Reset();
    }
}

// Mission 8 moving: contact in phase 4 (or phase 8) sends the group back to
// its anchor (phase 2, the anchor as target, no route or waypoint).
TEST(GroupMissionsTest, MissionEightFallsBackOnContact) {
    GroupWorld w;
    BattleAI& ai = CurrentBattleAI();
    ai.aiSide = 0;
    CommandLayer().commandPeriod = 30;
    AIGroup& g = ai.sides[0].groups[2];
    g.index = 2;
    g.AddTeam(w.rifle);
    MapPosition anchor;
    anchor.Set(0, 1, 2, 5, nullptr);
    ASSERT_TRUE(g.SetAnchor(anchor));
    MapPosition target;
    target.Set(3, 3, -1, 5, nullptr);
    ASSERT_TRUE(g.SetMission(8, target));
    g.phase = 4;
    g.route.push_back(target);
    g.routeCursor = 0;
    g.SetWaypoint(&target);
    g.memberDone[0] = 1;
    g.stepDone = 1;
    w.rifle->lastContactPeriod = 29;
    EXPECT_TRUE(g.Step(0));
    EXPECT_EQ(g.phase, 2);
    ASSERT_TRUE(g.target.has_value());
    EXPECT_EQ(g.target->tileIndex, anchor.tileIndex);
    EXPECT_TRUE(g.route.empty());
    EXPECT_FALSE(g.waypoint.has_value());
    EXPECT_EQ(g.stepDone, 0);
    EXPECT_EQ(g.memberDone[0], 0);
    // Phase 8 falls back without contact.
    g.phase = 8;
    w.rifle->lastContactPeriod = -1;
    g.SetMission(8, target);
    EXPECT_TRUE(g.Step(0));
    EXPECT_EQ(g.phase, 2);
    EXPECT_EQ(g.target->tileIndex, anchor.tileIndex);
    // Without a target: phase 4 becomes 8; phase 2 becomes 0 with a wait of 4 (q + 6) - r, at most 2.
    g.target.reset();
    g.phase = 4;
    EXPECT_TRUE(g.Step(0));
    EXPECT_EQ(g.phase, 8);
    EXPECT_EQ(g.waitPeriods, -1);
    g.target.reset();
    g.phase = 2;
    w.enemy->flagsA &= ~kCmdPlaced;
    EXPECT_TRUE(g.Step(0));
    EXPECT_EQ(g.phase, 0);
    EXPECT_EQ(g.waitPeriods, 2);
    ai.Reset();
}

// The choice outside the urgent case, with stances and biases that decide
// it whatever the draw (one draw each; none for the missions without a choice).
TEST(GroupMissionsTest, MissionChoiceByCurrentMission) {
    struct Case {
        int mission, stance, bias;
        bool known;
        int expect, draws;
    };
    const Case cases[] = {
        {0, 4, 0, false, 0, 1},      // x = r % 8 + 12 > 5
        {0, 0, 100, false, 6, 1},    // x <= 7 - 100
        {2, 4, 0, false, 0, 1},
        {8, 0, 100, false, 6, 1},
        {1, 0, 10, false, 6, 1},     // x = r % 8 - 10 <= 0
        {1, 4, 0, false, 1, 1},      // x > 0: no member known
        {1, 4, 0, true, 0, 1},       // x > 0: a member is placed
        {4, 3, 0, false, 6, 1},      // x = r % 4 + 3 > 2
        {5, 3, 0, false, 6, 1},
        {10, 0, 100, false, 4, 1},   // x <= 7 - 100
        {12, 1, 0, false, 6, 1},     // x = 3 + r % 8, 3..10
        {10, 4, -100, false, 0, 1},  // x >= 112
        {3, 2, 0, false, 255, 0},
        {7, 2, 0, false, 255, 0},
        {9, 2, 0, false, 255, 0},
        {11, 2, 0, false, 255, 0},
    };
    for (const Case& c : cases) {
        GroupWorld w;
        BattleAI& ai = CurrentBattleAI();
        ai.aiSide = 0;
        ai.objectiveScore.points[0] = 100;
        CurrentBattleState().tick.endTime = 0;
        ai.sides[0].stance = static_cast<int8_t>(c.stance);
        ai.sides[0].commander.personality.profile[2] = static_cast<int8_t>(c.bias);
        AIGroup& g = ai.sides[0].groups[1];
        g.index = 1;
        g.AddTeam(w.rifle);
        if (c.known)
            w.rifle->flagsA |= kCmdPlaced;
        else
            w.rifle->flagsA &= ~kCmdPlaced;
        g.mission = static_cast<uint8_t>(c.mission);
        const uint64_t before = GameRandomDrawCount();
        EXPECT_EQ(ai.ChooseMission(0, 1), c.expect) << c.mission << " " << c.stance << " " << c.bias;
        EXPECT_EQ(GameRandomDrawCount() - before, static_cast<uint64_t>(c.draws)) << c.mission;
        // A new mission: false for 2, 3, 5, 7 and 8, and nothing for a mission above 8.
        if (c.expect <= 8) {
            g.mission = static_cast<uint8_t>(c.mission);
            const int expected = c.expect;
            const bool moves = !(expected == 2 || expected == 3 || expected == 5 || expected == 7 || expected == 8);
            EXPECT_EQ(ai.ChooseGroupMission(0, 1), moves) << c.mission;
            EXPECT_EQ(g.mission, expected) << c.mission;
            EXPECT_EQ(g.phase, -1);
        } else {
            EXPECT_FALSE(ai.ChooseGroupMission(0, 1));
            EXPECT_EQ(g.mission, c.mission);
        }
        ai.Reset();
    }
}

// The enemy is not placed: no fire target for anyone, so the member orders
// follow the group's phase.
TEST(GroupMissionsTest, MemberOrdersByPhase) {
    struct Case {
        int phase;
        bool vehicle;   // the tank (class 8) instead of the rifle squad (class 1)
        int period;
        int memberDone;
        int type;       // 0 none, 11 cover (defend), 13 wait
        int duration;   // checked when not 0
    };
    const Case cases[] = {
        {1, false, 40, 0, 13, 3},   // a foot team waits
        {1, true, 40, 0, 11, 3},    // a vehicle takes cover
        {3, false, 100, 0, 11, 3},  // class 1 is never held back
        {4, false, 40, 0, 0, 0},    // past the threshold only a done member gets cover
        {4, false, 40, 1, 11, 0},
        {6, false, 40, 1, 11, 0},
        {0, false, 40, 0, 11, 0},
        {2, false, 40, 0, 11, 0},
        {8, false, 40, 0, 11, 0},
        {7, false, 40, 1, 0, 0},
        {-1, false, 40, 1, 0, 0},
    };
    for (const Case& c : cases) {
        GroupWorld w;
        BattleAI& ai = CurrentBattleAI();
        ai.aiSide = 0;
        ai.sides[0].plan = 9;
        CommandLayer().commandPeriod = static_cast<int16_t>(c.period);
        AIGroup& g = ai.sides[0].groups[1];
        g.index = 1;
        CommandTeam* t = c.vehicle ? w.tank : w.rifle;
        ASSERT_EQ(GetFireTarget(t), nullptr);
        g.AddTeam(t);
        g.mission = 4;
        g.phase = static_cast<int8_t>(c.phase);
        g.memberDone[0] = static_cast<uint8_t>(c.memberDone);
        auto made = ai.GroupOrderForTeam(t);
        if (c.type == 0) {
            EXPECT_EQ(made, nullptr) << c.phase;
        } else {
            ASSERT_NE(made, nullptr) << c.phase;
            EXPECT_EQ(made->type, c.type) << c.phase;
            if (c.duration != 0) EXPECT_EQ(made->duration, c.duration) << c.phase;
        }
        // Not a member of the AI side's groups: none.
        EXPECT_EQ(ai.GroupOrderForTeam(w.enemy), nullptr);
        ai.Reset();
    }
}

// Phase 3: a vehicle past period 30 stays put on a draw below 50; one draw.
TEST(GroupMissionsTest, StaticGroupVehicleHeldBackByTheDraw) {
    for (int seed : {1, 2, 3, 4, 5, 6}) {
        GroupWorld w;
        ASSERT_EQ(GetFireTarget(w.tank), nullptr);  // the enemy is not placed
        BattleAI& ai = CurrentBattleAI();
        ai.aiSide = 0;
        CommandLayer().commandPeriod = 31;
        AIGroup& g = ai.sides[0].groups[4];
        g.index = 4;
        g.AddTeam(w.tank);
        g.mission = 3;
        g.phase = 3;
        SetRandomSeed(seed);
        const int x = RandomNumber() % 100;
        SetRandomSeed(seed);
        const uint64_t before = GameRandomDrawCount();
        auto made = ai.GroupOrderForTeam(w.tank);
        EXPECT_EQ(GameRandomDrawCount() - before, 1u);
        EXPECT_EQ(made == nullptr, x < 50) << seed;
        ai.Reset();
    }
}

// Anchors on a hand-made grid of the 4 x 4 cells: side 0 holds rows 0 and 1,
// its reference position in cell (1, 0), the enemy to the south; with no
// cells in the evaluation every group prefers the middle bands (1, 1), so a
// cell of column 3 takes 128 more. Mission 6 scores 10 x the enemy distance:
// group 0 takes (3, 1) (1000 + 128 against 1200 for (1, 1)); group 1 is
// spaced from group 0's centre: (3, 1) 1128 + 256, (1, 1) 1200 + 128 (two
// cells off): (1, 1). A side without cells keeps its anchor.
TEST(GroupMissionsTest, AnchorsByEnemyDistanceAndSpacing) {
    GroupWorld w;
    SectorEvaluationOf().Clear();
    SectorCellGrid& grid = SectorCellGridOf();
    grid.columns = 4;
    grid.rows = 4;
    grid.cells.assign(16, SectorCell());
    // Enemy distances of side 0's cells (row 0, then row 1).
    const int distance[8] = {300, 300, 300, 300, 300, 120, 300, 100};
    for (int i = 0; i < 16; ++i) {
        grid.cells[static_cast<size_t>(i)].holder = static_cast<int8_t>(i < 8 ? 0 : 1);
        grid.cells[static_cast<size_t>(i)].enemyDistance = static_cast<int16_t>(i < 8 ? distance[i] : 100);
    }
    BattleAI& ai = CurrentBattleAI();
    ai.aiSide = 0;
    ai.sides[0].sidePosition.Set(1, 0, -1, 5, nullptr);
    ai.sides[0].enemyDirection = 4;
    for (int g = 0; g < 5; ++g) {
        ai.sides[0].groups[g].index = static_cast<int8_t>(g);
        ai.sides[0].groups[g].mission = 6;
    }
    ai.sides[0].groups[4].mission = 3;
    PlanSectors p;
    GroupAnchors(ai, 0, p);
    // Group 0: cell (3, 1), enemy distance 100.
    EXPECT_EQ(ai.sides[0].groups[0].anchor.cellColumn, 3);
    EXPECT_EQ(ai.sides[0].groups[0].anchor.cellRow, 1);
    EXPECT_EQ(ai.sides[0].groups[0].centre.cellColumn, 3);
    EXPECT_EQ(ai.sides[0].groups[1].anchor.cellColumn, 1);
    EXPECT_EQ(ai.sides[0].groups[1].anchor.cellRow, 1);
    // A side holding no cell: the anchor stays.
    MapPosition kept;
    kept.Set(2, 3, -1, 5, nullptr);
    ai.sides[1].groups[0].SetAnchor(kept);
    for (int i = 0; i < 16; ++i) grid.cells[static_cast<size_t>(i)].holder = 0;
    GroupAnchors(ai, 1, p);
    EXPECT_EQ(ai.sides[1].groups[0].anchor.cellColumn, 2);
    EXPECT_EQ(ai.sides[1].groups[0].anchor.cellRow, 3);
    grid.Free();
    ai.Reset();
}

// Plan 9's band ranking: a band score above 100 counts as 99 (and a later
// band must be strictly lower to pass); the score is a signed byte, so an
// exposure of 1300 (130) wraps to -126 and ranks first.
TEST(GroupMissionsTest, BandScoreCapAndByteWrap) {
    struct Case {
        int exposure0;
        int expect[5][2];
    };
    const Case cases[] = {
        // 110 -> 99, 99, 50: h 2, g 0 (before the equal band 1), t 1.
        {1100, {{2, 0}, {2, 0}, {1, 1}, {0, 0}, {2, 1}}},
        // -126, 50, 99: h 0, g 2, t 1.
        {1300, {{0, 0}, {0, 0}, {1, 1}, {2, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        GroupWorld w;
        SectorEvaluation& e = SectorEvaluationOf();
        e.Clear();
        const int exposure[3] = {c.exposure0, 990, 500};
        for (int l = 0; l < 3; ++l) {
            e.sectorCells[l][0][0] = 3;
            e.sectorCells[l][1][0] = 3;
            e.sectorExposure[l][0][0][6] = exposure[l];
        }
        BattleAI& ai = CurrentBattleAI();
        ai.aiSide = 0;
        ai.sides[0].plan = 9;
        ai.sides[0].groups[2].reserve = 1;
        PlanSectors p;
        GroupSectors(ai, 0, p);
        for (int g = 0; g < 5; ++g) {
            EXPECT_EQ(p.lateral[g], c.expect[g][0]) << c.exposure0 << " group " << g;
            EXPECT_EQ(p.depth[g], c.expect[g][1]) << c.exposure0 << " group " << g;
        }
        ai.Reset();
    }
}
