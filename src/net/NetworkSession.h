#pragma once
// The multiplayer session as the rest of the program sees it. Least form
// until the network layer exists: there is never a lobby, a peer or a link.

// (Re)creates the lobby client and resets the session.
void InitNetworkSession();
// Leaves the lobby, closes the game link and destroys the lobby client.
void ShutdownNetwork();
// 1 no lobby client or not logged in, 2 in the lobby, 4 the game link is up.
int GetNetworkLinkStatus();
bool IsNetworkHost();
bool IsNetworkJoiner();
void LeaveNetworkGame();
// Pause reasons of a network game in play (codes 1, 2, 4, 8 set; 0xFE, 0xFD,
// 0xFB, 0xF7 clear; 0 and 255 assign). Nothing outside a network game.
void NetSetPauseCode(int code, int leaving);
// Control codes to the peer (14: the player quits).
void NetSendHostControl(int code);
void NetSendJoinerControl(int code);
// Host only: sends a unit sound with its map point (-1, -1 for none) to the
// joiner, which plays it through its own sound functions.
void NetSendSoundEvent(int id, int side, int parameter, int x, int y);
// Tells the peer the local screen mode (0 while a dialog is up); nothing
// without a link.
void NetSendScreenMode(int mode);
// Joiner only: sends BarType, OutlineType and the inverted Expanded flag to
// the host; nothing without a link.
void NetSendUnitDisplaySettings();

// Hands the interface kit the session's pause codes (ui/UiHooks.h; start-up).
void InstallNetworkUiHooks();
