/*
 * Thin calls from the screens to the one lobby client, which each function looks up afresh, so a
 * call made while no client exists does nothing or answers false.
 */
#include "net/lobby/LobbyRouting.h"

#include <cstdio>
#include <string>

#include "core/Settings.h"
#include "net/NetFrames.h"
#include "net/lobby/LobbyClient.h"

bool NetBuildUserInfo(int32_t userId, bool inRoom) {
    LobbyClient* client = TheLobbyClient();
    if (client == nullptr) return false;
    uint8_t record[kLobbyUserInfoBytes];
    BuildUserInfoRecord(userId, inRoom, record);
    return client->SendInfo(0, record, sizeof record);
}

void SendLobbyChatLine(const char* text) {
    LobbyClient* client = TheLobbyClient();
    if (client == nullptr || text == nullptr) return;
    const char* name = GetSettingText(kSetSUser);
    // A missing setting becomes an empty name; the line is shown here first, whatever the send
    // then answers.
    NetLobbyChatLine(name != nullptr ? name : "", text);
    client->SendChatText(0, text);
}

bool IsLobbyActive() {
    const LobbyClient* client = TheLobbyClient();
    return client != nullptr && client->IsActive();
}
