/*
 * Carries game messages either between queues in memory or over one framed connection to the
 * opponent. In memory, a mutex per object guards the queues and status, and a condition variable
 * wakes a waiting receiver. The direct link must be set up through Host or Join before it sends or
 * receives; receiving then filters queued frames down to game data and, once the connection has
 * ended, hands over a single peer-left message. Two flags, linked_ and peerLeftDelivered_, steer
 * that ending.
 */
#include "net/GameTransport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "net/NetFrames.h"

// The game link is asked first because a direct link never reports a login and would otherwise
// answer 1 while up.
int TransportLinkStatus(const GameTransport* transport) {
    if (transport == nullptr) return 1;
    if (transport->IsGameLinkUp()) return 4;
    return transport->IsLoggedIn() ? 2 : 1;
}

// ---- in-memory transport ----

InMemoryTransport::~InMemoryTransport() { Unlink(); }

// Clears both ends' pointers so neither keeps one to a transport that is going away. Status and
// queued blocks stay as they are, so a later send at status 4 is stored in sent_.
void InMemoryTransport::Unlink() {
    std::lock_guard<std::mutex> g(lock_);
    if (partner_ != nullptr) {
        InMemoryTransport* other = partner_;
        partner_ = nullptr;
        std::lock_guard<std::mutex> og(other->lock_);
        other->partner_ = nullptr;
        other->arrived_.notify_all();
    }
}

bool InMemoryTransport::SendGameData(int32_t userId, const uint8_t* data, size_t size) {
    // Null is accepted with size 0, which sends an empty block.
    if (data == nullptr && size > 0) return false;
    InMemoryTransport* partner;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (status_ != 4) return false;
        partner = partner_;
        if (partner == nullptr) {
            sent_.push_back({userId, std::vector<uint8_t>(data, data + size)});
            return true;
        }
    }
    // Called after the own lock is released: Deliver takes the partner's lock, and two partners
    // sending at once while holding their own would wait on each other forever.
    partner->Deliver(data, size);
    return true;
}

GameDataResult InMemoryTransport::ReceiveGameData(uint8_t* buffer, size_t capacity) {
    std::lock_guard<std::mutex> g(lock_);
    if (inbox_.empty()) return {};
    // The block leaves the queue before its size is checked, so one that is too long cannot hold
    // up those behind it. A 100-byte block with capacity 64 gives Discarded with size 100, and the
    // next call gets the following block.
    std::vector<uint8_t> block = std::move(inbox_.front());
    inbox_.pop_front();
    if (block.size() > capacity || (buffer == nullptr && !block.empty())) {
        return {GameDataStatus::Discarded, block.size()};
    }
    if (!block.empty()) std::memcpy(buffer, block.data(), block.size());
    return {GameDataStatus::Message, block.size()};
}

bool InMemoryTransport::WaitForGameData(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> g(lock_);
    // The wait also ends when the status leaves 4, so the queue is tested again: a dropped link
    // with nothing queued answers false, while blocks that arrived before the drop still answer
    // true.
    return arrived_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return !inbox_.empty() || status_ != 4; }) &&
           !inbox_.empty();
}

bool InMemoryTransport::IsLoggedIn() const {
    std::lock_guard<std::mutex> g(lock_);
    return status_ >= 2;
}

bool InMemoryTransport::IsGameLinkUp() const {
    std::lock_guard<std::mutex> g(lock_);
    return status_ == 4;
}

int32_t InMemoryTransport::OpponentId() const {
    std::lock_guard<std::mutex> g(lock_);
    return opponent_;
}

// Only the status changes, so blocks already received can still be taken.
void InMemoryTransport::DropGameLink() { SetLinkStatus(2); }

void InMemoryTransport::Shutdown() { SetLinkStatus(1); }

void InMemoryTransport::Deliver(const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> g(lock_);
    inbox_.emplace_back(data, data + size);
    arrived_.notify_all();
}

std::vector<InMemoryTransport::SentBlock> InMemoryTransport::TakeSent() {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<SentBlock> out;
    // Swapping under the lock empties the list in one step, so no block is returned twice or lost
    // between two calls.
    out.swap(sent_);
    return out;
}

void InMemoryTransport::SetLinkStatus(int status) {
    std::lock_guard<std::mutex> g(lock_);
    status_ = status;
    arrived_.notify_all();
}

void InMemoryTransport::SetOpponentId(int32_t id) {
    std::lock_guard<std::mutex> g(lock_);
    opponent_ = id;
}

size_t InMemoryTransport::Pending() const {
    std::lock_guard<std::mutex> g(lock_);
    return inbox_.size();
}

void InMemoryTransport::LinkPair(InMemoryTransport& a, int32_t idA, InMemoryTransport& b, int32_t idB) {
    // Old partners are released first, before the locks below, because Unlink takes the same
    // non-recursive mutexes itself.
    a.Unlink();
    b.Unlink();
    // Takes both locks with deadlock avoidance, so the order in which the two transports are
    // passed does not matter.
    std::scoped_lock g(a.lock_, b.lock_);
    a.partner_ = &b;
    b.partner_ = &a;
    a.opponent_ = idB;
    b.opponent_ = idA;
    a.status_ = 4;
    b.status_ = 4;
}

// ---- direct game link ----

DirectGameLink::DirectGameLink(int32_t ownId, int32_t opponentId, PeerLeftWriter peerLeft)
    : own_(ownId), opponent_(opponentId), peerLeft_(std::move(peerLeft)) {}

DirectGameLink::~DirectGameLink() { connection_.Close(); }

bool DirectGameLink::Host(uint16_t port, uint32_t timeoutMs, const char* bindAddress, const char* opponentAddress) {
    linked_ = connection_.ListenAndAccept(port, timeoutMs, bindAddress, opponentAddress);
    // Rearms the peer-left message, so each new link can report its own end.
    peerLeftDelivered_ = false;
    return linked_;
}

bool DirectGameLink::Join(const char* host, uint16_t port, uint32_t timeoutMs) {
    linked_ = connection_.ConnectWithRetry(host, port, timeoutMs);
    peerLeftDelivered_ = false;
    return linked_;
}

bool DirectGameLink::SendGameData(int32_t, const uint8_t* data, size_t size) {
    // An oversized block is refused whole, not split over frames.
    if (!linked_ || size > kMaxFramePayload) return false;
    // Between two directly linked players the receiver's id is 0.
    return connection_.SendFrame(FRAME_TO_USER, 0, data, size);
}

// With limit 16, counts 1 to 15 just answer true, 16 prints the closing notice and answers true,
// and 17 onwards answers false.
bool TraceCounted(uint32_t count, uint32_t limit, const char* further) {
    if (count > limit) return false;
    if (count == limit) std::fprintf(stderr, "%s\n", further);
    return true;
}

void TraceStrayFrame(uint32_t count, const char* line) {
    if (TraceCounted(count, kTracedStrayFrames, "Further such frames are counted, not traced."))
        std::fprintf(stderr, "%s\n", line);
}

// Takes frames until one holds game data, the queue is empty or the per-call limit is reached.
// Reaching the limit returns None without looking at the connection, so a closed link is not
// reported ahead of frames still queued.
GameDataResult DirectGameLink::ReceiveGameData(uint8_t* buffer, size_t capacity) {
    if (!linked_) return {};
    std::array<uint8_t, kFrameBufferSize> frame;
    for (uint32_t taken = 0;; ++taken) {
        if (taken == kLinkFramesPerCall) return {};  // the rest at the next call
        // Pop takes the buffer's room in size and leaves the frame's length there, so it is set
        // afresh for each frame.
        size_t size = frame.size();
        if (!connection_.Pop(frame.data(), size)) break;
        const NetFrameHeader h = ReadFrameHeader(frame.data());
        const size_t payload = size - kFrameHeaderSize;
        const uint8_t* data = frame.data() + kFrameHeaderSize;
        if (h.type == FRAME_TO_USER || (h.type == FRAME_FROM_USER && h.parameter == static_cast<uint32_t>(opponent_))) {
            if (payload > capacity || buffer == nullptr) return {GameDataStatus::Discarded, payload};
            std::memcpy(buffer, data, payload);
            return {GameDataStatus::Message, payload};
        }
        // The length test comes first, so the id is read only from a payload that holds its four
        // bytes. A match closes the connection and leaves the loop for the same ending as a link
        // closed from the far side.
        if (h.type == FRAME_USER_LEFT && payload >= 4 &&
            WireReader(data, payload).Get(user_left_payload::userId) == static_cast<uint32_t>(opponent_)) {
            connection_.Close();
            break;
        }
        TraceStrayFrame(++strayFrames_, "ERROR - Direct Connection and opponent sent us a routing server message?");
    }
    // All frames are read: a link the far side closed tells the protocol once.
    if (!connection_.IsConnected() && !peerLeftDelivered_) {
        // Both flags are set before the writer is called. Later calls then stop at the linked_
        // test, so the message comes once even if the writer gives nothing.
        peerLeftDelivered_ = true;
        linked_ = false;
        if (peerLeft_) {
            const size_t n = peerLeft_(buffer, capacity);
            if (n > 0) return {GameDataStatus::Message, n};
        }
    }
    return {};
}

bool DirectGameLink::WaitForGameData(uint32_t timeoutMs) {
    if (!linked_) return false;
    if (connection_.WaitForFrame(timeoutMs)) return true;
    // A closed link has its peer-left message waiting.
    return !connection_.IsConnected() && !peerLeftDelivered_ && peerLeft_ != nullptr;
}

// Each end sends before it waits, so both can call this at the same time without blocking each
// other. A wrong first frame is consumed and ends the exchange.
bool DirectGameLink::ExchangePlayerNames(const std::string& own, std::string* opponent, uint32_t timeoutMs) {
    constexpr size_t kNameBytes = 31;
    if (!linked_ || opponent == nullptr) return false;
    const std::string name = own.substr(0, std::min(own.size(), kNameBytes));
    if (!connection_.SendFrame(FRAME_LOGIN, static_cast<uint32_t>(own_), name.data(), name.size())) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::array<uint8_t, kFrameBufferSize> frame;
    for (;;) {
        size_t size = frame.size();
        if (connection_.Pop(frame.data(), size)) {
            if (ReadFrameHeader(frame.data()).type != FRAME_LOGIN) return false;
            const size_t payload = std::min(size - kFrameHeaderSize, kNameBytes);
            const char* text = reinterpret_cast<const char*>(frame.data() + kFrameHeaderSize);
            opponent->assign(text, strnlen(text, payload));
            for (char& c : *opponent)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        // Tested only after Pop found nothing, so a name that arrived before the link closed is
        // still taken.
        if (!connection_.IsConnected() || now >= deadline) return false;
        // Waits in slices of at most 50 ms. The added 1 makes up for the cast rounding down: with
        // 0.4 ms left it waits 1 ms instead of looping on zero.
        connection_.WaitForFrame(static_cast<uint32_t>(
            std::min<int64_t>(50, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1)));
    }
}

bool DirectGameLink::IsLoggedIn() const { return false; }

bool DirectGameLink::IsGameLinkUp() const {
    // Queued frames keep a closed connection counted as up until they have been read.
    return linked_ && (connection_.IsConnected() || connection_.QueuedFrames() > 0);
}

void DirectGameLink::DropGameLink() {
    connection_.Close();
    linked_ = false;
    // Marks the message as delivered, so ending the link locally does not report the peer as
    // having left.
    peerLeftDelivered_ = true;
}

void DirectGameLink::Shutdown() { DropGameLink(); }
