// The computer commander's support calls and bridge demolition: danger close
// blocking the whole decision, no mortar on a lone low-value team, a
// non-steady neighbour adding to the cluster, the ready byte clear for two
// periods, the candidate values, and the demolition plan's cases by their
// draws (its strong case only when both strength sums are 0).
#include <gtest/gtest.h>

#include "../OrderWorld.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/command/Commander.h"
#include "battle/ai/command/SupportCalls.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/map/VictoryLocations.h"
#include "battle/units/CommandTeams.h"
#include "rules/GameRandom.h"

using namespace ordertest;

namespace {

// The order world's 12 x 12-tile map: 4 x 4 macro cells. The computer plays
// side 0 with every support kind available and ready.
struct SupportWorld : OrderWorld {
    BattleAI& ai = CurrentBattleAI();
    SupportWorld() {
        FreeAllCommandTeams();
        ai.aiSide = 0;
        ai.playerSide = 1;
        ai.airAvailable = ai.airReady = 1;
        ai.mortarAvailable = ai.mortarReady = 1;
        ai.artilleryAvailable = ai.artilleryReady = 1;
        CommandLayer().commandPeriod = 10;
    }
    ~SupportWorld() {
        FreeAllCommandTeams();
        ai.Reset();
    }
    // A placed real team (a marker made real) in the cell.
    CommandTeam* Team(int side, int column, int row, int strength, int steady, int commandClass = 1) {
        MapPosition p;
        p.SetCell(column, row);
        CommandTeam* t = CreateCommandTeam("s", side, &p, nullptr, 0, commandClass, 0);
        t->real = 1;
        t->flagsA |= kCmdPlaced;
        t->strength = static_cast<int16_t>(strength);
        t->baseStrength = 0;
        t->steady = static_cast<uint8_t>(steady);
        RebuildCommandTeamLists();
        return t;
    }
};

}  // namespace

// A candidate's value: max(strength, base strength), x 3 / 2 for classes
// 14..16 when the AI side has mobility-class-1 teams, else x 5 / 4 for 11,
// 12, 13 and 19.
TEST(SupportCallsTest, CandidateValue) {
    struct Case {
        int strength, base, commandClass, mobileOne, expected;
    };
    const Case cases[] = {
        {40, 70, 1, 0, 70},  {41, 0, 14, 1, 61},  {41, 0, 14, 0, 41}, {41, 0, 12, 0, 51},
        {41, 0, 19, 1, 41},  {41, 0, 16, 1, 61},  {-5, -9, 1, 0, -5},
    };
    for (const Case& c : cases) {
        SupportWorld w;
        w.ai.sides[0].commander.statsNow.mobilityCount[1] = static_cast<int16_t>(c.mobileOne);
        CommandTeam* t = w.Team(1, 0, 0, c.strength, 1, c.commandClass);
        t->baseStrength = static_cast<int16_t>(c.base);
        EXPECT_EQ(SupportTargetValue(*t), c.expected) << c.strength << " " << c.commandClass;
    }
}

// The mortar's score of a candidate is value / 10 + 10 plus the same for
// each placed real team within one cell; it must exceed 10 (the artillery's
// 40). Without a target nothing is drawn; the decision is made either way.
TEST(SupportCallsTest, BarrageTargetsAndThresholds) {
    struct Case {
        const char* what;
        bool artillery;
        int value;        // the lone candidate's strength
        int neighbour;    // a placed AI team next to it: -1 none, else its strength
        int steady;       // the neighbour's steady flag
        bool fires;       // a target was found (draw for the mortar, call for the artillery)
    };
    const Case cases[] = {
        {"mortar, lone value 9", false, 9, -1, 0, false},
        {"mortar, lone value 10", false, 10, -1, 0, true},
        {"artillery, lone value 309", true, 309, -1, 0, false},
        {"artillery, lone value 310", true, 310, -1, 0, true},
        {"artillery, non-steady neighbour adds", true, 200, 100, 0, true},   // 30 + 20 = 50
        {"artillery, steady neighbour blocks", true, 900, 100, 1, false},
        {"mortar, non-steady neighbour adds", false, 0, 0, 0, true},        // 10 + 10 = 20
        {"mortar, steady neighbour blocks", false, 900, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SupportWorld w;
        w.Team(1, 2, 2, c.value, 1);
        if (c.neighbour >= 0) w.Team(0, 3, 2, c.neighbour, c.steady);
        SetRandomSeed(5);
        const uint64_t before = GameRandomDrawCount();
        if (c.artillery) {
            w.ai.CallArtilleryBarrage();
            EXPECT_EQ(GameRandomDrawCount(), before);  // no random test
            EXPECT_EQ(w.ai.artilleryAvailable, c.fires ? 0 : 1);
            EXPECT_EQ(w.ai.artilleryReady, 0);
            EXPECT_EQ(w.ai.artilleryStamp, 10);
        } else {
            w.ai.CallMortarBarrage();
            EXPECT_EQ(GameRandomDrawCount() - before, c.fires ? 1u : 0u);
            EXPECT_EQ(w.ai.mortarReady, 0);
            EXPECT_EQ(w.ai.mortarStamp, 10);
        }
    }
}

// One steady real AI team within a cell of any candidate blocks the whole
// decision, also a better candidate examined before it.
TEST(SupportCallsTest, DangerCloseBlocksTheWholeDecision) {
    for (const bool blocker : {false, true}) {
        SCOPED_TRACE(blocker);
        SupportWorld w;
        w.Team(1, 0, 0, 900, 1);  // examined first: score 100
        w.Team(1, 3, 3, 500, 1);  // examined second
        if (blocker) w.Team(0, 3, 2, 10, 1);
        const uint64_t before = GameRandomDrawCount();
        w.ai.CallArtilleryBarrage();
        EXPECT_EQ(w.ai.artilleryAvailable, blocker ? 1 : 0);
        w.ai.CallMortarBarrage();
        EXPECT_EQ(GameRandomDrawCount() - before, blocker ? 0u : 1u);
    }
}

// After a decision the ready byte stays clear for two periods: set again at
// the readiness step once stamp + 1 < period.
TEST(SupportCallsTest, ReadyByteClearForTwoPeriods) {
    SupportWorld w;
    w.ai.CallMortarBarrage();  // no candidate: a decision all the same
    w.ai.CallAirStrike();
    EXPECT_EQ(w.ai.mortarReady, 0);
    EXPECT_EQ(w.ai.airReady, 0);
    const int expected[4] = {0, 0, 1, 1};  // periods 10, 11, 12, 13
    for (int k = 0; k < 4; ++k) {
        CommandLayer().commandPeriod = static_cast<int16_t>(10 + k);
        w.ai.UpdateSupportReadiness();
        EXPECT_EQ(w.ai.mortarReady, expected[k]) << k;
        EXPECT_EQ(w.ai.airReady, expected[k]) << k;
    }
    // Not available: never ready.
    w.ai.artilleryAvailable = 0;
    w.ai.artilleryReady = 0;
    w.ai.UpdateSupportReadiness();
    EXPECT_EQ(w.ai.artilleryReady, 0);
}

// The air strike: the best placed real candidate, chance value / 150.
TEST(SupportCallsTest, AirStrikeDrawsOnlyWithACandidate) {
    for (const int strength : {0, 40}) {
        SupportWorld w;
        w.Team(1, 1, 1, strength, 1);
        const uint64_t before = GameRandomDrawCount();
        w.ai.CallAirStrike();
        EXPECT_EQ(GameRandomDrawCount() - before, strength > 0 ? 1u : 0u);
        EXPECT_EQ(w.ai.airReady, 0);
        EXPECT_EQ(w.ai.airStamp, 10);
    }
}

TEST(SupportCallsTest, NoticesOnlyForTheAISide) {
    SupportWorld w;
    w.ai.airAvailable = w.ai.mortarAvailable = w.ai.artilleryAvailable = 0;
    NotifyAIArrival(1);
    NotifyAIMortarArrival(1);
    NotifyAIArtilleryArrival(1);
    SetAIDemolitionReady(1, 1);
    EXPECT_EQ(w.ai.airAvailable + w.ai.mortarAvailable + w.ai.artilleryAvailable + w.ai.demolitionReady, 0);
    NotifyAIArrival(0);
    NotifyAIMortarArrival(0);
    NotifyAIArtilleryArrival(0);
    SetAIDemolitionReady(0, 1);
    EXPECT_EQ(w.ai.airAvailable + w.ai.mortarAvailable + w.ai.artilleryAvailable + w.ai.demolitionReady, 4);
}

// The demolition plan's cases by their draws: a bridge whose victory
// location 0 lies in cell (1, 1) with an enemy team beside it.
TEST(SupportCallsTest, DemolitionPlanCases) {
    struct Case {
        const char* what;
        int aiStrength, playerStrength, baseStance;
        bool enemyNear, contact;
        unsigned draws;
    };
    const Case cases[] = {
        // Strong case (neither dominated...): both sums 0, the enemy near: one roll.
        {"strong case, both sums 0", 0, 0, 2, true, false, 1},
        // AI strong, the player not dominant: nothing at all.
        {"strong AI", 10, 0, 2, true, true, 0},
        // Weak case (the AI side not dominant), the enemy near: the roll;
        // a roll of 0 then falls to the contact roll.
        {"weak, enemy near", 10, 10, 2, true, false, 1},
        {"weak, no enemy, no contact", 10, 10, 2, false, false, 0},
        {"weak, no enemy, contact", 10, 10, 2, false, true, 1},
        {"base stance 4, no enemy, contact", 30, 0, 4, false, true, 1},
    };
    MapServiceHooks bridge;
    bridge.strategic.getMapBridge = [](int) {
        MapBridgeInfo b;
        b.side = 1;
        b.zones[0] = 0;
        return b;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SupportWorld w;
        InstallMapServiceHooks(bridge);
        ClearVictoryLocations();
        ASSERT_NE(AddVictoryLocation(1, 1, 1, 100), nullptr);
        w.ai.sides[0].baseStance = static_cast<int8_t>(c.baseStance);
        w.ai.sides[0].commander.statsNow.strengthSum = static_cast<int16_t>(c.aiStrength);
        w.ai.sides[1].commander.statsNow.strengthSum = static_cast<int16_t>(c.playerStrength);
        if (c.enemyNear) w.Team(1, 1, 2, 10, 1);
        CommandLayer().firstContact = c.contact;
        // A seed whose first roll mod 5 is not 0 (the enemy roll goes ahead).
        int32_t seed = 1;
        for (;; ++seed) {
            SetRandomSeed(seed);
            if (GameRandom() % 5 != 0) break;
        }
        SetRandomSeed(seed);
        const uint64_t before = GameRandomDrawCount();
        w.ai.BridgeDemolitionPlan();
        EXPECT_EQ(GameRandomDrawCount() - before, c.draws);
        MapServiceHooks none;
        none.strategic.getMapBridge = [](int) { return MapBridgeInfo(); };
        InstallMapServiceHooks(none);
        ClearVictoryLocations();
        CommandLayer().firstContact = false;
    }
}

// A barrage at cell (0, 0) cancels the type-8 orders of the AI side's
// steady real teams fewer than 3 cells away: (2, 2) at 2 cells goes, (3, 0)
// at 3 stays, as do a non-steady team, a team on another order and a
// player's team. A position whose cell lies off the grid cancels nothing.
TEST(SupportCallsTest, CancelMovesNearBarrage) {
    SupportWorld w;
    auto withOrder = [](CommandTeam* t, int type) {
        SetCommandTeamCurrentOrder(t, NewCommandOrder(t, type));
        return t;
    };
    CommandTeam* near = withOrder(w.Team(0, 2, 2, 10, 1), 8);
    CommandTeam* far = withOrder(w.Team(0, 3, 0, 10, 1), 8);
    CommandTeam* unsteady = withOrder(w.Team(0, 0, 0, 10, 0), 8);
    CommandTeam* otherOrder = withOrder(w.Team(0, 0, 1, 10, 1), 3);
    CommandTeam* player = withOrder(w.Team(1, 0, 0, 10, 1), 8);
    MapPosition off;
    off.SetCell(-1, 0);
    CancelMovesNearBarrage(off);
    for (const CommandTeam* t : {near, far, unsteady, otherOrder, player}) EXPECT_NE(t->currentOrder, nullptr);
    MapPosition at;
    at.SetCell(0, 0);
    CancelMovesNearBarrage(at);
    EXPECT_EQ(near->currentOrder, nullptr);
    EXPECT_NE(far->currentOrder, nullptr);
    EXPECT_NE(unsteady->currentOrder, nullptr);
    EXPECT_NE(otherOrder->currentOrder, nullptr);
    EXPECT_NE(player->currentOrder, nullptr);
}
