// libFuzzer target: answers of the lobby's web service. The first byte picks
// the reader (0 the result code, 1 the user list, 2 the server list); the
// rest is the answer's text. After each answer the lists must hold only
// bounded, terminated fields, positive ids, running indexes 0..n-1 each
// once, and ports within 1..65535.
// Seed corpus: fuzz/corpus/fuzz_lobby_lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "net/lobby/HttpClient.h"
#include "net/lobby/LobbyClient.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckLists(const LobbyClient& c) {
    std::set<int32_t> indexes;
    for (const LobbyUser& u : c.Users()) {
        Check(std::memchr(u.name, 0, sizeof u.name) != nullptr);
        Check(std::memchr(u.address, 0, sizeof u.address) != nullptr);
        Check(u.userId > 0);
        Check(indexes.insert(u.runningIndex).second);
    }
    Check(c.UserCount() == c.Users().size());
    if (!indexes.empty()) Check(*indexes.begin() == 0 && *indexes.rbegin() == static_cast<int32_t>(indexes.size()) - 1);
    if (const ServerEntry* chat = c.ChatServer()) Check(chat->port >= 1 && chat->port <= 65535);
    for (const ServerEntry& s : c.RoutingServers()) {
        Check(s.port >= 1 && s.port <= 65535);
        Check(std::memchr(s.address, 0, sizeof s.address) != nullptr && s.address[0] != 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One client for every input, without an HTTP worker: only its readers run.
    static LobbyClient* client = [] {
        LobbyClient* c = new LobbyClient;
        StopHttpClient(0);
        return c;
    }();
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    HttpResult result;
    result.text = text;
    switch (data[0] % 3) {
        case 0: {
            const int32_t code = LobbyResultCode(text);
            Check(code == LobbyResultCode(result));
            break;
        }
        case 1:
            result.kind = LOBBY_REQ_USER_LIST;
            client->OnHttpResult(result);
            break;
        default:
            // The reader alone: a list that reads well would make the client
            // connect to the chat server it names.
            client->ParseServerList(text);
            break;
    }
    CheckLists(*client);
    return 0;
}
