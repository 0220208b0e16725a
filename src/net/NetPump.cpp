/*
 * Moves network messages between the transport and per-type handler tables, and keeps the game in
 * step while it waits for the other side. PumpNetworkGame is the centre: it receives for the
 * current role, holds back the host's battle when ticks go unanswered, then reacts to a link that
 * has just come up. The blocking waits call it in a loop and watch flags that message handlers or
 * transfer steps change, so a wait makes progress only by pumping. Received bytes pass through one
 * shared buffer, and type and length are checked there before a handler runs.
 */
#include "net/NetPump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/GameTransport.h"
#include "platform/clock.h"

namespace {
// One object serves the pumps built without effects. It is created on first use and lives until
// the program exits, so the pointer a pump keeps to it stays valid.
NetPumpEffects& HeadlessEffects() {
    static NetPumpEffects none;
    return none;
}
}  // namespace

// Count and values outside the enum fall through to "?", so the result can go straight to a %s
// format. The strings are literals and need no freeing.
const char* NetDropReasonName(NetDropReason reason) {
    switch (reason) {
        case NetDropReason::Oversize: return "oversize";
        case NetDropReason::Short: return "short";
        case NetDropReason::BadCount: return "count out of range";
        case NetDropReason::UnknownType: return "unknown type";
        case NetDropReason::EmptyType: return "empty type";
        case NetDropReason::Count: break;
    }
    return "?";
}

// The parameter is a reference to an array of exactly kBattleStatusSize bytes, so a buffer of
// another size does not compile.
void WriteBattleStatusMessage(uint8_t (&message)[kBattleStatusSize], int status, int32_t result, int32_t first,
                              int32_t second) {
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_BATTLE_STATUS);
    w.Put(hm_battle_status::status, status);
    w.Put(hm_battle_status::result, result);
    w.Put(hm_battle_status::first, first);
    w.Put(hm_battle_status::second, second);
}

// The session is held by reference and given effects are held by pointer, so both must outlive the
// pump. The session is handed the same effects object, which keeps both acting on one program
// state.
NetPump::NetPump(NetSession& session, NetPumpEffects* effects)
    : session_(session), effects_(effects != nullptr ? effects : &HeadlessEffects()) {
    session_.SetEffects(effects_);
    queue_ = [this](const uint8_t* message, size_t length) {
        return session_.SendToPeer(message, static_cast<int>(length));
    };
    // Runs in the constructor, so a handler set later for the same type replaces the pump's own
    // one.
    InstallOwnHandlers();
}

void NetPump::SetHostHandler(uint32_t type, HostHandler handler) {
    // Slot 0 stays unused because type 0 is invalid. A type outside the table is ignored without a
    // report.
    if (type >= 1 && type < hostHandlers_.size()) hostHandlers_[type] = std::move(handler);
}

void NetPump::SetJoinerHandler(uint32_t type, JoinerHandler handler) {
    if (type >= 1 && type < joinerHandlers_.size()) joinerHandlers_[type] = std::move(handler);
}

void NetPump::InstallOwnHandlers() {
    // Joiner: the host's tick sets the clock and both morale values, and is
    // answered with the same clock.
    hostHandlers_[HM_TICK] = [this](const uint8_t* m, size_t n) { OnHostTick(m, n); };
    hostHandlers_[HM_VERSION] = [this](const uint8_t* m, size_t n) { session_.OnPeerVersion(m, n); };
    hostHandlers_[HM_PAUSE] = [this](const uint8_t* m, size_t n) {
        session_.ApplyPeerPauseCode(static_cast<int>(WireReader(m, n).Get(pause_message::code)));
    };
    hostHandlers_[HM_GAME_SPEED] = [this](const uint8_t* m, size_t n) {
        session_.ApplyGameSpeedCode(static_cast<int32_t>(WireReader(m, n).Get(hm_game_speed::code)));
    };
    // Joiner: the host's shared random table, kept until its own load is
    // done. A read index beyond the table is refused.
    hostHandlers_[HM_SHARED_RANDOM_TABLE] = [this](const uint8_t* m, size_t n) {
        const WireReader r(m, n);
        // Read as 64 bits and checked before anything is copied, so a refused message leaves a
        // table that is already waiting as it was. An index equal to kNumbers passes.
        const int64_t index = r.Get(hm_shared_random_table::readIndex);
        if (index < 0 || index > static_cast<int64_t>(hm_shared_random_table::kNumbers)) return;
        for (size_t i = 0; i < sharedTable_.numbers.size(); ++i) {
            sharedTable_.numbers[i] = static_cast<int16_t>(r.Get(hm_shared_random_table::numbers, i));
        }
        sharedTable_.readIndex = static_cast<int32_t>(index);
        // Set last, once numbers and index are both in place. A second table that arrives before
        // the first is applied overwrites it.
        hasSharedTable_ = true;
    };
    // Host: an answer never takes the count below 0.
    joinerHandlers_[JM_TICK_ACK] = [](NetPeer& peer, const uint8_t*, size_t) {
        // Each answer counts for one tick and its clock value is not read. With 3 ticks pending an
        // answer leaves 2; with 0 pending it leaves 0.
        if (peer.unacknowledgedTicks > 0) --peer.unacknowledgedTicks;
    };
    joinerHandlers_[JM_VERSION] = [this](NetPeer&, const uint8_t* m, size_t n) { session_.OnPeerVersion(m, n); };
    // The host keeps the joiner's code even when it changes nothing now.
    joinerHandlers_[JM_PAUSE] = [this](NetPeer& peer, const uint8_t* m, size_t n) {
        peer.pauseCode = static_cast<uint8_t>(WireReader(m, n).Get(pause_message::code));
        session_.ApplyPeerPauseCode(peer.pauseCode);
    };
}

// A handler that replaces this one must still send the answer, usually by calling this method. The
// host counts its ticks up in SendTick and down only on JM_TICK_ACK, so without answers its battle
// is held from the 11th tick on.
void NetPump::OnHostTick(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int32_t clock = static_cast<int32_t>(r.Get(hm_tick::clock));
    effects_->SetBattleClock(clock);
    effects_->SetMoraleValues(static_cast<uint16_t>(r.Get(hm_tick::morale0)),
                              static_cast<uint16_t>(r.Get(hm_tick::morale1)));
    uint8_t ack[8];
    WireWriter w(ack, sizeof ack);
    w.Put(kMessageTypeField, JM_TICK_ACK);
    w.Put(jm_tick_ack::clock, clock);
    session_.SendToPeer(ack, sizeof ack);
}

// A session without a transport counts as down, which ends most of the waits below.
bool NetPump::GameLinkUp() const {
    const GameTransport* t = session_.Transport();
    return t != nullptr && t->IsGameLinkUp();
}

void NetPump::Drop(NetDropReason reason) {
    // The reason is the index into dropped_, which has Count entries, so Count itself must not be
    // passed.
    ++dropped_[static_cast<size_t>(reason)];
    std::fprintf(stderr, "net: dropped a received message (%s)\n", NetDropReasonName(reason));
}

// ---- the pump ----

bool NetPump::TooManyTicksPending() const { return session_.Peer().unacknowledgedTicks > kMaxUnansweredTicks; }

// Returning 0 tells the caller not to step the battle. Outside a network game the answer is 1, so
// a local game is not held. The early return 0 also skips the transfer and link-up steps for that
// pass.
int NetPump::PumpNetworkGame() {
    if (!InNetworkGame()) return 1;
    if (session_.IsHost()) {
        HostReceiveStep();
        if (effects_->IsBattlePhase() && session_.LinkStatus() == 4 && session_.LocalBegan() && session_.PeerBegan()) {
            // HostReceiveStep has just run, so answers that came in this pass already lower the
            // count. 10 pending ticks let the battle go on, 11 hold it.
            if (TooManyTicksPending()) {
                // The battle waits for the joiner's answers: say so.
                if (!tickWaitShown_) {
                    effects_->ShowBanner(effects_->Text(kTextWaitingForPeer));
                    tickWaitShown_ = true;
                }
                return 0;
            }
            // Hidden before the pause test, so a pause banner raised below is not taken down by
            // this step.
            if (tickWaitShown_) {
                tickWaitShown_ = false;
                effects_->HideBanner();
            }
            // While the mask stays 255 the clock is stopped on each pass. The session's flag
            // records that the pump did so, and the first pass with another mask hides the banner
            // and restarts the clock once.
            if (session_.PeerPauseMask() == 255) {
                effects_->ShowBanner(effects_->Text(19530));
                effects_->StopBattleClock();
                session_.SetPauseBannerShown(true);
            } else if (session_.PauseBannerShown()) {
                effects_->HideBanner();
                session_.SetPauseBannerShown(false);
                effects_->StartBattleClock();
            }
        }
        // Read after the receive step, so a state changed by a handler in this pass is acted on at
        // once.
        const int state = session_.hostTransferState;
        if (state == 1 || state == 2 || state == 4) effects_->HostTransferCompletionStep(state);
    } else {
        DispatchHostMessages();
        const int state = session_.joinerTransferState;
        if (state == 1 || state == 2 || state == 4) effects_->JoinerTransferProgressStep(state);
    }
    const int status = session_.LinkStatus();
    // Acts on the change to status 4, not on the status itself, so a link that stays up runs the
    // link-up once.
    if (status != session_.LastLinkStatus() && status == 4) {
        // Stored first: the link-up's own receive steps must not start it again.
        session_.SetLastLinkStatus(status);
        ++linkUps_;
        if (NetLinkUp()) {
            if (session_.IsHost()) {
                effects_->UpdateLobbyPlayerNames();
                effects_->SetLobbyInGame();
                effects_->SendGameSetup();
            }
            effects_->PlaySound('Q');
        } else if (session_.IsHost()) {
            // Control 14 has to go out before LeaveNetworkGame, which takes the link down.
            uint8_t message[8];
            WireWriter w(message, sizeof message);
            w.Put(kMessageTypeField, HM_CONTROL);
            w.Put(control_message::code, 14);
            session_.SendToPeer(message, sizeof message);
            LeaveNetworkGame();
        }
    }
    // Read afresh because NetLinkUp can wait for a long time and drop the link. Storing the
    // present status lets a later return to 4 count as a new link-up.
    session_.SetLastLinkStatus(session_.LinkStatus());
    return 1;
}

void NetPump::SendTick() {
    if (!session_.IsHost()) return;
    NetPeer& peer = session_.Peer();
    if (!peer.link || (peer.flags & kPeerReady) == 0 || !effects_->IsInBattle()) return;
    const std::array<uint16_t, 2> morale = effects_->MoraleValues();
    uint8_t message[12];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_TICK);
    w.Put(hm_tick::clock, effects_->BattleClock());
    // The value travels as signed 16 bits and OnHostTick casts it back to unsigned: 40000 goes out
    // as -25536 and is 40000 again on the joiner.
    w.Put(hm_tick::morale0, static_cast<int16_t>(morale[0]));
    w.Put(hm_tick::morale1, static_cast<int16_t>(morale[1]));
    // Directly, never through the bundle.
    session_.SendToPeer(message, sizeof message);
    // Pairs with the decrement in the JM_TICK_ACK handler; TooManyTicksPending compares this count
    // with its limit.
    ++peer.unacknowledgedTicks;
}

void NetPump::NetGameLinkUp(int32_t opponentId) {
    if (!InNetworkGame()) return;
    if (session_.IsHost()) {
        session_.InitNetPeer(0, true, opponentId);
    } else {
        session_.SetAcknowledged(false);
    }
    // A version kept from the previous peer would end NetLinkUp's loop at once, and the old
    // version would be compared instead of the new one.
    session_.ClearPeerVersion();
}

bool NetPump::NetLinkUp() {
    if (!InNetworkGame()) return false;
    // Sent before the wait because both sides run this code: if each waited first, neither would
    // receive anything.
    session_.SendVersion();
    while (!session_.VersionReceived()) {
        if (session_.IsHost()) {
            HostReceiveStep();
        } else {
            DispatchHostMessages();
        }
        // Tested straight after receiving, so a version that came in this round counts even if
        // Escape is down or the link has just gone.
        if (session_.VersionReceived()) break;
        if (effects_->IsEscapeDown() || effects_->HasPeerEndedBattle()) {
            NetDropGameLink();
            return false;
        }
        // Unlike the other waits, this one goes on when there is no transport at all; then a
        // version, Escape or the peer-ended mark ends it.
        if (session_.Transport() != nullptr && !GameLinkUp()) break;
        WaitRound(WaitStyle::DrawFrames);
    }
    // A link that went down before the peer's version came is no match, and
    // there is nothing to show.
    if (!session_.VersionReceived()) return false;
    return session_.CheckPeerVersion();
}

// ---- receiving ----

bool NetPump::DispatchHostMessage(const uint8_t* message, size_t length) {
    const uint32_t type = static_cast<uint32_t>(WireReader(message, length).Get(kMessageTypeField));
    if (type == 0 || type > kLastHostMessageType) return false;
    // Calling an empty std::function throws, hence the test. A known type without a handler still
    // counts as taken and returns true.
    if (hostHandlers_[type]) hostHandlers_[type](message, length);
    return true;
}

bool NetPump::DispatchHostMessages() {
    GameTransport* t = session_.Transport();
    if (t == nullptr) return false;
    bool took = false;
    // A bounded number a call: the rest waits for the next frame.
    uint32_t taken = 0;
    for (; taken < kJoinerMessagesPerStep; ++taken) {
        const GameDataResult got = t->ReceiveGameData(buffer_.data(), kJoinerReceiveCapacity);
        if (got.status == GameDataStatus::None) break;
        took = true;
        ++taken_;
        // taken is a zero-based index: while the third message is handled it is 2, and the peak
        // becomes at least 3.
        peakPerStep_ = std::max(peakPerStep_, taken + 1);
        // The message just taken is counted but not handled once the battle is marked as ended.
        if (effects_->HasPeerEndedBattle()) return false;
        if (got.status == GameDataStatus::Discarded) {
            Drop(NetDropReason::Oversize);
            continue;
        }
        if (got.size == 0) continue;
        // A message of 1 to 3 bytes cannot hold the type field, so it is treated as type 0 and
        // dropped as unknown.
        const uint32_t type = got.size >= 4 ? static_cast<uint32_t>(WireReader(buffer_.data(), got.size).Get(kMessageTypeField)) : 0;
        if (type == 0 || type > kLastHostMessageType) {
            // The rest stays unread until the next call.
            Drop(NetDropReason::UnknownType);
            return false;
        }
        if (HostMessageTable()[type].size == 0) {
            Drop(NetDropReason::EmptyType);
            continue;
        }
        // A length of 0 means the rule could not give one. Only a message shorter than its length
        // is refused; a longer one passes, and the handler gets the full received size.
        const size_t need = HostMessageLength(buffer_.data(), got.size);
        if (need == 0 || got.size < need) {
            // The rule's fields were there, but its count is out of range.
            const bool badCount = need == 0 && got.size >= HostMessageTable()[type].size;
            Drop(badCount ? NetDropReason::BadCount : NetDropReason::Short);
            continue;
        }
        // The handler's pointer leads into buffer_, which the next receive overwrites, even one
        // started by a handler that pumps. Bytes needed later must be copied.
        DispatchHostMessage(buffer_.data(), got.size);
    }
    return took;
}

void NetPump::HostReceiveStep() {
    if (effects_->IsBattleClockRunning()) {
        const std::array<uint16_t, 2> morale = effects_->MoraleValues();
        // A reference into the session, so the assignment below updates its record and the same
        // pair is not sent again on the next step.
        std::array<uint16_t, 2>& sent = session_.MoraleSent();
        if (morale != sent) {
            sent = morale;
            NetPeer& peer = session_.Peer();
            if (session_.IsHost() && peer.link && (peer.flags & kPeerReady) != 0 && effects_->IsInBattle()) {
                uint8_t message[kBattleStatusSize];
                WriteBattleStatusMessage(message, effects_->BattleStatus(), effects_->BattleResult(), morale[0], morale[1]);
                // Goes through queue_, so an installed bundle rule can hold it back, while ticks
                // are sent directly.
                queue_(message, sizeof message);
            }
        }
    }
    // Runs once per receive step, so an outgoing file advances only while the host keeps pumping,
    // inside waits too.
    effects_->StepOutgoingTransfer();
    GameTransport* t = session_.Transport();
    if (t == nullptr) return;
    // A bounded number a step: the rest waits for the next pass.
    for (uint32_t taken = 0; taken < kHostMessagesPerStep; ++taken) {
        // buffer_ is sized by kJoinerReceiveCapacity, so the host's capacity must not be larger
        // than that.
        const GameDataResult got = t->ReceiveGameData(buffer_.data(), kHostReceiveCapacity);
        if (got.status == GameDataStatus::None) break;
        ++taken_;
        peakPerStep_ = std::max(peakPerStep_, taken + 1);
        if (effects_->HasPeerEndedBattle()) break;
        if (got.status == GameDataStatus::Discarded) {
            Drop(NetDropReason::Oversize);
            continue;
        }
        if (got.size == 0) continue;
        const uint32_t type = got.size >= 4 ? static_cast<uint32_t>(WireReader(buffer_.data(), got.size).Get(kMessageTypeField)) : 0;
        if (type == 0 || type > kLastJoinerMessageType) {
            Drop(NetDropReason::UnknownType);
            // Stricter than the joiner, which drops the message and keeps the link: here an
            // unknown type ends the game link.
            NetDropGameLink();
            break;
        }
        if (JoinerMessageTable()[type].size == 0) {
            Drop(NetDropReason::EmptyType);
            continue;
        }
        const size_t need = JoinerMessageLength(buffer_.data(), got.size);
        if (need == 0 || got.size < need) {
            const bool badCount = need == 0 && got.size >= JoinerMessageTable()[type].size;
            Drop(badCount ? NetDropReason::BadCount : NetDropReason::Short);
            continue;
        }
        DispatchJoinerMessage(session_.Peer(), buffer_.data(), got.size);
    }
}

bool NetPump::DispatchJoinerMessage(NetPeer& peer, const uint8_t* message, size_t length) {
    const uint32_t type = static_cast<uint32_t>(WireReader(message, length).Get(kMessageTypeField));
    if (type == 0 || type > kLastJoinerMessageType) return false;
    if (joinerHandlers_[type]) joinerHandlers_[type](peer, message, length);
    return true;
}

// ---- leaving ----

void NetPump::NetDropGameLink() {
    // In this mode nothing happens: no sound, no drop and no ended mark. Callers therefore leave
    // their own loops themselves instead of relying on the link being down.
    if (effects_->ScreenMode() == 13) return;
    effects_->PlaySound('R');
    if (GameTransport* t = session_.Transport()) {
        t->DropGameLink();
    } else {
        // With no transport to report the drop, the peer's flag is cleared here, which stops
        // SendTick and the morale messages.
        session_.Peer().link = false;
    }
    effects_->SetPeerEndedBattle();
}

void NetPump::LeaveNetworkGame() {
    NetDropGameLink();
    session_.SetHost(false);
    effects_->ClearNetworkGame();
}

// ---- waits ----

void NetPump::WaitRound(WaitStyle style) {
    // The pause on either path keeps the waiting loops from spinning at full speed.
    if (GameTransport* t = session_.Transport()) {
        t->WaitForGameData(kWaitRoundMs);
    } else {
        PlatformSleepMs(kWaitRoundMs);
    }
    if (style == WaitStyle::BattleFrames) {
        effects_->RunBattleFrame();
        return;
    }
    const uint32_t now = PlatformTicksMs();
    // Unsigned subtraction stays right when the millisecond counter wraps: with lastDraw_ at
    // 4294967290 and now at 94 the difference is 100, so a frame is drawn.
    if (now - lastDraw_ >= kDrawPeriodMs) {
        lastDraw_ = now;
        effects_->DrawFrameAndPumpMessages();
    }
}

bool NetPump::WaitForPeerSignal() {
    for (;;) {
        PumpNetworkGame();
        // Tested before the link, so a signal that came just before the link went down still
        // counts. It is cleared on use, and the next wait needs a new one.
        if (session_.PeerSignal()) {
            session_.SetPeerSignal(false);
            return true;
        }
        if (!InNetworkGame() || !GameLinkUp()) return false;
        WaitRound(WaitStyle::DrawFrames);
    }
}

// Both sides send first and then wait, so neither blocks the other. The message is the 4-byte type
// followed by the 1000-byte block.
bool NetPump::NetExchangeTurnOrders(std::array<uint8_t, 1000>& block) {
    uint8_t message[1004];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, session_.IsHost() ? uint32_t{HM_TURN_ORDERS} : uint32_t{JM_TURN_ORDERS});
    w.PutBytes(turn_orders::block, block.data(), block.size());
    session_.SendToPeer(message, sizeof message);
    effects_->ShowBanner(effects_->Text(19582));
    // A block that was received before this call ends the wait without a single round.
    while (!session_.HasReceivedTurnOrders() && InNetworkGame() && GameLinkUp()) {
        PumpNetworkGame();
        if (session_.HasReceivedTurnOrders()) break;
        effects_->RunBattleFrame();
        if (GameTransport* t = session_.Transport()) t->WaitForGameData(kWaitRoundMs);
    }
    if (!InNetworkGame()) return false;
    // A link that went down before the peer's block came leaves ours alone.
    const bool arrived = session_.HasReceivedTurnOrders();
    if (arrived) {
        const std::vector<uint8_t>& received = session_.ReceivedTurnOrders();
        // The smaller size bounds the copy: 600 received bytes would replace the first 600 and
        // leave the last 400 as they were.
        std::memcpy(block.data(), received.data(), std::min(received.size(), block.size()));
        // received refers to the session's own storage, so it is dropped only after the copy.
        // Dropping it makes the next exchange wait for a new block.
        session_.DropReceivedTurnOrders();
    }
    effects_->HideBanner();
    return arrived;
}

// Sets the transfer state and pumps until something brings it back to 0. States 1 and 4, which the
// callers pass, are among those PumpNetworkGame gives a progress step.
bool NetPump::FileWait(int transferState, int stringId) {
    session_.joinerTransferState = transferState;
    session_.joinerAwaitedTransfer = transferState;
    // Cleared before the wait, so a failure noted earlier does not spoil this transfer.
    transferFailed_ = false;
    effects_->HideChatWindow();
    effects_->BeginTransferProgress(stringId, 100);
    while (session_.joinerTransferState != 0 && InNetworkGame() && GameLinkUp()) {
        PumpNetworkGame();
        if (session_.joinerTransferState == 0) break;
        if (effects_->IsEscapeDown()) {
            NetDropGameLink();
            break;
        }
        WaitRound(WaitStyle::DrawFrames);
    }
    // Ended by the file's arrival, not by a failure, Escape or the link.
    const bool arrived = session_.joinerTransferState == 0 && !transferFailed_;
    // A file that comes after the wait has ended is nobody's.
    session_.joinerAwaitedTransfer = 0;
    transferFailed_ = false;
    return InNetworkGame() && arrived;
}

// Sends no request, because the host sends the snapshot unasked after its own load.
bool NetPump::NetWaitForBattleSnapshot() { return FileWait(4, 31418); }

bool NetPump::NetRequestScenarioFile() {
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_CONTROL);
    w.Put(control_message::code, 6);
    session_.SendToPeer(message, sizeof message);
    return FileWait(1, 19533);
}

bool NetPump::NetWaitSavedGameSent() {
    while (!savedGameDone_) {
        PumpNetworkGame();
        if (savedGameDone_) break;
        if (effects_->IsEscapeDown()) {
            NetDropGameLink();
            break;
        }
        if (!InNetworkGame() || !GameLinkUp()) break;
        WaitRound(WaitStyle::DrawFrames);
    }
    // Read before both marks are cleared. If Escape or a lost link ended the wait, savedGameDone_
    // is still false and so is the result; clearing makes the next save start fresh.
    const bool sent = SavedGameSent();
    savedGameDone_ = false;
    savedGameSent_ = false;
    return sent;
}

// The two branches answer each other: the host's control 6 says the save is ready, the joiner's
// control 6 asks for it, and the host then waits until the transfer has ended.
bool NetPump::NetSyncCampaignSave() {
    if (session_.IsHost()) {
        effects_->SaveGameToSetupPath();
        session_.OfferSavedGame();
        // Sent ahead of control 6, since the joiner keeps the table aside until it has loaded the
        // save.
        NetSendSharedRandomTable();
        uint8_t message[8];
        WireWriter w(message, sizeof message);
        w.Put(kMessageTypeField, HM_CONTROL);
        w.Put(control_message::code, 6);
        session_.SendToPeer(message, sizeof message);
        return NetWaitSavedGameSent();
    }
    constexpr int kLobbyScreen = 6;
    effects_->ShowBanner(effects_->Text(19531));
    while (!hostSaveReady_ && InNetworkGame() && effects_->ScreenMode() != kLobbyScreen) {
        PumpNetworkGame();
        if (hostSaveReady_) break;
        effects_->RunBattleFrame();
        if (GameTransport* t = session_.Transport()) t->WaitForGameData(kWaitRoundMs);
        // A link that is down brings no save.
        if (!GameLinkUp()) break;
    }
    // Copied and then cleared, so that the next campaign turn waits for a new message from the
    // host.
    const bool ready = hostSaveReady_;
    hostSaveReady_ = false;
    if (!InNetworkGame() || effects_->ScreenMode() == kLobbyScreen || !ready) return false;
    effects_->HideBanner();
    if (!NetRequestScenarioFile()) return false;
    effects_->LoadReceivedGame();
    // Set after the load, so the host's numbers are the last ones put in place. The result is
    // ignored because the host sends no table without a campaign.
    ApplyReceivedSharedRandomTable();
    return true;
}

// ---- the shared random table ----

void NetPump::NetSendSharedRandomTable() {
    SharedRandomTable table;
    // Only the host sends, and a false read means there is no table, so nothing goes out and the
    // joiner's flag stays as it was.
    if (!session_.IsHost() || !effects_->ReadSharedRandomTable(table)) return;
    uint8_t message[72];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_SHARED_RANDOM_TABLE);
    for (size_t i = 0; i < table.numbers.size(); ++i) w.Put(hm_shared_random_table::numbers, table.numbers[i], i);
    w.Put(hm_shared_random_table::readIndex, table.readIndex);
    session_.SendToPeer(message, sizeof message);
}

// Clearing the flag makes each received table count once; a second call returns false until
// another one arrives.
bool NetPump::ApplyReceivedSharedRandomTable() {
    if (!hasSharedTable_) return false;
    effects_->SetSharedRandomTable(sharedTable_);
    hasSharedTable_ = false;
    return true;
}
