#include "net/NetworkSession.h"

#include "ui/UiHooks.h"

void InitNetworkSession() {}
void ShutdownNetwork() {}
int GetNetworkLinkStatus() { return 1; }
bool IsNetworkHost() { return false; }
bool IsNetworkJoiner() { return false; }
void LeaveNetworkGame() {}
void NetSetPauseCode(int, int) {}
void NetSendScreenMode(int) {}
void NetSendUnitDisplaySettings() {}
void NetSendHostControl(int) {}
void NetSendJoinerControl(int) {}

void InstallNetworkUiHooks() {
    UiNetworkHooks h;
    h.setPauseCode = NetSetPauseCode;
    InstallUiNetworkHooks(h);
}
