#pragma once
// File transfers from the host to the joiner: a saved game (kind 1), a user
// scenario (2), another game file (3) or the battle snapshot (4), packed into
// one transfer file and streamed in chunks of at most 1024 bytes
// (HM_TRANSFER_START, HM_TRANSFER_CHUNK), one chunk per host receive step.
//
// Transfer file (little-endian): kind (1 byte), uncompressed size (4),
// compressed size (4), then that many bytes of zlib data. The data is
// compressed into a buffer of compressBound's size, so a file that does not
// shrink travels too.
//
// One transfer at a time: a request made while one streams waits its turn,
// and each request keeps its own completion (the saved game's done mark, the
// snapshot's acknowledge), run when its own last chunk is out. A request for
// a file that is already queued or streaming is dropped and counted, so a
// joiner repeating control 6 makes the host read and pack the file once.
// Peer data never ends the program: a file that cannot be opened or written,
// a full disk or a damaged transfer is reported, the transfer fails and the
// wait ends.
//
// A game that travels lives under a private name in the Temp folder on both
// machines: the host sends its own copy of the network game
// ("netGameSend.sav"), the joiner keeps what arrives as "netGameRecv.sav"
// (or "netFileRecv.tmp" for a scenario), so no transfer ever replaces or
// removes a file of the player's. The joiner takes a transfer only while it
// waits for the file it asked for (the game file after control 6, the
// battle snapshot once it has left for the battle) and unpacks it only in
// that wait; any other transfer is ignored whole. A transfer start of size 0
// is the host's refusal (it has no such file): the wait ends without one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "net/NetRecords.h"

class NetPump;

enum TransferKind : uint8_t {
    TRANSFER_SAVED_GAME = 1,
    TRANSFER_USER_SCENARIO = 2,
    TRANSFER_GAME_FILE = 3,
    TRANSFER_BATTLE_SNAPSHOT = 4,
};

inline constexpr size_t kTransferHeaderSize = 9;
inline constexpr size_t kTransferChunkBytes = 1024;
// The largest file either side packs or unpacks.
inline constexpr uint32_t kMaxTransferBytes = 64u << 20;
// Failures and ignored transfers reported (to the error output) per
// transfer object; any further ones are only counted.
inline constexpr uint32_t kTracedTransferLines = 16;
// The largest transfer file: the largest file packed, which may not shrink
// (the header and zlib's compressBound of kMaxTransferBytes).
inline constexpr uint32_t kMaxTransferFileBytes =
    kTransferHeaderSize + kMaxTransferBytes + (kMaxTransferBytes >> 12) + (kMaxTransferBytes >> 14) +
    (kMaxTransferBytes >> 25) + 13;

inline constexpr const char* kTransferSendName = "netTranSend.adb";
inline constexpr const char* kTransferReceiveName = "netTranRecv.adb";
inline constexpr const char* kSnapshotSendName = "netTempSend.tmp";
inline constexpr const char* kSnapshotReceiveName = "netTempRecv.tmp";
// The network game as the host sends it, as the joiner keeps it, and a
// received scenario (kinds 2 and 3), each in the Temp folder.
inline constexpr const char* kGameSendName = "netGameSend.sav";
inline constexpr const char* kGameReceiveName = "netGameRecv.sav";
inline constexpr const char* kFileReceiveName = "netFileRecv.tmp";

// Whether a transfer of `kind` is the file the joiner's wait state asks for
// (1: the game file, kind 1; 2: a scenario, kinds 2 and 3; 4: the snapshot).
bool TransferAnswersWait(int waitState, int kind);
// The folders of the user's game folder (each ending in a separator).
struct TransferFolders {
    std::string temp;
    std::string savedGames;
    std::string userScenarios;
};
// The folders of the game's layout (InitGameFolders must have run).
TransferFolders GameTransferFolders();

// Packs `data` as a transfer file of `kind`; false when zlib fails or the
// data is larger than kMaxTransferBytes.
bool PackTransferFile(uint8_t kind, const std::vector<uint8_t>& data, std::vector<uint8_t>* out);
// Unpacks a transfer file: kind 1..4, the compressed size within the file,
// the uncompressed size at most kMaxTransferBytes and zlib's output exactly
// that size. False (and `data` empty) otherwise.
bool UnpackTransferFile(const std::vector<uint8_t>& file, uint8_t* kind, std::vector<uint8_t>* data);
// The last component of `name` when it is a plain file name (not empty, not
// "." or "..", at most 255 bytes, no NUL); empty otherwise.
std::string PlainBaseName(const std::string& name);

// What a transfer asks of the program around it.
struct NetTransferEffects {
    virtual ~NetTransferEffects() = default;
    // The game set-up: its file name, whether it marks a user scenario, its
    // game kind (1 single battle), and the path the joiner stores the
    // received file under.
    virtual std::string SetupFileName() { return {}; }
    virtual bool SetupIsUserScenario() { return false; }
    virtual int SetupGameKind() { return 0; }
    // The host's scenario file as the set-up found it on this machine (its
    // path; empty when the set-up names none, as for a saved game).
    virtual std::string ScenarioFilePath() { return {}; }
    virtual void SetSetupPath(const std::string&) {}
    // The status banner's text while it shows (empty: hidden).
    virtual std::string BannerText() { return {}; }
    // The transfer progress box, 0..100.
    virtual void ShowTransferProgress(int) {}
    // A transfer failed (the reason for the log and the player).
    virtual void TransferFailed(const std::string& reason);
};

class NetTransfer {
public:
    NetTransfer(NetPump& pump, NetRecords& records, TransferFolders folders, NetTransferEffects* effects = nullptr);
    ~NetTransfer();
    NetTransfer(const NetTransfer&) = delete;
    NetTransfer& operator=(const NetTransfer&) = delete;

    const TransferFolders& Folders() const { return folders_; }
    NetTransferEffects& Effects() { return *effects_; }
    // Joiner: HM_TRANSFER_START and HM_TRANSFER_CHUNK.
    void InstallHandlers();

    // ---- host ----
    // Packs the file and starts streaming it, or queues it behind the open
    // transfer. `state` is the host transfer state whose completion step
    // finishes it (1, 2, 4; 0 none). False when the file cannot be read or
    // packed (reported; nothing is sent but, for the scenario the joiner
    // asked for (state 2), the refusal). True without a second copy when the
    // same file of the same kind is already queued or streaming (counted,
    // DroppedRequests).
    bool TransferFile(const std::string& path, uint8_t kind, int state = 0);
    // Where the host keeps the network game it sends (Temp, private name).
    std::string HostGamePath() const { return folders_.temp + kGameSendName; }
    // Joiner control 6, 7 and the end of the host's load. Control 7 sends
    // the scenario where the set-up found it (kind 2 for a user scenario,
    // else 3); without one on disk, or when it cannot be read, the joiner
    // gets the refusal instead (false).
    bool SendSavedGame();
    bool SendScenarioFile();
    // HM_TRANSFER_START of `kind` with size 0: the host has no such file.
    // The joiner waiting for that kind ends its wait without a file.
    bool SendRefusal(uint8_t kind);
    bool SendBattleSnapshot();
    // The chunk step of each host receive step.
    void StepOutgoing();
    // The completion step for the host transfer state (1, 2 or 4): each
    // transfer of that state whose last chunk is out is done (the saved
    // game's done mark and, for a single battle, the saved game deleted;
    // HM_ACK and the pushed bit for the snapshot). The host transfer state is
    // then the oldest unfinished transfer's (0 when none), and with none left
    // the banner is restored or hidden.
    void CompletionStep(int state);
    // Host: until every transfer of `state` has completed or failed; Escape
    // or the peer ending the battle drops the link. True only when the last
    // one completed.
    bool WaitTransferSent(int state);
    bool Sending() const { return outgoing_ != nullptr || !queued_.empty(); }
    // Whether a transfer of `state` is queued, streaming or waits for its
    // completion step.
    bool Pending(int state) const;
    // Requests dropped because the same file was queued or streaming.
    uint32_t DroppedRequests() const { return droppedRequests_; }

    // The network battle session's reset (a battle's teardown): every open,
    // queued or unfinished transfer ends without its completion, as failed,
    // and the transfer files are deleted; the transfer states become 0.
    void Reset();

    // ---- joiner ----
    void OnTransferStart(const uint8_t* m, size_t n);
    void OnTransferChunk(const uint8_t* m, size_t n);
    // The progress step for the joiner's wait state (1, 2 or 4): a file of
    // the kind that state waits for that arrived whole is unpacked (a
    // snapshot loaded); one of another kind is dropped.
    void ProgressStep(int state);
    // Transfers the joiner did not ask for, ignored whole.
    uint32_t IgnoredTransfers() const { return ignored_; }
    // Unpacks the received transfer file to its destination; false (and
    // nothing written) for a missing or damaged file or a bad name.
    bool ReceiveTransferFile();
    bool Receiving() const { return incoming_ != nullptr; }
    bool ReceiveComplete() const { return receiveComplete_; }
    bool DataArrived() const { return dataArrived_; }
    uint32_t ReceivedBytes() const { return received_; }
    uint32_t ExpectedBytes() const { return expected_; }
    uint8_t ReceivedKind() const { return kind_; }
    // Where ReceiveTransferFile wrote the last file.
    const std::string& LastDestination() const { return lastDestination_; }
    uint32_t Failures() const { return failures_; }
    bool SnapshotLoaded() const { return snapshotLoaded_; }

private:
    struct Request {
        std::string path;
        uint8_t kind = 0;
        int state = 0;
    };
    bool StartNext();
    // A host transfer of `state` failed (0: none waits for it).
    void FailRequest(int state, const std::string& reason);
    // The joiner's transfer failed.
    void Fail(const std::string& reason);
    // Tells the effects of a failure, while the traced lines last.
    void Report(const std::string& reason);
    // Whether one more failure or ignored transfer is traced (the first
    // kTracedTransferLines are; the line after says the rest are not).
    bool Traced();
    void Complete(int state);
    void UpdateHostState();
    void AbortIncoming();
    // Unpacks the file that arrived whole (and loads it when it is the
    // battle snapshot).
    bool FinishReceive();
    void ShowSendBanner();
    void RestoreBanner();

    NetPump& pump_;
    NetRecords& records_;
    TransferFolders folders_;
    NetTransferEffects* effects_;
    // Host: the queue, the request streaming, and the states of requests
    // whose last chunk is out, oldest first, waiting for their completion.
    std::deque<Request> queued_;
    std::FILE* outgoing_ = nullptr;
    Request current_;
    std::deque<int> sent_;
    enum class Outcome : uint8_t { None, Pending, Done, Failed };
    std::array<Outcome, 5> outcome_{};
    uint32_t droppedRequests_ = 0;
    // The banner's text from before the first send of a run of sends (a
    // send that starts while the send banner shows keeps the earlier text).
    std::string savedBanner_;
    bool sendBannerUp_ = false;
    // Joiner.
    std::FILE* incoming_ = nullptr;
    uint8_t kind_ = 0;
    uint32_t expected_ = 0;
    uint32_t received_ = 0;
    uint16_t expectedChunk_ = 0;
    bool receiveComplete_ = false;
    bool dataArrived_ = false;
    bool snapshotLoaded_ = false;
    std::string lastDestination_;
    uint32_t failures_ = 0;
    uint32_t ignored_ = 0;
    uint32_t traced_ = 0;
};
