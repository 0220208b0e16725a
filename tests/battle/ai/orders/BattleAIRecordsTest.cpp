// The commander's records at their Reset values and the command layer's
// class, position, group and riding queries.
#include <gtest/gtest.h>

#include "../OrderWorld.h"

using namespace ordertest;

// Checks the class tests, the values the AI's records hold after Reset, and the queries over
// groups, reference positions, mobility and riding, against values set by hand. The class and
// mobility tests need no world. The Reset test works on the shared BattleAI and resets it again at
// its end, so its group and positions do not reach later tests.
TEST(BattleAIRecordsTest, ClassTests) {
    struct Case {
        int cls;
        bool foot, fixed, support;
    };
    const Case cases[] = {{0, true, false, false},  {7, true, false, false},   {8, false, false, false},
                          {14, false, true, false}, {16, false, true, false},  {17, true, false, true},
                          {19, false, false, true}, {20, false, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsFootClass(c.cls), c.foot) << c.cls;
        EXPECT_EQ(IsStaticClass(c.cls), c.fixed) << c.cls;
        EXPECT_EQ(IsSupportClass(c.cls), c.support) << c.cls;
    }
    EXPECT_EQ(ReverseBand(0), 2);
    EXPECT_EQ(ReverseBand(1), 1);
    EXPECT_EQ(ReverseBand(2), 0);
    EXPECT_EQ(ReverseBand(3), 255);
}

TEST(BattleAIRecordsTest, ResetAnswersNone) {
    OrderWorld w;
    BattleAI& ai = CurrentBattleAI();
    // Sets a mission first, so that the 255 read below shows Reset clearing it.
    ai.sides[0].groups[2].mission = 4;
    ai.Reset();
    EXPECT_EQ(ai.aiSide, -1);
    EXPECT_EQ(ai.replanInterval, 1000);
    EXPECT_EQ(ai.airStamp, -10);
    EXPECT_EQ(ai.GroupMissionOf(0, 2), 255);
    // Side 2 and group 5 are out of range and answer 255, the same as a group without a mission.
    EXPECT_EQ(ai.GroupMissionOf(2, 0), 255);
    EXPECT_EQ(ai.GroupMissionOf(0, 5), 255);
    EXPECT_FALSE(ai.GetGroupCentre(0, 0).IsValid());
    EXPECT_FALSE(ai.ReferencePosition(255).IsValid());
    ai.centrePosition.Set(1, 1, -1, 5, nullptr);
    ai.sides[1].sidePosition.Set(3, 0, -1, 5, nullptr);
    EXPECT_EQ(ai.ReferencePosition(255).cellColumn, 1);
    EXPECT_EQ(ai.ReferencePosition(1).cellColumn, 3);
    // Side 0's position was not set after the Reset, so its column is still -1.
    EXPECT_EQ(ai.ReferencePosition(0).cellColumn, -1);
    // Group command needs a group 0..4, a class other than 7 and 20, a
    // mission 0..8 and a centre on the grid.
    w.rifle->aiGroup = 1;
    EXPECT_FALSE(IsTeamUnderGroupCommand(w.rifle));
    AIGroup& g = ai.sides[0].groups[1];
    g.mission = 8;
    g.centre.Set(2, 2, -1, 5, nullptr);
    EXPECT_TRUE(IsTeamUnderGroupCommand(w.rifle));
    g.mission = 9;
    EXPECT_FALSE(IsTeamUnderGroupCommand(w.rifle));
    // Mission 0 is in range again, which leaves class 7 as the only reason for the refusal.
    g.mission = 0;
    w.rifle->commandClass = 7;
    EXPECT_FALSE(IsTeamUnderGroupCommand(w.rifle));
    ai.Reset();
}

TEST(BattleAIRecordsTest, DominantMobilityKind) {
    AIGroup g;
    EXPECT_EQ(g.DominantMobilityKind(), 0);
    g.classPresent[5] = 1;
    EXPECT_EQ(g.DominantMobilityKind(), 5);
    g.classPresent[1] = 1;
    EXPECT_EQ(g.DominantMobilityKind(), 1);
    g.classPresent[3] = 1;
    // Kind 3 goes before 1, and 1 before 5: the choice is not by index.
    EXPECT_EQ(g.DominantMobilityKind(), 3);
}

TEST(BattleAIRecordsTest, PositionsAndRiding) {
    OrderWorld w;
    MapPosition a, b;
    a.Set(1, 1, 2, 5, nullptr);
    // Only the fourth value differs, and it plays no part in the comparison.
    b.Set(1, 1, 2, 9, nullptr);
    EXPECT_TRUE(SameCellAndSub(a, b));
    b.Set(1, 1, 3, 5, nullptr);
    EXPECT_FALSE(SameCellAndSub(a, b));
    EXPECT_TRUE(IsCellOnGrid(a));
    a.cellColumn = 4;
    EXPECT_FALSE(IsCellOnGrid(a));
    EXPECT_FALSE(CanRideWith(w.tank, w.rifle));   // toward a foot team
    MapPosition p = w.rifle->position;
    // Class 8 is no foot class and the marker stands on the rifle team's own position, so neither
    // explains the refusal.
    CommandTeam* marker = CreateCommandTeam("m", 0, &p, nullptr, 0, 8, 0);
    EXPECT_FALSE(CanRideWith(w.rifle, marker));   // toward a marker team
    EXPECT_EQ(FindCarrierCommandTeam(w.rifle), nullptr);
}
