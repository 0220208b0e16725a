#include "app/NetworkHooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/ShellState.h"
#include "app/Window.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleState.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "core/Errors.h"
#include "core/FileLayer.h"
#include "core/Settings.h"
#include "frontend/ChatWindow.h"
#include "frontend/FileLists.h"
#include "frontend/GameSetup.h"
#include "frontend/NetGameSetup.h"
#include "frontend/NetScreen.h"
#include "gfx/Direct3D.h"
#include "net/GameTransport.h"
#include "net/NetCampaignScreens.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/lobby/LobbyClient.h"
#include "platform/window.h"
#include "rules/BattleFrameClock.h"
#include "sound/SoundThread.h"
#include "ui/GadgetBank.h"
#include "ui/MessageBoxes.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"

namespace {
struct AppNetworkHooks : GameSetupNetHooks {
    bool setupAnswered = false;
    bool IsEscapeDown() override { return PlatformIsKeyDown(VK_ESCAPE); }
    void DrawFrameAndPumpMessages() override {
        RenderFrame();
        PumpMessages();
    }
    int ScreenMode() override { return GetScreenMode(); }
    void SwitchScreen(int mode) override { SetScreenMode(mode); }
    void PlaySound(char sound) override { PlaySoundEffect(static_cast<unsigned char>(sound)); }
    void ShowBanner(const std::string& text) override { ShowStatusBanner(text); }
    void HideBanner() override { HideStatusBanner(); }
    std::string BannerText() override { return IsStatusBannerVisible() ? StatusBannerText() : std::string(); }
    void Warning(const std::string& text) override { WarningMessage(text); }
    void MessageBox(int textId, int) override { WarningMessage(Text(textId)); }
    // The peer's request asked of the player: a yes/no box over a pause of
    // both machines (the confirmation reason, set before and cleared after).
    bool ConfirmPeerRequest(int count) override { return ::ConfirmPeerRequest(count); }
    void AddChatMessage(const std::string& sender, const std::string& text, int style) override {
        ::AddChatMessage(sender.c_str(), text.c_str(), style);
    }
    void ChatNote(const std::string& text, int style) override { AddChatLine(text.c_str(), style); }
    // A chat line arrived: the chat button blinks until the window is opened.
    void SetChatButtonBlink() override { ::SetChatButtonBlink(true); }
    void ChatNoteOpponentScreen(int mode) override { ::ChatNoteOpponentScreen(mode); }
    // The peer's pause: the battle clock's pause popup (which stops this
    // machine's clock) and its close, which leaves the clock as the session
    // set it (running only once neither machine pauses any more).
    void ShowPausePopup() override { ShowBattleClockPopup(); }
    void ClosePausePopup() override {
        if (!::IsPausePopupOpen()) return;
        const bool running = IsBattleClockRunning();
        ::ClosePopup();
        if (!running) StopBattleClock();
    }
    void ClosePopup() override { ::ClosePopup(); }
    // A battle is on screen while the battle's gadget bank is loaded.
    bool IsBattleBankLoaded() override { return IsGadgetBankLoaded() && GetLoadedGadgetBank() == kBattleGadgetBank; }
    void HideChatWindow() override { ShowChatWindow(false); }
    // The box keeps the caption's pointer while it shows: the text lives here.
    std::string transferCaption;
    void BeginTransferProgress(int id, int range) override {
        transferCaption = Text(id);
        ::BeginTransferProgress(transferCaption.c_str(), range);
    }
    void ShowTransferProgress(int percent) override { SetTransferProgress(percent); }
    // The lobby screen's part of the game protocol (nothing without one).
    bool SetGameRoomReady(int side, bool ready) override {
        setupAnswered = true;
        NetScreen* screen = GetNetScreen();
        return screen == nullptr || screen->SetRoomReady(side, ready);
    }
    bool IsLobbyScreenCurrent() override { return ::IsLobbyScreenCurrent(); }
    bool GameRoomFlag() override { return GetGameRoomFlag(); }
    void ApplyLobbyPanelState() override {
        if (NetScreen* screen = GetNetScreen(); screen != nullptr && screen->IsEntered()) screen->ApplyPanelState();
    }
    void RefreshLobbyPlayerNames() override {
        if (NetScreen* screen = GetNetScreen()) {
            screen->UpdatePlayerNames();
            ApplyLobbyPanelState();
        }
    }
    // Each side tells the other its screen once the room is up (the host at
    // its link-up, the joiner on the set-up): until a screen changes nothing
    // else would, and the ready buttons wait for the peer's lobby screen.
    void SetLobbyInGame() override {
        if (::IsLobbyScreenCurrent()) GetNetScreen()->SetInGame(true);
        NotifyPeerOfScreenMode();
    }
    void WriteGameRoomRecord(uint8_t* out) override {
        NetScreen* screen = GetNetScreen();
        const GameSetup* setup = GetGameSetup();
        if (screen == nullptr || setup == nullptr) return;
        // The record of the set-up being sent, not of the one chosen before.
        screen->RefreshRoomRecordFromSetup();
        // The kept name (offset 260) is the set-up's file name, which the
        // joiner resolves in its own folders.
        GameRoomRecord room = screen->GameRoom();
        CopyGameRoomText(room.path, sizeof room.path, setup->fileName);
        ::WriteGameRoomRecord(room, out);
    }
    void OnGameRoomInfo(const uint8_t* record, size_t size) override {
        if (NetScreen* screen = GetNetScreen()) screen->OnGameRoomInfo(record, size);
    }
    void LobbySetupReceived() override {
        if (NetScreen* screen = GetNetScreen()) screen->OnSetupReceived();
        NotifyPeerOfScreenMode();
    }
    void ResetLobbyRoomPanel() override {
        if (NetScreen* screen = GetNetScreen()) screen->ResetRoomPanel();
    }
    // Leaving the network game: the lobby screen forgets the set-up too.
    void SetNetworkGame(bool on) override {
        GameSetupNetHooks::SetNetworkGame(on);
        if (NetScreen* screen = GetNetScreen(); screen != nullptr && !on) screen->SetSetupReceived(false);
    }
    void LeaveMenusForGame() override {
        FreeGameFileLists();
        EndPointerMode();
    }
    // The joiner's reported screen: the host's debriefing Continue and turn
    // button read the flags it sets.
    void SetPeerScreenFlags(bool inDebrief, bool onStrategic) override {
        if (NetworkGame* game = CurrentNetworkGame()) game->Session().SetPeerScreenFlags(inDebrief, onStrategic);
    }
    // The campaign screens' side of the peer's controls.
    bool MarkPeerDone(int code) override { return ::NetMarkPeerDone(code); }
    void ClearDoneFlags(int code) override { ::NetClearDoneFlags(code); }
    void ClearDebriefFlags() override { ::NetClearDoneFlags(16); }
    void NetContinueCampaign() override {
        if (NetworkGame* game = CurrentNetworkGame()) game->NetContinueCampaign();
    }
    void StrategicEndTurn() override { ::NetStrategicEndTurn(); }
    void GoToBeginBattle() override { ::NetGoToBeginBattle(); }
    void SetCampaignOver() override { ::NetSetCampaignOver(); }
    void DemolishBattleBridge() override { ::NetDemolishBattleBridge(); }
    bool IsBattleGroupScreenCurrent() override { return ::NetIsBattleGroupScreenCurrent(); }
    void SetShownBGTeamName(int side, int id, const std::string& name) override {
        ::NetSetShownBGTeamName(side, id, name);
    }
};

AppNetworkHooks gHooks;

// The test link: "host:PORT" with VARNOK_TEST_GAME, or "join:ADDRESS:PORT".
struct TestLink {
    bool asked = false;
    bool taken = false;
    bool host = false;
    std::string address = "127.0.0.1";
    int port = 0;
    std::string game;
    bool started = false;
    bool active = false;  // this instance linked through the test link
};
TestLink gLink;

bool ReadTestLink() {
    const char* v = std::getenv("VARNOK_TEST_LINK");
    if (v == nullptr) return false;
    const std::string text = v;
    if (text.rfind("host:", 0) == 0) {
        gLink.host = true;
        gLink.port = std::atoi(text.c_str() + 5);
        const char* game = std::getenv("VARNOK_TEST_GAME");
        gLink.game = game != nullptr ? game : "";
        return gLink.port > 0 && !gLink.game.empty();
    }
    if (text.rfind("join:", 0) == 0) {
        const std::string rest = text.substr(5);
        const size_t colon = rest.find_last_of(':');
        if (colon == std::string::npos) return false;
        gLink.address = rest.substr(0, colon);
        gLink.port = std::atoi(rest.c_str() + colon + 1);
        return gLink.port > 0;
    }
    return false;
}

void LinkFailed() { WarningMessage(gHooks.Text(3175) + ": " + gHooks.Text(2146)); }

// The test link's game in the data folders: a single battle, an operation or
// a campaign, as its scenario header says; 0 when none of them holds it.
int FindTestLinkGame(const std::string& name, std::string* path) {
    if (name.find('/') != std::string::npos) return 0;
    const struct {
        GameFolder folder;
        int kind;
    } folders[] = {{kGameFolderBattles, 1}, {kGameFolderOps, 2}, {kGameFolderCampaign, 3}};
    for (const auto& f : folders) {
        std::string dir;
        const DirectoryRef* ref = GetGameFolderRef(f.folder);
        if (ref == nullptr || !GetDirectoryRefPath(&dir, ref)) continue;
        if (!dir.empty() && dir.back() != '/') dir += '/';
        ScenarioHeader header;
        if (ReadScenarioHeader((dir + name).c_str(), &header) == 1 && header.kind == f.kind) {
            *path = dir + name;
            return f.kind;
        }
    }
    return 0;
}

void TakeTestLinkRole() {
    GameSetup* setup = GetGameSetup();
    if (setup == nullptr) setup = CreateGameSetup();
    ShowStatusBanner(gHooks.Text(2146));
    RenderFrame();
    auto link = std::make_unique<DirectGameLink>(gLink.host ? 1 : 2, gLink.host ? 2 : 1, [](uint8_t* b, size_t n) {
        return NetSynthesizePeerLeft(gLink.host, b, n);
    });
    const bool linked = gLink.host ? link->Host(static_cast<uint16_t>(gLink.port), 60000, "127.0.0.1")
                                   : link->Join(gLink.address.c_str(), static_cast<uint16_t>(gLink.port), 60000);
    // Without the lobby's user list the two ends tell each other their
    // players' names.
    std::string opponent;
    const bool named = linked && link->ExchangePlayerNames(setup->playerName, &opponent, 10000);
    HideStatusBanner();
    if (!named) {
        LinkFailed();
        return;
    }
    gHooks.SetOpponentName(opponent);
    setup->networkGame = 1;
    if (gLink.host) {
        // The set-up as the set-up screen fills it for the named new game.
        std::string path;
        const int kind = FindTestLinkGame(gLink.game, &path);
        setup->side = 0;
        setup->gameKind = kind != 0 ? kind : 1;
        setup->loadSaved = 0;
        setup->options = DefaultSetupOptions(setup->gameKind);
        std::snprintf(setup->fileName, sizeof setup->fileName, "%s", gLink.game.c_str());
        setup->ResolveGameFilePath();
        // A new operation or campaign: the name is its save's (in Saved
        // Games), the scenario the one of the list, as the set-up screen
        // leaves them.
        if (setup->gameKind != 1) std::snprintf(setup->listPath, sizeof setup->listPath, "%s", path.c_str());
    }
    StartNetworkGame(std::move(link), gLink.host);
    gLink.active = true;
}
}  // namespace

namespace {
NetScreensInterface gScreensInterface(CurrentNetworkGame);
NetStrategicNetwork gStrategicNetwork(CurrentNetworkGame);
}  // namespace

void InstallNetworkGameHooks() {
    SetNetworkGameHooks(&gHooks);
    // The battle's pacing: in a network game the session's speed (the host
    // announces its GameSpeed setting, the joiner follows it), and a joining
    // machine's frame clock only follows the host.
    FrameClockHooks clock;
    clock.isNetworkGame = [] { return IsNetworkHost() || IsNetworkJoiner(); };
    clock.networkGameSpeed = GetNetworkGameSpeed;
    clock.isJoiningMachine = IsNetworkJoiner;
    clock.gameSpeedSetting = GetGameSpeedSetting;
    SetFrameClockHooks(std::move(clock));
    // The campaign screens and the strategic map reach the running network game.
    InstallScreensNet(&gScreensInterface);
    InstallStrategicNetwork(&gStrategicNetwork);
}

void InstallLobbyHooks() {
    // The lobby client's calls up: chat lines into the chat window, the
    // set-up's player name and game room, this machine's network role.
    LobbyClientHooks lobby;
    lobby.chatLine = [](const char* name, const char* text) {
        AddChatMessage(name, text, 0);
        SetChatButtonBlink(true);
    };
    lobby.setPlayerName = [](const char* name) {
        if (GameSetup* setup = GetGameSetup()) setup->SetPlayerName(name);
    };
    lobby.gameRoom = [](std::string* file, int* side, int* kind) {
        const GameSetup* setup = GetGameSetup();
        if (setup == nullptr) return;
        *file = setup->fileName;
        *side = setup->side;
        *kind = SetupGameKindCode();
    };
    lobby.isNetworkHost = IsNetworkHost;
    lobby.setNetworkRole = [](bool host) { SetNetworkRole(host ? 1 : 0); };
    // The link to the opponent is up: the network game starts over it with
    // the role the challenge gave (its link-up follows at the next pump).
    // The joiner's game room shows at once: the host's set-up only comes
    // once it has chosen a game (one without a game is refused), and until a
    // screen changes the joiner would wait under the connecting banner, which
    // takes every press. Its ready button waits for the set-up.
    lobby.gameLinkUp = [](int32_t) {
        const bool host = NetworkRole() == 1;
        StartNetworkGame(MakeLobbyGameLink(), host);
        if (!host && ::IsLobbyScreenCurrent()) GetNetScreen()->SetInGame(true);
    };
    lobby.notifyLeaving = NetNotifyLeaving;
    // The link's waits draw the banner and keep the window answering.
    lobby.drawFrame = [] {
        RenderFrame();
        PumpMessages();
    };
    // The quit question answered Yes (or the program told to end) ends them.
    lobby.quitAsked = [] { return IsQuitRequested() || IsQuitFlagRaised(); };
    InstallLobbyClientHooks(lobby);
    // The session makes the lobby client at start and ends it at shutdown.
    NetworkLobbyHooks session;
    session.make = [] {
        FreeLobbyClient();
        MakeLobbyClient();
    };
    session.shutdown = [] {
        if (LobbyClient* client = TheLobbyClient()) client->LeaveLobby();
        FreeLobbyClient();
    };
    session.transport = []() -> const GameTransport* { return TheLobbyClient(); };
    InstallNetworkLobbyHooks(session);
    // The lobby screen's calls into the session: the role, the host's start,
    // and the client when the session has not made one.
    LobbyScreenServices lobbyScreen;
    lobbyScreen.setNetworkRole = SetNetworkRole;
    lobbyScreen.startNetworkGame = [] {
        if (NetworkGame* game = CurrentNetworkGame()) game->NetSendStartGame();
    };
    lobbyScreen.ensureLobbyClient = [] { MakeLobbyClient(); };
    InstallLobbyScreenServices(lobbyScreen);
}

void ResetTestLinkForTests() { gLink = TestLink{}; }

void NetworkFrameStep(int screenMode) {
    if (!gLink.asked) {
        gLink.asked = true;
        gLink.taken = !ReadTestLink();
    }
    if (!gLink.taken && screenMode == kScreenModeMainMenu) {
        gLink.taken = true;
        TakeTestLinkRole();
    }
    NetworkGame* game = CurrentNetworkGame();
    if (game == nullptr || screenMode == kScreenModeBattle) return;
    // A game the lobby's link started ends once the lobby client is back in
    // the lobby (the link was ended or dropped, or never came up) and no
    // battle runs: the next link starts a new one.
    if (!gLink.active && !IsInBattle() && (screenMode == kScreenModeLobby || screenMode == kScreenModeMainMenu)) {
        const LobbyClient* client = TheLobbyClient();
        if (client == nullptr || client->State() < LOBBY_ROUTING_HOST) {
            EndNetworkGame();
            return;
        }
    }
    game->Pump().PumpNetworkGame();
    // The host starts the game once the joiner has answered its set-up.
    if (gLink.active && gLink.host && !gLink.started && gHooks.setupAnswered && game->IsNetworkGame()) {
        gLink.started = true;
        game->NetSendStartGame();
    }
    // The test link (scripts/run-pair) starts a single battle unattended: past
    // the battle-group screen as its Begin would (the joiner's signal, the
    // host's wait for it), then both load the battle. Once per start of the
    // game. A game the lobby started, and an operation or a campaign, waits
    // on that screen for both players' Begin.
    const GameSetup* setup = GetGameSetup();
    if (!gLink.active || screenMode != 18 || !game->GameStarted() || setup == nullptr || setup->gameKind != 1) return;
    game->ClearGameStarted();
    GameState* gs = GameStateHolder::Current();
    if (!game->GoToBeginBattle() || gs == nullptr || ChooseNextBattle(gs) != 1) return;
    SetScreenMode(kScreenModeBeginBattle);
}
