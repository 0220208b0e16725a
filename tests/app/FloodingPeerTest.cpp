// A joiner that floods the host's running battle: the demo single battle run
// through the game's screens, this machine the host of a network game over a
// direct link on loopback (127.0.0.1), the test a scripted joiner that writes
// valid messages as fast as the socket takes them and reads what the host
// sends. The host must go on: its battle clock advances and its frames come
// while the flood is handled, a bounded number of messages a pass, and what
// waits for it is held to the link's queue (the rest stays with the sender).
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <functional>
#include <string>
#include <future>
#include <thread>
#include <vector>

#include "../net/lobby/LobbyStandIn.h"
#include "../support/NetworkFrontEndTest.h"
#include "../support/ScriptedBattle.h"
#include "frontend/ChatWindow.h"
#include "gfx/Direct3D.h"
#include "net/FramedConnection.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/JoinerMessages.h"
#include "net/NetFrames.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/WireLayout.h"
#include "net/lobby/LobbyClient.h"
#include "platform/tcp.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr uint32_t kLinkWaitMs = 5000;

// The flooding joiner: one thread writes `count` copies of a message, each a
// frame, many frames to a write; another reads every frame the host sends and
// counts its message types. Both end by themselves (the count written, the
// link closed) or when told to stop; no wait is without a bound.
class Flooder {
public:
    ~Flooder() { Stop(); }
    bool Connect(uint16_t port) { return socket_.Connect("127.0.0.1", port, kLinkWaitMs); }
    // Message i of the flood (each in a FRAME_TO_USER frame to `to`).
    using Messages = std::function<std::vector<uint8_t>(uint32_t i)>;
    void Start(Messages messages, uint32_t count, uint32_t to = 0) {
        writer_ = std::thread([this, messages = std::move(messages), count, to] { Write(messages, count, to); });
        reader_ = std::thread([this] { Read(); });
    }
    void Start(const std::vector<uint8_t>& message, uint32_t count) {
        Start([message](uint32_t) { return message; }, count);
    }
    // Sends one frame at once (before a flood).
    bool SendFrame(uint8_t type, uint32_t parameter, const std::vector<uint8_t>& payload) {
        std::array<uint8_t, kFrameBufferSize> frame;
        const size_t size = BuildFrame(frame, type, parameter, payload.data(), payload.size());
        return size != 0 && socket_.SendAll(frame.data(), size, kLinkWaitMs);
    }
    void Stop() {
        stop_ = true;
        if (writer_.joinable()) writer_.join();
        if (reader_.joinable()) reader_.join();
    }
    bool Written() const { return written_; }
    uint32_t Received(uint32_t type) const { return type < received_.size() ? received_[type].load() : 0; }

private:
    // Waits (20 ms rounds, while not stopped) until the socket can take or
    // give bytes.
    bool Ready(short events) {
        while (!stop_) {
            pollfd p{socket_.Handle(), events, 0};
            if (::poll(&p, 1, 20) > 0) return (p.revents & (POLLERR | POLLNVAL)) == 0;
        }
        return false;
    }
    void Write(const Messages& messages, uint32_t count, uint32_t to) {
        std::array<uint8_t, kFrameBufferSize> frame;
        std::vector<uint8_t> batch;
        for (uint32_t i = 0; i < count && !stop_;) {
            batch.clear();
            for (; i < count && batch.size() + kFrameBufferSize <= 65536; ++i) {
                const std::vector<uint8_t> message = messages(i);
                const size_t size = BuildFrame(frame, FRAME_TO_USER, to, message.data(), message.size());
                batch.insert(batch.end(), frame.begin(), frame.begin() + static_cast<long>(size));
            }
            for (size_t at = 0; at < batch.size();) {
                if (!Ready(POLLOUT)) return;
                const ssize_t n = ::send(socket_.Handle(), batch.data() + at, batch.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
                if (n > 0) at += static_cast<size_t>(n);
            }
        }
        written_ = true;
    }
    void Read() {
        FrameAssembly partial;
        std::array<uint8_t, 4096> buffer;
        while (Ready(POLLIN)) {
            const ssize_t n = ::recv(socket_.Handle(), buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n == 0) return;
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
                return;
            }
            AssembleFrames(partial, buffer.data(), static_cast<size_t>(n), [this](const uint8_t* f, size_t size) {
                if (size < kFrameHeaderSize + 4) return;
                const uint32_t type = static_cast<uint32_t>(WireLoad(f + kFrameHeaderSize, 4, WireOrder::Little));
                if (type < received_.size()) ++received_[type];
            });
        }
    }
    TcpSocket socket_;
    std::thread writer_, reader_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> written_{false};
    std::array<std::atomic<uint32_t>, 64> received_{};
};

// The game's painter, counted.
int gFrames = 0;
FramePainter gPainter = nullptr;
void CountedPainter() {
    ++gFrames;
    if (gPainter != nullptr) gPainter();
}

class FloodingPeer : public ScriptedDemoBattle {
protected:
    void TearDown() override {
        flooder.reset();
        EndNetworkGame();
        FreeLobbyClient();  // as the game's shutdown does
        if (gPainter != nullptr) SetFramePainter(gPainter);
        gPainter = nullptr;
        ScriptedDemoBattle::TearDown();
    }
    // The running battle's host, its game link the direct link the flooder
    // connects to.
    NetworkGame* HostOverLoopback() {
        auto owned = std::make_unique<DirectGameLink>(1, 2);
        link = owned.get();
        auto hosted = std::async(std::launch::async, [this] { return link->Host(0, kLinkWaitMs, "127.0.0.1"); });
        uint16_t port = 0;
        const auto start = Clock::now();
        while ((port = link->ListeningPort()) == 0 && Clock::now() - start < std::chrono::milliseconds(kLinkWaitMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        flooder = std::make_unique<Flooder>();
        const bool connected = port != 0 && flooder->Connect(port);
        if (!hosted.get() || !connected) return nullptr;
        GetGameSetup()->networkGame = 1;
        NetworkGame* game = StartNetworkGame(std::move(owned), true);
        game->Session().SetLastLinkStatus(4);
        return game;
    }
    void CountFrames() {
        gPainter = InstalledFramePainter();
        SetFramePainter(CountedPainter);
        gFrames = 0;
    }
    DirectGameLink* link = nullptr;
    std::unique_ptr<Flooder> flooder;
};

std::vector<uint8_t> PointedNone() {
    std::vector<uint8_t> m(8);
    WireWriter w(m.data(), m.size());
    w.Put(kMessageTypeField, JM_POINTED_TEAM);
    w.Put(tracked_team::side, 255);
    w.Put(tracked_team::team, -1);
    return m;
}
std::vector<uint8_t> Control(int code) {
    std::vector<uint8_t> m(8);
    WireWriter w(m.data(), m.size());
    w.Put(kMessageTypeField, JM_CONTROL);
    w.Put(control_message::code, code);
    return m;
}
}  // namespace

// Harmless messages (the pointed team: none), requests for the game set-up
// (control 13: 944 bytes out for 8 in) and for the saved game (control 6,
// which the host has not made ready in a battle): 4096 of each, four times
// what the link's queue holds (made 1024 frames here, of its 8192). While the host takes them, at most its bound a pass,
// its clock goes on a tick a pass and its frames come; the queue never holds
// more than its limit and one receive; the set-ups go out at most the link's
// limit of times and no file at all.
TEST_F(FloodingPeer, TheHostsBattleGoesOnWhileAJoinerFloodsIt) {
    constexpr uint32_t kFlood = 4096;
    constexpr size_t kQueue = 1024;
    const struct {
        const char* name;
        std::vector<uint8_t> message;
        uint32_t answerType;  // 0: none looked at
        uint32_t answers;
        uint32_t refused;
    } cases[] = {
        {"harmless", PointedNone(), 0, 0, 0},
        {"set-up requests", Control(13), HM_GAME_SETUP, kMaxSetupAnswersPerLink, kFlood - kMaxSetupAnswersPerLink},
        {"saved-game requests", Control(6), HM_TRANSFER_START, 0, kFlood},
    };
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    RunPasses(3);
    CountFrames();
    const size_t queueBound = kQueue + kFrameBufferSize / kFrameHeaderSize - 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkGame* game = HostOverLoopback();
        ASSERT_NE(game, nullptr);
        NetPump& pump = game->Pump();
        link->Connection().SetReceiveQueueLimit(kQueue);
        flooder->Start(c.message, kFlood);
        // Until the flood is written or the host's queue is full (the writer
        // then waits on TCP): the host has taken nothing yet.
        const auto start = Clock::now();
        while (!flooder->Written() && link->Connection().QueuedFrames() < kQueue &&
               Clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int32_t clock0 = CurrentBattleUnits().battle.clock;
        const int frames0 = gFrames;
        int32_t clockAtHalf = -1;
        int framesAtHalf = -1;
        // Passes until every message is taken (a bound on them, for a host that never takes them).
        for (int pass = 0; pass < 400 && pump.MessagesTaken() < kFlood; ++pass) {
            RunPasses(1);
            if (clockAtHalf < 0 && pump.MessagesTaken() >= kFlood / 2) {
                clockAtHalf = CurrentBattleUnits().battle.clock;
                framesAtHalf = gFrames;
            }
        }
        ASSERT_EQ(pump.MessagesTaken(), kFlood);
        ASSERT_EQ(GetScreenMode(), kScreenModeBattle);
        // A pass takes at most the bound: half the flood took that many passes,
        // each with its tick and its frames.
        EXPECT_LE(pump.PeakMessagesPerStep(), NetPump::kHostMessagesPerStep);
        const int32_t passesForHalf = static_cast<int32_t>(kFlood / 2 / NetPump::kHostMessagesPerStep);
        EXPECT_GE(clockAtHalf - clock0, passesForHalf - 1);
        EXPECT_GE(framesAtHalf - frames0, passesForHalf - 1);
        // What waited for the host: at most the queue's limit and one receive
        // of the smallest frames (each frame at most 2048 bytes: the game's
        // limit of 8192 frames holds under 17 MB).
        EXPECT_LE(link->Connection().PeakQueuedFrames(), queueBound);
        EXPECT_GE(link->Connection().PeakQueuedFrames(), kQueue);
        EXPECT_EQ(game->JoinerMessages().Refused(JoinerRefusal::RequestRefused), c.refused);
        // The host's answers have left (nothing waits to go); the reader has them all.
        for (int i = 0; i < 400 && link->SendBacklog() > 0; ++i) RunPasses(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (c.answerType != 0) {
            EXPECT_EQ(flooder->Received(c.answerType), c.answers);
        }
        flooder->Stop();
        EndNetworkGame();
    }
}

// One lobby user floods the chat through the stand-in lobby's honest chat
// server: 20000 lines of 250 characters to everybody, more than twice the
// chat connection's queue. The game's lobby client
// (its own hooks: the lines go to the chat window) takes them at most its
// bound a frame, draws the window every frame meanwhile, holds at most its
// queue's limit (the rest waits at the server), and keeps only the window's
// 100 lines; none is lost and they come in order.
class FloodingChat : public NetworkFrontEndTest {};

TEST_F(FloodingChat, ALobbyUserFloodingTheChatIsTakenABoundedNumberAFrame) {
    constexpr uint32_t kLines = 20000;
    LobbyStandIn lobby;
    ASSERT_GT(lobby.ChatPort(), 0);
    SetScreenMode(kScreenModeMainMenu);
    LobbyClient& c = MakeLobbyClient();
    c.SetState(LOBBY_IN_LOBBY);
    c.SetOwnUserId(1);
    ASSERT_TRUE(c.ParseServerList("0\n2\n127.0.0.1;" + std::to_string(lobby.ChatPort()) + "\n127.0.0.1;" +
                                  std::to_string(lobby.RoutingPort()) + "\n"));
    ASSERT_TRUE(c.ConnectToChatServer(1));
    Flooder user;
    ASSERT_TRUE(user.Connect(lobby.ChatPort()));
    std::vector<uint8_t> login(64);
    WireWriter(login.data(), login.size()).Put(login_payload::userId, 2);
    ASSERT_TRUE(user.SendFrame(FRAME_LOGIN, 0, login));
    // Line i: "flood <i>" padded with words to 250 characters.
    const auto line = [](uint32_t i) {
        char head[32];
        std::snprintf(head, sizeof head, "flood %05u", i);
        std::string text = head;
        while (text.size() < 250) text += " wwwwwwww";
        text.resize(250);
        std::vector<uint8_t> payload(264);
        WireWriter w(payload.data(), payload.size());
        w.Put(chat_payload::subtype, CHAT_TEXT);
        w.Put(chat_payload::length, text.size());
        w.PutBytes(chat_payload::data, text.data(), text.size());
        return payload;
    };
    // The newest line's number in the window (-1: none yet).
    const auto newest = [] {
        unsigned n = 0;
        const char* at = std::strstr(ChatLineText(kChatLineCount - 1), "flood ");
        return at != nullptr && std::sscanf(at, "flood %u", &n) == 1 ? static_cast<int64_t>(n) : int64_t{-1};
    };
    user.Start(line, kLines);
    // The client takes nothing until its queue is full (the server keeps the rest).
    const auto start = Clock::now();
    while (c.ChatPeakQueuedFrames() < FramedConnection::kDefaultReceiveQueueFrames &&
           Clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int frames = 0, framesAtHalf = -1;
    int64_t shown = -1, mostInAFrame = 0;
    for (; frames < 5000 && shown < static_cast<int64_t>(kLines) - 1; ++frames) {
        c.ChatServerStep();
        DrawChatWindow();
        const int64_t now = newest();
        mostInAFrame = std::max(mostInAFrame, now - shown);
        if (framesAtHalf < 0 && now >= kLines / 2) framesAtHalf = frames + 1;
        // Nothing new: the server's next lines are on their way (a pause, as between frames).
        if (now == shown) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        shown = now;
    }
    ASSERT_EQ(shown, static_cast<int64_t>(kLines) - 1) << frames << " frames";
    EXPECT_LE(mostInAFrame, static_cast<int64_t>(LobbyClient::kChatFramesPerStep));
    EXPECT_GE(framesAtHalf, static_cast<int>(kLines / 2 / LobbyClient::kChatFramesPerStep) - 1);
    EXPECT_LE(c.ChatPeakQueuedFrames(),
              FramedConnection::kDefaultReceiveQueueFrames + kFrameBufferSize / kFrameHeaderSize - 1);
    // The window keeps its hundred lines, the newest last, in order.
    EXPECT_EQ(GetChatWindowView().count, kChatLineCount);
    for (int i = 0; i < kChatLineCount; ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "flood %05u", kLines - kChatLineCount + i);
        EXPECT_NE(std::strstr(ChatLineText(i), expected), nullptr) << i << " " << ChatLineText(i);
    }
    user.Stop();
}
