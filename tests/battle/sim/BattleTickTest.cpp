// The battle tick: its cadences (status pass every 10 clock units, command
// layer at 101, 202, 303), the end time under the sudden-death options, the
// result's priority, a scheduled end, the unit slice (overshoot carried, a
// crewman's body slot never run, a team past the soldier count still
// handled) and the order binding's route copy. Which FIRE actions resolve at
// their start is ActionsTest's.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../BattleFixture.h"
#include "battle/sim/BattleOutcome.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/SimHooks.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamRules.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"

using namespace battletest;

namespace {

struct CountingHooks : SimOrderHooks {
    std::vector<int32_t> commandLayer;
    std::vector<int> teamAI;  // side * 1000 + team
    std::vector<int> finished;
    void UpdateCommandLayer(GameState*) override { commandLayer.push_back(CurrentBattleUnits().battle.clock); }
    bool RunTeamAI(BattleTeam& team) override {
        teamAI.push_back(team.side * 1000 + team.id);
        return false;
    }
    void FinishCommandOrderIfDone(BattleTeam& team) override { finished.push_back(team.side * 1000 + team.id); }
};

struct BattleTickTest : ::testing::Test {
    BattleFixture f;
    CountingHooks hooks;
    GameState* gs = nullptr;

    void SetUp() override {
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        f.Place(0, 0, 2 * 12 + 2);
        f.Place(1, 0, 9 * 12 + 9);
        gs = GameStateHolder::Current();
        InstallSimOrderHooks(&hooks);
        // The first call only initialises.
        SetFirstCallFlag(true);
        BattleTick(gs, 0);
        SetFirstCallFlag(false);
        SetPreBattleFlag(false);
        f.units.battle.battlePhase = true;
    }
    void TearDown() override { InstallSimOrderHooks(nullptr); }

    GameOptionBlock& Options() { return gs->campaign.params.options; }
    BattleTickState& Tick() { return f.state.tick; }
    int32_t Clock() { return f.units.battle.clock; }
    void RunTo(int32_t clock) {
        while (Clock() < clock) BattleTick(gs, FullPassBudget());
    }
};

TEST_F(BattleTickTest, CadencesOfTheStatusPassAndTheCommandLayer) {
    std::vector<int32_t> statusPasses;
    while (Clock() < 320) {
        const int32_t last = Tick().lastStatusPass;
        BattleTick(gs, FullPassBudget());
        if (Tick().lastStatusPass != last) statusPasses.push_back(Tick().lastStatusPass);
    }
    EXPECT_EQ(hooks.commandLayer, (std::vector<int32_t>{101, 202, 303}));
    ASSERT_EQ(statusPasses.size(), 32u);
    EXPECT_EQ(statusPasses[0], 10);
    EXPECT_EQ(statusPasses[1], 20);
    EXPECT_EQ(statusPasses[31], 320);
    EXPECT_EQ(gs->battleStatus, kResultRunning);
}

TEST_F(BattleTickTest, TheClockStepsOncePerTickAndNotWithoutAStep) {
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(Clock(), 1);
    f.state.clockStep = 0;
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(Clock(), 1);
    EXPECT_EQ(Tick().sliceOffset, 0);
}

// The end time when a side loses its hold (its current points 0).
TEST_F(BattleTickTest, SuddenDeathEndTimes) {
    struct Case {
        bool timer, suddenDeath, warn;
        int32_t timerValue, lossAt, expectedEnd, expectedStatus;
    };
    const Case cases[] = {
        // warned: clock + 1200, once (the loss is seen in the tick that steps to 501)
        {false, true, true, 0, 500, 1701, kResultHoldLost},
        // warned, capped at TimerVal: 2501 + 1200 is past 3000; TimerVal reached gives 7
        {true, true, true, 3000, 2500, 3000, kResultTimeLimit},
        // not warned: the same tick
        {false, true, false, 0, 300, 301, kResultHoldLost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lossAt);
        f.units.battle.clock = 0;
        gs->battleStatus = 1;
        Options().endTimer = c.timer;
        Options().endSuddenDeath = c.suddenDeath;
        Options().endSuddenDeathWarn = c.warn;
        Options().timerValue = c.timerValue;
        Tick() = BattleTickState{};
        Tick().firstCall = 1;
        BattleTick(gs, 0);
        Tick().firstCall = 0;
        gs->campaign.statsA[0].currentPoints = 10;
        gs->campaign.statsA[1].currentPoints = 10;
        f.units.battle.clock = c.lossAt;
        Tick().lastStatusPass = c.lossAt;  // keep the status pass out of it
        Tick().lastCommandUpdate = c.lossAt;
        gs->campaign.statsA[1].currentPoints = 0;
        BattleTick(gs, FullPassBudget());
        EXPECT_EQ(Tick().endTime, c.expectedEnd);
        EXPECT_EQ(Tick().endArmed, 1);
        while (gs->battleStatus == kResultRunning && Clock() < c.expectedEnd + 5) {
            Tick().lastStatusPass = Clock();
            BattleTick(gs, FullPassBudget());
        }
        EXPECT_EQ(Clock(), c.expectedEnd);
        EXPECT_EQ(gs->battleStatus, c.expectedStatus);
    }
}

TEST_F(BattleTickTest, RegainingALocationDisarmsTheEnd) {
    Options().endTimer = 1;
    Options().timerValue = 6000;
    Options().endSuddenDeath = 1;
    Options().endSuddenDeathWarn = 1;
    gs->campaign.statsA[0].currentPoints = 10;
    gs->campaign.statsA[1].currentPoints = 0;
    f.units.battle.clock = 100;
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(Tick().endTime, 1301);
    gs->campaign.statsA[1].currentPoints = 5;
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(Tick().endArmed, 0);
    EXPECT_EQ(Tick().endTime, 6000);
}

TEST_F(BattleTickTest, ResultPriority) {
    gs->campaign.statsA[0].currentPoints = 10;
    gs->campaign.statsA[1].currentPoints = 10;
    // Both requests beat an end time reached.
    Options().endTimer = 1;
    Options().timerValue = 5;
    RunTo(4);
    gs->endRequest[0] = gs->endRequest[1] = 1;
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(gs->battleStatus, kResultAgreed);
    gs->endRequest[1] = 0;
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(gs->battleStatus, kResultTimeLimit);
    // Morale: both below half beats one below a third.
    Options().endTimer = 0;
    Tick().endTime = 0;
    Options().endMorale = 1;
    Tick().moraleHalf[0] = Tick().moraleHalf[1] = 100;
    Tick().moraleThird[0] = Tick().moraleThird[1] = 66;
    f.units.sides[0].moraleBaseline = 50;
    f.units.sides[1].moraleBaseline = 99;
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(gs->battleStatus, kResultBothBroken);
    f.units.sides[1].moraleBaseline = 100;
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(gs->battleStatus, kResultSide0Broken);
    f.units.sides[0].moraleBaseline = 100;
    f.units.sides[1].moraleBaseline = 65;
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(gs->battleStatus, kResultSide1Broken);
}

TEST_F(BattleTickTest, AScheduledEndHoldsTheBattleUntilItsTime) {
    gs->campaign.statsA[0].currentPoints = 10;
    gs->campaign.statsA[1].currentPoints = 10;
    gCampaignRules.battleOutcomeFlag = 1;
    RunTo(500);
    EndBattleAfter(100, kResultDemolished0);
    EXPECT_EQ(Tick().endTime, 600);
    EndBattleAfter(10, kResultDemolished1);  // a second one changes nothing
    EXPECT_EQ(Tick().scheduledResult, kResultDemolished0);
    // A side wiped out meanwhile does not end it early.
    Tick().lastStatusPass = 100000;
    Tick().statusResult = kResultSide1Lost;
    RunTo(599);
    EXPECT_EQ(gs->battleStatus, kResultRunning);
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(Clock(), 600);
    EXPECT_EQ(gs->battleStatus, kResultDemolished0);
}

TEST_F(BattleTickTest, TheSlicePerformsActionsWithTheOvershootCarried) {
    BattleSoldier& s = f.Member(0, 0, 1);
    ActionSlot& a = s.slots[kBodySlot];
    a.code = SOL_ACT_REST;
    a.duration = 1;
    a.elapsed = 3;  // ends with an overshoot of 3 at the next step
    BattleTick(gs, FullPassBudget());
    // The least form rests for 10; the next action starts with elapsed 3 - 1.
    EXPECT_EQ(a.code, SOL_ACT_REST);
    EXPECT_EQ(a.duration, kRestDuration);
    EXPECT_EQ(a.elapsed, 2);
}

TEST_F(BattleTickTest, ATeamPastTheSoldierCountGetsItsAIAndStepProgress) {
    // More teams in use than soldiers: a record past every soldier index.
    SideUnits& side = f.units.sides[1];
    const int index = static_cast<int>(side.soldiers.size()) + 2;
    if (static_cast<int>(side.teams.size()) <= index) side.teams.resize(static_cast<size_t>(index) + 1);
    side.teamsInUse = static_cast<int16_t>(index + 1);
    BattleTeam& t = side.teams[static_cast<size_t>(index)];
    t.id = static_cast<int16_t>(index);
    t.side = 1;
    t.status = 0;
    t.data.teamType = kTRifleSquad;
    t.flags |= 0x800000;
    t.memberCount = 0;  // every (no) member has finished its step
    EXPECT_EQ(FullPassBudget(), index + 1);
    BattleTick(gs, FullPassBudget());
    EXPECT_NE(std::find(hooks.teamAI.begin(), hooks.teamAI.end(), 1000 + index), hooks.teamAI.end());
    EXPECT_NE(std::find(hooks.finished.begin(), hooks.finished.end(), 1000 + index), hooks.finished.end());
    EXPECT_EQ(t.flags & 0x800000, 0u);
    EXPECT_EQ(t.stepClock, Clock());
}

TEST_F(BattleTickTest, SideHasLostByPointsAndStatus) {
    gs->campaign.statsA[0].currentPoints = 0;
    gs->campaign.statsA[1].currentPoints = 5;
    struct Case {
        int status, side;
        bool ignorePoints, lost;
    };
    const Case cases[] = {
        {1, 0, false, true}, {1, 0, true, false}, {3, 0, false, false}, {5, 0, false, false},
        {2, 0, true, true},  {4, 0, true, true},  {1, 1, false, false}, {3, 1, true, true},
        {5, 1, true, true},  {2, 1, false, false}, {1, 2, false, false},
    };
    for (const Case& c : cases) {
        gs->battleStatus = static_cast<uint8_t>(c.status);
        EXPECT_EQ(SideHasLost(gs, c.side, c.ignorePoints), c.lost) << c.status << " " << c.side;
    }
}

// Order binding: a move order's planned route becomes the team's waypoints
// (0 the team's own place, an element 255 the team's element, the goal the
// last waypoint); an engage order of kind 4 on a team engaging (11) keeps
// the team's destination.
struct RouteHooks : CountingHooks {
    CommandOrder order;
    BoundCommandOrder bound;
    BattleTeam* team = nullptr;
    std::vector<Waypoint> route;
    bool pending = false;
    CommandOrder* NextNewCommandOrder() override {
        if (!pending) return nullptr;
        pending = false;
        return &order;
    }
    BattleTeam* BindCommandOrderToTeam(CommandOrder&) override { return team; }
    bool ReadCommandOrder(const CommandOrder&, const BattleTeam&, BoundCommandOrder* out) override {
        *out = bound;
        return true;
    }
    int CopyPlannedRoute(CommandTeam&, Waypoint* out, int max) override {
        const int n = std::min<int>(static_cast<int>(route.size()), max);
        for (int i = 0; i < n; ++i) out[i] = route[static_cast<size_t>(i)];
        return n;
    }
};

TEST_F(BattleTickTest, OrderBindingCopiesThePlannedRoute) {
    RouteHooks route;
    InstallSimOrderHooks(&route);
    BattleTeam& team = f.Team(0, 0);
    CreateCommandTeam(team.data.name, 0, nullptr, &team, 1, 0, 0);
    route.team = &team;
    const int16_t startTile = team.tile;
    const uint8_t startElement = team.element;
    auto waypoint = [](int tile, int element) {
        Waypoint w;
        w.tile = static_cast<int16_t>(tile);
        w.element = static_cast<uint8_t>(element);
        return w;
    };
    route.route = {waypoint(3 * 12 + 3, 3), waypoint(4 * 12 + 4, 255), waypoint(5 * 12 + 5, 7)};
    route.bound.kind = 10;
    route.bound.commandTeam = team.commandTeam;
    route.pending = true;
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(team.waypointCount, 3);
    EXPECT_EQ(team.waypoints[0].tile, startTile);
    EXPECT_EQ(team.waypoints[0].element, startElement);
    EXPECT_EQ(team.waypoints[1].element, 3);
    EXPECT_EQ(team.waypoints[2].tile, 4 * 12 + 4);
    EXPECT_EQ(team.waypoints[2].element, startElement);  // 255 became the team's element
    EXPECT_EQ(team.currentOrder.kind, 10);
    EXPECT_EQ(team.currentOrder.tile, 5 * 12 + 5);        // the goal is the last waypoint
    EXPECT_EQ(team.currentOrder.element, 7);

    // Kind 4 while the current order is 11: the goal is the team's destination; no waypoints.
    team.currentOrder.kind = 11;
    team.destTile = 7 * 12 + 2;
    team.destElement = 4;
    route.bound = BoundCommandOrder{};
    route.bound.kind = 4;
    route.bound.goalTile = 1;
    route.bound.goalElement = 1;
    route.pending = true;
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(team.waypointCount, 0);
    EXPECT_EQ(team.currentOrder.tile, 7 * 12 + 2);
    EXPECT_EQ(team.currentOrder.element, 4);
    InstallSimOrderHooks(&hooks);
    FreeAllCommandTeams();
}

// The slice never performs nor chooses a vehicle crewman's body slot.
struct ChoiceHooks : SimOrderHooks {
    int chosen[2] = {0, 0};
    void ChooseNextAction(BattleSoldier& soldier, int slot) override {
        ++chosen[slot];
        SimOrderHooks::ChooseNextAction(soldier, slot);
    }
};

TEST(BattleTickSlice, AVehicleCrewmansBodySlotIsNeverRun) {
    BattleFixture f;
    f.AddTeam(0, kTTank);
    f.AddTeam(1, kTRifleSquad);
    f.Build();
    f.Place(0, 0, 2 * 12 + 2);
    f.Place(1, 0, 9 * 12 + 9);
    GameState* gs = GameStateHolder::Current();
    SetFirstCallFlag(true);
    BattleTick(gs, 0);
    SetFirstCallFlag(false);
    SetPreBattleFlag(false);
    ChoiceHooks choices;
    InstallSimOrderHooks(&choices);
    BattleSoldier& crewman = f.Member(0, 0, 0);
    crewman.slots[kBodySlot] = ActionSlot{};
    crewman.slots[kBodySlot].code = SOL_ACT_REST;
    crewman.slots[kBodySlot].duration = 1;
    crewman.slots[kWeaponActionSlot].code = SOL_ACT_REST;
    crewman.slots[kWeaponActionSlot].duration = 1;
    crewman.slots[kWeaponActionSlot].elapsed = 1;  // due: 1 + 1 - 1 > 0
    crewman.slots[kBodySlot].elapsed = 1;          // would be due too
    BattleTick(gs, FullPassBudget());
    EXPECT_EQ(crewman.slots[kBodySlot].elapsed, 1);   // not stepped
    EXPECT_EQ(crewman.slots[kBodySlot].code, SOL_ACT_REST);
    EXPECT_EQ(crewman.slots[kBodySlot].duration, 1);
    EXPECT_EQ(crewman.slots[kWeaponActionSlot].duration, kRestDuration);  // chosen anew
    InstallSimOrderHooks(nullptr);
}

}  // namespace

// The lesson repeat time: once the clock reaches it the tick completes the
// lesson's step, once, and clears it; outside a lesson it is left alone.
TEST_F(BattleTickTest, TheLessonRepeatTimeCompletesTheStepOnce) {
    struct LessonView : BattleViewHooks {
        std::vector<int32_t> completed;
        void CompleteLessonStep() override { completed.push_back(CurrentBattleUnits().battle.clock); }
    };
    for (int gameKind : {4, 1}) {
        LessonView view;
        InstallBattleViewHooks(&view);
        f.state.gameKind = gameKind;
        const int32_t start = Clock();
        gs->battle.tickValue = start + 50;
        RunTo(start + 49);
        EXPECT_TRUE(view.completed.empty()) << gameKind;
        RunTo(start + 60);
        EXPECT_EQ(view.completed, gameKind == 4 ? std::vector<int32_t>{start + 50} : std::vector<int32_t>{}) << gameKind;
        EXPECT_EQ(gs->battle.tickValue, gameKind == 4 ? 0 : start + 50) << gameKind;
        InstallBattleViewHooks(nullptr);
    }
}

// A lesson's mortar barrage: its step is complete 50 tenths after its rounds
// fly (the lesson's four rounds are one salvo, 61 tenths after the salvo
// stamp the request sets 150 ahead), not at the request, whose rounds are
// then still 21 seconds away.
TEST_F(BattleTickTest, ALessonsBarrageCompletesTheStepFiftyTenthsAfterItsSalvo) {
    struct LessonView : BattleViewHooks {
        std::vector<int32_t> completed;
        void CompleteLessonStep() override { completed.push_back(CurrentBattleUnits().battle.clock); }
    } view;
    InstallBattleViewHooks(&view);
    f.state.gameKind = 4;
    RunTo(20);
    BattleSupportState& s = gs->battle.support;
    s.f[0] = 1;  // the mortars have arrived
    s.h[0] = -1;
    s.n[0] = 4;
    EXPECT_EQ(RequestMortarBarrage(0, 130, 70), 170);
    EXPECT_EQ(gs->battle.tickValue, 0);
    int32_t salvo = -1;
    while (Clock() < 400 && salvo < 0) {
        BattleTick(gs, FullPassBudget());
        if (s.n[0] == 0) salvo = Clock();
    }
    EXPECT_EQ(salvo, 231);
    EXPECT_EQ(s.h[0], -1);  // one salvo spent the four rounds
    EXPECT_EQ(gs->battle.tickValue, 281);
    EXPECT_TRUE(view.completed.empty());
    RunTo(300);
    EXPECT_EQ(view.completed, std::vector<int32_t>{281});
    InstallBattleViewHooks(nullptr);
}
