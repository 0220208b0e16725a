/*
 * Moves one file at a time from host to joiner and tracks, per request, whether it arrived at its
 * end. On the host, TransferFile queues a request, StartNext packs it into a temporary file and
 * announces it, and each StepOutgoing sends one chunk until the file ends. The request's state
 * then sits in sent_ until CompletionStep finishes it. On the joiner, OnTransferStart opens a
 * receive file, OnTransferChunk fills it in order, and ProgressStep unpacks it once whole. Both
 * sides report through the session's transfer states, which must match the queue, the open file
 * and sent_, so UpdateHostState follows changes to them.
 */
#include "net/NetTransfer.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "core/FileLayer.h"
#include "net/BattleSnapshot.h"
#include "net/GameTransport.h"
#include "net/NetPump.h"
#include "platform/clock.h"

namespace {
// Built on first use and shared by each NetTransfer constructed without effects of its own, so
// that effects_ is never null.
NetTransferEffects& DefaultTransferEffects() {
    static NetTransferEffects effects;
    return effects;
}

// Returns the folder with a trailing '/', so callers append a file name directly. An empty path
// stays empty, as adding the separator would turn it into the root folder.
std::string FolderPath(GameFolder folder) {
    std::string path;
    const DirectoryRef* ref = GetGameFolderRef(folder);
    if (ref == nullptr || !GetDirectoryRefPath(&path, ref)) return {};
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Reads a whole file of at most `limit` bytes; false when it cannot be read or is larger.
bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>* out) {
    out->clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t chunk[16384];
    size_t got = 0;
    bool ok = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Checked before the insert, so the buffer never grows past the limit, however large the
        // file is.
        if (out->size() + got > limit) {
            ok = false;
            break;
        }
        out->insert(out->end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and a partly read file must not pass as whole.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    if (!ok) out->clear();
    return ok;
}

// Writes a whole file; on any failure nothing is left behind.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    // An empty vector skips fwrite, since its data pointer may be null; the result is an empty
    // file.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here and not
    // in fwrite.
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
}  // namespace

TransferFolders GameTransferFolders() {
    // The values are matched to TransferFolders by position: temp, saved games, user scenarios.
    return {FolderPath(kGameFolderTemp), FolderPath(kGameFolderSavedGames), FolderPath(kGameFolderUserScenarios)};
}

void NetTransferEffects::TransferFailed(const std::string& reason) {
    std::fprintf(stderr, "net: transfer failed: %s\n", reason.c_str());
}

// ---- the file format ----

bool PackTransferFile(uint8_t kind, const std::vector<uint8_t>& data, std::vector<uint8_t>* out) {
    out->clear();
    if (data.size() > kMaxTransferBytes) return false;
    // bound goes into compress as the buffer's capacity and comes back as the number of bytes
    // used. From here on it is the compressed size.
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> packed(bound);
    if (compress(packed.data(), &bound, data.empty() ? reinterpret_cast<const Bytef*>("") : data.data(),
                 static_cast<uLong>(data.size())) != Z_OK) {
        return false;
    }
    // The header takes 9 bytes, so 1000 bytes of data that shrink to 400 give a file of 409 bytes.
    out->resize(kTransferHeaderSize + bound);
    (*out)[0] = kind;
    WireStore(out->data() + 1, 4, WireOrder::Little, static_cast<uint32_t>(data.size()));
    WireStore(out->data() + 5, 4, WireOrder::Little, static_cast<uint32_t>(bound));
    std::copy(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(bound), out->begin() + kTransferHeaderSize);
    return true;
}

bool UnpackTransferFile(const std::vector<uint8_t>& file, uint8_t* kind, std::vector<uint8_t>* data) {
    data->clear();
    // Must come first: the header reads below need these bytes, and the subtraction from
    // file.size() would wrap round on a shorter file.
    if (file.size() < kTransferHeaderSize) return false;
    const uint8_t k = file[0];
    const uint32_t size = static_cast<uint32_t>(WireLoad(file.data() + 1, 4, WireOrder::Little));
    const uint32_t packed = static_cast<uint32_t>(WireLoad(file.data() + 5, 4, WireOrder::Little));
    if (k < TRANSFER_SAVED_GAME || k > TRANSFER_BATTLE_SNAPSHOT) return false;
    // Both sizes come from the file itself, so they are bounded before one sizes the output buffer
    // and the other tells zlib how far to read.
    if (size > kMaxTransferBytes || packed > file.size() - kTransferHeaderSize) return false;
    std::vector<uint8_t> out(size);
    uLongf length = size;
    uint8_t dummy = 0;
    // The dummy byte gives zlib a valid pointer when the size is 0. Data longer than the stated
    // size makes uncompress fail, and shorter data is caught by the length comparison.
    if (uncompress(size != 0 ? out.data() : &dummy, &length, file.data() + kTransferHeaderSize, packed) != Z_OK ||
        length != size) {
        return false;
    }
    *kind = k;
    *data = std::move(out);
    return true;
}

bool TransferAnswersWait(int waitState, int kind) {
    // State 3 has no case here although kind 3 exists: a game file answers wait state 2, so wait
    // states and kinds are not interchangeable.
    switch (waitState) {
        case 1: return kind == TRANSFER_SAVED_GAME;
        case 2: return kind == TRANSFER_USER_SCENARIO || kind == TRANSFER_GAME_FILE;
        case 4: return kind == TRANSFER_BATTLE_SNAPSHOT;
        default: return false;
    }
}

std::string PlainBaseName(const std::string& name) {
    // Both separators count on every platform, so "a/b\\c.sav" gives "c.sav". A name ending in a
    // separator leaves nothing and is turned down below.
    const size_t cut = name.find_last_of("/\\");
    std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
    if (base.empty() || base == "." || base == ".." || base.size() > 255 || base.find('\0') != std::string::npos) {
        return {};
    }
    return base;
}

// ---- NetTransfer ----

NetTransfer::NetTransfer(NetPump& pump, NetRecords& records, TransferFolders folders, NetTransferEffects* effects)
    : pump_(pump), records_(records), folders_(std::move(folders)),
      effects_(effects != nullptr ? effects : &DefaultTransferEffects()) {}

// Releases the handles only; Reset and AbortIncoming are what delete the transfer files.
NetTransfer::~NetTransfer() {
    if (outgoing_ != nullptr) std::fclose(outgoing_);
    if (incoming_ != nullptr) std::fclose(incoming_);
}

void NetTransfer::InstallHandlers() {
    // The handlers capture this, so the object has to outlive any message the pump delivers to
    // them.
    pump_.SetHostHandler(HM_TRANSFER_START, [this](const uint8_t* m, size_t n) { OnTransferStart(m, n); });
    pump_.SetHostHandler(HM_TRANSFER_CHUNK, [this](const uint8_t* m, size_t n) { OnTransferChunk(m, n); });
}

bool NetTransfer::Traced() {
    // A peer repeating a failing or unasked transfer fills no log: the
    // first few are reported, the rest only counted.
    if (traced_ <= kTracedTransferLines) ++traced_;
    // The counter stops one past the limit, at 17, so it cannot wrap round and start the tracing
    // again.
    return TraceCounted(traced_, kTracedTransferLines,
                        "net: further transfer failures and ignored transfers are counted, not traced");
}

void NetTransfer::Report(const std::string& reason) {
    if (Traced()) effects_->TransferFailed(reason);
}

void NetTransfer::Fail(const std::string& reason) {
    ++failures_;
    Report(reason);
    // The joiner's wait for the file ends, and knows it failed.
    pump_.Session().joinerTransferState = 0;
    pump_.NoteTransferFailed();
}

// Expects the failed request to be out of the queue already, so that Pending finds only other
// requests of the same state. While one of those remains, the outcome stays Pending and a waiter
// goes on waiting for it.
void NetTransfer::FailRequest(int state, const std::string& reason) {
    ++failures_;
    Report(reason);
    // State 0 has no waiter: the failure is counted and reported, and no outcome changes.
    if (state < 1 || state > 4) return;
    // Its waits end, without success: the saved-game wait on its done mark,
    // WaitTransferSent on the outcome.
    outcome_[static_cast<size_t>(state)] = Pending(state) ? Outcome::Pending : Outcome::Failed;
    if (state == 1 && !Pending(1)) pump_.SetSavedGameDone(false);
    // The banner is restored only when the state falls from busy to 0. A first request that fails
    // at its start finds the state still 0, and its banner was not shown yet.
    const bool wasBusy = pump_.Session().hostTransferState != 0;
    UpdateHostState();
    if (wasBusy && pump_.Session().hostTransferState == 0) RestoreBanner();
}

// ---- host ----

bool NetTransfer::Pending(int state) const {
    if (state == 0) return false;
    // The file has to be open for current_ to count; a request between queue and file is not
    // pending.
    if (outgoing_ != nullptr && current_.state == state) return true;
    for (const Request& r : queued_) {
        if (r.state == state) return true;
    }
    for (const int s : sent_) {
        if (s == state) return true;
    }
    return false;
}

void NetTransfer::UpdateHostState() {
    int state = 0;
    // The three places are searched from oldest to newest. With state 1 in sent_ and a state 4
    // transfer streaming, the result is 1 until the completion step for 1 has run. Transfers of
    // state 0 are passed over, so they never hold up a completion.
    if (!sent_.empty()) {
        state = sent_.front();
    } else if (outgoing_ != nullptr && current_.state != 0) {
        state = current_.state;
    } else {
        for (const Request& r : queued_) {
            if (r.state != 0) {
                state = r.state;
                break;
            }
        }
    }
    pump_.Session().hostTransferState = state;
}

bool NetTransfer::TransferFile(const std::string& path, uint8_t kind, int state) {
    if (kind < TRANSFER_SAVED_GAME || kind > TRANSFER_BATTLE_SNAPSHOT) return false;
    if (!pump_.Session().IsHost() || !pump_.Session().Peer().link) {
        FailRequest(state, "no game link");
        return false;
    }
    // The same file already on its way: the request adds nothing.
    const auto same = [&](const Request& r) { return r.kind == kind && r.path == path; };
    // Requests in sent_ are not compared: once the last chunk is out, asking for the same file
    // again starts a new transfer.
    if ((outgoing_ != nullptr && same(current_)) || std::any_of(queued_.begin(), queued_.end(), same)) {
        ++droppedRequests_;
        return true;
    }
    queued_.push_back({path, kind, state});
    if (state >= 1 && state <= 4) outcome_[static_cast<size_t>(state)] = Outcome::Pending;
    // Drops the mark of an earlier saved game, so it cannot be taken for the completion of this
    // one.
    if (state == 1) pump_.ClearSavedGameDone();
    if (outgoing_ != nullptr) {
        UpdateHostState();
        return true;  // waits for the open transfer
    }
    // With no file open the queue held nothing before this request, because StepOutgoing keeps
    // starting requests until one opens or none is left. The result is therefore this request's
    // own.
    const bool started = StartNext();
    UpdateHostState();
    return started;
}

bool NetTransfer::StartNext() {
    // A request that fails is reported and the next one tried, so a bad file does not block those
    // behind it.
    while (!queued_.empty() && outgoing_ == nullptr) {
        const Request request = queued_.front();
        // Taken off before any work, so that FailRequest does not still find it pending.
        queued_.pop_front();
        // A scenario the joiner asked for that cannot go is refused, so its
        // wait ends.
        const auto fail = [&](const std::string& reason) {
            if (request.state == 2) SendRefusal(request.kind);
            FailRequest(request.state, reason);
        };
        std::vector<uint8_t> data;
        std::vector<uint8_t> packed;
        if (!ReadWholeFile(request.path, kMaxTransferBytes, &data)) {
            fail("cannot read " + request.path);
            continue;
        }
        if (!PackTransferFile(request.kind, data, &packed)) {
            fail("cannot pack " + request.path);
            continue;
        }
        // All sends share this one name. That works because the loop runs only while no outgoing
        // file is open.
        const std::string sendPath = folders_.temp + kTransferSendName;
        if (!WriteWholeFile(sendPath, packed)) {
            fail("cannot write " + sendPath);
            continue;
        }
        outgoing_ = std::fopen(sendPath.c_str(), "rb");
        if (outgoing_ == nullptr) {
            RemoveFile(sendPath);
            fail("cannot open " + sendPath);
            continue;
        }
        current_ = request;
        NetPeer& peer = pump_.Session().Peer();
        peer.transferOpen = true;
        // Numbering restarts with each transfer, to match the joiner, which sets its expected
        // number to 0 on the start message.
        peer.chunkCounter = 0;
        uint8_t m[268];
        WireWriter w(m, sizeof m);
        w.Put(kMessageTypeField, HM_TRANSFER_START);
        w.Put(hm_transfer_start::kind, request.kind);
        // This is the size of the packed file, header included, not of the original: the joiner
        // counts raw chunk bytes up to it.
        w.Put(hm_transfer_start::size, static_cast<uint32_t>(packed.size()));
        w.PutText(hm_transfer_start::path, sendPath.c_str());
        pump_.Session().SendToPeer(m, sizeof m);
        return true;
    }
    return false;
}

void NetTransfer::StepOutgoing() {
    if (outgoing_ == nullptr) return;
    NetPeer& peer = pump_.Session().Peer();
    uint8_t m[1032];
    WireWriter w(m, sizeof m);
    // Reads straight into the message's payload. A packed file of 2500 bytes goes out over three
    // steps as 1024, 1024 and 452 bytes, numbered 0, 1 and 2.
    const size_t got = std::fread(m + hm_transfer_chunk::data.offset, 1, kTransferChunkBytes, outgoing_);
    if (got > 0) {
        w.Put(kMessageTypeField, HM_TRANSFER_CHUNK);
        w.Put(hm_transfer_chunk::number, peer.chunkCounter);
        w.Put(hm_transfer_chunk::length, static_cast<uint16_t>(got));
        // The message has its full size even for a short last chunk; the length field tells the
        // joiner how much of it is data.
        pump_.Session().SendToPeer(m, sizeof m);
        ++peer.chunkCounter;
    }
    // Peek, so a file of whole chunks closes with its last chunk.
    const int next = std::fgetc(outgoing_);
    if (next != EOF) {
        std::ungetc(next, outgoing_);
        return;
    }
    std::fclose(outgoing_);
    outgoing_ = nullptr;
    // Cleared before StartNext, which sets it again when another transfer opens.
    peer.transferOpen = false;
    // The transfer file has done its work; the next request writes its own.
    RemoveFile(folders_.temp + kTransferSendName);
    // Sent is not yet complete: the state waits here for CompletionStep. Adding it before the next
    // request starts keeps sent_ in sending order.
    if (current_.state != 0) sent_.push_back(current_.state);
    current_ = Request{};
    // Needs outgoing_ to be null and the send file removed, as it writes and opens a new file
    // under the same name.
    if (!queued_.empty()) StartNext();
    UpdateHostState();
}

void NetTransfer::ShowSendBanner() {
    // Only the banner from before the sends is put back: a second send's
    // finds the first's text showing.
    if (!sendBannerUp_) {
        savedBanner_ = effects_->BannerText();
    }
    sendBannerUp_ = true;
    pump_.Effects().ShowBanner(pump_.Effects().Text(31230));
}

void NetTransfer::RestoreBanner() {
    sendBannerUp_ = false;
    // Only the sends' own banner is taken down: one hidden meanwhile (a screen
    // switch hides it) or replaced by another text is left as it stands, so a
    // loading text from before the sends does not come back on a later screen.
    const std::string saved = std::move(savedBanner_);
    savedBanner_.clear();
    // Compares the text now showing with the send text. Any difference means something else
    // changed the banner, and the saved text is dropped.
    if (effects_->BannerText() != pump_.Effects().Text(31230)) return;
    if (!saved.empty()) pump_.Effects().ShowBanner(saved);
    else pump_.Effects().HideBanner();
}

bool NetTransfer::SendSavedGame() {
    if (!pump_.Effects().IsNetworkGame()) return false;
    // The network game's own copy, never a saved game of the player's.
    if (!TransferFile(HostGamePath(), TRANSFER_SAVED_GAME, 1)) return false;
    // TransferFile also returns true for a dropped repeat, so this can run while the send banner
    // is up; sendBannerUp_ then protects the saved text.
    ShowSendBanner();
    return true;
}

bool NetTransfer::SendRefusal(uint8_t kind) {
    // The refusal goes out at once, past the queue, and leaves no state behind, so no completion
    // step follows it.
    if (!pump_.Session().IsHost() || !pump_.Session().Peer().link) return false;
    uint8_t m[268];
    WireWriter w(m, sizeof m);
    w.Put(kMessageTypeField, HM_TRANSFER_START);
    w.Put(hm_transfer_start::kind, kind);
    w.Put(hm_transfer_start::size, 0);
    return pump_.Session().SendToPeer(m, sizeof m);
}

bool NetTransfer::SendScenarioFile() {
    if (!pump_.Effects().IsNetworkGame()) return false;
    const uint8_t kind = effects_->SetupIsUserScenario() ? TRANSFER_USER_SCENARIO : TRANSFER_GAME_FILE;
    // The scenario where the set-up found it; a game loaded from a saved
    // game, or a scenario no longer there, is refused.
    const std::string path = effects_->ScenarioFilePath();
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        SendRefusal(kind);
        // State 0, because nothing was queued: the outcome of an earlier scenario transfer stays
        // as it was.
        FailRequest(0, "no scenario file for " + effects_->SetupFileName());
        return false;
    }
    if (!TransferFile(path, kind, 2)) return false;
    ShowSendBanner();
    return true;
}

bool NetTransfer::SendBattleSnapshot() {
    if (!pump_.Effects().IsNetworkGame()) return false;
    const std::string path = folders_.temp + kSnapshotSendName;
    if (!WriteBattleSnapshot(records_, path)) {
        FailRequest(4, "cannot write the battle snapshot");
        return false;
    }
    if (!TransferFile(path, TRANSFER_BATTLE_SNAPSHOT, 4)) return false;
    ShowSendBanner();
    return true;
}

// Called after the entry has left sent_, so the Pending check at the end sees only later requests.
void NetTransfer::Complete(int state) {
    if (state == 1) {
        pump_.SetSavedGameDone(true);
        // A single battle's copy has done its work once sent.
        if (effects_->SetupGameKind() == 1) RemoveFile(HostGamePath());
    }
    if (state == 4) {
        records_.SendAck();
        pump_.Session().Peer().flags |= kPeerStatePushed;
    }
    // A later request of the same state may still be on its way.
    outcome_[static_cast<size_t>(state)] = Pending(state) ? Outcome::Pending : Outcome::Done;
}

void NetTransfer::CompletionStep(int state) {
    bool completed = false;
    // Takes only the run at the front. With sent_ holding 4, 4, 1, a step for state 4 finishes two
    // transfers and leaves 1 as the host state; a step for state 1 would do nothing yet.
    while (!sent_.empty() && sent_.front() == state) {
        sent_.pop_front();
        Complete(state);
        completed = true;
    }
    if (!completed) return;
    UpdateHostState();
    if (pump_.Session().hostTransferState == 0) RestoreBanner();
}

bool NetTransfer::WaitTransferSent(int state) {
    NetSession& session = pump_.Session();
    uint32_t lastDraw = PlatformTicksMs();
    // Sending and completing happen inside the pump call, so the loop itself only watches for the
    // state to clear.
    while (Pending(state)) {
        if (pump_.Effects().IsEscapeDown() || pump_.Effects().HasPeerEndedBattle()) {
            pump_.NetDropGameLink();
            return false;
        }
        pump_.PumpNetworkGame();
        // Tested again before the link, so that a transfer that finished in this round is not
        // reported as failed because the link went down after it.
        if (!Pending(state)) break;
        GameTransport* t = session.Transport();
        if (t == nullptr || !t->IsGameLinkUp()) return false;
        // Each round sends a chunk; with nothing left to send it waits on the
        // link a few milliseconds, so the loop never spins.
        if (!Sending()) t->WaitForGameData(NetPump::kWaitRoundMs);
        const uint32_t now = PlatformTicksMs();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        if (now - lastDraw >= NetPump::kDrawPeriodMs) {
            lastDraw = now;
            pump_.Effects().DrawFrameAndPumpMessages();
        }
    }
    // Pending also ends on a failure or a reset, so the outcome decides. State 0 has none and
    // gives false.
    return state >= 1 && state <= 4 && outcome_[static_cast<size_t>(state)] == Outcome::Done;
}

void NetTransfer::Reset() {
    NetSession& session = pump_.Session();
    // Sampled before anything is cleared, since it decides further down whether a banner has to be
    // put back.
    const bool busy = session.hostTransferState != 0 || outgoing_ != nullptr || !queued_.empty() || !sent_.empty();
    // Has to run while the queue, the open file and sent_ are intact, because Pending reads them.
    // Waiters then find Failed instead of an outcome stuck at Pending.
    for (int state = 1; state <= 4; ++state) {
        if (!Pending(state)) continue;
        outcome_[static_cast<size_t>(state)] = Outcome::Failed;
        if (state == 1) pump_.SetSavedGameDone(false);
    }
    if (outgoing_ != nullptr) {
        std::fclose(outgoing_);
        outgoing_ = nullptr;
        RemoveFile(folders_.temp + kTransferSendName);
    }
    session.Peer().transferOpen = false;
    queued_.clear();
    sent_.clear();
    current_ = Request{};
    session.hostTransferState = 0;
    if (busy) RestoreBanner();
    AbortIncoming();
    session.joinerTransferState = 0;
}

// ---- joiner ----

void NetTransfer::AbortIncoming() {
    // Closed before the removal, since some systems refuse to delete an open file. Also called
    // with nothing open, where it clears a file left from before.
    if (incoming_ != nullptr) std::fclose(incoming_);
    incoming_ = nullptr;
    receiveComplete_ = false;
    RemoveFile(folders_.temp + kTransferReceiveName);
}

void NetTransfer::OnTransferStart(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int64_t kind = r.Get(hm_transfer_start::kind);
    const int64_t size = r.Get(hm_transfer_start::size);
    // Tested ahead of the wait check, so a start out of range ends the joiner's wait even if its
    // kind was not the awaited one.
    if (kind < TRANSFER_SAVED_GAME || kind > TRANSFER_BATTLE_SNAPSHOT || size > kMaxTransferFileBytes) {
        Fail("a transfer start out of range");
        return;
    }
    // Only the file this machine asked for is taken; anything else is
    // ignored whole (its chunks find no receive file).
    if (!TransferAnswersWait(pump_.Session().joinerAwaitedTransfer, static_cast<int>(kind))) {
        ++ignored_;
        if (Traced())
            std::fprintf(stderr, "net: a transfer of kind %d nobody asked for was ignored\n", static_cast<int>(kind));
        return;
    }
    // It replaces any earlier file not yet unpacked.
    AbortIncoming();
    // No transfer file is empty (its header alone is 9 bytes): size 0 is
    // the host's refusal, and the wait ends without the file.
    if (size == 0) {
        Fail("the host has no such file to send");
        return;
    }
    const std::string path = folders_.temp + kTransferReceiveName;
    incoming_ = std::fopen(path.c_str(), "wb");
    if (incoming_ == nullptr) {
        Fail("cannot write " + path);
        return;
    }
    kind_ = static_cast<uint8_t>(kind);
    expected_ = static_cast<uint32_t>(size);
    received_ = 0;
    expectedChunk_ = 0;
    receiveComplete_ = false;
}

void NetTransfer::OnTransferChunk(const uint8_t* m, size_t n) {
    // No file is open after an ignored, failed or finished transfer, and the chunks still coming
    // in are dropped here without a further report.
    if (incoming_ == nullptr) return;
    dataArrived_ = true;
    const WireReader r(m, n);
    const uint16_t number = static_cast<uint16_t>(r.Get(hm_transfer_chunk::number));
    // A chunk out of turn is skipped without failing the transfer; only the expected number is
    // written, so the file stays in order.
    if (number != expectedChunk_) return;
    const uint32_t length = static_cast<uint32_t>(r.Get(hm_transfer_chunk::length));
    // received_ never exceeds expected_, so the subtraction cannot wrap. The last test keeps the
    // read within the n bytes that arrived.
    if (length > kTransferChunkBytes || length > expected_ - received_ ||
        hm_transfer_chunk::data.offset + length > n) {
        // Closing the file first makes the rest of this transfer's chunks fall out at the top, so
        // one bad transfer counts as one failure.
        AbortIncoming();
        Fail("a transfer chunk beyond the file");
        return;
    }
    if (length != 0 && std::fwrite(m + hm_transfer_chunk::data.offset, 1, length, incoming_) != length) {
        AbortIncoming();
        Fail("cannot write the received file");
        return;
    }
    // Both numbers are 16 bits wide and go from 65535 back to 0 together. A packed file above
    // 65536 chunks, or 64 MiB, gets there when the data does not shrink.
    ++expectedChunk_;
    received_ += length;
    if (received_ == expected_) {
        const bool closed = std::fclose(incoming_) == 0;
        incoming_ = nullptr;
        if (!closed) {
            RemoveFile(folders_.temp + kTransferReceiveName);
            Fail("cannot write the received file");
            return;
        }
        // Only marks the file as whole; ProgressStep unpacks it.
        receiveComplete_ = true;
    }
}

bool NetTransfer::FinishReceive() {
    receiveComplete_ = false;
    // The wait's file has come: nothing further is awaited.
    pump_.Session().joinerAwaitedTransfer = 0;
    // On success this also sets kind_ from the unpacked file's header, which the snapshot test
    // below then uses.
    const bool ok = ReceiveTransferFile();
    if (ok && kind_ == TRANSFER_BATTLE_SNAPSHOT) {
        snapshotLoaded_ = LoadBattleSnapshotFile(records_, folders_.temp + kSnapshotReceiveName);
        if (!snapshotLoaded_) Fail("a damaged battle snapshot");
        return snapshotLoaded_;
    }
    return ok;
}

void NetTransfer::ProgressStep(int state) {
    // The awaited kind may have changed between the start message and this step, so the kind is
    // checked again before unpacking.
    if (receiveComplete_ && !TransferAnswersWait(state, kind_)) {
        // Not the file this wait is for: dropped, never unpacked.
        ++ignored_;
        AbortIncoming();
        return;
    }
    if (receiveComplete_) {
        pump_.Session().joinerTransferState = 0;
        effects_->ShowTransferProgress(100);
        FinishReceive();
        return;
    }
    if (incoming_ != nullptr && expected_ != 0) {
        // Widened to 64 bits because received_ * 100 would overflow 32 bits from about 43 million
        // bytes, below the largest transfer.
        effects_->ShowTransferProgress(static_cast<int>(uint64_t{received_} * 100 / expected_));
    }
}

bool NetTransfer::ReceiveTransferFile() {
    const std::string path = folders_.temp + kTransferReceiveName;
    std::vector<uint8_t> file;
    const bool read = ReadWholeFile(path, kMaxTransferFileBytes, &file);
    // Removed whether or not the read worked, so a damaged file is not found again by a later
    // call.
    RemoveFile(path);
    if (!read) {
        Fail("the received file is missing");
        return false;
    }
    uint8_t kind = 0;
    std::vector<uint8_t> data;
    if (!UnpackTransferFile(file, &kind, &data)) {
        Fail("the received file is damaged");
        return false;
    }
    // Private names in Temp: a received file never replaces one of the player's.
    const std::string destination = folders_.temp + (kind == TRANSFER_BATTLE_SNAPSHOT ? kSnapshotReceiveName
                                                     : kind == TRANSFER_SAVED_GAME    ? kGameReceiveName
                                                                                      : kFileReceiveName);
    if (!WriteWholeFile(destination, data)) {
        Fail("cannot write " + destination);
        return false;
    }
    kind_ = kind;
    lastDestination_ = destination;
    // Only a saved game or user scenario redirects the set-up to the received copy; kinds 3 and 4
    // leave its path alone.
    if (kind == TRANSFER_SAVED_GAME || kind == TRANSFER_USER_SCENARIO) effects_->SetSetupPath(destination);
    return true;
}
