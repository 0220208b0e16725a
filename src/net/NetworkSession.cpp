/*
 * Keeps the current network game in one file-wide pointer and offers free functions that forward
 * to it, so callers need no game object of their own. Without a game, some of them use the seam
 * record instead, which supplies preset answers and collects what would have been sent; others do
 * nothing or give a neutral answer. A new game is built on the installed hooks, attached to its
 * transport, hooked into the battle and then told that its link is up. The role code and the lobby
 * hooks are kept apart from the game, so ending one game leaves them in place.
 */
#include "net/NetworkSession.h"

#include "core/Settings.h"
#include "net/HostEvents.h"
#include "net/JoinerMessages.h"
#include "net/NetworkGame.h"
#include "ui/UiHooks.h"

namespace {
NetworkSeamValues gSeam;
NetworkGameHooks* gHooks = nullptr;
std::unique_ptr<NetworkGame> gGame;
NetworkLobbyHooks gLobby;
// 1 is host, 0 is joiner and -1 is no role; consulted only while no game exists.
int gRole = -1;

// The set-up's network flag, read through the installed hooks.
bool SetupIsNetworkGame() { return gHooks != nullptr && gHooks->IsNetworkGame(); }
}

NetworkSeamValues& NetworkSeam() { return gSeam; }
void ResetNetworkSeamForTests() { gSeam = NetworkSeamValues{}; }

void SetNetworkGameHooks(NetworkGameHooks* hooks) { gHooks = hooks; }
NetworkGameHooks* InstalledNetworkGameHooks() { return gHooks; }

// Any earlier game ends first, so its battle hooks are out before the new ones go in. The returned
// pointer stays owned here and dangles after EndNetworkGame.
NetworkGame* StartNetworkGame(std::unique_ptr<GameTransport> transport, bool host) {
    EndNetworkGame();
    gGame = std::make_unique<NetworkGame>(gHooks, GameTransferFolders());
    gGame->Attach(std::move(transport), host);
    gGame->InstallBattleHooks();
    gGame->NetGameLinkUp();
    return gGame.get();
}

NetworkGame* CurrentNetworkGame() { return gGame.get(); }

void EndNetworkGame() {
    if (!gGame) return;
    gGame->RemoveBattleHooks();
    gGame.reset();
}

void PumpNetworkSession() {
    if (gGame) gGame->Pump().PumpNetworkGame();
}

void InstallNetworkLobbyHooks(const NetworkLobbyHooks& hooks) { gLobby = hooks; }
const NetworkLobbyHooks& NetworkLobbyHooksInForce() { return gLobby; }

void InitNetworkSession() {
    EndNetworkGame();
    gRole = -1;
    if (gLobby.make != nullptr) gLobby.make();
}

void ShutdownNetwork() {
    // The lobby leaves first: ending the game link tells the peer while the
    // game still runs.
    if (gLobby.shutdown != nullptr) gLobby.shutdown();
    EndNetworkGame();
    gRole = -1;
}

// Any other code counts as no role: 2 is stored as -1, so neither role query matches it.
void SetNetworkRole(int code) { gRole = code == 0 || code == 1 ? code : -1; }
int NetworkRole() { return gRole; }

void NetNotifyLeaving() {
    if (gGame) gGame->NetNotifyLeaving();
}

// The running game answers first, then the lobby's transport, and the seam's preset value only
// when neither exists.
int GetNetworkLinkStatus() {
    if (gGame) return gGame->Session().LinkStatus();
    const GameTransport* lobby = gLobby.transport != nullptr ? gLobby.transport() : nullptr;
    return lobby != nullptr ? TransportLinkStatus(lobby) : gSeam.linkStatus;
}
bool IsNetworkHost() {
    if (gGame) return gGame->IsHost() && gGame->IsNetworkGame();
    // The seam's flag is enough alone, while the role code also needs the set-up's network flag.
    return gSeam.host || (gRole == 1 && SetupIsNetworkGame());
}
bool IsNetworkJoiner() {
    if (gGame) return gGame->IsJoiner() && gGame->IsNetworkGame();
    return gSeam.joiner || (gRole == 0 && SetupIsNetworkGame());
}
void LeaveNetworkGame() {
    if (gGame) gGame->LeaveNetworkGame();
}
void NetSetPauseCode(int code, int leaving) {
    if (gGame && gGame->IsNetworkGame()) gGame->Session().SetPauseCode(code, leaving != 0);
}
void NetSendHostControl(int code) {
    if (gGame) gGame->Control().NetSendHostControl(code);
}
void NetSendJoinerControl(int code) {
    if (gGame) gGame->Control().NetSendJoinerControl(code);
}
void NetSendSoundEvent(int id, int side, int parameter, int x, int y) {
    // The pump as first argument selects another overload, so this does not call itself.
    if (gGame && gGame->IsHost()) NetSendSoundEvent(gGame->Pump(), id, side, parameter, x, y);
}

void SendChatLine(const char* text, int colour) {
    if (gGame) {
        gGame->SendChatLine(text, colour);
        return;
    }
    // A null text is stored as an empty string, keeping both lists the same length so that an
    // index pairs text with colour.
    gSeam.chatLines.emplace_back(text != nullptr ? text : "");
    gSeam.chatColours.push_back(colour);
}
int GetPeerScreenMode() { return gGame ? gGame->Session().PeerScreenMode() : gSeam.peerScreenMode; }
void NetSendScreenMode(int mode) {
    if (gGame) {
        gGame->Control().NetSendScreenMode(mode);
        return;
    }
    gSeam.screenModes.push_back(mode);
}
void NetSendUnitDisplaySettings() {
    if (gGame && gGame->IsJoiner())
        NetSendUnitDisplaySettings(gGame->Session(), GetSetting(kSetBarType), GetSetting(kSetOutlineType),
                                   GetSettingBool(kSetExpanded));
}
float GetNetworkGameSpeed() { return gGame && gGame->IsNetworkGame() ? gGame->Session().GameSpeed() : 1.0f; }
bool NetIsPeerNotReady() { return gGame && gGame->IsNetworkGame() && gGame->Session().IsPeerNotReady(); }
void ShowPeerWaitBanner() {
    if (gGame) gGame->ShowBanner(gGame->Text(kTextPeerWait));
}
void NetSendGameSetup() {
    if (gGame) {
        gGame->NetSendGameSetup();
        return;
    }
    ++gSeam.gameSetupsSent;
}

void InstallNetworkUiHooks() {
    UiNetworkHooks h;
    h.setPauseCode = NetSetPauseCode;
    h.peerNotReady = NetIsPeerNotReady;
    h.showPeerWaitBanner = ShowPeerWaitBanner;
    InstallUiNetworkHooks(h);
}
