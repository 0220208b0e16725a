#include "net/lobby/LobbyClient.h"

#include <strings.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "net/lobby/ForumBrowser.h"
#include "net/lobby/HttpClient.h"
#include "platform/clock.h"
#include "ui/LobbyDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/StatusBanner.h"

namespace {

constexpr int kLoginGameString = 3008;      // the log-in's third value

constexpr int kPathUserList = 3004;
constexpr int kPathKeepAlive = 3005;
constexpr int kPathLogout = 3006;
constexpr int kPathLogin = 3007;
constexpr int kPathCreateAccount = 3009;
constexpr int kPathServerList = 3050;

constexpr int kBannerLoggingIn = 2133;
constexpr int kBannerLists = 2134;
constexpr int kBannerForum = 2135;

// How long a waited-for request sleeps between looks at the results.
constexpr uint32_t kBlockingPollMs = 5;
// The reason text of an answer that did not come in time (string 3100 + 3).
constexpr int32_t kLobbyLateAnswerCode = 3;

LobbyClientHooks gClientHooks;
std::unique_ptr<LobbyClient> gLobby;

void CopyBounded(char* out, size_t size, std::string_view text) {
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// A host name or address: visible characters only (no blank, no control
// byte, nothing beyond ASCII).
bool IsVisibleWord(std::string_view word) {
    for (unsigned char c : word)
        if (c <= 0x20 || c >= 0x7F) return false;
    return !word.empty();
}

// A positive decimal that fills the whole field, or false.
bool ParseDecimal(std::string_view field, int32_t* out) {
    if (field.empty()) return false;
    const char* end = field.data() + field.size();
    auto [p, ec] = std::from_chars(field.data(), end, *out);
    return ec == std::errc() && p == end;
}

void ShowBanner(int stringId) {
    if (StatusBannerExists()) ShowStatusBanner(GetStringRef(stringId));
}

void HideBanner() {
    if (StatusBannerExists()) HideStatusBanner();
}

// The lines of a text one at a time, split at line feeds (a carriage return
// before one is dropped; the text after the last line feed is a line too).
// Nothing is kept: an answer of millions of empty lines costs one pass over
// its bytes, and a reader that has what it wants stops there.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool Next(std::string_view* line) {
        if (start_ > text_.size()) return false;
        size_t end = text_.find('\n', start_);
        if (end == std::string_view::npos) end = text_.size();
        *line = text_.substr(start_, end - start_);
        if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
        start_ = end + 1;
        return true;
    }

private:
    std::string_view text_;
    size_t start_ = 0;
};

}  // namespace

void InstallLobbyClientHooks(const LobbyClientHooks& hooks) { gClientHooks = hooks; }

const LobbyClientHooks& CurrentLobbyClientHooks() { return gClientHooks; }

// ---- the client ------------------------------------------------------------------------

LobbyClient::LobbyClient()
    : forum_(std::make_unique<ForumBrowser>(this)), chat_(std::make_unique<FramedConnection>()) {
    StartHttpClient();
}

LobbyClient::~LobbyClient() {
    ForgetLoginAccount();
    StopHttpClient(5000);
    LeaveChat();
    DropGameConnection();
    ClearUsers();
    ClearServers();
}

const LobbyUser* LobbyClient::FindUserByIndex(int32_t runningIndex) const {
    // Each index is held once. A parsed or added list counts them from the
    // back, one renumbered by a removal from the front: those two places are
    // looked at first, so the screen's walk over the rows stays linear.
    const size_t n = users_.size();
    if (runningIndex >= 0 && static_cast<size_t>(runningIndex) < n) {
        const LobbyUser& back = users_[n - 1 - static_cast<size_t>(runningIndex)];
        if (back.runningIndex == runningIndex) return &back;
        const LobbyUser& front = users_[static_cast<size_t>(runningIndex)];
        if (front.runningIndex == runningIndex) return &front;
    }
    for (const LobbyUser& u : users_)
        if (u.runningIndex == runningIndex) return &u;
    return nullptr;
}

const LobbyUser* LobbyClient::FindUserById(int32_t userId) const {
    for (const LobbyUser& u : users_)
        if (u.userId == userId) return &u;
    return nullptr;
}

LobbyUser* LobbyClient::FindUserById(int32_t userId) {
    for (LobbyUser& u : users_)
        if (u.userId == userId) return &u;
    return nullptr;
}

int32_t LobbyClient::UserIdAtIndex(int32_t runningIndex) const {
    const LobbyUser* u = FindUserByIndex(runningIndex);
    return u != nullptr ? u->userId : 0;
}

void LobbyClient::ClearUsers() {
    users_.clear();
    userCount_ = 0;
    ownUserId_ = 0;
    opponentUserId_ = 0;
}

void LobbyClient::ClearServers() {
    hasChatServer_ = false;
    chatServer_ = ServerEntry{};
    routingServers_.clear();
}

bool LobbyClient::AddUser(const char* name, int32_t userId) {
    // A chat server announcing ever new users fills the list only so far.
    if (userCount_ >= kMaxLobbyUsers) return false;
    LobbyUser u;
    CopyBounded(u.name, sizeof u.name, name != nullptr ? name : "");
    u.userId = userId;
    u.runningIndex = static_cast<int32_t>(userCount_++);
    users_.push_front(u);
    return true;
}

void LobbyClient::KeepOpponentName() {
    if (const LobbyUser* u = opponentUserId_ != 0 ? FindUserById(opponentUserId_) : nullptr) {
        keptOpponentName_ = u->name;
        keptOpponentId_ = opponentUserId_;
    }
}

const char* LobbyClient::OpponentName() const {
    if (opponentUserId_ == 0) return nullptr;
    if (const LobbyUser* u = FindUserById(opponentUserId_)) return u->name;
    return keptOpponentId_ == opponentUserId_ ? keptOpponentName_.c_str() : nullptr;
}

bool LobbyClient::RemoveUser(int32_t userId) {
    KeepOpponentName();
    for (auto it = users_.begin(); it != users_.end(); ++it) {
        if (it->userId != userId) continue;
        users_.erase(it);
        int32_t index = 0;
        for (LobbyUser& u : users_) u.runningIndex = index++;
        userCount_ = static_cast<uint32_t>(users_.size());
        LobbyScreen().RefreshUserList(0, true);
        return true;
    }
    return false;
}

namespace {

// One line of a user list: the address (one visible word of at most 15
// characters), a blank, the name between double quotes (at most 63
// characters), a blank and the id (a positive decimal). False for a line
// that breaks any of these ("FAIL parsing lobby user list.").
bool ReadUserLine(std::string_view line, LobbyUser* out) {
    const size_t blank = line.find(' ');
    bool ok = blank != std::string_view::npos && blank > 0 && blank < kLobbyAddressBytes &&
              IsVisibleWord(line.substr(0, blank));
    size_t open = blank + 1, close = std::string_view::npos;
    if (ok) ok = open < line.size() && line[open] == '"';
    if (ok) {
        close = line.find('"', open + 1);
        ok = close != std::string_view::npos && close - open - 1 < kLobbyNameBytes && close + 1 < line.size() &&
             line[close + 1] == ' ' && line.substr(open + 1, close - open - 1).find('\0') == std::string_view::npos;
    }
    int32_t id = 0;
    if (ok) ok = ParseDecimal(line.substr(close + 2), &id) && id > 0;
    if (!ok) return false;
    CopyBounded(out->address, sizeof out->address, line.substr(0, blank));
    CopyBounded(out->name, sizeof out->name, line.substr(open + 1, close - open - 1));
    out->userId = id;
    return true;
}

}  // namespace

void LobbyClient::ParseUserList(std::string_view text) {
    const char* stored = GetSettingText(kSetSUser);
    const bool named = stored != nullptr && stored[0] != 0;
    // The player is the last entry of the player's name (in any case); its
    // name is taken once, after the list, so that an answer repeating it
    // writes the settings file once at most.
    LobbyUser own;
    LineReader lines(text);
    for (std::string_view line; userCount_ < kMaxLobbyUsers && lines.Next(&line);) {
        LobbyUser u;
        if (!ReadUserLine(line, &u)) continue;
        u.runningIndex = static_cast<int32_t>(userCount_++);
        if (named && strcasecmp(u.name, stored) == 0) own = u;
        users_.push_front(u);
    }
    if (own.userId == 0) return;
    if (std::strcmp(own.name, stored) != 0) SetSettingText(kSetSUser, own.name);
    if (gClientHooks.setPlayerName != nullptr) gClientHooks.setPlayerName(own.name);
    ownUserId_ = own.userId;
}

void LobbyClient::TakeUserAddresses(std::string_view text) {
    // Only the entries held get their address: the list, its order and
    // what the chat server announced stay as they are. As many lines as the
    // list may hold are read.
    uint32_t read = 0;
    LineReader lines(text);
    for (std::string_view line; read < kMaxLobbyUsers && lines.Next(&line);) {
        LobbyUser listed;
        if (!ReadUserLine(line, &listed)) continue;
        ++read;
        if (LobbyUser* held = FindUserById(listed.userId))
            std::memcpy(held->address, listed.address, sizeof held->address);
    }
}

bool LobbyClient::ParseServerList(std::string_view text) {
    LineReader lines(text);
    std::string_view code, counted, chatLine;
    if (!lines.Next(&code) || !lines.Next(&counted) || !lines.Next(&chatLine)) return false;
    // The second line counts the servers, the chat server among them.
    int32_t count = 0;
    auto [end, ec] = std::from_chars(counted.data(), counted.data() + counted.size(), count);
    if (ec != std::errc() || end == counted.data() || count < 2) return false;
    auto parse = [](std::string_view line, ServerEntry* out) {
        // "%15[^;];%d": an address of 1 to 15 characters up to ";" (a host
        // name or dotted address: visible characters only), then a port.
        const size_t semi = line.find(';');
        if (semi == std::string_view::npos || semi == 0 || semi >= kLobbyAddressBytes) return false;
        if (!IsVisibleWord(line.substr(0, semi))) return false;
        int32_t port = 0;
        std::string_view rest = line.substr(semi + 1);
        auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
        if (ec != std::errc() || p == rest.data() || port < 1 || port > 65535) return false;
        CopyBounded(out->address, sizeof out->address, line.substr(0, semi));
        out->port = port;
        return true;
    };
    ServerEntry chat;
    if (!parse(chatLine, &chat)) return false;
    chatServer_ = chat;
    hasChatServer_ = true;
    for (std::string_view line; routingServers_.size() < kMaxRoutingServers && lines.Next(&line);) {
        ServerEntry routing;
        if (parse(line, &routing)) routingServers_.push_front(routing);
    }
    return true;
}

int32_t LobbyClient::BlockingRequest(const std::string& url, int32_t kind, std::string* textOut, uint32_t timeoutMs) {
    if (QueueRequest(url, kind) != 0 || !HttpClientExists()) return kLobbyNoAnswerCode;
    const uint32_t start = PlatformTicksMs();
    for (;;) {
        HttpResult result;
        while (PopHttpResult(kLobbyHttpChannel, &result)) {
            if (result.kind != kind) {
                if ((result.kind & kHttpProgressBit) == 0) OnHttpResult(result);
                continue;
            }
            const int32_t code = LobbyResultCode(result);
            if (textOut != nullptr) {
                textOut->clear();
                if (result.text) {
                    std::string_view t = *result.text;
                    size_t i = 0;
                    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
                    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
                    textOut->assign(t.substr(i));
                }
            }
            return code;
        }
        if (!HttpClientExists()) return kLobbyNoAnswerCode;
        if (timeoutMs > 0 && PlatformTicksMs() - start >= timeoutMs) return kLobbyNoAnswerCode;
        PlatformSleepMs(kBlockingPollMs);
    }
}

void LobbyClient::RequestUserList() {
    QueueRequest(BuildLobbyUrl(kPathUserList, {}), LOBBY_REQ_USER_LIST);
    LobbyScreen().RefreshUserList(0, false);
}

bool LobbyClient::LookUpAddresses() {
    // One in flight at a time: the HTTP client takes its requests in order,
    // so a second could only be answered after the first.
    // Without an HTTP client none is in flight, nor can one be sent.
    if (!HttpClientExists()) {
        addressLookupTag_ = 0;
        return false;
    }
    if (addressLookupTag_ != 0) return true;
    const std::string url = BuildLobbyUrl(kPathUserList, {});
    // Tags (1 and up) are unique in the process, so that no client takes
    // another's answer for its own.
    static std::atomic<uint32_t> issued{0};
    const int32_t tag = static_cast<int32_t>(issued.fetch_add(1) % static_cast<uint32_t>(INT32_MAX)) + 1;
    if (url.empty() || HttpGet(kLobbyHttpChannel, url, LOBBY_REQ_USER_LIST, tag, 0) != 0) return false;
    lastRequestPath_ = HttpTracePath(url);
    addressLookupTag_ = tag;
    return true;
}

uint32_t LobbyClient::AddressWaitMs() { return static_cast<uint32_t>(GetSetting(kSetConnectTimeout)); }

void LobbyClient::RequestServerList() { QueueRequest(BuildLobbyUrl(kPathServerList, {}), LOBBY_REQ_SERVER_LIST); }

bool LobbyClient::RefreshLists() {
    RequestUserList();
    ClearServers();
    RequestServerList();
    return true;
}

void LobbyClient::KeepAlive() {
    const uint32_t now = PlatformTicksMs();
    if (now - lastKeepAlive_ <= kLobbyKeepAliveMs) return;
    lastKeepAlive_ = now;
    QueueRequest(BuildLobbyUrl(kPathKeepAlive, {}), LOBBY_REQ_KEEP_ALIVE);
}

void LobbyClient::OnHttpResult(const HttpResult& result) {
    const int32_t code = LobbyResultCode(result);
    switch (result.kind) {
        case LOBBY_REQ_USER_LIST: {
            if (result.userValue != 0) {
                // An address look-up (a game connection may wait for it).
                if (result.userValue == addressLookupTag_) addressLookupTag_ = 0;
                if (code != 0 && result.text) TakeUserAddresses(*result.text);
                break;
            }
            // A refresh during a challenge or a game link keeps the ids the
            // challenge and the link go by (the list would otherwise forget
            // the opponent, and every answer of theirs would be refused).
            const bool keepIds = state_ >= LOBBY_CHALLENGE_HOST_SENT || waitingLink_.opponent != 0;
            const int32_t own = ownUserId_, opponent = opponentUserId_, pending = pendingOpponent_;
            KeepOpponentName();
            ClearUsers();
            // The leading number counts the users: 0 leaves the list empty
            // and the screen still showing it as loading.
            if (code != 0) {
                if (result.text) ParseUserList(*result.text);
                LobbyScreen().RefreshUserList(0, true);
            }
            if (keepIds) {
                if (ownUserId_ == 0) ownUserId_ = own;
                opponentUserId_ = opponent;
                pendingOpponent_ = pending;
            }
            break;
        }
        case LOBBY_REQ_SERVER_LIST:
            if (code != 0) break;
            ClearServers();
            if (result.text && ParseServerList(*result.text) && !IsChatConnected()) ConnectToChatServer(ownUserId_);
            break;
        case LOBBY_REQ_LOGIN:
        case LOBBY_REQ_CREATE_ACCOUNT: TakeLoginAnswer(result); break;
        case LOBBY_REQ_FORUM_LOGIN:
        case LOBBY_REQ_FORUM_INDEX:
        case LOBBY_REQ_FORUM:
        case LOBBY_REQ_TOPIC:
        case LOBBY_REQ_NEW_TOPIC:
        case LOBBY_REQ_REPLY:
            if (forum_) forum_->OnResult(result);
            break;
        default: break;
    }
}

int LobbyClient::ForumRowCount() const { return forum_ ? forum_->RowCount() : 0; }
int LobbyClient::DrawForumRow(int row, const Rect& rect) { return forum_ ? forum_->DrawRow(row, rect) : 0; }
int LobbyClient::TopicPostCount() const { return forum_ ? forum_->PostLineCount() : 0; }
int LobbyClient::DrawTopicRow(int row, const Rect& rect) { return forum_ ? forum_->DrawPostLine(row, rect) : 0; }
int LobbyClient::SelectForumRow(int row) { return forum_ ? forum_->SelectRow(row) : 0; }
const char* LobbyClient::CurrentTopicText() const { return forum_ ? forum_->CurrentTopicName() : nullptr; }

int LobbyClient::PostNewTopic(const char* subject, const char* body) {
    if (subject == nullptr || body == nullptr) return 1;
    return forum_ ? forum_->PostNewTopic(subject, body) : kLobbyNoAnswerCode;
}

int LobbyClient::PostReply(const char* text) {
    if (text == nullptr) return 1;
    return forum_ ? forum_->PostReply(text) : kLobbyNoAnswerCode;
}

void LobbyClient::Poll() {
    if (state_ >= LOBBY_IN_LOBBY) KeepAlive();
    ChatServerStep();
    HttpResult result;
    while (PopHttpResult(kLobbyHttpChannel, &result)) {
        if ((result.kind & kHttpProgressBit) != 0) continue;
        OnHttpResult(result);
    }
    ResumeGameConnection();
}

bool LobbyClient::LoginDialog() {
    for (;;) {
        const int step = LoginDialogStep();
        if (step != 1) return step == 2;
        PlatformSleepMs(kBlockingPollMs);
    }
}

void LobbyClient::ForgetLoginAccount() {
    if (loginAccount_) ClearAccountRecord(loginAccount_.get());
    loginAccount_.reset();
    loginWait_ = LoginWait{};
}

void LobbyClient::CancelLogin() {
    const bool waiting = loginWait_.kind != 0;
    ForgetLoginAccount();
    if (state_ == LOBBY_LOGGED_OUT && loginStep_ != 0) {
        HideBanner();
        loginStep_ = 0;
    }
    // The request in flight is dropped with the client (the next log-in
    // starts a new one), so a server that holds it holds nobody. An address
    // look-up goes with it: no answer to it can come.
    if (waiting) StopHttpClient(0);
    addressLookupTag_ = 0;
}

void LobbyClient::TakeLoginAnswer(const HttpResult& result) {
    if (loginWait_.kind == 0 || result.kind != loginWait_.kind || result.userValue != loginWait_.tag) return;
    loginWait_.answered = true;
    loginWait_.code = LobbyResultCode(result);
}

int LobbyClient::LoginDialogStep() {
    if (!HttpClientExists()) StartHttpClient();
    if (!HttpClientExists()) {
        ForgetLoginAccount();
        return 0;
    }
    if (!loginAccount_) {
        loginAccount_ = std::make_unique<AccountRecord>();
        loginAccount_->mode = 2;
        CopyBounded(loginAccount_->user, sizeof loginAccount_->user,
                    GetSettingText(kSetSUser) ? GetSettingText(kSetSUser) : "");
        CopyBounded(loginAccount_->password, sizeof loginAccount_->password,
                    GetSettingText(kSetSPass) ? GetSettingText(kSetSPass) : "");
        loginShowDialog_ = true;
    }
    AccountRecord& record = *loginAccount_;
    if (loginWait_.kind == 0) {
        if (loginShowDialog_ && !(accountProvider_ != nullptr ? accountProvider_(&record) : ShowAccountDialog(&record))) {
            ForgetLoginAccount();
            return 0;
        }
        loginShowDialog_ = true;
        // The request goes out and the step returns: the screen keeps
        // drawing and taking input while the answer is awaited.
        const bool create = record.mode == 1;
        const std::string url =
            create ? BuildLobbyUrl(kPathCreateAccount, {record.user, record.password, record.third})
                   : BuildLobbyUrl(kPathLogin, {record.user, record.password, GetStringRef(kLoginGameString)});
        loginWait_ = LoginWait{};
        loginWait_.kind = create ? LOBBY_REQ_CREATE_ACCOUNT : LOBBY_REQ_LOGIN;
        loginWait_.tag = ++loginTag_;
        loginWait_.start = PlatformTicksMs();
        lastRequestPath_ = HttpTracePath(url);
        if (url.empty() || HttpGet(kLobbyHttpChannel, url, loginWait_.kind, loginWait_.tag, 0) != 0) {
            loginWait_.answered = true;
            loginWait_.code = kLobbyNoAnswerCode;
        }
        return 1;
    }
    HttpResult result;
    while (!loginWait_.answered && PopHttpResult(kLobbyHttpChannel, &result)) {
        if ((result.kind & kHttpProgressBit) != 0) continue;
        if (result.kind == loginWait_.kind && result.userValue == loginWait_.tag) {
            TakeLoginAnswer(result);
        } else {
            OnHttpResult(result);
        }
    }
    if (!loginWait_.answered) {
        if (PlatformTicksMs() - loginWait_.start < kLoginAnswerLimitMs) return 1;
        // No answer in time: said, and the stuck request dropped (an address
        // look-up with it).
        StopHttpClient(0);
        addressLookupTag_ = 0;
        loginWait_.answered = true;
        loginWait_.code = kLobbyLateAnswerCode;
    }
    const int32_t kind = loginWait_.kind;
    const int32_t code = loginWait_.code;
    loginWait_ = LoginWait{};
    if (code != 0) {
        // Reported; the dialog comes again.
        ReportLobbyFailure(code, 0);
        return 1;
    }
    SetSettingText(kSetSUser, record.user);
    SetSettingText(kSetSPass, record.password);
    if (kind == LOBBY_REQ_CREATE_ACCOUNT) {
        // The new account logs in at once, without the dialog.
        record.mode = 2;
        loginShowDialog_ = false;
        return 1;
    }
    ForgetLoginAccount();
    return 2;
}

bool LobbyClient::ForumLogin() { return forum_ && forum_->Login(); }

int LobbyClient::LoginStep() {
    if (state_ != LOBBY_LOGGED_OUT) return 1;
    auto fail = [this] {
        HideBanner();
        loginStep_ = 0;
        return 0;
    };
    switch (loginStep_) {
        case 0:
            ShowBanner(kBannerLoggingIn);
            loginStep_ = 1;
            return 1;
        case 1: {
            const int step = LoginDialogStep();
            if (step == 0) return fail();
            if (step == 2) {
                ShowBanner(kBannerLists);
                loginStep_ = 2;
            }
            return 1;
        }
        case 2:
            RequestUserList();
            ClearServers();
            RequestServerList();
            ShowBanner(kBannerForum);
            loginStep_ = 3;
            return 1;
        case 3:
            if (!ForumLogin()) return fail();
            HideBanner();
            loginStep_ = 4;
            return 1;
        default:
            state_ = LOBBY_IN_LOBBY;
            lastKeepAlive_ = PlatformTicksMs();
            return 1;
    }
}

bool LobbyClient::Logout() {
    LeaveChat();
    loginStep_ = 0;
    ownUserId_ = 0;
    opponentUserId_ = 0;
    pendingOpponent_ = 0;
    waitingLink_ = WaitingLink{};
    // A look-up still on its way answers a log-in that is over: the next
    // one's starts anew.
    addressLookupTag_ = 0;
    state_ = LOBBY_LOGGED_OUT;
    QueueRequest(BuildLobbyUrl(kPathLogout, {}), LOBBY_REQ_LOGOUT);
    return false;
}

bool LobbyClient::Relogin() {
    RequestUserList();
    ClearServers();
    RequestServerList();
    ForumLogin();
    return true;
}

bool LobbyClient::LeaveLobby() {
    // A log-in that waits for its answer ends at once (no wait on it below).
    if (loginWait_.kind != 0) CancelLogin();
    ForgetLoginAccount();
    if (IsInGame()) EndGameLink();
    state_ = LOBBY_LOGGED_OUT;
    loginStep_ = 0;
    lastKeepAlive_ = 0;
    ClearUsers();
    ClearServers();
    if (forum_) forum_->DropPages();
    Logout();
    StopHttpClient(5000);
    return true;
}

LobbyClient* TheLobbyClient() { return gLobby.get(); }

LobbyClient& MakeLobbyClient() {
    if (!gLobby) gLobby = std::make_unique<LobbyClient>();
    return *gLobby;
}

void FreeLobbyClient() { gLobby.reset(); }
