// The network game as the game installs it (src/app's layer hooks, the
// front end on the demo data): the test plays the other machine over the
// in-memory transport, hands in its messages and reads what this machine
// sent. Each case runs through the game's own hooks, never a test's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../frontend/FrontEndFixture.h"
#include "../net/NetRecordsFixture.h"
#include "../support/TestNetworkGame.h"
#include "app/LayerHooks.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/StrategicMapHooks.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/BridgePanel.h"
#include "core/AppServices.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/NetRecordServices.h"
#include "net/NetRecords.h"
#include "net/NetTransfer.h"
#include "state/GameStateHolder.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/WireLayout.h"
#include "net/lobby/LobbyClient.h"
#include "rules/BattleFrameClock.h"
#include "strategic/ScreensNet.h"
#include "ui/GadgetBank.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/StatusBanner.h"
#include "ui/UiHooks.h"

namespace nethooks_test {
class NetworkHooks : public FrontEndTest {
protected:
    using Bytes = std::vector<uint8_t>;
    static Bytes Message(size_t size, uint32_t type, const std::function<void(WireWriter&)>& fill = {}) {
        Bytes m(size);
        WireWriter w(m.data(), m.size());
        w.Put(kMessageTypeField, type);
        if (fill) fill(w);
        return m;
    }
    static Bytes ScreenMode(int mode) {
        return Message(8, JM_SCREEN_MODE, [=](WireWriter& w) { w.Put(screen_mode_message::mode, mode); });
    }
    static Bytes Control(bool toHost, int code) {
        return Message(8, toHost ? JM_CONTROL : HM_CONTROL, [=](WireWriter& w) { w.Put(control_message::code, code); });
    }
    static Bytes Pause(bool toHost, int code) {
        return Message(8, toHost ? JM_PAUSE : HM_PAUSE, [=](WireWriter& w) { w.Put(pause_message::code, code); });
    }
    void SetUp() override {
        FrontEndTest::SetUp();
        InstallLayerHooks();  // as the game's initialisation does
        SetPeerEndedBattle(false);  // a test before may have left it
        GameSetup* setup = GetGameSetup();
        setup->networkGame = 1;
        std::strcpy(setup->opponentName, "Bob");
    }
    void TearDown() override {
        EndNetworkGame();
        ClosePopup();
        SetOverrideFolderName(std::string());
        CurrentBattleUnits().battle.battlePhase = false;
        SetPeerEndedBattle(false);
        ResetBattleStateForTests();
        FrontEndTest::TearDown();
    }
    // This machine in a network game whose link is up (the link-up itself
    // is passed over: no version exchange), the test the other machine.
    NetworkGame* Start(bool host) { return testnet::StartLinkedNetworkGame(host, &peer_); }
    void Deliver(const Bytes& m) {
        peer_->Deliver(m);
        PumpNetworkSession();
    }
    std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        for (auto& b : peer_->TakeSent()) out.push_back(std::move(b.bytes));
        return out;
    }
    static std::string LastChatLine() { return ChatLineText(kChatLineCount - 1); }
    InMemoryTransport* peer_ = nullptr;
};
}  // namespace nethooks_test
using nethooks_test::NetworkHooks;

// The joiner's reported screen sets the host's flags: its debriefing (11 or
// 12) enables the host's Continue, its strategic screen (17) the host's turn
// button; a screen between (the soldier cards, 15) keeps both. Each report
// is noted in the chat window with the opponent's name.
TEST_F(NetworkHooks, TheJoinersScreenEnablesTheHostsContinueAndTurnButton) {
    Start(true);
    ASSERT_TRUE(ScreensNet().IsHost());
    EXPECT_FALSE(ScreensNet().PeerInDebrief());
    EXPECT_FALSE(ScreensNet().HostTurnButtonEnabled());
    const struct Case {
        int mode;
        bool inDebrief, turnButton;
        int note;  // string id of the chat note
    } cases[] = {
        {11, true, false, 19572}, {15, true, false, 19556}, {17, false, true, 19560},
        {18, false, true, 19562}, {12, true, false, 19572},
    };
    for (const Case& c : cases) {
        Deliver(ScreenMode(c.mode));
        EXPECT_EQ(ScreensNet().PeerInDebrief(), c.inDebrief) << c.mode;
        EXPECT_EQ(ScreensNet().HostTurnButtonEnabled(), c.turnButton) << c.mode;
        EXPECT_EQ(LastChatLine(), std::string("Bob ") + GetStringRef(19508) + " " + GetStringRef(c.note)) << c.mode;
    }
    // A new game starts with neither flag.
    Start(true);
    EXPECT_FALSE(ScreensNet().PeerInDebrief());
    // The joiner waits for neither.
    Start(false);
    EXPECT_FALSE(ScreensNet().PeerInDebrief());
    EXPECT_TRUE(ScreensNet().HostTurnButtonEnabled());
}

// Control 14 from the peer during a battle (the battle's gadget bank loaded)
// shows the box and ends the battle as abandoned; control 12 (the peer fled
// during deployment) closes the open popup and begins this side.
TEST_F(NetworkHooks, ThePeerLeavingEndsTheBattleAndItsFlightClosesThePopup) {
    for (bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "joiner");
        GetGameSetup()->networkGame = 1;
        NetworkGame* game = Start(host);
        CurrentBattleState().session.inBattle = 1;
        CurrentBattleUnits().battle.battlePhase = false;
        OpenPopup("The battle's briefing", 0, 1);
        Deliver(Control(host, 12));
        EXPECT_FALSE(IsPopupOpen());
        EXPECT_TRUE(game->Session().LocalBegan());
        const std::vector<Bytes> began = Sent();
        ASSERT_FALSE(began.empty());
        EXPECT_EQ(began[0], host ? (Bytes{28, 0, 0, 0}) : (Bytes{3, 0, 0, 0, 2, 0, 0, 0}));

        ASSERT_TRUE(LoadGadgetBank(kBattleGadgetBank));
        boxes.clear();
        Deliver(Control(host, 14));
        EXPECT_EQ(boxes, (std::vector<std::string>{GetStringRef(2102)}));
        EXPECT_TRUE(IsBattleOver());
        EXPECT_TRUE(IsBattleAbandoned());
        EXPECT_NE(GetScreenMode(), kScreenModeLobby);
        ASSERT_TRUE(LoadGadgetBank(kFrontEndGadgetBank));
        ResetBattleStateForTests();
    }
}

// The peer's pause command opens the pause popup on this machine and stops
// its clock; the peer's release closes it and the clock runs again. The
// peer's options dialog ends this machine's pointer mode, stops the clock
// under its banner, and its close hides the banner and runs the clock.
TEST_F(NetworkHooks, APeersPauseStopsThisMachinesClockUnderThePopupOrBanner) {
    for (bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "joiner");
        NetworkGame* game = Start(host);
        SetScreenMode(kScreenModeBattle);
        CurrentBattleUnits().battle.battlePhase = true;
        game->Session().SetLocalBegan(true);
        game->Session().SetPeerBegan(true);
        game->Session().SetPauseMasks(0, 0);
        StartBattleClock();

        Deliver(Pause(host, 1));
        EXPECT_TRUE(IsPausePopupOpen());
        EXPECT_FALSE(IsBattleClockRunning());
        Deliver(Pause(host, 254));
        EXPECT_FALSE(IsPopupOpen());
        EXPECT_TRUE(IsBattleClockRunning());

        SetPointerMode(kPointerBand);
        Deliver(Pause(host, 4));
        EXPECT_EQ(GetPointerMode(), 0);
        EXPECT_FALSE(IsBattleClockRunning());
        EXPECT_TRUE(IsStatusBannerVisible());
        EXPECT_EQ(StatusBannerText(), GetStringRef(2016));
        Deliver(Pause(host, 251));
        EXPECT_FALSE(IsStatusBannerVisible());
        EXPECT_TRUE(IsBattleClockRunning());
        SetScreenMode(kScreenModeMainMenu);
        CurrentBattleUnits().battle.battlePhase = false;
    }
}

// A dismissed battle message while the peer is not ready (the host's joiner
// has not loaded the battle) shows the wait banner; once it has, nothing.
TEST_F(NetworkHooks, ADismissedMessageWaitsForAPeerThatIsNotReady) {
    NetworkGame* game = Start(true);
    const InputEvent press{.kind = kInputButtonDown};
    OpenPopup("Deploy your troops", 0, 1);
    DismissPopupOnClick(&press);
    EXPECT_FALSE(IsPopupOpen());
    EXPECT_TRUE(IsStatusBannerVisible());
    EXPECT_EQ(StatusBannerText(), GetStringRef(kTextPeerWait));
    HideStatusBanner();
    game->Session().Peer().battleLoaded = 1;
    OpenPopup("Deploy your troops", 0, 1);
    DismissPopupOnClick(&press);
    EXPECT_FALSE(IsStatusBannerVisible());
}

// The version text carries the first 7 characters of the command line's
// override folder.
TEST_F(NetworkHooks, TheVersionTextCarriesTheOverrideFolder) {
    SetOverrideFolderName("ModFolder1");
    NetworkGame* game = Start(true);
    EXPECT_EQ(game->Session().VersionText(), "6.0.0.2 2015.05.05.01 ModFold");
}

// The host announces its GameSpeed setting, when the battle is loaded and
// when its pacing sees a change; the joiner's pacing follows the host's
// factor whatever its own setting.
TEST_F(NetworkHooks, TheHostsGameSpeedPacesBothMachines) {
    SetSetting(kSetGameSpeed, 1);
    Start(true);
    BattleNet().ReportLoadedBattle();
    std::vector<Bytes> speeds;
    for (Bytes& m : Sent())
        if (m.size() >= 4 && m[0] == HM_GAME_SPEED) speeds.push_back(std::move(m));
    EXPECT_EQ(speeds, (std::vector<Bytes>{{46, 0, 0, 0, 1, 0, 0, 0}}));
    SetSetting(kSetGameSpeed, 2);
    BattleFrameClock host(0, 10);
    EXPECT_EQ(host.passInterval, 400);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{46, 0, 0, 0, 2, 0, 0, 0}}));
    BattleFrameClock again(0, 10);  // no change: nothing more
    EXPECT_TRUE(Sent().empty());

    SetSetting(kSetGameSpeed, 0);
    Start(false);
    Deliver(Message(8, HM_GAME_SPEED, [](WireWriter& w) { w.Put(hm_game_speed::code, 1); }));
    BattleFrameClock joiner(0, 10);
    EXPECT_EQ(joiner.speedFactor, 2.0f);
    EXPECT_EQ(joiner.passInterval, 200);
}

// The joiner sends its display settings (BarType, OutlineType, 1 when
// Expanded is off) as the options dialog's close does; the host keeps them.
TEST_F(NetworkHooks, TheJoinersDisplaySettingsReachTheHost) {
    SetSetting(kSetBarType, 3);
    SetSetting(kSetOutlineType, 6);
    SetSetting(kSetExpanded, 0);
    Start(false);
    NetSendUnitDisplaySettings();
    const std::vector<Bytes> sent = Sent();
    EXPECT_EQ(sent, (std::vector<Bytes>{{14, 0, 0, 0, 3, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0}}));
    NetworkGame* host = Start(true);
    Deliver(sent[0]);
    EXPECT_EQ(host->Session().Peer().barType, 3);
    EXPECT_EQ(host->Session().Peer().outlineType, 6);
    EXPECT_EQ(host->Session().Peer().notExpanded, 1);
}

// In a running battle the host relays the radio of the joiner's teams to the
// joiner's log (the team's name, the text, the kind as the style), and a
// surrendered team of its own with the surrender note in front; its own
// teams' radio stays on the host. A team whose vehicle became a team of its
// own sends its lost-vehicle flag. The battle's load clears the campaign
// data marks; its end sets the after-battle mark.
TEST_F(NetworkHooks, TheHostRelaysTheJoinersRadioAndTheTeamFlag) {
    NetworkGame* game = Start(true);
    BattleUnits& units = CurrentBattleUnits();
    units.battle.localSide = 0;
    units.battle.battlePhase = true;
    CurrentBattleState().session.inBattle = 1;
    game->Session().Peer().flags |= kPeerReady;
    BattleTeam own{};
    own.side = 0;
    own.id = 1;
    std::strcpy(own.displayName, "Able");
    BattleTeam theirs{};
    theirs.side = 1;
    theirs.id = 2;
    std::strcpy(theirs.displayName, "Baker");
    TeamRadioMessage(own, BattleText{28774, {}}, 2, 1);
    EXPECT_TRUE(Sent().empty());
    const std::string text = GetStringRef(28774);
    const auto logMessage = [&](int side, int team, const std::string& a, const std::string& b, int style) {
        Bytes m = {1, 0, 0, 0, static_cast<uint8_t>(side), 0, static_cast<uint8_t>(team), 0, 0, 0, 0, 0,
                   static_cast<uint8_t>(style), 0, 0, 0, static_cast<uint8_t>(a.size() + 1),
                   static_cast<uint8_t>(b.size() + 1)};
        m.insert(m.end(), a.begin(), a.end());
        m.push_back(0);
        m.insert(m.end(), b.begin(), b.end());
        m.push_back(0);
        m.insert(m.end(), {0, 0});  // the length rule's 20 + both lengths
        return m;
    };
    TeamRadioMessage(theirs, BattleText{28774, {}}, 2, 1);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{logMessage(1, 2, "Baker", text, 2)}));
    own.status = kTeamSurrendered;
    TeamRadioMessage(own, BattleText{28774, {}}, 3, 1);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{logMessage(0, 1, "Able", GetStringRef(28456) + text, 3)}));

    theirs.lostVehicleFlag = 1;
    NetHooks().NetSendTeamFlag(theirs);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{35, 0, 0, 0, 1, 0, 0, 2, 1, 0, 0, 0}}));

    game->Session().SetCampaignSendReady(true);
    game->Session().SetCampaignDataDone(true);
    BattleNet().ClearSendMarks();
    EXPECT_FALSE(game->Session().CampaignSendReady());
    EXPECT_FALSE(game->Session().CampaignDataDone());
    BattleNet().SetAfterBattleMark(1);
    EXPECT_TRUE(game->Session().AfterBattleMark());
    EXPECT_EQ(game->Session().AfterBattleMarkValue(), 1);
}

// The host computes the joiner's colours with the joiner's settings: the
// bar of indicator type 6 is the team's command colour (24, 40, 56; 255
// without command), a soldier's outline that of its team, 255 without one.
TEST_F(NetworkHooks, TheJoinersColoursFollowItsIndicatorTypes) {
    BattleUnits& units = CurrentBattleUnits();
    units.sides[1].teams.assign(2, BattleTeam{});
    units.sides[1].teamsInUse = 2;
    for (int i = 0; i < 2; ++i) {
        units.sides[1].teams[static_cast<size_t>(i)].side = 1;
        units.sides[1].teams[static_cast<size_t>(i)].id = static_cast<int16_t>(i);
    }
    NetRecordEffects effects;
    const struct Case {
        int command;
        int colour;
    } cases[] = {{0, 255}, {1, 24}, {2, 40}, {3, 56}, {5, 88}};
    BattleSoldier soldier{};
    soldier.side = 1;
    soldier.team = 1;
    for (const Case& c : cases) {
        BattleTeam& team = units.sides[1].teams[1];
        team.commandInForce = static_cast<int16_t>(c.command);
        EXPECT_EQ(effects.TeamBarColour(team, 6), c.colour) << c.command;
        EXPECT_EQ(effects.SoldierColourIndex(soldier, 6), c.colour) << c.command;
    }
    EXPECT_EQ(effects.TeamBarColour(units.sides[1].teams[1], 0), 255);
    soldier.team = -1;
    EXPECT_EQ(effects.SoldierColourIndex(soldier, 6), 255);
    units.sides[1].teams.clear();
    units.sides[1].teamsInUse = 0;
}

// A chat line from the peer, or from the lobby's chat server, is added to the
// chat window under its sender and starts the chat button's blinking.
TEST_F(NetworkHooks, AChatLineFromThePeerOrTheLobbyStartsTheButtonsBlinking) {
    const struct Case {
        const char* name;
        std::function<void()> arrive;
        const char* line;
    } cases[] = {
        {"the joiner's line on the host",
         [this] {
             Start(true);
             Deliver(Message(140, JM_CHAT, [](WireWriter& w) {
                 w.Put(jm_chat::style, 40);
                 w.PutText(jm_chat::text, "moving up");
             }));
         },
         "Bob: moving up"},
        {"the host's line on the joiner",
         [this] {
             Start(false);
             Deliver(Message(220, HM_CHAT, [](WireWriter& w) {
                 w.Put(hm_chat::style, 56);
                 w.PutText(hm_chat::sender, "Ann");
                 w.PutText(hm_chat::text, "hold the bridge");
             }));
         },
         "Ann: hold the bridge"},
        {"a lobby line",
         [] {
             ASSERT_NE(CurrentLobbyClientHooks().chatLine, nullptr);
             CurrentLobbyClientHooks().chatLine("Cora", "anyone for a game?");
         },
         "Cora: anyone for a game?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetChatButtonBlink(false);
        CreateChatButton(20, 740);
        c.arrive();
        EXPECT_EQ(LastChatLine(), c.line);
        EXPECT_TRUE(GetChatWindowView().blinking);
        FreeChatButton();
        EndNetworkGame();
    }
}

namespace nethooks_test {
// The strategic map's bridge as the host's battle asks it: the attempts'
// outcomes in turn (a failure allows the next one 50 tenths later).
struct ScriptedBridge : BattleStrategicHooks {
    std::vector<bool> outcomes;
    size_t attempts = 0;
    bool DemolishBridge(int) override { return attempts < outcomes.size() && outcomes[attempts++]; }
    int GetBridgeTimer(int) override { return 50; }
};

std::vector<uint8_t> Ceasefire(int32_t time, int offered, int accepted) {
    return std::vector<uint8_t>{55, 0, 0, 0, static_cast<uint8_t>(time & 0xFF), static_cast<uint8_t>((time >> 8) & 0xFF),
                 static_cast<uint8_t>((time >> 16) & 0xFF), static_cast<uint8_t>((time >> 24) & 0xFF),
                 static_cast<uint8_t>(offered), static_cast<uint8_t>(accepted), 0, 0};
}
}  // namespace nethooks_test
using nethooks_test::Ceasefire;
using nethooks_test::ScriptedBridge;

// The joiner's side holds the bridge: a press on its demolition panel (a
// joiner runs no simulation) goes to the host as JM_CEASEFIRE; the host's
// answer moves the panel's next attempt, and its success closes the panel.
TEST_F(NetworkHooks, TheJoinersBridgePanelAsksTheHostAndTakesItsAnswer) {
    ASSERT_TRUE(LoadGadgetBank(kBattleGadgetBank));
    Start(false);
    BattleUnits& units = CurrentBattleUnits();
    units.battle.localSide = 1;
    units.battle.battlePhase = true;
    units.battle.clock = 150;
    CurrentBattleState().session.inBattle = 1;
    MakeBridgePanel(1, 100);
    BridgePanel panel;
    panel.Make(Rect{0, 0, 1024, 768}, Rect{0, 0, 1024, 768}, Rect{594, 582, 1024, 768}, 1, true);
    // The panel {852, 586, 992, 626}; a press right of its dead left part.
    ASSERT_TRUE(panel.OnClick(950, 600, 0));
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{27, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}}));
    const BridgePanelState& state = CurrentBattleState().bridgePanel;
    // Refused: the next attempt from 200; until then a press sends nothing.
    Deliver(Ceasefire(200, 1, 0));
    EXPECT_EQ(state.nextAttempt, 200);
    EXPECT_EQ(state.active, 1);
    EXPECT_FALSE(panel.OnClick(950, 600, 0));
    EXPECT_TRUE(Sent().empty());
    units.battle.clock = 200;
    ASSERT_TRUE(panel.OnClick(950, 600, 0));
    EXPECT_EQ(Sent().size(), 1u);
    // Blown: no attempt is left.
    Deliver(Ceasefire(200, 0, 1));
    EXPECT_EQ(state.active, 0);
    EXPECT_FALSE(panel.OnClick(950, 600, 0));
    EXPECT_TRUE(Sent().empty());
    ASSERT_TRUE(LoadGadgetBank(kFrontEndGadgetBank));
}

// The host makes the joiner's attempt on its own panel and answers with the
// panel's state: refused with the next attempt's time, then blown, which
// ends the joiner's side's battle 100 tenths later. A request of a side
// that does not hold the panel is refused without an answer.
TEST_F(NetworkHooks, TheHostMakesTheJoinersDemolitionAttemptAndAnswersIt) {
    Start(true);
    BattleUnits& units = CurrentBattleUnits();
    units.battle.localSide = 0;
    units.battle.battlePhase = true;
    units.battle.clock = 150;
    CurrentBattleState().session.inBattle = 1;
    const bool madeState = GameStateHolder::Current() == nullptr;
    if (madeState) GameStateHolder::CreateNew();
    BattleStrategicHooks* before = HasStrategicMap() ? &StrategicHooks() : nullptr;
    ScriptedBridge bridge;
    bridge.outcomes = {false, true};
    InstallStrategicMapHooks(&bridge);
    const Bytes request{27, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    MakeBridgePanel(0, 100);  // the host's own side holds it
    Deliver(request);
    EXPECT_EQ(bridge.attempts, 0u);
    EXPECT_TRUE(Sent().empty());
    MakeBridgePanel(1, 100);
    Deliver(request);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Ceasefire(200, 1, 0)}));
    Deliver(request);  // before the next attempt's time
    EXPECT_EQ(bridge.attempts, 1u);
    EXPECT_TRUE(Sent().empty());
    units.battle.clock = 200;
    Deliver(request);
    // The end 100 tenths after the blast goes to the joiner too (HM_END_TIME).
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Ceasefire(200, 0, 1), {39, 0, 0, 0, 44, 1, 0, 0}}));
    EXPECT_EQ(CurrentBattleState().tick.endScheduled, 1);
    EXPECT_EQ(CurrentBattleState().tick.endTime, 300);
    EXPECT_EQ(CurrentBattleState().tick.scheduledResult, 15);
    InstallStrategicMapHooks(before);
    if (madeState) GameStateHolder::Free();
}

// HM_ACK ends the host's state push: while a battle runs the joiner's status
// banner goes; outside a battle it stays.
TEST_F(NetworkHooks, TheHostsAcknowledgeHidesTheJoinersBannerInABattle) {
    for (const bool inBattle : {true, false}) {
        SCOPED_TRACE(inBattle ? "in a battle" : "outside a battle");
        Start(false);
        CurrentBattleState().session.inBattle = inBattle ? 1 : 0;
        ShowStatusBanner("Loading the battle");
        Deliver(Bytes{4, 0, 0, 0});
        EXPECT_EQ(IsStatusBannerVisible(), !inBattle);
        HideStatusBanner();
    }
}

// The host's send of the saved game shows its banner; when the transfer is
// done (the host's pump streams it) the banner from before comes back, or
// none when none showed.
TEST_F(NetworkHooks, TheHostsSendPutsTheEarlierBannerBack) {
    for (const char* earlier : {"Waiting for the other player", ""}) {
        SCOPED_TRACE(earlier);
        NetworkGame* game = Start(true);
        const std::string path = game->Transfer().HostGamePath();
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr) << path;
            const std::vector<uint8_t> bytes(3000, 7);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        if (*earlier != '\0') ShowStatusBanner(earlier);
        // The send the joiner's request for the saved game (control 6) starts.
        ASSERT_TRUE(game->Transfer().SendSavedGame());
        EXPECT_TRUE(IsStatusBannerVisible());
        EXPECT_EQ(StatusBannerText(), GetStringRef(31230));
        for (int i = 0; i < 20 && game->Transfer().Pending(1); ++i) PumpNetworkSession();
        ASSERT_FALSE(game->Transfer().Pending(1));
        EXPECT_EQ(IsStatusBannerVisible(), *earlier != '\0');
        if (*earlier != '\0') EXPECT_EQ(StatusBannerText(), earlier);
        HideStatusBanner();
        std::remove(path.c_str());
        EndNetworkGame();
    }
}

namespace nethooks_test {
namespace fs = std::filesystem;
std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::string GameFolderPath(GameFolder folder) {
    std::string path;
    GetDirectoryRefPath(&path, GetGameFolderRef(folder));
    return path + "/";
}

// A joiner over a direct link on loopback: its own session, pump and
// transfers, its files in a folder of its own.
struct LoopbackJoiner {
    explicit LoopbackJoiner(const fs::path& root)
        : folders{(root / "Temp/").string(), (root / "Saved Games/").string(), (root / "User Scenarios/").string()},
          services(pump, folders, &recordEffects) {
        for (const std::string& f : {folders.temp, folders.savedGames, folders.userScenarios}) fs::create_directories(f);
        InstallRecordServices(pump, services);
        effects.transfer = &services.Transfer();
    }
    // The game's host listens on a port the system picks; this joiner connects.
    std::unique_ptr<DirectGameLink> Link() {
        auto host = std::make_unique<DirectGameLink>(1, 2);
        auto hosted = std::async(std::launch::async, [&] { return host->Host(0, 5000, "127.0.0.1"); });
        uint16_t port = 0;
        for (int i = 0; i < 5000 && (port = host->ListeningPort()) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool joined = port != 0 && link.Join("127.0.0.1", port, 5000);
        if (!hosted.get() || !joined) return nullptr;
        session.SetTransport(&link);
        session.Init();
        session.SetHost(false);
        session.SetLastLinkStatus(4);
        return host;
    }
    // Asks for the scenario (control 7) and waits for it as a joiner's file
    // wait does, the host's game pumped between; true when it came.
    bool AskForScenario() {
        session.joinerAwaitedTransfer = session.joinerTransferState = 2;
        const std::vector<uint8_t> m = testnet::ControlMessage(JM_CONTROL, 7);
        session.SendToPeer(m.data(), static_cast<int>(m.size()));
        for (int i = 0; i < 2000 && session.joinerTransferState != 0; ++i) {
            PumpNetworkSession();
            pump.PumpNetworkGame();
            link.WaitForGameData(2);
        }
        const bool arrived = session.joinerTransferState == 0 && services.Transfer().Failures() == 0;
        session.joinerAwaitedTransfer = 0;
        return arrived;
    }
    TransferFolders folders;
    netfixture::StubPumpEffects effects;
    netfixture::StubRecordEffects recordEffects;
    NetSession session;
    NetPump pump{session, &effects};
    NetRecordServices services;
    DirectGameLink link{2, 1};
};
}  // namespace nethooks_test
using nethooks_test::FileBytes;
using nethooks_test::GameFolderPath;
using nethooks_test::LoopbackJoiner;

// The joiner asks for the scenario (control 7) over a real link: the host
// sends the file its set-up found (a single battle in the game's battles
// folder as kind 3, a user scenario as kind 2), also once its own save of the
// started game stands in the set-up's path, and the joiner keeps its bytes
// under its private name. A set-up whose scenario is not on the host's disk,
// or a game loaded from a saved game, gets the refusal: the joiner's wait
// ends without a file, and nothing is written.
TEST_F(NetworkHooks, TheHostSendsTheScenarioTheJoinerAsksForOrRefuses) {
    namespace fs = std::filesystem;
    const std::string users = GameFolderPath(kGameFolderUserScenarios);
    fs::copy_file(std::string(VARNOK_GAME_DIR) + "/DemoUserScenarios/Hill Patrol", users + "Hill Patrol");
    const struct Case {
        const char* name;
        const char* file;
        bool user, loadSaved, started;
        int kind;      // of the answer
        std::string source;  // the file sent; empty: refused
    } cases[] = {
        {"a single battle", "Village Skirmish", false, false, false, TRANSFER_GAME_FILE, "Data/Battles/Village Skirmish"},
        {"a started single battle", "Village Skirmish", false, false, true, TRANSFER_GAME_FILE, "Data/Battles/Village Skirmish"},
        {"a user scenario", "Hill Patrol", true, false, false, TRANSFER_USER_SCENARIO, users + "Hill Patrol"},
        {"a scenario not on this machine", "Nowhere Skirmish", false, false, false, TRANSFER_GAME_FILE, ""},
        {"a user scenario not on this machine", "Village Skirmish", true, false, false, TRANSFER_USER_SCENARIO, ""},
        {"a saved game", "Village Skirmish", false, true, false, TRANSFER_GAME_FILE, ""},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSetup* setup = GetGameSetup();
        setup->gameKind = 1;
        setup->loadSaved = c.loadSaved ? 1 : 0;
        setup->userScenario = c.user ? 1 : 0;
        std::snprintf(setup->fileName, sizeof setup->fileName, "%s", c.file);
        setup->ResolveGameFilePath();
        if (c.started) InstalledNetworkGameHooks()->SetSavedGamePath(GameFolderPath(kGameFolderTemp) + kGameSendName);
        const fs::path root = fs::temp_directory_path() / ("varnok-scenario-" + std::to_string(::getpid()) + "-" +
                                                           std::to_string(++serial));
        LoopbackJoiner joiner(root);
        std::unique_ptr<DirectGameLink> link = joiner.Link();
        ASSERT_NE(link, nullptr);
        NetworkGame* host = StartNetworkGame(std::move(link), true);
        host->Session().SetLastLinkStatus(4);

        const bool arrived = joiner.AskForScenario();
        const NetTransfer& received = joiner.services.Transfer();
        const fs::path kept = root / "Temp" / kFileReceiveName;
        if (!c.source.empty()) {
            EXPECT_TRUE(arrived);
            EXPECT_EQ(received.ReceivedKind(), c.kind);
            EXPECT_EQ(received.LastDestination(), kept.string());
            EXPECT_EQ(FileBytes(kept), FileBytes(c.source));
            EXPECT_EQ(FileBytes(kept).size(), 8594u);
            EXPECT_EQ(host->Transfer().Failures(), 0u);
        } else {
            EXPECT_FALSE(arrived);
            EXPECT_EQ(received.Failures(), 1u);
            EXPECT_EQ(received.IgnoredTransfers(), 0u);
            EXPECT_FALSE(fs::exists(kept));
            EXPECT_EQ(host->Transfer().Failures(), 1u);
        }
        EXPECT_EQ(host->JoinerMessages().RefusedTotal(), 0u);
        EXPECT_FALSE(host->Transfer().Pending(2));
        EndNetworkGame();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
}
