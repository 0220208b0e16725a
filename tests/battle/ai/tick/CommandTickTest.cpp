// The command tick: the period, the end-time latches and their actions, the
// support calls and their draws, the steps (commander, idle teams, the turn
// side), the planning turn, the initiative, the starters by order type, the
// default orders and the refusal of an order while the team is not ready.
#include <gtest/gtest.h>

#include "../OrderWorld.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/team/TeamPlans.h"
#include "battle/ai/tick/CommandTick.h"
#include "battle/ai/orders/CommanderHooks.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/units/BattleRecords.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

using namespace ordertest;

namespace {
// The groups' mission checks that reached the commander's hook of the order
// supervision.
int gMissionChecks = 0;

struct TickWorld : OrderWorld {
    TickWorld() {
        gMissionChecks = 0;
        CommanderHooks hooks;
        hooks.checkGroupMissions = [] { ++gMissionChecks; };
        SetCommanderHooks(hooks);
        SetCellThreatRefreshFlag(false);
    }
    ~TickWorld() {
        SetCommanderHooks(CommanderHooks());
        CurrentBattleAI().Reset();
        SetCellThreatRefreshFlag(false);
    }
    // The computer commander plays the side of `member` with one group, the
    // team (steady) its member, on mission 2 in `phase`: the commander's
    // step steps a group in a phase above 8 (it takes the mission's first
    // phase, 2, without a draw) and has nothing to do for one in phase 2.
    AIGroup& CommanderGroup(CommandTeam* member, int phase) {
        BattleAI& ai = CurrentBattleAI();
        ai.aiSide = static_cast<int8_t>(member->side);
        AIGroup& g = ai.sides[member->side].groups[0];
        g.index = 0;
        member->steady = 1;
        g.AddTeam(member);
        g.mission = 2;
        g.phase = static_cast<int8_t>(phase);
        return g;
    }
    void Tick(int clock, int end = 0, int kind = 1, int steps = 1) {
        CommandTickInput in;
        in.clock = clock;
        in.endTime = end;
        in.gameKind = kind;
        CommandTick(steps, in);
    }
    // A defend order as the team's current order (a computer's, controller 0).
    void Defend(CommandTeam* t) { SetCommandTeamCurrentOrder(t, DefendOrder(t, 2, 1, 50)); }
};

int CountReleasedWith(const RecordingOrderServices& s, int code) {
    int n = 0;
    for (const auto& r : s.released) n += r.second == code ? 1 : 0;
    return n;
}
}  // namespace

TEST(CommandTickTest, PeriodIsTheClockOverAHundred) {
    TickWorld w;
    w.Tick(99);
    EXPECT_EQ(CommandLayer().commandPeriod, 0);
    w.Tick(250);
    EXPECT_EQ(CommandLayer().commandPeriod, 2);
}

// (end time, clock) one call after another -> the latches, the commander's
// groups flagged for a re-plan and the computer teams' orders cancelled in
// that call. In the call 800 ahead both actions flag the groups; the request
// is one flag a group.
TEST(CommandTickTest, EndTimeLatches) {
    struct Call {
        int clock, end;
        int latch3000, latch1200;
        bool flagged;
        int cancelled;
    };
    const Call calls[] = {
        {0, 0, 0, 0, false, 0},        // no end scheduled
        {100, 2100, 1, 0, true, 1},    // 2000 ahead: only the 3000 action
        {200, 2100, 1, 0, false, 0},   // latched
        {1000, 2100, 1, 1, true, 1},   // 1100 ahead: the 1200 action
        {1100, 9000, 0, 0, false, 0},  // moved away: both cleared
        {1200, 2000, 1, 1, true, 1},   // 800 ahead: both in one call, one cancellation
        {1300, 0, 0, 0, false, 0},     // removed
    };
    TickWorld w;
    AIGroup& group = w.CommanderGroup(w.enemy, 2);
    for (const Call& c : calls) {
        SCOPED_TRACE(c.clock);
        w.rifle->controller = 0;
        w.enemy->controller = 2;  // a player's team is never cancelled here
        w.Defend(w.rifle);
        w.Defend(w.enemy);
        w.services.released.clear();
        group.replanRequest = 0;
        w.Tick(c.clock, c.end, 1, 0);
        EXPECT_EQ(IsEndPhaseNear(), c.latch3000);
        EXPECT_EQ(CommandLayer().latchB, c.latch1200);
        EXPECT_EQ(group.replanRequest != 0, c.flagged);
        EXPECT_EQ(w.rifle->currentOrder == nullptr, c.cancelled == 1);
        EXPECT_NE(w.enemy->currentOrder, nullptr);
    }
}

// The support rolls: only in the first call of a period, the mortar's roll
// only when the air strike was not called, the artillery's own roll. The
// commander (side 1) finds no target for any call (no team of side 0 is
// placed), so a call draws nothing and shows as its readiness cleared and
// its stamp set to the period; the bridge demolition plan of a weak side
// after the first contact draws its one roll after the support rolls.
TEST(CommandTickTest, SupportCallsOncePerPeriodWithTheirDraws) {
    TickWorld w;
    BattleAI& ai = CurrentBattleAI();
    ai.aiSide = 1;
    ai.sides[1].baseStance = 4;
    CommandLayer().firstContact = true;
    auto ready = [&ai] {
        ai.airReady = 1;
        ai.mortarReady = 1;
        ai.artilleryReady = 1;
        ai.demolitionReady = 1;
        ai.airStamp = ai.mortarStamp = ai.artilleryStamp = -1;
    };
    auto called = [](uint8_t readyNow, int16_t stamp, int period) { return readyNow == 0 && stamp == period; };
    int airCalls = 0, mortarCalls = 0, artilleryCalls = 0;
    for (int seed = 1; seed <= 60; ++seed) {
        SetRandomSeed(seed);
        const int first = RandomNumber() % 100;
        const int second = RandomNumber() % 100;
        const int third = RandomNumber() % 100;
        const bool air = first < 10;
        const bool mortar = !air && second < 10;
        const bool artillery = (air ? second : third) < 50;
        ready();
        SetRandomSeed(seed);
        const uint64_t draws = GameRandomDrawCount();
        w.Tick(100 * seed, 0, 1, 0);  // a new period
        // The support rolls, then the demolition plan's roll.
        EXPECT_EQ(GameRandomDrawCount() - draws, (air ? 2u : 3u) + 1u) << seed;
        EXPECT_EQ(called(ai.airReady, ai.airStamp, seed), air) << seed;
        EXPECT_EQ(called(ai.mortarReady, ai.mortarStamp, seed), mortar) << seed;
        EXPECT_EQ(called(ai.artilleryReady, ai.artilleryStamp, seed), artillery) << seed;
        airCalls += air;
        mortarCalls += mortar;
        artilleryCalls += artillery;
        // The same period again: no roll, no call.
        ready();
        const uint64_t again = GameRandomDrawCount();
        w.Tick(100 * seed + 50, 0, 1, 0);
        EXPECT_EQ(GameRandomDrawCount(), again);
        EXPECT_EQ(ai.airReady + ai.mortarReady + ai.artilleryReady, 3) << seed;
    }
    // The seeds reach both branches of each call.
    EXPECT_GT(airCalls, 0);
    EXPECT_GT(mortarCalls, 0);
    EXPECT_GT(artilleryCalls, 0);
    EXPECT_LT(artilleryCalls, 60);
    // Only the mortar ready: one roll.
    ready();
    ai.airReady = 0;
    ai.artilleryReady = 0;
    ai.demolitionReady = 0;
    const uint64_t draws = GameRandomDrawCount();
    w.Tick(100000, 0, 1, 0);
    EXPECT_EQ(GameRandomDrawCount() - draws, 1u);
}

// The commander's step for the turn side steps its group once (the group
// takes phase 2), the turn passes and the steps end; the groups' missions
// were checked once, after the supervision walk.
TEST(CommandTickTest, CommanderStepFlipsTheTurnAndEndsTheSteps) {
    TickWorld w;
    AIGroup& group = w.CommanderGroup(w.tank, 9);
    CommandLayer().turnSide = 0;
    w.Tick(0, 0, 1, 3);
    EXPECT_EQ(group.phase, 2);
    EXPECT_EQ(CommandLayer().turnSide, 1);
    EXPECT_EQ(gMissionChecks, 1);  // after the supervision walk
}

// (the group's phase) -> the turn side after the step: with no work for the
// commander and no team awaiting an order the turn stays; the same group in
// a phase above 8 gives the commander work and the turn passes.
TEST(CommandTickTest, NoWorkAndNoTeamAwaitingKeepsTheTurn) {
    for (int phase : {2, 9}) {
        SCOPED_TRACE(phase);
        TickWorld w;
        for (CommandTeam* t : CommandTeamsOf().real) SetCommandTeamAvailable(t, 0);
        AIGroup& group = w.CommanderGroup(w.enemy, phase);
        CommandLayer().turnSide = 1;
        w.Tick(0, 0, 1, 1);
        EXPECT_EQ(group.phase, 2);
        EXPECT_EQ(group.replanRequest, 0);
        EXPECT_EQ(CommandLayer().turnSide, phase == 2 ? 1 : 0);
    }
}

TEST(CommandTickTest, LessonNeverStepsTheCommanderButStartsIdleTeams) {
    TickWorld w;
    AIGroup& group = w.CommanderGroup(w.tank, 9);  // work the commander would step
    for (CommandTeam* t : CommandTeamsOf().real) SetCommandTeamAvailable(t, 0);
    w.rifle->controller = 1;
    w.rifle->mobilityClass = 0;
    SetCommandTeamAvailable(w.rifle, 1);
    CommandLayer().turnSide = 0;
    w.Tick(0, 0, 4, 1);
    EXPECT_EQ(group.phase, 9);
    // The rifle squad got its default wait order and a step of it.
    ASSERT_NE(w.rifle->currentOrder, nullptr);
    EXPECT_EQ(w.rifle->currentOrder->type, 13);
    ASSERT_NE(w.rifle->queuedOrder, nullptr);
    EXPECT_EQ(w.rifle->queuedOrder->type, 13);
    EXPECT_TRUE(AsRecord(w.rifle->queuedOrder.get())->orderFlags & kOrderNew);
    EXPECT_EQ(CommandLayer().turnSide, 1);
}

TEST(CommandTickTest, RefreshOfTheFireMarksUsesTheStep) {
    TickWorld w;
    SetCommandTeamAvailable(w.rifle, 1);
    SetCellThreatRefreshFlag(true);
    w.Tick(0, 0, 1, 1);
    EXPECT_FALSE(CellThreatRefreshFlag());
    EXPECT_EQ(w.rifle->queuedOrder, nullptr);
    EXPECT_EQ(CommandLayer().turnSide, 0);
}

// Three computer teams of side 0 with plans: only the holder of the planning
// turn may start; the turn moves on when the holder has a chain.
TEST(CommandTickTest, PlanningTurnOneTeamPerSide) {
    TickWorld w;
    CommandTeam* third = w.MakeCommandTeam(0, 0, 1);
    (void)third;
    const std::vector<CommandTeam*> list = CommandTeamsOf().sideReal[0];
    ASSERT_EQ(list.size(), 3u);
    for (CommandTeam* t : list) {
        t->controller = 0;
        t->reporting = 0;
        SetCommandTeamAvailable(t, 1);
        SetCommandTeamCurrentOrder(t, MakeTeamPlanOrder(t));
        ASSERT_EQ(t->currentOrder->type, 8);
    }
    PassPlanningTurn(0);
    EXPECT_TRUE(list[0]->flagsC & kCmdPlanningTurn);
    EXPECT_FALSE(list[1]->flagsC & kCmdPlanningTurn);
    // The holder without a chain keeps it.
    PassPlanningTurn(0);
    EXPECT_TRUE(list[0]->flagsC & kCmdPlanningTurn);
    // The holder has a chain: the next eligible team takes it.
    SetChainHead(list[0], DefendOrder(list[0], 1, 0, 1));
    PassPlanningTurn(0);
    EXPECT_FALSE(list[0]->flagsC & kCmdPlanningTurn);
    EXPECT_TRUE(list[1]->flagsC & kCmdPlanningTurn);
    // PickIdleTeam skips (and marks handled) the plans without the turn.
    CommandLayer().turnSide = 0;
    for (CommandTeam* t : list) SetCommandTeamHandledFlag(t, 0);
    EXPECT_EQ(PickIdleTeam(), list[1]);
    EXPECT_TRUE(list[0]->flagsC & kCmdHandled);
    EXPECT_FALSE(list[2]->flagsC & kCmdHandled);
    EXPECT_EQ(CommandLayer().turnSide, 1);
    // The last holder: after it the turn wraps to the first eligible team.
    SetChainHead(list[1], DefendOrder(list[1], 1, 0, 1));
    SetCommandTeamHandledFlag(list[2], 1);
    PassPlanningTurn(0);
    EXPECT_TRUE(list[2]->flagsC & kCmdPlanningTurn);
    PassPlanningTurn(0);  // list[2] is handled: back to the first eligible
    EXPECT_TRUE(list[0]->flagsC & kCmdPlanningTurn);
}

TEST(CommandTickTest, PickIdleTeamWithNoneLeftResetsHandledAndAvailability) {
    TickWorld w;
    CommandLayer().turnSide = 0;
    w.rifle->controller = 0;
    w.rifle->reporting = 0;
    w.tank->controller = 0;
    w.tank->reporting = 0;
    SetCommandTeamHandledFlag(w.rifle, 1);
    SetCommandTeamHandledFlag(w.tank, 1);
    SetCommandTeamAvailable(w.rifle, 1);
    SetCommandTeamAvailable(w.tank, 1);
    w.f.Team(0, 1).currentOrder.kind = 2;  // the tank's readiness code is 4
    EXPECT_EQ(PickIdleTeam(), nullptr);
    EXPECT_EQ(CommandLayer().turnSide, 1);
    EXPECT_FALSE(w.rifle->flagsC & kCmdHandled);
    EXPECT_FALSE(w.tank->flagsC & kCmdHandled);
    EXPECT_TRUE(w.rifle->flagsC & kCmdAvailable);
    EXPECT_FALSE(w.tank->flagsC & kCmdAvailable);
}

// (initiative option, experience, periods since the last check) -> taken,
// draws made (the dice roll is two draws, then one for the next check). A
// team that takes the initiative has its player's order cancelled, and that
// release clears the initiative bit again: the controller 0 is what stays.
TEST(CommandTickTest, InitiativeOfAnIdlePlayerTeam) {
    struct Case {
        int option, experience, age;
        bool taken;
        int draws;
    };
    const Case cases[] = {
        {1, 512, 100, false, 0},  // the option on: never
        {0, 512, 30, false, 0},   // age not above the delay of 30
        {0, 512, 31, true, 3},    // beats every roll (1..511)
        {0, 0, 31, false, 3},     // never beats a roll
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age * 10 + c.option);
        TickWorld w;
        GameState* gs = GameStateHolder::Current();
        ASSERT_NE(gs, nullptr);
        gs->campaign.params.options.initiative[0] = static_cast<uint8_t>(c.option);
        w.rifle->controller = 2;
        w.rifle->initiativeDelay = 30;
        w.rifle->flagsC &= ~kCmdInitiativeTaken;
        BattleTeam& bt = w.f.Team(0, 0);
        bt.averageExperience = static_cast<int16_t>(c.experience);
        bt.commandInForce = bt.ownCommand;
        CommandLayer().commandPeriod = static_cast<int16_t>(10 + c.age);
        w.rifle->lastInitiativeCheck = 10;
        SetCommandTeamCurrentOrder(w.rifle, DefendOrder(w.rifle, 1, 0, 50));
        w.rifle->lastInitiativeCheck = 10;
        const uint64_t draws = GameRandomDrawCount();
        CheckTeamInitiative(w.rifle);
        EXPECT_EQ(static_cast<int>(GameRandomDrawCount() - draws), c.draws);
        EXPECT_FALSE(w.rifle->flagsC & kCmdInitiativeTaken);
        EXPECT_EQ(w.rifle->controller, c.taken ? 0 : 2);
        EXPECT_EQ(w.rifle->currentOrder == nullptr, c.taken);
        if (c.draws == 3) {
            EXPECT_GE(w.rifle->lastInitiativeCheck, 10 + c.age);
            EXPECT_LE(w.rifle->lastInitiativeCheck, 10 + c.age + 9);
        } else {
            EXPECT_EQ(w.rifle->lastInitiativeCheck, 10);
        }
    }
}

// The current order's type -> the type at the head of the chain started
// (-1 none) and the current order's type afterwards (-1 cancelled).
TEST(CommandTickTest, StartersByType) {
    struct Case {
        int current;
        bool target;
        int head, currentAfter;
    };
    const Case cases[] = {
        {4, false, 11, 4},   {5, false, 11, 5},   {6, true, 6, 6},     {6, false, -1, -1},
        {7, false, 7, 7},    {8, false, -1, 8},   {11, false, 11, 11}, {13, false, 13, 13},
        {14, true, 6, 14},   {14, false, 7, 14},  {0, false, -1, -1},  {1, false, -1, -1},
        {9, false, -1, -1},  {10, false, -1, -1}, {12, false, -1, -1}, {15, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        TickWorld w;
        auto o = NewCommandOrder(w.rifle, c.current);
        if (c.target) {
            o->targetTeam = w.enemy;
            o->targetSerial = w.enemy->serial;
        }
        w.rifle->currentOrder = std::move(o);  // placed directly: the setter refuses some types
        w.rifle->currentOrder->newOrderFlags = 0;
        CommandOrder* head = StartCurrentOrder(w.rifle);
        EXPECT_EQ(head != nullptr ? head->type : -1, c.head);
        EXPECT_EQ(w.rifle->queuedOrder.get(), head);
        EXPECT_EQ(w.rifle->currentOrder ? w.rifle->currentOrder->type : -1, c.currentAfter);
        if (head != nullptr) EXPECT_TRUE(w.rifle->flagsC & kCmdHandled);
    }
}

TEST(CommandTickTest, StartCurrentOrderLeavesATeamWithAChain) {
    TickWorld w;
    SetCommandTeamCurrentOrder(w.rifle, DefendOrder(w.rifle, 1, 0, 50));
    SetChainHead(w.rifle, DefendOrder(w.rifle, 1, 0, 1));
    CommandOrder* chain = w.rifle->queuedOrder.get();
    EXPECT_EQ(StartCurrentOrder(w.rifle), nullptr);
    EXPECT_EQ(w.rifle->queuedOrder.get(), chain);
    EXPECT_EQ(StartCurrentOrder(nullptr), nullptr);
}

// The refusal flag is the order's auto flag: a current order set through the
// setter has it cleared and starts whatever the team's readiness; one that
// carries it is refused while the readiness code is 1 or 4.
TEST(CommandTickTest, AnAutoCurrentOrderIsRefusedWhileTheTeamIsNotReady) {
    {
        TickWorld w;
        w.f.Team(0, 0).currentOrder.kind = 2;  // readiness 4
        SetCommandTeamCurrentOrder(w.rifle, DefendOrder(w.rifle, 1, 0, 50));
        EXPECT_NE(StartCurrentOrder(w.rifle), nullptr);
    }
    {
        TickWorld w;
        w.f.Team(0, 0).currentOrder.kind = 2;
        SetCommandTeamCurrentOrder(w.rifle, DefendOrder(w.rifle, 1, 0, 50));
        w.rifle->currentOrder->newOrderFlags = 1;
        EXPECT_EQ(StartCurrentOrder(w.rifle), nullptr);
        EXPECT_EQ(w.rifle->currentOrder, nullptr);
        EXPECT_EQ(w.rifle->queuedOrder, nullptr);
        EXPECT_TRUE(w.rifle->flagsC & kCmdHandled);
    }
}

// (controller, mobility class, command period) -> the default order's type,
// duration and facing-given bit.
TEST(CommandTickTest, DefaultOrders) {
    struct Case {
        int controller, mobility, period;
        int type, duration;
    };
    const Case cases[] = {
        {1, 0, 1, 13, 1000}, {1, 0, 2, 11, 1000}, {1, 1, 0, 11, 1000}, {0, 0, 0, 8, 18}, {2, 0, 0, 8, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.period);
        TickWorld w;
        w.rifle->controller = c.controller;
        w.rifle->mobilityClass = static_cast<int8_t>(c.mobility);
        CommandLayer().commandPeriod = static_cast<int16_t>(c.period);
        auto o = MakeDefaultOrder(w.rifle);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->type, c.type);
        EXPECT_EQ(o->duration, c.duration);
        EXPECT_EQ(o->goal.tileIndex, w.rifle->position.tileIndex);
        EXPECT_FALSE(o->orderFlags & kOrderFacingGiven);
    }
    TickWorld w;
    w.tank->controller = 0;
    EXPECT_EQ(MakeDefaultOrder(w.tank)->duration, 12);  // class 8
}

// A computer team with no order: the tick gives it a plan and runs the
// plan's first stage (the plan record made).
TEST(CommandTickTest, AComputerTeamStartsAPlan) {
    TickWorld w;
    for (CommandTeam* t : CommandTeamsOf().real) SetCommandTeamAvailable(t, 0);
    w.enemy->controller = 0;
    w.enemy->reporting = 0;
    SetCommandTeamAvailable(w.enemy, 1);
    CommandLayer().turnSide = 1;
    w.Tick(0, 0, 1, 1);  // the planning turn is taken, the plan made and its first stage run
    ASSERT_NE(w.enemy->currentOrder, nullptr);
    EXPECT_EQ(w.enemy->currentOrder->type, 8);
    EXPECT_EQ(AsRecord(w.enemy->currentOrder.get())->planStage, 1);
    EXPECT_EQ(AsRecord(w.enemy->currentOrder.get())->duration, 18);
    EXPECT_EQ(w.enemy->queuedOrder, nullptr);
    EXPECT_NE(w.enemy->teamPlan, nullptr);  // the plan's route record
}

// The first two steps of the initiative check: an engaging player's team is
// stamped with the period and draws nothing; the other stops leave the last
// check as it was and draw nothing. (engage head, current type, taken,
// command in force above its own, class) -> stamped.
TEST(CommandTickTest, InitiativeChecksThatStopBeforeTheRoll) {
    struct Case {
        int head, current;
        bool taken, commandAbove;
        int commandClass;
        bool stamped;
    };
    const Case cases[] = {
        {6, 11, false, false, 1, true},  {7, 11, false, false, 1, true},  {-1, 2, false, false, 1, false},
        {-1, 14, false, false, 1, false}, {-1, 11, true, false, 1, false}, {-1, 11, false, true, 1, false},
        {-1, 11, false, false, 17, false}, {6, 11, false, false, 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.head << " " << c.current << " " << c.taken << c.commandAbove << " "
                                        << c.commandClass);
        TickWorld w;
        GameStateHolder::Current()->campaign.params.options.initiative[0] = 0;
        SetCommandTeamClass(w.rifle, c.commandClass);
        w.rifle->controller = 2;
        w.rifle->initiativeDelay = 30;
        BattleTeam& bt = w.f.Team(0, 0);
        bt.averageExperience = 512;
        bt.commandInForce = static_cast<int16_t>(bt.ownCommand + (c.commandAbove ? 1 : 0));
        CommandLayer().commandPeriod = 100;
        if (c.current == 11) SetCommandTeamCurrentOrder(w.rifle, DefendOrder(w.rifle, 1, 0, 50));
        else w.rifle->currentOrder = NewCommandOrder(w.rifle, c.current);
        if (c.head == 6) SetChainHead(w.rifle, EngageTeamOrder(w.rifle, w.enemy));
        if (c.head == 7) SetChainHead(w.rifle, EngagePositionOrder(w.rifle, w.enemy->position, 0));
        if (c.taken) w.rifle->flagsC |= kCmdInitiativeTaken;
        w.rifle->lastInitiativeCheck = 10;
        const uint64_t draws = GameRandomDrawCount();
        CheckTeamInitiative(w.rifle);
        EXPECT_EQ(GameRandomDrawCount() - draws, 0u);
        EXPECT_EQ(w.rifle->lastInitiativeCheck, c.stamped ? 100 : 10);
        EXPECT_EQ(w.rifle->controller, 2);
    }
}

// The roll comes first (the dice, two draws), then the draw for the next
// check: with seed 11 the next check is the period plus the third draw mod 10.
TEST(CommandTickTest, InitiativeRollThenNextCheck) {
    SetRandomSeed(11);
    const int roll = COM_RollDice();
    const int later = RandomNumber() % 10;
    for (int experience : {roll, roll + 1}) {
        SCOPED_TRACE(experience);
        TickWorld w;
        GameStateHolder::Current()->campaign.params.options.initiative[0] = 0;
        w.rifle->controller = 2;
        w.rifle->initiativeDelay = 30;
        BattleTeam& bt = w.f.Team(0, 0);
        bt.averageExperience = static_cast<int16_t>(experience);
        bt.commandInForce = bt.ownCommand;
        CommandLayer().commandPeriod = 41;
        SetCommandTeamCurrentOrder(w.rifle, DefendOrder(w.rifle, 1, 0, 50));
        w.rifle->lastInitiativeCheck = 10;
        SetRandomSeed(11);
        CheckTeamInitiative(w.rifle);
        EXPECT_EQ(w.rifle->lastInitiativeCheck, 41 + later);
        // Taken only when the experience is above the roll.
        EXPECT_EQ(w.rifle->controller, experience > roll ? 0 : 2);
    }
}
