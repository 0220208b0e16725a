// Hostile lobby services over loopback (127.0.0.1 only): a web service that
// answers a byte a second, and a chat server that announces ever new users.
// Each scripted server runs on a thread of its own with a bounded life.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "../../ui/DialogFixture.h"
#include "net/FramedConnection.h"
#include "net/NetFrames.h"
#include "net/lobby/HttpClient.h"
#include "net/lobby/LobbyClient.h"
#include "platform/tcp.h"
#include "ui/LobbyDialogs.h"
#include "ui/StatusBanner.h"

namespace {
using Clock = std::chrono::steady_clock;

// A web service that takes each connection and answers one byte a second,
// for at most `lifeMs` in all; then it ends by itself.
class TricklingServer {
public:
    explicit TricklingServer(uint32_t lifeMs) : life_(lifeMs) {
        listening_ = socket_.Listen(0, 0, "127.0.0.1");
        port_ = socket_.LocalPort();
        thread_ = std::thread([this] { Run(); });
    }
    ~TricklingServer() {
        stop_ = true;
        thread_.join();
    }
    uint16_t Port() const { return listening_ ? port_ : 0; }
    bool Ended() const { return ended_; }
    int Connections() const { return connections_; }

private:
    void Run() {
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n0 logged in after a long, long while...";
        const auto start = Clock::now();
        size_t at = 0;
        auto lastByte = start;
        while (!stop_ && Clock::now() - start < std::chrono::milliseconds(life_)) {
            if (!socket_.IsConnected()) {
                if (socket_.Accept()) {
                    ++connections_;
                    at = 0;
                }
            } else if (Clock::now() - lastByte >= std::chrono::seconds(1) && at < answer.size()) {
                lastByte = Clock::now();
                socket_.SendSome(answer.data() + at++, 1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        socket_.Close();
        ended_ = true;
    }
    TcpSocket socket_;
    bool listening_ = false;
    uint16_t port_ = 0;
    uint32_t life_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<int> connections_{0};
};

struct Boxes {
    std::vector<std::string> texts;
    Boxes() {
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            texts.push_back(r.text);
            return kIdOk;
        });
    }
    ~Boxes() { SetMessageBoxAnswerProvider(nullptr); }
};

int gDialogs = 0;
bool gEndHeard = false;
bool gCancelDialog = false;
bool ProvideLogIn(AccountRecord* record) {
    // A few dialogs at most, so a log-in that never ends still ends here.
    if (++gDialogs > 3 || gCancelDialog) return false;
    record->mode = 2;
    std::snprintf(record->user, sizeof record->user, "%s", "Ann");
    std::snprintf(record->password, sizeof record->password, "%s", "secret");
    return true;
}

class HostileLobbyTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        gDialogs = 0;
        gCancelDialog = false;
        gEndHeard = false;
        LobbyClientHooks hooks;
        hooks.chatLine = [](const char*, const char* text) { gEndHeard = gEndHeard || std::string(text) == "end"; };
        InstallLobbyClientHooks(hooks);
    }
    void TearDown() override {
        InstallLobbyClientHooks({});
        FreeLobbyClient();
        StopHttpClient(0);
        SetLobbyHostOverride("");
        DialogTest::TearDown();
    }
};

// Against a service that answers a byte a second the log-in never holds the
// window: every step returns at once (the screen draws between them), the
// overall limit ends the wait with a message and the dialog comes again,
// and a cancel ends it at once.
TEST_F(HostileLobbyTest, SlowServiceNeverHoldsTheLogIn) {
    TricklingServer server(20000);
    ASSERT_NE(server.Port(), 0);
    SetLobbyHostOverride("127.0.0.1:" + std::to_string(server.Port()));
    Boxes boxes;
    LobbyClient& c = MakeLobbyClient();
    c.SetAccountProvider(ProvideLogIn);
    const auto start = Clock::now();
    ASSERT_EQ(c.LoginStep(), 1);  // the banner
    ASSERT_EQ(c.LoginStep(), 1);  // the dialog, and the request goes out
    EXPECT_EQ(gDialogs, 1);
    EXPECT_TRUE(c.LoginWaiting());
    // The server takes the request and trickles; the steps go on returning.
    for (int i = 0; i < 200 && server.Connections() == 0; ++i) {
        EXPECT_EQ(c.LoginStep(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(server.Connections(), 1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(c.LoginStep(), 1);
    EXPECT_TRUE(c.LoginWaiting());
    EXPECT_TRUE(boxes.texts.empty());
    // The overall limit passes (the clock of the game, not of the wait).
    now_ += LobbyClient::kLoginAnswerLimitMs;
    EXPECT_EQ(c.LoginStep(), 1);
    EXPECT_FALSE(c.LoginWaiting());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Logging in failed. The server did not answer in time.");
    // The dialog again; cancelled, the sequence ends.
    gCancelDialog = true;
    EXPECT_EQ(c.LoginStep(), 0);
    EXPECT_EQ(gDialogs, 2);
    EXPECT_EQ(c.LoginStepIndex(), 0);
    // All of it while the service was still sending its first answer.
    EXPECT_FALSE(server.Ended());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));

    // Cancel (Escape, Leave) during the wait ends it at once.
    gCancelDialog = false;
    ASSERT_EQ(c.LoginStep(), 1);
    ASSERT_EQ(c.LoginStep(), 1);
    ASSERT_TRUE(c.LoginWaiting());
    c.CancelLogin();
    EXPECT_FALSE(c.LoginWaiting());
    EXPECT_EQ(c.LoginStepIndex(), 0);
    EXPECT_TRUE(c.LeaveLobby());
    EXPECT_FALSE(server.Ended());
}

// A chat server that announces thousands of users that do not exist fills
// the user list only up to its bound.
TEST_F(HostileLobbyTest, ChatServerCannotGrowTheUserListWithoutBound) {
    FramedConnection server;
    auto accepted = std::async(std::launch::async, [&] { return server.ListenAndAccept(0, 5000, "127.0.0.1"); });
    uint16_t port = 0;
    const auto start = Clock::now();
    while ((port = server.ListeningPort()) == 0 && Clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(port, 0);
    LobbyClient& c = MakeLobbyClient();
    c.SetState(LOBBY_IN_LOBBY);
    c.SetOwnUserId(1);
    ASSERT_TRUE(c.ParseServerList("0\n2\n127.0.0.1;" + std::to_string(port) + "\n127.0.0.1;1\n"));
    ASSERT_TRUE(c.ConnectToChatServer(1));
    ASSERT_TRUE(accepted.get());
    constexpr int kAnnounced = 3000;
    for (int id = 2; id < 2 + kAnnounced; ++id) {
        std::array<uint8_t, 140> info{};
        WireWriter r(info.data(), info.size());
        r.Put(user_info_record::userId, id);
        r.PutText(user_info_record::userName, ("ghost " + std::to_string(id)).c_str());
        r.Put(user_info_record::side, 255);
        std::array<uint8_t, 264> payload{};
        WireWriter w(payload.data(), payload.size());
        w.Put(chat_payload::subtype, CHAT_INFO);
        w.Put(chat_payload::length, 140);
        w.PutBytes(chat_payload::data, info.data(), info.size());
        ASSERT_TRUE(server.SendFrame(FRAME_FROM_USER, static_cast<uint32_t>(id), payload.data(), payload.size()));
    }
    // Then a line from a user the list holds: all before it has been handled.
    std::array<uint8_t, 264> line{};
    WireWriter w(line.data(), line.size());
    w.Put(chat_payload::subtype, CHAT_TEXT);
    w.Put(chat_payload::length, 3);
    w.PutBytes(chat_payload::data, "end", 3);
    ASSERT_TRUE(server.SendFrame(FRAME_FROM_USER, 2, line.data(), line.size()));
    for (int i = 0; i < 1000 && !gEndHeard; ++i) {
        c.ChatServerStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(gEndHeard);
    EXPECT_EQ(c.UserCount(), kMaxLobbyUsers);
    EXPECT_EQ(c.Users().size(), kMaxLobbyUsers);
    EXPECT_NE(c.FindUserById(2), nullptr);
    EXPECT_EQ(c.FindUserById(1 + kAnnounced), nullptr);
    server.Close();
}

// Answers of the largest body taken (4 MiB) that are almost all bare line
// feeds, with well-formed lines after them: each reader takes the rows
// around them as from any answer, a user list at most the list's bound.
TEST_F(HostileLobbyTest, AnswersOfBareLineFeedsGiveTheRowsAroundThem) {
    auto user = [](int id) {
        return "10.0.0." + std::to_string(id % 250) + " \"U" + std::to_string(id) + "\" " + std::to_string(id) + "\n";
    };
    auto body = [](const std::string& head, const std::string& tail) {
        return head + std::string(kHttpMaxBodyBytes - head.size() - tail.size(), '\n') + tail;
    };
    std::string users;
    for (int id = 1; id <= 1030; ++id) users += user(id);
    LobbyClient& c = MakeLobbyClient();
    HttpResult r;
    r.kind = LOBBY_REQ_USER_LIST;
    r.text = body("1030\n", users);
    ASSERT_EQ(r.text->size(), kHttpMaxBodyBytes);
    c.OnHttpResult(r);
    ASSERT_EQ(c.Users().size(), kMaxLobbyUsers);
    EXPECT_STREQ(c.Users().front().name, "U1024");
    EXPECT_STREQ(c.Users().back().name, "U1");
    EXPECT_EQ(c.FindUserById(1025), nullptr);

    // The look-up's answer: addresses of the users held.
    c.FindUserById(7)->address[0] = 0;
    r.userValue = 5;
    r.text = body("2\n", "\r\n10.9.9.9 \"U7\" 7\n10.9.9.8 \"Nobody\" 2000\n");
    c.OnHttpResult(r);
    EXPECT_STREQ(c.FindUserById(7)->address, "10.9.9.9");
    EXPECT_EQ(c.FindUserById(2000), nullptr);
    EXPECT_EQ(c.Users().size(), kMaxLobbyUsers);

    // A server list: the lines after the chat server are the routing servers.
    HttpResult servers;
    servers.kind = LOBBY_REQ_SERVER_LIST;
    servers.text = body("0\n3\n127.0.0.1;100\n", "10.0.0.1;200\n10.0.0.2;300");
    c.OnHttpResult(servers);
    ASSERT_NE(c.ChatServer(), nullptr);
    EXPECT_EQ(c.ChatServer()->port, 100);
    ASSERT_EQ(c.RoutingServers().size(), 2u);
    EXPECT_EQ(c.RoutingServers()[0].port, 300);
    EXPECT_EQ(c.RoutingServers()[1].port, 200);
}

// A server list of a thousand routing servers keeps the first 64; a user
// list naming the player a thousand times, in changing case, takes the
// player's name once (the settings file written once), from the last entry.
TEST_F(HostileLobbyTest, RepeatedListLinesAreReadWithinTheirBounds) {
    static int names = 0;
    names = 0;
    LobbyClientHooks hooks;
    hooks.setPlayerName = [](const char*) { ++names; };
    InstallLobbyClientHooks(hooks);
    SetSettingText(kSetSUser, "ann");
    LobbyClient& c = MakeLobbyClient();
    HttpResult servers;
    servers.kind = LOBBY_REQ_SERVER_LIST;
    std::string text = "0\n1001\n127.0.0.1;100\n";
    for (int i = 1; i <= 1000; ++i) text += "10.0.0.1;" + std::to_string(i) + "\n";
    servers.text = text;
    c.OnHttpResult(servers);
    ASSERT_EQ(c.RoutingServers().size(), kMaxRoutingServers);
    EXPECT_EQ(c.RoutingServers().front().port, 64);
    EXPECT_EQ(c.RoutingServers().back().port, 1);

    HttpResult users;
    users.kind = LOBBY_REQ_USER_LIST;
    text = "1000\n";
    for (int i = 1; i <= 1000; ++i) text += std::string("10.0.0.1 \"") + (i % 2 ? "ANN" : "Ann") + "\" " + std::to_string(i) + "\n";
    users.text = text;
    c.OnHttpResult(users);
    EXPECT_EQ(c.Users().size(), 1000u);
    EXPECT_EQ(names, 1);
    EXPECT_EQ(c.OwnUserId(), 1000);
    EXPECT_STREQ(GetSettingText(kSetSUser), "Ann");
    SetSettingText(kSetSUser, "");
}

}  // namespace
