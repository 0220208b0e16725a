// The network link's own costs: the frame assembler over a randomly chunked
// stream, a tick and its answer between two framed connections on loopback,
// and what an open connection and a wait loop cost while nothing arrives
// (CPU time of the whole process over 2 s, as a share of one core).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <random>
#include <thread>
#include <vector>

#include "net/FramedConnection.h"
#include "net/GameTransport.h"
#include "net/NetFrames.h"

namespace {

constexpr uint32_t kLinkWaitMs = 5000;

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Two framed connections linked on 127.0.0.1 (the system picks the port).
struct Loopback {
    FramedConnection host;
    FramedConnection peer;
    bool Link() {
        auto accepted = std::async(std::launch::async, [&] { return host.ListenAndAccept(0, kLinkWaitMs, "127.0.0.1"); });
        uint16_t port = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLinkWaitMs);
        while ((port = host.ListeningPort()) == 0 && std::chrono::steady_clock::now() < until) {
            if (accepted.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) return false;
        }
        return port != 0 && peer.ConnectWithRetry("127.0.0.1", port, kLinkWaitMs) && accepted.get();
    }
};

// 16 MiB of frames with payloads of 0..2032 bytes, fed in chunks of 1..2048.
void BM_FrameAssemblerRandomChunks(benchmark::State& state) {
    std::mt19937 rng(44);
    std::vector<uint8_t> stream;
    std::array<uint8_t, kFrameBufferSize> frame{};
    std::vector<uint8_t> payload(kMaxFramePayload);
    while (stream.size() < (16u << 20)) {
        const size_t n = rng() % (kMaxFramePayload + 1);
        for (size_t i = 0; i < n; ++i) payload[i] = static_cast<uint8_t>(rng());
        const size_t size = BuildFrame(frame, FRAME_TO_USER, 2, payload.data(), n);
        stream.insert(stream.end(), frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(size));
    }
    std::vector<size_t> chunks;
    for (size_t at = 0; at < stream.size();) {
        const size_t c = std::min<size_t>(1 + rng() % 2048, stream.size() - at);
        chunks.push_back(c);
        at += c;
    }
    size_t frames = 0;
    for (auto _ : state) {
        FrameAssembly partial;
        size_t at = 0;
        frames = 0;
        for (size_t c : chunks) {
            if (AssembleFrames(partial, stream.data() + at, c, [&](const uint8_t*, size_t) { ++frames; }) !=
                FrameError::None) {
                state.SkipWithError("the stream did not assemble");
                return;
            }
            at += c;
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_FrameAssemblerRandomChunks)->Unit(benchmark::kMillisecond);

// HM_TICK (12 bytes) from the host, JM_TICK_ACK (8 bytes) back, each as one
// FRAME_TO_USER, 2000 times; the median and 99th percentile of the round trip.
void BM_TickRoundTripLoopback(benchmark::State& state) {
    Loopback link;
    if (!link.Link()) {
        state.SkipWithError("no loopback link");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread joiner([&] {
        std::array<uint8_t, kFrameBufferSize> buffer;
        while (!stop) {
            if (!link.peer.WaitForFrame(50)) continue;
            size_t size = buffer.size();
            if (!link.peer.Pop(buffer.data(), size)) continue;
            uint8_t ack[8] = {7, 0, 0, 0};
            std::memcpy(ack + 4, buffer.data() + kFrameHeaderSize + 4, 4);
            link.peer.SendFrame(FRAME_TO_USER, 1, ack, sizeof ack);
        }
    });
    std::vector<double> micros;
    std::array<uint8_t, kFrameBufferSize> buffer;
    int32_t clock = 0;
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < 2000; ++i) {
            uint8_t tick[12] = {5, 0, 0, 0};
            ++clock;
            std::memcpy(tick + 4, &clock, 4);
            const auto t0 = std::chrono::steady_clock::now();
            link.host.SendFrame(FRAME_TO_USER, 2, tick, sizeof tick);
            if (!link.host.WaitForFrame(kLinkWaitMs)) {
                state.SkipWithError("no answer");
                break;
            }
            size_t size = buffer.size();
            link.host.Pop(buffer.data(), size);
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    stop = true;
    joiner.join();
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
BENCHMARK(BM_TickRoundTripLoopback)->Unit(benchmark::kMillisecond)->Iterations(1);

// An open framed connection pair with nothing to say, for 2 s: the receive
// threads' polling is all the process does.
void BM_IdleFramedConnection2s(benchmark::State& state) {
    Loopback link;
    if (!link.Link()) {
        state.SkipWithError("no loopback link");
        return;
    }
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // Two connections each run a receive thread: per connection.
        share = (ProcessCpuSeconds() - cpu0) / 2.0 / 2.0 * 100.0;
    }
    state.counters["core_percent_per_connection"] = share;
}
BENCHMARK(BM_IdleFramedConnection2s)->Unit(benchmark::kSecond)->Iterations(1);

// A wait loop as the network waits run it (a few milliseconds on the
// transport per round, the link up, nothing arriving) over the direct game
// link, for 2 s: the loop's thread and both links' receive threads.
void BM_IdleWaitLoop2s(benchmark::State& state) {
    DirectGameLink host(1, 2);
    DirectGameLink joiner(2, 1);
    auto hosting = std::async(std::launch::async, [&] { return host.Host(0, kLinkWaitMs, "127.0.0.1"); });
    uint16_t port = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLinkWaitMs);
    while ((port = host.ListeningPort()) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (port == 0 || !joiner.Join("127.0.0.1", port, kLinkWaitMs) || !hosting.get()) {
        state.SkipWithError("no direct link");
        return;
    }
    double share = 0;
    std::array<uint8_t, 2048> buffer;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end && host.IsGameLinkUp()) {
            host.ReceiveGameData(buffer.data(), buffer.size());
            host.WaitForGameData(5);
        }
        share = (ProcessCpuSeconds() - cpu0) / 2.0 * 100.0;
    }
    state.counters["core_percent"] = share;
}
BENCHMARK(BM_IdleWaitLoop2s)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
