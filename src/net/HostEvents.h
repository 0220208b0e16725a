#pragma once
// The host's event and battle-state messages: the events the joiner cannot
// work out for itself (effects, sounds, hits, order events, log lines), the
// battle's status, end and support state, and the session and screen
// messages, with the host's senders and the joiner's handlers.
//
// Senders do nothing unless this machine is the network host with a linked
// peer; the battle-event senders also need the peer's ready bit and a running
// battle. The messages of the bundle list go through the bundle rule, the
// rest at once. Joiner handlers check every side, index, tile, element, zone,
// sound id and point before they act, and ignore (and count) what fails.
#include <cstddef>
#include <cstdint>

#include "net/HostControl.h"

class NetPump;
struct BattleSoldier;
struct BattleTeam;
struct BattleVehicle;
struct NetReplicationHooks;
struct NetScreenHooks;

// ---- the host's senders ----

// A team's log message (side, team id, both texts, style); nothing when
// either text has 255 characters or more.
bool NetSendLogMessage(NetPump& pump, int side, int team, const char* text1, const char* text2, int style);
// A soldier's health worsened (the images take the new health and display
// state when `images` is given).
bool NetSendSoldierAnim(NetPump& pump, const BattleSoldier& soldier, int previousHealth, int32_t time, int hitKind,
                        NetReplicationHooks* images = nullptr);
// A fire's effect at a tile element.
bool NetSendEffect(NetPump& pump, int tile, int element, int32_t value, int32_t parameter, bool fire);
// The effect of fire slot `fire` of the battle's table, as the host's view
// starts it: its burn time as the value, its size as the parameter, and the
// fire flag set for a building fire (the joiner then plays the building
// fire's kind); nothing for a slot past the table or free.
bool NetSendFireEffect(NetPump& pump, int fire);
// A vehicle hit, sent before the new bits are added.
bool NetSendVehicleDamage(NetPump& pump, const BattleVehicle& vehicle, int first, int status, int newBits,
                          NetReplicationHooks* images = nullptr);
bool NetSendOrderNodeEvent(NetPump& pump, int side, int team, int event);
bool NetSendSoundEvent(NetPump& pump, int id, int side, int parameter, int x, int y);
// Heading in radians, sent x 10000 rounded.
bool NetSendFlyingObject(NetPump& pump, int x, int y, double heading, int length);
bool NetSendOrderOutcome(NetPump& pump, int side, int team, int value1, int value2, int value3);
bool NetSendTeamFlag(NetPump& pump, int side, int team, int flag, NetReplicationHooks* images = nullptr);
bool NetSendTeamGraphicsRefresh(NetPump& pump, int side, int first, int second, int flag);
bool NetSendTeamPlaced(NetPump& pump, int side, int team);
// The current form: the battle status, result and both current morale values.
bool NetSendBattleStatus(NetPump& pump);
// Status 16 and both sides' morale at battle start.
bool NetSendStartMorale(NetPump& pump);
// HM_ZONE_OWNER (8 bytes); the one builder, also used by the campaign data.
void WriteZoneOwnerMessage(uint8_t (&message)[8], int zone, int owner);
bool NetSendZoneOwner(NetPump& pump, int zone, int owner);
bool NetSendEndRequestState(NetPump& pump, int side, int state);
bool NetSendBattleEnded(NetPump& pump);
bool NetSendEndTime(NetPump& pump, int32_t endTime);
// The availability flags of `side` (the joiner's).
bool NetSendSupportAvailable(NetPump& pump, int side);
bool NetSendAirStrike(NetPump& pump, int32_t x, int32_t y, int run);
bool NetSendCeasefire(NetPump& pump, int32_t time, bool offered, bool accepted);

// ---- the joiner's handlers ----

class HostEventHandlers {
public:
    HostEventHandlers(NetPump& pump, NetScreenHooks* screens = nullptr);
    HostEventHandlers(const HostEventHandlers&) = delete;
    HostEventHandlers& operator=(const HostEventHandlers&) = delete;

    // Registers the handlers on the pump (it keeps its own version, pause and
    // speed handlers; HM_TICK is taken over and does the pump's work first).
    void Install();
    NetControl& Control() { return control_; }
    // Messages that failed a check and were ignored.
    uint32_t Ignored() const { return ignored_; }

    // The handlers, each with a length-checked message.
    void OnTick(const uint8_t* m, size_t n);
    void OnLogMessage(const uint8_t* m, size_t n);
    void OnSoldierHit(const uint8_t* m, size_t n);
    void OnEffect(const uint8_t* m, size_t n);
    void OnVehicleHit(const uint8_t* m, size_t n);
    void OnOrderEvent(const uint8_t* m, size_t n);
    void OnSound(const uint8_t* m, size_t n);
    void OnFlyingObject(const uint8_t* m, size_t n);
    void OnOrderOutcome(const uint8_t* m, size_t n);
    void OnTeamFlag(const uint8_t* m, size_t n);
    void OnTeamGraphics(const uint8_t* m, size_t n);
    void OnTeamPlaced(const uint8_t* m, size_t n);
    void OnBattleStatus(const uint8_t* m, size_t n);
    void OnZoneOwner(const uint8_t* m, size_t n);
    void OnEndRequest(const uint8_t* m, size_t n);
    void OnBattleEnded();
    void OnEndTime(const uint8_t* m, size_t n);
    void OnSupportAvailable(const uint8_t* m, size_t n);
    void OnAirStrike(const uint8_t* m, size_t n);
    void OnCeasefire(const uint8_t* m, size_t n);
    void OnChat(const uint8_t* m, size_t n);
    void OnHostBegan();
    void OnStartGame();
    void OnControl(const uint8_t* m, size_t n);
    void OnFleeQuery(const uint8_t* m, size_t n);
    void OnPlayerName(const uint8_t* m, size_t n);

private:
    void Ignore() { ++ignored_; }
    NetPump& pump_;
    NetControl control_;
    uint32_t ignored_ = 0;
};

// The screens of a game under way (the battle and its loading, the
// debriefings, the soldier cards, the strategic screen, the battle groups,
// the map overview): they hold pointers into the game state, which a new
// game set-up or start would replace.
bool IsNetworkGameScreen(int mode);

// A placed team's pictures redrawn: a vehicle team's vehicle (classes 1, 2
// and 22..38 stop there), else (or also, classes 13..21) its soldiers.
void RefreshPlacedTeamPictures(const BattleTeam& team);

// Strings of the support notices.
inline constexpr int kTextAirSupportReady = 28779;
inline constexpr int kTextMortarReady = 28780;
inline constexpr int kTextArtilleryReady = 28834;
inline constexpr int kTextSupplyDropReady = 28839;
// The highest unit sound id a host may name.
inline constexpr int kMaxUnitSoundId = 255;
