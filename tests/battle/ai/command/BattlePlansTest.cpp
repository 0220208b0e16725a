// Battle plans, personality and group formation: the profile's byte order
// and plan flags (boldness -16 or lower clears them all), PickPlan's ties,
// the plan change with every flag cleared, the FormGroups thresholds and
// the cap of 10, the group layout table of both sides, and a plan's group
// set-up (missions, conversions, counters, roles).
#include <gtest/gtest.h>

#include <memory>

#include "../OrderWorld.h"
#include "battle/ai/command/BattlePlans.h"
#include "battle/ai/command/Commander.h"
#include "battle/ai/command/SectorEvaluation.h"
#include "battle/sim/BattleState.h"
#include "battle/units/CommandTeams.h"
#include "state/BattleGroupTables.h"
#include "state/BattleGroups.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "rules/GameRandom.h"

using namespace ordertest;

namespace {

struct PlanWorld : OrderWorld {
    BattleAI& ai = CurrentBattleAI();
    MapPosition at;
    PlanWorld() {
        at = rifle->position;
        FreeAllCommandTeams();
        ai.aiSide = 0;
        ai.playerSide = 1;
        CurrentBattleState().gameKind = 2;
        SectorEvaluationOf().Clear();
    }
    ~PlanWorld() { ai.Reset(); }

    CommandTeam* Team(int side, int commandClass, int mobility, int strength) {
        CommandTeam* t = CreateCommandTeam("t", side, &at, nullptr, 0, commandClass, 0);
        t->mobilityClass = static_cast<int8_t>(mobility);
        t->strength = static_cast<int16_t>(strength);
        t->steady = 1;
        return t;
    }
    void RefreshStats() {
        RebuildCommandTeamLists();
        for (int s = 0; s < 2; ++s) {
            SideForceStats& st = ai.sides[s].commander.statsNow;
            st = SideForceStats();
            st.side = static_cast<int8_t>(s);
            st.Refresh(3);
        }
    }
};

}  // namespace

// bgroups.txt keeps stance bias, aggression, unused, boldness in that order;
// the profile holds them as bytes 2, 1, 0, 3. 18 draws make the plan flags:
// boldness -16 clears all of them, +90 sets all of them.
TEST(BattlePlansTest, PersonalityProfileOrderAndPlanFlags) {
    struct Case {
        int file[4];
        int expectedFlag;  // every flag, or -1 when the draws decide
    };
    const Case cases[] = {
        {{7, -3, 1, -16}, 0},
        {{-20, 40, 0, -100}, 0},
        {{5, 12, 0, 90}, 1},
    };
    for (const Case& c : cases) {
        PlanWorld w;
        GameState* gs = GameStateHolder::Current();
        ASSERT_NE(gs, nullptr);
        BGTableEntry e;
        for (int k = 0; k < 4; ++k) e.values[k] = static_cast<int8_t>(c.file[k]);
        const BGTable savedTable = gBGTable;
        gBGTable.entries.push_back(e);
        auto group = std::make_unique<BGROUP_data_class>();
        group->tableIndex = gBGTable.Count() - 1;
        gs->campaign.battleGroups.groups.push_back(std::move(group));
        w.ai.sides[1].commander.battleGroupIndex = gs->campaign.battleGroups.Count() - 1;
        const uint64_t before = GameRandomDrawCount();
        AIPersonality& p = w.ai.sides[1].commander.personality;
        p.Load(1);
        EXPECT_EQ(GameRandomDrawCount() - before, 18u);
        EXPECT_EQ(p.profile[0], c.file[2]);
        EXPECT_EQ(p.aggression(), c.file[1]);
        EXPECT_EQ(p.stanceBias(), c.file[0]);
        EXPECT_EQ(p.boldness(), c.file[3]);
        for (int i = 0; i < 18; ++i) EXPECT_EQ(p.planFlags[i], c.expectedFlag) << i;
        gs->campaign.battleGroups.groups.pop_back();
        gBGTable = savedTable;
    }
}

// Without a battle group the profile is 0 and the flags come from the draws
// with the class chances alone: still 18 draws.
TEST(BattlePlansTest, PersonalityWithoutBattleGroup) {
    PlanWorld w;
    AIPersonality& p = w.ai.sides[0].commander.personality;
    p.profile[1] = 55;
    w.ai.sides[0].commander.battleGroupIndex = -1;
    SetRandomSeed(77);
    int draws[18];
    for (int& d : draws) d = GameRandom() % 10;
    SetRandomSeed(77);
    const uint64_t before = GameRandomDrawCount();
    p.Load(0);
    EXPECT_EQ(GameRandomDrawCount() - before, 18u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(p.profile[k], 0);
    const int chance[18] = {16, 12, 12, 8, 8, 8, 4, 4, 16, 12, 12, 12, 8, 8, 8, 4, 4, 4};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(p.planFlags[i], draws[i] < chance[i] ? 1 : 0) << i;
}

TEST(BattlePlansTest, PlanFlagClassesAndStanceValues) {
    const int classes[18] = {0, 1, 1, 2, 2, 2, 3, 3, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(PlanFlagClass(i), classes[i]) << i;
    EXPECT_EQ(PlanFlagClass(18), -1);
    EXPECT_EQ(PlanStanceValue(9, 0), 3);
    EXPECT_EQ(PlanStanceValue(10, 2), 5);
    EXPECT_EQ(PlanStanceValue(17, 2), 2);
    EXPECT_EQ(PlanStanceValue(4, 3), 4);
    EXPECT_EQ(PlanStanceValue(5, 4), 4);
    EXPECT_EQ(PlanStanceValue(0, 3), -1);
    EXPECT_EQ(PlanStanceValue(8, 0), -1);
    EXPECT_EQ(PlanStanceValue(9, 3), -1);
    EXPECT_EQ(PlanStanceValue(1, 2), -1);
}

// PickPlan: the first highest score above -1; ties drawn once, mod their
// count, the (r + 1)-th tied entry in index order.
TEST(BattlePlansTest, PickPlanTies) {
    struct Case {
        int8_t scores[18];
        int tied;       // number of entries tied at the best (0: no draw)
        int choices[3];  // the tied plans in index order
    };
    const Case cases[] = {
        {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 0, {0}},
        {{-1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 0, {8}},
        {{-1, 3, 7, -1, -1, -1, -1, -1, -1, 6, -1, -1, -1, -1, -1, -1, -1, -1}, 0, {2}},
        {{0, 3, 5, -1, -1, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 2, {2, 5}},
        {{-1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 4, 1, 4, -1, -1, -1, -1, -1}, 3, {9, 10, 12}},
        // wrapped scores (below -1) count as none
        {{-128, -2, -5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 0, {0}},
    };
    for (int32_t seed : {1, 2, 3, 4, 5, 6}) {
        for (const Case& c : cases) {
            SetRandomSeed(seed);
            const int r = c.tied > 0 ? GameRandom() % c.tied : 0;
            SetRandomSeed(seed);
            const uint64_t before = GameRandomDrawCount();
            EXPECT_EQ(PickPlan(c.scores), c.choices[r]) << seed;
            EXPECT_EQ(GameRandomDrawCount() - before, c.tied > 0 ? 1u : 0u);
        }
    }
}

// Every flag cleared (boldness -16 or lower): every score -1, so the plan is
// always 0, also in the offensive stances. With only the default flag of the
// range set, the plan is that default. A stance above 4 gives 0 at once.
TEST(BattlePlansTest, ChangePlanWithClearedFlags) {
    struct Case {
        int stance;
        int onlyFlag;  // -1: none set
        int expected;
    };
    const Case cases[] = {{0, -1, 0}, {2, -1, 0}, {4, -1, 0}, {1, 8, 8}, {3, 0, 0}, {2, 0, 0}, {9, 12, 0}};
    for (const Case& c : cases) {
        PlanWorld w;
        AIPersonality& p = w.ai.sides[0].commander.personality;
        for (uint8_t& f : p.planFlags) f = 0;
        if (c.onlyFlag >= 0) p.planFlags[c.onlyFlag] = 1;
        w.ai.sides[0].plan = 0;
        const uint64_t before = GameRandomDrawCount();
        w.ai.ChangePlan(0, 1, c.stance);
        EXPECT_EQ(w.ai.sides[0].plan, c.expected) << c.stance;
        EXPECT_EQ(GameRandomDrawCount(), before);
    }
}

// With a fixed evaluation that gives plan 9 a score of 3 and plan 12 a score
// of 5 in stance 0, the stance table decides: 9: 3 + 3 = 6, 12: 3 + 5 = 8,
// and the current plan's bonus (5..10) can move the choice.
TEST(BattlePlansTest, ChangePlanScoresWithStanceTable) {
    PlanWorld w;
    AIPersonality& p = w.ai.sides[0].commander.personality;
    for (uint8_t& f : p.planFlags) f = 0;
    p.planFlags[9] = p.planFlags[12] = 1;
    SectorEvaluation& e = SectorEvaluationOf();
    // Side 1's front depth band: one cell in each lateral band (3 in all),
    // exposed (60) and costly (60), with a victory location; no neutral cells.
    for (int l = 0; l < 3; ++l) {
        e.sectorCells[l][0][1] = 1;
        e.sectorExposure[l][0][1][6] = 60;
        e.sectorCost[l][0][1][6] = 60;
    }
    e.sectorVLValue[1][0][1] = 100;
    const int s9 = w.ai.PlanScore(0, 1, 9);
    const int s12 = w.ai.PlanScore(0, 1, 12);
    // Plan 9: (60 > 50) + (60 > 50) = 2 (no neutral cells).
    EXPECT_EQ(s9, 2);
    // Plan 12: right counter needs band 0 cells, left band 2: none -> 0.
    EXPECT_EQ(s12, 0);
    w.ai.sides[0].plan = 8;
    w.ai.ChangePlan(0, 1, 0);
    // 9: 3 + 2 = 5; 12: 3 + 0 = 3 -> 9, no tie, no bonus draw (8 is current).
    EXPECT_EQ(w.ai.sides[0].plan, 9);
}

// FormGroups: (teams, support teams) -> members of groups 0..4. Plain teams
// are class 0, mobility 0, strength = their list index + 1.
TEST(BattlePlansTest, FormGroupsThresholds) {
    struct Case {
        int plain, support;
        int members[5];
    };
    const Case cases[] = {
        {6, 0, {0, 5, 0, 0, 1}},    // 1 group, no hold, static 1
        {7, 0, {1, 3, 2, 0, 1}},    // 2 groups, hold 1
        {11, 0, {1, 3, 3, 2, 2}},   // 3 groups, static 2
        {14, 0, {2, 3, 3, 3, 3}},   // hold 2, static 3
        {35, 0, {2, 10, 10, 10, 3}},  // 30 left: 10 each
        {36, 0, {2, 0, 0, 0, 3}},   // 31 left: more than 10 a group: none spread
        {2, 3, {0, 2, 1, 1, 1}},    // 3 support teams: 3 groups
        {3, 2, {0, 2, 2, 0, 1}},    // 2 support teams: 2 groups
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plain << " + " << c.support);
        PlanWorld w;
        for (int i = 0; i < c.plain; ++i) w.Team(0, 0, 0, i + 1);
        for (int i = 0; i < c.support; ++i) w.Team(0, 17, 0, 50);
        w.RefreshStats();
        const uint64_t before = GameRandomDrawCount();
        w.ai.FormGroups();
        EXPECT_EQ(GameRandomDrawCount() - before, 2u);  // one choice per side
        for (int g = 0; g < 5; ++g) EXPECT_EQ(w.ai.sides[0].groups[g].memberCount, c.members[g]) << g;
        for (int g = 0; g < 5; ++g) EXPECT_EQ(w.ai.sides[0].groups[g].index, g);
        // The hold group takes the weakest: strength 1 first, then 2.
        for (int i = 0; i < w.ai.sides[0].groups[0].memberCount; ++i) {
            const CommandTeam* t = w.ai.sides[0].groups[0].members[i];
            EXPECT_EQ(t->strength, i + 1);
            EXPECT_NE(t->flagsC & kCmdPlanningFlagB, 0u);
        }
    }
}

// The first pass of the spread by mobility takes the strongest of each class
// in turn, one per group round the groups; the later one on ties.
TEST(BattlePlansTest, SpreadByMobilityRoundRobin) {
    PlanWorld w;
    CommandTeam* a = w.Team(0, 8, 1, 30);
    CommandTeam* b = w.Team(0, 8, 1, 50);
    CommandTeam* c = w.Team(0, 8, 1, 50);
    CommandTeam* d = w.Team(0, 9, 2, 10);
    RebuildCommandTeamLists();
    for (int i = 0; i < 5; ++i) w.ai.sides[0].groups[i].index = static_cast<int8_t>(i);
    EXPECT_EQ(DistributeByMobility(0, 4, 2), 4);
    // The side's list runs newest first (d, c, b, a): b (50, later in the
    // list) to group 1, c to group 2, a to group 1, d (class 2) to group 2.
    EXPECT_EQ(w.ai.sides[0].groups[1].members[0], b);
    EXPECT_EQ(w.ai.sides[0].groups[2].members[0], c);
    EXPECT_EQ(w.ai.sides[0].groups[1].members[1], a);
    EXPECT_EQ(w.ai.sides[0].groups[2].members[1], d);
}

// Group targets: (r + n) / g each, the first (r + n) mod g one more, cut to
// 10; n counts the side's support teams already in groups 1..3. Nothing
// unless 0 <= r <= 10 g and g is 1..3.
TEST(BattlePlansTest, GroupTargetsCappedAtTen) {
    struct Case {
        int r, g, supportInGroups;
        int targets[3];
    };
    const Case cases[] = {
        {7, 3, 0, {3, 2, 2}},   {20, 2, 0, {10, 10, 0}}, {20, 2, 3, {10, 10, 0}},  // 23: 12 and 11, cut
        {5, 2, 3, {4, 4, 0}},   {25, 2, 0, {0, 0, 0}},   {31, 3, 0, {0, 0, 0}},
        {5, 4, 0, {0, 0, 0}},   {-1, 1, 0, {0, 0, 0}},   {0, 1, 2, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.supportInGroups);
        PlanWorld w;
        for (int i = 0; i < c.supportInGroups; ++i) w.Team(0, 18, 0, 5)->aiGroup = static_cast<uint8_t>(1 + i % 3);
        w.Team(0, 19, 0, 5)->aiGroup = 4;  // a support team in group 4 does not count
        RebuildCommandTeamLists();
        int t[4];
        SplitTeamsAmongGroups(0, c.r, c.g, t);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i + 1], c.targets[i]) << i;
    }
}

// The group layout for v = aggression + draw: the AI side's table and the
// other side's. 0 D, 1..7 P1..P7, 8 the lesson.
TEST(BattlePlansTest, GroupLayoutTableBothSides) {
    struct Case {
        int v, ai, other;
    };
    const Case cases[] = {{-10, 0, 0}, {-3, 0, 0}, {-2, 0, 1}, {2, 0, 1}, {3, 1, 2},  {4, 1, 2},
                          {5, 2, 3},   {6, 3, 4},  {7, 4, 5},  {8, 5, 6}, {9, 7, 7}, {40, 7, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(GroupLayoutFor(true, c.v, 2), c.ai) << c.v;
        EXPECT_EQ(GroupLayoutFor(false, c.v, 3), c.other) << c.v;
        EXPECT_EQ(GroupLayoutFor(true, c.v, 4), 8);
        EXPECT_EQ(GroupLayoutFor(false, c.v, 4), 8);
    }
}

// A plan's group set-up: the layout's missions, the conversion of advance
// and reserve groups by plan, the counters, and the roles (none for the
// hold group, 3 and missions above 8).
TEST(BattlePlansTest, ApplyPlanMissionsAndConversions) {
    struct Case {
        int plan, aggression, side;
        int missions[5];
        int reserve[5];
        int counters[3];
    };
    const Case cases[] = {
        // D (7, 10, 10, 10): advance groups -> 4
        {9, -10, 0, {7, 4, 4, 4, 3}, {0, 0, 0, 0, 0}, {1, 3, 0}},
        // P7 (10, 11, 11, 11), plan 13: the last reserve group leads (6), one
        // advance group -> 5, reserves -> 0
        {13, 9, 0, {5, 0, 0, 6, 3}, {0, 1, 1, 0, 0}, {0, 2, 2}},
        // D, plan 16: the last advance group leads (0), the other two -> 5
        {16, -10, 0, {7, 5, 5, 0, 3}, {0, 0, 0, 0, 0}, {1, 3, 0}},
        // P7, plan 14: the advance group and the last reserve group -> 5
        {14, 9, 0, {5, 0, 0, 5, 3}, {0, 1, 1, 0, 0}, {0, 2, 2}},
        // D, plan 1 (defensive): advance -> 0, no reserves
        {1, -10, 0, {7, 0, 0, 0, 3}, {0, 0, 0, 0, 0}, {1, 3, 0}},
        // P7, plan 5: advance -> 1, reserves -> 1
        {5, 9, 0, {1, 1, 1, 1, 3}, {0, 1, 1, 1, 0}, {0, 1, 3}},
        // the other side (1) with v < -2: D; plan 12: advance -> 5
        {12, -10, 1, {7, 5, 5, 5, 3}, {0, 0, 0, 0, 0}, {1, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plan " << c.plan << " side " << c.side);
        PlanWorld w;
        const int s = c.side;
        // One steady member per group so that roles are given.
        for (int i = 0; i < 5; ++i) {
            AIGroup& g = w.ai.sides[s].groups[i];
            g.index = static_cast<int8_t>(i);
            g.AddTeam(w.Team(s, 0, 0, 10));
            g.ComputeCentre();
        }
        RebuildCommandTeamLists();
        w.ai.sides[s].commander.personality.profile[1] = static_cast<int8_t>(c.aggression);
        w.ai.sides[s].plan = static_cast<int8_t>(c.plan);
        w.ai.ApplyPlan(s, 1 - s);
        for (int i = 0; i < 5; ++i) {
            const AIGroup& g = w.ai.sides[s].groups[i];
            EXPECT_EQ(g.mission, c.missions[i]) << i;
            EXPECT_EQ(g.reserve, c.reserve[i]) << i;
            // A single member gets role 1 unless the mission is 3, 7 or above 8.
            const bool roled = g.mission <= 8 && g.mission != 3 && g.mission != 7;
            EXPECT_EQ(g.roles[0], roled ? 1 : -1) << i;
        }
        for (int k = 0; k < 3; ++k) EXPECT_EQ(w.ai.sides[s].commander.planCounters[k], c.counters[k]) << k;
    }
}

// The situational plan scores over fixed sector evaluations, side 0 against
// side 1 (zone 0 = s, 1 = o), every value worked by hand from the tables.
// Fixture A: every held sector 3 cells, neutral bands 3, 2, 4 cells.
//   exposure s [l][d]: d0 20 60 40, d1 30 20 70, d2 10 80 45
//   exposure o: d0 40 70 60, d1 and d2 50; neutral 60 30 40
//   cost o: d0 40 60 55, d1 and d2 30; neutral 70 60 20 (cost s unused)
//   VL s: (0,0) 0 (1,0) 50 (0,1) 80 (0,2) 40 (2,2) 200; VL o: (1,0) 100 (1,2) 50;
//   neutral VL 120 10 0
// Derived: ExpD s 40 40 45, ExpD(0, o) 56, ExpD(n) 43; ExpL s 20 53 51,
// ExpL o 46 56 53, ExpL all (37, 51, 50); CostD(0, o) 51, CostD(n) 50;
// CostL o 33 40 38; VLD s 50 80 240, VLD(0, o) 100, VLD(n) 130; VLL s 120 50
// 200, VLL o 0 150 0.
TEST(BattlePlansTest, PlanScoreTable) {
    PlanWorld w;
    SectorEvaluation& e = SectorEvaluationOf();
    const int expS[3][3] = {{20, 30, 10}, {60, 20, 80}, {40, 70, 45}};  // [l][d]
    const int expO[3][3] = {{40, 50, 50}, {70, 50, 50}, {60, 50, 50}};
    const int costO[3][3] = {{40, 30, 30}, {60, 30, 30}, {55, 30, 30}};
    for (int l = 0; l < 3; ++l)
        for (int d = 0; d < 3; ++d) {
            e.sectorCells[l][d][0] = e.sectorCells[l][d][1] = 3;
            e.sectorExposure[l][d][0][6] = expS[l][d];
            e.sectorExposure[l][d][1][6] = expO[l][d];
            e.sectorCost[l][d][1][6] = costO[l][d];
        }
    const int neutralCells[3] = {3, 2, 4}, neutralExp[3] = {60, 30, 40}, neutralCost[3] = {70, 60, 20},
              neutralVL[3] = {120, 10, 0};
    for (int l = 0; l < 3; ++l) {
        e.neutralCells[l] = neutralCells[l];
        e.neutralExposure[l][6] = neutralExp[l];
        e.neutralCost[l][6] = neutralCost[l];
        e.neutralVLValue[l] = neutralVL[l];
    }
    e.sectorVLValue[1][0][0] = 50;
    e.sectorVLValue[0][1][0] = 80;
    e.sectorVLValue[0][2][0] = 40;
    e.sectorVLValue[2][2][0] = 200;
    e.sectorVLValue[1][0][1] = 100;
    e.sectorVLValue[1][2][1] = 50;
    // 1: L 40 <= 50 -> 0. 2: first sector with Exp < 25 and VL > 0 is (0, 2) -> 3.
    // 3: (0,1), (0,2), (2,2) -> 3. 4: ExpL(0) 20, VLL(0) 120 -> 3. 5: (0,0) t 120
    // -> 3, then (1,1) t 0 -> 4, stop. 6: no branch -> 0. 7: band 0 only, ExpL
    // all 37 -> 1. 9: 1 + 1, + 2 + 1 (ExpD(n) 43), CostD(n) 50 not above -> 5.
    // 10: 2 + 1 + 1 (Exp(0,0,o) 40), then neutral band 1 has 2 cells: + 2 + 1 +
    // 1 + 1 (band 0 exposed 60) -> 9. 11: 3, band 0: + 1 + 1, Cost(0,0,o) 40 -> + 1;
    // band 2: + 2, Exp(2,0,o) 60 -> + 1 -> 9. 12/16: right 1 + 2 + 2 + 1 = 6, left
    // 2 + 2 + 2 + 1 + 1 (ExpN(0) 60 > 50) = 8 -> 8. 13/15: right 5 + 1 + 1 (ExpN(2)
    // 40 < 50) = 7, left 7 -> 7. 14: band 0 -1 + 1, + 1 + 2 - 1; band 2 + 2 - 1,
    // + 1 - 1; Exp(1,0,s) 60 -> 3. 17: VLL(1,o) 150 -> 1, - 1, + 0; neutral band 1
    // (2 cells) + 1 + 1 + 1 -> 3.
    const int expected[18] = {0, 0, 3, 3, 3, 4, 0, 1, 0, 5, 9, 9, 8, 7, 3, 7, 8, 3};
    for (int p = 0; p < 18; ++p) EXPECT_EQ(w.ai.PlanScore(0, 1, p), expected[p]) << "plan " << p;
}

// Fixture B, the negative branches: every held sector and neutral band 3
// cells; exposure s d0 60, d1 70, d2 60; exposure o 60, cost o 60; neutral
// exposure 40, cost 40; no VL but o's (1, 2) 250.
// Fixture C, plan 6's first branch and plan 1's K test: neutral exposure 60,
// exposure s d0 60, d1 40; VL s (0, 1) 20, (0, 2) 30.
TEST(BattlePlansTest, PlanScoreNegativeBranches) {
    {
        PlanWorld w;
        SectorEvaluation& e = SectorEvaluationOf();
        const int expS[3] = {60, 70, 60};
        for (int l = 0; l < 3; ++l) {
            for (int d = 0; d < 3; ++d) {
                e.sectorCells[l][d][0] = e.sectorCells[l][d][1] = 3;
                e.sectorExposure[l][d][0][6] = expS[d];
                e.sectorExposure[l][d][1][6] = 60;
                e.sectorCost[l][d][1][6] = 60;
            }
            e.neutralCells[l] = 3;
            e.neutralExposure[l][6] = 40;
            e.neutralCost[l][6] = 40;
        }
        e.sectorVLValue[1][2][1] = 250;
        // 1: K 70 > 50 -> -3. 6: m 70 and h 60 above 50 -> -3. 9: -1 - 1 + 1 -> -1.
        // 10: -1 (no VL), neutral band 1 has 3 cells -> -1. 11: -2, each flank
        // + 2 (ExpN 40) + 1 (Exp(j,0,o) 60) -> 4. 17: VLL(1,o) 250 -> -2 - 1 + 1 -> -2.
        const int plans[6] = {1, 6, 9, 10, 11, 17};
        const int expected[6] = {-3, -3, -1, -1, 4, -2};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(w.ai.PlanScore(0, 1, plans[i]), expected[i]) << plans[i];
    }
    {
        PlanWorld w;
        SectorEvaluation& e = SectorEvaluationOf();
        const int expS[3] = {60, 40, 0};
        for (int l = 0; l < 3; ++l) {
            for (int d = 0; d < 3; ++d) {
                e.sectorCells[l][d][0] = 3;
                e.sectorExposure[l][d][0][6] = expS[d];
            }
            e.neutralCells[l] = 3;
            e.neutralExposure[l][6] = 60;
        }
        e.sectorVLValue[0][1][0] = 20;
        e.sectorVLValue[0][2][0] = 30;
        // 1: e 60 but L 60, K 40 < 50 -> 3. 6: t 60, r 60, m 40: v = 30 + 20 -> 1.
        EXPECT_EQ(w.ai.PlanScore(0, 1, 1), 3);
        EXPECT_EQ(w.ai.PlanScore(0, 1, 6), 1);
    }
}

// The mixed spread: group 1 filled to its target before group 2, the
// strongest of mobility class 1 first (the first in list order on a tie),
// then classes 2..5, then a random unassigned team: the k-th (from 0) in
// list order, k = draw mod the teams still to place. 6 teams over 2 groups:
// targets 3 and 3; the list runs newest first: z3 z2 z1 m3 m1b m1a.
TEST(BattlePlansTest, SpreadMixedStrongestThenRandom) {
    // A seed whose first draw mod 3 is 2 (z1 of z3 z2 z1) and second mod 2
    // is 1 (z2 of z3 z2); the third draw is mod 1 (z3).
    int32_t seed = 1;
    for (;; ++seed) {
        SetRandomSeed(seed);
        const int a = GameRandom() % 3;
        const int b = GameRandom() % 2;
        if (a == 2 && b == 1) break;
    }
    PlanWorld w;
    CommandTeam* m1a = w.Team(0, 8, 1, 20);
    CommandTeam* m1b = w.Team(0, 8, 1, 20);
    CommandTeam* m3 = w.Team(0, 11, 3, 5);
    CommandTeam* z1 = w.Team(0, 0, 0, 90);
    CommandTeam* z2 = w.Team(0, 0, 0, 90);
    CommandTeam* z3 = w.Team(0, 0, 0, 90);
    RebuildCommandTeamLists();
    for (int i = 0; i < 5; ++i) w.ai.sides[0].groups[i].index = static_cast<int8_t>(i);
    SetRandomSeed(seed);
    const uint64_t before = GameRandomDrawCount();
    EXPECT_EQ(DistributeMixed(0, 6, 2), 6);
    EXPECT_EQ(GameRandomDrawCount() - before, 3u);
    const AIGroup& g1 = w.ai.sides[0].groups[1];
    const AIGroup& g2 = w.ai.sides[0].groups[2];
    ASSERT_EQ(g1.memberCount, 3);
    ASSERT_EQ(g2.memberCount, 3);
    EXPECT_EQ(g1.members[0], m1b);
    EXPECT_EQ(g1.members[1], m1a);
    EXPECT_EQ(g1.members[2], m3);
    EXPECT_EQ(g2.members[0], z1);
    EXPECT_EQ(g2.members[1], z2);
    EXPECT_EQ(g2.members[2], z3);
}

// After a plan change every group that is not a reserve and holds neither
// mission 7 nor 3 goes back to mission 10 (its mission data cleared).
TEST(BattlePlansTest, ResetGroupMissionsKeepsHoldStaticAndReserves) {
    PlanWorld w;
    const int before[5] = {7, 1, 11, 3, 255};
    const int reserve[5] = {0, 0, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        AIGroup& g = w.ai.sides[0].groups[i];
        g.mission = static_cast<uint8_t>(before[i]);
        g.reserve = static_cast<uint8_t>(reserve[i]);
        g.missionData = 77;
        g.replanRequest = 1;
    }
    w.ai.ResetGroupMissions(0);
    const int after[5] = {7, 10, 11, 3, 10};
    const uint32_t data[5] = {77, 0, 77, 77, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.ai.sides[0].groups[i].mission, after[i]) << i;
        EXPECT_EQ(w.ai.sides[0].groups[i].missionData, data[i]) << i;
    }
    // The other side is untouched.
    EXPECT_EQ(w.ai.sides[1].groups[0].mission, 255);
}
