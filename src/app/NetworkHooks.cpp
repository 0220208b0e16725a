#include "app/NetworkHooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Window.h"
#include "battle/sim/BattleSetup.h"
#include "campaign/state/GameStateHolder.h"
#include "core/Errors.h"
#include "frontend/ChatWindow.h"
#include "frontend/FileLists.h"
#include "frontend/GameSetup.h"
#include "frontend/NetGameSetup.h"
#include "gfx/Direct3D.h"
#include "net/GameTransport.h"
#include "net/NetCampaignScreens.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "platform/window.h"
#include "sound/SoundThread.h"
#include "ui/PointerMode.h"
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
    void Warning(const std::string& text) override { WarningMessage(text); }
    void MessageBox(int textId, int) override { WarningMessage(Text(textId)); }
    void AddChatMessage(const std::string& sender, const std::string& text, int style) override {
        ::AddChatMessage(sender.c_str(), text.c_str(), style);
    }
    void ChatNote(const std::string& text, int style) override { AddChatLine(text.c_str(), style); }
    void SetChatButtonBlink() override { BlinkChatButton(); }
    void HideChatWindow() override { ShowChatWindow(false); }
    void BeginTransferProgress(int id, int range) override { ::BeginTransferProgress(Text(id).c_str(), range); }
    void ShowTransferProgress(int percent) override { SetTransferProgress(percent); }
    bool SetGameRoomReady(int, bool) override {
        setupAnswered = true;
        return true;
    }
    void LeaveMenusForGame() override {
        FreeGameFileLists();
        EndPointerMode();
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
    bool handedOver = false;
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
    HideStatusBanner();
    if (!linked) {
        LinkFailed();
        return;
    }
    setup->networkGame = 1;
    if (gLink.host) {
        // The set-up as the set-up screen fills it for the named single battle.
        setup->side = 0;
        setup->gameKind = 1;
        setup->loadSaved = 0;
        setup->options = DefaultSetupOptions(1);
        std::snprintf(setup->fileName, sizeof setup->fileName, "%s", gLink.game.c_str());
        setup->ResolveGameFilePath();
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
    // The campaign screens and the strategic map reach the running network game.
    InstallScreensNet(&gScreensInterface);
    InstallStrategicNetwork(&gStrategicNetwork);
}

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
    game->Pump().PumpNetworkGame();
    // The host starts the game once the joiner has answered its set-up.
    if (gLink.active && gLink.host && !gLink.started && gHooks.setupAnswered && game->IsNetworkGame()) {
        gLink.started = true;
        game->NetSendStartGame();
    }
    // The battle-group screen's stand-in has no network begin: the test link
    // hands over to the battle as the screen will (the joiner's signal, the
    // host's wait for it), then both load the battle.
    if (!gLink.active || gLink.handedOver || screenMode != 18 || !game->GameStarted()) return;
    gLink.handedOver = true;
    GameState* gs = GameStateHolder::Current();
    if (!game->GoToBeginBattle() || gs == nullptr || ChooseNextBattle(gs) != 1) return;
    SetScreenMode(kScreenModeBeginBattle);
}
