/*
 * Wraps one IPv4 stream socket that is either listening or connected, never both. Listen and
 * Connect each start from a descriptor made by Open; Accept swaps the listening descriptor for the
 * peer's, so one object carries one connection at a time. Waits are built from a steady-clock
 * deadline and poll, with the remaining time worked out again on each round. Failures are reported
 * through the return value plus lastError_, and Close leaves lastError_ alone so the error
 * outlives the socket. Sending needs a connected socket, while Receive only needs an open one.
 */
#include "platform/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

uint64_t TcpSteadyMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

namespace {
// How often a connect that may be stopped looks at its stop flag.
constexpr int kStopPollMs = 20;
// The time left until `deadline` as a poll timeout (0 once passed).
int TcpTimeLeft(uint64_t deadline) {
    // The cap of 1000000 ms keeps the 64-bit difference inside the int that poll takes. The
    // callers loop and ask again, so a longer deadline just costs an extra round.
    const uint64_t now = TcpSteadyMs();
    if (now >= deadline) return 0;
    const uint64_t left = deadline - now;
    return left > 1000000 ? 1000000 : static_cast<int>(left);
}

// Applied to sockets from both socket() and accept4(), since an accepted descriptor does not take
// O_NONBLOCK over from its listener on Linux. The existing flags are read first so that only
// O_NONBLOCK is added. On false, errno still holds the cause.
bool TcpMakeFast(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    const int one = 1;
    return ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0;
}

// The IPv4 address of `host`: a dotted address, else a name lookup. On
// failure the error (errno, or the negated getaddrinfo code) is left in *error.
bool TcpResolve(const char* host, in_addr* out, int* error) {
    if (host == nullptr || host[0] == '\0') {
        *error = EINVAL;
        return false;
    }
    // A dotted address is settled here without a name lookup; inet_pton returns 1 only when the
    // whole text parsed.
    if (::inet_pton(AF_INET, host, out) == 1) return true;
    addrinfo hints{};
    // Asking for AF_INET alone is what makes the cast of ai_addr to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = ::getaddrinfo(host, nullptr, &hints, &found);
    if (code != 0 || found == nullptr) {
        *error = code != 0 ? -std::abs(code) : EHOSTUNREACH;
        // The result list belongs to this function and is freed on both the failing and the
        // successful path.
        if (found != nullptr) ::freeaddrinfo(found);
        return false;
    }
    *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}
}  // namespace

TcpSocket::~TcpSocket() { Close(); }

bool TcpSocket::Open() {
    Close();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        // errno is saved at once, here and on the other failure paths, because the close that
        // follows may overwrite it.
        lastError_ = errno;
        return false;
    }
    if (!TcpMakeFast(fd)) {
        lastError_ = errno;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool TcpSocket::Listen(uint16_t port, uint32_t timeoutMs, const char* bindAddress) {
    if (!Open()) return false;
    // SO_REUSEADDR has to be set before bind to have an effect; it lets the port be bound again
    // while old connections on it linger in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // Null or "" skips the parse and leaves INADDR_ANY in place. Text that is no dotted address
    // fails with EINVAL; names are not looked up here.
    if (bindAddress != nullptr && bindAddress[0] != '\0' && ::inet_pton(AF_INET, bindAddress, &addr.sin_addr) != 1) {
        lastError_ = EINVAL;
        Close();
        return false;
    }
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 1) != 0) {
        lastError_ = errno;
        Close();
        return false;
    }
    listening_ = true;
    timeoutMs_ = timeoutMs;
    // The count of refused peers covers one listening period, so it restarts only after bind and
    // listen have both succeeded.
    refusedPeers_ = 0;
    lastError_ = 0;
    return true;
}

// False covers "nobody waiting", "wrong peer" and real errors alike; the first two leave
// lastError_ at 0, so a caller polling this must look at LastError to tell them apart. In all of
// these cases the listener stays open.
bool TcpSocket::Accept(const char* onlyFrom) {
    if (fd_ < 0 || !listening_) return false;
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const int peer = ::accept4(fd_, reinterpret_cast<sockaddr*>(&from), &fromSize, SOCK_CLOEXEC);
    if (peer < 0) {
        lastError_ = (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : errno;
        return false;
    }
    if (onlyFrom != nullptr) {
        in_addr wanted{};
        // An `onlyFrom` that does not parse matches nobody, so each peer is then refused and
        // counted.
        if (::inet_pton(AF_INET, onlyFrom, &wanted) != 1 || from.sin_family != AF_INET ||
            from.sin_addr.s_addr != wanted.s_addr) {
            // Not the peer this socket waits for: hung up on, still listening.
            ::close(peer);
            ++refusedPeers_;
            lastError_ = 0;
            return false;
        }
    }
    if (!TcpMakeFast(peer)) {
        lastError_ = errno;
        ::close(peer);
        return false;
    }
    ::close(fd_);
    // The listener is already closed at this point, so taking another peer later needs a new
    // Listen.
    fd_ = peer;
    listening_ = false;
    connected_ = true;
    lastError_ = 0;
    return true;
}

bool TcpSocket::Connect(const char* host, uint16_t port, uint32_t timeoutMs, const std::atomic<bool>* stop) {
    // An existing connection counts as success whatever host and port are passed; call Close first
    // to reach another peer.
    if (connected_) return true;
    lastError_ = 0;
    if (timeoutMs == 0) timeoutMs = 60000;
    if (timeoutMs_ == 0) timeoutMs_ = 60000;
    // The deadline is taken before the name lookup, so time spent there comes off the wait for the
    // handshake.
    const uint64_t deadline = TcpSteadyMs() + timeoutMs;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    int error = 0;
    if (!TcpResolve(host, &addr.sin_addr, &error)) {
        lastError_ = error;
        return false;
    }
    // A socket left by Open is reused, but a listening one cannot connect and is replaced.
    if ((fd_ < 0 || listening_) && !Open()) return false;
    // On a non-blocking socket connect normally returns at once with EINPROGRESS, and the
    // handshake is awaited below. An immediate success skips straight to the end.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS && errno != EISCONN) {
            lastError_ = errno;
            Close();
            return false;
        }
        if (errno == EINPROGRESS) {
            pollfd p{fd_, POLLOUT, 0};
            int ready;
            for (;;) {
                if (stop != nullptr && stop->load()) {
                    ready = -1;
                    // Setting errno by hand sends the cancel through the same failure path as a
                    // poll error, which copies errno into lastError_.
                    errno = ECANCELED;
                    break;
                }
                const int left = TcpTimeLeft(deadline);
                // With a stop flag the wait is sliced: a 50 ms timeout becomes rounds of about 20,
                // 20 and 10 ms. Without one, a single poll takes all the time left.
                ready = ::poll(&p, 1, stop != nullptr ? std::min(left, kStopPollMs) : left);
                if (ready > 0 || (ready < 0 && errno != EINTR)) break;
                // A round that ran out is a timeout only once the deadline itself has passed;
                // otherwise the loop checks the stop flag and waits again.
                if (ready == 0 && TcpTimeLeft(deadline) == 0) break;
            }
            if (ready <= 0) {
                lastError_ = ready == 0 ? ETIMEDOUT : errno;
                Close();
                return false;
            }
            // Poll reports a socket as ready when the handshake failed too, so SO_ERROR has to be
            // read to learn how it ended.
            int soError = 0;
            socklen_t len = sizeof soError;
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
            if (soError != 0) {
                lastError_ = soError;
                Close();
                return false;
            }
        }
    }
    connected_ = true;
    lastError_ = 0;
    return true;
}

// The timeout bounds the waiting, not the sending: it is looked at only when the socket is full,
// so 0 means "try, but never wait". After a false, part of the data may already have gone out, and
// sending the whole block again would repeat that part in the stream.
bool TcpSocket::SendAll(const void* data, size_t size, uint32_t timeoutMs) {
    if (fd_ < 0 || !connected_) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const uint64_t deadline = TcpSteadyMs() + timeoutMs;
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd_, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int left = TcpTimeLeft(deadline);
            if (left == 0) {
                lastError_ = ETIMEDOUT;
                return false;
            }
            // The result of poll is not needed: the next send reports an error, and the next full
            // socket checks the deadline.
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, left);
            continue;
        }
        lastError_ = n < 0 ? errno : EPIPE;
        return false;
    }
    lastError_ = 0;
    return true;
}

long TcpSocket::SendSome(const void* data, size_t size) {
    if (fd_ < 0 || !connected_) return -1;
    // Zero bytes are answered here because a send result of 0 is treated as a broken connection
    // below.
    if (size == 0) return 0;
    for (;;) {
        const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            lastError_ = 0;
            return static_cast<long>(n);
        }
        if (n < 0 && errno == EINTR) continue;
        // A full socket is no error, and lastError_ keeps its earlier value.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        lastError_ = n < 0 ? errno : EPIPE;
        return -1;
    }
}

// `capacity` must be above 0: recv also returns 0 for an empty buffer, which would read as the
// peer's close. A -1 does not close the socket; that is left to the caller.
long TcpSocket::Receive(void* buffer, size_t capacity) {
    if (fd_ < 0) return -1;
    const ssize_t n = ::recv(fd_, buffer, capacity, 0);
    if (n > 0) return static_cast<long>(n);
    if (n == 0) {
        lastError_ = 0;  // the peer closed the stream in order
        return -1;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        lastError_ = 0;
        return 0;
    }
    lastError_ = errno;
    return -1;
}

void TcpSocket::Shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// Can be called repeatedly, since fd_ becomes -1. The timeout, the refused count and lastError_
// are kept.
void TcpSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    connected_ = false;
    listening_ = false;
}

uint16_t TcpSocket::LocalPort() const {
    if (fd_ < 0) return 0;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    return ntohs(addr.sin_port);
}
