// The lobby client's chat traffic, challenges and game link: the chat
// server's frames, the challenge handshake, the direct link (the network
// game's DirectGameLink, framed as every direct link is) with a routing
// server as the fall-back, and the game data over whichever link is up.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <system_error>

#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "net/GameMessages.h"
#include "net/NetFrames.h"
#include "net/lobby/LobbyClient.h"
#include "platform/clock.h"
#include "ui/StatusBanner.h"

namespace {

constexpr size_t kChatPayloadBytes = 264;
constexpr size_t kChatHeaderBytes = 8;  // subtype and length before the data
constexpr size_t kChatDataBytes = 256;
constexpr int kBannerConnecting = 2146;
constexpr int kOperationGameLink = 15;
constexpr uint32_t kRoutingGraceMs = 30000;
// How often a link's wait draws the banner and takes the window's messages.
constexpr auto kLinkDrawPeriod = std::chrono::milliseconds(100);

void Trace(const char* line) { std::fprintf(stderr, "%s\n", line); }

const LobbyClientHooks& Hooks() { return CurrentLobbyClientHooks(); }

}  // namespace

void BuildUserInfoRecord(int32_t ownId, bool inRoom, uint8_t out[kLobbyUserInfoBytes]) {
    std::memset(out, 0, kLobbyUserInfoBytes);
    WireWriter w(out, kLobbyUserInfoBytes);
    w.Put(user_info_record::userId, ownId);
    const char* name = GetSettingText(kSetSUser);
    w.PutText(user_info_record::userName, name != nullptr ? name : "");
    std::string file;
    int side = -1, kind = -1;
    if (inRoom && Hooks().gameRoom != nullptr) Hooks().gameRoom(&file, &side, &kind);
    w.PutText(user_info_record::gameFile, inRoom ? file.c_str() : "");
    w.Put(user_info_record::side, inRoom && side >= 0 && side <= 254 ? side : 255);
    w.Put(user_info_record::gameKind, inRoom ? kind : -1);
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

bool LobbyClient::IsChatConnected() const { return chat_ && chat_->IsConnected(); }

size_t LobbyClient::ChatPeakQueuedFrames() const { return chat_ ? chat_->PeakQueuedFrames() : 0; }

FramedConnection* LobbyClient::GameConnection() const {
    if (direct_) return &direct_->Connection();
    return routed_.get();
}

bool LobbyClient::IsInGame() const {
    const FramedConnection* c = GameConnection();
    return c != nullptr && c->IsConnected() && state_ >= LOBBY_ROUTED_HOST;
}

size_t LobbyClient::SendBacklog() const {
    const FramedConnection* c = GameConnection();
    return c != nullptr ? c->SendBacklog() : 0;
}

size_t LobbyClient::PeakQueuedFrames() const {
    const FramedConnection* c = GameConnection();
    return c != nullptr ? c->PeakQueuedFrames() : 0;
}

bool LobbyClient::IsDirectConnection() const { return direct_ && direct_->Connection().IsConnected(); }

bool LobbyClient::ConnectToChatServer(int32_t ownId) {
    if (!hasChatServer_ || !chat_) return false;
    if (chat_->IsConnected()) return true;
    if (!chat_->Connect(chatServer_.address, static_cast<uint16_t>(chatServer_.port))) {
        Trace("FAILED connecting to chat server.");
        return false;
    }
    std::array<uint8_t, 64> login{};
    WireWriter(login.data(), login.size()).Put(login_payload::userId, ownId);
    if (!chat_->SendFrame(FRAME_LOGIN, 0, login.data(), login.size())) {
        Trace("FAILED sending Chat server login message.");
        return false;
    }
    uint8_t info[kLobbyUserInfoBytes];
    BuildUserInfoRecord(ownId, false, info);
    if (!SendInfo(0, info, sizeof info)) {
        Trace("FAILED sending our info to chat server.");
        return false;
    }
    return true;
}

bool LobbyClient::SendChat(int32_t userId, uint32_t subtype, const void* data, size_t length) {
    if (data == nullptr && length > 0) return false;
    if (!IsChatConnected()) return false;
    std::array<uint8_t, kChatPayloadBytes> payload{};
    WireWriter w(payload.data(), payload.size());
    w.Put(chat_payload::subtype, subtype);
    w.Put(chat_payload::length, static_cast<int64_t>(length));
    if (length > 0) w.PutBytes(chat_payload::data, data, std::min(length, kChatDataBytes));
    return chat_->SendFrame(FRAME_TO_USER, static_cast<uint32_t>(userId), payload.data(), payload.size());
}

bool LobbyClient::SendChatText(int32_t userId, const char* text) {
    if (text == nullptr) return false;
    const size_t n = std::strlen(text);
    if (n == 0) return true;
    return SendChat(userId, CHAT_TEXT, text, n);
}

bool LobbyClient::SendInfo(int32_t userId, const uint8_t* record, size_t length) {
    return SendChat(userId, CHAT_INFO, record, length);
}

bool LobbyClient::SendChallenge(int32_t userId, bool host) {
    if (!SendChat(userId, host ? CHAT_CHALLENGE_HOST : CHAT_CHALLENGE_JOIN, nullptr, 0)) return false;
    state_ = host ? LOBBY_CHALLENGE_HOST_SENT : LOBBY_CHALLENGE_JOIN_SENT;
    opponentUserId_ = userId;
    pendingOpponent_ = userId;
    // A user known from the chat server alone: its address is asked for now,
    // so that it is there when the game connection starts.
    if (LacksAddress(userId)) LookUpAddresses();
    return true;
}

void LobbyClient::LeaveChat() {
    if (!chat_) return;
    if (chat_->IsConnected()) SendChat(0, CHAT_LEAVING, nullptr, 0);
    chat_->Close();
}

bool LobbyClient::ChatServerStep() {
    if (!IsChatConnected() && (!chat_ || chat_->QueuedFrames() == 0)) return false;
    std::array<uint8_t, kFrameBufferSize> frame;
    for (uint32_t taken = 0; taken < kChatFramesPerStep; ++taken) {
        size_t size = frame.size();
        if (!chat_->Pop(frame.data(), size)) break;
        const NetFrameHeader h = ReadFrameHeader(frame.data());
        const uint8_t* payload = frame.data() + kFrameHeaderSize;
        const size_t length = size - kFrameHeaderSize;
        if (h.type == FRAME_FROM_USER) {
            OnChatMessage(static_cast<int32_t>(h.parameter), payload, length);
        } else if (h.type == FRAME_USER_LEFT && length >= 4) {
            const int32_t who = static_cast<int32_t>(WireReader(payload, length).Get(user_left_payload::userId));
            if (who != 0 && who != ownUserId_) RemoveUser(who);
            // An opponent gone while the link's start waits for its address
            // ends the attempt, as its leaving message would.
            if (who != 0 && who == waitingLink_.opponent) DropGameLink();
        }
    }
    return IsChatConnected();
}

void LobbyClient::ChallengeAnswered(int32_t userId, bool hostChallengeDeclined) {
    opponentUserId_ = 0;
    pendingOpponent_ = 0;
    waitingLink_ = WaitingLink{};
    state_ = LOBBY_IN_LOBBY;
    const LobbyUser* user = FindUserById(userId);
    if (user != nullptr) LobbyScreen().ShowChallengeAnswer(*user, hostChallengeDeclined);
}

void LobbyClient::OnChatMessage(int32_t senderId, const uint8_t* payload, size_t length) {
    if (payload == nullptr || length < kChatHeaderBytes) return;
    const WireReader r(payload, length);
    const uint32_t subtype = static_cast<uint32_t>(r.Get(chat_payload::subtype));
    const uint32_t said = static_cast<uint32_t>(r.Get(chat_payload::length));
    const size_t data = std::min<size_t>({said, kChatDataBytes, length - kChatHeaderBytes});
    const uint8_t* bytes = payload + kChatHeaderBytes;
    auto answer = [&](uint32_t sub) { SendChat(senderId, sub, nullptr, 0); };
    // Asks the player; a challenge in another state (a game connection
    // waiting for its address too), from nobody, from a user not in the list
    // or without a lobby screen is declined unasked. The address of a user
    // known from the chat server alone is looked up while the player
    // answers.
    auto confirm = [&](bool asHost) {
        if (state_ != LOBBY_IN_LOBBY || waitingLink_.opponent != 0 || senderId == 0 || !LobbyScreenInstalled())
            return false;
        const LobbyUser* from = FindUserById(senderId);
        if (from == nullptr) return false;
        if (from->address[0] == 0) LookUpAddresses();
        if (!LobbyScreen().ConfirmChallenge(*from, asHost)) return false;
        // The receiver of a host challenge joins; of a join challenge, hosts.
        if (Hooks().setNetworkRole != nullptr) Hooks().setNetworkRole(!asHost);
        return true;
    };
    switch (subtype) {
        case CHAT_TEXT: {
            char text[kChatDataBytes + 1];
            std::memcpy(text, bytes, data);
            text[data] = 0;
            const LobbyUser* from = FindUserById(senderId);
            NetLobbyChatLine(from != nullptr ? from->name : "", text);
            break;
        }
        case CHAT_INFO:
            NetUpdateLobbyUser(*this, senderId, bytes, data);
            break;
        case CHAT_CHALLENGE_HOST:
            if (confirm(true)) {
                pendingOpponent_ = senderId;
                answer(CHAT_ACCEPT_HOST);
            } else {
                answer(CHAT_DECLINE_HOST);
            }
            break;
        case CHAT_CHALLENGE_JOIN:
            if (confirm(false)) {
                answer(CHAT_ACCEPT_JOIN);
                StartGameConnection(senderId, kLobbyRoleHost);
            } else {
                answer(CHAT_DECLINE_JOIN);
            }
            break;
        case CHAT_ACCEPT_HOST:
            // Once the start waits for the address (the state still 2), the
            // challenge is answered: an accept sent again is one nobody
            // asked for, as it would be in the state the start leads to.
            if (state_ == LOBBY_CHALLENGE_HOST_SENT && senderId == opponentUserId_ && waitingLink_.opponent == 0) {
                StartGameConnection(senderId, kLobbyRoleHost);
            } else {
                answer(CHAT_DECLINE_JOIN);
            }
            break;
        case CHAT_ACCEPT_JOIN:
            if (!(state_ == LOBBY_CHALLENGE_JOIN_SENT && senderId == opponentUserId_)) answer(CHAT_DECLINE_HOST);
            break;
        case CHAT_DECLINE_HOST:
            if (state_ == LOBBY_CHALLENGE_HOST_SENT && senderId == opponentUserId_) ChallengeAnswered(senderId, true);
            break;
        case CHAT_DECLINE_JOIN:
            if (state_ == LOBBY_CHALLENGE_JOIN_SENT && senderId == opponentUserId_) ChallengeAnswered(senderId, false);
            break;
        case CHAT_LEAVING: {
            const FramedConnection* game = GameConnection();
            if (senderId == opponentUserId_ && senderId != 0 && (game == nullptr || !game->IsConnected()))
                DropGameLink();
            if (senderId == pendingOpponent_) pendingOpponent_ = 0;
            if (senderId != 0 && senderId != ownUserId_) RemoveUser(senderId);
            break;
        }
        case CHAT_CONNECT_NOW:
            // Only the pending opponent may start the link: after this
            // player accepted its host challenge (state 1), or after this
            // player sent it a join challenge (state 3).
            if (senderId != 0 && senderId == pendingOpponent_ &&
                (state_ == LOBBY_IN_LOBBY || state_ == LOBBY_CHALLENGE_JOIN_SENT))
                StartGameConnection(senderId, kLobbyRoleClient);
            break;
        default: break;
    }
}

const ServerEntry* LobbyClient::RoutingServerFor(int32_t ownId, int32_t opponentId) const {
    if (routingServers_.empty()) return nullptr;
    const uint32_t sum = static_cast<uint32_t>(ownId) + static_cast<uint32_t>(opponentId);
    return &routingServers_[sum % static_cast<uint32_t>(routingServers_.size())];
}

bool LobbyClient::SendPresence() {
    if (!routed_ || !routed_->IsConnected()) return false;
    return routed_->SendFrame(FRAME_PRESENCE, static_cast<uint32_t>(opponentUserId_), nullptr, 0);
}

bool LobbyClient::WhileDrawing(FramedConnection& connection, const std::function<bool()>& work, bool* stopped) {
    const auto quitAsked = [] { return Hooks().quitAsked != nullptr && Hooks().quitAsked(); };
    *stopped = quitAsked();
    if (*stopped) return false;
    if (Hooks().drawFrame == nullptr) return work();
    // The work runs on a helper thread; this one keeps the window alive, as
    // the network game's waits do. A quit answered meanwhile aborts the
    // connection: the work ends within one of its rounds.
    std::future<bool> done;
    try {
        done = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return work();  // no thread to be had: the wait holds the window, as it always did
    }
    while (done.wait_for(kLinkDrawPeriod) != std::future_status::ready) {
        Hooks().drawFrame();
        if (!connection.Aborted() && quitAsked()) connection.Abort();
    }
    const bool made = done.get();
    *stopped = connection.Aborted();
    return made && !*stopped;
}

bool LobbyClient::ConnectToRoutingServer(int32_t ownId, int32_t opponentId, bool* stopped) {
    const ServerEntry* server = RoutingServerFor(ownId, opponentId);
    if (server == nullptr) return false;
    if (routed_ && routed_->IsConnected()) return true;
    // The connect waits as long as the last listen for a direct link did
    // (else 60 s), on a connection of its own until it is made: the screen
    // drawn meanwhile finds no routed link to ask about.
    auto connection = std::make_unique<FramedConnection>();
    const std::string address = server->address;
    const auto port = static_cast<uint16_t>(server->port);
    const uint32_t wait = RoutingConnectWaitMs();
    bool quit = false;
    const bool connected =
        WhileDrawing(*connection, [&] { return connection->Connect(address.c_str(), port, wait); }, &quit);
    if (stopped != nullptr) *stopped = quit;
    if (quit) return false;
    routed_ = std::move(connection);
    if (!connected) return false;
    std::array<uint8_t, 64> login{};
    WireWriter(login.data(), login.size()).Put(login_payload::userId, ownId);
    if (!routed_->SendFrame(FRAME_LOGIN, 0, login.data(), login.size())) return false;
    return routed_->SendFrame(FRAME_PRESENCE, static_cast<uint32_t>(opponentId), nullptr, 0);
}

bool LobbyClient::GreetDirectPeer(FramedConnection& link, int32_t ownId, int32_t opponentId, uint32_t timeoutMs) {
    // Whatever answers at the far end of a direct link is taken only once it
    // names itself as the opponent: another program holding the host's port
    // (whose own listen then failed) would otherwise pass for the host.
    std::array<uint8_t, 64> login{};
    WireWriter(login.data(), login.size()).Put(login_payload::userId, ownId);
    if (!link.SendFrame(FRAME_LOGIN, 0, login.data(), login.size())) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::array<uint8_t, kFrameBufferSize> frame;
    for (;;) {
        size_t size = frame.size();
        if (link.Pop(frame.data(), size)) {
            const NetFrameHeader h = ReadFrameHeader(frame.data());
            const size_t length = size - kFrameHeaderSize;
            return h.type == FRAME_LOGIN && length >= 4 &&
                   static_cast<int32_t>(WireReader(frame.data() + kFrameHeaderSize, length).Get(login_payload::userId)) ==
                       opponentId;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!link.IsConnected() || link.Aborted() || now >= deadline) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        link.WaitForFrame(static_cast<uint32_t>(std::min<int64_t>(left + 1, 50)));
    }
}

bool LobbyClient::LacksAddress(int32_t userId) const {
    // An opponent gone from the list (a refresh without it) has no address
    // either: its leaving, not the list, ends a start that waits for it.
    const LobbyUser* user = FindUserById(userId);
    return user == nullptr || user->address[0] == 0;
}

bool LobbyClient::StartGameConnection(int32_t opponentId, int role) {
    if (StatusBannerExists()) {
        ShowStatusBanner(GetStringRef(kBannerConnecting));
        if (Hooks().drawFrame != nullptr) Hooks().drawFrame();
    }
    // An opponent who logged in after this player is known from the chat
    // server's announcement alone, without the address the direct link
    // needs: the start waits for the look-up, without holding the main loop
    // (the host sends its connect request only once it can listen for the
    // right peer).
    if (LacksAddress(opponentId) && LookUpAddresses()) {
        waitingLink_ = WaitingLink{opponentId, role, PlatformTicksMs()};
        // The opponent's leaving cancels the wait; a second connect request
        // is not obeyed.
        opponentUserId_ = opponentId;
        pendingOpponent_ = 0;
        return true;
    }
    return LinkGame(opponentId, role);
}

void LobbyClient::ResumeGameConnection() {
    const WaitingLink w = waitingLink_;
    if (w.opponent == 0) return;
    const bool answered = !AddressLookUpPending();
    const bool late = PlatformTicksMs() - w.since >= AddressWaitMs();
    if (LacksAddress(w.opponent) && !answered && !late) return;
    waitingLink_ = WaitingLink{};
    LinkGame(w.opponent, w.role);
}

bool LobbyClient::LinkGame(int32_t opponentId, int role) {
    const bool host = role == kLobbyRoleHost;
    if (host) SendChat(opponentId, CHAT_CONNECT_NOW, nullptr, 0);
    const uint32_t timeout = static_cast<uint32_t>(GetSetting(kSetConnectTimeout));
    const uint16_t port = static_cast<uint16_t>(GetSetting(kSetConnectPort));
    linkDeadline_ = PlatformTicksMs() + timeout + kRoutingGraceMs;
    pendingOpponent_ = 0;
    peerLeftDelivered_ = false;
    // The direct link: the host listens on every interface and takes only a
    // connection from the opponent's address in the user list; the client
    // connects to that address.
    DropGameConnection();
    const auto peerLeft = [](uint8_t* buffer, size_t capacity) {
        const bool netHost = Hooks().isNetworkHost != nullptr && Hooks().isNetworkHost();
        return WritePeerLeftMessage(netHost, buffer, capacity);
    };
    // The link is made on its own and taken once greeted, while the banner
    // is drawn and the window answers.
    auto link = std::make_unique<DirectGameLink>(ownUserId_, opponentId, peerLeft);
    bool made = false;
    bool quit = false;
    if (const LobbyUser* user = FindUserById(opponentId); user != nullptr && user->address[0] != 0) {
        const std::string address = user->address;
        const int32_t own = ownUserId_;
        made = WhileDrawing(
            link->Connection(),
            [&] {
                const bool up = host ? link->Host(port, timeout, nullptr, address.c_str())
                                     : link->Join(address.c_str(), port, timeout);
                return up && GreetDirectPeer(link->Connection(), own, opponentId, timeout);
            },
            &quit);
        // A listen that was made sets how long the routing connect waits.
        if (const uint32_t listened = link->Connection().SocketTimeout(); host && listened != 0)
            lastListenMs_ = listened;
    }
    if (made) {
        direct_ = std::move(link);
        opponentUserId_ = opponentId;
        state_ = host ? LOBBY_DIRECT_HOST : LOBBY_DIRECT_CLIENT;
        if (Hooks().gameLinkUp != nullptr) Hooks().gameLinkUp(opponentId);
        return true;
    }
    link.reset();
    // A quit ends the start: no routing connect after it, and no warning.
    if (!quit && ConnectToRoutingServer(ownUserId_, opponentId, &quit)) {
        opponentUserId_ = opponentId;
        state_ = host ? LOBBY_ROUTING_HOST : LOBBY_ROUTING_CLIENT;
        if (Hooks().gameLinkUp != nullptr) Hooks().gameLinkUp(opponentId);
        return true;
    }
    if (!quit) ReportLobbyFailure(kLobbyNoAnswerCode, kOperationGameLink);
    opponentUserId_ = 0;
    DropGameLink();
    return false;
}

void LobbyClient::EnterGame() {
    if (state_ == LOBBY_ROUTING_HOST) state_ = LOBBY_ROUTED_HOST;
    if (state_ == LOBBY_ROUTING_CLIENT) state_ = LOBBY_ROUTED_CLIENT;
    if (state_ == LOBBY_ROUTED_HOST || state_ == LOBBY_ROUTED_CLIENT) LeaveChat();
}

bool LobbyClient::SendGameData(int32_t userId, const uint8_t* data, size_t size) {
    if (data == nullptr || size > kMaxFramePayload) return false;
    if (direct_) return direct_->SendGameData(userId, data, size);
    if (!routed_ || !routed_->IsConnected()) return false;
    return routed_->SendFrame(FRAME_TO_USER, static_cast<uint32_t>(userId), data, size);
}

GameDataResult LobbyClient::ReceiveGameData(uint8_t* buffer, size_t capacity) {
    if (direct_) {
        const GameDataResult r = direct_->ReceiveGameData(buffer, capacity);
        if (r.status != GameDataStatus::None && state_ < LOBBY_ROUTED_HOST) EnterGame();
        return r;
    }
    if (!routed_) return {};
    std::array<uint8_t, kFrameBufferSize> frame;
    // One presence request answers any number of "not present" replies.
    bool presenceSent = false;
    for (uint32_t taken = 0;; ++taken) {
        if (taken == kLinkFramesPerCall) return {};  // the rest at the next call
        size_t size = frame.size();
        if (!routed_->Pop(frame.data(), size)) break;
        const NetFrameHeader h = ReadFrameHeader(frame.data());
        const uint8_t* payload = frame.data() + kFrameHeaderSize;
        const size_t length = size - kFrameHeaderSize;
        const WireReader r(payload, length);
        if (h.type == FRAME_FROM_USER) {
            if (static_cast<int32_t>(h.parameter) != opponentUserId_) {
                TraceStrayFrame(++strayFrames_, "ERROR - Routing server sent us data from someone not our opponent?");
                continue;
            }
            if (state_ < LOBBY_ROUTED_HOST) EnterGame();
            // A block longer than the caller's buffer is dropped whole, never cut.
            if (buffer == nullptr || length > capacity) return {GameDataStatus::Discarded, length};
            std::memcpy(buffer, payload, length);
            return {GameDataStatus::Message, length};
        }
        if (h.type == FRAME_PRESENCE) {
            if (length < 8 || static_cast<int32_t>(r.Get(presence_payload::userId)) != opponentUserId_) continue;
            if (r.Get(presence_payload::present) == 1) {
                EnterGame();
            } else if (static_cast<int32_t>(PlatformTicksMs() - linkDeadline_) > 0) {
                DropGameLink();
                return {};
            } else {
                if (state_ == LOBBY_ROUTED_HOST) state_ = LOBBY_ROUTING_HOST;
                if (state_ == LOBBY_ROUTED_CLIENT) state_ = LOBBY_ROUTING_CLIENT;
                if (!presenceSent) presenceSent = SendPresence();
            }
            continue;
        }
        if (h.type == FRAME_USER_LEFT) {
            if (length < 4 || static_cast<int32_t>(r.Get(user_left_payload::userId)) != opponentUserId_) continue;
            return PeerLeft(buffer, capacity);
        }
        TraceStrayFrame(++strayFrames_, "ERROR - Routing server sent unknown message type!");
    }
    // A routing connection the server closed tells the protocol once.
    if (!routed_->IsConnected() && !peerLeftDelivered_ && opponentUserId_ != 0) return PeerLeft(buffer, capacity);
    return {};
}

GameDataResult LobbyClient::PeerLeft(uint8_t* buffer, size_t capacity) {
    peerLeftDelivered_ = true;
    const bool netHost = Hooks().isNetworkHost != nullptr && Hooks().isNetworkHost();
    const size_t n = buffer != nullptr ? WritePeerLeftMessage(netHost, buffer, capacity) : 0;
    if (n == 0) return {GameDataStatus::Discarded, 8};
    return {GameDataStatus::Message, n};
}

bool LobbyClient::WaitForGameData(uint32_t timeoutMs) {
    FramedConnection* c = GameConnection();
    if (c == nullptr) return false;
    if (direct_) return direct_->WaitForGameData(timeoutMs);
    return c->WaitForFrame(timeoutMs) || (!c->IsConnected() && !peerLeftDelivered_);
}

void LobbyClient::DropGameConnection() {
    if (direct_) {
        direct_->Shutdown();
        direct_.reset();
    }
    // A fresh connection for each routing attempt.
    if (routed_) {
        routed_->Close();
        routed_.reset();
    }
}

void LobbyClient::EndGameLink() {
    if (Hooks().notifyLeaving != nullptr) Hooks().notifyLeaving();
    DropGameLink();
}

void LobbyClient::DropGameLink() {
    DropGameConnection();
    waitingLink_ = WaitingLink{};
    state_ = LOBBY_IN_LOBBY;
    opponentUserId_ = 0;
    pendingOpponent_ = 0;
    if (LobbyScreenInstalled()) {
        LobbyScreen().SetInGame(false);
        Relogin();
    }
}

namespace {
class LobbyGameLink : public GameTransport {
public:
    bool SendGameData(int32_t userId, const uint8_t* data, size_t size) override {
        LobbyClient* c = TheLobbyClient();
        return c != nullptr && c->SendGameData(userId, data, size);
    }
    GameDataResult ReceiveGameData(uint8_t* buffer, size_t capacity) override {
        LobbyClient* c = TheLobbyClient();
        return c != nullptr ? c->ReceiveGameData(buffer, capacity) : GameDataResult{};
    }
    bool WaitForGameData(uint32_t timeoutMs) override {
        LobbyClient* c = TheLobbyClient();
        return c != nullptr && c->WaitForGameData(timeoutMs);
    }
    bool IsLoggedIn() const override {
        const LobbyClient* c = TheLobbyClient();
        return c != nullptr && c->IsLoggedIn();
    }
    bool IsGameLinkUp() const override {
        const LobbyClient* c = TheLobbyClient();
        return c != nullptr && c->IsGameLinkUp();
    }
    int32_t OpponentId() const override {
        const LobbyClient* c = TheLobbyClient();
        return c != nullptr ? c->OpponentId() : 0;
    }
    void DropGameLink() override {
        if (LobbyClient* c = TheLobbyClient()) c->DropGameLink();
    }
    void Shutdown() override {}
    size_t SendBacklog() const override {
        const LobbyClient* c = TheLobbyClient();
        return c != nullptr ? c->SendBacklog() : 0;
    }
    size_t PeakQueuedFrames() const override {
        const LobbyClient* c = TheLobbyClient();
        return c != nullptr ? c->PeakQueuedFrames() : 0;
    }
};
}  // namespace

std::unique_ptr<GameTransport> MakeLobbyGameLink() { return std::make_unique<LobbyGameLink>(); }
