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

void NetUpdateLobbyUser(LobbyClient& client, int32_t userId, const uint8_t* record, size_t length) {
    if (record == nullptr || length < kLobbyUserInfoBytes) return;
    const WireReader info(record, length);
    LobbyUser* user = client.FindUserById(userId);
    if (user == nullptr) {
        const std::string name = info.Text(user_info_record::userName);
        client.AddUser(name.c_str(), userId);
        LobbyScreen().RefreshUserList(0, true);
        user = client.FindUserById(userId);
        if (user == nullptr) return;
    }
    const std::string game = info.Text(user_info_record::gameFile);
    std::snprintf(user->gameName, sizeof user->gameName, "%s", game.c_str());
    user->gameKindCode = static_cast<int32_t>(info.Get(user_info_record::gameKind));
    const int side = static_cast<int>(info.Get(user_info_record::side));
    user->side = static_cast<int8_t>(side);  // the byte sign-extended: 255 is -1, in no room
    user->roomMark = side == 255 ? 0 : 2;
}

void NetLobbyChatLine(const char* name, const char* text) {
    if (CurrentLobbyClientHooks().chatLine != nullptr) CurrentLobbyClientHooks().chatLine(name, text);
}

void SendLobbyChatLine(const char* text) {
    LobbyClient* client = TheLobbyClient();
    if (client == nullptr || text == nullptr) return;
    const char* name = GetSettingText(kSetSUser);
    NetLobbyChatLine(name != nullptr ? name : "", text);
    client->SendChatText(0, text);
}

bool IsLobbyActive() {
    const LobbyClient* client = TheLobbyClient();
    return client != nullptr && client->IsActive();
}
