// The battle session: requests deferred during a step and their replay order,
// their drop after a result, the computer side's answer to an end request,
// withdrawing a request, the pass on the platform clock (due times as signed
// differences, a host whose joiner lags runs the order nodes but no tick),
// the teardown's next screen, and the clock popup's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/SimHooks.h"
#include "state/CampaignHooks.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/Settings.h"
#include "platform/clock.h"
#include "rules/BattleFrameClock.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

// Order nodes and the command tick that raise requests, and a computer side
// whose answer the test chooses.
struct RequestHooks : SimOrderHooks {
    std::vector<std::string> log;
    bool wantsEnd = false;
    std::function<void()> inCommandTick;
    int orderNodes = 0;
    void ExecuteOrderNodes() override { ++orderNodes; }
    void CommandTick() override {
        if (inCommandTick) inCommandTick();
    }
    bool WantsBattleEnd(int) override { return wantsEnd; }
};

struct RecordingView : BattleViewHooks {
    std::vector<std::string> log;
    std::vector<int> screens;
    void LogNotice(int nameId, int textId) override {
        log.push_back(std::to_string(nameId) + " " + std::to_string(textId));
    }
    void PlayCue(int cue, int side) override { log.push_back("cue " + std::to_string(cue) + " " + std::to_string(side)); }
    void SwitchScreen(int mode) override { screens.push_back(mode); }
    std::vector<int> failures;
    void ReportConclusionFailure(int code) override { failures.push_back(code); }
    std::vector<std::string> teardown;
    void FreeBattleView() override { teardown.push_back("free view"); }
    void CloseLessonScript() override { teardown.push_back("close lesson"); }
    void RestoreLessonOptions() override { teardown.push_back("restore lesson"); }
};

struct LaggingNet : BattleNetHooks {
    int pump = 1;
    bool IsNetworkHost() override { return true; }
    int Pump() override { return pump; }
};

struct BattleSessionTest : ::testing::Test {
    BattleFixture f;
    RequestHooks hooks;
    RecordingView view;
    GameState* gs = nullptr;
    uint32_t now = 5000;

    void SetUp() override {
        // The settings at their defaults whatever an earlier test in the
        // process left: the game speed paces the passes.
        ResetSettingsForTests();
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        f.Place(0, 0, 2 * 12 + 2);
        f.Place(1, 0, 9 * 12 + 9);
        gs = GameStateHolder::Current();
        gs->campaign.statsA[0].currentPoints = gs->campaign.statsA[1].currentPoints = 10;
        gs->battleStatus = kResultRunning;
        InstallSimOrderHooks(&hooks);
        InstallBattleViewHooks(&view);
        SetPlatformClockOverride([this] { return now; });
        SetPreBattleFlag(false);
        f.units.battle.battlePhase = true;
        BattleSession& s = f.state.session;
        s.inBattle = 1;
        s.clockRunning = 1;
        s.frameClock = std::make_unique<BattleFrameClock>(0, 10);
        s.frameClock->nextDue = now;
    }
    void TearDown() override {
        InstallSimOrderHooks(nullptr);
        InstallBattleViewHooks(nullptr);
        InstallBattleNetHooks(nullptr);
        SetPlatformClockOverride({});
    }
    BattleSession& Session() { return f.state.session; }
    bool Pass() {
        const bool ran = RunBattlePass(gs);
        now += 100;
        return ran;
    }
};

TEST_F(BattleSessionTest, RequestsRaisedInAStepTakeEffectAtTheEndOfThePass) {
    hooks.inCommandTick = [&] {
        EXPECT_TRUE(SurrenderSide(1));
        EXPECT_TRUE(RequestEndBattle(0));
        EXPECT_EQ(gs->battleStatus, kResultRunning);  // nothing inside the step
        EXPECT_FALSE(IsBattleOver());
    };
    ASSERT_TRUE(Pass());
    EXPECT_EQ(f.units.battle.clock, 1);  // the tick ran
    // The flight replays first; the end request after it is dropped: the
    // battle is over with a result.
    EXPECT_TRUE(IsBattleOver());
    EXPECT_EQ(gs->battleStatus, kResultSide1Fled);
    EXPECT_EQ(Session().deferredFlee[1], 0);
    EXPECT_EQ(Session().deferredEnd[0], 0);  // dropped and cleared
    EXPECT_TRUE(view.log.empty());
}

TEST_F(BattleSessionTest, AcceptStopsTheReplay) {
    hooks.inCommandTick = [&] {
        AcceptEndBattle();
        SurrenderSide(0);
    };
    Pass();
    EXPECT_EQ(gs->battleStatus, kResultAgreed);
    EXPECT_EQ(Session().deferredAccept, 0);
    EXPECT_EQ(Session().deferredFlee[0], 1);  // not replayed
}

TEST_F(BattleSessionTest, TheComputerSideAnswersAnEndRequest) {
    // It refuses: side 0's request stands, side 1's is missing (state 2).
    hooks.wantsEnd = false;
    EXPECT_TRUE(RequestEndBattle(0));
    EXPECT_FALSE(IsBattleOver());
    EXPECT_EQ(gs->endRequest[0], 1);
    EXPECT_EQ(gs->endRequest[1], 0);
    EXPECT_EQ(view.log, (std::vector<std::string>{"19406 19409"}));
    // Asking again withdraws it (state 3, 19412 with 19411).
    EXPECT_TRUE(RequestEndBattle(0));
    EXPECT_EQ(gs->endRequest[0], 0);
    EXPECT_EQ(view.log.back(), "19411 19412");
    // With the opponent-accepts-end option it always agrees.
    Session().opponentAcceptsEnd = 1;
    EXPECT_TRUE(RequestEndBattle(0));
    EXPECT_TRUE(IsBattleOver());
    EXPECT_EQ(gs->battleStatus, kResultAgreed);
    // A bad side is refused.
    EXPECT_FALSE(RequestEndBattle(2));
    EXPECT_FALSE(SurrenderSide(-1));
}

TEST_F(BattleSessionTest, TheOtherSidesRequestStartsTheReminder) {
    hooks.wantsEnd = false;
    RequestEndBattle(1);  // side 1 is not the local side: state 1, cue 81, reminder
    EXPECT_EQ(view.log, (std::vector<std::string>{"19405 19408", "cue 81 0"}));
    ASSERT_TRUE(Session().reminder.has_value());
    TickEndRequestReminder(now + 119999);
    EXPECT_EQ(view.log.size(), 2u);
    TickEndRequestReminder(now + 120000);
    EXPECT_EQ(view.log.size(), 4u);
    EXPECT_EQ(view.log[2], "19405 19408");
    RequestEndBattle(1);  // withdrawn: cue 92, the reminder freed
    EXPECT_EQ(view.log.back(), "cue 92 0");
    EXPECT_FALSE(Session().reminder.has_value());
}

TEST_F(BattleSessionTest, APassRunsOnlyWhenDueOnAWrappingClock) {
    now = 0xFFFFFFC0u;  // 64 ms before the counter wraps
    Session().frameClock->nextDue = now;
    ASSERT_TRUE(RunBattlePass(gs));
    EXPECT_EQ(f.units.battle.clock, 1);
    EXPECT_EQ(Session().frameClock->nextDue, 0x00000024u);  // wrapped
    now += 50;  // still 50 ms early, across the wrap
    EXPECT_FALSE(RunBattlePass(gs));
    now = 0x24;
    EXPECT_TRUE(RunBattlePass(gs));
    EXPECT_EQ(f.units.battle.clock, 2);
    EXPECT_EQ(Session().passCounter, 2u);
}

TEST_F(BattleSessionTest, AHostWithALaggingJoinerRunsOrderNodesButNoTick) {
    LaggingNet net;
    net.pump = 0;
    InstallBattleNetHooks(&net);
    Pass();
    EXPECT_EQ(hooks.orderNodes, 1);
    EXPECT_EQ(f.units.battle.clock, 0);
    net.pump = 1;
    Pass();
    EXPECT_EQ(hooks.orderNodes, 2);
    EXPECT_EQ(f.units.battle.clock, 1);
}

TEST_F(BattleSessionTest, TeardownChoosesTheNextScreen) {
    struct Case {
        int gameKind;
        bool abandoned, lobby, network;
        int screen;
    };
    const Case cases[] = {
        {1, true, false, false, 8},   // aborted single play: game setup
        {1, true, false, true, 6},    // aborted network game: lobby
        {1, true, true, false, 6},    // the peer left: lobby
        {4, false, false, false, 8},  // a lesson, whatever the result
    };
    for (const Case& c : cases) {
        view.screens.clear();
        f.state.gameKind = c.gameKind;
        f.units.battle.networkGame = c.network;
        Session().inBattle = 1;
        Session().abandoned = c.abandoned ? 1 : 0;
        Session().returnToLobby = c.lobby ? 1 : 0;
        EndBattle();
        EXPECT_EQ(view.screens, std::vector<int>{c.screen}) << c.gameKind << c.abandoned << c.lobby << c.network;
        EXPECT_FALSE(IsInBattle());
        EXPECT_EQ(Session().returnToLobby, 0);
        EXPECT_EQ(GetBattleFrameClock(), nullptr);
    }
    f.units.battle.networkGame = false;
}

// The lesson's arrows are objects of the view's pools: its script is closed
// (the arrows released) while the pools still stand, and its options come
// back afterwards.
TEST_F(BattleSessionTest, ALessonsTeardownClosesItsScriptBeforeTheViewGoes) {
    f.state.gameKind = 4;
    Session().inBattle = 1;
    Session().abandoned = 1;
    EndBattle();
    EXPECT_EQ(view.teardown, (std::vector<std::string>{"close lesson", "free view", "restore lesson"}));
    EXPECT_EQ(view.screens, std::vector<int>{8});
    view.teardown.clear();
    f.state.gameKind = 1;
    Session().inBattle = 1;
    EndBattle();
    EXPECT_EQ(view.teardown, std::vector<std::string>{"free view"});
}

TEST_F(BattleSessionTest, AConclusionThatFailsIsReportedToThePlayer) {
    // The fixture's sides have no battle groups, so the write-back cannot
    // find their rosters: the conclusion fails with the write-back's code
    // (nothing is saved), the player is told and the debriefing follows.
    f.state.gameKind = 2;
    gs->campaign.params.gameKind = 2;
    Session().inBattle = 1;
    Session().abandoned = 0;
    Session().saveFileName = "/nonexistent-folder/varnok/autosave.sav";
    gs->battleStatus = kResultAgreed;
    EndBattle();
    EXPECT_EQ(view.failures, std::vector<int>{-1});
    EXPECT_EQ(view.screens, std::vector<int>{11});
    // An aborted battle concludes nothing: nothing to report.
    view.failures.clear();
    view.screens.clear();
    Session().inBattle = 1;
    Session().abandoned = 1;
    EndBattle();
    EXPECT_TRUE(view.failures.empty());
    EXPECT_EQ(view.screens, std::vector<int>{8});
}

// The player's side and options reach the battle at load: a player on side 1
// commands side 1 and sees what its options show.
TEST(CopyGameSetupToUnitsTest, TheSetupsSideAndOptionsReachTheBattle) {
    static GameSetupValues given;
    struct Case {
        uint8_t side;
        bool network;
        uint8_t seeEnemy[2], fullInfo[2];
        int localSide;
    } cases[] = {
        {1, false, {0, 1}, {1, 0}, 1},
        {0, true, {1, 0}, {0, 1}, 0},
        {255, false, {0, 0}, {0, 0}, 0},  // no side chosen: side 0
    };
    BattleUnits units;
    BattleUnits* previous = SetCurrentBattleUnits(&units);
    const CampaignHooks saved = CampaignStateHooks();
    CampaignHooks hooks;
    hooks.readGameSetup = [](GameSetupValues* out) {
        *out = given;
        return true;
    };
    InstallCampaignHooks(hooks);
    for (const Case& c : cases) {
        given = GameSetupValues{};
        given.localSide = c.side;
        given.networkGame = c.network;
        for (int s = 0; s < 2; ++s) given.seeEnemy[s] = c.seeEnemy[s], given.fullInfo[s] = c.fullInfo[s];
        units.battle = UnitsBattleState{};
        CopyGameSetupToUnits();
        EXPECT_EQ(units.battle.localSide, c.localSide);
        EXPECT_EQ(units.battle.networkGame, c.network);
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(units.battle.seeEnemy[s], c.seeEnemy[s] != 0);
            EXPECT_EQ(units.battle.fullInfo[s], c.fullInfo[s] != 0);
        }
    }
    // Without a set-up record the battle keeps what the tool set.
    hooks.readGameSetup = [](GameSetupValues*) { return false; };
    InstallCampaignHooks(hooks);
    units.battle = UnitsBattleState{};
    units.battle.localSide = 1;
    CopyGameSetupToUnits();
    EXPECT_EQ(units.battle.localSide, 1);
    InstallCampaignHooks(saved);
    SetCurrentBattleUnits(previous);
}

TEST(FormatTenthsAsClockTest, HoursMinutesSeconds) {
    EXPECT_EQ(FormatTenthsAsClock(0), "00:00:00");
    EXPECT_EQ(FormatTenthsAsClock(37210), "01:02:01");
    EXPECT_EQ(FormatTenthsAsClock(36000 + 2 * 600 + 3 * 10 + 9), "01:02:03");
    EXPECT_EQ(FormatTenthsAsClock(599), "00:00:59");
    EXPECT_EQ(FormatTenthsAsClock(-5), "00:00:00");
    EXPECT_EQ(FormatTenthsAsClock(100 * 36000 + 59 * 600 + 599), "100:59:59");
}

}  // namespace

namespace {

// The view and the frames yielded inside a battle step never draw from the
// game generator: a debug build stops on such a draw.
TEST(GameRandomDrawBanDeathTest, AViewOrAYieldedFrameThatDrawsStops) {
    EXPECT_FALSE(IsGameRandomDrawBanned());
    int frames = 0;
    SetBattleFrameRunner([&frames] {
        ++frames;
        EXPECT_TRUE(IsGameRandomDrawBanned());
    });
    YieldBattleFrame();
    TimedYield();
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(IsGameRandomDrawBanned());
    struct QuietView : BattleViewHooks {
        bool banned = false;
        void ShowBanner(int) override { banned = IsGameRandomDrawBanned(); }
    } quiet;
    InstallBattleViewHooks(&quiet);
    BattleView().ShowBanner(271);
    EXPECT_TRUE(quiet.banned);
    InstallBattleViewHooks(nullptr);
    SetBattleFrameRunner({});
#ifndef NDEBUG
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetBattleFrameRunner([] { GameRandom(); });
            TimedYield();
        },
        "yielded battle frame");
    EXPECT_DEATH(
        {
            struct DrawingView : BattleViewHooks {
                void LogNotice(int, int) override { GameRandom(); }
            } view;
            InstallBattleViewHooks(&view);
            BattleView().LogNotice(19406, 19407);
        },
        "view code");
#endif
}

}  // namespace
