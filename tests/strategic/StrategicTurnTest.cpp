// The turn cycle: the order phase, the end of the turn, the advance and the
// campaign's end.
#include <gtest/gtest.h>

#include "state/CampaignCalendar.h"
#include "StrategicFixture.h"

namespace {

// Two maps of side 0 joined, one BG on each; six turns a day.
struct TurnFixture : StrategicFixture {
    int a = -1, b = -1;
    explicit TurnFixture(int owner1 = 0) {
        gCampaignRules.days = 3;
        gCampaignRules.turnsPerDay = 6;
        gs->scenario.lastTurn = 17;
        Node(0, 0, 0).Node(1, owner1, owner1 == 1 ? 1 : 255).Connect(0, 1);
        a = BG(0, 0);
        b = BG(owner1, 0);
        EXPECT_TRUE(Build());
        Place(a, 0);
        Place(b, 1);
    }
};

TEST(StrategicTurn, SecondEndTurnAndAdvanceDoNothing) {
    TurnFixture f(1);
    f.map->BeginTurn();
    f.map->EndTurn();
    EXPECT_TRUE(f.map->EndOfTurnFlag());
    EXPECT_EQ(f.map->TurnDone(), 1);  // nothing due: each side on its own map
    const uint64_t afterEnd = StrategicStateHash(*f.map);
    f.map->EndTurn();
    EXPECT_EQ(StrategicStateHash(*f.map), afterEnd);

    EXPECT_TRUE(f.map->AdvanceTurn(f.gs.get()));
    EXPECT_TRUE(f.map->AdvancedFlag());
    EXPECT_EQ(f.map->TurnOfDay(), 1);
    EXPECT_EQ(f.gs->campaign.params.turnsElapsed, 1);
    const uint64_t afterAdvance = StrategicStateHash(*f.map);
    EXPECT_TRUE(f.map->AdvanceTurn(f.gs.get()));
    EXPECT_EQ(StrategicStateHash(*f.map), afterAdvance);
    EXPECT_EQ(f.gs->campaign.params.turnsElapsed, 1);

    f.map->BeginTurn();
    EXPECT_FALSE(f.map->EndOfTurnFlag());
    EXPECT_FALSE(f.map->AdvancedFlag());
    // The flags survive a new campaign (the debrief's reload relies on it).
    f.map->EndTurn();
    f.map->AdvanceTurn(f.gs.get());
    ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
    EXPECT_TRUE(f.map->EndOfTurnFlag());
    EXPECT_TRUE(f.map->AdvancedFlag());
    EXPECT_EQ(f.gs->campaign.params.turnsElapsed, 2);
    EXPECT_TRUE(f.map->AdvanceTurn(f.gs.get()));
    EXPECT_EQ(f.gs->campaign.params.turnsElapsed, 2);  // still once
}

// Every map has one owner: no end while no turn has elapsed, the end at the
// next check once one has; an end latched stops the advance before the calendar.
TEST(StrategicTurn, CampaignEndsWhenOneSideHoldsEverything) {
    TurnFixture f;
    f.map->CheckCampaignEnd(f.gs.get());
    EXPECT_FALSE(f.map->IsCampaignOver());
    f.map->BeginTurn();
    f.map->EndTurn();
    f.map->AdvanceTurn(f.gs.get());
    EXPECT_FALSE(f.map->IsCampaignOver());  // checked before the calendar: 0 elapsed
    EXPECT_EQ(f.gs->campaign.params.turnsElapsed, 1);
    f.map->BeginTurn();
    f.map->EndTurn();
    f.map->AdvanceTurn(f.gs.get());
    EXPECT_TRUE(f.map->IsCampaignOver());
    EXPECT_EQ(f.gs->campaign.params.turnsElapsed, 1);
    EXPECT_EQ(f.map->TurnOfDay(), 1);  // the end stopped the advance on the turn played
}

TEST(StrategicTurn, CampaignEndsAfterItsLastTurnAndNotOnContestedMaps) {
    TurnFixture f(1);
    f.gs->scenario.lastTurn = 1;
    for (int t = 0; t < 2; ++t) {
        f.map->BeginTurn();
        f.map->EndTurn();
        f.map->AdvanceTurn(f.gs.get());
        EXPECT_FALSE(f.map->IsCampaignOver()) << t;
    }
    f.map->BeginTurn();
    f.map->EndTurn();
    f.map->AdvanceTurn(f.gs.get());
    EXPECT_TRUE(f.map->IsCampaignOver());
}

// Hold (state 3) is kept over the advance only by a BG that did not fight.
TEST(StrategicTurn, HoldKeptOnlyWithoutAFight) {
    TurnFixture f;
    f.map->BeginTurn();
    f.map->MarkBGState3(f.a);
    f.map->MarkBGState3(f.b);
    f.map->OrderWithdraw(f.a);
    EXPECT_EQ(f.map->TurnState(f.a), 5);
    f.map->MarkBGState3(f.a);
    f.map->SetRestFlag(f.a, 0);  // a fought this turn
    f.map->AdvanceTurn(f.gs.get());
    EXPECT_EQ(f.map->TurnState(f.a), -1);
    EXPECT_EQ(f.map->TurnState(f.b), 3);
    EXPECT_EQ(f.map->RestFlag(f.a), 1);
}

// A night turn with nobody on the map passes straight to the day turn.
TEST(StrategicTurn, EmptyNightPassesToTheDay) {
    StrategicFixture f;
    gCampaignRules.nightTurn[0] = 1;
    gCampaignRules.turnsPerDay = 2;
    for (int d = 0; d < kDifficultyLevels; ++d) gCampaignRules.mortarByDifficulty[0][d][0] = 1;
    f.gs->scenario.supportFlags[0] = 7;
    f.Node(0, 0, 0);
    ASSERT_TRUE(f.Build());
    EXPECT_TRUE(f.map->IsNightTurn());
    EXPECT_EQ(f.map->Orders(0).mortarAllowance, -1);
    f.map->BeginTurn();
    EXPECT_FALSE(f.map->IsNightTurn());
    EXPECT_EQ(f.map->NightDone(), 1);
    EXPECT_EQ(f.map->Orders(0).mortarAllowance, 1);
    EXPECT_EQ(f.map->TurnOpened(), 1);
    ASSERT_EQ(f.observer.days.size(), 1u);
    EXPECT_EQ(f.observer.days[0], 0);
}

// A repeated BeginTurn (a load in the order phase) runs the start-of-turn
// supply once: the levels rise one step, not two.
TEST(StrategicTurn, RepeatedBeginTurnRaisesSupplyOnce) {
    TurnFixture f;
    f.Group(f.b).SetSupplyLevels(0, 0);
    f.map->BeginTurn();
    EXPECT_EQ(f.Group(f.b).supplyA, 2);  // map 1 has full supply through map 0
    f.Group(f.b).SetSupplyLevels(0, 0);
    f.map->BeginTurn();
    EXPECT_EQ(f.Group(f.b).supplyA, 0);
    EXPECT_EQ(f.map->TurnOpened(), 1);
}

// An enemy BG moved next to a lone BG: the pending list, turn done clear,
// and the save's advance step does nothing while a battle is due.
TEST(StrategicTurn, PendingBattleKeepsTheTurnOpen) {
    TurnFixture f(1);
    f.map->BeginTurn();
    f.NodeOf(1).RemoveBG(f.b);
    f.Place(f.b, 0);
    f.map->EndTurn();
    EXPECT_EQ(f.map->PendingCount(), 1);
    EXPECT_EQ(f.map->PendingMaps()[0], 0);
    EXPECT_EQ(f.map->TurnDone(), 0);
    EXPECT_EQ(f.NodeOf(0).owner, 2);
    f.map->AdvanceIfBattlesDone(f.gs.get());
    EXPECT_FALSE(f.map->AdvancedFlag());
}

// Where an arrival goes when its own map cannot take it: six maps in a row
// (0 - 1 - 2 - 3 - 4 - 5), side 0's homes on maps 0, 2 and 4, the arrival
// meant for map 5. The candidates are the side's homes with a free slot in
// map order, the nearest wins, and one farther than the rules' maximum
// arrival distance (-1: none) is passed over unless it is the first found.
// With the home-only rule a start on one of the side's homes measures over
// its homes alone (map 3 breaks the way); else over every map.
TEST(StrategicTurn, ArrivalNodeByDistanceAndCap) {
    struct Case {
        const char* what;
        int homeOnly;
        int cap;
        bool startHome;  // map 5 one of side 0's homes
        bool startFull, fourFull;
        int expected;    // the node's map, -1 none
    } cases[] = {
        {"its own map has room", 0, -1, false, false, false, 5},
        {"its own map is full: the nearest home", 0, -1, false, true, false, 4},
        {"home-only: map 5 is no home", 1, -1, false, false, false, 4},
        {"cap 2: map 2 (3 away) passed over, map 0 kept as the first", 1, 2, false, false, true, 0},
        {"cap 3: map 2", 1, 3, false, false, true, 2},
        {"cap 0: map 4 (1 away) passed over too", 1, 0, false, false, false, 0},
        {"cap 1: map 4", 1, 1, false, false, false, 4},
        {"home-only from a home: map 3 breaks the way", 1, -1, true, true, true, 0},
        {"from a home without the rule: over every map", 0, -1, true, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrategicFixture f;
        gCampaignRules.endFlag = static_cast<uint8_t>(c.homeOnly);
        gCampaignRules.endValue = c.cap;
        for (int m = 0; m < 6; ++m) f.Node(m, 0, m == 5 ? (c.startHome ? 0 : 255) : (m % 2 == 0 ? 0 : 255));
        for (int m = 0; m < 5; ++m) f.Connect(m, m + 1);
        std::vector<int> fill;
        if (c.startFull) fill.push_back(5);
        if (c.fourFull) fill.push_back(4);
        std::vector<std::pair<int, int>> placed;
        for (int m : fill)
            for (int k = 0; k < 2; ++k) placed.push_back({f.BG(0, 0), m});
        ASSERT_TRUE(f.Build());
        for (const auto& [b, m] : placed) ASSERT_GE(f.Place(b, m), 0);
        const StrategicNode* n = f.map->FindArrivalNode(5, 0);
        EXPECT_EQ(n ? n->mapIndex : -1, c.expected);
    }
}

}  // namespace
