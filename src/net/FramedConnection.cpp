#include "net/FramedConnection.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "net/NetFrames.h"
#include "platform/tcp.h"

namespace {
constexpr auto kLockWait = std::chrono::milliseconds(30000);
constexpr int kReceivePollMs = 20;
constexpr uint32_t kRetryPauseMs = 20;
// How long Close and the destructor wait for the receive thread to end. It
// ends within one poll round once told; the bound only guards a stuck thread,
// which then keeps the shared state alive by itself.
constexpr auto kJoinWait = std::chrono::milliseconds(5000);
}  // namespace

struct FramedConnection::Shared {
    std::timed_mutex lock;
    std::condition_variable_any changed;  // a frame was queued, or the connection closed
    std::condition_variable_any room;     // a frame was popped from a full queue, or the thread must stop
    TcpSocket socket;
    FrameAssembly partial;
    std::deque<std::vector<uint8_t>> frames;
    size_t queueLimit = FramedConnection::kDefaultReceiveQueueFrames;
    size_t peakQueued = 0;
    std::array<uint8_t, kFrameBufferSize> receiveBuffer{};
    std::thread thread;
    bool stop = false;
    bool threadEnded = true;
    std::condition_variable_any threadEndedSignal;
    bool closedByReceiver = false;
    int readError = 0;
    std::atomic<uint16_t> listeningPort{0};
    // Abort was called: the connect and listen waits end.
    std::atomic<bool> aborted{false};
    // Bytes accepted by Send that the socket has not taken yet, in order
    // (the first `outgoingSent` of them have left). The receive thread sends
    // them on as the socket takes them.
    std::vector<uint8_t> outgoing;
    size_t outgoingSent = 0;
    std::atomic<bool> hasOutgoing{false};
    // Since when bytes have waited without the backlog once emptying
    // (steady clock, ms).
    uint64_t backlogSinceMs = 0;
    size_t backlogLimit = FramedConnection::kDefaultSendBacklog;
    uint32_t stallLimitMs = FramedConnection::kDefaultSendStallMs;
    // The link was ended because its bytes could not go out.
    bool endedBySend = false;
};

namespace {
using FramedLock = std::unique_lock<std::timed_mutex>;

// The deadline is on the system clock: that wait is pthread_mutex_timedlock,
// which ThreadSanitizer follows (the steady-clock form is not intercepted, and
// every lock would look unheld to it). A clock step only stretches or shortens
// a wait that is a safety bound anyway.
bool FramedTakeLock(FramedLock& lock) { return lock.try_lock_until(std::chrono::system_clock::now() + kLockWait); }

size_t FramedBacklog(const FramedConnection::Shared& s) { return s.outgoing.size() - s.outgoingSent; }

void FramedDropOutgoing(FramedConnection::Shared& s) {
    s.outgoing.clear();
    s.outgoingSent = 0;
    s.hasOutgoing = false;
}

// Gives the socket as much of the backlog as it takes, never waiting. False
// on a hard send error. Called under the lock.
bool FramedFlush(FramedConnection::Shared& s) {
    while (FramedBacklog(s) > 0) {
        const long n = s.socket.SendSome(s.outgoing.data() + s.outgoingSent, FramedBacklog(s));
        if (n < 0) return false;
        if (n == 0) break;
        s.outgoingSent += static_cast<size_t>(n);
    }
    if (FramedBacklog(s) == 0) {
        FramedDropOutgoing(s);
    } else if (s.outgoingSent >= s.outgoing.size() / 2) {
        s.outgoing.erase(s.outgoing.begin(), s.outgoing.begin() + static_cast<std::ptrdiff_t>(s.outgoingSent));
        s.outgoingSent = 0;
    }
    return true;
}

// The backlog has not once emptied for longer than the stall limit: the
// peer takes our data too slowly, or not at all (a trickle of room the
// socket makes now and then does not keep a link alive).
bool FramedStalled(const FramedConnection::Shared& s) {
    return FramedBacklog(s) > 0 && TcpSteadyMs() - s.backlogSinceMs > s.stallLimitMs;
}

// The queue holds its limit: nothing more is read until Pop makes room.
bool FramedQueueFull(const FramedConnection::Shared& s) { return s.frames.size() >= s.queueLimit; }

// `fd` is the connection's socket; only this thread closes it while it runs
// (Close joins the thread before it closes the socket itself).
void FramedReceiveLoop(const std::shared_ptr<FramedConnection::Shared>& s, int fd) {
    for (;;) {
        bool full = false;
        {
            FramedLock lock(s->lock, std::defer_lock);
            if (!FramedTakeLock(lock)) continue;
            if (s->stop) break;
            // A full queue: wait (a round at most) for the main thread to
            // take frames; the peer's bytes stay in the socket meanwhile.
            if (FramedQueueFull(*s))
                s->room.wait_for(lock, std::chrono::milliseconds(kReceivePollMs),
                                 [&] { return s->stop || !FramedQueueFull(*s); });
            full = FramedQueueFull(*s);
        }
        if (!full || s->hasOutgoing) {
            // Wait for bytes (unless the queue is full) and, with a backlog,
            // for room to send, without the lock, so the main thread is
            // never kept waiting.
            pollfd p{fd, static_cast<short>((full ? 0 : POLLIN) | (s->hasOutgoing ? POLLOUT : 0)), 0};
            ::poll(&p, 1, kReceivePollMs);
        }
        FramedLock lock(s->lock, std::defer_lock);
        if (!FramedTakeLock(lock)) continue;
        if (s->stop) break;
        if (s->hasOutgoing && (!FramedFlush(*s) || FramedStalled(*s))) {
            // A peer that takes none of our bytes ends the link.
            std::fprintf(stderr, "Socket send stalled (%zu bytes waiting). Closing connection.\n", FramedBacklog(*s));
            FramedDropOutgoing(*s);
            s->endedBySend = true;
            s->socket.Close();
            s->partial = FrameAssembly{};
            s->closedByReceiver = true;
            s->changed.notify_all();
            break;
        }
        if (FramedQueueFull(*s)) continue;
        const long n = s->socket.Receive(s->receiveBuffer.data(), s->receiveBuffer.size());
        if (n == 0) continue;
        if (n > 0) {
            const size_t before = s->frames.size();
            const FrameError error = AssembleFrames(s->partial, s->receiveBuffer.data(), static_cast<size_t>(n),
                                                    [&](const uint8_t* frame, size_t size) {
                                                        s->frames.emplace_back(frame, frame + size);
                                                    });
            s->peakQueued = std::max(s->peakQueued, s->frames.size());
            if (s->frames.size() != before) s->changed.notify_all();
            if (error == FrameError::None) continue;
            s->readError = error == FrameError::BadMagic ? -1 : -2;
            std::fprintf(stderr, "Socket read error %d. Closing connection.\n", s->readError);
        } else {
            s->readError = s->socket.LastError();
            if (s->readError != 0) std::fprintf(stderr, "Socket read error %d. Closing connection.\n", s->readError);
        }
        // The peer closed, the socket failed or the stream is garbled: close.
        s->socket.Close();
        s->partial = FrameAssembly{};
        s->closedByReceiver = true;
        s->changed.notify_all();
        break;
    }
    {
        // The end is reported under the lock, so a waiter never misses it.
        std::lock_guard<std::timed_mutex> lock(s->lock);
        s->threadEnded = true;
    }
    s->threadEndedSignal.notify_all();
}
}  // namespace

FramedConnection::FramedConnection() : s_(std::make_shared<Shared>()) {}

FramedConnection::~FramedConnection() { StopReceiver(); }

void FramedConnection::StopReceiver() {
    std::thread thread;
    {
        FramedLock lock(s_->lock, std::defer_lock);
        // Without the lock the thread may still be told to stop: the flag is
        // read under the lock by a thread that holds it.
        const bool locked = FramedTakeLock(lock);
        s_->stop = true;
        s_->room.notify_all();
        if (locked) {
            // What waits to go out gets one last try (a leaving notice).
            if (s_->hasOutgoing && s_->socket.IsConnected()) FramedFlush(*s_);
            FramedDropOutgoing(*s_);
            s_->socket.Shutdown();
            const bool ended = s_->threadEndedSignal.wait_for(lock, kJoinWait, [&] { return s_->threadEnded; });
            thread = std::move(s_->thread);
            if (!ended && thread.joinable()) thread.detach();
        }
    }
    if (thread.joinable()) thread.join();
    FramedLock lock(s_->lock, std::defer_lock);
    if (FramedTakeLock(lock)) {
        s_->socket.Close();
        s_->partial = FrameAssembly{};
        s_->changed.notify_all();
    }
}

bool FramedConnection::StartReceiverLocked() {
    // A thread that ended by itself (the peer closed) is joined before a new one starts.
    if (s_->thread.joinable()) {
        if (!s_->threadEnded) return true;
        s_->thread.join();
    }
    s_->stop = false;
    s_->threadEnded = false;
    s_->closedByReceiver = false;
    s_->readError = 0;
    s_->endedBySend = false;
    FramedDropOutgoing(*s_);
    s_->partial = FrameAssembly{};
    s_->thread = std::thread(FramedReceiveLoop, s_, s_->socket.Handle());
    return true;
}

bool FramedConnection::Connect(const char* host, uint16_t port, uint32_t timeoutMs) {
    FramedLock lock(s_->lock, std::defer_lock);
    if (!FramedTakeLock(lock)) return false;
    const uint32_t timeout = timeoutMs != 0 ? timeoutMs : s_->socket.Timeout() != 0 ? s_->socket.Timeout() : 60000;
    if (!s_->socket.Connect(host, port, timeout, &s_->aborted)) return false;
    return StartReceiverLocked();
}

bool FramedConnection::ConnectWithRetry(const char* host, uint16_t port, uint32_t timeoutMs) {
    FramedLock lock(s_->lock, std::defer_lock);
    if (!FramedTakeLock(lock)) return false;
    const uint64_t start = TcpSteadyMs();
    for (;;) {
        const uint64_t spent = TcpSteadyMs() - start;
        const uint32_t left = spent >= timeoutMs ? 1 : static_cast<uint32_t>(timeoutMs - spent);
        if (s_->socket.Connect(host, port, left, &s_->aborted)) return StartReceiverLocked();
        // An unknown name stays unknown: no point in asking again.
        if (s_->socket.LastError() < 0 || s_->aborted) return false;
        if (TcpSteadyMs() - start + kRetryPauseMs > timeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
    }
}

bool FramedConnection::ListenAndAccept(uint16_t port, uint32_t timeoutMs, const char* bindAddress,
                                       const char* acceptFrom) {
    bool accepted = false;
    {
        FramedLock lock(s_->lock, std::defer_lock);
        if (!FramedTakeLock(lock)) return false;
        if (!s_->socket.IsConnected() && !s_->aborted && s_->socket.Listen(port, timeoutMs, bindAddress)) {
            s_->listeningPort = s_->socket.LocalPort();
            const uint64_t start = TcpSteadyMs();
            for (;;) {
                if (s_->socket.Accept(acceptFrom)) {
                    accepted = true;
                    break;
                }
                if (s_->socket.LastError() != 0 || s_->aborted) break;
                const uint64_t spent = TcpSteadyMs() - start;
                if (timeoutMs > 0 && spent > timeoutMs) break;
                // Wait for the peer on the listening socket itself, at most one 20 ms round.
                pollfd p{s_->socket.Handle(), POLLIN, 0};
                ::poll(&p, 1, static_cast<int>(kRetryPauseMs));
            }
            s_->listeningPort = 0;
        }
        if (accepted) return StartReceiverLocked();
    }
    Close();
    return false;
}

void FramedConnection::Abort() { s_->aborted = true; }

bool FramedConnection::Aborted() const { return s_->aborted.load(); }

uint32_t FramedConnection::SocketTimeout() const {
    FramedLock lock(s_->lock, std::defer_lock);
    return FramedTakeLock(lock) ? s_->socket.Timeout() : 0;
}

uint16_t FramedConnection::ListeningPort() const { return s_->listeningPort.load(); }

uint32_t FramedConnection::RefusedPeers() const {
    FramedLock lock(s_->lock, std::defer_lock);
    return FramedTakeLock(lock) ? s_->socket.RefusedPeers() : 0;
}

bool FramedConnection::Send(const void* bytes, size_t length) {
    if (length > kFrameBufferSize || bytes == nullptr) return false;
    FramedLock lock(s_->lock, std::defer_lock);
    if (!FramedTakeLock(lock)) return false;
    Shared& s = *s_;
    if (!s.socket.IsConnected() || s.endedBySend) return false;
    const auto* p = static_cast<const uint8_t*>(bytes);
    size_t left = length;
    bool ok = FramedFlush(s);
    if (ok && FramedBacklog(s) == 0) {
        const long n = s.socket.SendSome(p, left);
        ok = n >= 0;
        if (ok) {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    if (ok && left > 0) {
        // The rest waits, in order, behind what already waits; the time a
        // backlog may stand starts with it.
        if (FramedBacklog(s) == 0) s.backlogSinceMs = TcpSteadyMs();
        ok = FramedBacklog(s) + left <= s.backlogLimit;
        if (ok) {
            s.outgoing.insert(s.outgoing.end(), p, p + left);
            s.hasOutgoing = true;
        }
    }
    if (ok && !FramedStalled(s)) return true;
    // The bytes cannot go out: the link ends here instead of holding the
    // caller. The receive thread closes the socket once woken.
    std::fprintf(stderr, "Socket send failed (%zu bytes waiting). Closing connection.\n", FramedBacklog(s) + left);
    FramedDropOutgoing(s);
    s.endedBySend = true;
    s.socket.Shutdown();
    s.changed.notify_all();
    return false;
}

size_t FramedConnection::SendBacklog() const {
    FramedLock lock(s_->lock, std::defer_lock);
    return FramedTakeLock(lock) ? FramedBacklog(*s_) : 0;
}

bool FramedConnection::EndedBySend() const {
    FramedLock lock(s_->lock, std::defer_lock);
    return FramedTakeLock(lock) && s_->endedBySend;
}

void FramedConnection::SetSendLimits(size_t backlogBytes, uint32_t stallMs) {
    FramedLock lock(s_->lock, std::defer_lock);
    if (!FramedTakeLock(lock)) return;
    s_->backlogLimit = backlogBytes;
    s_->stallLimitMs = stallMs;
}

bool FramedConnection::SendFrame(uint8_t type, uint32_t parameter, const void* payload, size_t payloadSize) {
    std::array<uint8_t, kFrameBufferSize> frame;
    const size_t size = BuildFrame(frame, type, parameter, payload, payloadSize);
    return size != 0 && Send(frame.data(), size);
}

bool FramedConnection::Pop(uint8_t* buffer, size_t& capacity) {
    FramedLock lock(s_->lock, std::defer_lock);
    if (!FramedTakeLock(lock) || s_->frames.empty()) return false;
    const std::vector<uint8_t>& frame = s_->frames.front();
    if (buffer == nullptr || frame.size() > capacity) {
        capacity = frame.size();
        return false;
    }
    std::memcpy(buffer, frame.data(), frame.size());
    capacity = frame.size();
    const bool wasFull = FramedQueueFull(*s_);
    s_->frames.pop_front();
    if (wasFull && !FramedQueueFull(*s_)) s_->room.notify_all();
    return true;
}

bool FramedConnection::WaitForFrame(uint32_t timeoutMs) {
    FramedLock lock(s_->lock, std::defer_lock);
    if (!FramedTakeLock(lock)) return false;
    return s_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return !s_->frames.empty() || !s_->socket.IsConnected() || s_->endedBySend;
    }) && !s_->frames.empty();
}

bool FramedConnection::Close() {
    StopReceiver();
    return false;
}

bool FramedConnection::IsConnected() const {
    FramedLock lock(s_->lock, std::defer_lock);
    return FramedTakeLock(lock) && s_->socket.IsConnected() && !s_->endedBySend;
}

size_t FramedConnection::QueuedFrames() const {
    FramedLock lock(s_->lock, std::defer_lock);
    return FramedTakeLock(lock) ? s_->frames.size() : 0;
}

size_t FramedConnection::PeakQueuedFrames() const {
    FramedLock lock(s_->lock, std::defer_lock);
    return FramedTakeLock(lock) ? s_->peakQueued : 0;
}

void FramedConnection::SetReceiveQueueLimit(size_t frames) {
    FramedLock lock(s_->lock, std::defer_lock);
    if (!FramedTakeLock(lock)) return;
    s_->queueLimit = std::max<size_t>(frames, 1);
    s_->room.notify_all();
}

bool FramedConnection::ClosedByReceiver() const {
    FramedLock lock(s_->lock, std::defer_lock);
    return FramedTakeLock(lock) && s_->closedByReceiver;
}

int FramedConnection::ReadError() const {
    FramedLock lock(s_->lock, std::defer_lock);
    return FramedTakeLock(lock) ? s_->readError : 0;
}

int FramedConnection::LastError() const {
    FramedLock lock(s_->lock, std::defer_lock);
    return FramedTakeLock(lock) ? s_->socket.LastError() : 0;
}
