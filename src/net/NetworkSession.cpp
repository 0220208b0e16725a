#include "net/NetworkSession.h"

#include "net/HostEvents.h"
#include "net/NetworkGame.h"
#include "ui/UiHooks.h"

namespace {
NetworkSeamValues gSeam;
NetworkGameHooks* gHooks = nullptr;
std::unique_ptr<NetworkGame> gGame;
}

NetworkSeamValues& NetworkSeam() { return gSeam; }
void ResetNetworkSeamForTests() { gSeam = NetworkSeamValues{}; }

void SetNetworkGameHooks(NetworkGameHooks* hooks) { gHooks = hooks; }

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

// The lobby client is not made here yet: a session starts and ends without a
// network game.
void InitNetworkSession() { EndNetworkGame(); }
void ShutdownNetwork() { EndNetworkGame(); }

int GetNetworkLinkStatus() { return gGame ? gGame->Session().LinkStatus() : gSeam.linkStatus; }
bool IsNetworkHost() { return gGame ? gGame->IsHost() && gGame->IsNetworkGame() : gSeam.host; }
bool IsNetworkJoiner() { return gGame ? gGame->IsJoiner() && gGame->IsNetworkGame() : gSeam.joiner; }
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
    if (gGame && gGame->IsHost()) NetSendSoundEvent(gGame->Pump(), id, side, parameter, x, y);
}

void SendChatLine(const char* text, int colour) {
    if (gGame) {
        gGame->SendChatLine(text, colour);
        return;
    }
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
void NetSendUnitDisplaySettings() {}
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
    InstallUiNetworkHooks(h);
}
