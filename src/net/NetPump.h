#pragma once
// The network pump: everything a network game does happens here, once per
// frame on the joiner and once per battle pass on the host, and in the waits
// that pump until something has arrived. It takes the waiting messages and
// hands each to its handler, keeps the host's battle at most 10 ticks ahead
// of what the joiner has answered, runs the link-up with its version check
// when the game link comes up, and shows the banner while the peer pauses.
//
// Handlers for the message types are installed by the parts of the protocol
// that own them; the pump installs its own (ticks, versions, pauses, speed).
// A message is checked against the length rule before any handler sees it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "net/GameMessages.h"
#include "net/NetSessionState.h"

// The strategic map's shared random table as HM_SHARED_RANDOM_TABLE carries it.
struct SharedRandomTable {
    std::array<int16_t, hm_shared_random_table::kNumbers> numbers{};
    int32_t readIndex = 0;
    bool operator==(const SharedRandomTable&) const = default;
};

// What the pump and the waits do to the program around them, beyond the
// session's own effects. The defaults are the headless ones: no window to
// draw, Escape never held, no battle.
struct NetPumpEffects : NetSessionEffects {
    // Escape is held (the waits and the link-up end on it).
    virtual bool IsEscapeDown() { return false; }
    // The battle session's peer-ended mark.
    virtual bool HasPeerEndedBattle() { return false; }
    virtual void SetPeerEndedBattle() {}
    // Draws one frame and pumps window messages (file waits, link-up).
    virtual void DrawFrameAndPumpMessages() {}
    // Runs one battle frame (turn and save waits).
    virtual void RunBattleFrame() {}
    virtual void PlaySound(char) {}
    // The current screen mode (13: begin battle).
    virtual int ScreenMode() { return 0; }
    // A battle runs (the session's in-battle flag).
    virtual bool IsInBattle() { return false; }
    // The battle clock runs (not stopped, not paused).
    virtual bool IsBattleClockRunning() { return false; }
    virtual int32_t BattleClock() { return 0; }
    virtual void SetBattleClock(int32_t) {}
    // Both sides' current morale values.
    virtual std::array<uint16_t, 2> MoraleValues() { return {0, 0}; }
    virtual void SetMoraleValues(uint16_t, uint16_t) {}
    // The game state's battle status and result (HM_BATTLE_STATUS).
    virtual int BattleStatus() { return 0; }
    virtual int32_t BattleResult() { return 0; }
    // After a successful link-up on the host: the lobby screen's player names
    // and its in-game panel, then the game set-up to the joiner.
    virtual void UpdateLobbyPlayerNames() {}
    virtual void SetLobbyInGame() {}
    virtual void SendGameSetup() {}
    // Leaving the network game: the lobby screen forgets the set-up and the
    // set-up record's network flag goes to 0.
    virtual void ClearNetworkGame() {}
    // The file transfers: the host's outgoing chunk step, its completion
    // step, and the joiner's progress step for its transfer state.
    virtual void StepOutgoingTransfer() {}
    virtual void HostTransferCompletionStep(int) {}
    virtual void JoinerTransferProgressStep(int) {}
    // The transfer progress box (string id, range) and its amount; the box
    // is drawn once for each change and needs no end. The chat window hides
    // while it shows.
    virtual void BeginTransferProgress(int, int) {}
    virtual void ShowTransferProgress(int) {}
    virtual void HideChatWindow() {}
    // The campaign save: the host saves the game to the set-up's saved-game
    // path; the joiner loads the game it received.
    virtual bool SaveGameToSetupPath() { return false; }
    virtual bool LoadReceivedGame() { return false; }
    // The strategic map's shared random table: the host reads it (false
    // without a campaign), the joiner sets the one the host sent.
    virtual bool ReadSharedRandomTable(SharedRandomTable&) { return false; }
    virtual void SetSharedRandomTable(const SharedRandomTable&) {}
    // The steps of the network game that the host's messages start on the
    // joiner: HM_START_GAME starts the game (false when it could not), a
    // confirmed HM_FLEE_QUERY during deployment begins the battle.
    virtual bool NetStartGame() { return false; }
    virtual void NetBeginBattle() {}
};

// Why a received message was dropped before any handler ran.
enum class NetDropReason : uint8_t {
    Oversize,     // longer than the receive buffer
    Short,        // shorter than its type's length
    BadCount,     // a count the length rule reads out of range (waypoints over 20)
    UnknownType,  // type 0 or beyond the table
    EmptyType,    // a type whose table size is 0
    Count
};
const char* NetDropReasonName(NetDropReason reason);

// HM_BATTLE_STATUS: a status code (16: the start-morale form), the battle's
// result and two values (both sides' current morale, or their start morale).
// The one builder of the message; each sender chooses its path.
inline constexpr size_t kBattleStatusSize = 20;
void WriteBattleStatusMessage(uint8_t (&message)[kBattleStatusSize], int status, int32_t result, int32_t first,
                              int32_t second);

class NetPump {
public:
    using HostHandler = std::function<void(const uint8_t* message, size_t length)>;
    using JoinerHandler = std::function<void(NetPeer& peer, const uint8_t* message, size_t length)>;
    // A host message that goes through the bundle rule when a battle runs.
    using QueueToJoiner = std::function<bool(const uint8_t* message, size_t length)>;

    NetPump(NetSession& session, NetPumpEffects* effects = nullptr);
    // The handlers hold this pump.
    NetPump(const NetPump&) = delete;
    NetPump& operator=(const NetPump&) = delete;

    NetSession& Session() { return session_; }
    NetPumpEffects& Effects() { return *effects_; }

    // Handlers of host messages (run on the joiner) and of joiner messages
    // (run on the host), by type. An empty handler takes the message and
    // does nothing.
    void SetHostHandler(uint32_t type, HostHandler handler);
    void SetJoinerHandler(uint32_t type, JoinerHandler handler);
    // The bundle rule; by default a message is sent at once.
    void SetQueueToJoiner(QueueToJoiner queue) { queue_ = std::move(queue); }
    // A host message through the bundle rule.
    bool Queue(const uint8_t* message, size_t length) { return queue_(message, length); }
    // Joiner: the pump's own handling of HM_TICK (the clock, both morale
    // values and the answer), for a handler that does more.
    void OnHostTick(const uint8_t* message, size_t length);

    // ---- the pump ----
    // 1 normally; 0 on the host when the battle must not step (more than 10
    // ticks unanswered), while which the banner says the host waits for the
    // other player (string 19531).
    int PumpNetworkGame();
    static constexpr int kTextWaitingForPeer = 19531;
    bool TooManyTicksPending() const;
    // Host, once per battle tick after the clock step.
    void SendTick();
    // The game link has come up to `opponentId`: the host builds its peer,
    // the joiner clears acknowledged, and both forget the previous peer's
    // version so that the coming link-up checks again.
    void NetGameLinkUp(int32_t opponentId);
    // The link-up: send the version, wait for the peer's and compare.
    bool NetLinkUp();

    // ---- receiving ----
    // Joiner: takes the waiting host messages, at most
    // kJoinerMessagesPerStep, and runs their handlers; true when at least
    // one was taken.
    bool DispatchHostMessages();
    // Host: the morale update, one outgoing file chunk, the waiting joiner
    // messages, at most kHostMessagesPerStep.
    void HostReceiveStep();
    // The messages one call takes at most; what is left waits for the next
    // frame or pass (and, once the link's queue is full, in the peer's
    // socket). A peer that sends without end cannot hold this machine in
    // one call. The largest honest bursts stay well below: a joiner's
    // orders to a whole selection are some twenty messages (11 the most a
    // step took in the demo battles), and the host's whole-state push, its
    // largest burst, is some 480 messages in the demo battle and at most
    // 4173 in the largest battle the tables allow (420 soldiers, 678 team
    // slots, 258 vehicles, 2813 weapon instances and four more).
    static constexpr uint32_t kHostMessagesPerStep = 256;
    static constexpr uint32_t kJoinerMessagesPerStep = 8192;
    // The most messages one receive call has taken, and all taken so far.
    uint32_t PeakMessagesPerStep() const { return peakPerStep_; }
    uint64_t MessagesTaken() const { return taken_; }
    // Host: runs the handler of one joiner message (already length-checked);
    // false for a type outside 1..32.
    bool DispatchJoinerMessage(NetPeer& peer, const uint8_t* message, size_t length);
    // Joiner: runs one host message (already length-checked); false for an
    // unknown type. Used by the bundle unpacking too.
    bool DispatchHostMessage(const uint8_t* message, size_t length);

    // ---- leaving ----
    // Host (and a joiner message of unknown type): unless the screen is the
    // begin-battle screen, sound 'R'; the game link goes down and the peer is
    // marked as having ended the battle.
    void NetDropGameLink();
    void LeaveNetworkGame();

    // ---- waits ----
    // Host, from the battle-group screen: until JM_CLEAR_TRACKED has set the
    // peer signal; false when the game was left or the link went down.
    bool WaitForPeerSignal();
    // Both, at the end of a campaign turn: sends this side's 1000-byte block
    // and waits for the peer's. True (and the block replaced by the peer's)
    // only when it arrived; the block is untouched otherwise.
    bool NetExchangeTurnOrders(std::array<uint8_t, 1000>& block);
    // Joiner: waits for the battle snapshot the host sends after its load
    // (transfer state 4). True only when it arrived and was loaded: a failed
    // transfer, Escape, the link going down or leaving the game end the wait
    // with false.
    bool NetWaitForBattleSnapshot();
    // Joiner: asks for the set-up's scenario or saved game (control 6) and
    // waits for it (transfer state 1); true only when the file arrived and
    // was written.
    bool NetRequestScenarioFile();
    // Host: until the saved game's transfer has ended; Escape drops the game
    // link. True only when the file went out whole (the transfer step reports
    // the end, SetSavedGameDone).
    bool NetWaitSavedGameSent();
    // Both, after the battles of a campaign turn. Host: saves the game, sends
    // its shared random table and control 6, and waits until the saved game
    // has gone out. Joiner: waits for the host's control 6 (the save is
    // ready), asks for the file, loads it and sets the host's shared random
    // table; false when the game was left or the lobby screen is current.
    bool NetSyncCampaignSave();
    void SetHostSaveReady(bool ready) { hostSaveReady_ = ready; }
    bool HostSaveReady() const { return hostSaveReady_; }

    // ---- the shared random table ----
    // Host: sends the strategic map's table (nothing without a campaign).
    void NetSendSharedRandomTable();
    // Joiner: sets the last table received, once; false when none waits.
    bool ApplyReceivedSharedRandomTable();
    bool HasReceivedSharedRandomTable() const { return hasSharedTable_; }
    // The table waiting to be set (null: none), left waiting.
    const SharedRandomTable* PendingSharedRandomTable() const { return hasSharedTable_ ? &sharedTable_ : nullptr; }
    // The saved game's transfer ended: sent whole, or failed.
    void SetSavedGameDone(bool sent) {
        savedGameDone_ = true;
        savedGameSent_ = sent;
    }
    bool SavedGameSent() const { return savedGameDone_ && savedGameSent_; }
    // A new transfer of the saved game is on its way.
    void ClearSavedGameDone() { savedGameDone_ = savedGameSent_ = false; }
    // Joiner: the transfer a file wait watches failed (NetTransfer reports it).
    void NoteTransferFailed() { transferFailed_ = true; }

    // ---- counts ----
    uint32_t Dropped(NetDropReason reason) const { return dropped_[static_cast<size_t>(reason)]; }
    uint32_t LinkUps() const { return linkUps_; }

    // How long each wait round waits on the transport, and the draw period.
    static constexpr uint32_t kWaitRoundMs = 5;
    static constexpr uint32_t kDrawPeriodMs = 100;
    static constexpr int32_t kMaxUnansweredTicks = 10;

    enum class WaitStyle { DrawFrames, BattleFrames };
    // One round of a wait: waits a few milliseconds on the transport, then
    // draws a frame (100 ms after the last) or runs a battle frame.
    void WaitRound(WaitStyle style);

private:
    bool InNetworkGame() { return effects_->IsNetworkGame(); }
    bool GameLinkUp() const;
    void Drop(NetDropReason reason);
    void InstallOwnHandlers();
    bool FileWait(int transferState, int stringId);

    NetSession& session_;
    NetPumpEffects* effects_;
    std::array<HostHandler, kLastHostMessageType + 1> hostHandlers_;
    std::array<JoinerHandler, kLastJoinerMessageType + 1> joinerHandlers_;
    QueueToJoiner queue_;
    std::array<uint32_t, static_cast<size_t>(NetDropReason::Count)> dropped_{};
    std::array<uint8_t, kJoinerReceiveCapacity> buffer_{};
    uint32_t lastDraw_ = 0;
    uint32_t linkUps_ = 0;
    uint32_t peakPerStep_ = 0;
    uint64_t taken_ = 0;
    bool tickWaitShown_ = false;
    bool savedGameDone_ = false;
    bool savedGameSent_ = false;
    bool transferFailed_ = false;
    bool hostSaveReady_ = false;
    SharedRandomTable sharedTable_;
    bool hasSharedTable_ = false;
};
