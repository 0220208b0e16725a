#pragma once
// What the screens ask of the lobby client: this player's user info record
// sent, a chat line typed by this player, and whether the lobby is active.
// The entries other users announce and the chat lines that come in are the
// client's own (net/lobby/LobbyClient.h); it calls up through
// LobbyClientHooks.
#include <cstdint>

// Builds this player's user info record and sends it to user 0 (with a
// lobby client); false when nothing was sent.
bool NetBuildUserInfo(int32_t userId, bool inRoom);
// A line typed by this player: shown with the player's name and sent to
// everybody in the lobby.
void SendLobbyChatLine(const char* text);
// A lobby client exists and is logged in.
bool IsLobbyActive();
