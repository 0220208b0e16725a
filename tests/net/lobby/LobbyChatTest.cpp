// The lobby's chat traffic, challenges and game link against the stand-in
// lobby's chat and routing servers: two clients in one process (the one who
// waits for the link runs on a second thread), and a raw framed connection
// that plays a user sending whatever a test needs.
#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

#include <poll.h>

#include "LobbyStandIn.h"
#include "net/GameMessages.h"
#include "net/NetFrames.h"
#include "net/lobby/HttpClient.h"
#include "net/lobby/LobbyClient.h"
#include "net/lobby/ForumBrowser.h"
#include "platform/msgbox.h"
#include "ui/LobbyDialogs.h"

namespace {

struct Answers : LobbyScreenHooks {
    std::atomic<int> asked{0};
    bool yes = true;
    std::vector<std::string> declined;
    bool ConfirmChallenge(const LobbyUser&, bool) override {
        ++asked;
        return yes;
    }
    void ShowChallengeAnswer(const LobbyUser& user, bool hostDeclined) override {
        declined.push_back(std::string(user.name) + (hostDeclined ? " host" : " join"));
    }
};

std::vector<std::string> gChatLines;
std::atomic<int> gLinkUps{0};
std::atomic<int> gLeaving{0};

// The frames the link's waits drew.
std::atomic<int> gDraws{0};

class LobbyChatTest : public LobbyStandInTest {
protected:
    // Message boxes answered OK, their texts kept in `boxes`; the link's
    // frames counted in gDraws (from 0); `quitAsked` as the quit's answer.
    void AnswerBoxesAndCountDraws(std::vector<std::string>* boxes, bool (*quitAsked)() = nullptr) {
        SetMessageBoxAnswerProvider([boxes](const MessageBoxRequest& r) {
            boxes->push_back(r.text);
            return kIdOk;
        });
        LobbyClientHooks hooks = CurrentLobbyClientHooks();
        hooks.drawFrame = [] { ++gDraws; };
        if (quitAsked != nullptr) hooks.quitAsked = quitAsked;
        InstallLobbyClientHooks(hooks);
        gDraws = 0;
    }
    void SetUp() override {
        LobbyStandInTest::SetUp();
        gChatLines.clear();
        gLinkUps = 0;
        gLeaving = 0;
        LobbyClientHooks hooks;
        hooks.chatLine = [](const char* name, const char* text) { gChatLines.push_back(std::string(name) + ": " + text); };
        hooks.gameLinkUp = [](int32_t) { ++gLinkUps; };
        hooks.notifyLeaving = [] { ++gLeaving; };
        hooks.isNetworkHost = [] { return false; };
        InstallLobbyClientHooks(hooks);
        InstallLobbyScreenHooks(&answers_);
        SetSetting(kSetConnectTimeout, 1000);
    }
    void TearDown() override {
        InstallLobbyScreenHooks(nullptr);
        InstallLobbyClientHooks({});
        LobbyStandInTest::TearDown();
    }
    // A client logged in to the chat as `id`, knowing the users given.
    std::unique_ptr<LobbyClient> Client(int32_t id, std::initializer_list<std::pair<const char*, int32_t>> users,
                                        const char* address = "127.0.0.1") {
        auto c = std::make_unique<LobbyClient>();
        c->SetState(LOBBY_IN_LOBBY);
        c->SetOwnUserId(id);
        EXPECT_TRUE(c->ParseServerList(ServerListText()));
        for (const auto& [name, uid] : users) {
            c->AddUser(name, uid);
            std::snprintf(c->FindUserById(uid)->address, kLobbyAddressBytes, "%s", address);
        }
        EXPECT_TRUE(c->ConnectToChatServer(id));
        return c;
    }
    Answers answers_;
};

// A raw chat user: sends payloads as it likes, reads what reaches it.
class RawUser {
public:
    RawUser(uint16_t port, int32_t id) {
        EXPECT_TRUE(c_.Connect("127.0.0.1", port));
        uint8_t login[64] = {};
        WireWriter(login, sizeof login).Put(login_payload::userId, id);
        EXPECT_TRUE(c_.SendFrame(FRAME_LOGIN, 0, login, sizeof login));
    }
    void Say(int32_t to, uint32_t subtype, const void* data = nullptr, size_t length = 0, uint32_t claimed = ~0u) {
        uint8_t p[264] = {};
        WireWriter w(p, sizeof p);
        w.Put(chat_payload::subtype, subtype);
        w.Put(chat_payload::length, claimed != ~0u ? claimed : static_cast<uint32_t>(length));
        if (length > 0) w.PutBytes(chat_payload::data, data, length);
        EXPECT_TRUE(c_.SendFrame(FRAME_TO_USER, static_cast<uint32_t>(to), p, sizeof p));
    }
    // The subtypes of the chat payloads received within `ms`.
    std::vector<uint32_t> Heard(int ms = 300) {
        std::vector<uint32_t> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            uint8_t f[kFrameBufferSize];
            size_t n = sizeof f;
            if (!c_.Pop(f, n)) {
                c_.WaitForFrame(20);
                continue;
            }
            if (ReadFrameHeader(f).type == FRAME_FROM_USER)
                out.push_back(static_cast<uint32_t>(WireReader(f + kFrameHeaderSize, n - kFrameHeaderSize).Get(chat_payload::subtype)));
        }
        return out;
    }
    void Close() { c_.Close(); }

private:
    FramedConnection c_;
};

// Runs the client's chat step until `done` or `rounds` of 10 ms.
template <typename Done>
bool Pump(LobbyClient& c, Done done, int rounds = 500) {
    for (int i = 0; i < rounds; ++i) {
        c.ChatServerStep();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Both clients' log-ins have reached the chat server (each hears the
// other's info) before a test sends anything between them.
void Settle(LobbyClient& a, LobbyClient& b) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Pump(a, [] { return false; }, 5);
    Pump(b, [] { return false; }, 5);
}

TEST(LobbyRouting, BothEndsPickTheSameRoutingServer) {
    LobbyClient c;
    ASSERT_TRUE(c.ParseServerList("0\n4\n127.0.0.1;100\n10.0.0.0;1\n10.0.0.1;2\n10.0.0.2;3\n"));
    // Front first R2, R1, R0: ids 7 and 12 take (19 mod 3) = 1, R1, either way round.
    EXPECT_EQ(c.RoutingServerFor(7, 12)->port, 2);
    EXPECT_EQ(c.RoutingServerFor(12, 7)->port, 2);
    // The sum is taken as unsigned 32 bits.
    EXPECT_EQ(c.RoutingServerFor(-1, 2)->port, 2);  // 0xFFFFFFFF + 2 wraps to 1
}

TEST_F(LobbyChatTest, ChatMessagesFollowTheStateTableAndAreBounded) {
    auto x = Client(5, {{"Nine", 9}});
    RawUser nine(ChatPort(), 9);
    ASSERT_TRUE(Pump(*x, [&] { return x->FindUserById(9) != nullptr; }));

    // Accepts and answers that nobody asked for are declined; a connect
    // request from a user who is not the pending opponent changes nothing.
    nine.Say(5, CHAT_ACCEPT_HOST);
    nine.Say(5, CHAT_ACCEPT_JOIN);
    nine.Say(5, CHAT_CONNECT_NOW);
    Pump(*x, [] { return false; }, 30);
    EXPECT_EQ(nine.Heard(), (std::vector<uint32_t>{CHAT_INFO, CHAT_DECLINE_JOIN, CHAT_DECLINE_HOST}));
    EXPECT_EQ(x->State(), LOBBY_IN_LOBBY);
    EXPECT_EQ(gLinkUps, 0);

    // A challenge while this player's own challenge waits is declined unasked.
    ASSERT_TRUE(x->SendChallenge(9, true));
    EXPECT_EQ(x->State(), LOBBY_CHALLENGE_HOST_SENT);
    // A user list arriving meanwhile keeps the challenge's opponent.
    HttpResult list;
    list.kind = LOBBY_REQ_USER_LIST;
    list.text = "1\n127.0.0.1 \"Nine\" 9\n";
    x->OnHttpResult(list);
    EXPECT_EQ(x->OpponentId(), 9);
    EXPECT_EQ(x->PendingOpponent(), 9);
    EXPECT_EQ(x->OwnUserId(), 5);
    nine.Say(5, CHAT_CHALLENGE_HOST);
    Pump(*x, [] { return false; }, 30);
    EXPECT_EQ(nine.Heard(), (std::vector<uint32_t>{CHAT_CHALLENGE_HOST, CHAT_DECLINE_HOST}));
    EXPECT_EQ(answers_.asked, 0);
    // The opponent declines: back in the lobby, the player told.
    nine.Say(5, CHAT_DECLINE_HOST);
    ASSERT_TRUE(Pump(*x, [&] { return x->State() == LOBBY_IN_LOBBY; }));
    EXPECT_EQ(answers_.declined, (std::vector<std::string>{"Nine host"}));
    EXPECT_EQ(x->OpponentId(), 0);

    // A challenge from a user not in the list is declined unasked.
    RawUser eleven(ChatPort(), 11);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    x->RemoveUser(11);
    eleven.Say(5, CHAT_CHALLENGE_JOIN);
    Pump(*x, [] { return false; }, 30);
    EXPECT_EQ(eleven.Heard(), (std::vector<uint32_t>{CHAT_INFO, CHAT_DECLINE_JOIN}));
    EXPECT_EQ(answers_.asked, 0);

    // Text: at most 256 bytes, however long the sender says it is; info
    // records update the entry (side 255: no room).
    const std::string words(300, 'w');
    nine.Say(5, CHAT_TEXT, words.data(), 256, 100000);
    uint8_t info[kLobbyUserInfoBytes] = {};
    WireWriter w(info, sizeof info);
    w.Put(user_info_record::userId, 9);
    w.PutText(user_info_record::userName, "Nine");
    w.PutText(user_info_record::gameFile, "Village Skirmish");
    w.Put(user_info_record::side, 1);
    w.Put(user_info_record::gameKind, 3);
    nine.Say(5, CHAT_INFO, info, sizeof info);
    ASSERT_TRUE(Pump(*x, [&] { return x->FindUserById(9)->roomMark == 2; }));
    ASSERT_EQ(gChatLines.size(), 1u);
    EXPECT_EQ(gChatLines[0], "Nine: " + std::string(256, 'w'));
    const LobbyUser* u = x->FindUserById(9);
    EXPECT_STREQ(u->gameName, "Village Skirmish");
    EXPECT_EQ(u->side, 1);
    EXPECT_EQ(u->gameKindCode, 3);
    w.Put(user_info_record::side, 255);
    nine.Say(5, CHAT_INFO, info, sizeof info);
    ASSERT_TRUE(Pump(*x, [&] { return x->FindUserById(9)->roomMark == 0; }));
    EXPECT_EQ(x->FindUserById(9)->side, -1);

    // Someone using this player's own id leaves: nobody is removed.
    const size_t before = x->Users().size();
    {
        RawUser five(ChatPort(), 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        five.Close();
    }
    Pump(*x, [] { return false; }, 30);
    EXPECT_EQ(x->Users().size(), before);
    // Nine leaves: it goes from the list.
    nine.Say(0, CHAT_LEAVING);
    ASSERT_TRUE(Pump(*x, [&] { return x->FindUserById(9) == nullptr; }));
}

TEST_F(LobbyChatTest, AnAcceptedHostChallengeMakesADirectLinkThatCarriesGameData) {
    SetSetting(kSetConnectPort, FreePort());
    auto a = Client(7, {{"Bee", 12}});
    auto b = Client(12, {{"Ay", 7}});
    Settle(*a, *b);
    ASSERT_TRUE(a->SendChallenge(12, true));
    std::thread joiner([&] { Pump(*b, [&] { return b->State() == LOBBY_DIRECT_CLIENT; }); });
    ASSERT_TRUE(Pump(*a, [&] { return a->State() == LOBBY_DIRECT_HOST; }));
    joiner.join();
    EXPECT_EQ(b->State(), LOBBY_DIRECT_CLIENT);
    EXPECT_EQ(answers_.asked, 1);
    EXPECT_EQ(gLinkUps, 2);
    EXPECT_TRUE(a->IsInGame() && b->IsInGame());
    EXPECT_TRUE(a->IsDirectConnection());
    // A direct link keeps the chat.
    EXPECT_TRUE(a->IsChatConnected() && b->IsChatConnected());

    const std::string hello = "hello";
    ASSERT_TRUE(a->SendGameData(12, reinterpret_cast<const uint8_t*>(hello.data()), hello.size()));
    const std::vector<uint8_t> big(300, 7);
    ASSERT_TRUE(a->SendGameData(12, big.data(), big.size()));
    uint8_t buffer[200];
    ASSERT_TRUE(b->WaitForGameData(2000));
    GameDataResult r = b->ReceiveGameData(buffer, sizeof buffer);
    ASSERT_EQ(r.status, GameDataStatus::Message);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), r.size), "hello");
    ASSERT_TRUE(b->WaitForGameData(2000));
    r = b->ReceiveGameData(buffer, sizeof buffer);  // never cut: dropped whole
    EXPECT_EQ(r.status, GameDataStatus::Discarded);
    EXPECT_EQ(r.size, 300u);

    // The host ends the link: the protocol is told first; the joiner's
    // protocol then gets the peer-left message once.
    a->EndGameLink();
    EXPECT_EQ(gLeaving, 1);
    EXPECT_EQ(a->State(), LOBBY_IN_LOBBY);
    EXPECT_FALSE(a->IsInGame());
    b->WaitForGameData(2000);
    r = b->ReceiveGameData(buffer, sizeof buffer);
    ASSERT_EQ(r.status, GameDataStatus::Message);
    uint8_t want[8];
    ASSERT_EQ(WritePeerLeftMessage(false, want, sizeof want), 8u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + r.size), std::vector<uint8_t>(want, want + 8));
    EXPECT_EQ(b->ReceiveGameData(buffer, sizeof buffer).status, GameDataStatus::None);
}

TEST_F(LobbyChatTest, WithoutADirectLinkBothMeetOnTheRoutingServerAndLeaveTheChat) {
    SetSetting(kSetConnectPort, FreePort());
    SetSetting(kSetConnectTimeout, 300);
    // The joiner does not know the host's address, and its look-up finds
    // none (the service answers "not logged in"): it goes on without a
    // direct attempt, the host's listen runs out; both go to the routing
    // server.
    auto a = Client(7, {{"Bee", 12}}, "");
    auto b = Client(12, {{"Ay", 7}});
    Settle(*a, *b);
    ASSERT_TRUE(a->SendChat(12, CHAT_CHALLENGE_JOIN, nullptr, 0));  // a asks b to host
    std::thread host([&] { Pump(*b, [&] { return b->State() == LOBBY_ROUTING_HOST; }); });
    host.join();
    ASSERT_EQ(b->State(), LOBBY_ROUTING_HOST);
    // a was never in state 3 (the raw send above): it obeys no connect.
    Pump(*a, [] { return false; }, 30);
    EXPECT_EQ(a->State(), LOBBY_IN_LOBBY);
    b->DropGameLink();
    // With a lobby screen the drop refreshes the lists over HTTP (not logged
    // in here): the servers are given again.
    ASSERT_TRUE(b->ParseServerList(ServerListText()));

    // Properly: a's challenge, b hosts.
    ASSERT_TRUE(a->SendChallenge(12, false));
    std::thread host2([&] { Pump(*b, [&] { return b->State() == LOBBY_ROUTING_HOST; }); });
    bool linked = false;
    for (int i = 0; i < 500 && !linked; ++i) {
        a->Poll();  // the look-up's answer comes with the HTTP results
        linked = a->State() == LOBBY_ROUTING_CLIENT;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    host2.join();
    ASSERT_TRUE(linked);
    ASSERT_EQ(b->State(), LOBBY_ROUTING_HOST);
    // The routing server pairs them; each enters the game and leaves the chat.
    uint8_t buffer[64];
    for (int i = 0; i < 300 && (a->State() != LOBBY_ROUTED_CLIENT || b->State() != LOBBY_ROUTED_HOST); ++i) {
        a->ReceiveGameData(buffer, sizeof buffer);
        b->ReceiveGameData(buffer, sizeof buffer);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(a->State(), LOBBY_ROUTED_CLIENT);
    EXPECT_EQ(b->State(), LOBBY_ROUTED_HOST);
    EXPECT_FALSE(a->IsChatConnected());
    EXPECT_FALSE(b->IsChatConnected());
    EXPECT_FALSE(a->IsDirectConnection());

    const std::string ping = "ping";
    ASSERT_TRUE(a->SendGameData(12, reinterpret_cast<const uint8_t*>(ping.data()), ping.size()));
    // The server's own frames may come first; the link skips them.
    GameDataResult r;
    for (int i = 0; i < 200 && r.status == GameDataStatus::None; ++i) {
        b->WaitForGameData(10);
        r = b->ReceiveGameData(buffer, sizeof buffer);
    }
    ASSERT_EQ(r.status, GameDataStatus::Message);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), r.size), "ping");
    // The joiner goes: the routing server tells the host, whose protocol gets
    // the peer-left message.
    a->DropGameLink();
    r = {};
    for (int i = 0; i < 200 && r.status == GameDataStatus::None; ++i) {
        b->WaitForGameData(10);
        r = b->ReceiveGameData(buffer, sizeof buffer);
    }
    ASSERT_EQ(r.status, GameDataStatus::Message);
    uint8_t want[8];
    ASSERT_EQ(WritePeerLeftMessage(false, want, sizeof want), 8u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + r.size), std::vector<uint8_t>(want, want + 8));
}

// Two players who log in one after the other through the stand-in: the one
// who came first knows the other from the chat server's announcement alone
// (no address), the other has the first's address from its list. Both run in
// this process and share its one HTTP client, so only `first` takes HTTP
// results (Poll); `second` needs none and runs the chat step alone.
struct LoggedInPair {
    LobbyStandIn lobby;
    std::unique_ptr<LobbyClient> first, second;
};

std::string gAccountName;

bool ProvideTestAccount(AccountRecord* record) {
    record->mode = 1;
    std::snprintf(record->user, sizeof record->user, "%s", gAccountName.c_str());
    std::snprintf(record->password, sizeof record->password, "%s", "secret");
    std::snprintf(record->third, sizeof record->third, "%s", "player@example.org");
    return true;
}

std::unique_ptr<LobbyClient> LogIn(const std::string& name) {
    gAccountName = name;
    auto c = std::make_unique<LobbyClient>();
    c->SetAccountProvider(ProvideTestAccount);
    for (int i = 0; i < 3000 && c->State() == LOBBY_LOGGED_OUT; ++i) {
        EXPECT_EQ(c->LoginStep(), 1);
        if (c->LoginWaiting()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int i = 0; i < 500 && !(c->OwnUserId() != 0 && c->IsChatConnected() && c->Forum()->CurrentForum()); ++i) {
        c->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(c->IsChatConnected()) << name;
    return c;
}

std::unique_ptr<LoggedInPair> LogInOneAfterTheOther() {
    auto p = std::make_unique<LoggedInPair>();
    SetLobbyHostOverride("127.0.0.1:" + std::to_string(p->lobby.HttpPort()));
    p->first = LogIn("First");
    p->second = LogIn("Second");
    Pump(*p->first, [&] { return p->first->FindUserById(2) != nullptr; });
    Pump(*p->second, [] { return false; }, 10);
    return p;
}

// Runs both until each has a game link (or gives up): `first` polls on this
// thread, `second` runs its chat step on another, since a link's start
// waits for the other end.
void LinkBoth(LobbyClient& first, LobbyClient& second) {
    std::thread other([&] { Pump(second, [&] { return second.State() >= LOBBY_ROUTING_HOST; }); });
    for (int i = 0; i < 500 && first.State() < LOBBY_ROUTING_HOST; ++i) {
        first.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    other.join();
}

TEST_F(LobbyChatTest, TheFirstChallengeAfterTwoLogInsLinksDirectlyWhoeverLoggedInFirst) {
    const struct {
        bool firstChallenges;
        bool hostChallenge;
        bool firstHosts;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.firstChallenges ? "first" : "second") + " challenges to " +
                     (k.hostChallenge ? "host" : "join"));
        SetSetting(kSetConnectPort, FreePort());
        gLinkUps = 0;
        answers_.asked = 0;
        auto p = LogInOneAfterTheOther();
        LobbyClient& first = *p->first;
        LobbyClient& second = *p->second;
        ASSERT_EQ(first.OwnUserId(), 1);
        ASSERT_EQ(second.OwnUserId(), 2);
        // What the fault stood on: the later user is known without address.
        ASSERT_NE(first.FindUserById(2), nullptr);
        EXPECT_STREQ(first.FindUserById(2)->address, "");
        EXPECT_STREQ(second.FindUserById(1)->address, "127.0.0.1");

        LobbyClient& challenger = k.firstChallenges ? first : second;
        ASSERT_TRUE(challenger.SendChallenge(k.firstChallenges ? 2 : 1, k.hostChallenge));
        LinkBoth(first, second);
        EXPECT_EQ(answers_.asked, 1);
        EXPECT_EQ(first.State(), k.firstHosts ? LOBBY_DIRECT_HOST : LOBBY_DIRECT_CLIENT);
        EXPECT_EQ(second.State(), k.firstHosts ? LOBBY_DIRECT_CLIENT : LOBBY_DIRECT_HOST);
        EXPECT_TRUE(first.IsDirectConnection() && second.IsDirectConnection());
        EXPECT_EQ(gLinkUps, 2);
        EXPECT_STREQ(first.FindUserById(2)->address, "127.0.0.1");
        if (!first.IsDirectConnection()) continue;
        // The link carries the game.
        const std::string hello = "hello";
        ASSERT_TRUE(first.SendGameData(2, reinterpret_cast<const uint8_t*>(hello.data()), hello.size()));
        uint8_t buffer[16];
        ASSERT_TRUE(second.WaitForGameData(2000));
        const GameDataResult r = second.ReceiveGameData(buffer, sizeof buffer);
        ASSERT_EQ(r.status, GameDataStatus::Message);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), r.size), "hello");
    }
}

// A listener on the port, never accepting: the host cannot listen there,
// and the client's connect reaches it, not the host.
class PortHolder {
public:
    explicit PortHolder(uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(port);
        held_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0;
    }
    ~PortHolder() { ::close(fd_); }
    bool Held() const { return held_; }
    // A connection waits to be accepted.
    bool Pending() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int fd_;
    bool held_ = false;
};

TEST_F(LobbyChatTest, AHeldConnectPortOrAnUnansweredLookUpFallsBackToTheRoutingServer) {
    {
        SCOPED_TRACE("the connect port held");
        const uint16_t port = FreePort();
        SetSetting(kSetConnectPort, port);
        auto p = LogInOneAfterTheOther();
        PortHolder holder(port);
        ASSERT_TRUE(holder.Held());
        ASSERT_TRUE(p->first->SendChallenge(2, true));
        LinkBoth(*p->first, *p->second);
        EXPECT_EQ(p->first->State(), LOBBY_ROUTING_HOST);
        EXPECT_EQ(p->second->State(), LOBBY_ROUTING_CLIENT);
        EXPECT_FALSE(p->first->IsDirectConnection() || p->second->IsDirectConnection());
    }
    {
        SCOPED_TRACE("the look-up never answered");
        SetSetting(kSetConnectPort, FreePort());
        auto p = LogInOneAfterTheOther();
        LobbyClient& first = *p->first;
        // The service goes silent: a listener that never answers.
        const uint16_t silentPort = FreePort();
        PortHolder silent(silentPort);
        ASSERT_TRUE(silent.Held());
        SetLobbyHostOverride("127.0.0.1:" + std::to_string(silentPort));
        ASSERT_TRUE(p->second->SendChallenge(1, false));  // first hosts
        ASSERT_TRUE(Pump(first, [&] { return first.WaitingLinkOpponent() == 2; }));
        EXPECT_EQ(first.State(), LOBBY_IN_LOBBY);
        // The start waits without holding the loop, until its time is up.
        for (int i = 0; i < 20; ++i) {
            first.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(first.WaitingLinkOpponent(), 2);
        EXPECT_TRUE(first.AddressLookUpPending());
        now_ += LobbyClient::AddressWaitMs();
        LinkBoth(first, *p->second);
        EXPECT_EQ(first.WaitingLinkOpponent(), 0);
        EXPECT_EQ(first.State(), LOBBY_ROUTING_HOST);
        EXPECT_EQ(p->second->State(), LOBBY_ROUTING_CLIENT);
    }
}

// The greeting on a new direct link, on both ends: a raw peer plays the
// opponent (id 9) on the chat server and at the far end of the link, and
// answers the client's own greeting with the row's frames. The link is taken
// only when the first frame names the opponent; otherwise both go on to the
// routing server.
TEST_F(LobbyChatTest, TheDirectLinkIsTakenOnlyWhenItsFirstFrameNamesTheOpponent) {
    std::array<uint8_t, 64> right{}, wrong{};
    WireWriter(right.data(), right.size()).Put(login_payload::userId, 9);
    WireWriter(wrong.data(), wrong.size()).Put(login_payload::userId, 99);
    const uint8_t shortLogin[2] = {9, 0};
    const uint8_t game[8] = {1, 0, 0, 0, 9, 0, 0, 0};
    struct Frame {
        uint8_t type;
        const uint8_t* payload;
        size_t size;
    };
    const struct {
        const char* greeting;
        std::vector<Frame> frames;
        bool direct;
    } greetings[] = {
        {"the opponent's log-in", {{FRAME_LOGIN, right.data(), right.size()}}, true},
        {"another user's log-in", {{FRAME_LOGIN, wrong.data(), wrong.size()}}, false},
        {"a game frame first", {{FRAME_TO_USER, game, sizeof game}, {FRAME_LOGIN, right.data(), right.size()}}, false},
        {"a log-in of 2 bytes", {{FRAME_LOGIN, shortLogin, sizeof shortLogin}}, false},
        {"nothing", {}, false},
    };
    // Time enough for the far end to come on a busy machine.
    SetSetting(kSetConnectTimeout, 2000);
    for (const bool host : {true, false}) {
        for (const auto& g : greetings) {
            SCOPED_TRACE(std::string(host ? "host" : "client") + " greeted with " + g.greeting);
            const uint16_t port = FreePort();
            SetSetting(kSetConnectPort, port);
            auto x = Client(5, {{"Nine", 9}});
            RawUser nine(ChatPort(), 9);
            nine.Heard(200);  // logged in: the replay of x's record
            FramedConnection link;
            std::atomic<bool> done{false};
            struct {
                uint8_t type = 0;
                size_t size = 0;
                int32_t id = 0;
            } heard;
            // The far end: takes the client's greeting, answers with the row's
            // frames and holds the link until the client has chosen.
            auto farEnd = [&] {
                uint8_t f[kFrameBufferSize];
                for (int i = 0; i < 100; ++i) {
                    size_t n = sizeof f;
                    if (link.Pop(f, n)) {
                        heard.type = ReadFrameHeader(f).type;
                        heard.size = n - kFrameHeaderSize;
                        heard.id = static_cast<int32_t>(
                            WireReader(f + kFrameHeaderSize, heard.size).Get(login_payload::userId));
                        break;
                    }
                    link.WaitForFrame(50);
                }
                for (const Frame& frame : g.frames) link.SendFrame(frame.type, 0, frame.payload, frame.size);
                while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                link.Close();
            };
            std::thread peer;
            if (host) {
                // x challenges nine to host; nine accepts, then connects once
                // told to.
                ASSERT_TRUE(x->SendChallenge(9, true));
                nine.Heard(100);
                nine.Say(5, CHAT_ACCEPT_HOST);
                peer = std::thread([&] {
                    for (int i = 0; i < 50; ++i) {
                        const std::vector<uint32_t> got = nine.Heard(100);
                        if (std::find(got.begin(), got.end(), CHAT_CONNECT_NOW) != got.end()) break;
                    }
                    if (link.ConnectWithRetry("127.0.0.1", port, 3000)) farEnd();
                });
            } else {
                // nine challenges x to join and listens before it says
                // connect.
                nine.Say(5, CHAT_CHALLENGE_HOST);
                ASSERT_TRUE(Pump(*x, [&] { return x->PendingOpponent() == 9; }));
                peer = std::thread([&] {
                    if (link.ListenAndAccept(port, 5000)) farEnd();
                });
                for (int i = 0; i < 500 && link.ListeningPort() == 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                nine.Say(5, CHAT_CONNECT_NOW);
            }
            Pump(*x, [&] { return x->State() >= LOBBY_ROUTING_HOST; }, 800);
            // Read while the far end still holds the link.
            const int32_t state = x->State();
            const bool direct = x->IsDirectConnection();
            done = true;
            peer.join();
            EXPECT_EQ(heard.type, FRAME_LOGIN);
            EXPECT_EQ(heard.size, 64u);
            EXPECT_EQ(heard.id, 5);
            const int32_t want = g.direct ? (host ? LOBBY_DIRECT_HOST : LOBBY_DIRECT_CLIENT)
                                          : (host ? LOBBY_ROUTING_HOST : LOBBY_ROUTING_CLIENT);
            EXPECT_EQ(state, want);
            EXPECT_EQ(direct, g.direct);
            EXPECT_EQ(x->OpponentId(), 9);
        }
    }
}

// A start that waits for the opponent's address (the service silent) ends
// when the opponent declines, leaves or closes, or the player logs out, and
// otherwise only once its time is up: a challenge from a third user, the
// opponent's accept or connect request sent again, and a list refresh
// without the opponent leave it waiting.
TEST_F(LobbyChatTest, AStartWaitingForTheAddressEndsOnlyAsTheOpponentOrItsTimeEndsIt) {
    const uint16_t silentPort = FreePort();
    PortHolder silent(silentPort);
    ASSERT_TRUE(silent.Held());
    SetLobbyHostOverride("127.0.0.1:" + std::to_string(silentPort));
    enum Step { kDecline, kLeavingMessage, kChatClosed, kLogOut, kThirdChallenges, kAcceptAgain, kConnectAgain,
                kRefreshWithout };
    const struct {
        const char* name;
        bool host;  // x waits as host (state 2) or as client (state 3)
        Step step;
        int32_t state;
        int32_t waiting;              // the opponent waited for afterwards
        std::vector<uint32_t> nine;   // what nine hears after the step
        std::vector<uint32_t> third;  // what the third user hears
        int32_t finalState;           // once the wait's time is up (-1: ended already)
    } rows[] = {
        {"host, opponent declines", true, kDecline, LOBBY_IN_LOBBY, 0, {}, {}, -1},
        {"host, opponent's leaving message", true, kLeavingMessage, LOBBY_IN_LOBBY, 0, {}, {}, -1},
        {"host, opponent's chat closed", true, kChatClosed, LOBBY_IN_LOBBY, 0, {}, {}, -1},
        {"host, log-out", true, kLogOut, LOBBY_LOGGED_OUT, 0, {CHAT_LEAVING}, {CHAT_LEAVING}, -1},
        {"host, third user challenges", true, kThirdChallenges, LOBBY_CHALLENGE_HOST_SENT, 9, {}, {CHAT_DECLINE_JOIN},
         LOBBY_ROUTING_HOST},
        {"host, accept sent again", true, kAcceptAgain, LOBBY_CHALLENGE_HOST_SENT, 9, {CHAT_DECLINE_JOIN}, {},
         LOBBY_ROUTING_HOST},
        {"host, list refreshed without the opponent", true, kRefreshWithout, LOBBY_CHALLENGE_HOST_SENT, 9, {}, {},
         LOBBY_ROUTING_HOST},
        {"client, opponent declines", false, kDecline, LOBBY_IN_LOBBY, 0, {}, {}, -1},
        {"client, opponent's chat closed", false, kChatClosed, LOBBY_IN_LOBBY, 0, {}, {}, -1},
        {"client, connect request sent again", false, kConnectAgain, LOBBY_CHALLENGE_JOIN_SENT, 9, {}, {},
         LOBBY_ROUTING_CLIENT},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        answers_.asked = 0;
        answers_.declined.clear();
        auto x = Client(5, {{"Nine", 9}, {"Eleven", 11}}, "");
        // The request the silent service holds is dropped at the row's end,
        // before the client goes (its own stop would wait for it).
        struct DropRequests {
            ~DropRequests() { StopHttpClient(0); }
        } drop;
        std::snprintf(x->FindUserById(11)->address, kLobbyAddressBytes, "127.0.0.1");
        RawUser nine(ChatPort(), 9), eleven(ChatPort(), 11);
        nine.Heard(200);
        eleven.Heard(10);
        // Nine, known without an address, accepts: the start waits for the
        // look-up, which never comes back.
        ASSERT_TRUE(x->SendChallenge(9, r.host));
        EXPECT_TRUE(x->AddressLookUpPending());
        nine.Say(5, r.host ? CHAT_ACCEPT_HOST : CHAT_ACCEPT_JOIN);
        if (!r.host) nine.Say(5, CHAT_CONNECT_NOW);
        ASSERT_TRUE(Pump(*x, [&] { return x->WaitingLinkOpponent() == 9; }));
        const uint32_t since = now_;
        EXPECT_EQ(x->State(), r.host ? LOBBY_CHALLENGE_HOST_SENT : LOBBY_CHALLENGE_JOIN_SENT);
        nine.Heard(200);

        switch (r.step) {
            case kDecline: nine.Say(5, r.host ? CHAT_DECLINE_HOST : CHAT_DECLINE_JOIN); break;
            case kLeavingMessage: {
                uint8_t leaving[264] = {};
                WireWriter(leaving, sizeof leaving).Put(chat_payload::subtype, CHAT_LEAVING);
                x->OnChatMessage(9, leaving, sizeof leaving);  // alone, without the server's user-left
                break;
            }
            case kChatClosed: nine.Close(); break;
            case kLogOut: x->Logout(); break;
            case kThirdChallenges: eleven.Say(5, CHAT_CHALLENGE_JOIN); break;
            case kAcceptAgain:
                now_ += 900;
                nine.Say(5, CHAT_ACCEPT_HOST);
                break;
            case kConnectAgain:
                now_ += 900;
                nine.Say(5, CHAT_CONNECT_NOW);
                break;
            case kRefreshWithout: {
                HttpResult list;
                list.kind = LOBBY_REQ_USER_LIST;
                list.text = "2\n127.0.0.1 \"Five\" 5\n127.0.0.1 \"Eleven\" 11\n";
                x->OnHttpResult(list);
                break;
            }
        }
        for (int i = 0; i < 30; ++i) {
            x->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(x->State(), r.state);
        EXPECT_EQ(x->WaitingLinkOpponent(), r.waiting);
        EXPECT_EQ(x->OpponentId(), r.waiting);
        if (r.step != kChatClosed) EXPECT_EQ(nine.Heard(), r.nine);
        EXPECT_EQ(eleven.Heard(), r.third);
        EXPECT_EQ(answers_.asked, 0);
        if (r.step == kDecline)
            EXPECT_EQ(answers_.declined, (std::vector<std::string>{r.host ? "Nine host" : "Nine join"}));
        if (r.step == kLogOut) EXPECT_FALSE(x->AddressLookUpPending());
        if (r.finalState < 0) continue;
        // Once its time is up, the start goes on without the address: no
        // direct attempt, the routing server.
        now_ = since + LobbyClient::AddressWaitMs();
        x->Poll();
        EXPECT_EQ(x->State(), r.finalState);
        EXPECT_EQ(x->WaitingLinkOpponent(), 0);
        EXPECT_FALSE(x->IsDirectConnection());
    }
}

// One address look-up is in flight until its answer comes, however long
// that takes; a log-out, leaving the lobby or a cancelled log-in ends it, so
// that the next log-in's start does not wait for an answer that cannot come.
TEST_F(LobbyChatTest, OneAddressLookUpIsInFlightUntilItsAnswerOrTheLogInEnds) {
    const uint16_t silentPort = FreePort();
    PortHolder silent(silentPort);
    ASSERT_TRUE(silent.Held());
    SetLobbyHostOverride("127.0.0.1:" + std::to_string(silentPort));
    const struct {
        const char* name;
        void (*end)(LobbyClient&);
    } ends[] = {
        {"log-out", [](LobbyClient& c) { c.Logout(); }},
        {"leaving the lobby", [](LobbyClient& c) { c.LeaveLobby(); }},
        {"a cancelled log-in", [](LobbyClient& c) { c.CancelLogin(); }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        auto x = Client(5, {{"Nine", 9}}, "");
        struct DropRequests {
            ~DropRequests() { StopHttpClient(0); }
        } drop;
        ASSERT_TRUE(x->LookUpAddresses());
        // The worker has taken it and waits on the silent service.
        for (int i = 0; i < 300 && PendingHttpRequests() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(PendingHttpRequests(), 0u);
        now_ += 10 * LobbyClient::AddressWaitMs();
        EXPECT_TRUE(x->LookUpAddresses());
        EXPECT_EQ(PendingHttpRequests(), 0u);  // none queued behind it
        EXPECT_TRUE(x->AddressLookUpPending());
        e.end(*x);
        EXPECT_FALSE(x->AddressLookUpPending());
    }
}

// A listener whose queue of waiting connections is full: the handshake of a
// further connect is dropped, and the connect waits out its time.
class FullListener {
public:
    FullListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 0) != 0) return;
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        for (int i = 0; i < 16 && !full_; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers_.push_back(c);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            pollfd p{c, POLLOUT, 0};
            full_ = ::poll(&p, 1, 300) == 0;
        }
    }
    ~FullListener() {
        for (int c : fillers_) ::close(c);
        ::close(fd_);
    }
    bool Full() const { return full_; }
    uint16_t Port() const { return port_; }

private:
    int fd_;
    uint16_t port_ = 0;
    bool full_ = false;
    std::vector<int> fillers_;
};

// The routing connect waits as long as the host's last listen for the direct
// link did (else 60 s), and the window is drawn and answers meanwhile.
TEST_F(LobbyChatTest, TheRoutingConnectWaitsAsLongAsTheLastListenWithTheWindowDrawn) {
    std::vector<std::string> boxes;
    AnswerBoxesAndCountDraws(&boxes);
    FullListener routing;
    ASSERT_TRUE(routing.Full());
    SetSetting(kSetConnectTimeout, 300);
    {
        SCOPED_TRACE("the listen made, the routing server silent");
        SetSetting(kSetConnectPort, FreePort());
        LobbyClient x;
        x.SetState(LOBBY_IN_LOBBY);
        x.SetOwnUserId(5);
        ASSERT_TRUE(x.ParseServerList("0\n2\n127.0.0.1;" + std::to_string(ChatPort()) + "\n127.0.0.1;" +
                                      std::to_string(routing.Port()) + "\n"));
        x.AddUser("Nine", 9);
        std::snprintf(x.FindUserById(9)->address, kLobbyAddressBytes, "127.0.0.1");
        ASSERT_TRUE(x.ConnectToChatServer(5));
        EXPECT_EQ(x.RoutingConnectWaitMs(), 60000u);
        RawUser nine(ChatPort(), 9);
        nine.Heard(200);
        ASSERT_TRUE(x.SendChallenge(9, true));
        nine.Say(5, CHAT_ACCEPT_HOST);  // and never connects
        ASSERT_TRUE(Pump(x, [&] { return x.State() == LOBBY_IN_LOBBY; }));
        EXPECT_EQ(x.RoutingConnectWaitMs(), 300u);
        EXPECT_GE(gDraws, 2);
        EXPECT_EQ(boxes, (std::vector<std::string>{std::string(GetStringRef(3175)) + " failed. " + GetStringRef(3116)}));
        EXPECT_EQ(x.OpponentId(), 0);
    }
    {
        SCOPED_TRACE("the listen failed (the port held)");
        const uint16_t port = FreePort();
        SetSetting(kSetConnectPort, port);
        PortHolder holder(port);
        ASSERT_TRUE(holder.Held());
        auto x = Client(5, {{"Nine", 9}});
        RawUser nine(ChatPort(), 9);
        nine.Heard(200);
        ASSERT_TRUE(x->SendChallenge(9, true));
        nine.Say(5, CHAT_ACCEPT_HOST);
        ASSERT_TRUE(Pump(*x, [&] { return x->State() == LOBBY_ROUTING_HOST; }));
        EXPECT_EQ(x->RoutingConnectWaitMs(), 60000u);
    }
}

// A quit answered while the link's wait runs ends it within a round or two,
// whichever wait it is in, as a failure: no routing connect after it, no
// warning, no network game. The waits would run 8 s each, the routing
// connect 60 s.
TEST_F(LobbyChatTest, AQuitEndsTheLinksWaitAtOnceWithoutTheRoutingServer) {
    std::vector<std::string> boxes;
    AnswerBoxesAndCountDraws(&boxes, [] { return gDraws >= 3; });  // the quit answered at the third frame
    constexpr int kTimeout = 8000;
    SetSetting(kSetConnectTimeout, kTimeout);
    FullListener silentRouting;
    ASSERT_TRUE(silentRouting.Full());
    const struct {
        const char* wait;
        bool host;
        bool portHeld;  // a listener on the connect port that never speaks
        bool routingSilent;
    } cases[] = {
        {"the host's listen", true, false, false},
        {"the client's connect retries", false, false, false},
        {"the client's greeting", false, true, false},
        {"the routing connect (the host's listen failed)", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        gDraws = 0;
        boxes.clear();
        gLinkUps = 0;
        const uint16_t port = FreePort();
        SetSetting(kSetConnectPort, port);
        std::unique_ptr<PortHolder> held;
        if (c.portHeld) {
            held = std::make_unique<PortHolder>(port);
            ASSERT_TRUE(held->Held());
        }
        // An open routing server: a connect to it would be made at once.
        const uint16_t openPort = FreePort();
        PortHolder routing(openPort);
        ASSERT_TRUE(routing.Held());
        const uint16_t routingPort = c.routingSilent ? silentRouting.Port() : openPort;
        LobbyClient x;
        x.SetState(LOBBY_IN_LOBBY);
        x.SetOwnUserId(5);
        ASSERT_TRUE(x.ParseServerList("0\n2\n127.0.0.1;" + std::to_string(ChatPort()) + "\n127.0.0.1;" +
                                      std::to_string(routingPort) + "\n"));
        x.AddUser("Nine", 9);
        std::snprintf(x.FindUserById(9)->address, kLobbyAddressBytes, "127.0.0.1");
        ASSERT_TRUE(x.ConnectToChatServer(5));
        RawUser nine(ChatPort(), 9);
        nine.Heard(200);
        if (c.host) {
            ASSERT_TRUE(x.SendChallenge(9, true));
            nine.Heard(100);
        } else {
            nine.Say(5, CHAT_CHALLENGE_HOST);
            ASSERT_TRUE(Pump(x, [&] { return x.PendingOpponent() == 9; }));
        }
        const auto start = std::chrono::steady_clock::now();
        nine.Say(5, c.host ? CHAT_ACCEPT_HOST : CHAT_CONNECT_NOW);
        ASSERT_TRUE(Pump(x, [&] { return gDraws > 0; }, 2000));
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(spent, kTimeout / 2);
        EXPECT_GE(gDraws, 3);
        EXPECT_EQ(gLinkUps, 0);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(x.State(), LOBBY_IN_LOBBY);
        EXPECT_EQ(x.OpponentId(), 0);
        EXPECT_FALSE(routing.Pending());
    }
}

}  // namespace
