#pragma once
// The multiplayer session as the rest of the program sees it. While a
// network game runs (StartNetworkGame: a game link to the opponent and this
// machine's role), every call goes to it (net/NetworkGame). Without one the
// calls take the least form: no lobby, no peer, no link (status 1), and what
// would be sent goes nowhere; that form keeps its values in one plain record
// that tests set and read (the game never sets them).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameTransport;
class NetworkGame;
struct NetworkGameHooks;

// The calls up of the network game (the set-up record, the window, the
// screens); src/app installs the game's. Null: the headless least form. The
// caller keeps them alive.
void SetNetworkGameHooks(NetworkGameHooks* hooks);
NetworkGameHooks* InstalledNetworkGameHooks();
// Starts a network game over a game link that is up: makes the game with the
// installed hooks and the game's transfer folders, installs its battle hooks
// and runs NetGameLinkUp (the link-up itself follows at the next pump). A
// game already running is ended first.
NetworkGame* StartNetworkGame(std::unique_ptr<GameTransport> transport, bool host);
// The running network game (null: none).
NetworkGame* CurrentNetworkGame();
// Ends the running network game: its battle hooks go and the link is shut.
void EndNetworkGame();
// Pumps the running network game once (the front end's frames); nothing without one.
void PumpNetworkSession();

// The online lobby as the session sees it (net/lobby sits above and src/app
// installs its calls; each may stay null, the least form noted).
struct NetworkLobbyHooks {
    // Destroys a lobby client left from before and makes a new one (none).
    void (*make)() = nullptr;
    // Leaves the lobby and destroys its client (nothing).
    void (*shutdown)() = nullptr;
    // The lobby client as a transport, for the link status outside a network
    // game (null: none, or no client).
    const GameTransport* (*transport)() = nullptr;
};
void InstallNetworkLobbyHooks(const NetworkLobbyHooks& hooks);
const NetworkLobbyHooks& NetworkLobbyHooksInForce();

// (Re)creates the lobby client and resets the session.
void InitNetworkSession();
// Leaves the lobby, closes the game link and destroys the lobby client.
void ShutdownNetwork();
// This machine's role in the network game being arranged in the lobby:
// -1 none, 0 joiner, 1 host. With the set-up's network flag on it answers
// IsNetworkHost and IsNetworkJoiner until a network game runs, and it gives
// the role of the game the lobby's link starts.
void SetNetworkRole(int code);
int NetworkRole();
// The lobby client ends the game link: in a network game the host sends
// control 14 while the link is up, the joiner sends it always.
void NetNotifyLeaving();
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
// The battle's speed factor in a network game (1.0, 2.0 or 4.0): the host
// reads its GameSpeed setting and announces a change to the joiner, which
// answers the factor the host announced. 1.0 without a network game.
float GetNetworkGameSpeed();
// A dismissed battle message waits for the peer: the host's peer has not
// loaded the battle, or the joiner has not had the host's state yet. False
// outside a network game.
bool NetIsPeerNotReady();
// The status banner that says this machine waits for the other player.
void ShowPeerWaitBanner();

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
