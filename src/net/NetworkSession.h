#pragma once
// The multiplayer session as the rest of the program sees it. Least form
// until the network layer exists: there is never a lobby, a peer or a link
// (status 1), and what would be sent goes nowhere. The seam keeps its values
// in one plain record that tests set and read (the game never sets them), so
// that the chat window and the host's paths can be tested now.
#include <string>
#include <vector>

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

// A chat line to the game peer (colour 40 joiner, 56 host). The lobby's own
// chat lines go through net/lobby/LobbyRouting.
void SendChatLine(const char* text, int colour);
// The screen mode the peer last reported, and telling it ours.
int GetPeerScreenMode();
void NetSendScreenMode(int mode);
// Joiner only: its BarType and OutlineType settings and the inverted
// Expanded flag to the host.
void NetSendUnitDisplaySettings();
// The host's game set-up to the linked peer (nothing without a peer).
void NetSendGameSetup();

// Hands the interface kit the session's pause codes (ui/UiHooks.h; start-up).
void InstallNetworkUiHooks();

// The seam's values (tests): link status, roles, the peer's screen mode, and
// what was sent.
struct NetworkSeamValues {
    int linkStatus = 1;
    bool host = false;
    bool joiner = false;
    int peerScreenMode = 0;
    std::vector<std::string> chatLines;
    std::vector<int> chatColours;
    std::vector<int> screenModes;
    int gameSetupsSent = 0;
};
NetworkSeamValues& NetworkSeam();
void ResetNetworkSeamForTests();
