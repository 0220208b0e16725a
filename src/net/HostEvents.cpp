/*
 * Carries battle events from the host to the joiner. The senders check the link, pack one message
 * and pass it either to the pump's queue or straight to the session. On the joiner, Install
 * registers a handler for each message type, and the handler unpacks the fields, tests them where
 * needed and applies them to the local battle, log, view or screens. Both halves share the field
 * names of a message, so a change of meaning or scale in one has to be made in the other. Data
 * that fails a handler's checks goes to Ignore before it changes the battle.
 */
#include "net/HostEvents.h"

#include <cstring>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/Fires.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/EffectLights.h"
#include "battle/sim/Notifications.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/EffectManager.h"
#include "battle/view/MessageLog.h"
#include "state/BattleFields.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "data/DataTables.h"
#include "net/GameMessages.h"
#include "net/NetMessageHooks.h"
#include "net/NetPump.h"
#include "sound/SoundThread.h"
#include "ui/ScreenManager.h"

// ---- the host's senders ----

namespace {
// The weaker of the two gates, for messages that may go out without the peer's ready bit or a
// running battle. It is false on the joiner, so a sender called there does nothing.
bool HostLinked(NetPump& pump) {
    NetSession& s = pump.Session();
    return s.IsHost() && s.Peer().link;
}

// The battle-event senders: the peer's ready bit and a running battle too.
bool HostReady(NetPump& pump) {
    return HostLinked(pump) && (pump.Session().Peer().flags & kPeerReady) != 0 && IsInBattle();
}

// Hands the message to the session at once instead of to the pump's queue. Each sender picks one
// of the two ways, and moving it to the other may change its order against the other events.
bool Direct(NetPump& pump, const uint8_t* message, size_t size) {
    return pump.Session().SendToPeer(message, static_cast<int>(size));
}
}  // namespace

bool NetSendLogMessage(NetPump& pump, int side, int team, const char* text1, const char* text2, int style) {
    if (!HostReady(pump)) return false;
    // A null text is sent as an empty one, so the receiver finds two texts in each log message.
    const std::string a = text1 != nullptr ? text1 : "", b = text2 != nullptr ? text2 : "";
    // A text may have at most 254 characters; a longer one fails the send and is not cut. Two of
    // the longest need 20 + 254 + 1 + 254 + 1 = 530 bytes, exactly the size of the buffer.
    if (a.size() >= 255 || b.size() >= 255) return false;
    uint8_t message[20 + 255 + 255];
    // Only the used part is sent. For "Hit" and an empty text that is 20 + 3 + 1 + 0 + 1 = 25
    // bytes, with the lengths given as 4 and 1 because each counts its NUL.
    const size_t size = 20 + a.size() + 1 + b.size() + 1;
    WireWriter w(message, size);
    w.Put(kMessageTypeField, HM_LOG_MESSAGE);
    w.Put(hm_log_message::side, side);
    w.Put(hm_log_message::team, team);
    w.Put(hm_log_message::value, 0);
    w.Put(hm_log_message::style, style);
    w.Put(hm_log_message::length1, static_cast<int64_t>(a.size() + 1));
    w.Put(hm_log_message::length2, static_cast<int64_t>(b.size() + 1));
    uint8_t* text = message + hm_log_message::kTextOffset;
    std::copy(a.begin(), a.end(), text);
    // Skips the byte that belongs to the first text's NUL. After "Hit" the second text therefore
    // starts 4 bytes into the text area, which is the first length as sent.
    std::copy(b.begin(), b.end(), text + a.size() + 1);
    return pump.Queue(message, size);
}

// The soldier must already hold the new health and shown state, since both are read from it here.
// The old health comes as an argument, because the joiner needs it to show the change.
bool NetSendSoldierAnim(NetPump& pump, const BattleSoldier& soldier, int previousHealth, int32_t time, int hitKind,
                        NetReplicationHooks* images) {
    if (!HostReady(pump)) return false;
    uint8_t message[20];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_SOLDIER_HIT);
    w.Put(hm_soldier_hit::index, soldier.id);
    w.Put(hm_soldier_hit::time, time);
    w.Put(hm_soldier_hit::previousHealth, previousHealth);
    w.Put(hm_soldier_hit::side, soldier.side);
    w.Put(hm_soldier_hit::health, soldier.health);
    w.Put(hm_soldier_hit::hitKind, hitKind);
    w.Put(hm_soldier_hit::displayState, soldier.shownState);
    const bool sent = pump.Queue(message, sizeof message);
    // Receives the same health and shown state that OnSoldierHit stores on the joiner. A failed
    // HostReady returns earlier, so a message that was never built is not noted. The hooks are
    // optional.
    if (images != nullptr) images->NoteSoldierHitSent(soldier.side, soldier.id, soldier.health, soldier.shownState);
    return sent;
}

// The last argument decides what the joiner shows: true gives a building fire, for which OnEffect
// drops the parameter, and false an open fire that uses it.
bool NetSendEffect(NetPump& pump, int tile, int element, int32_t value, int32_t parameter, bool fire) {
    if (!HostReady(pump)) return false;
    uint8_t message[20];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_EFFECT);
    w.Put(hm_effect::tile, tile);
    w.Put(hm_effect::element, element);
    w.Put(hm_effect::value, value);
    w.Put(hm_effect::parameter, parameter);
    w.Put(hm_effect::fire, fire ? 1 : 0);
    return pump.Queue(message, sizeof message);
}

bool NetSendFireEffect(NetPump& pump, int fire) {
    const FireSlot* slot = GetFireSlot(fire);
    // A slot with tile -1 has no place on the map, so it must not reach the tile field of the
    // message.
    if (slot == nullptr || slot->tile == -1) return false;
    // The slot's kind is the element that burns (as for the host's own effect).
    return NetSendEffect(pump, slot->tile, slot->kind, slot->duration, slot->size, slot->building != 0);
}

// The status and the new bits travel apart, because the joiner passes them separately to its
// simulation before it merges them into the vehicle's damage.
bool NetSendVehicleDamage(NetPump& pump, const BattleVehicle& vehicle, int first, int status, int newBits,
                          NetReplicationHooks* images) {
    if (!HostReady(pump)) return false;
    uint8_t message[12];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_VEHICLE_HIT);
    w.Put(hm_vehicle_hit::index, vehicle.index);
    w.Put(hm_vehicle_hit::side, vehicle.side);
    w.Put(hm_vehicle_hit::first, first);
    w.Put(hm_vehicle_hit::status, status);
    w.Put(hm_vehicle_hit::newBits, newBits);
    const bool sent = pump.Queue(message, sizeof message);
    // Notes the two sets of bits merged, as the joiner merges them: status 3 with new bits 4 is
    // noted as 7. The mask keeps it to the one byte that the joiner's damage holds.
    if (images != nullptr) images->NoteVehicleHitSent(vehicle.side, vehicle.index, (status | newBits) & 0xFF);
    return sent;
}

// Event 1 makes the joiner drop one waypoint of the team's order; any other value deletes the
// team's order node.
bool NetSendOrderNodeEvent(NetPump& pump, int side, int team, int event) {
    if (!HostReady(pump)) return false;
    uint8_t message[12];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_ORDER_EVENT);
    w.Put(hm_order_event::side, side);
    w.Put(hm_order_event::team, team);
    w.Put(hm_order_event::event, event);
    return Direct(pump, message, sizeof message);
}

// A sound without a place is passed as -1, -1, which the joiner recognises as 65535 on both axes.
bool NetSendSoundEvent(NetPump& pump, int id, int side, int parameter, int x, int y) {
    if (!HostLinked(pump)) return false;
    uint8_t message[16];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_SOUND);
    w.Put(hm_sound::id, id);
    w.Put(hm_sound::side, side);
    w.Put(hm_sound::parameter, parameter);
    w.Put(hm_sound::x, x);
    w.Put(hm_sound::y, y);
    return pump.Queue(message, sizeof message);
}

bool NetSendFlyingObject(NetPump& pump, int x, int y, double heading, int length) {
    if (!HostLinked(pump)) return false;
    uint8_t message[16];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_FLYING_OBJECT);
    w.Put(hm_flying_object::x, x);
    w.Put(hm_flying_object::y, y);
    // The heading travels as a whole number of ten-thousandths, so 1.5708 is sent as 15708.
    // OnFlyingObject divides by the same 10000, and the two factors must stay equal.
    w.Put(hm_flying_object::heading, std::llround(heading * 10000.0));
    w.Put(hm_flying_object::length, length);
    return pump.Queue(message, sizeof message);
}

bool NetSendOrderOutcome(NetPump& pump, int side, int team, int value1, int value2, int value3) {
    if (!HostReady(pump)) return false;
    uint8_t message[12];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_ORDER_OUTCOME);
    w.Put(hm_order_outcome::side, side);
    w.Put(hm_order_outcome::team, team);
    // The last argument is the index within one repeated field. OnOrderOutcome reads the three
    // back by the same indices, so their order carries their meaning.
    w.Put(hm_order_outcome::values, value1, 0);
    w.Put(hm_order_outcome::values, value2, 1);
    w.Put(hm_order_outcome::values, value3, 2);
    return Direct(pump, message, sizeof message);
}

bool NetSendTeamFlag(NetPump& pump, int side, int team, int flag, NetReplicationHooks* images) {
    if (!HostLinked(pump)) return false;
    uint8_t message[12];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_TEAM_FLAG);
    w.Put(hm_team_flag::side, side);
    w.Put(hm_team_flag::team, team);
    w.Put(hm_team_flag::flag, flag);
    const bool sent = pump.Queue(message, sizeof message);
    // Masked to the byte that OnTeamFlag stores, so a flag of 257 is noted as 1.
    if (images != nullptr) images->NoteTeamFlagSent(side, team, flag & 0xFF);
    return sent;
}

bool NetSendTeamGraphicsRefresh(NetPump& pump, int side, int first, int second, int flag) {
    if (!HostLinked(pump)) return false;
    uint8_t message[12];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_TEAM_GRAPHICS);
    w.Put(hm_team_graphics::side, side);
    w.Put(hm_team_graphics::first, first);
    w.Put(hm_team_graphics::second, second);
    w.Put(hm_team_graphics::flag, flag);
    return pump.Queue(message, sizeof message);
}

// Carries no position: on the joiner it drops the team's submitted order and refreshes its
// pictures.
bool NetSendTeamPlaced(NetPump& pump, int side, int team) {
    if (!HostLinked(pump)) return false;
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_TEAM_PLACED);
    w.Put(hm_team_placed::side, side);
    w.Put(hm_team_placed::team, team);
    return Direct(pump, message, sizeof message);
}

bool NetSendBattleStatus(NetPump& pump) {
    if (!HostReady(pump)) return false;
    NetPumpEffects& e = pump.Effects();
    const std::array<uint16_t, 2> morale = e.MoraleValues();
    uint8_t message[kBattleStatusSize];
    // The same layout also serves NetSendStartMorale. The joiner tells the two apart by the status
    // value alone, so 16 must not be used as a real battle status.
    WriteBattleStatusMessage(message, e.BattleStatus(), e.BattleResult(), morale[0], morale[1]);
    return pump.Queue(message, sizeof message);
}

bool NetSendStartMorale(NetPump& pump) {
    if (!HostReady(pump)) return false;
    GameState* gs = GameStateHolder::Current();
    if (gs == nullptr) return false;
    uint8_t message[kBattleStatusSize];
    // Status 16 marks the two numbers as start morale. OnBattleStatus then leaves the battle's
    // status and result alone, so the 0 passed as the result is not used.
    WriteBattleStatusMessage(message, 16, 0, battlefields::StartMoraleBaseline(*gs, 0), battlefields::StartMoraleBaseline(*gs, 1));
    return Direct(pump, message, sizeof message);
}

// Taking the array by reference fixes its size at 8, so a buffer of another length does not
// compile. Building is kept apart from sending, so the same bytes can be made without a pump.
void WriteZoneOwnerMessage(uint8_t (&message)[8], int zone, int owner) {
    std::memset(message, 0, sizeof message);
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_ZONE_OWNER);
    w.Put(hm_zone_owner::zone, zone);
    w.Put(hm_zone_owner::owner, owner);
}

bool NetSendZoneOwner(NetPump& pump, int zone, int owner) {
    if (!HostReady(pump)) return false;
    uint8_t message[8];
    WriteZoneOwnerMessage(message, zone, owner);
    return Direct(pump, message, sizeof message);
}

// Values are not checked on this side. The joiner drops a side other than 0 or 1 and a state above
// 3.
bool NetSendEndRequestState(NetPump& pump, int side, int state) {
    if (!HostLinked(pump)) return false;
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_END_REQUEST);
    w.Put(hm_end_request::side, side);
    w.Put(hm_end_request::state, state);
    return Direct(pump, message, sizeof message);
}

bool NetSendBattleEnded(NetPump& pump) {
    if (!HostLinked(pump)) return false;
    uint8_t message[4];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_BATTLE_ENDED);
    return Direct(pump, message, sizeof message);
}

bool NetSendEndTime(NetPump& pump, int32_t endTime) {
    if (!HostLinked(pump)) return false;
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_END_TIME);
    w.Put(hm_end_time::time, endTime);
    return Direct(pump, message, sizeof message);
}

// The side is not part of the message, and the joiner applies the three values to its own local
// side. The caller therefore has to pass the joiner's side for them to land in the right place.
bool NetSendSupportAvailable(NetPump& pump, int side) {
    GameState* gs = GameStateHolder::Current();
    if (!HostLinked(pump) || gs == nullptr || (side != 0 && side != 1)) return false;
    BattleSupportState& support = gs->battle.support;
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_SUPPORT_AVAILABLE);
    w.Put(hm_support_available::air, battlefields::AirArrived(support, side));
    w.Put(hm_support_available::mortar, battlefields::MortarArrived(support, side));
    w.Put(hm_support_available::artillery, battlefields::ArtilleryArrived(support, side));
    return pump.Queue(message, sizeof message);
}

// Nothing is checked here, but the joiner drops a point off its map and a run outside 0 to 127.
// The strike is always launched there for the host's side.
bool NetSendAirStrike(NetPump& pump, int32_t x, int32_t y, int run) {
    if (!HostLinked(pump)) return false;
    uint8_t message[16];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_AIR_STRIKE);
    w.Put(air_strike::x, x);
    w.Put(air_strike::y, y);
    w.Put(air_strike::run, run);
    return pump.Queue(message, sizeof message);
}

// The time becomes the joiner's next attempt on its bridge panel and the offer switches that panel
// on or off, while acceptance demolishes the bridge.
bool NetSendCeasefire(NetPump& pump, int32_t time, bool offered, bool accepted) {
    if (!HostLinked(pump)) return false;
    uint8_t message[12];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, HM_CEASEFIRE);
    w.Put(ceasefire::time, time);
    w.Put(ceasefire::offered, offered ? 1 : 0);
    w.Put(ceasefire::accepted, accepted ? 1 : 0);
    return pump.Queue(message, sizeof message);
}

// ---- the joiner's handlers ----

HostEventHandlers::HostEventHandlers(NetPump& pump, NetScreenHooks* screens) : pump_(pump), control_(pump, screens) {}

// The pump keeps handlers that hold a pointer to this object, so the object must stay alive and in
// place for as long as the pump may call them. A new message type needs an entry here as well as
// its handler.
void HostEventHandlers::Install() {
    NetPump& p = pump_;
    const auto on = [&p](uint32_t type, NetPump::HostHandler fn) { p.SetHostHandler(type, std::move(fn)); };
    on(HM_TICK, [this](const uint8_t* m, size_t n) { OnTick(m, n); });
    on(HM_LOG_MESSAGE, [this](const uint8_t* m, size_t n) { OnLogMessage(m, n); });
    on(HM_SOLDIER_HIT, [this](const uint8_t* m, size_t n) { OnSoldierHit(m, n); });
    on(HM_EFFECT, [this](const uint8_t* m, size_t n) { OnEffect(m, n); });
    on(HM_VEHICLE_HIT, [this](const uint8_t* m, size_t n) { OnVehicleHit(m, n); });
    on(HM_ORDER_EVENT, [this](const uint8_t* m, size_t n) { OnOrderEvent(m, n); });
    on(HM_BATTLE_STATUS, [this](const uint8_t* m, size_t n) { OnBattleStatus(m, n); });
    on(HM_ZONE_OWNER, [this](const uint8_t* m, size_t n) { OnZoneOwner(m, n); });
    on(HM_TEAM_PLACED, [this](const uint8_t* m, size_t n) { OnTeamPlaced(m, n); });
    on(HM_CHAT, [this](const uint8_t* m, size_t n) { OnChat(m, n); });
    on(HM_BATTLE_ENDED, [this](const uint8_t*, size_t) { OnBattleEnded(); });
    on(HM_READY_TO_BEGIN, [this](const uint8_t*, size_t) { control_.NetReadyToBegin(); });
    on(HM_SOUND, [this](const uint8_t* m, size_t n) { OnSound(m, n); });
    on(HM_FLYING_OBJECT, [this](const uint8_t* m, size_t n) { OnFlyingObject(m, n); });
    on(HM_START_GAME, [this](const uint8_t*, size_t) { OnStartGame(); });
    on(HM_HOST_BEGAN, [this](const uint8_t*, size_t) { OnHostBegan(); });
    on(HM_END_REQUEST, [this](const uint8_t* m, size_t n) { OnEndRequest(m, n); });
    on(HM_ORDER_OUTCOME, [this](const uint8_t* m, size_t n) { OnOrderOutcome(m, n); });
    on(HM_FLEE_QUERY, [this](const uint8_t* m, size_t n) { OnFleeQuery(m, n); });
    // The arrival is the whole message, so only the session's flag is set, for other code to read.
    on(HM_CAMPAIGN_DATA_DONE, [this](const uint8_t*, size_t) { pump_.Session().SetCampaignDataDone(true); });
    on(HM_TEAM_FLAG, [this](const uint8_t* m, size_t n) { OnTeamFlag(m, n); });
    on(HM_SCREEN_MODE, [this](const uint8_t* m, size_t n) {
        control_.JoinerScreenMode(static_cast<int>(WireReader(m, n).Get(screen_mode_message::mode)));
    });
    on(HM_END_TIME, [this](const uint8_t* m, size_t n) { OnEndTime(m, n); });
    on(HM_CONTROL, [this](const uint8_t* m, size_t n) { OnControl(m, n); });
    // An empty handler gives the type an entry in the pump without any effect.
    on(HM_NOOP, [](const uint8_t*, size_t) {});
    on(HM_SUPPORT_AVAILABLE, [this](const uint8_t* m, size_t n) { OnSupportAvailable(m, n); });
    on(HM_AIR_STRIKE, [this](const uint8_t* m, size_t n) { OnAirStrike(m, n); });
    on(HM_PLAYER_NAME, [this](const uint8_t* m, size_t n) { OnPlayerName(m, n); });
    on(HM_CEASEFIRE, [this](const uint8_t* m, size_t n) { OnCeasefire(m, n); });
    on(HM_TEAM_GRAPHICS, [this](const uint8_t* m, size_t n) { OnTeamGraphics(m, n); });
}

void HostEventHandlers::OnTick(const uint8_t* m, size_t n) {
    // The pump sees the tick before the battle's clock and morale are changed below.
    pump_.OnHostTick(m, n);
    const WireReader r(m, n);
    const int32_t clock = static_cast<int32_t>(r.Get(hm_tick::clock));
    BattleUnits& units = CurrentBattleUnits();
    // The joiner's battle runs on the host's clock. Handlers such as OnEffect stamp what they
    // start with this value, and the map damage released below is measured against it.
    units.battle.clock = clock;
    units.sides[0].moraleBaseline = static_cast<int16_t>(r.Get(hm_tick::morale0));
    units.sides[1].moraleBaseline = static_cast<int16_t>(r.Get(hm_tick::morale1));
    // What the host's battle tick did for the view: the map damage now due
    // goes to the view with its impacts picked and lit.
    if (IsInBattle()) ReleaseDueMapDamageStep(clock);
}

void HostEventHandlers::OnLogMessage(const uint8_t* m, size_t n) {
    // A log message outside a battle is dropped quietly, without the Ignore used for bad data
    // below.
    if (!IsInBattle()) return;
    const WireReader r(m, n);
    const size_t a = static_cast<size_t>(r.Get(hm_log_message::length1));
    const size_t b = static_cast<size_t>(r.Get(hm_log_message::length2));
    // The lengths are tested before the two NUL bytes are read, and the order matters because
    // those reads use the lengths as positions. For "Hit" and an empty text the lengths are 4 and
    // 1, so the NULs must stand at bytes 3 and 4 of the text area.
    const size_t at = hm_log_message::kTextOffset;
    // Both texts end in their NUL inside the message.
    if (a < 1 || b < 1 || at + a + b > n || m[at + a - 1] != 0 || m[at + a + b - 1] != 0) return Ignore();
    const BattleTeam* team = FindTeam(static_cast<int>(r.Get(hm_log_message::side)),
                                      static_cast<int>(r.Get(hm_log_message::team)));
    if (team == nullptr) return Ignore();
    const char* text = reinterpret_cast<const char*>(m + at);
    // The first length counts its NUL, so adding it to the start gives the second text directly.
    // Both are passed as pointers into the message, without a copy here.
    AddLogMessage(team, text, text + a, static_cast<int>(r.Get(hm_log_message::value)),
                  static_cast<int>(r.Get(hm_log_message::style)));
}

void HostEventHandlers::OnSoldierHit(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    BattleSoldier* s = FindSoldier(static_cast<int>(r.Get(hm_soldier_hit::side)),
                                   static_cast<int>(r.Get(hm_soldier_hit::index)));
    if (s == nullptr) return Ignore();
    // Health and shown state are stored first, because ShowSoldierCasualty is handed the soldier
    // itself and only the previous health beside it. Called earlier, it would find the old health
    // in both places.
    s->health = static_cast<uint8_t>(r.Get(hm_soldier_hit::health));
    s->shownState = static_cast<int16_t>(r.Get(hm_soldier_hit::displayState));
    Events().ShowSoldierCasualty(*s, static_cast<int>(r.Get(hm_soldier_hit::previousHealth)),
                                 static_cast<int32_t>(r.Get(hm_soldier_hit::time)),
                                 static_cast<int>(r.Get(hm_soldier_hit::hitKind)));
}

void HostEventHandlers::OnEffect(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int tile = static_cast<int>(r.Get(hm_effect::tile));
    const int element = static_cast<int>(r.Get(hm_effect::element));
    // A tile has its elements numbered up to 15. Both values are tested before TileElementToPoint
    // turns them into a map point.
    if (!IsTileOnMap(tile) || element > 15) return Ignore();
    int x = 0, y = 0;
    TileElementToPoint(tile, element, &x, &y);
    const bool fire = r.Get(hm_effect::fire) != 0;
    const int kind = fire ? kBuildingFireEffect : kOpenFireEffect;
    // Only an open fire uses the parameter; a building fire gets 0 whatever was sent.
    const int parameter = fire ? 0 : static_cast<int>(r.Get(hm_effect::parameter));
    const int32_t value = static_cast<int32_t>(r.Get(hm_effect::value));
    // The message has no time of its own, so the effect starts at the clock the last tick brought.
    const int32_t clock = CurrentBattleUnits().battle.clock;
    AddEffectLights(kind, x, y, clock, value, parameter);
    // The lights are added above in either case; only the picture needs an effect manager.
    if (EffectManager* effects = BattleEffects()) effects->Spawn(kind, x, y, clock, value, parameter);
}

void HostEventHandlers::OnVehicleHit(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int side = static_cast<int>(r.Get(hm_vehicle_hit::side));
    const int index = static_cast<int>(r.Get(hm_vehicle_hit::index) & 0xFF);
    const int status = static_cast<int>(r.Get(hm_vehicle_hit::status));
    const int bits = static_cast<int>(r.Get(hm_vehicle_hit::newBits));
    // The simulation's side of the hit, with the host's values.
    if (!NotifyVehicleStateFromPeer(side, index, static_cast<int>(r.Get(hm_vehicle_hit::first)), status, bits))
        return Ignore();
    BattleVehicle* v = FindVehicle(side, index);
    // Bits are only ever added. Damage 1 with status 2 and new bits 4 becomes 7, and a repeated
    // message leaves it at 7.
    v->damage = static_cast<uint8_t>(v->damage | status | bits);
}

void HostEventHandlers::OnOrderEvent(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int side = static_cast<int>(r.Get(hm_order_event::side));
    const int team = static_cast<int>(r.Get(hm_order_event::team));
    OrderNodeList* list = GetActiveOrderList();
    // Both the team and an active order list are required before the event is looked at, as either
    // branch below works on that list.
    if (FindTeam(side, team) == nullptr || list == nullptr) return Ignore();
    // Event 1 with no node for the team does nothing and is not treated as bad data. Any other
    // event falls through to the deletion.
    if (r.Get(hm_order_event::event) == 1) {
        if (OrderNode* node = FindOrderNode(list, side, team)) PopOrderNodeWaypoint(node);
        return;
    }
    DeleteOrderNodeOfTeam(list, side, team);
}

void HostEventHandlers::OnSound(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int id = static_cast<int>(r.Get(hm_sound::id));
    const int side = static_cast<int>(r.Get(hm_sound::side));
    int x = static_cast<int>(r.Get(hm_sound::x)), y = static_cast<int>(r.Get(hm_sound::y));
    // 65535 on both axes: no point (-1, -1 on the host).
    const bool noPoint = x == 0xFFFF && y == 0xFFFF;
    if (id > kMaxUnitSoundId || (side != 0 && side != 1) || (!noPoint && !IsPointOnMap(x, y))) return Ignore();
    // Restores the pair the host passed. A single axis at 65535 does not count as no point and has
    // to pass the map check like any other position.
    if (noPoint) x = y = -1;
    PlayUnitSoundAt(id, side, static_cast<int>(r.Get(hm_sound::parameter)), x, y);
}

void HostEventHandlers::OnFlyingObject(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int x = static_cast<int>(r.Get(hm_flying_object::x)), y = static_cast<int>(r.Get(hm_flying_object::y));
    if (!IsPointOnMap(x, y)) return Ignore();
    // Undoes the scaling of the sender, so 15708 becomes 1.5708 again, exact to the four decimals
    // that were sent.
    const double heading = static_cast<double>(r.Get(hm_flying_object::heading)) / 10000.0;
    if (EffectManager* effects = BattleEffects())
        effects->LaunchFlyingObject(x, y, heading, static_cast<int32_t>(r.Get(hm_flying_object::length)));
}

void HostEventHandlers::OnOrderOutcome(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int side = static_cast<int>(r.Get(hm_order_outcome::side));
    const int team = static_cast<int>(r.Get(hm_order_outcome::team));
    // Only the team is checked here; the three values go on to ShowOrderOutcomeMessage as they
    // came.
    if (FindTeam(side, team) == nullptr) return Ignore();
    ShowOrderOutcomeMessage(team, side, static_cast<int>(r.Get(hm_order_outcome::values, 0)),
                            static_cast<int>(r.Get(hm_order_outcome::values, 1)),
                            static_cast<int>(r.Get(hm_order_outcome::values, 2)));
}

void HostEventHandlers::OnTeamFlag(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    // Side and id first: the store comes only after both checks.
    BattleTeam* team = FindTeam(static_cast<int>(r.Get(hm_team_flag::side)), static_cast<int>(r.Get(hm_team_flag::team)));
    if (team == nullptr) return Ignore();
    team->lostVehicleFlag = static_cast<uint8_t>(r.Get(hm_team_flag::flag));
    // Comes after the store, so the refresh is given a team that already has the new flag.
    ViewHooks().RefreshTeamSoldierSprites(*team);
}

void HostEventHandlers::OnTeamGraphics(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    // RefreshTeamViews judges the range itself, and its false is what marks the message as unfit.
    if (!RefreshTeamViews(static_cast<int>(r.Get(hm_team_graphics::side)), static_cast<int>(r.Get(hm_team_graphics::first)),
                          static_cast<int>(r.Get(hm_team_graphics::second))))
        Ignore();
}

// Chooses between the vehicle's picture, the soldiers' pictures and both. Class 25 with a vehicle
// refreshes only the vehicle, class 15 with a vehicle refreshes both, and class 5 only the
// soldiers. A vehicle class whose vehicle index is negative is handled like class 5.
void RefreshPlacedTeamPictures(const BattleTeam& team) {
    const bool vehicleClass = team.teamClass == 1 || team.teamClass == 2 || (team.teamClass >= 13 && team.teamClass <= 38);
    if (vehicleClass && TeamVehicleIndex(team) >= 0) {
        ViewHooks().RefreshVehicleSprite(team);
        // These classes are finished once the vehicle is refreshed, while 13 to 21 go on to the
        // soldiers. No upper limit is needed, since the outer test already ends at 38.
        if (team.teamClass == 1 || team.teamClass == 2 || team.teamClass >= 22) return;
    }
    ViewHooks().RefreshTeamSoldierSprites(team);
}

void HostEventHandlers::OnTeamPlaced(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    BattleTeam* team = FindTeam(static_cast<int>(r.Get(hm_team_placed::side)), static_cast<int>(r.Get(hm_team_placed::team)));
    if (team == nullptr) return Ignore();
    // The submitted order goes first, so it is no longer there when the pictures of the placed
    // team are refreshed.
    DropSubmittedOrderNode(team);
    RefreshPlacedTeamPictures(*team);
}

void HostEventHandlers::OnBattleStatus(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int status = static_cast<int>(r.Get(hm_battle_status::status));
    const int32_t first = static_cast<int32_t>(r.Get(hm_battle_status::first));
    const int32_t second = static_cast<int32_t>(r.Get(hm_battle_status::second));
    // Must be tested before anything is stored, because here the two numbers are start morale and
    // not the current values. They are also read as signed 16-bit numbers, while the current
    // morale below is unsigned. Without a game state they are dropped.
    if (status == 16) {
        if (GameState* gs = GameStateHolder::Current()) {
            battlefields::StartMoraleBaseline(*gs, 0) = static_cast<int16_t>(first);
            battlefields::StartMoraleBaseline(*gs, 1) = static_cast<int16_t>(second);
        }
        return;
    }
    GameStateHolder::SetBattleStatus(static_cast<uint8_t>(status));
    GameStateHolder::SetBattleResult(static_cast<int32_t>(r.Get(hm_battle_status::result)));
    pump_.Effects().SetMoraleValues(static_cast<uint16_t>(first), static_cast<uint16_t>(second));
    // Statuses 0 and 1 leave the flag as it is, while any higher one marks the result as received.
    // OnBattleEnded clears it again.
    if (status > 1) pump_.Session().SetResultReceived(true);
}

void HostEventHandlers::OnZoneOwner(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int zone = static_cast<int>(r.Get(hm_zone_owner::zone));
    const int owner = static_cast<int>(r.Get(hm_zone_owner::owner));
    GameState* gs = GameStateHolder::Current();
    // Accepts zones up to 15 and the owners 0, 1, 2 and 255. The test comes before the casts
    // below, which narrow the zone to a signed byte.
    if (gs == nullptr || zone >= 16 || (owner > 2 && owner != 255)) return Ignore();
    // The message names no map, so the owner is recorded for the map this machine's battle is on.
    GameStateHolder::SetZoneOwner(static_cast<int8_t>(zone), static_cast<uint8_t>(owner),
                                  static_cast<int8_t>(gs->battle.mapIndex));
    // Reached only by records that were stored. An ignored one is not counted, so the session's
    // count can stay below the number of messages that came.
    pump_.Session().CountRecordApplied();
}

void HostEventHandlers::OnEndRequest(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int side = static_cast<int>(r.Get(hm_end_request::side));
    const int state = static_cast<int>(r.Get(hm_end_request::state));
    if ((side != 0 && side != 1) || state > 3) return Ignore();
    AnnounceEndBattleRequest(side, state);
}

void HostEventHandlers::OnBattleEnded() {
    // Cleared before the battle is closed, so that what AcceptEndBattle starts does not find the
    // flag still set by an earlier status message.
    pump_.Session().SetResultReceived(false);
    AcceptEndBattle();
}

void HostEventHandlers::OnEndTime(const uint8_t* m, size_t n) {
    CurrentBattleState().tick.endTime = static_cast<int32_t>(WireReader(m, n).Get(hm_end_time::time));
}

void HostEventHandlers::OnSupportAvailable(const uint8_t* m, size_t n) {
    GameState* gs = GameStateHolder::Current();
    if (gs == nullptr) return Ignore();
    const WireReader r(m, n);
    // The message has no side, so the values are taken for the local one.
    const int side = control_.LocalSide();
    BattleSupportState& s = gs->battle.support;
    const uint8_t air = static_cast<uint8_t>(r.Get(hm_support_available::air));
    const uint8_t mortar = static_cast<uint8_t>(r.Get(hm_support_available::mortar));
    const uint8_t artillery = static_cast<uint8_t>(r.Get(hm_support_available::artillery));
    // The three comparisons need the old values and so must stay above the stores. A change from 0
    // to 1 is announced, while a repeated 1 or a return to 0 is stored without a word.
    const bool airNew = battlefields::AirArrived(s, side) == 0 && air != 0;
    const bool mortarNew = battlefields::MortarArrived(s, side) == 0 && mortar != 0;
    const bool artilleryNew = battlefields::ArtilleryArrived(s, side) == 0 && artillery != 0;
    battlefields::AirArrived(s, side) = air;
    battlefields::MortarArrived(s, side) = mortar;
    battlefields::ArtilleryArrived(s, side) = artillery;
    // The log lines are tied to a team, and the side's first one is used. With no team in use the
    // arrivals are already stored and only the announcements are left out.
    const BattleTeam* first = TeamsInUse(side) > 0 ? FindTeam(side, 0) : nullptr;
    if (first == nullptr) return;
    NetPumpEffects& e = pump_.Effects();
    if (airNew) {
        // At night the same arrival is announced as a supply drop, with another style and no
        // aircraft name.
        if (IsNightWeather()) {
            AddTeamLogMessage(*first, e.Text(kTextSupplyDropReady).c_str(), 255);
        } else {
            std::string name;
            const SideUnits& units = CurrentBattleUnits().sides[side];
            // The name comes from the side's air support vehicle by way of the type table. If the
            // vehicle is not found or its type lies outside the table, the name stays empty and
            // the announcement is still made.
            if (const BattleVehicle* v = FindVehicle(side, units.airSupportVehicle)) {
                const int type = v->data.vehicleType;
                if (type >= 0 && type < VehicleTypeCount()) name = VehicleTypeAt(type).name;
            }
            AddTeamLogMessage(*first, (name + " " + e.Text(kTextAirSupportReady)).c_str(), 49);
        }
    }
    if (mortarNew) AddTeamLogMessage(*first, e.Text(kTextMortarReady).c_str(), 47);
    if (artilleryNew) AddTeamLogMessage(*first, e.Text(kTextArtilleryReady).c_str(), 48);
}

void HostEventHandlers::OnAirStrike(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int64_t x = r.Get(air_strike::x), y = r.Get(air_strike::y), run = r.Get(air_strike::run);
    GameState* gs = GameStateHolder::Current();
    // A run has to lie within 0 to 127, so it fits the 16-bit heading it is stored in below.
    if (gs == nullptr || !IsPointOnMap(x, y) || run < 0 || run > 127) return Ignore();
    // The handler runs on the joiner, so the peer's side is the host's.
    const int hostSide = control_.PeerSide();
    // Has to be stored before the launch, as LaunchAirStrike gets only the point and the side and
    // no run.
    battlefields::AirHeading(gs->battle.support, hostSide) = static_cast<int16_t>(run);
    LaunchAirStrike(static_cast<int>(x), static_cast<int>(y), hostSide);
}

void HostEventHandlers::OnCeasefire(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    // Handled before the panel is looked at, so an accepted ceasefire demolishes the bridge even
    // when this machine has no bridge panel.
    if (r.Get(ceasefire::accepted) != 0) control_.Screens().DemolishBattleBridge();
    BridgePanelState& panel = CurrentBattleState().bridgePanel;
    // A battle without the panel has nothing further to update, and that is not an error in the
    // message.
    if (panel.exists == 0) return;
    panel.nextAttempt = static_cast<int32_t>(r.Get(ceasefire::time));
    panel.active = r.Get(ceasefire::offered) != 0 ? 1 : 0;
}

void HostEventHandlers::OnChat(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    // The sender's name is taken from the message, where the host put its own player's name.
    control_.Screens().AddChatMessage(r.Text(hm_chat::sender), r.Text(hm_chat::text), static_cast<int>(r.Get(hm_chat::style)));
    control_.Screens().SetChatButtonBlink();
}

void HostEventHandlers::OnHostBegan() {
    NetPumpEffects& e = pump_.Effects();
    // The notice is logged before PeerBegan, which may return early or start the clock, so the
    // player sees it in either case.
    AddNoticeLogMessage(e.Text(kTextPeerBeganFirst).c_str(), e.Text(kTextPeerBeganSecond).c_str());
    control_.PeerBegan();
}

// Covers 10 to 18, 22 and 23, which includes each screen from which the joiner is sent back when
// the opponent leaves for the menu or the lobby. OnStartGame uses it to turn down a second start.
bool IsNetworkGameScreen(int mode) { return (mode >= 10 && mode <= 18) || mode == 22 || mode == 23; }

void HostEventHandlers::OnStartGame() {
    // Never under a game under way: the start replaces the game state.
    NetPumpEffects& e = pump_.Effects();
    if (e.IsInBattle() || IsNetworkGameScreen(e.ScreenMode())) return Ignore();
    // The begin flags are cleared before the new game starts, so a begin left from an earlier
    // battle does not count in it.
    ResetBeginFlags();
    e.NetStartGame();
}

void HostEventHandlers::OnControl(const uint8_t* m, size_t n) {
    const int code = static_cast<int>(WireReader(m, n).Get(control_message::code));
    // Codes 6 and 8 have a meaning only on the joiner and are taken here. The rest go to
    // ApplySharedControl, and its false for an unknown code is not used, so such a code has no
    // effect.
    if (code == 6) {
        pump_.SetHostSaveReady(true);
    } else if (code == 8) {
        control_.Screens().SetCampaignOver();
    } else {
        control_.ApplySharedControl(code);
    }
}

void HostEventHandlers::OnFleeQuery(const uint8_t* m, size_t n) {
    const int count = static_cast<int>(WireReader(m, n).Get(hm_flee_query::count));
    // When the request is turned down, nothing is sent back and nothing changes here.
    if (!control_.Screens().ConfirmPeerRequest(count)) return;
    // A flee during deployment first has to get both machines into battle. Code 12 makes the host
    // begin, then this side begins, and the order follows last. Outside deployment only the order
    // is needed.
    if (IsDeploymentPhase()) {
        control_.NetSendJoinerControl(12);
        pump_.Effects().NetBeginBattle();
        pump_.Effects().ShowBanner(kFleeingBanner);
    }
    SubmitFleeOrder();
}

void HostEventHandlers::OnPlayerName(const uint8_t* m, size_t n) {
    // The name is stored on any screen; the redraw and the sound are only for a player who is
    // looking at the lobby.
    control_.Screens().SetOpponentName(WireReader(m, n).Text(player_name::name));
    if (control_.Screens().IsLobbyScreenCurrent()) {
        control_.Screens().RefreshLobbyPlayerNames();
        pump_.Effects().PlaySound('O');
    }
}
