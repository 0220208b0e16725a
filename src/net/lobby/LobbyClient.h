#pragma once
// The player's presence in the online lobby: log-in state, the user and
// server lists, the web requests and their answers. One client exists,
// reached through TheLobbyClient(); main thread only. The HTTP worker never
// touches it: results are popped here.
//
// The lobby is an outside service. Every answer is bounded before it is
// stored: list lines with over-long fields are skipped, result codes are read
// with from_chars, and no answer ends the program.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Rect.h"
#include "net/GameTransport.h"
#include "net/lobby/LobbyService.h"

struct AccountRecord;
struct HttpResult;
class ForumBrowser;
class LobbyClient;

enum LobbyState : int32_t {
    LOBBY_LOGGED_OUT = 0,
    LOBBY_IN_LOBBY = 1,
    LOBBY_CHALLENGE_HOST_SENT = 2,
    LOBBY_CHALLENGE_JOIN_SENT = 3,
    LOBBY_ROUTING_HOST = 4,
    LOBBY_ROUTING_CLIENT = 5,
    LOBBY_ROUTED_HOST = 8,
    LOBBY_ROUTED_CLIENT = 9,
    LOBBY_DIRECT_HOST = 10,
    LOBBY_DIRECT_CLIENT = 11,
};

// Keep-alives go out when more than this has passed since the last one.
inline constexpr uint32_t kLobbyKeepAliveMs = 60000;

// The most users the list holds (from the service's list and the chat
// server's announcements together); further ones are not added.
inline constexpr uint32_t kMaxLobbyUsers = 1024;
// The routing servers read from the server list; the lines after them are
// not read (both players read the same list, so they still choose alike).
inline constexpr size_t kMaxRoutingServers = 64;

struct ServerEntry {
    char address[kLobbyAddressBytes] = {};
    int32_t port = 0;
};

// What the client asks of the layers above it; each member may stay null
// (the least form noted).
struct LobbyClientHooks {
    // The game set-up's player name (nothing).
    void (*setPlayerName)(const char* name) = nullptr;
    // The game room this player has chosen: the game file's name, the side
    // (-1 none) and the game kind code (-1 none). Least: none.
    void (*gameRoom)(std::string* gameFile, int* side, int* gameKind) = nullptr;
    // Sets this player's game role in the set-up (true: network host).
    void (*setNetworkRole)(bool host) = nullptr;
    // A chat line from a user, for the lobby chat window (nothing).
    void (*chatLine)(const char* userName, const char* text) = nullptr;
    // The game link to `opponentId` is up: the game protocol starts its
    // link-up (nothing).
    void (*gameLinkUp)(int32_t opponentId) = nullptr;
    // The game protocol tells the peer that this player leaves (nothing).
    void (*notifyLeaving)() = nullptr;
    // This machine hosts the network game (the peer-left message's type).
    bool (*isNetworkHost)() = nullptr;
    // Draws one frame at once and takes the window's waiting messages (the
    // banner during the link's waits, the window answering; nothing).
    void (*drawFrame)() = nullptr;
    // The player asked to quit: a wait of the link's ends at once, as a
    // failure with neither the routing fall-back nor a warning (never).
    bool (*quitAsked)() = nullptr;
};
void InstallLobbyClientHooks(const LobbyClientHooks& hooks);
const LobbyClientHooks& CurrentLobbyClientHooks();

// The game roles of a game connection.
inline constexpr int kLobbyRoleHost = 4;
inline constexpr int kLobbyRoleClient = 5;
// The user info record a CHAT_INFO carries.
inline constexpr size_t kLobbyUserInfoBytes = 140;

// The record this player announces: own id, the stored user name, and the
// game room from the hook (in no room: empty file, side 255, kind -1).
void BuildUserInfoRecord(int32_t ownId, bool inRoom, uint8_t out[kLobbyUserInfoBytes]);
// A user's announced record (at least the record's 140 bytes): the entry is
// added when missing (the screen's list rebuilt), then its game name, game
// kind code, side and room mark are copied.
void NetUpdateLobbyUser(LobbyClient& client, int32_t userId, const uint8_t* record, size_t length);
// A line from a lobby user for the chat window.
void NetLobbyChatLine(const char* name, const char* text);

class LobbyClient : public GameTransport, public LobbyRequestQueue {
public:
    LobbyClient();
    ~LobbyClient() override;
    LobbyClient(const LobbyClient&) = delete;
    LobbyClient& operator=(const LobbyClient&) = delete;

    // ---- the lobby screen's calls ----
    // One step of the log-in sequence: 1 = go on calling, 0 = failed or
    // cancelled (the step is back at 0).
    int LoginStep();
    void Poll();
    bool Relogin();
    bool LeaveLobby();
    bool IsActive() const { return state_ >= LOBBY_IN_LOBBY; }

    // ---- lists ----
    uint16_t UserCount() const { return static_cast<uint16_t>(userCount_); }
    const LobbyUser* FindUserByIndex(int32_t runningIndex) const;
    const LobbyUser* FindUserById(int32_t userId) const;
    LobbyUser* FindUserById(int32_t userId);
    int32_t UserIdAtIndex(int32_t runningIndex) const;
    // Front first, as the screen shows them.
    const std::deque<LobbyUser>& Users() const { return users_; }
    const ServerEntry* ChatServer() const { return hasChatServer_ ? &chatServer_ : nullptr; }
    // Front first: the reverse of their order in the server list.
    const std::deque<ServerEntry>& RoutingServers() const { return routingServers_; }
    bool AddUser(const char* name, int32_t userId);
    bool RemoveUser(int32_t userId);

    // ---- requests ----
    void RequestUserList();
    void RequestServerList();
    bool RefreshLists();
    // Fetches the user list for its addresses alone (a user the chat server
    // announced has none): the answer fills in the address of every entry
    // held and changes nothing else. One look-up at a time: while one is in
    // flight no other goes out (it would only queue behind it); its answer,
    // a log-out, leaving the lobby or a cancelled log-in ends it. False when
    // none could be sent (no HTTP client).
    bool LookUpAddresses();
    bool AddressLookUpPending() const { return addressLookupTag_ != 0; }
    // A game connection waits at most this long for its opponent's address
    // (the direct link's allowance, ConnectTimeout).
    static uint32_t AddressWaitMs();
    void KeepAlive();
    bool Logout();
    // Queues the GET and waits for the result of its kind (others go to
    // OnHttpResult); `timeoutMs` 0 waits without limit, bounded in practice by
    // the HTTP timeouts and by the client's stop. The code; the text after
    // the code and its blanks into `textOut` when given.
    int32_t BlockingRequest(const std::string& url, int32_t kind, std::string* textOut, uint32_t timeoutMs);
    void OnHttpResult(const HttpResult& result);
    // The list parsers (the answer's whole text).
    void ParseUserList(std::string_view text);
    void TakeUserAddresses(std::string_view text);
    bool ParseServerList(std::string_view text);

    // ---- chat, challenges and the game link ----
    bool ConnectToChatServer(int32_t ownId);
    // Handles the waiting chat frames, at most kChatFramesPerStep (the rest
    // waits for the next poll); false when the chat connection is not
    // connected.
    bool ChatServerStep();
    // A whole user list's announcements (kMaxLobbyUsers, the largest honest
    // burst, which a newcomer gets at once) in one poll; a user who sends
    // without end cannot hold the lobby screen.
    static constexpr uint32_t kChatFramesPerStep = 1024;
    bool SendChatText(int32_t userId, const char* text);
    bool SendInfo(int32_t userId, const uint8_t* record, size_t length);
    bool SendChat(int32_t userId, uint32_t subtype, const void* data, size_t length);
    bool SendChallenge(int32_t userId, bool host);
    void LeaveChat();
    // One chat payload from `senderId` (bounded: at least 8 bytes).
    void OnChatMessage(int32_t senderId, const uint8_t* payload, size_t length);
    void ChallengeAnswered(int32_t userId, bool hostChallengeDeclined);
    // Starts the game connection with `opponentId` as host or client. An
    // opponent without an address (held without one, or not in the list)
    // first has it looked up: the start then waits (the banner up, the main
    // loop running) until the answer is in or AddressWaitMs has passed, and
    // goes on at a later Poll (ResumeGameConnection). True when the link is
    // up or the start waits.
    bool StartGameConnection(int32_t opponentId, int role);
    // Goes on with a start that waits for the address once it may.
    void ResumeGameConnection();
    // The opponent a start waits for (0: none).
    int32_t WaitingLinkOpponent() const { return waitingLink_.opponent; }
    // `stopped` (optional) is set when the connect ended for a quit.
    bool ConnectToRoutingServer(int32_t ownId, int32_t opponentId, bool* stopped = nullptr);
    // How long the routing connect waits: the timeout of this client's last
    // successful listen for a direct link (ConnectTimeout then), else 60 s.
    uint32_t RoutingConnectWaitMs() const { return lastListenMs_ != 0 ? lastListenMs_ : kDefaultConnectWaitMs; }
    static constexpr uint32_t kDefaultConnectWaitMs = 60000;
    void EnterGame();
    void EndGameLink();
    bool IsInGame() const;
    bool IsDirectConnection() const;
    bool IsChatConnected() const;
    // The most frames the chat connection's queue has held.
    size_t ChatPeakQueuedFrames() const;
    // The user this client challenged, or whose host challenge it accepted
    // (0: none): the only one whose CHAT_CONNECT_NOW is obeyed.
    int32_t PendingOpponent() const { return pendingOpponent_; }
    uint32_t LinkDeadline() const { return linkDeadline_; }
    // The routing server a pair of ids uses (null without one).
    const ServerEntry* RoutingServerFor(int32_t ownId, int32_t opponentId) const;
    void SetOwnUserId(int32_t id) { ownUserId_ = id; }

    // ---- the network game's transport ----
    bool SendGameData(int32_t userId, const uint8_t* data, size_t size) override;
    GameDataResult ReceiveGameData(uint8_t* buffer, size_t capacity) override;
    bool WaitForGameData(uint32_t timeoutMs) override;
    bool IsLoggedIn() const override { return state_ >= LOBBY_IN_LOBBY; }
    bool IsGameLinkUp() const override { return IsInGame(); }
    int32_t OpponentId() const override { return opponentUserId_; }
    void DropGameLink() override;
    void Shutdown() override { LeaveLobby(); }
    size_t SendBacklog() const override;
    size_t PeakQueuedFrames() const override;

    // ---- the forum (0 or null without a forum browser) ----
    ForumBrowser* Forum() const { return forum_.get(); }
    int ForumRowCount() const;
    int DrawForumRow(int row, const Rect& rect);
    int TopicPostCount() const;
    int DrawTopicRow(int row, const Rect& rect);
    int SelectForumRow(int row);
    const char* CurrentTopicText() const;
    // 1 when an argument is null, 16 without a forum browser.
    int PostNewTopic(const char* subject, const char* body);
    int PostReply(const char* text);

    // ---- the log-in dialog ----
    // One step of the log-in dialog's exchange, never waiting on the
    // service: 1 go on calling (the dialog was shown and its request went
    // out, or the answer is awaited), 2 logged in, 0 cancelled. A failure
    // (also no answer within kLoginAnswerLimitMs) is reported and the dialog
    // comes again at the next step.
    int LoginDialogStep();
    // The same to the end, for the tools and tests (it waits).
    bool LoginDialog();
    // Ends a log-in that waits for its answer (Escape, Cancel on the lobby
    // screen): the account is forgotten and the request dropped.
    void CancelLogin();
    bool LoginWaiting() const { return loginWait_.kind != 0; }
    static constexpr uint32_t kLoginAnswerLimitMs = 30000;
    // Where the log-in's account comes from: the account dialog
    // (ShowAccountDialog) unless a provider is set; a headless runner sets
    // one. It fills the record as the dialog would (mode 1 a new account, 2 a
    // log-in) and answers false to cancel; it is asked again after a failure.
    using AccountProvider = bool (*)(AccountRecord* record);
    void SetAccountProvider(AccountProvider provider) { accountProvider_ = provider; }

    // ---- state ----
    int32_t State() const { return state_; }
    void SetState(int32_t state) { state_ = state; }
    int32_t LoginStepIndex() const { return loginStep_; }
    int32_t OwnUserId() const { return ownUserId_; }
    int32_t OpponentUserId() const { return opponentUserId_; }
    // The opponent's lobby name: its list entry's, or the name its entry had
    // once the entry is gone (an opponent in a routed game leaves the chat
    // server, and the list with it); null without an opponent or a name.
    const char* OpponentName() const;
    uint32_t LastKeepAlive() const { return lastKeepAlive_; }

private:
    void ClearUsers();
    void ClearServers();
    bool ForumLogin();
    void ForgetLoginAccount();
    void TakeLoginAnswer(const HttpResult& result);

    // The log-in's request awaited: its kind, tag (the request's user
    // value), start and, once come, its code.
    struct LoginWait {
        int32_t kind = 0;
        int32_t tag = 0;
        uint32_t start = 0;
        bool answered = false;
        int32_t code = 0;
    };
    LoginWait loginWait_;
    int32_t loginTag_ = 0;
    std::unique_ptr<AccountRecord> loginAccount_;
    bool loginShowDialog_ = true;

    std::deque<LobbyUser> users_;
    uint32_t userCount_ = 0;
    ServerEntry chatServer_;
    bool hasChatServer_ = false;
    std::deque<ServerEntry> routingServers_;
    int32_t loginStep_ = 0;
    int32_t state_ = LOBBY_LOGGED_OUT;
    uint32_t lastKeepAlive_ = 0;
    int32_t ownUserId_ = 0;
    int32_t opponentUserId_ = 0;
    // The opponent's name as its list entry last gave it, and for whom.
    std::string keptOpponentName_;
    int32_t keptOpponentId_ = 0;
    void KeepOpponentName();
    // Chat and game link.
    bool SendPresence();
    GameDataResult PeerLeft(uint8_t* buffer, size_t capacity);
    void DropGameConnection();
    bool LinkGame(int32_t opponentId, int role);
    // Each end of a new direct link names itself (FRAME_LOGIN with `ownId`)
    // and waits at most `timeoutMs` for the other's: true when the far end
    // is the opponent.
    static bool GreetDirectPeer(FramedConnection& link, int32_t ownId, int32_t opponentId, uint32_t timeoutMs);
    // Runs `work` (a connect or a listen on `connection`, which nothing else
    // touches) while this thread draws the banner and takes the window's
    // messages; its answer. A quit asked before or meanwhile aborts
    // `connection` and ends the wait (false, `stopped` set).
    static bool WhileDrawing(FramedConnection& connection, const std::function<bool()>& work, bool* stopped);
    // No address to link with: held without one, or not in the list.
    bool LacksAddress(int32_t userId) const;
    // The timeout of the last successful listen (0: none yet).
    uint32_t lastListenMs_ = 0;
    // The tag (the request's user value) of the address look-up in flight
    // (0: none).
    int32_t addressLookupTag_ = 0;
    // A game connection's start that waits for the opponent's address.
    struct WaitingLink {
        int32_t opponent = 0;
        int role = 0;
        uint32_t since = 0;
    };
    WaitingLink waitingLink_;
    FramedConnection* GameConnection() const;
    std::unique_ptr<ForumBrowser> forum_;
    std::unique_ptr<FramedConnection> chat_;
    std::unique_ptr<DirectGameLink> direct_;
    std::unique_ptr<FramedConnection> routed_;
    AccountProvider accountProvider_ = nullptr;
    int32_t pendingOpponent_ = 0;
    uint32_t linkDeadline_ = 0;
    bool peerLeftDelivered_ = false;
    // Frames of the routed link that were not the game's (see TraceStrayFrame).
    uint32_t strayFrames_ = 0;
};

// The program's one client (null before MakeLobbyClient and after
// FreeLobbyClient).
LobbyClient* TheLobbyClient();
// The client's game link as the transport a network game owns: every call
// goes to the program's one client at the time of the call (without one,
// nothing is sent or received and the link is down). Its Shutdown leaves the
// lobby alone: the session ends the lobby itself (ShutdownNetwork).
std::unique_ptr<GameTransport> MakeLobbyGameLink();
LobbyClient& MakeLobbyClient();
void FreeLobbyClient();
