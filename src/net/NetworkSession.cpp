#include "net/NetworkSession.h"

#include "ui/UiHooks.h"

namespace {
NetworkSeamValues gSeam;
}

NetworkSeamValues& NetworkSeam() { return gSeam; }
void ResetNetworkSeamForTests() { gSeam = NetworkSeamValues{}; }

void InitNetworkSession() {}
void ShutdownNetwork() {}
int GetNetworkLinkStatus() { return gSeam.linkStatus; }
bool IsNetworkHost() { return gSeam.host; }
bool IsNetworkJoiner() { return gSeam.joiner; }
void LeaveNetworkGame() {}
void NetSetPauseCode(int, int) {}
void NetSendHostControl(int) {}
void NetSendJoinerControl(int) {}

void SendChatLine(const char* text, int colour) {
    gSeam.chatLines.emplace_back(text != nullptr ? text : "");
    gSeam.chatColours.push_back(colour);
}
int GetPeerScreenMode() { return gSeam.peerScreenMode; }
void NetSendScreenMode(int mode) { gSeam.screenModes.push_back(mode); }
void NetSendUnitDisplaySettings() {}
void NetSendGameSetup() { ++gSeam.gameSetupsSent; }

void InstallNetworkUiHooks() {
    UiNetworkHooks h;
    h.setPauseCode = NetSetPauseCode;
    InstallUiNetworkHooks(h);
}
