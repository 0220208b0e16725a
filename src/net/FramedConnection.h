#pragma once
// One framed TCP connection: a socket, a receive thread that turns the stream
// into whole frames, and the queue of received frames that the main thread
// pops. Every operation takes the connection's lock with one wait of at most
// 30 s and gives up (false) when it cannot; none waits on the network.
//
// The receive thread waits for bytes without the lock (about 20 ms a round),
// then takes one recv of at most 2048 bytes and its append under it. The
// queue of received frames is bounded: once it holds its limit the thread
// reads nothing more until Pop has made room, so a peer that sends faster
// than this side handles is held back by TCP itself (one recv past the
// limit adds at most 128 frames, 16 bytes being the smallest). The peer's
// close, a hard error or a garbled frame header closes the connection
// and ends the thread. Close and the destructor stop and join the thread
// (a bounded wait), so a reconnect never runs two threads on one queue; the
// state the thread touches is shared with it and outlives it in any case.
#include <cstddef>
#include <cstdint>
#include <memory>

class FramedConnection {
public:
    FramedConnection();
    ~FramedConnection();
    FramedConnection(const FramedConnection&) = delete;
    FramedConnection& operator=(const FramedConnection&) = delete;

    // One connect to `host` (dotted address or name) that waits up to
    // `timeoutMs`, or with 0 up to the socket's timeout (the last listen's,
    // else 60 s).
    bool Connect(const char* host, uint16_t port, uint32_t timeoutMs = 0);
    // The socket's timeout as the last successful listen set it (a connect
    // sets 60 s when it was 0); 0 before either. Kept across closes.
    uint32_t SocketTimeout() const;
    // Connect attempts 20 ms apart (each on a fresh socket) until one succeeds
    // or `timeoutMs` has passed since the first: "retry until the host listens".
    bool ConnectWithRetry(const char* host, uint16_t port, uint32_t timeoutMs);
    // Listens on `port` (0: any free port, see ListeningPort) at `bindAddress`
    // (null: every interface) and polls for the peer every 20 ms up to
    // `timeoutMs` (0: without end). Fails, and closes, when already connected.
    // With `acceptFrom` (a dotted address) only a peer from that address is
    // taken; anyone else is hung up on and the wait goes on.
    bool ListenAndAccept(uint16_t port, uint32_t timeoutMs, const char* bindAddress = nullptr,
                         const char* acceptFrom = nullptr);
    // Ends a Connect, ConnectWithRetry or ListenAndAccept that another thread
    // waits in, within one 20 ms round, as a failure; once set, every later
    // one fails at once too. Safe from any thread: it takes no lock (the
    // waits hold it). A connection made stays up; its owner closes it.
    void Abort();
    bool Aborted() const;
    // Peers hung up on by the last ListenAndAccept.
    uint32_t RefusedPeers() const;
    // The port being listened on while ListenAndAccept waits (another thread
    // may read it), 0 otherwise.
    uint16_t ListeningPort() const;

    // Sends one whole frame of at most 2048 bytes without ever waiting: what
    // the socket does not take at once waits in a bounded backlog, in order,
    // and the receive thread sends it on. True when the frame was taken
    // whole. A backlog over its limit, or one that has not once emptied
    // within the stall limit, ends the link (the socket is shut down,
    // EndedBySend): a peer that stops reading cannot hold this side.
    bool Send(const void* bytes, size_t length);
    static constexpr size_t kDefaultSendBacklog = 1u << 20;
    static constexpr uint32_t kDefaultSendStallMs = 10000;
    // Bytes taken by Send that have not left yet.
    size_t SendBacklog() const;
    bool EndedBySend() const;
    // The backlog's limits (tests make them small).
    void SetSendLimits(size_t backlogBytes, uint32_t stallMs);
    // Builds and sends a frame (header with the magic, then the payload).
    bool SendFrame(uint8_t type, uint32_t parameter, const void* payload, size_t payloadSize);
    // Takes the oldest received frame when it fits `capacity` (set to its
    // size). When it does not fit, `capacity` is set to the size needed, the
    // frame stays queued and the answer is false. False when none is queued.
    bool Pop(uint8_t* buffer, size_t& capacity);
    // Waits up to `timeoutMs` until a frame is queued; false at the timeout or
    // at once when none is queued and the connection is down.
    bool WaitForFrame(uint32_t timeoutMs);
    // Closes the socket and ends the receive thread. Frames already queued stay
    // for Pop. Always answers false.
    bool Close();

    bool IsConnected() const;
    // Frames queued and complete.
    size_t QueuedFrames() const;
    // The most frames the queue has held since this object was made.
    size_t PeakQueuedFrames() const;
    // The queue's limit in frames: 8192 frames of at most 2048 bytes keep
    // it under 17 MB. No honest peer comes near it (the largest burst, the
    // host's whole-state push to a joiner, queued 430 frames in the demo
    // battle and is at most 4173 in the largest battle); reaching it only
    // makes the peer wait. Tests make it small.
    static constexpr size_t kDefaultReceiveQueueFrames = 8192;
    void SetReceiveQueueLimit(size_t frames);
    // The receive thread closed the connection: the peer's close, a read
    // error or a garbled frame header (ReadError answers the error, 0 for an
    // orderly close).
    bool ClosedByReceiver() const;
    int ReadError() const;
    int LastError() const;

    struct Shared;

private:
    bool StartReceiverLocked();
    void StopReceiver();
    std::shared_ptr<Shared> s_;
};
