#pragma once
// What passes between the lobby client and the screens: this player's user
// info record, the entries other users announce, chat lines both ways, and
// whether the lobby is active. The front end calls these; the lobby client
// calls up through LobbyClientHooks.
#include <cstddef>
#include <cstdint>

class LobbyClient;

// Builds this player's user info record and sends it to user 0 (with a
// lobby client); false when nothing was sent.
bool NetBuildUserInfo(int32_t userId, bool inRoom);
// A user's announced record (at least the record's 140 bytes): the entry is
// added when missing (the screen's list rebuilt), then its game name, game
// kind code, side and room mark are copied.
void NetUpdateLobbyUser(LobbyClient& client, int32_t userId, const uint8_t* record, size_t length);
// A line from a lobby user for the chat window.
void NetLobbyChatLine(const char* name, const char* text);
// A line typed by this player: shown with the player's name and sent to
// everybody in the lobby.
void SendLobbyChatLine(const char* text);
// A lobby client exists and is logged in.
bool IsLobbyActive();
