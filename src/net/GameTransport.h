#pragma once
// The one seam between the game protocol and whatever carries its messages.
// The protocol never touches a socket: it sends game data to a user id and
// takes the next received block. Implementations: the in-memory transport
// (tests play the peer, or link two of them), the direct game link (one
// framed connection to the opponent) and, later, the lobby client.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/FramedConnection.h"

enum class GameDataStatus : uint8_t {
    None,       // nothing waiting
    Message,    // a block was delivered into the buffer
    Discarded,  // a block longer than the buffer arrived and was dropped whole
};

struct GameDataResult {
    GameDataStatus status = GameDataStatus::None;
    size_t size = 0;  // the block's size (also for a discarded one)
};

// A game link's receive reads at most this many frames a call (the rest
// wait for the next call), and traces the first kTracedStrayFrames frames
// that are not the game's: a flooding peer or server neither holds the main
// thread nor fills the log.
inline constexpr uint32_t kLinkFramesPerCall = 1024;
inline constexpr uint32_t kTracedStrayFrames = 16;
// What a peer can repeat fills no log: whether the `count`th of a kind of
// line (from 1) is still traced, which it is up to `limit`; at the limit-th
// the line `further` (that the rest are only counted) goes first.
bool TraceCounted(uint32_t count, uint32_t limit, const char* further);
// The same for the `count`th frame of a game link that is not the game's.
void TraceStrayFrame(uint32_t count, const char* line);

class GameTransport {
public:
    virtual ~GameTransport() = default;
    // Sends one block of game data to `userId`; true when it was taken whole
    // (it leaves in order; a link whose bytes cannot leave ends instead of
    // waiting).
    virtual bool SendGameData(int32_t userId, const uint8_t* data, size_t size) = 0;
    // Takes the next received block into `buffer`. A block longer than
    // `capacity` is never cut: it is discarded and reported as such.
    virtual GameDataResult ReceiveGameData(uint8_t* buffer, size_t capacity) = 0;
    // Waits up to `timeoutMs` for a block (or the end of the link); true when
    // one is waiting. Never spins.
    virtual bool WaitForGameData(uint32_t timeoutMs) = 0;
    // Logged in to the lobby (link status 2).
    virtual bool IsLoggedIn() const = 0;
    // The game link is up (link status 4).
    virtual bool IsGameLinkUp() const = 0;
    virtual int32_t OpponentId() const = 0;
    // Drops the game link without telling the peer.
    virtual void DropGameLink() = 0;
    virtual void Shutdown() = 0;
    // Bytes sent that have not left this machine yet (0: all out).
    virtual size_t SendBacklog() const { return 0; }
    // The most received frames the link's queue has held (0: no such queue).
    virtual size_t PeakQueuedFrames() const { return 0; }
};

// 1 without a transport or not logged in, 2 logged in, 4 the game link is up.
int TransportLinkStatus(const GameTransport* transport);

// Writes the message that tells the local protocol the peer has left into a
// buffer; answers its size (0: none). The session supplies it.
using PeerLeftWriter = std::function<size_t(uint8_t* buffer, size_t capacity)>;

// For tests: blocks handed in by the test (or sent by a linked partner) are
// received; blocks sent go to the partner when linked, else into Sent().
// Thread-safe, so two linked transports may run on two threads.
class InMemoryTransport : public GameTransport {
public:
    InMemoryTransport() = default;
    ~InMemoryTransport() override;

    bool SendGameData(int32_t userId, const uint8_t* data, size_t size) override;
    GameDataResult ReceiveGameData(uint8_t* buffer, size_t capacity) override;
    bool WaitForGameData(uint32_t timeoutMs) override;
    bool IsLoggedIn() const override;
    bool IsGameLinkUp() const override;
    int32_t OpponentId() const override;
    void DropGameLink() override;
    void Shutdown() override;

    // The test's side.
    void Deliver(const uint8_t* data, size_t size);
    void Deliver(const std::vector<uint8_t>& block) { Deliver(block.data(), block.size()); }
    struct SentBlock {
        int32_t userId;
        std::vector<uint8_t> bytes;
    };
    // Takes every block sent so far (not linked to a partner).
    std::vector<SentBlock> TakeSent();
    // 1, 2 or 4 as GetNetworkLinkStatus would answer.
    void SetLinkStatus(int status);
    void SetOpponentId(int32_t id);
    size_t Pending() const;

    // Links two transports both ways, game link up, with each other's ids.
    static void LinkPair(InMemoryTransport& a, int32_t idA, InMemoryTransport& b, int32_t idB);

private:
    void Unlink();
    mutable std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<std::vector<uint8_t>> inbox_;
    std::vector<SentBlock> sent_;
    int status_ = 4;
    int32_t opponent_ = 0;
    InMemoryTransport* partner_ = nullptr;
};

// The direct game link: one framed connection to the opponent. Each game
// message goes out as one FRAME_TO_USER frame (parameter 0); a received
// FRAME_TO_USER is taken as FRAME_FROM_USER from the opponent. When the
// connection goes down from the far side, one peer-left message is delivered
// (through `peerLeft`) after the frames still queued.
class DirectGameLink : public GameTransport {
public:
    DirectGameLink(int32_t ownId, int32_t opponentId, PeerLeftWriter peerLeft = {});
    ~DirectGameLink() override;

    // Listens (at `bindAddress`, null for every interface) until the opponent
    // connects or `timeoutMs` passes; with `opponentAddress` only a peer
    // from that address is taken.
    bool Host(uint16_t port, uint32_t timeoutMs, const char* bindAddress, const char* opponentAddress = nullptr);
    // Connects with retries until the host listens or `timeoutMs` passes.
    bool Join(const char* host, uint16_t port, uint32_t timeoutMs);
    // The port being listened on while Host waits (for port 0).
    uint16_t ListeningPort() const { return connection_.ListeningPort(); }
    // The test link's names (two instances linked without the lobby, whose
    // user list names the players otherwise): once linked, each end sends
    // its player's name in one FRAME_LOGIN frame before any game message and
    // takes the other's, at most 31 bytes, cut at a NUL, control characters
    // as '?'. False when the link goes or `timeoutMs` passes first, or the
    // first frame is not the name. The lobby's direct link never calls it.
    bool ExchangePlayerNames(const std::string& own, std::string* opponent, uint32_t timeoutMs);

    bool SendGameData(int32_t userId, const uint8_t* data, size_t size) override;
    GameDataResult ReceiveGameData(uint8_t* buffer, size_t capacity) override;
    bool WaitForGameData(uint32_t timeoutMs) override;
    bool IsLoggedIn() const override;
    bool IsGameLinkUp() const override;
    int32_t OpponentId() const override { return opponent_; }
    void DropGameLink() override;
    void Shutdown() override;
    size_t SendBacklog() const override { return connection_.SendBacklog(); }
    size_t PeakQueuedFrames() const override { return connection_.PeakQueuedFrames(); }

    int32_t OwnId() const { return own_; }
    FramedConnection& Connection() { return connection_; }

private:
    FramedConnection connection_;
    int32_t own_;
    int32_t opponent_;
    PeerLeftWriter peerLeft_;
    bool linked_ = false;
    bool peerLeftDelivered_ = false;
    uint32_t strayFrames_ = 0;
};
