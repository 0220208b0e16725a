/*
 * Keeps the two machines of a network game in step over readiness, begin, screen changes, aborts
 * and chat. Notices from the peer become session flags, message boxes and screen switches, while
 * the senders pack small fixed-size messages and hand them straight to the session. The session
 * and the pump's effects are reached through the pump, the user interface through the screen
 * hooks. The begin flags in the session tie the methods together, because the battle clock waits
 * for both sides unless the peer flees.
 */
#include "net/HostControl.h"

#include <string>

#include "battle/sim/BattleSession.h"
#include "battle/units/BattleData.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/NetMessageHooks.h"
#include "net/NetPump.h"
#include "ui/ScreenManager.h"

namespace {
// Stands in when no hooks are given, so screens_ is never null and the methods can call through it
// without a test. One object serves the whole process.
NetScreenHooks& LeastScreens() {
    static NetScreenHooks none;
    return none;
}

// For messages whose arrival is the whole news. Role and link are not checked here, so a caller
// tests them first.
bool SendTypeOnly(NetSession& session, uint32_t type) {
    uint8_t message[4];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, type);
    return session.SendToPeer(message, sizeof message);
}
}  // namespace

NetControl::NetControl(NetPump& pump, NetScreenHooks* screens)
    : pump_(pump), screens_(screens != nullptr ? screens : &LeastScreens()) {}

NetSession& NetControl::Session() { return pump_.Session(); }
NetPumpEffects& NetControl::Effects() { return pump_.Effects(); }

// Any answer but 1 becomes side 0, so the result can index a pair and PeerSide can flip it.
int NetControl::LocalSide() { return screens_->LocalSide() == 1 ? 1 : 0; }

// A known code returns true even when nothing is left to do for it, so false means only that the
// code is not a shared one.
bool NetControl::ApplySharedControl(int code) {
    NetSession& s = Session();
    NetPumpEffects& e = Effects();
    switch (code) {
        case 4:
        case 5:
            // The code itself carries the state: 5 marks the peer's side ready, 4 takes that back.
            // The flag is stored on any screen, but sound and panel follow only in the lobby.
            screens_->SetGameRoomReady(PeerSide(), code == 5);
            if (screens_->IsLobbyScreenCurrent()) {
                e.PlaySound('O');
                screens_->ApplyLobbyPanelState();
            }
            return true;
        case 12:
            // The peer fled during deployment: this side begins too.
            if (e.IsBattlePhase()) return true;
            screens_->ClosePopup();
            // The local begin is recorded before it is announced. The host has a message type of
            // its own for that, while the joiner sends control code 2.
            s.SetLocalBegan(true);
            if (s.IsHost()) {
                NetSendHostBegan();
            } else {
                NetSendJoinerControl(2);
            }
            // Both pause codes go to 0 before the clock starts, so no pause held during deployment
            // carries over into the battle.
            s.SetPauseCode(0, false);
            s.ApplyPeerPauseCode(0);
            e.StartBattleClock();
            if (s.IsJoiner()) e.ShowBanner(kOpponentFleesBanner);
            return true;
        case 14:
            // The routing server's notice and the peer's own code may both
            // come: only the first, while still in a network game, acts.
            if (!e.IsNetworkGame()) return true;
            screens_->MessageBox(kTextPeerLeftGame, kCaptionNetwork);
            pump_.LeaveNetworkGame();
            if (screens_->IsBattleBankLoaded()) {
                AbortBattle();
            } else if (!screens_->IsLobbyScreenCurrent()) {
                screens_->SwitchScreen(6);
            }
            return true;
        case 15:
            screens_->MessageBox(kTextPeerAbortedBattle, kCaptionNetwork);
            AbortBattle();
            return true;
        case 16:
        case 17:
        case 18:
            // The step is taken only once MarkPeerDone returns true. Until then no screen moves,
            // yet the code still counts as handled.
            if (!screens_->MarkPeerDone(code)) return true;
            if (code == 16) {
                screens_->NetContinueCampaign();
            } else if (code == 17) {
                screens_->StrategicEndTurn();
            } else {
                screens_->ClearDoneFlags(code);
                e.HideBanner();
                screens_->SwitchScreen(18);
            }
            return true;
        default: return false;
    }
}

// The peer's flag is stored first and the clock starts only if this side has begun too. When the
// peer is the earlier one, the flag simply waits in the session.
void NetControl::PeerBegan() {
    NetSession& s = Session();
    NetPumpEffects& e = Effects();
    if (!e.IsNetworkGame()) return;
    s.SetPeerBegan(true);
    if (e.IsBattlePhase() && s.LinkStatus() == 4 && s.PeerBegan()) {
        if (!s.LocalBegan()) return;
        s.SetPauseMasks(s.LocalPauseMask(), 0);
    }
    if (s.LocalBegan()) {
        e.HideBanner();
        e.StartBattleClock();
    }
}

void NetControl::NetReadyToBegin() {
    // Stored before the waiting test, because the local player may not be ready yet and the flag
    // must then outlast this call.
    SetPeerReadyToBegin(true);
    Effects().ChatNote(Effects().Text(kTextPeerReadyToBegin), 6);
    if (IsLocalWaitingToBegin()) screens_->GoToBeginBattle();
}

// Takes this machine to the same screen the peer went to. The callers pass only 5 or 6, so
// whatever is not 5 is named as the lobby.
void NetControl::OpponentLeftToMenu(int mode, int local) {
    NetPumpEffects& e = Effects();
    e.WarningBox(e.Text(kTextOpponentLeftTo, {e.Text(mode == 5 ? kTextMainMenu : kTextLobby)}));
    if (local == 11 || local == 12) ClearBattleData();
    screens_->SwitchScreen(mode);
}

void NetControl::JoinerScreenMode(int mode) {
    NetSession& s = Session();
    // Must be read before the new mode overwrites it. With the local screen at 14, a peer going
    // from 8 to 6 causes no switch here, while one going from 10 to 6 does.
    const int previous = s.PeerScreenMode();
    const int local = Effects().ScreenMode();
    s.SetPeerScreenMode(mode);
    if (mode == 6 && local == 6) screens_->ApplyLobbyPanelState();
    if ((mode == 5 || mode == 6) && previous != 8) {
        switch (local) {
            case 11: case 12: case 14: case 15: case 16: case 17: case 18: case 22: case 23:
                OpponentLeftToMenu(mode, local);
                break;
            default: break;
        }
    }
    // Uses the local mode read on entry, which after a switch above is still the screen the player
    // was on.
    if (local != 10) screens_->ChatNoteOpponentScreen(mode);
}

void NetControl::HostScreenMode(int mode) {
    const int local = Effects().ScreenMode();
    Session().SetPeerScreenMode(mode);
    if (mode == 6 && local == 6) screens_->ApplyLobbyPanelState();
    if (mode == 5 || mode == 6) {
        bool left = false;
        // Unlike on the joiner, the peer's previous screen plays no part. Screens 14, 15, 22 and
        // 23 count only while the game room flag is unset.
        switch (local) {
            case 11: case 12: case 16: case 17: case 18: left = true; break;
            case 14: case 15: case 22: case 23: left = !screens_->GameRoomFlag(); break;
            default: break;
        }
        if (left) OpponentLeftToMenu(mode, local);
    }
    if (mode == 11 || mode == 12) screens_->SetPeerScreenFlags(true, false);
    if (mode == 17) screens_->SetPeerScreenFlags(false, true);
    screens_->ChatNoteOpponentScreen(mode);
}

// ---- senders ----

bool NetControl::NetSendHostControl(int code) {
    NetSession& s = Session();
    if (!s.IsHost() || !s.Peer().link) return false;
    const GameTransport* t = s.Transport();
    // A missing transport is treated like a link that is down.
    if (t == nullptr || !t->IsGameLinkUp()) return false;
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_CONTROL);
    w.Put(control_message::code, code);
    return s.SendToPeer(message, sizeof message);
}

bool NetControl::NetSendJoinerControl(int code) {
    NetSession& s = Session();
    if (!s.IsJoiner()) return false;
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_CONTROL);
    w.Put(control_message::code, code);
    return s.SendToPeer(message, sizeof message);
}

bool NetControl::SendControl(int code) {
    // NetSendJoinerControl tests the role again, so a machine that is neither host nor joiner gets
    // false.
    return Session().IsHost() ? NetSendHostControl(code) : NetSendJoinerControl(code);
}

bool NetControl::NetSendReadyToBegin() {
    NetSession& s = Session();
    if (s.IsHost()) return s.Peer().link && SendTypeOnly(s, HM_READY_TO_BEGIN);
    return s.IsJoiner() && SendTypeOnly(s, JM_READY_TO_BEGIN);
}

bool NetControl::NetSendHostBegan() {
    NetSession& s = Session();
    return s.IsHost() && s.Peer().link && SendTypeOnly(s, HM_HOST_BEGAN);
}

bool NetControl::NetSendStartGame() {
    NetSession& s = Session();
    return s.IsHost() && s.Peer().link && SendTypeOnly(s, HM_START_GAME);
}

bool NetControl::NetSendScreenMode(int mode) {
    NetSession& s = Session();
    if (s.IsHost() && !s.Peer().link) return false;
    // Needed because the choice of type below takes whatever is not the host for a joiner.
    if (!s.IsHost() && !s.IsJoiner()) return false;
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, s.IsHost() ? uint32_t{HM_SCREEN_MODE} : uint32_t{JM_SCREEN_MODE});
    w.Put(screen_mode_message::mode, mode);
    return s.SendToPeer(message, sizeof message);
}

bool NetControl::SendChatLine(const char* text, int style) {
    NetSession& s = Session();
    if (text == nullptr) return false;
    const std::string own = Screens().PlayerName();
    bool sent = false;
    if (s.IsHost()) {
        if (!s.Peer().link) return false;
        // Larger than the joiner's 140 bytes, as only the host's message carries the sender's
        // name.
        uint8_t message[220];
        WireWriter w(message, sizeof message);
        w.Put(kMessageTypeField, HM_CHAT);
        w.Put(hm_chat::style, style);
        w.PutText(hm_chat::sender, own.c_str());
        w.PutText(hm_chat::text, text);
        sent = s.SendToPeer(message, sizeof message);
    } else if (s.IsJoiner()) {
        uint8_t message[140];
        WireWriter w(message, sizeof message);
        w.Put(kMessageTypeField, JM_CHAT);
        w.Put(jm_chat::style, style);
        w.PutText(jm_chat::text, text);
        sent = s.SendToPeer(message, sizeof message);
    }
    // The local copy waits for a successful send, so a line that failed to go out does not appear
    // in this machine's chat.
    if (sent) Screens().AddChatMessage(own, text, style);
    return sent;
}
