// The computer commander: the stance transition table with the seeded
// fall-back, the attacker marks at battle start, the tick without an AI
// side, the answer to an end request, the surrender, the frozen points, the
// loss percentages with empty start totals, the clamped re-plan interval and
// the stance table's index.
#include <gtest/gtest.h>

#include "../OrderWorld.h"
#include "battle/ai/command/Commander.h"
#include "battle/units/CommandTeams.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "battle/sim/BattleState.h"
#include "rules/GameRandom.h"

using namespace ordertest;

namespace {

// A commander world: the order world's battle with its command teams freed
// (the statistics are set by hand), the computer on side 0, an operation
// (game kind 2: no single-battle bonus), every side without a battle group.
struct CommanderWorld : OrderWorld {
    BattleAI& ai = CurrentBattleAI();
    MapPosition rifle0;  // where the order world's rifle team stood
    CommanderWorld() {
        rifle0 = rifle->position;
        FreeAllCommandTeams();
        ai.aiSide = 0;
        ai.playerSide = 1;
        CurrentBattleState().gameKind = 2;
        for (BattleAISide& s : ai.sides) s.plan = 0;  // no first plan: the stance alone
    }
    ~CommanderWorld() { ai.Reset(); }
};

// The first draw after seeding, mod 100 (the fall-back's roll).
int FirstRollMod100(int32_t seed) {
    SetRandomSeed(seed);
    const int r = GameRandom() % 100;
    SetRandomSeed(seed);
    return r;
}

}  // namespace

// With every statistic 0 (no support teams: -3) and no leading side the
// stance value is stanceBias - 3. (current stance, V) -> the new stance,
// once with a roll that falls back and once with one that does not.
TEST(CommanderTest, StanceTransitionTableWithSeededFallBack) {
    // Seeds whose first roll mod 100 is high (no fall-back from any stance)
    // and 0 (a fall-back to 0 from every stance 1..4).
    int32_t high = 1, zero = 1;
    while (FirstRollMod100(high) < 16) ++high;
    while (FirstRollMod100(zero) != 0) ++zero;
    struct Case {
        int current, v, expected, expectedOnZeroRoll;
    };
    const Case cases[] = {
        {0, 6, 0, 0},     {0, 5, 1, 0},     // 0 -> 1 at V <= 5; stance 0 draws but stays
        {1, 10, 0, 0},    {1, 9, 1, 0},     {1, 0, 2, 0},   {1, 1, 1, 0},
        {2, 5, 1, 0},     {2, 4, 2, 0},     {2, -5, 3, 0},  {2, -4, 2, 0},
        {3, 0, 2, 0},     {3, -1, 3, 0},    {3, -10, 4, 0}, {3, -9, 3, 0},
        {4, -5, 3, 0},    {4, -6, 4, 0},    {4, -100, 4, 0},
        {7, 0, 255, 255}, {255, 0, 255, 255},  // an invalid stance stays invalid
    };
    for (const Case& c : cases) {
        for (const bool zeroRoll : {false, true}) {
            SCOPED_TRACE(testing::Message() << "stance " << c.current << " V " << c.v << " zero roll " << zeroRoll);
            CommanderWorld w;
            w.ai.sides[0].stance = static_cast<int8_t>(c.current);
            w.ai.sides[0].boldestStance = static_cast<int8_t>(c.current);
            w.ai.sides[0].commander.personality.planFlags[0] = 1;
            w.ai.sides[0].commander.personality.profile[2] = static_cast<int8_t>(c.v + 3);
            SetRandomSeed(zeroRoll ? zero : high);
            const uint64_t before = GameRandomDrawCount();
            const int got = w.ai.UpdateStance(0, false);
            EXPECT_EQ(got, zeroRoll ? c.expectedOnZeroRoll : c.expected);
            // The fall-back's one draw comes first; a changed stance may add
            // the plan change's draws after it.
            EXPECT_GE(GameRandomDrawCount() - before, 1u);
        }
    }
}

// Every other term of the stance value, one at a time, on a stance of 2 held
// between V = -4 and V = 4 (a term of +-1 or more moves it across neither
// bound alone), so the stance tells the sign and size of the term.
TEST(CommanderTest, StanceValueTerms) {
    struct Case {
        const char* what;
        int bias;          // stanceBias
        int kind;          // game kind
        int strength[2];   // strengthSum now
        int base[2];       // baseStrengthSum now
        int leading;       // leadingSide
        int support;       // supportTeamCount of side 0 now
        int expected;
    };
    const Case cases[] = {
        // V = bias - 3 (no support) -> 2 stays for bias -1..7
        {"plain", 7, 2, {0, 0}, {0, 0}, -1, 0, 2},
        {"single battle +5", 3, 1, {0, 0}, {0, 0}, -1, 0, 1},            // 0 + 5 = 5
        {"lesson +5", 3, 4, {0, 0}, {0, 0}, -1, 0, 1},
        {"leading +2", 6, 2, {0, 0}, {0, 0}, 0, 0, 1},                   // 3 + 2 = 5
        {"other leading -2", -1, 2, {0, 0}, {0, 0}, 1, 0, 3},            // -4 - 2 = -6
        {"support teams", 5, 2, {0, 0}, {0, 0}, -1, 1, 1},               // 5, no -3
        // side 0 strength 9, side 1 0: ratio(0) = 9 (divisor 0), ratio(1) = 0;
        // side 1 does not dominate (0 < 27): +2 -> V = -3 + 9 + 2 - 3 = 5
        {"force ratio and dominance", -3, 2, {9, 0}, {0, 0}, -1, 0, 1},
        // side 1 strength 9 vs 0: ratios 0 and 9, side 0 not dominant (0 < 27):
        // V = 9 - 9 - 2 - 3 = -5
        {"outnumbered", 9, 2, {0, 9}, {0, 0}, -1, 0, 3},
        // the ratio is cut at 10: 40 / 3 = 13 -> 10; V = -5 + 10 + 2 - 3 = 4 (13 would give 7: stance 1)
        {"ratio capped at 10", -5, 2, {40, 0}, {0, 3}, -1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommanderWorld w;
        int32_t seed = 1;
        while (FirstRollMod100(seed) < 16) ++seed;
        CurrentBattleState().gameKind = c.kind;
        BattleAISide& s = w.ai.sides[0];
        s.stance = s.boldestStance = 2;
        s.commander.personality.profile[2] = static_cast<int8_t>(c.bias);
        for (int k = 0; k < 2; ++k) {
            w.ai.sides[k].commander.statsNow.strengthSum = static_cast<int16_t>(c.strength[k]);
            w.ai.sides[k].commander.statsNow.baseStrengthSum = static_cast<int16_t>(c.base[k]);
        }
        s.commander.statsNow.supportTeamCount = static_cast<int16_t>(c.support);
        w.ai.leadingSide = static_cast<int8_t>(c.leading);
        SetRandomSeed(seed);
        EXPECT_EQ(w.ai.UpdateStance(0, false), c.expected);
    }
}

// At battle start a side marked as attacker cannot start in 3 or 4, and its
// unmarked opponent cannot start in 0..2 (before the fall-back roll).
TEST(CommanderTest, AttackerMarkClampsTheStartStance) {
    struct Case {
        int base, v, mark0, mark1, expected;
    };
    const Case cases[] = {
        {3, -5, 1, -1, 2},   // 3 stays 3, marked -> 2
        {4, -20, 1, -1, 2},  // 4 stays 4, marked -> 2
        {3, -5, -1, -1, 3},  // unmarked, no mark on the other side: stays
        {1, 5, -1, 1, 3},    // 1 stays 1, the opponent marked -> 3
        {0, 20, -1, 1, 3},
        {2, 0, 1, 1, 2},     // both marked: 2 stays (1 -> only 3 and 4 move)
        {4, -20, -1, 1, 4},  // unmarked in 4: stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " " << c.v << " " << c.mark0 << " " << c.mark1);
        CommanderWorld w;
        int32_t seed = 1;
        while (FirstRollMod100(seed) < 16) ++seed;
        BattleAISide& s = w.ai.sides[0];
        s.baseStance = static_cast<int8_t>(c.base);
        s.stance = 7;  // replaced by the base stance at start
        s.boldestStance = -1;
        s.attackerMark = static_cast<int8_t>(c.mark0);
        w.ai.sides[1].attackerMark = static_cast<int8_t>(c.mark1);
        s.commander.personality.profile[2] = static_cast<int8_t>(c.v + 3);
        SetRandomSeed(seed);
        EXPECT_EQ(w.ai.UpdateStance(0, true), c.expected);
    }
}

TEST(CommanderTest, StanceOfAnotherSideIsInvalidWithoutADraw) {
    CommanderWorld w;
    const uint64_t before = GameRandomDrawCount();
    EXPECT_EQ(w.ai.UpdateStance(2, false), 255);
    EXPECT_EQ(w.ai.UpdateStance(-1, true), 255);
    EXPECT_EQ(GameRandomDrawCount(), before);
}

// Without an AI side the tick refreshes the statistics, the leading side and
// the support readiness, and stops: no draw, no stance, no end state.
TEST(CommanderTest, TickWithoutAnAISide) {
    CommanderWorld w;
    w.ai.aiSide = -1;
    w.ai.playerSide = 2;
    w.ai.sides[0].stance = 3;
    w.ai.endState = 0;
    w.ai.replanInterval = 1000;
    w.ai.sides[0].commander.statsNow.side = 0;
    w.ai.sides[1].commander.statsNow.side = 1;
    CurrentBattleUnits().sides[0].moraleBaseline = 300;
    CurrentBattleUnits().sides[1].moraleBaseline = 200;
    w.ai.airAvailable = 1;
    w.ai.airStamp = 3;
    CommandLayer().commandPeriod = 5;
    const uint64_t before = GameRandomDrawCount();
    w.ai.Tick();
    EXPECT_EQ(GameRandomDrawCount(), before);
    EXPECT_EQ(w.ai.sides[0].commander.statsNow.stamp, 5);
    EXPECT_EQ(w.ai.sides[0].commander.statsNow.averageMorale, 300);
    EXPECT_EQ(w.ai.leadingSide, 0);
    EXPECT_EQ(w.ai.airReady, 1);  // 3 + 1 < 5
    EXPECT_EQ(w.ai.sides[0].stance, 3);
    EXPECT_EQ(w.ai.endState, 0);
    EXPECT_EQ(w.ai.previousEndState, -1);
}

// The loss percentages give 0 when the start totals are 0 or less (they
// would divide by them), and 100 for a side other than 0 or 1.
TEST(CommanderTest, LossPercentagesWithEmptyStartTotals) {
    CommanderWorld w;
    CommanderSideRecord& r = w.ai.sides[0].commander;
    r.statsAtStart.cellSpaceTotal = 0;
    r.statsNow.cellSpaceTotal = -5;
    r.statsAtStart.strengthSum = 1;
    r.statsAtStart.baseStrengthSum = -3;  // (1 - 3) / 2 = -1
    EXPECT_EQ(w.ai.StrengthLossPercent(0), 0);
    EXPECT_EQ(w.ai.ValueLossPercent(0), 0);
    r.statsAtStart.cellSpaceTotal = 40;
    r.statsNow.cellSpaceTotal = 30;
    r.statsAtStart.strengthSum = 100;
    r.statsAtStart.baseStrengthSum = 60;   // 80
    r.statsNow.strengthSum = 50;
    r.statsNow.baseStrengthSum = 30;       // 40
    EXPECT_EQ(w.ai.StrengthLossPercent(0), 25);
    EXPECT_EQ(w.ai.ValueLossPercent(0), 50);
    EXPECT_EQ(w.ai.StrengthLossPercent(2), 100);
    EXPECT_EQ(w.ai.ValueLossPercent(-1), 100);
}

// The AI side's answer to an end request (its surrender step off: the
// end-on-morale option set).
TEST(CommanderTest, WantsBattleEndDecisionTable) {
    struct Case {
        const char* what;
        int total, points;      // totalStart, the AI side's current points
        int endState;
        int playerAsked;
        int kind, endTimer, sinceChange;
        bool expected;
    };
    const Case cases[] = {
        {"no total", 0, 0, 2, 1, 1, 0, 99, false},
        {"0 % held", 40, 0, 2, 1, 1, 0, 99, false},
        {"wants to end, not asked", 40, 10, 2, 0, 2, 0, 0, true},
        {"surrender state, not asked", 40, 10, 3, 0, 2, 0, 0, true},
        {"ready, not asked", 40, 10, 1, 0, 1, 0, 99, false},
        {"ready, asked", 40, 10, 1, 1, 2, 0, 0, true},
        {"100 %, asked", 40, 40, 0, 1, 2, 0, 0, true},
        {"fighting, single battle, 31 periods", 40, 10, 0, 1, 1, 0, 31, true},
        {"fighting, single battle, 30 periods", 40, 10, 0, 1, 1, 0, 30, false},
        {"fighting, operation, no timer", 40, 10, 0, 1, 2, 0, 500, false},
        {"fighting, timer, 61 periods", 40, 10, 0, 1, 2, 1, 61, true},
        {"fighting, timer, 60 periods", 40, 10, 0, 1, 1, 1, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommanderWorld w;
        GameState* gs = GameStateHolder::Current();
        ASSERT_NE(gs, nullptr);
        gs->campaign.params.options.endMorale = 1;
        gs->campaign.params.options.endTimer = static_cast<uint8_t>(c.endTimer);
        gs->endRequest[1] = static_cast<uint8_t>(c.playerAsked);
        gs->battleStatus = 0;
        CurrentBattleState().gameKind = c.kind;
        w.ai.objectiveScore.totalStart = c.total;
        w.ai.objectiveScore.points[0] = c.points;
        CommandLayer().commandPeriod = 100;
        w.ai.objectiveScore.changeStamp = static_cast<int16_t>(100 - c.sinceChange);
        w.ai.endState = static_cast<int8_t>(c.endState);
        EXPECT_EQ(w.ai.WantsBattleEnd(), c.expected);
        EXPECT_EQ(gs->battleStatus, 0);  // no surrender with the option set
        // The session's hook answers only for the AI side.
        EXPECT_FALSE(CommanderWantsBattleEnd(1));
    }
}

// Every yes runs the surrender step: with the end-on-morale option clear and
// end state 3 the AI side surrenders (status 4 + side) unless the opponent
// surrendered or asked to end.
TEST(CommanderTest, SurrenderOnAYes) {
    struct Case {
        int aiSide, endState, endMorale, opponentAsked, status, expectedStatus;
    };
    const Case cases[] = {
        {0, 3, 0, 0, 0, 4},
        {1, 3, 0, 0, 0, 5},
        {0, 2, 0, 0, 0, 0},   // wants to end, no surrender
        {0, 3, 1, 0, 0, 0},   // the option set
        {0, 3, 0, 1, 0, 0},   // the opponent asked to end
        {0, 3, 0, 0, 5, 5},   // the opponent (side 1) surrendered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aiSide << " " << c.endState << " " << c.endMorale << " "
                                        << c.opponentAsked << " " << c.status);
        CommanderWorld w;
        w.ai.aiSide = static_cast<int8_t>(c.aiSide);
        w.ai.playerSide = static_cast<int8_t>(1 - c.aiSide);
        GameState* gs = GameStateHolder::Current();
        gs->campaign.params.options.endMorale = static_cast<uint8_t>(c.endMorale);
        gs->endRequest[1 - c.aiSide] = static_cast<uint8_t>(c.opponentAsked);
        gs->battleStatus = static_cast<uint8_t>(c.status);
        w.ai.objectiveScore.totalStart = 40;
        w.ai.objectiveScore.points[c.aiSide] = 20;
        w.ai.endState = static_cast<int8_t>(c.endState);
        EXPECT_TRUE(w.ai.WantsBattleEnd());
        EXPECT_EQ(gs->battleStatus, c.expectedStatus);
        gs->battleStatus = 0;
    }
}

// The current points follow the victory locations only while their total
// stays that of the battle's start.
TEST(CommanderTest, PointsFrozenOnceTheTotalChanges) {
    for (const bool totalChanges : {false, true}) {
        SCOPED_TRACE(totalChanges);
        CommanderWorld w;
        GameState* gs = GameStateHolder::Current();
        const int map = gs->battle.mapIndex == 255 ? 0 : gs->battle.mapIndex;
        gs->battle.mapIndex = static_cast<uint8_t>(map);
        int32_t saved[kMapZones];
        for (int z = 0; z < kMapZones; ++z) saved[z] = MapZoneValueTable[map][z];
        for (int z = 0; z < kMapZones; ++z) MapZoneValueTable[map][z] = 0;
        for (int z = 0; z < 3; ++z) {
            gs->battle.zones[z].column = static_cast<uint8_t>(z);
            gs->battle.zones[z].row = 0;
        }
        MapZoneValueTable[map][0] = MapZoneValueTable[map][1] = 100;
        gs->battleStatus = 3;  // every location counts as side 0's
        ObjectiveScore& o = w.ai.objectiveScore;
        o.Init(4);
        EXPECT_EQ(o.startPoints[0], 20);
        EXPECT_EQ(o.startPoints[1], 0);
        EXPECT_EQ(o.totalStart, 20);
        EXPECT_EQ(o.SharePercent(0), 100);
        gs->battleStatus = 2;  // now side 1's
        if (totalChanges) MapZoneValueTable[map][2] = 100;
        o.Refresh(6);
        if (totalChanges) {
            EXPECT_EQ(o.points[0], 20);
            EXPECT_EQ(o.points[1], 0);
            EXPECT_EQ(o.changeStamp, 4);
            EXPECT_EQ(o.PeriodsSinceChange(6), 2);
        } else {
            EXPECT_EQ(o.points[0], 0);
            EXPECT_EQ(o.points[1], 20);
            EXPECT_EQ(o.change[1], 20);
            EXPECT_EQ(o.change[0], -20);
            EXPECT_EQ(o.changeStamp, 6);
            EXPECT_EQ(o.PeriodsSinceChange(6), 0);
        }
        EXPECT_EQ(o.refreshStamp, 6);
        gs->battleStatus = 0;
        for (int z = 0; z < kMapZones; ++z) MapZoneValueTable[map][z] = saved[z];
    }
}

// A re-plan interval of 0 or less (a profile's aggression of -24 or lower)
// divides the period: it is read as 1, so the groups are flagged every tick.
TEST(CommanderTest, ReplanIntervalClampedToOne) {
    for (const int interval : {0, -7}) {
        CommanderWorld w;
        w.ai.replanInterval = static_cast<int16_t>(interval);
        w.ai.endState = w.ai.previousEndState = 0;
        w.ai.sides[0].stance = 2;
        w.ai.sides[0].commander.personality.profile[2] = 3;  // V 0: stays 2
        w.ai.sides[0].committed = 1;
        CommandTeam* t = CreateCommandTeam("a", 0, &w.rifle0, nullptr, 0, 1, 0);
        ASSERT_NE(t, nullptr);
        t->steady = 1;
        AIGroup& g = w.ai.sides[0].groups[1];
        g.index = 1;
        g.AddTeam(t);
        g.mission = 4;
        g.replanRequest = 0;
        CommandLayer().commandPeriod = 7;
        w.ai.Tick();
        EXPECT_EQ(g.replanRequest, 1);
    }
}

// Group 4, reserve groups and hold groups are never flagged.
TEST(CommanderTest, FlagGroupsForReplanLeavesGroupFourAlone) {
    CommanderWorld w;
    CommandTeam* teams[5];
    for (int i = 0; i < 5; ++i) {
        teams[i] = CreateCommandTeam("g", 0, &w.rifle0, nullptr, 0, 1, 0);
        teams[i]->steady = 1;
        AIGroup& g = w.ai.sides[0].groups[i];
        g.index = static_cast<int8_t>(i);
        g.AddTeam(teams[i]);
        g.mission = 4;
    }
    w.ai.sides[0].groups[1].mission = 7;
    w.ai.sides[0].groups[2].reserve = 1;
    teams[3]->steady = 0;
    w.ai.FlagGroupsForReplan();
    const int expected[5] = {1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.ai.sides[0].groups[i].replanRequest, expected[i]) << i;
}

// The stance table is indexed by battle-group kind; a kind outside 0..5 reads
// the row or column of kind 0.
TEST(CommanderTest, StanceTableIndexByKind) {
    CampaignRules saved = gCampaignRules;
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < 6; ++b) gCampaignRules.battlePlan[s][a][b] = static_cast<uint8_t>((a + b + s) % 5);
    EXPECT_EQ(StanceTableValue(0, 2, 1), 3);
    EXPECT_EQ(StanceTableValue(1, 5, 5), 1);
    EXPECT_EQ(StanceTableValue(0, 6, 3), 3);    // [0][0][3]
    EXPECT_EQ(StanceTableValue(1, -1, 2), 3);   // [1][0][2]
    EXPECT_EQ(StanceTableValue(0, 4, 99), 4);   // [0][4][0]
    EXPECT_EQ(StanceTableValue(2, 0, 0), 3);    // another side
    EXPECT_EQ(BaseStanceFor(7), 3);
    gCampaignRules = saved;
}

// The AI side's table stance bent by the strategic opponent's stance.
TEST(CommanderTest, StrategicStanceBend) {
    struct Case {
        int c, strategic, expected;
    };
    const Case cases[] = {{1, 0, 3}, {4, 0, 4}, {0, 1, 1}, {1, 1, 2}, {2, 1, 2}, {3, 2, 3}, {3, 3, 2},
                          {2, 3, 2}, {4, 3, 3}, {4, 4, 2}, {3, 4, 2}, {1, 4, 1}, {0, 7, 0}};
    for (const Case& c : cases) EXPECT_EQ(BendStanceByStrategicStance(c.c, c.strategic), c.expected) << c.c << " " << c.strategic;
}

// The time to commit the reserves: at once without points or near the end;
// otherwise past e x L / 1000 clock units (e = (p + 12) x 25, less 100 after
// a stance change, plus 25 per 5 % of mean loss) with a chance of (15 - p) x 2 %.
TEST(CommanderTest, TimeToCommitTable) {
    struct Case {
        const char* what;
        int points, endTime, clock, aggression, stanceChanged, endTimer, timerValue;
        bool always;      // true without a draw
        unsigned draws;
    };
    const Case cases[] = {
        {"no points", 0, 0, 0, 0, 0, 0, 0, true, 0},
        {"end within 3000", 10, 9000, 6000, 0, 0, 0, 0, true, 0},
        {"before 5400 (300 x 18000 / 1000)", 10, 0, 5400, 0, 0, 0, 0, false, 0},
        {"past 5400", 10, 0, 5401, 0, 0, 0, 0, false, 1},
        {"changed stance: 200 x 18 = 3600", 10, 0, 3601, 0, 1, 0, 0, false, 1},
        {"changed stance, at 3600", 10, 0, 3600, 0, 1, 0, 0, false, 0},
        {"timer 6000: 300 x 6 = 1800", 10, 0, 1801, 0, 0, 1, 6000, false, 1},
        {"aggression 8: 500 x 18 = 9000", 10, 0, 9000, 8, 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommanderWorld w;
        GameState* gs = GameStateHolder::Current();
        gs->campaign.params.options.endTimer = static_cast<uint8_t>(c.endTimer);
        gs->campaign.params.options.timerValue = c.timerValue;
        w.ai.objectiveScore.points[0] = c.points;
        CurrentBattleState().tick.endTime = c.endTime;
        CurrentBattleUnits().battle.clock = c.clock;
        w.ai.sides[0].commander.personality.profile[1] = static_cast<int8_t>(c.aggression);
        w.ai.sides[0].stance = 2;
        w.ai.sides[0].initialStance = static_cast<int8_t>(c.stanceChanged ? 1 : 2);
        const uint64_t before = GameRandomDrawCount();
        const bool answer = w.ai.TimeToCommit(0);
        EXPECT_EQ(GameRandomDrawCount() - before, c.draws);
        if (c.always) EXPECT_TRUE(answer);
        if (!c.always && c.draws == 0) EXPECT_FALSE(answer);
        CurrentBattleState().tick.endTime = 0;
    }
}

// Committing: every reserve group loses its mark and gets mission 12 with a
// re-plan request; the counters move from reserve to advance.
TEST(CommanderTest, CommitReserves) {
    CommanderWorld w;
    BattleAISide& s = w.ai.sides[0];
    const int missions[5] = {7, 1, 0, 11, 3};
    const int reserve[5] = {0, 0, 1, 1, 0};
    for (int i = 0; i < 5; ++i) {
        s.groups[i].index = static_cast<int8_t>(i);
        s.groups[i].mission = static_cast<uint8_t>(missions[i]);
        s.groups[i].reserve = static_cast<uint8_t>(reserve[i]);
    }
    s.commander.planCounters[0] = 1;
    s.commander.planCounters[1] = 1;
    s.commander.planCounters[2] = 2;
    w.ai.CommitReserves(0);
    EXPECT_EQ(s.committed, 1);
    const int expected[5] = {7, 1, 12, 12, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.groups[i].mission, expected[i]) << i;
        EXPECT_EQ(s.groups[i].reserve, 0) << i;
        EXPECT_EQ(s.groups[i].replanRequest, reserve[i]) << i;
    }
    EXPECT_EQ(s.commander.planCounters[1], 3);
    EXPECT_EQ(s.commander.planCounters[2], 0);
}

// The end state of the AI side (m its morale baseline): the opponent's
// surrender (status 5 for AI side 0) gives 2; no steady team 3; from 0 to 1
// with a share above 0 and m < 255 (306 in stance 3 or 4); from 1 back to 0
// without a share, to 2 below 204 (255 in stance 3 or 4); 2 and 3 stay.
TEST(CommanderTest, EndStateTable) {
    struct Case {
        int from, status, steady, points, morale, stance, expected;
    };
    const Case cases[] = {
        {0, 5, 1, 10, 999, 0, 2},  {3, 5, 0, 10, 999, 0, 2},  // the opponent surrendered
        {0, 4, 1, 10, 999, 0, 0},                              // our own status does not count
        {0, 0, 0, 10, 999, 0, 3},  {1, 0, 0, 0, 0, 0, 3},
        {0, 0, 1, 10, 254, 2, 1},  {0, 0, 1, 10, 255, 2, 0},
        {0, 0, 1, 10, 305, 3, 1},  {0, 0, 1, 10, 306, 4, 0},
        {0, 0, 1, 1, 0, 0, 1},     // 1 point of 40: a share of 2 % -> 1
        {0, 0, 1, 0, 0, 0, 0},     // no share
        {1, 0, 1, 0, 0, 0, 0},     {1, 0, 1, 10, 203, 2, 2},  {1, 0, 1, 10, 204, 2, 1},
        {1, 0, 1, 10, 254, 4, 2},  {1, 0, 1, 10, 255, 3, 1},
        {2, 0, 1, 0, 999, 0, 2},   {3, 0, 1, 0, 999, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " status " << c.status << " points " << c.points
                                        << " morale " << c.morale << " stance " << c.stance);
        CommanderWorld w;
        GameState* gs = GameStateHolder::Current();
        ASSERT_NE(gs, nullptr);
        gs->battleStatus = c.status;
        w.ai.objectiveScore.totalStart = 40;
        w.ai.objectiveScore.points[0] = c.points;
        SideForceStats& now = w.ai.sides[0].commander.statsNow;
        now.steadyCount = static_cast<int16_t>(c.steady);
        now.averageMorale = static_cast<int16_t>(c.morale);
        w.ai.sides[0].stance = static_cast<int8_t>(c.stance);
        w.ai.endState = static_cast<int8_t>(c.from);
        w.ai.UpdateEndState();
        EXPECT_EQ(w.ai.endState, c.expected);
        gs->battleStatus = 0;
    }
}

// The per-pass group step of the AI side: a group with a steady member
// whose mission is not 10..12 is stepped when its step is done or its phase
// is above 8 (255, idle, is); a group without a steady member is skipped;
// another side does nothing. A stepped group's step stamp is the period.
TEST(CommanderTest, StepSideStepsDoneAndIdleGroups) {
    CommanderWorld w;
    CommandLayer().commandPeriod = 40;
    w.ai.sides[0].stance = 3;
    struct Case {
        int steady, mission, phase, stepDone;
        bool stepped;
    };
    const Case cases[5] = {
        {0, 7, 7, 1, false},   // no steady member
        {1, 7, 7, 0, false},   // step not done, phase 0..8
        {1, 7, 7, 1, true},    // step done
        {1, 3, -1, 0, true},   // idle phase (255)
        {1, 2, 8, 0, false},   // phase 8 is not above 8
    };
    for (int i = 0; i < 5; ++i) {
        AIGroup& g = w.ai.sides[0].groups[i];
        g.index = static_cast<int8_t>(i);
        CommandTeam* t = CreateCommandTeam("g", 0, &w.rifle0, nullptr, 0, 1, 0);
        t->steady = static_cast<uint8_t>(cases[i].steady);
        g.AddTeam(t);
        g.mission = static_cast<uint8_t>(cases[i].mission);
        g.phase = static_cast<int8_t>(cases[i].phase);
        g.stepDone = static_cast<uint8_t>(cases[i].stepDone);
    }
    RebuildCommandTeamLists();
    EXPECT_FALSE(w.ai.StepSide(1));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.ai.sides[0].groups[i].stepStamp, -1) << i;
    EXPECT_TRUE(w.ai.StepSide(0));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.ai.sides[0].groups[i].stepStamp, cases[i].stepped ? 40 : -1) << i;
    // Missions 7 and 3 step to their own phase.
    EXPECT_EQ(w.ai.sides[0].groups[2].phase, 7);
    EXPECT_EQ(w.ai.sides[0].groups[3].phase, 3);
}

// Tick steps 9..11: an end state of 2 says yes to ending; the AI side's end
// request is set only when the previous tick's end state was below 2.
TEST(CommanderTest, TickSetsTheEndRequestOnce) {
    for (const int aiSide : {0, 1}) {
        SCOPED_TRACE(aiSide);
        CommanderWorld w;
        w.ai.aiSide = static_cast<int8_t>(aiSide);
        w.ai.playerSide = static_cast<int8_t>(1 - aiSide);
        GameState* gs = GameStateHolder::Current();
        ASSERT_NE(gs, nullptr);
        gs->battleStatus = 0;
        gs->endRequest[0] = gs->endRequest[1] = 0;
        gs->campaign.params.options.endMorale = 1;
        w.ai.sides[aiSide].stance = 2;
        w.ai.sides[aiSide].committed = 1;
        w.ai.endState = 2;
        w.ai.previousEndState = 0;
        for (const int period : {7, 8}) {
            CommandLayer().commandPeriod = static_cast<int16_t>(period);
            // The statistics and points as they stand (no refresh this period).
            for (BattleAISide& s : w.ai.sides) {
                s.commander.statsNow.stamp = static_cast<int16_t>(period);
                s.commander.statsNow.steadyCount = 1;
            }
            w.ai.objectiveScore.totalStart = 40;
            w.ai.objectiveScore.points[aiSide] = 10;
            w.ai.objectiveScore.refreshStamp = static_cast<int16_t>(period);
            w.ai.Tick();
            EXPECT_EQ(gs->endRequest[aiSide], period == 7 ? 1 : 0) << period;
            EXPECT_EQ(gs->endRequest[1 - aiSide], 0);
            EXPECT_EQ(w.ai.previousEndState, 2);
            gs->endRequest[aiSide] = 0;
        }
    }
}
