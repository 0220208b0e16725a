#include "net/GameTransport.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "net/NetFrames.h"

namespace {
constexpr uint32_t kLinkWaitMs = 5000;

// The peer-left message a session would hand in: 8 bytes, type 41, code 14.
size_t WritePeerLeft(uint8_t* buffer, size_t capacity) {
    if (buffer == nullptr || capacity < 8) return 0;
    const uint8_t message[8] = {41, 0, 0, 0, 14, 0, 0, 0};
    std::copy(message, message + 8, buffer);
    return 8;
}

// Waits for the next message. A wait can end on a frame the link skips
// (presence, another user's), with the message still on its way: the read
// then finds nothing yet, and the wait goes on until the time is up.
std::vector<uint8_t> Receive(GameTransport& t, size_t capacity = 2048) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLinkWaitMs);
    std::vector<uint8_t> buffer(capacity);
    while (std::chrono::steady_clock::now() < until) {
        if (!t.WaitForGameData(kLinkWaitMs)) return {};
        const GameDataResult r = t.ReceiveGameData(buffer.data(), buffer.size());
        if (r.status == GameDataStatus::None) continue;
        if (r.status != GameDataStatus::Message) return {};
        buffer.resize(r.size);
        return buffer;
    }
    return {};
}
// Hosts `host` on a free port of 127.0.0.1 and connects `raw`, a plain framed
// connection, to it; true once both ends are linked.
bool LinkToRawPeer(DirectGameLink& host, FramedConnection& raw) {
    auto hosted = std::async(std::launch::async, [&] { return host.Host(0, kLinkWaitMs, "127.0.0.1"); });
    uint16_t port = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLinkWaitMs);
    while ((port = host.ListeningPort()) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool connected = port != 0 && raw.ConnectWithRetry("127.0.0.1", port, kLinkWaitMs);
    return hosted.get() && connected;
}

}  // namespace

// The test plays the peer: blocks handed in are received in order, a block
// over the capacity is discarded whole (never cut), and sends are recorded
// with their user id. The link status follows the transport.
TEST(InMemoryTransport, TestPlaysThePeer) {
    InMemoryTransport t;
    t.SetOpponentId(77);
    EXPECT_EQ(TransportLinkStatus(nullptr), 1);
    EXPECT_EQ(TransportLinkStatus(&t), 4);
    t.Deliver({1, 2, 3});
    t.Deliver(std::vector<uint8_t>(2000, 9));
    t.Deliver({4});
    EXPECT_EQ(Receive(t), (std::vector<uint8_t>{1, 2, 3}));
    std::array<uint8_t, 1984> buffer;
    const GameDataResult big = t.ReceiveGameData(buffer.data(), buffer.size());
    EXPECT_EQ(big.status, GameDataStatus::Discarded);
    EXPECT_EQ(big.size, 2000u);
    EXPECT_EQ(Receive(t), (std::vector<uint8_t>{4}));
    EXPECT_EQ(t.ReceiveGameData(buffer.data(), buffer.size()).status, GameDataStatus::None);
    EXPECT_FALSE(t.WaitForGameData(1));

    const uint8_t out[] = {5, 6};
    EXPECT_TRUE(t.SendGameData(t.OpponentId(), out, 2));
    const auto sent = t.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].userId, 77);
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{5, 6}));

    t.DropGameLink();
    EXPECT_EQ(TransportLinkStatus(&t), 2);
    EXPECT_FALSE(t.SendGameData(77, out, 2)) << "nothing goes out without a game link";
    t.Shutdown();
    EXPECT_EQ(TransportLinkStatus(&t), 1);
}

// Two linked in-memory transports carry blocks both ways, across threads.
TEST(InMemoryTransport, LinkedPair) {
    InMemoryTransport host, joiner;
    InMemoryTransport::LinkPair(host, 1, joiner, 2);
    EXPECT_EQ(host.OpponentId(), 2);
    EXPECT_EQ(joiner.OpponentId(), 1);
    auto echo = std::async(std::launch::async, [&] {
        std::vector<uint8_t> got = Receive(joiner);
        got.push_back(0xEE);
        return joiner.SendGameData(1, got.data(), got.size());
    });
    const uint8_t msg[] = {7, 8};
    ASSERT_TRUE(host.SendGameData(2, msg, 2));
    EXPECT_TRUE(echo.get());
    EXPECT_EQ(Receive(host), (std::vector<uint8_t>{7, 8, 0xEE}));
    EXPECT_TRUE(host.TakeSent().empty()) << "linked sends go to the partner only";
}

// The direct game link over loopback: each game message is one FRAME_TO_USER
// frame with parameter 0 on the wire; a block over the receiver's capacity is
// discarded; when the far side closes, one peer-left message follows the
// messages still queued, and the link is down.
TEST(DirectGameLink, MessagesFramesAndPeerLeft) {
    DirectGameLink host(1, 2, WritePeerLeft);
    DirectGameLink joiner(2, 1, WritePeerLeft);
    auto hosted = std::async(std::launch::async, [&] { return host.Host(0, kLinkWaitMs, "127.0.0.1"); });
    uint16_t port = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLinkWaitMs);
    while ((port = host.ListeningPort()) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(port, 0);
    ASSERT_TRUE(joiner.Join("127.0.0.1", port, kLinkWaitMs));
    ASSERT_TRUE(hosted.get());
    EXPECT_EQ(TransportLinkStatus(&host), 4);
    EXPECT_EQ(TransportLinkStatus(&joiner), 4);

    const uint8_t tick[] = {5, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(host.SendGameData(2, tick, sizeof tick));
    EXPECT_EQ(Receive(joiner), std::vector<uint8_t>(tick, tick + sizeof tick));
    EXPECT_FALSE(host.SendGameData(2, tick, kMaxFramePayload + 1)) << "one message is one frame";

    const std::vector<uint8_t> big(1990, 1);
    ASSERT_TRUE(joiner.SendGameData(1, big.data(), big.size()));
    ASSERT_TRUE(joiner.SendGameData(1, tick, 4));
    ASSERT_TRUE(host.WaitForGameData(kLinkWaitMs));
    std::array<uint8_t, 1984> buffer;
    const GameDataResult r = host.ReceiveGameData(buffer.data(), buffer.size());
    EXPECT_EQ(r.status, GameDataStatus::Discarded) << "1990 bytes do not fit the host's 1984";
    EXPECT_EQ(r.size, 1990u);
    EXPECT_EQ(Receive(host, 1984), std::vector<uint8_t>(tick, tick + 4));

    ASSERT_TRUE(joiner.SendGameData(1, tick, 4));
    joiner.DropGameLink();
    EXPECT_EQ(TransportLinkStatus(&joiner), 1);
    EXPECT_EQ(Receive(host), std::vector<uint8_t>(tick, tick + 4)) << "sent before the close, still delivered";
    EXPECT_EQ(Receive(host), (std::vector<uint8_t>{41, 0, 0, 0, 14, 0, 0, 0})) << "then the peer-left message";
    EXPECT_EQ(host.ReceiveGameData(buffer.data(), buffer.size()).status, GameDataStatus::None) << "only once";
    EXPECT_EQ(TransportLinkStatus(&host), 1);
    EXPECT_FALSE(host.SendGameData(2, tick, 4));
}

// A peer flooding frames that are not the game's neither holds the receiver
// (1024 frames a call, the rest at the next) nor fills its log (16 traced,
// then one line that the rest are counted).
TEST(DirectGameLink, AFloodOfStrayFramesIsReadInBoundedCallsAndTracedBriefly) {
    DirectGameLink host(1, 2, WritePeerLeft);
    FramedConnection raw;
    ASSERT_TRUE(LinkToRawPeer(host, raw));
    const uint8_t presence[8] = {2, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(raw.SendFrame(FRAME_PRESENCE, 0, presence, 8));
    const uint8_t a[] = {0xA};
    ASSERT_TRUE(raw.SendFrame(FRAME_TO_USER, 0, a, 1));
    const auto arrived = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLinkWaitMs);
    while (host.PeakQueuedFrames() < 3001 && std::chrono::steady_clock::now() < arrived) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(host.PeakQueuedFrames(), 3001u);
    std::array<uint8_t, 64> buffer;
    testing::internal::CaptureStderr();
    const GameDataStatus first = host.ReceiveGameData(buffer.data(), buffer.size()).status;
    const GameDataStatus second = host.ReceiveGameData(buffer.data(), buffer.size()).status;
    const GameDataResult third = host.ReceiveGameData(buffer.data(), buffer.size());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, GameDataStatus::None);
    EXPECT_EQ(second, GameDataStatus::None);
    ASSERT_EQ(third.status, GameDataStatus::Message);
    EXPECT_EQ(buffer[0], 0xA);
    size_t lines = 0;
    for (char ch : log) lines += ch == '\n';
    EXPECT_EQ(lines, 17u);
    EXPECT_NE(log.find("Further such frames are counted, not traced."), std::string::npos);
}

// What the direct link puts on the wire and takes from it, seen from a plain
// framed connection: FRAME_TO_USER with parameter 0 out; FRAME_TO_USER and
// FRAME_FROM_USER from the opponent in; other frames skipped; a user-left
// frame naming the opponent ends the link with the peer-left message.
TEST(DirectGameLink, WireFrames) {
    DirectGameLink host(1, 2, WritePeerLeft);
    FramedConnection raw;
    ASSERT_TRUE(LinkToRawPeer(host, raw));

    const uint8_t ack[] = {4, 0, 0, 0};
    ASSERT_TRUE(host.SendGameData(2, ack, 4));
    ASSERT_TRUE(raw.WaitForFrame(kLinkWaitMs));
    std::array<uint8_t, kFrameBufferSize> frame;
    size_t size = frame.size();
    ASSERT_TRUE(raw.Pop(frame.data(), size));
    const std::vector<uint8_t> expected = {0x53, 0x52, 0x37, 0x31, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + static_cast<long>(size)), expected);

    const uint8_t a[] = {0xA};
    const uint8_t b[] = {0xB};
    const uint8_t presence[8] = {2, 0, 0, 0, 1, 0, 0, 0};
    const uint8_t left[4] = {2, 0, 0, 0};
    ASSERT_TRUE(raw.SendFrame(FRAME_PRESENCE, 0, presence, 8));
    ASSERT_TRUE(raw.SendFrame(FRAME_FROM_USER, 9, a, 1));  // not from the opponent: skipped
    ASSERT_TRUE(raw.SendFrame(FRAME_FROM_USER, 2, a, 1));
    ASSERT_TRUE(raw.SendFrame(FRAME_TO_USER, 0, b, 1));
    ASSERT_TRUE(raw.SendFrame(FRAME_USER_LEFT, 0, left, 4));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Receive(host), (std::vector<uint8_t>{0xA}));
    EXPECT_EQ(Receive(host), (std::vector<uint8_t>{0xB}));
    EXPECT_EQ(Receive(host), (std::vector<uint8_t>{41, 0, 0, 0, 14, 0, 0, 0}));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(TransportLinkStatus(&host), 1);
}
