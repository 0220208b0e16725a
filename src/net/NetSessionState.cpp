/*
 * Keeps one machine's side of a host and joiner game and turns local events into messages and peer
 * messages into effects. The role tests decide the direction: the host addresses the destination
 * stored in peer_, the joiner its transport's opponent. Pause and speed work in pairs, a local
 * method that changes state and sends a code, and an Apply method that takes such a code in on the
 * other machine. Both pause masks must be clear of a reason before it stops holding the game. Init
 * gives the state its defaults, InitNetPeer starts a peer record, and ResetBattleState clears what
 * belongs to one battle.
 */
#include "net/NetSessionState.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "net/GameMessages.h"
#include "net/GameTransport.h"

namespace {
// One shared do-nothing object stands in for null, so effects_ always points at something and E()
// can dereference it untested.
NetSessionEffects& NoEffects() {
    static NetSessionEffects none;
    return none;
}
}  // namespace

NetSession::NetSession(NetSessionEffects* effects) : effects_(effects != nullptr ? effects : &NoEffects()) {}

void NetSession::SetEffects(NetSessionEffects* effects) { effects_ = effects != nullptr ? effects : &NoEffects(); }

void NetSession::Init() {
    NetSessionEffects* effects = effects_;
    // The assignment below puts every field back to its default, host_ included, so the two
    // outside pointers are carried across it by hand. SetHost has to come after Init.
    GameTransport* transport = transport_;
    *this = NetSession(effects);
    transport_ = transport;
    switch (E().GameSpeedSetting()) {
        case 1: speedFactor_ = 2.0f; break;
        case 2: speedFactor_ = 4.0f; break;
        default: speedFactor_ = 1.0f; break;
    }
    // Starting with both factors equal keeps the host's first GameSpeed call silent unless the
    // setting has changed since.
    announcedSpeed_ = speedFactor_;
}

bool NetSession::IsHost() const { return host_ && E().IsNetworkGame(); }

// Outside a network game this and IsHost are both false, so !IsHost() does not mean joiner.
bool NetSession::IsJoiner() const { return !host_ && E().IsNetworkGame(); }

int NetSession::LinkStatus() const { return TransportLinkStatus(transport_); }

bool NetSession::SendToPeer(const uint8_t* message, int size) {
    if (transport_ == nullptr || message == nullptr) return false;
    if (IsHost()) {
        if (size < 0) size = HostMessageSize(message, 4);
        // Only the host tests peer_.link here; a negative size that the table turns into 0 or less
        // is refused for both roles.
        if (size <= 0 || !peer_.link) return false;
        return transport_->SendGameData(peer_.destination, message, static_cast<size_t>(size));
    }
    if (IsJoiner()) {
        if (size < 0) size = JoinerMessageSize(message, 4);
        if (size <= 0) return false;
        return transport_->SendGameData(transport_->OpponentId(), message, static_cast<size_t>(size));
    }
    return false;
}

// ---- the peer ----

void NetSession::InitNetPeer(int32_t index, bool link, int32_t destination) {
    // The request counters restart with each link, while the selected side and the pointed team
    // are left as they are; ResetBattleState sets those.
    peer_.index = index;
    peer_.link = link;
    peer_.flags = 0;
    peer_.name = "Bozo";
    peer_.transferOpen = false;
    peer_.pauseCode = 0;
    peer_.unacknowledgedTicks = 0;
    peer_.battleLoaded = 0;
    peer_.statePushes = 0;
    peer_.setupAnswers = 0;
    peer_.scenarioAnswers = 0;
    peer_.savedGameOffers = 0;
    FreeNetPeerCaches(index);
    peer_.selectedTeam = -1;
    peer_.destination = destination;
}

void NetSession::ClearNetPeerLink(int32_t index) {
    peer_.link = false;
    // Dropping the caches with the link keeps the next joiner from being compared with what an
    // earlier one was sent.
    FreeNetPeerCaches(index);
}

void NetSession::FreeNetPeerCaches(int32_t) {
    for (int side = 0; side < 2; ++side) {
        peer_.vehicleCaches[side].clear();
        peer_.teamCaches[side].clear();
        peer_.soldierCaches[side].clear();
    }
    peer_.weaponCache.clear();
    peer_.bundle.clear();
    peer_.bundleFill = 0;
}

// The roles read different evidence: the host its peer's battleLoaded, the joiner its own
// acknowledged_ flag.
bool NetSession::IsPeerNotReady() const {
    if (IsHost()) return peer_.battleLoaded == 0;
    if (IsJoiner()) return !acknowledged_;
    return false;
}

// ---- speed ----

namespace {
struct SpeedStep {
    int code;
    float factor;
    int note;
};
// Indexed directly by setting or code, so each row must stay at the position equal to its code,
// and the 0 to 2 range checks must follow the table's length.
constexpr SpeedStep kSpeedSteps[] = {{0, 1.0f, 2090}, {1, 2.0f, 2091}, {2, 4.0f, 2092}};
}  // namespace

float NetSession::GameSpeed() {
    if (!IsHost()) return speedFactor_;
    const int setting = E().GameSpeedSetting();
    if (setting < 0 || setting > 2) return announcedSpeed_;
    const SpeedStep& step = kSpeedSteps[setting];
    // Sends once per change: with factor 1.0 and setting 2, the factor becomes 4.0, code 2 goes
    // out and note 2092 appears; the next call finds them equal and only returns 4.0.
    if (speedFactor_ != step.factor) {
        speedFactor_ = step.factor;
        announcedSpeed_ = step.factor;
        SendGameSpeedCode(step.code);
        E().ChatNote(E().Text(step.note), 24);
    }
    return announcedSpeed_;
}

bool NetSession::SendGameSpeedCode(int32_t code) {
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_GAME_SPEED);
    w.Put(hm_game_speed::code, code);
    return SendToPeer(message, sizeof message);
}

void NetSession::ApplyGameSpeedCode(int32_t code) {
    if (code < 0 || code > 2) return;
    const SpeedStep& step = kSpeedSteps[code];
    // A repeated code stops here, so it adds no second chat note.
    if (speedFactor_ == step.factor) return;
    speedFactor_ = step.factor;
    E().ChatNote(E().Text(step.note), 24);
    E().GameSpeedChanged();
}

// ---- pause ----

void NetSession::SetPauseCode(int code, bool showAbortBanner) {
    if (!E().IsNetworkGame() || LinkStatus() != 4) return;
    // Codes 1 to 8 are bits to set, 9 to 254 are masks to keep, and 0 and 255 replace the whole
    // mask. With localPause_ at 1, code 4 gives 5, and code 251 (all bits but 4) brings it back to
    // 1.
    code &= 0xFF;
    if (code == 0 || code == 255) {
        localPause_ = static_cast<uint8_t>(code);
    } else if (code <= 8) {
        localPause_ |= static_cast<uint8_t>(code);
        // The pause command is held in both masks on both machines, so either player can lift it;
        // the other reasons stay with the machine that raised them.
        if (code == kPauseCommand) peerPause_ |= kPauseCommand;
    } else {
        localPause_ &= static_cast<uint8_t>(code);
        if (code == 254) peerPause_ &= 254;
    }
    if (showAbortBanner && code == 247 && IsJoiner()) E().ShowBanner("Aborting. Please Wait...");
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, IsHost() ? uint32_t{HM_PAUSE} : uint32_t{JM_PAUSE});
    w.Put(pause_message::code, code);
    SendToPeer(message, 8);
}

void NetSession::ApplyPeerPauseCode(int code) {
    if (!E().IsNetworkGame() || !E().IsBattlePhase() || LinkStatus() != 4 || !peerBegan_ || !localBegan_) return;
    switch (code) {
        case 1:
            // Tested before the bit is set, so a repeated pause command does not open the popup
            // again.
            if ((localPause_ & kPauseCommand) == 0) E().ShowPausePopup();
            localPause_ |= kPauseCommand;
            peerPause_ |= kPauseCommand;
            break;
        case 254:
            peerPause_ &= 254;
            localPause_ &= 254;
            // The clock waits for both masks, since either machine may still have a reason such as
            // an open dialog.
            if (peerPause_ == 0 && localPause_ == 0) E().StartBattleClock();
            E().ClosePausePopup();
            break;
        case 2:
        case 4:
        case 8:
            E().StopBattleClock();
            E().EndPointerMode();
            E().ShowBanner(E().Text(code == 4 ? 2016 : 19529));
            peerPause_ |= static_cast<uint8_t>(code);
            break;
        case 253:
        case 251:
        case 247:
            peerPause_ &= static_cast<uint8_t>(code);
            // With peerPause_ at 5, code 251 leaves 1: the banner goes, but the clock stays
            // stopped for the pause command. Any other remaining bit keeps the banner too.
            if (peerPause_ == 0) {
                E().HideBanner();
                E().StartBattleClock();
            } else if (peerPause_ == 1) {
                E().HideBanner();
            }
            break;
        case 0:
            peerPause_ = 0;
            break;
        default:
            break;
    }
}

// ---- version ----

std::string NetSession::VersionText() const {
    std::string text = kNetVersionText;
    text += E().OverrideFolder().substr(0, 7);
    return text;
}

void NetSession::SendVersion() {
    uint8_t message[60];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, IsHost() ? uint32_t{HM_VERSION} : uint32_t{JM_VERSION});
    w.PutText(version_message::text, VersionText().c_str());
    SendToPeer(message, 60);
}

void NetSession::OnPeerVersion(const uint8_t* message, size_t length) {
    const WireReader r(message, length);
    // Checked before versionReceived_ is set, so a message rejected here does not use up the one
    // accepted per link.
    if (!r.Covers(version_message::options)) return;
    // One version per link: a repeat (the check and its box mid-game) is
    // ignored until the next link-up clears the first.
    if (versionReceived_) return;
    versionReceived_ = true;
    peerVersion_ = r.Text(version_message::text);
    if (peerVersion_.size() > 31) peerVersion_.resize(31);
    std::array<uint32_t, kNetVersionOptionWords> options{};
    for (size_t i = 0; i < options.size(); ++i) options[i] = static_cast<uint32_t>(r.Get(version_message::options, i));
    CheckPeerOptions(options);
}

bool NetSession::CheckPeerVersion() {
    const std::string local = VersionText();
    if (::strcasecmp(local.c_str(), peerVersion_.c_str()) == 0) return true;
    // Ordered by role rather than by local and peer, so both machines show the two versions in the
    // same order.
    const std::string& hostText = IsHost() ? local : peerVersion_;
    const std::string& joinerText = IsHost() ? peerVersion_ : local;
    E().WarningBox(E().Text(19565, {hostText, joinerText}));
    return false;
}

void NetSession::CheckPeerOptions(const std::array<uint32_t, kNetVersionOptionWords>& options) {
    // No setting feeds the option words: this machine's are all 0.
    std::string text;
    // The heading is added at the first nonzero word and the closing text once at the end. Words 0
    // and 3 set give texts 2093, 2094, 2097 and 2100.
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i] == 0) continue;
        if (text.empty()) text = E().Text(2093);
        text += E().Text(2094 + static_cast<int>(i));
    }
    if (text.empty()) return;
    text += E().Text(2100);
    E().WarningBox(text);
}

void NetSession::ClearPeerVersion() {
    versionReceived_ = false;
    peerVersion_.clear();
}

// ---- small state ----

void NetSession::RememberPlacedCell(int x, int y, int mapWidthTiles) {
    if (x < 0 || y < 0) return;
    // Tiles are 64 units wide and numbered row by row, each split into 4 by 4 elements of 16. For
    // x 100, y 70 and a width of 10 tiles, the tile is 1 * 10 + 1 = 11 and the element 0 * 4 + 2 =
    // 2.
    placedTile_ = static_cast<uint16_t>((y / 64) * mapWidthTiles + x / 64);
    placedElement_ = static_cast<uint8_t>(((y % 64) / 16) * 4 + (x % 64) / 16);
}

void NetSession::StoreCampaignBattleSetup(const uint8_t* bytes, size_t size) {
    // Zeroed first so a short block leaves no bytes of an earlier one; a null block still counts
    // as received, as all zeros.
    battleSetup_.fill(0);
    if (bytes != nullptr) std::memcpy(battleSetup_.data(), bytes, std::min(size, battleSetup_.size()));
    battleSetupReceived_ = true;
}

void NetSession::SetReceivedTurnOrders(const uint8_t* block, size_t size) {
    // The block is always 1000 bytes: shorter input is padded with zeros, longer input is cut.
    turnOrders_.assign(1000, 0);
    if (block != nullptr) std::memcpy(turnOrders_.data(), block, std::min<size_t>(size, 1000));
    hasTurnOrders_ = true;
}

void NetSession::DropReceivedTurnOrders() {
    turnOrders_.clear();
    hasTurnOrders_ = false;
}

void NetSession::ResetBattleState() {
    acknowledged_ = false;
    peer_.battleLoaded = 0;
    peer_.statePushes = 0;
    // Assigned, not or-ed, so the pushed, began and keep-world bits of the last battle go. The
    // link, destination, pause masks and speed carry over.
    peer_.flags = kPeerReady;
    peer_.selectedSide = 255;
    peer_.selectedTeam = -1;
    peer_.pointedSide = 255;
    peer_.pointedTeam = -1;
    FreeNetPeerCaches(peer_.index);
    hostTransferState = 0;
    joinerTransferState = 0;
    joinerAwaitedTransfer = 0;
    localBegan_ = false;
    peerBegan_ = false;
    worldResetSent_ = false;
    lastPointedSide = 255;
    lastPointedTeam = -1;
    lastPointedClock = 0;
}
