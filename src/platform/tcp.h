#pragma once
// A TCP stream socket over POSIX: always non-blocking with TCP_NODELAY, IPv4.
// Connects and accepts take a timeout and never block longer; sends go out
// whole or report failure. Not thread-safe: its owner serialises the calls
// (the framed connection above holds its lock around them).
#include <atomic>
#include <cstddef>
#include <cstdint>

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // A fresh non-blocking socket with TCP_NODELAY; closes any open one first.
    bool Open();
    // Binds to `bindAddress` (a dotted IPv4 address; null or "" for every
    // interface) at `port` (0: the system picks one, see LocalPort) with
    // SO_REUSEADDR and listens with a backlog of 1. Keeps `timeoutMs` as the
    // socket's timeout for the accepts that follow.
    bool Listen(uint16_t port, uint32_t timeoutMs, const char* bindAddress);
    // One non-blocking accept: when a peer is waiting, the listening socket is
    // closed and the accepted one takes its place (connected). With
    // `onlyFrom` (a dotted IPv4 address) a peer from any other address is
    // hung up on at once and the socket goes on listening (RefusedPeers).
    bool Accept(const char* onlyFrom = nullptr);
    // Peers hung up on by Accept since the last Listen.
    uint32_t RefusedPeers() const { return refusedPeers_; }
    // One connect attempt to `host` (a dotted address, or a name looked up
    // through getaddrinfo for IPv4) that waits at most `timeoutMs` for the
    // handshake. A refused or failed attempt closes the socket (a refused
    // socket cannot be connected again): the next attempt opens a fresh one.
    // With `stop`, the handshake is awaited in rounds of at most 20 ms and the
    // attempt fails (ECANCELED) within one round of `stop` turning true,
    // which another thread may set.
    bool Connect(const char* host, uint16_t port, uint32_t timeoutMs, const std::atomic<bool>* stop = nullptr);
    // Sends all `size` bytes (MSG_NOSIGNAL: a closed peer is an error, never a
    // signal), waiting for room while the socket is full, for at most
    // `timeoutMs` in all. True only when every byte left.
    bool SendAll(const void* data, size_t size, uint32_t timeoutMs);
    // One non-blocking send of as much of `size` bytes as the socket takes:
    // the count (0 when it is full), or -1 on a hard error (see LastError).
    long SendSome(const void* data, size_t size);
    // One recv of at most `capacity` bytes: the count (> 0); 0 when nothing is
    // waiting; -1 when the peer closed the stream or on a hard error (see
    // LastError: 0 for an orderly close).
    long Receive(void* buffer, size_t capacity);
    // Shuts both directions down without releasing the descriptor, so that
    // a thread waiting on it wakes up.
    void Shutdown();
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    bool IsConnected() const { return connected_; }
    bool IsListening() const { return listening_; }
    // The last errno (or getaddrinfo code, negative) seen; 0 after a success.
    int LastError() const { return lastError_; }
    uint32_t Timeout() const { return timeoutMs_; }
    // The bound local port (after Listen or Connect), 0 when none.
    uint16_t LocalPort() const;
    int Handle() const { return fd_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool listening_ = false;
    int lastError_ = 0;
    uint32_t timeoutMs_ = 0;
    uint32_t refusedPeers_ = 0;
};

// Milliseconds of the steady clock, for the socket layer's own timeouts
// (never the overridable game clock: a test that freezes the game clock must
// not freeze a connect).
uint64_t TcpSteadyMs();
