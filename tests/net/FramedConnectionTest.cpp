// The framed connection over loopback (127.0.0.1, ports the system picks).
// Every wait is bounded; nothing here depends on timing beyond "well within
// a few seconds".
#include "net/FramedConnection.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/NetFrames.h"
#include "platform/tcp.h"

namespace {
constexpr uint32_t kLinkWaitMs = 5000;

// Two connected ends: `host` accepted, `peer` connected.
struct LoopbackPair {
    FramedConnection host;
    FramedConnection peer;

    bool Link() {
        auto accepted = std::async(std::launch::async, [&] { return host.ListenAndAccept(0, kLinkWaitMs, "127.0.0.1"); });
        uint16_t port = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLinkWaitMs);
        while ((port = host.ListeningPort()) == 0 && std::chrono::steady_clock::now() < until) {
            if (accepted.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) return false;
        }
        if (port == 0) return false;
        const bool connected = peer.ConnectWithRetry("127.0.0.1", port, kLinkWaitMs);
        return accepted.get() && connected;
    }
};

std::vector<uint8_t> PopFrame(FramedConnection& c) {
    if (!c.WaitForFrame(kLinkWaitMs)) return {};
    std::array<uint8_t, kFrameBufferSize> buffer;
    size_t size = buffer.size();
    if (!c.Pop(buffer.data(), size)) return {};
    return {buffer.begin(), buffer.begin() + static_cast<long>(size)};
}

// Waits (bounded) until the receive thread has closed `c`.
void WaitUntilClosed(FramedConnection& c) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLinkWaitMs);
    while (c.IsConnected() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A port nothing listens on: bound once by the system's choice, then freed.
uint16_t FreePort() {
    TcpSocket s;
    if (!s.Listen(0, 0, "127.0.0.1")) return 0;
    return s.LocalPort();
}
}  // namespace

// Frames go both ways whole and in order; Pop answers nothing once drained.
TEST(FramedConnection, FramesBothWaysInOrder) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.Link());
    EXPECT_TRUE(pair.host.IsConnected());
    for (uint8_t i = 0; i < 5; ++i) {
        const std::vector<uint8_t> payload(i * 100u, i);
        ASSERT_TRUE(pair.peer.SendFrame(FRAME_TO_USER, i, payload.data(), payload.size()));
    }
    for (uint8_t i = 0; i < 5; ++i) {
        const std::vector<uint8_t> frame = PopFrame(pair.host);
        ASSERT_EQ(frame.size(), kFrameHeaderSize + i * 100u);
        EXPECT_EQ(ReadFrameHeader(frame.data()).parameter, i);
        EXPECT_EQ(frame.back(), i == 0 ? 0 : i);
    }
    const uint8_t hello[] = {'h', 'i'};
    ASSERT_TRUE(pair.host.SendFrame(FRAME_TO_USER, 0, hello, 2));
    EXPECT_EQ(PopFrame(pair.peer).size(), 18u);
    std::array<uint8_t, kFrameBufferSize> buffer;
    size_t size = buffer.size();
    EXPECT_FALSE(pair.host.Pop(buffer.data(), size));
}

// Send refuses a frame over 2048 bytes and sends nothing; exactly 2048 goes.
// Pop with too small a buffer reports the size needed and keeps the frame.
TEST(FramedConnection, SendLimitAndPopCapacity) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.Link());
    std::array<uint8_t, kFrameBufferSize + 1> big{};
    EXPECT_FALSE(pair.peer.Send(big.data(), 2049));
    std::array<uint8_t, kFrameBufferSize> frame;
    ASSERT_EQ(BuildFrame(frame, FRAME_TO_USER, 3, big.data(), kMaxFramePayload), 2048u);
    EXPECT_TRUE(pair.peer.Send(frame.data(), 2048));
    ASSERT_TRUE(pair.host.WaitForFrame(kLinkWaitMs));
    std::array<uint8_t, kFrameBufferSize> buffer;
    size_t capacity = 100;
    EXPECT_FALSE(pair.host.Pop(buffer.data(), capacity));
    EXPECT_EQ(capacity, 2048u) << "the size needed";
    EXPECT_EQ(pair.host.QueuedFrames(), 1u) << "the frame stays queued";
    capacity = buffer.size();
    ASSERT_TRUE(pair.host.Pop(buffer.data(), capacity));
    EXPECT_EQ(capacity, 2048u);
    EXPECT_EQ(ReadFrameHeader(buffer.data()).parameter, 3u) << "the 2049-byte send left nothing before it";
}

// A peer that sends faster than this side pops: the queue stops at its
// limit (plus at most one receive's worth of the smallest frames) and the
// rest waits in the socket; as frames are popped the rest comes, none lost,
// in order.
TEST(FramedConnection, TheReceivedQueueIsBoundedAndLosesNothing) {
    LoopbackPair pair;
    constexpr size_t kLimit = 100;
    constexpr uint32_t kSent = 3000;
    pair.host.SetReceiveQueueLimit(kLimit);
    ASSERT_TRUE(pair.Link());
    const uint8_t none = 0;
    for (uint32_t i = 0; i < kSent; ++i) ASSERT_TRUE(pair.peer.SendFrame(FRAME_TO_USER, i, &none, 0));
    // Wait until the queue is full, then a few receive rounds more: it grows no further.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLinkWaitMs);
    while (pair.host.QueuedFrames() < kLimit && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const size_t bound = kLimit + kFrameBufferSize / kFrameHeaderSize - 1;
    EXPECT_GE(pair.host.QueuedFrames(), kLimit);
    EXPECT_LE(pair.host.QueuedFrames(), bound);
    for (uint32_t i = 0; i < kSent; ++i) {
        const std::vector<uint8_t> frame = PopFrame(pair.host);
        ASSERT_EQ(frame.size(), kFrameHeaderSize) << i;
        ASSERT_EQ(ReadFrameHeader(frame.data()).parameter, i);
    }
    EXPECT_LE(pair.host.PeakQueuedFrames(), bound);
    EXPECT_TRUE(pair.host.IsConnected());
}

// The peer's orderly close ends the receive thread and closes this side;
// frames sent before the close are still popped. Close always answers false.
TEST(FramedConnection, PeerCloseClosesAndKeepsQueuedFrames) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.Link());
    const uint8_t last[] = {42};
    ASSERT_TRUE(pair.peer.SendFrame(FRAME_TO_USER, 0, last, 1));
    EXPECT_FALSE(pair.peer.Close()) << "Close answers false after closing a live connection";
    EXPECT_FALSE(pair.peer.IsConnected());
    WaitUntilClosed(pair.host);
    EXPECT_FALSE(pair.host.IsConnected());
    EXPECT_TRUE(pair.host.ClosedByReceiver());
    EXPECT_EQ(pair.host.ReadError(), 0) << "an orderly close is no read error";
    EXPECT_EQ(PopFrame(pair.host).back(), 42);
    EXPECT_FALSE(pair.host.WaitForFrame(1000)) << "a closed, drained connection does not wait";
    EXPECT_FALSE(pair.host.Send(last, 1));
    EXPECT_FALSE(pair.host.Close());
}

// A garbled header from the peer (wrong magic, or a length over 2032) closes
// the connection with a read error; nothing of it is queued.
TEST(FramedConnection, GarbledHeaderClosesWithReadError) {
    for (const bool oversize : {false, true}) {
        LoopbackPair pair;
        ASSERT_TRUE(pair.Link());
        std::array<uint8_t, kFrameBufferSize> frame;
        BuildFrame(frame, FRAME_TO_USER, 0, nullptr, 4);
        if (oversize) {
            frame[8] = 0xF1;
            frame[9] = 0x07;
        } else {
            frame[3] = 'X';
        }
        testing::internal::CaptureStderr();
        ASSERT_TRUE(pair.peer.Send(frame.data(), 20));
        WaitUntilClosed(pair.host);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Socket read error"), std::string::npos) << oversize;
        EXPECT_FALSE(pair.host.IsConnected()) << oversize;
        EXPECT_NE(pair.host.ReadError(), 0) << oversize;
        EXPECT_EQ(pair.host.QueuedFrames(), 0u) << oversize;
    }
}

// Listen and connect failures: a listen that nobody answers ends after its
// timeout; a connected connection refuses to listen and is closed; an unknown
// name fails with the lookup's error; a refused connect gives up at its
// timeout; a connect retried before the host listens gets through.
TEST(FramedConnection, ListenAndConnectFailures) {
    FramedConnection lonely;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(lonely.ListenAndAccept(0, 200, "127.0.0.1"));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    EXPECT_EQ(lonely.ListeningPort(), 0);

    LoopbackPair pair;
    ASSERT_TRUE(pair.Link());
    EXPECT_FALSE(pair.host.ListenAndAccept(0, 200, "127.0.0.1"));
    EXPECT_FALSE(pair.host.IsConnected()) << "the live connection was closed";

    FramedConnection named;
    EXPECT_FALSE(named.ConnectWithRetry("no-such-host.invalid", 1, 1000));
    EXPECT_LT(named.LastError(), 0) << "the lookup's error";
    EXPECT_FALSE(named.Connect("no-such-host.invalid", 1));

    const uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    FramedConnection refused;
    EXPECT_FALSE(refused.ConnectWithRetry("127.0.0.1", port, 100));
    EXPECT_NE(refused.LastError(), 0);

    // The joiner starts first and retries on fresh sockets until the host listens.
    FramedConnection early, late;
    auto connected = std::async(std::launch::async, [&] { return early.ConnectWithRetry("localhost", port, kLinkWaitMs); });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(late.ListenAndAccept(port, kLinkWaitMs, "127.0.0.1"));
    EXPECT_TRUE(connected.get()) << "a name is looked up; refusals are retried";
    const uint8_t byte[] = {9};
    ASSERT_TRUE(early.SendFrame(FRAME_TO_USER, 0, byte, 1));
    EXPECT_EQ(PopFrame(late).size(), 17u);
}

// A connection is closed and linked again: the old receive thread is gone and
// the new link delivers each frame once.
TEST(FramedConnection, ReopenAfterClose) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.Link());
    pair.host.Close();
    pair.peer.Close();
    ASSERT_TRUE(pair.Link());
    const uint8_t byte[] = {1};
    ASSERT_TRUE(pair.peer.SendFrame(FRAME_TO_USER, 0, byte, 1));
    EXPECT_EQ(PopFrame(pair.host).size(), 17u);
    EXPECT_FALSE(pair.host.WaitForFrame(50));
    EXPECT_EQ(pair.host.QueuedFrames(), 0u);
}
