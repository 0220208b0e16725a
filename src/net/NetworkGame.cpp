/*
 * Connects a two-machine game to the battle, the strategic map and the menus. Small adapter
 * classes hold a reference back to the game or its hooks and turn calls from the battle into
 * messages: the host sends state, the joiner sends requests. The methods further down run the
 * longer exchanges, which are game set-up, game start, the begin and end of a battle, and the
 * campaign steps between battles. Waiting loops there keep the pump running, because the handlers
 * installed in the constructor set the marks those loops test. A transport has to be attached
 * before the game counts as a network game, and battle events reach the adapters only after
 * InstallBattleHooks.
 */
#include "net/NetworkGame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/ai/orders/OrderNodes.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/MessageLog.h"
#include "battle/view/ViewHooks.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "strategic/CampaignTurn.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/StrategicScreen.h"
#include "battle/map/BattleMap.h"
#include "core/ResourceLibrary.h"
#include "rules/BattleFrameClock.h"
#include "sound/SoundThread.h"
#include "net/WireLayout.h"
#include "ui/PointerMode.h"

namespace {
// Used when the constructor is given no hooks, so the calls through hooks_ need no null test.
// Games built that way all share this one object.
NetworkGameHooks gHeadless;

// The option block of HM_GAME_SETUP (28 bytes at offset 12), field by field.
void PutOptions(uint8_t* p, const GameOptionBlock& o) {
    // The byte order is named explicitly, so the block reads the same on both machines whatever
    // their own order is.
    WireStore(p + 0, 4, WireOrder::Little, static_cast<uint32_t>(o.strength[0]));
    WireStore(p + 4, 4, WireOrder::Little, static_cast<uint32_t>(o.strength[1]));
    // The order of this array is part of the message layout: pair k lands at bytes 8 + 2k and 9 +
    // 2k, so seeEnemy takes 8 and 9 and initiative takes 16 and 17. GetOptions must list the pairs
    // in the same order.
    const uint8_t* pairs[] = {o.seeEnemy, o.fullInfo, o.obey, o.fear, o.initiative};
    for (int k = 0; k < 5; ++k) {
        p[8 + 2 * k] = pairs[k][0];
        p[9 + 2 * k] = pairs[k][1];
    }
    p[18] = o.endDeath;
    p[19] = o.endTimer;
    p[20] = o.endSuddenDeath;
    p[21] = o.endSuddenDeathWarn;
    p[22] = o.endMorale;
    p[23] = o.spare;
    WireStore(p + 24, 4, WireOrder::Little, static_cast<uint32_t>(o.timerValue));
}

// The reading counterpart of PutOptions. Both use the same fixed offsets, so a field moved in one
// has to move in the other.
GameOptionBlock GetOptions(const uint8_t* p) {
    GameOptionBlock o;
    // Strengths 0..4 and the flags 0 or 1, whatever the host wrote.
    const auto strength = [](uint32_t v) { return static_cast<int32_t>(static_cast<int32_t>(v) < 0 ? 0 : v > 4 ? 4 : v); };
    // The helper tests the sign first. 0xFFFFFFFF reads as -1 and becomes 0, where a plain
    // unsigned comparison would have made it 4; a value of 7 becomes 4.
    o.strength[0] = strength(static_cast<uint32_t>(WireLoad(p + 0, 4, WireOrder::Little)));
    o.strength[1] = strength(static_cast<uint32_t>(WireLoad(p + 4, 4, WireOrder::Little)));
    uint8_t* pairs[] = {o.seeEnemy, o.fullInfo, o.obey, o.fear, o.initiative};
    for (int k = 0; k < 5; ++k) {
        pairs[k][0] = p[8 + 2 * k];
        pairs[k][1] = p[9 + 2 * k];
    }
    o.endDeath = p[18] != 0 ? 1 : 0;
    o.endTimer = p[19] != 0 ? 1 : 0;
    o.endSuddenDeath = p[20] != 0 ? 1 : 0;
    o.endSuddenDeathWarn = p[21] != 0 ? 1 : 0;
    o.endMorale = p[22] != 0 ? 1 : 0;
    o.spare = p[23];
    const int32_t timer = static_cast<int32_t>(WireLoad(p + 24, 4, WireOrder::Little));
    // A negative timer counts as 0. No upper limit is applied here.
    o.timerValue = timer < 0 ? 0 : timer;
    return o;
}

// A plain base name of at most `limit` bytes from a fixed text field (empty
// when it is not one: a separator, "." or "..", nothing).
std::string PlainFieldName(const uint8_t* field, size_t width, size_t limit) {
    // The scan stops at the field's width, so a field filled to the last byte without a
    // terminating zero is still read within its bounds.
    size_t length = 0;
    while (length < width && field[length] != 0) ++length;
    const std::string name(reinterpret_cast<const char*>(field), length);
    // A name over the limit is refused and not cut, since a cut name would mean a different file.
    // Refusing the colon also keeps out drive-relative names such as "C:x".
    if (name.empty() || name.size() > limit || name == "." || name == ".." ||
        name.find_first_of("/\\:") != std::string::npos)
        return {};
    // The bytes are taken as unsigned: where plain char is signed, an accented letter would be
    // negative and would be refused along with the control characters.
    for (unsigned char c : name)
        if (c < 32) return {};
    return name;
}
}  // namespace

// An id with no string gives its number as text, so 19531 would show as "#19531" and the caller
// always gets something to display. Arguments after the second are ignored.
std::string NetworkGameHooks::Text(int id, const std::vector<std::string>& args) {
    if (!HasStringRef(id)) return "#" + std::to_string(id);
    // The session's texts take no argument, one text or two (the version
    // box names both games').
    if (args.empty()) return GetStringRef(id);
    if (args.size() == 1) return FormatStringRef(id, {FormatArg(args[0].c_str())});
    return FormatStringRef(id, {FormatArg(args[0].c_str()), FormatArg(args[1].c_str())});
}

// Folds the game kind and the flag into one code. Kind 2 gives 1 without the flag and 4 with it,
// while kind 3 gives 2 either way. A kind outside 1 to 3 gives -1, which callers have to check
// for.
int NetGameKindCode(int gameKind, bool fourthFlag) {
    switch (gameKind) {
        case 1: return fourthFlag ? 3 : 0;
        case 2: return fourthFlag ? 4 : 1;
        case 3: return 2;
        default: return -1;
    }
}

// Builds the message the peer would have sent on leaving, so its type is that of the other side: a
// host gets a joiner's control message and a joiner gets a host's. Code 14 is the one
// NetNotifyLeaving sends. Returns the 8 bytes written, or 0 with the buffer untouched when it is
// null or too small.
size_t NetSynthesizePeerLeft(bool host, uint8_t* buffer, size_t capacity) {
    if (buffer == nullptr || capacity < 8) return 0;
    std::memset(buffer, 0, 8);
    WireWriter w(buffer, 8);
    w.Put(kMessageTypeField, host ? static_cast<uint32_t>(JM_CONTROL) : static_cast<uint32_t>(HM_CONTROL));
    w.Put(control_message::code, 14);
    return 8;
}

// ---- HM_GAME_SETUP ----

inline constexpr size_t kGameSetupNameLimit = 64;

// The caller's buffer must hold the full table size for HM_GAME_SETUP, as nothing here can check
// it.
void WriteGameSetupMessage(const NetGameSetupValues& v, uint8_t* message) {
    const size_t size = HostMessageTable()[HM_GAME_SETUP].size;
    // Clearing everything first means that bytes no field covers go out as 0 and not as leftovers
    // from the caller's stack.
    std::memset(message, 0, size);
    WireWriter w(message, size);
    w.Put(kMessageTypeField, HM_GAME_SETUP);
    w.Put(hm_game_setup::hostSide, v.side);
    w.Put(hm_game_setup::gameKind, v.gameKind);
    w.Put(hm_game_setup::difficulty, v.difficulty);
    PutOptions(message + hm_game_setup::strengths.offset, v.options);
    w.Put(hm_game_setup::flag0, v.flags[0] != 0 ? 1 : 0);
    w.Put(hm_game_setup::flag1, v.flags[1] != 0 ? 1 : 0);
    w.Put(hm_game_setup::flag2, v.flags[2] != 0 ? 1 : 0);
    w.Put(hm_game_setup::flag3, v.flags[3] != 0 ? 1 : 0);
    // The copy is cut to the field's width less one byte and always ends in a zero. The reader has
    // its own limit of 64 characters and refuses a longer name.
    std::snprintf(reinterpret_cast<char*>(message + hm_game_setup::fileName.offset), hm_game_setup::fileName.width, "%s",
                  v.fileName.c_str());
    // The game-room record's name (its offset 260) is the file's.
    std::snprintf(reinterpret_cast<char*>(message + hm_game_setup::gameRoom.offset + 260), 64, "%s", v.fileName.c_str());
}

// Checks the whole message before storing anything, so a refused message leaves *v and
// *gameRoomName as they were. A new check belongs above the first store to keep that true.
bool ReadGameSetupMessage(const uint8_t* message, size_t length, NetGameSetupValues* v, std::string* gameRoomName) {
    const size_t size = HostMessageTable()[HM_GAME_SETUP].size;
    // A short message is refused before any field is read. A longer one is accepted and its extra
    // bytes are not looked at.
    if (length < size) return false;
    const WireReader r(message, length);
    const int64_t side = r.Get(hm_game_setup::hostSide);
    const int64_t kind = r.Get(hm_game_setup::gameKind);
    const int64_t difficulty = r.Get(hm_game_setup::difficulty);
    if (side > 1 || kind < 1 || kind > 3 || difficulty > kMaxNetDifficulty) return false;
    const std::string name = PlainFieldName(message + hm_game_setup::fileName.offset, hm_game_setup::fileName.width,
                                            kGameSetupNameLimit);
    // The file name must be usable, because the game start later depends on it. An unusable room
    // name, by contrast, only comes back empty and does not fail the message.
    if (name.empty()) return false;
    v->side = static_cast<int>(side);
    v->gameKind = static_cast<int>(kind);
    v->difficulty = static_cast<int>(difficulty);
    v->options = GetOptions(message + hm_game_setup::strengths.offset);
    v->flags[0] = r.Get(hm_game_setup::flag0) != 0 ? 1 : 0;
    v->flags[1] = r.Get(hm_game_setup::flag1) != 0 ? 1 : 0;
    v->flags[2] = r.Get(hm_game_setup::flag2) != 0 ? 1 : 0;
    v->flags[3] = r.Get(hm_game_setup::flag3) != 0 ? 1 : 0;
    v->fileName = name;
    if (gameRoomName != nullptr)
        *gameRoomName = PlainFieldName(message + hm_game_setup::gameRoom.offset + 260, 64, kGameSetupNameLimit);
    return true;
}

// ---- the pieces the game hands the battle ----

class NetworkGame::TransferEffects : public NetTransferEffects {
public:
    // Answers the file transfer's questions out of the game's hooks. It keeps a reference, so the
    // hooks must live at least as long as this object.
    explicit TransferEffects(NetworkGameHooks& hooks) : hooks_(hooks) {}
    std::string SetupFileName() override {
        NetGameSetupValues v;
        return hooks_.ReadGameSetup(&v) ? v.fileName : std::string();
    }
    bool SetupIsUserScenario() override { return hooks_.SetupIsUserScenario(); }
    std::string ScenarioFilePath() override { return hooks_.ScenarioFilePath(); }
    // The set-up is read afresh at each call, so the answer follows a set-up that changed in the
    // meantime. 0 means there is none, as real kinds run from 1 to 3.
    int SetupGameKind() override {
        NetGameSetupValues v;
        return hooks_.ReadGameSetup(&v) ? v.gameKind : 0;
    }
    void SetSetupPath(const std::string& path) override { hooks_.SetSavedGamePath(path); }
    std::string BannerText() override { return hooks_.BannerText(); }
    void ShowTransferProgress(int percent) override { hooks_.ShowTransferProgress(percent); }

private:
    NetworkGameHooks& hooks_;
};

// The record messages' effects: the battle's own forms, and the window's
// banner (HM_ACK hides it while a battle runs).
class NetworkGame::RecordEffects : public NetRecordEffects {
public:
    explicit RecordEffects(NetworkGameHooks& hooks) : hooks_(hooks) {}
    void HideBanner() override { hooks_.HideBanner(); }

private:
    NetworkGameHooks& hooks_;
};

// The host's pushes and images for the joiner-message handlers.
class NetworkGame::Replicator : public NetReplicationHooks {
public:
    // Gives the joiner-message handlers the few replication and transfer calls they need without
    // handing them the whole game.
    explicit Replicator(NetworkGame& game) : game_(game) {}
    void PushFullState() override { game_.Replication().PushFullState(); }
    void SendTeamChange(const BattleTeam& t) override { game_.Replication().SendTeamChange(t.side, t.id); }
    void SendPlacementRecords(const BattleTeam& t) override { game_.Replication().SendPlacementRecords(t.side, t.id); }
    void SendSideByComparison(int side) override {
        // A side other than 0 or 1 sends nothing, so neither the counts nor the sends below see a
        // bad index.
        if (side != 0 && side != 1) return;
        // The side's teams go out before its soldiers.
        for (int i = 0; i < TeamSlotCount(side); ++i) game_.Replication().SendTeamByComparison(side, i);
        for (int i = 0; i < SoldierCount(side); ++i) game_.Replication().SendSoldierByComparison(side, i, 255);
    }
    void SendSavedGame() override { game_.Transfer().SendSavedGame(); }
    void SendScenarioFile() override { game_.Transfer().SendScenarioFile(); }
    // The health is passed on as one byte, so it must lie in 0 to 255; 256 would arrive as 0. The
    // vehicle bits and the team flag below are narrowed the same way.
    void NoteSoldierHitSent(int side, int index, int health, int32_t displayState) override {
        game_.Replication().NoteSoldierHitSent(side, index, static_cast<uint8_t>(health), displayState);
    }
    void NoteVehicleHitSent(int side, int index, int bits) override {
        game_.Replication().NoteVehicleHitSent(side, index, static_cast<uint8_t>(bits));
    }
    void NoteTeamFlagSent(int side, int team, int flag) override {
        game_.Replication().NoteTeamFlagSent(side, team, static_cast<uint8_t>(flag));
    }

private:
    NetworkGame& game_;
};

// The battle session's network steps.
class NetworkGame::BattleHooks : public BattleNetHooks {
public:
    explicit BattleHooks(NetworkGame& game) : game_(game) {}
    // The role alone is not enough. Outside a network game this and IsNetworkJoiner both answer
    // false, so the steps guarded by them do nothing in single play.
    bool IsNetworkHost() override { return game_.IsHost() && game_.IsNetworkGame(); }
    bool IsNetworkJoiner() override { return game_.IsJoiner() && game_.IsNetworkGame(); }
    int Pump() override { return game_.Pump().PumpNetworkGame(); }
    void ReportLoadedBattle() override {
        NetSession& s = game_.Session();
        if (IsNetworkHost()) {
            // Both begin marks are cleared before the load is reported. NetBeginBattle starts the
            // clock when the peer's mark is set, so a mark left from the last battle would start
            // this one before the peer is ready.
            s.SetLocalBegan(false);
            s.SetPeerBegan(false);
            game_.Pump().SetSavedGameDone(false);
            game_.Services().NetBattleLoaded();
            s.SendGameSpeedCode(game_.GameSpeedSetting());
        } else if (IsNetworkJoiner()) {
            NetSendBattleLoaded(s);
        }
    }
    void WaitForSnapshot() override { game_.Pump().NetWaitForBattleSnapshot(); }
    void SendEndRequestState(int side, int state) override { NetSendEndRequestState(game_.Pump(), side, state); }
    void SendBattleEnded() override { NetSendBattleEnded(game_.Pump()); }
    void SendControlCode(int code) override { game_.Control().SendControl(code); }
    void FlushBundle() override { game_.Replication().FlushBundle(); }
    // The tracked teams go out against the battle clock as it stands at this moment.
    void ResendTrackedTeams() override { game_.Replication().SendTrackedTeams(CurrentBattleUnits().battle.clock); }
    void ResetLink() override { game_.NetResetLink(); }
    void ResetBattleSession() override { game_.NetResetBattleSession(); }
    void SyncBattleResult() override { game_.NetSyncBattleResult(); }
    void AfterBattleExchange() override { game_.AfterBattleExchange(); }
    void SendBridgePanelState(int32_t nextAttempt, bool active, bool success) override {
        NetSendCeasefire(game_.Pump(), nextAttempt, active, success);
    }
    void SendSupportFlags(int side) override { NetSendSupportAvailable(game_.Pump(), side); }
    // The role is tested first, so on a host or in single play nothing is sent and the answer is
    // false.
    bool RequestBridgeDemolition() override { return IsNetworkJoiner() && NetRequestCeasefire(game_.Session()); }
    // A battle's load starts with neither campaign data mark set: the data
    // of the battle before cannot answer this one's waits.
    void ClearSendMarks() override {
        game_.Session().SetCampaignSendReady(false);
        game_.Session().SetCampaignDataDone(false);
    }
    void SetAfterBattleMark(int mark) override { game_.Session().SetAfterBattleMark(mark); }

private:
    NetworkGame& game_;
};

// The units' network hooks.
class NetworkGame::UnitHooks : public UnitNetworkHooks {
public:
    explicit UnitHooks(NetworkGame& game) : game_(game) {}
    bool IsNetworkHost() override { return game_.IsHost() && game_.IsNetworkGame(); }
    bool IsNetworkJoiner() override { return game_.IsJoiner() && game_.IsNetworkGame(); }
    // This method hides the free function of the same name, so the leading :: is needed to reach
    // it. The same goes for the other calls below whose name matches their method.
    void NetSendTeamGraphicsRefresh(int side, int a, int b, int boarded) override {
        ::NetSendTeamGraphicsRefresh(game_.Pump(), side, a, b, boarded);
    }
    void NetSendVehicleIfLinked(const BattleTeam& team) override {
        game_.Replication().SendTeamVehicleFull(team.side, team.id);
    }
    void NetSendTeamFlag(const BattleTeam& team) override {
        if (IsNetworkHost())
            ::NetSendTeamFlag(game_.Pump(), team.side, team.id, team.lostVehicleFlag, game_.replicator_.get());
    }

private:
    NetworkGame& game_;
};

// The network's half of the events sink: it sends what the joiner must be
// told and passes every event on to the sink that was in force (the view's
// in the game, the null sink in the tools), so a headless host sends what a
// host with a window sends.
class NetworkGame::Events : public BattleEvents {
public:
    // The inner sink is called without a test, so it must not be null and must outlive this
    // object. Where a method sends a message, it does so before passing the event on.
    Events(NetworkGame& game, BattleEvents* inner) : game_(game), inner_(inner) {}
    // RemoveBattleHooks uses this to put the earlier sink back in force.
    BattleEvents* Inner() const { return inner_; }

    void NetSyncWeapon(const WeaponInstance& w) override {
        if (Host()) R().SendWeaponState(w.id);
        inner_->NetSyncWeapon(w);
    }
    void NetSyncTeam(const BattleTeam& t) override {
        if (Host()) R().SendTeamState(t.side, t.id);
        inner_->NetSyncTeam(t);
    }
    void NetSyncSoldier(const BattleSoldier& s) override {
        if (Host()) R().SendSoldierState(s.side, s.id);
        inner_->NetSyncSoldier(s);
    }
    void NetQueueTeamChange(const BattleTeam& t) override {
        if (Host()) R().SendTeamChange(t.side, t.id);
        inner_->NetQueueTeamChange(t);
    }
    void NetQueueTeamUpdate(const BattleTeam& t) override {
        if (Host()) R().SendTeamUpdate(t.side, t.id);
        inner_->NetQueueTeamUpdate(t);
    }
    void NetSyncTeamFull(const BattleTeam& t) override {
        if (Host()) R().SendTeamFull(t.side, t.id);
        inner_->NetSyncTeamFull(t);
    }
    // The joiner gets three messages in a fixed order: the team, then its members, then its
    // vehicle.
    void NetSyncTeamAndVehicle(const BattleTeam& t) override {
        if (Host()) {
            R().SendTeamChange(t.side, t.id);
            R().SendTeamMembers(t.side, t.id);
            R().SendTeamVehicleFull(t.side, t.id);
        }
        inner_->NetSyncTeamAndVehicle(t);
    }
    void NetSyncVehicle(const BattleVehicle& v) override {
        if (Host()) R().SendVehicleState(v.side, v.index);
        inner_->NetSyncVehicle(v);
    }
    // The joiner is sent the first two values; the third goes to the inner sink alone.
    void NetSyncVictoryLocation(int a, int b, int c) override {
        if (Host()) NetSendZoneOwner(game_.Pump(), a, b);
        inner_->NetSyncVictoryLocation(a, b, c);
    }
    // The clock value is for the inner sink. SendTick is given no time of its own.
    void NetSendTick(int32_t clock) override {
        if (Host()) game_.Pump().SendTick();
        inner_->NetSendTick(clock);
    }
    void NetReportEndTime(int32_t endTime) override {
        if (Host()) NetSendEndTime(game_.Pump(), endTime);
        inner_->NetReportEndTime(endTime);
    }
    void LogVehicleDamage(const BattleVehicle& v, int damage) override { inner_->LogVehicleDamage(v, damage); }
    // The damage sent is the vehicle's own field as it stands now, so the field has to be up to
    // date before this event is raised. The kind of hit stays on this machine.
    void NotifyVehicleState(const BattleVehicle& v, int mount, int effect, int hitKind) override {
        if (Host()) NetSendVehicleDamage(game_.Pump(), v, mount, v.damage, effect, game_.replicator_.get());
        inner_->NotifyVehicleState(v, mount, effect, hitKind);
    }
    // Only the fire's number is sent; the position is used by the inner sink alone.
    void NotifyFireEffect(int fire, int x, int y) override {
        if (Host()) NetSendFireEffect(game_.Pump(), fire);
        inner_->NotifyFireEffect(fire, x, y);
    }
    // Passed on without a message, like the vehicle damage log, the battle log, the tile marker,
    // sector mark, sound, voice and frame events. A change that the joiner must see needs a send
    // of its own.
    void ShowMapDamage(const MapDamageSlot& copy, int impactKind, bool marksOnly) override {
        inner_->ShowMapDamage(copy, impactKind, marksOnly);
    }
    void NotifySoldierActionChanged(const BattleSoldier& s, int32_t clock, int slot) override {
        if (Host()) R().SendSoldierActionChange(s.id, s.side, slot);
        inner_->NotifySoldierActionChanged(s, clock, slot);
    }
    void ShowSoldierCasualty(const BattleSoldier& s, int previousHealth, int32_t clock, int notice) override {
        if (Host()) NetSendSoldierAnim(game_.Pump(), s, previousHealth, clock, notice, game_.replicator_.get());
        inner_->ShowSoldierCasualty(s, previousHealth, clock, notice);
    }
    void RedrawTileMarker(int tile) override { inner_->RedrawTileMarker(tile); }
    void PlaySoundAtTileElement(int tile, int element) override { inner_->PlaySoundAtTileElement(tile, element); }
    void PlaySoundAtElement(int sound, int tile, int element) override { inner_->PlaySoundAtElement(sound, tile, element); }
    void NotifySectorMark(int cell, int value) override { inner_->NotifySectorMark(cell, value); }
    void YieldBattleFrame() override { inner_->YieldBattleFrame(); }
    // The host's log shows the radio of its own teams; the joiner's teams'
    // radio, and a surrendered host team's with the surrender note in front,
    // goes to the joiner's log as the team's name and the text.
    void RadioMessage(const BattleTeam& t, const BattleText& text, int kind, int cue) override {
        if (Host()) RelayRadioMessage(t, text, kind);
        inner_->RadioMessage(t, text, kind, cue);
    }
    void BattleLogMessage(const BattleTeam& t, const BattleText& text, int kind) override {
        inner_->BattleLogMessage(t, text, kind);
    }
    void PlayVoiceSample(const BattleTeam& t, int cue, int sample) override { inner_->PlayVoiceSample(t, cue, sample); }

private:
    // Asked again at every event and not stored, so once the network game ends this sink turns
    // into a plain pass-through.
    bool Host() { return game_.IsHost() && game_.IsNetworkGame(); }
    NetReplication& R() { return game_.Replication(); }
    void RelayRadioMessage(const BattleTeam& t, const BattleText& text, int kind) {
        const bool local = t.side == CurrentBattleUnits().battle.localSide;
        const bool surrendered = t.status == kTeamSurrendered;
        // With local side 0, a side 0 team in good order stops here and a surrendered one goes on
        // to get the prefix. A side 1 team goes on without the prefix, surrendered or not.
        if (local && !surrendered) return;
        std::string message = FormatBattleText(text);
        if (local && HasStringRef(kSurrenderedPrefixString)) message = GetStringRef(kSurrenderedPrefixString) + message;
        // The display name is a fixed array that may be full to its last byte, so the length is
        // bounded by its size and not left to a terminating zero.
        const std::string name(t.displayName, strnlen(t.displayName, sizeof t.displayName));
        NetSendLogMessage(game_.Pump(), t.side, t.id, name.c_str(), message.c_str(), kind);
    }
    NetworkGame& game_;
    BattleEvents* inner_;
};

// The order nodes' relays in front of the services in force.
class NetworkGame::NodeRelays : public OrderNodeServices {
public:
    // Unlike the events sink, the network calls end here and are not handed to the inner services.
    // Only the pointing, targeting, sound and log calls are passed through.
    NodeRelays(NetworkGame& game, OrderNodeServices* inner) : game_(game), inner_(inner) {}
    OrderNodeServices* Inner() const { return inner_; }
    BattleTeam* GetPointedTeam() override { return inner_->GetPointedTeam(); }
    OrderNode* GetTargetedOrder() override { return inner_->GetTargetedOrder(); }
    void PlaySoundEffect(char sound) override { inner_->PlaySoundEffect(sound); }
    void AddTeamLogMessage(int side, int teamId, int stringId, const std::string* orderName, int style) override {
        inner_->AddTeamLogMessage(side, teamId, stringId, orderName, style);
    }
    void NetRelayOrderNode(const OrderNode& node) override {
        if (Host()) game_.Services().Records().SendOrderNode(node);
    }
    // The last argument is true while the battle phase is not on, so the host can tell an order
    // given before the battle from one given in it.
    void NetRelayOrderNodeToHost(const OrderNode& node) override {
        if (Joiner()) ::NetRelayOrderNodeToHost(game_.Session(), node, !game_.IsBattlePhase());
    }
    // A node without a team has no side or id to name in the message, so it is left out.
    void NetSendOrderNodeEvent(const OrderNode& node, int event) override {
        if (Host() && node.team != nullptr) ::NetSendOrderNodeEvent(game_.Pump(), node.team->side, node.team->id, event);
    }
    // This method takes the team before the side, but the free function wants the side first. All
    // of these are plain ints, so a mix-up would compile without a word.
    void NetSendOrderOutcome(int teamId, int side, int type, int code, int autoFlag) override {
        if (Host()) ::NetSendOrderOutcome(game_.Pump(), side, teamId, type, code, autoFlag);
    }
    void NetSendTeamChange(const BattleTeam& t) override {
        if (Host()) game_.Replication().SendTeamChange(t.side, t.id);
    }
    void NetSendVehicleState(const BattleTeam& t) override {
        if (Host()) game_.Replication().SendTeamVehicleFull(t.side, t.id);
    }
    void NetRequestBoardOrDismount(int teamId, int otherTeamId) override {
        if (Joiner()) ::NetRequestBoardOrDismount(game_.Session(), LocalSide(), teamId, otherTeamId);
    }
    // The team handed in is const, so the one to work on is looked up again by side and id. A team
    // that is not found, or a point off the map, leaves everything as it was.
    void NetPreviewTeamPlacement(const BattleTeam& t, int x, int y) override {
        if (!Joiner()) return;
        int tile = 0, element = 0;
        if (!PointToCell(x, y, &tile, &element)) return;
        if (BattleTeam* team = FindTeam(t.side, t.id)) ::NetPreviewTeamPlacement(*team, tile, element);
    }
    void NetSendTeamPlacement(const BattleTeam& t, int x, int y) override {
        // The host's own drop has moved the team already: the joiner gets
        // the team, its vehicle and its men by the deployment rule, then
        // HM_TEAM_PLACED, as after the host's facing drag.
        if (Host()) return game_.Replication().SendTeamPlacement(t.side, t.id);
        // The joiner does not move the team itself: it asks the host with the cell under the
        // point. In single play both role tests fail and nothing happens.
        if (!Joiner()) return;
        int tile = 0, element = 0;
        if (PointToCell(x, y, &tile, &element)) ::NetSendTeamPlacement(game_.Session(), t.side, t.id, tile, element);
    }

private:
    bool Host() { return game_.IsHost() && game_.IsNetworkGame(); }
    bool Joiner() { return game_.IsJoiner() && game_.IsNetworkGame(); }
    static int LocalSide() { return CurrentBattleUnits().battle.localSide; }
    // The joiner's point as the placed cell (the session's formula).
    bool PointToCell(int x, int y, int* tile, int* element) {
        const int width = CurrentBattleMap().width;
        // Without a map the width is not usable, and a negative point lies outside it. The outputs
        // are then left alone, so callers must look at the result before using them.
        if (width <= 0 || x < 0 || y < 0) return false;
        // The session keeps just the last cell it was given, so the tile and element have to be
        // read straight after this call.
        game_.Session().RememberPlacedCell(x, y, width);
        *tile = game_.Session().PlacedCellTile();
        *element = game_.Session().PlacedCellElement();
        return true;
    }
    NetworkGame& game_;
    OrderNodeServices* inner_;
};

// The battle view's network steps.
class NetworkGame::ViewHooks : public ViewNetHooks {
public:
    explicit ViewHooks(NetworkGame& game) : game_(game) {}
    // In this class too the host tells and the joiner asks. The view can call a method without
    // knowing its role, since the wrong role simply sends nothing.
    void SendFlyingObjectLaunch(int32_t x, int32_t y, double heading, int32_t length) override {
        if (Host()) NetSendFlyingObject(game_.Pump(), x, y, heading, length);
    }
    void SendSelectedTeam(int side, int team) override {
        if (Joiner()) NetSendSelectedTeam(game_.Session(), game_.IsBattlePhase(), side, team);
    }
    void BeginBattle() override { game_.NetBeginBattle(); }
    void SendChatLine(const char* text, int colour) override { game_.SendChatLine(text, colour); }
    void SendPointedTeam(int side, int team) override {
        if (Joiner())
            NetSendPointedTeam(game_.Session(), game_.IsBattlePhase(), CurrentBattleUnits().battle.clock, side, team);
    }
    // Shares the message used for boarding. -1 stands in the place of the first team's id, so just
    // the one team is named.
    void RequestDismount(int side, int team) override {
        if (Joiner()) NetRequestBoardOrDismount(game_.Session(), side, -1, team);
    }
    void RequestTeamFacing(int side, int team, int direction) override {
        if (Joiner()) NetRequestTeamFacing(game_.Session(), side, team, direction);
    }
    // The point is not needed: the host sends the team as it now stands, after the move.
    void SendTeamPlacement(int side, int team, int, int) override {
        if (Host()) game_.Replication().SendTeamPlacement(side, team);
    }
    // One air strike has two entries, this one for the host, which announces it, and
    // RequestAirStrike for the joiner, which asks for it. The leading argument is not sent by
    // either.
    void SendAirStrike(int, int32_t x, int32_t y, int heading) override {
        if (Host()) NetSendAirStrike(game_.Pump(), x, y, heading);
    }
    void RequestAirStrike(int, int32_t x, int32_t y, int heading) override {
        if (Joiner()) NetRequestAirStrike(game_.Session(), x, y, heading);
    }
    void RequestMortarBarrage(int, int32_t x, int32_t y) override {
        if (Joiner()) NetRequestMortarBarrage(game_.Session(), x, y);
    }
    void RequestArtilleryBarrage(int, int32_t x, int32_t y) override {
        if (Joiner()) NetRequestArtilleryBarrage(game_.Session(), x, y);
    }
    // Outside a network game the answer is 0, so pause reasons left in the session cannot hold up
    // a single-play battle.
    int PauseReasons() override { return game_.IsNetworkGame() ? game_.Session().LocalPauseMask() : 0; }
    // A joiner draws outlines, bars and an enemy's fire as the host's
    // records say: the colours it computed with this machine's settings and
    // whether the team is known.
    bool JoinerOutlineColour(int side, int soldier, uint16_t* colour) override {
        // Until the host has sent one, the soldier's own colour.
        const SoldierExtras* x = Joiner() ? game_.Services().Records().Extras().Soldier(side, soldier) : nullptr;
        // False tells the view to work out the colour itself and leaves *colour unset. A host or a
        // single player ends here each time, because the record pointer is then null.
        if (x == nullptr || !x->colourSent) return false;
        *colour = x->colour;
        return true;
    }
    // Bar colours carry no mark of having been sent, unlike the outlines, so the value is used as
    // soon as the team has a record.
    bool JoinerBarColour(int side, int team, int* colour) override {
        const TeamExtras* x = Joiner() ? game_.Services().Records().Extras().Team(side, team) : nullptr;
        if (x == nullptr) return false;
        *colour = x->barColour;
        return true;
    }
    bool JoinerTeamVisible(int side, int team, bool* visible) override {
        const TeamExtras* x = Joiner() ? game_.Services().Records().Extras().Team(side, team) : nullptr;
        // Without a record *visible is not written, so the caller must not read it after a false.
        if (x == nullptr) return false;
        *visible = x->known != 0;
        return true;
    }

private:
    bool Host() { return game_.IsHost() && game_.IsNetworkGame(); }
    bool Joiner() { return game_.IsJoiner() && game_.IsNetworkGame(); }
    NetworkGame& game_;
};

// ---- the game ----

NetworkGame::NetworkGame(NetworkGameHooks* hooks, TransferFolders folders)
    : hooks_(hooks != nullptr ? hooks : &gHeadless),
      transferEffects_(std::make_unique<TransferEffects>(*hooks_)),
      recordEffects_(std::make_unique<RecordEffects>(*hooks_)),
      session_(this),
      pump_(session_, this),
      services_(pump_, std::move(folders), recordEffects_.get(), transferEffects_.get()),
      replicator_(std::make_unique<Replicator>(*this)),
      joinerMessages_(pump_, hooks_, replicator_.get()),
      hostEvents_(pump_, hooks_),
      control_(pump_, hooks_),
      campaign_(control_, services_.Records()),
      battleHooks_(std::make_unique<BattleHooks>(*this)),
      unitHooks_(std::make_unique<UnitHooks>(*this)),
      viewHooks_(std::make_unique<ViewHooks>(*this)) {
    // Members are built in the order the class declares them, whatever the list above says.
    // services_ takes pump_ and raw pointers from both effects objects, and joinerMessages_ takes
    // one from replicator_, so those must be declared earlier.
    session_.Init();
    // Comes last because the handlers refer to this object and its parts, which all have to exist
    // by then.
    InstallHandlers();
}

NetworkGame::~NetworkGame() {
    // The hooks go first: the battle, view and order code hold raw pointers to adapters owned
    // here, and those are destroyed when this destructor ends.
    RemoveBattleHooks();
    if (transport_) transport_->Shutdown();
}

NetReplicationHooks& NetworkGame::ReplicationHooks() { return *replicator_; }

void NetworkGame::InstallHandlers() {
    InstallRecordServices(pump_, services_);
    joinerMessages_.Install();
    hostEvents_.Install();
    campaign_.InstallHandlers(pump_);
    // The one message handled by this class itself, since it touches the hooks, the game state and
    // the control messages together. The lambda keeps a bare pointer to the game.
    pump_.SetHostHandler(HM_GAME_SETUP, [this](const uint8_t* m, size_t n) { OnGameSetup(m, n); });
}

// Takes ownership of the transport and lends the session a raw pointer. Replacing an earlier
// transport destroys it in the first statement, so the session must be given the new pointer
// before anything uses it again.
void NetworkGame::Attach(std::unique_ptr<GameTransport> transport, bool host) {
    transport_ = std::move(transport);
    host_ = host;
    session_.SetTransport(transport_.get());
    session_.SetHost(host);
}

// A transport alone does not make a network game; the hooks must agree. With no transport the
// hooks are not asked.
bool NetworkGame::IsNetworkGame() { return transport_ != nullptr && hooks_->IsNetworkGame(); }
bool NetworkGame::IsBattlePhase() { return CurrentBattleUnits().battle.battlePhase; }
// The leading :: matters in these forwarding methods. Without it StartBattleClock would call
// itself without end.
void NetworkGame::StartBattleClock() { ::StartBattleClock(); }
void NetworkGame::StopBattleClock() { ::StopBattleClock(); }
void NetworkGame::EndPointerMode() { ::EndPointerMode(); }
void NetworkGame::GameSpeedChanged() {
    // There may be no frame clock to update, in which case the new speed changes nothing here.
    if (BattleFrameClock* clock = GetBattleFrameClock()) clock->UpdateInterval();
}
bool NetworkGame::HasPeerEndedBattle() { return ::HasPeerEndedBattle(); }
void NetworkGame::SetPeerEndedBattle() { ::SetPeerEndedBattle(true); }
void NetworkGame::RunBattleFrame() { BattleView().RunBattleFrame(); }
bool NetworkGame::IsInBattle() { return ::IsInBattle(); }
bool NetworkGame::IsBattleClockRunning() { return ::IsBattleClockRunning(); }
int32_t NetworkGame::BattleClock() { return CurrentBattleUnits().battle.clock; }
void NetworkGame::SetBattleClock(int32_t clock) { CurrentBattleUnits().battle.clock = clock; }
// The signed baselines travel as unsigned 16-bit values and SetMoraleValues turns them back, so -3
// goes out as 65533 and comes back as -3.
std::array<uint16_t, 2> NetworkGame::MoraleValues() {
    const auto& sides = CurrentBattleUnits().sides;
    return {static_cast<uint16_t>(sides[0].moraleBaseline), static_cast<uint16_t>(sides[1].moraleBaseline)};
}
void NetworkGame::SetMoraleValues(uint16_t side0, uint16_t side1) {
    auto& sides = CurrentBattleUnits().sides;
    sides[0].moraleBaseline = static_cast<int16_t>(side0);
    sides[1].moraleBaseline = static_cast<int16_t>(side1);
}
// Without a game state the status is 0, the same value NetSyncBattleResult uses for a result that
// has not come yet.
int NetworkGame::BattleStatus() {
    const GameState* gs = GameStateHolder::Current();
    return gs != nullptr ? gs->battleStatus : 0;
}
int32_t NetworkGame::BattleResult() {
    const GameState* gs = GameStateHolder::Current();
    return gs != nullptr ? gs->battleResult : 0;
}

void NetworkGame::NetGameLinkUp() {
    if (transport_ == nullptr) return;
    pump_.NetGameLinkUp(transport_->OpponentId());
}

// Only a host with a linked peer can send, and only while the hooks have a set-up to give.
// Otherwise the answer is false and nothing goes out.
bool NetworkGame::NetSendGameSetup() {
    if (!host_ || !session_.Peer().link) return false;
    NetGameSetupValues values;
    if (!hooks_->ReadGameSetup(&values)) return false;
    // This size must match the table's entry for HM_GAME_SETUP: the writer clears and fills by the
    // table, while the send below goes by the array.
    uint8_t message[944];
    WriteGameSetupMessage(values, message);
    // The room record is filled in after the message is written, because the writer clears the
    // whole buffer first and would wipe it.
    hooks_->WriteGameRoomRecord(message + hm_game_setup::gameRoom.offset);
    return session_.SendToPeer(message, sizeof message);
}

// Runs on the joiner when the host's set-up arrives. The set-up is checked, stored and answered; a
// refused one gets no answer at all. During a battle the answer is code 3 followed by 4, otherwise
// 4 alone.
void NetworkGame::OnGameSetup(const uint8_t* m, size_t n) {
    NetGameSetupValues values;
    std::string roomName;
    if (!ReadGameSetupMessage(m, n, &values, &roomName)) {
        std::fprintf(stderr, "network: a game set-up with values out of range was ignored\n");
        return;
    }
    // A game under way on its screens is never replaced: a new game state
    // would free what they show. The battle keeps the host's answer below.
    if (!::IsInBattle() && IsNetworkGameScreen(hooks_->ScreenMode())) {
        std::fprintf(stderr, "network: a game set-up during the game was ignored\n");
        return;
    }
    // Stored before the new game state is made, so that the parameters exported into that state
    // can follow this set-up and not the one before.
    hooks_->StoreGameSetup(values);
    // A set-up that comes while a battle runs (the host's answer to a
    // joiner that linked again) leaves the running battle's game state alone.
    if (!::IsInBattle()) {
        GameStateHolder::CreateNew();
        if (GameState* gs = GameStateHolder::Current()) hooks_->ExportParams(&gs->campaign.params);
    } else {
        control_.NetSendJoinerControl(3);
    }
    hooks_->OnGameRoomInfo(m + hm_game_setup::gameRoom.offset, hm_game_setup::gameRoom.width);
    control_.NetSendJoinerControl(4);
    hooks_->LobbySetupReceived();
}

// The joiner is told before the host begins its own load and save, so it can start its side
// without waiting for them. The result is that of the host's own start.
bool NetworkGame::NetSendStartGame() {
    if (!host_) return false;
    hooks_->ResetBeginFlags();
    control_.NetSendStartGame();
    return NetStartGame();
}

// Both machines run this, each on its own branch: the host loads or creates the game and saves it,
// the joiner fetches that save and loads it. The first step that fails returns false, with
// gameStarted_ still false and the menus not yet left.
bool NetworkGame::NetStartGame() {
    gameStarted_ = false;
    GameStateHolder::CreateNew();
    pump_.ClearSavedGameDone();
    hooks_->ResetBeginFlags();
    hooks_->ResetLobbyRoomPanel();
    NetGameSetupValues setup;
    if (!hooks_->ReadGameSetup(&setup)) return false;
    if (PlainBaseName(setup.fileName).empty()) return false;
    // The network game lives under a private name in Temp: a saved game of
    // the player's of the same name is never written over or removed.
    const std::string savedPath = services_.Transfer().HostGamePath();
    StrategicMap* map = GetStrategicMap();
    if (host_) {
        session_.OfferSavedGame();  // the joiner asks for it next
        // The parameters flow in opposite directions. A saved game brings its own, which are
        // imported into the hooks; a new game is made from those the hooks export.
        if (hooks_->LoadsSavedGame()) {
            if (LoadGameIntoHolder(hooks_->SetupFilePath().c_str(), true) != 1) return false;
            if (GameState* gs = GameStateHolder::Current()) hooks_->ImportParams(gs->campaign.params);
        } else {
            GameParams params;
            hooks_->ExportParams(&params);
            if (StartNewGameIntoHolder(hooks_->SetupFilePath().c_str(), setup.gameKind, &params) != 1) return false;
            if (map != nullptr && !map->NewCampaign(GameStateHolder::Current())) return false;
        }
        // The save is what the joiner receives, so it is written only after the game is complete.
        // Its path is kept because NetContinueCampaign loads from it after a battle.
        if (SaveGame(GameStateHolder::Current(), savedPath.c_str()) != 1) return false;
        hooks_->SetSavedGamePath(savedPath);
        // The joiner loads this game next: it draws from this table after.
        if (setup.gameKind != 1) pump_.NetSendSharedRandomTable();
    } else {
        if (!pump_.NetRequestScenarioFile()) return false;
        // The request does not return the path, so it is taken from the transfer, which remembers
        // where it wrote the last file.
        const std::string received = services_.Transfer().LastDestination();
        if (received.empty() || LoadGameIntoHolder(received.c_str(), true) != 1) return false;
        GameState* gs = GameStateHolder::Current();
        if (gs == nullptr) return false;
        if (gs->scenario.header.kind == 1 && map != nullptr) map->NewCampaign(gs);
        // The battle map named in the host's save is forgotten, for the reason given in
        // NetContinueCampaign: this machine takes the host's own record of the battle.
        if (map != nullptr) map->ClearCurrentBattleMap();
        // The host's parameters with this machine's side.
        GameParams params = gs->campaign.params;
        // The export overwrites the copy, and just two fields are taken back from it. If the
        // host's save says side 0 and this machine plays side 1, the game keeps the host's options
        // with localSide 1. The import then gives that mixture to the hooks.
        hooks_->ExportParams(&params);
        gs->campaign.params.localSide = params.localSide;
        gs->campaign.params.network = params.network;
        hooks_->ImportParams(gs->campaign.params);
        // A game of kind 1 has been read into memory and its file can go. The other kinds are
        // saved again, so that the file holds this machine's side and network values for a later
        // load.
        if (setup.gameKind == 1) {
            std::remove(received.c_str());
        } else {
            pump_.ApplyReceivedSharedRandomTable();
            if (SaveGame(gs, received.c_str()) != 1) return false;
        }
        hooks_->SetSavedGamePath(received);
    }
    hooks_->LeaveMenusForGame();
    gameStarted_ = true;
    // A game of kind 1 has no campaign turn to begin, and it goes to screen 18. The others begin
    // their turn before screen 17 comes up, the same screen NetContinueCampaign ends on.
    if (setup.gameKind != 1 && map != nullptr) map->BeginTurn();
    hooks_->SwitchScreen(setup.gameKind == 1 ? 18 : 17);
    return true;
}

// Says whether the battle may go on to its beginning. Single play passes at once; the joiner
// clears its tracked teams, and the host waits for the peer's signal. A wait that fails leaves the
// peer unmarked.
bool NetworkGame::GoToBeginBattle() {
    if (!IsNetworkGame()) return true;
    if (!host_) return NetClearTrackedTeams(session_);
    if (!pump_.WaitForPeerSignal()) return false;
    session_.MarkPeerReady();
    return true;
}

// Marks this machine as begun, tells the peer, and starts the clock if nothing has to be waited
// for. Whichever machine begins first shows the banner and leaves its clock alone.
void NetworkGame::NetBeginBattle() {
    NetSession& s = session_;
    s.SetLocalBegan(true);
    if (!host_) {
        control_.NetSendJoinerControl(2);
    } else if (IsNetworkGame()) {
        control_.NetSendHostBegan();
    }
    // Status 4 is the game link being up, the value the other link tests in these methods use as
    // well.
    if (s.LinkStatus() == 4) {
        s.SetPauseCode(0, false);
    }
    // Three outcomes: both have begun over a live link, so the pause masks are set and the clock
    // starts; the peer has not begun, so only the banner shows; anything else, such as single
    // play, starts the clock directly.
    if (IsNetworkGame() && IsBattlePhase() && s.LinkStatus() == 4 && s.PeerBegan()) {
        // This machine's own pause reasons are kept and the other mask is set to 0 before the
        // clock runs.
        s.SetPauseMasks(s.LocalPauseMask(), 0);
        ::StartBattleClock();
    } else if (IsNetworkGame() && !s.PeerBegan()) {
        ShowBanner(Text(19531));
    } else {
        ::StartBattleClock();
    }
    // The joiner runs no start events: the fortification side's list is
    // made here, as the host's first battle tick makes it.
    if (!host_ && IsNetworkGame()) SetUpBattleFortifications(GameStateHolder::Current());
    PostSoundThreadMessage(kSoundMsgBattleBegins);
    // Forgets the last battle's result, so that NetSyncBattleResult asks the host again when this
    // battle ends.
    s.SetResultReceived(false);
}

// Makes both machines agree on the battle's status. The host brings both sides' average morale up
// to date and sends; the joiner asks and waits. Returns 0 in single play, without a game state, or
// when the wait was given up.
int NetworkGame::NetSyncBattleResult() {
    GameState* gs = GameStateHolder::Current();
    if (!IsNetworkGame() || gs == nullptr) return 0;
    if (host_) {
        UpdateSideAverageMorale(0);
        UpdateSideAverageMorale(1);
        NetSendBattleStatus(pump_);
        NetSendStartMorale(pump_);
        return gs->battleStatus;
    }
    // The host is asked once per battle. Later calls return the status already stored.
    if (!session_.ResultReceived()) {
        // 0 means not arrived yet, so it is set before asking. The loop ends when a handler run by
        // DispatchHostMessages writes another value here.
        gs->battleStatus = 0;
        control_.NetSendJoinerControl(9);
        while (gs->battleStatus == 0) {
            // Giving up drops the link and returns without the received mark, unlike a link that
            // is lost below, which ends the wait with the mark set and status 0.
            if (IsEscapeDown() || ::HasPeerEndedBattle()) {
                pump_.NetDropGameLink();
                return 0;
            }
            pump_.DispatchHostMessages();
            // Tested again straight after the dispatch, so an answer that has just come does not
            // cost another wait round.
            if (gs->battleStatus != 0) break;
            if (transport_ == nullptr || !transport_->IsGameLinkUp()) break;
            transport_->WaitForGameData(NetPump::kWaitRoundMs);
        }
        session_.SetResultReceived(true);
    }
    return gs->battleStatus;
}

void NetworkGame::NetResetBattleSession() {
    // The replicated state at the start of teardown: the host's images before
    // the reset frees them; the joiner's records before its own conclusion
    // writes to them. The host builds no record message after its reset and
    // the joiner's battle ends on the host's final status, which comes after
    // it: both hold the same battle.
    if (IsNetworkGame() && ::IsInBattle() && (!host_ || (session_.Peer().link && Replication().HasSoldierCache()))) {
        // The hash is replaced only when the condition above holds. Otherwise the value from the
        // last battle that was hashed stays in place.
        lastHash_ = Replication().ReplicatedStateHash();
        hasHash_ = true;
    }
    session_.ResetBattleState();
    // A transfer still streaming or half received ends with the battle.
    Transfer().Reset();
}

// Clears the link of the present peer only; the transport itself stays attached.
void NetworkGame::NetResetLink() {
    session_.ClearNetPeerLink(session_.Peer().index);
    session_.SetLastLinkStatus(1);
}

void NetworkGame::LeaveNetworkGame() { pump_.LeaveNetworkGame(); }

bool NetworkGame::SendChatLine(const char* text, int colour) {
    if (!IsNetworkGame()) return false;
    return control_.SendChatLine(text, colour);
}

void NetworkGame::InstallBattleHooks() {
    // A second install would take this game's own sink as the inner one and then destroy it by
    // assigning the new one, leaving events passed to a dead object.
    if (hooksInstalled_) return;
    // Picks up the sink in force at this moment, so the view's sink has to be installed earlier to
    // go on receiving events. The node services in the next step are wrapped the same way.
    events_ = std::make_unique<Events>(*this, &::Events());
    nodeRelays_ = std::make_unique<NodeRelays>(*this, &NodeServices());
    InstallBattleNetHooks(battleHooks_.get());
    UnitHookSet units;
    units.network = unitHooks_.get();
    units.events = events_.get();
    InstallUnitHooks(units);
    InstallOrderNodeServices(nodeRelays_.get());
    InstallViewNetHooks(viewHooks_.get());
    hooksInstalled_ = true;
}

// Puts back what was in force before InstallBattleHooks. The wrappers are not destroyed here; they
// stay until the next install or the end of the game object.
void NetworkGame::RemoveBattleHooks() {
    if (!hooksInstalled_) return;
    InstallBattleNetHooks(nullptr);
    // Static because the unit code keeps the pointer after this method returns. A local object
    // would be gone by then.
    static UnitNetworkHooks least;
    UnitHookSet units;
    units.network = &least;
    units.events = events_->Inner();
    InstallUnitHooks(units);
    InstallOrderNodeServices(nodeRelays_->Inner());
    InstallViewNetHooks(nullptr);
    hooksInstalled_ = false;
}

// ---- the network campaign ----

bool NetworkGame::SaveGameToSetupPath() {
    GameState* gs = GameStateHolder::Current();
    const std::string path = hooks_->SavedGamePath();
    // Needs both a game and a path; without either nothing is written and the answer is false.
    return gs != nullptr && !path.empty() && SaveGame(gs, path.c_str()) == 1;
}

bool NetworkGame::LoadReceivedGame() {
    // The host's game with this machine's side written into it.
    const std::string path = Transfer().LastDestination();
    if (path.empty()) return false;
    // The side is written into the file before the load. Done after it, the game in memory would
    // still play the host's side.
    RewriteSaveGameSide(path.c_str(), static_cast<int8_t>(control_.LocalSide()));
    if (LoadGameIntoHolder(path.c_str(), true) != 1) return false;
    // The path is remembered only once the load has worked, so a bad file does not replace the
    // last good one.
    hooks_->SetSavedGamePath(path);
    return true;
}

bool NetworkGame::ReadSharedRandomTable(SharedRandomTable& table) {
    const StrategicMap* map = GetStrategicMap();
    const GameState* gs = GameStateHolder::Current();
    // Only a campaign's map has a table to share.
    if (map == nullptr || gs == nullptr || gs->scenario.header.kind == 1) return false;
    std::copy(map->SharedRandomTable(), map->SharedRandomTable() + kSharedRandomNumbers, table.numbers.begin());
    // The position goes along with the numbers. The same table read from another place would give
    // the two machines different draws.
    table.readIndex = map->SharedRandomIndex();
    return true;
}

void NetworkGame::SetSharedRandomTable(const SharedRandomTable& table) {
    StrategicMap* map = GetStrategicMap();
    // Without a strategic map there is nowhere to put the table, and it is dropped.
    if (map == nullptr) return;
    map->SetSharedRandomTable(table.numbers.data());
    map->SetSharedRandomIndex(table.readIndex);
}

// Run after both machines have loaded the save, so that they draw the same numbers from there on.
// The host sends its table and returns at once; the joiner waits for it. False means the wait was
// given up or the link was lost.
bool NetworkGame::ShareTableAfterLoad() {
    if (host_) {
        pump_.NetSendSharedRandomTable();
        return true;
    }
    while (!pump_.HasReceivedSharedRandomTable()) {
        pump_.PumpNetworkGame();
        // Checked again after pumping, so a table that arrived in this round is used without a
        // further wait and takes precedence over Escape.
        if (pump_.HasReceivedSharedRandomTable()) break;
        if (IsEscapeDown()) {
            pump_.NetDropGameLink();
            return false;
        }
        if (!IsNetworkGame() || session_.LinkStatus() != 4) return false;
        pump_.WaitRound(NetPump::WaitStyle::DrawFrames);
    }
    return pump_.ApplyReceivedSharedRandomTable();
}

// Leads from the debriefing back to the strategic screen. With a battle still due, the save is
// loaded and the same turn goes on; with none due, the turn is advanced as well. A campaign that
// is over goes to screen 6 and counts as success.
bool NetworkGame::NetContinueCampaign() {
    hooks_->ClearDebriefFlags();
    hooks_->HideBanner();
    StrategicMap* map = GetStrategicMap();
    GameState* gs = GameStateHolder::Current();
    if (map == nullptr || gs == nullptr || !IsNetworkGame()) return false;
    const std::string path = hooks_->SavedGamePath();
    // Whether a battle is still due is asked without taking it: the load
    // below puts the map back as saved, and the turn button takes it.
    int m = -1, own = -1, other = -1;
    const bool battleDue = map->PeekPendingBattle(&m, &own, &other, 0);
    if (!battleDue) {
        // Asked on the game as it stands in memory, so a finished campaign ends here without
        // loading the save or sharing the table.
        map->CheckCampaignEnd(gs);
        if (map->IsCampaignOver()) {
            hooks_->SwitchScreen(6);
            return true;
        }
    }
    if (path.empty() || LoadGameIntoHolder(path.c_str(), true) != 1) return false;
    // Both machines load the same save here, and the host's load forgets the
    // battle map the save names: the host sets up and sends the record of
    // its next battle afresh, and sends nothing while none is due. A
    // joiner's load keeps the saved map (right when the host did not load
    // too, the map then being the host's own), so it is forgotten here as
    // well: kept, a turn with no battle due would have the joiner wait for
    // good for an empty record, and a battle due again on that map would
    // leave the host's record untaken.
    if (!host_) {
        if (StrategicMap* loaded = GetStrategicMap()) loaded->ClearCurrentBattleMap();
    }
    if (!ShareTableAfterLoad()) return false;
    // battleDue still holds the answer taken before the load.
    if (!battleDue) {
        // The load has replaced the game, so the pointers fetched at the top must not be used any
        // more. Both are fetched again before the turn moves on.
        map = GetStrategicMap();
        gs = GameStateHolder::Current();
        if (map == nullptr || gs == nullptr) return false;
        map->AdvanceTurn(gs);
        // The battle's save advanced the turn it ended: when that was the
        // last turn, the game loaded is over and no turn beyond it begins.
        map->CheckCampaignEnd(gs);
        if (map->IsCampaignOver()) {
            hooks_->SwitchScreen(6);
            return true;
        }
        map->BeginTurn();
        // The strategic screen's log starts anew with the turn's line, as
        // after the single-play Continue.
        PassStepToStrategicScreen(TurnBegunStep());
    }
    hooks_->SwitchScreen(17);
    return true;
}

// Tells the peer that this machine is leaving, with the same code in either direction. It does not
// drop the link.
void NetworkGame::NetNotifyLeaving() {
    if (!IsNetworkGame()) return;
    // The host's control goes only over a game link that is up.
    if (host_) {
        if (session_.LinkStatus() == 4) control_.NetSendHostControl(14);
    } else {
        control_.NetSendJoinerControl(14);
    }
}

void NetworkGame::AfterBattleExchange() {
    if (!IsNetworkGame()) return;
    GameState* gs = GameStateHolder::Current();
    // With no game state the battle counts as kind 1, so no saved game is offered or fetched and
    // no campaign end is looked for.
    const int kind = gs != nullptr ? gs->scenario.header.kind : 1;
    if (host_) {
        // After an operation's or a campaign's battle the joiner asks for the saved game.
        if (kind == 2 || kind == 3) session_.OfferSavedGame();
        // Sent after the offer above, so that the offer already stands when the joiner has its
        // data and asks for the file.
        campaign_.NetSendCampaignData();
        StrategicMap* map = GetStrategicMap();
        if (kind != 1 && map != nullptr && gs != nullptr) {
            // The end is worked out by the host, which tells the joiner with code 8. Nothing is
            // sent while the campaign goes on.
            map->CheckCampaignEnd(gs);
            if (map->IsCampaignOver()) control_.NetSendHostControl(8);
        }
        return;
    }
    // Mirrors the host's order: first the campaign data, then the saved game.
    campaign_.NetReceiveCampaignData();
    if (kind == 2 || kind == 3) {
        // The host's saved game after the battle, with this side written in.
        if (pump_.NetRequestScenarioFile()) {
            const std::string path = Transfer().LastDestination();
            // Only the file is changed here. NetContinueCampaign loads it later from the path
            // stored in the next step, and by then it has to carry this machine's side.
            RewriteSaveGameSide(path.c_str(), static_cast<int8_t>(control_.LocalSide()));
            hooks_->SetSavedGamePath(path);
        }
    }
}

bool NetworkGame::SendCampaignBattleSetup(const uint8_t* record, size_t size) {
    // The sender below is given no size, so a record shorter than 18 bytes has to be stopped here.
    if (!host_ || !IsNetworkGame() || record == nullptr || size < 18) return false;
    return services_.Records().SendCampaignBattleSetup(record);
}

// Hands over the host's battle record once. The flag is cleared on the way out, so a second call
// returns false until another record arrives. A host never takes one.
bool NetworkGame::TakeReceivedBattleSetup(uint8_t* out, size_t size) {
    if (host_ || out == nullptr || !session_.HasCampaignBattleSetup()) return false;
    const auto& received = session_.ReceivedCampaignBattleSetup();
    // The buffer and the record may differ in size. The buffer is cleared first and the shorter
    // length is copied, so a larger buffer ends in zeros and a smaller one is not overrun.
    std::memset(out, 0, size);
    std::memcpy(out, received.data(), std::min(size, received.size()));
    session_.SetCampaignBattleSetupFlag(false);
    return true;
}

// One round of a wait whose loop belongs to the caller. True means either that the record is here
// or that waiting goes on, so the caller has to check for the record itself; false means give up.
bool NetworkGame::BattleSetupWaitStep() {
    pump_.PumpNetworkGame();
    // Tested before Escape, so a record that came in this round is kept even if the player was
    // just giving up.
    if (session_.HasCampaignBattleSetup()) return true;
    if (IsEscapeDown()) {
        pump_.NetDropGameLink();
        return false;
    }
    // A link that is no longer up cannot bring the record, so the wait ends here without dropping
    // anything.
    if (!IsNetworkGame() || session_.LinkStatus() != 4) return false;
    pump_.WaitRound(NetPump::WaitStyle::BattleFrames);
    return true;
}
