#pragma once
// The lobby's web service as the client and its forum reader reach it: the
// request kinds, the service's address (with the tests' host override), the
// request URLs, the answers' result codes and the failure warning, the
// request queue on the lobby channel, and the lobby screen's hooks. Main
// thread only.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

struct HttpResult;

enum LobbyRequestKind : int32_t {
    LOBBY_REQ_LOGIN = 1,
    LOBBY_REQ_CREATE_ACCOUNT = 2,
    LOBBY_REQ_LOGOUT = 4,
    LOBBY_REQ_KEEP_ALIVE = 5,
    LOBBY_REQ_USER_LIST = 6,
    LOBBY_REQ_FORUM_LOGIN = 7,
    LOBBY_REQ_FORUM_INDEX = 8,
    LOBBY_REQ_FORUM = 9,
    LOBBY_REQ_TOPIC = 10,
    LOBBY_REQ_NEW_TOPIC = 11,
    LOBBY_REQ_REPLY = 12,
    LOBBY_REQ_SERVER_LIST = 13,
};

// Every lobby request and its result travel on this channel.
inline constexpr int32_t kLobbyHttpChannel = 1;
// A code for "no answer" (no text) and the one codes of 50 and more become.
inline constexpr int32_t kLobbyNoAnswerCode = 16;

inline constexpr size_t kLobbyNameBytes = 64;     // a user's name, with its terminator
inline constexpr size_t kLobbyAddressBytes = 16;  // a dotted address, with its terminator

struct LobbyUser {
    char name[kLobbyNameBytes] = {};
    char gameName[kLobbyNameBytes] = {};
    char address[kLobbyAddressBytes] = {};
    int32_t userId = 0;
    int32_t runningIndex = 0;
    int32_t gameKindCode = 0;
    int32_t side = -1;
    int32_t roomMark = 0;
};

// What the client asks of the lobby screen. The least form is "no lobby
// screen": nothing is refreshed and a challenge is declined. The screen
// installs its own while it exists.
class LobbyScreenHooks {
public:
    virtual ~LobbyScreenHooks() = default;
    virtual void RefreshUserList(int /*row*/, bool /*deferred*/) {}
    virtual void RefreshForumList(int /*row*/, bool /*deferred*/) {}
    virtual bool ConfirmChallenge(const LobbyUser& /*from*/, bool /*asHost*/) { return false; }
    // The user declined: string 2144 (this player's host challenge) or 2145.
    virtual void ShowChallengeAnswer(const LobbyUser& /*user*/, bool /*hostChallengeDeclined*/) {}
    virtual void SetInGame(bool /*inGame*/) {}
};
// Null puts the least form back.
void InstallLobbyScreenHooks(LobbyScreenHooks* hooks);
LobbyScreenHooks& LobbyScreen();
// A lobby screen has installed its hooks.
bool LobbyScreenInstalled();

// The result code of an answer: the leading decimal number of the text;
// kLobbyNoAnswerCode without text or without a leading number.
int32_t LobbyResultCode(const HttpResult& result);
int32_t LobbyResultCode(std::string_view text);

// The test switch VARNOK_TEST_LOBBY=HOST:PORT (read once, at the first
// request) puts its host and port in place of the host part of strings 3000
// and 3053, so tests reach a stand-in lobby on a free port. Tests may also set
// it here; an empty text takes the strings as they stand.
void SetLobbyHostOverride(const std::string& hostPort);
// String 3000 (or 3053) with the override applied.
std::string LobbyServiceAddress();
std::string LobbyPostHost();

// Percent-encodes every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~).
std::string PercentEncode(std::string_view text);

// The request URL: the scheme prefix ("http://" unless string 3000 names
// its own scheme), string 3000 as it stands, then the path string `pathId`
// formatted once with string 2999 and then `values`, each percent-encoded.
// Empty when the path string does not take that many texts.
std::string BuildLobbyUrl(int pathId, std::initializer_list<std::string_view> values);

// The warning "<operation> failed. <reason>" for a result code: codes of 50
// and more are shown as 16, 49 shows nothing.
void ReportLobbyFailure(int32_t code, int operation);

// The web requests on the lobby channel, and the last one formatted.
class LobbyRequestQueue {
public:
    // Queues a GET on the lobby channel: 0, or 16 for an empty URL.
    int QueueRequest(const std::string& url, int32_t kind);
    // Queues a POST to string 3053's host: 0, or 16 when an argument is
    // missing.
    int QueuePost(const std::string& path, const std::string& body, int32_t kind);
    // The last request formatted, without its query (for diagnostics).
    const std::string& LastRequestPath() const { return lastRequestPath_; }

protected:
    // Requests sent outside the queue (the log-in's own) note their path here.
    std::string lastRequestPath_;
};
