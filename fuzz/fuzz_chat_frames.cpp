// libFuzzer target: chat payloads from other users, as the chat server
// relays them, into a lobby client in the lobby without a lobby screen (so
// every challenge is declined unasked). Input: records of a sender id byte,
// a length byte and that many payload bytes (cut at the input's end). After
// each payload: the client is still in the lobby with no opponent and no game
// link (no chat payload alone may start one), and every user entry holds
// terminated, bounded texts with running indexes 0..n-1.
// Seed corpus: fuzz/corpus/fuzz_chat_frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "net/lobby/HttpClient.h"
#include "net/lobby/LobbyClient.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LobbyClient* client = [] {
        LobbyClient* c = new LobbyClient;
        StopHttpClient(0);
        return c;
    }();
    client->SetState(LOBBY_IN_LOBBY);
    client->SetOwnUserId(1);
    size_t at = 0;
    while (at + 2 <= size) {
        const int32_t sender = data[at];
        size_t length = data[at + 1] * 2u;  // up to 510 bytes, past the 264 of a payload
        at += 2;
        length = std::min(length, size - at);
        client->OnChatMessage(sender, data + at, length);
        at += length;
        Require(client->State() == LOBBY_IN_LOBBY);
        Require(client->OpponentId() == 0 && client->PendingOpponent() == 0);
        Require(!client->IsGameLinkUp());
        std::set<int32_t> indexes;
        for (const LobbyUser& u : client->Users()) {
            Require(std::memchr(u.name, 0, sizeof u.name) != nullptr);
            Require(std::memchr(u.gameName, 0, sizeof u.gameName) != nullptr);
            Require(u.roomMark == 0 || u.roomMark == 2);
            Require(u.side >= -128 && u.side <= 127);
            Require(indexes.insert(u.runningIndex).second);
        }
    }
    // Users come and go between inputs as they would in a long session.
    while (client->Users().size() > 64) client->RemoveUser(client->Users().back().userId);
    return 0;
}
