#pragma once
// What the unit rules call in the layers around them: the battle view, the
// network, sound and texts, the battle's notifications (BattleEvents), and
// the services of the simulation and of the orders and AI that are built
// later. Each interface's base class is its least behaviour (the default);
// the owning layer derives from it and installs its own at start-up with
// InstallUnitHooks. RecordingUnitHooks (RecordingUnitHooks.h) records every
// call for tests and tools and otherwise behaves like the defaults.
//
// Nothing here includes the simulation, the AI, the view or the network.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckedFormat.h"

struct BattleSoldier;
struct BattleTeam;
struct BattleVehicle;
struct WeaponInstance;
class CommandTeam;
class CommandOrder;
class MapPosition;
struct MapDamageSlot;

// --- battle view ---------------------------------------------------------------------

class UnitViewHooks {
public:
    virtual ~UnitViewHooks() = default;
    // Lifts the team off the map, places it at the tile element (PlaceTeamAt)
    // and refreshes its pictures and order state; the placement result.
    virtual int UpdateTeamAfterMove(BattleTeam& team, int tile, int element);
    // The tile element under the vehicle's picture; false off the map. Least:
    // the vehicle's own tile and element.
    virtual bool VehicleSpriteTile(const BattleVehicle& vehicle, int* tile, int* element);
    virtual void RefreshVehicleSprite(const BattleTeam&) {}
    virtual void RefreshTeamSoldierSprites(const BattleTeam&) {}
    virtual void RefreshVehicleHeadings(const BattleTeam&) {}
    virtual void RebuildLimberedVehicleSprite(const BattleTeam&, bool /*limbered*/) {}
    virtual void UpdatePointedUnit() {}
    virtual void AddFortificationDrawEntry(int /*kind*/, int /*variant*/, int /*tile*/, int /*element*/,
                                           int /*direction*/) {}
};

// --- network -------------------------------------------------------------------------

class UnitNetworkHooks {
public:
    virtual ~UnitNetworkHooks() = default;
    virtual bool IsNetworkHost() { return false; }
    virtual bool IsNetworkJoiner() { return false; }
    // Host: asks the joiner to refresh two teams' graphics after boarding (1) or leaving (0).
    virtual void NetSendTeamGraphicsRefresh(int /*side*/, int /*teamA*/, int /*teamB*/, int /*boarded*/) {}
    // Sends the team's vehicle record when the link is up and the peer ready.
    virtual void NetSendVehicleIfLinked(const BattleTeam&) {}
    // The team's lost-vehicle flag after its vehicle became a team of its own.
    virtual void NetSendTeamFlag(const BattleTeam&) {}
};

// --- sound and texts -----------------------------------------------------------------

class UnitSoundHooks {
public:
    virtual ~UnitSoundHooks() = default;
    // Plays a unit sound at a map point (map pixels) in a nation's voice.
    virtual void PlayUnitSoundAt(int /*sound*/, int /*side*/, int /*nation*/, int /*x*/, int /*y*/) {}
    // The text of a string id formatted through the checked formatter; ""
    // when the resource file has no such string.
    virtual std::string Text(int stringId, std::initializer_list<FormatArg> args);
};

// --- the battle's notifications ------------------------------------------------------

// A text of the resource file with its arguments. The rules name texts by id;
// only the sink formats them (through the checked formatter, FormatBattleText),
// so the rules never depend on the loaded texts.
struct BattleTextArg {
    bool isText = false;
    int64_t number = 0;
    std::string text;

    BattleTextArg(int v) : number(v) {}
    BattleTextArg(long v) : number(v) {}
    BattleTextArg(long long v) : number(v) {}
    BattleTextArg(const char* v) : isText(true), text(v != nullptr ? v : "") {}
    BattleTextArg(std::string v) : isText(true), text(std::move(v)) {}
};
struct BattleText {
    int id = 0;
    std::vector<BattleTextArg> args;  // at most kMaxBattleTextArgs
};
inline constexpr int kMaxBattleTextArgs = 4;
// The text formatted through the sound hooks' Text (the checked formatter);
// "" for an unknown id or more than kMaxBattleTextArgs arguments.
std::string FormatBattleText(const BattleText& text);

// The one boundary from the battle rules to the view, the sound and the
// network: every call is a notice with the least behaviour (nothing). The
// rules never call a view, sound or network layer in any other way. A sink
// only forwards: what a notice changes in the battle's own state is done by
// the rule functions before they call it (BattleNotices.h in the units,
// Notifications.h in the simulation), so a battle ends in the same state
// whichever sink is installed. The notices that such a rule function sends
// carry their own names:
//   TeamRadioMessage -> RadioMessage (after the drop rules)
//   PlayVoiceCue -> PlayVoiceSample (after the cue table; cues without a sample send nothing)
//   NotifySoldierCasualty -> ShowSoldierCasualty (the command team's report is the rule's)
//   SyncVehicleToCommandTeam -> NetSyncVehicle (the command team's direction is the rule's)
//   LogVehicleDamageIfWorse -> LogVehicleDamage (only when worse)
//   OnTileTerrainChanged -> RedrawTileMarker (the macro-cell refresh is the map's)
//   AnnounceTeamMessage -> BattleLogMessage (local side only)
class BattleEvents {
public:
    virtual ~BattleEvents() = default;

    // network (a sink on a machine that is not the host sends nothing)
    virtual void NetSyncWeapon(const WeaponInstance&) {}
    virtual void NetSyncTeam(const BattleTeam&) {}
    virtual void NetSyncSoldier(const BattleSoldier&) {}
    virtual void NetQueueTeamChange(const BattleTeam&) {}
    virtual void NetQueueTeamUpdate(const BattleTeam&) {}
    virtual void NetSyncTeamFull(const BattleTeam&) {}
    virtual void NetSyncTeamAndVehicle(const BattleTeam&) {}
    // The vehicle's state (SyncVehicleToCommandTeam).
    virtual void NetSyncVehicle(const BattleVehicle&) {}
    // A victory location's change (three values), in a network game with a linked peer.
    virtual void NetSyncVictoryLocation(int /*a*/, int /*b*/, int /*c*/) {}
    // The host's tick message, once per clock step.
    virtual void NetSendTick(int32_t /*clock*/) {}
    // The battle's end time for the joiner (sent when it differs from the last one sent).
    virtual void NetReportEndTime(int32_t /*endTime*/) {}

    // vehicles and fires
    // The damage flag logged for the vehicle's team (LogVehicleDamageIfWorse, when worse).
    virtual void LogVehicleDamage(const BattleVehicle&, int /*damage*/) {}
    // A vehicle hit (the hit's new damage bits `effect`, told before they
    // are added to the vehicle's damage): sent, and its hit effect started on
    // the view. `hitKind` is the effect kind the simulation picked for it (-1
    // none; UnitSimServices::NotifyVehicleHit).
    virtual void NotifyVehicleState(const BattleVehicle&, int /*mount*/, int /*effect*/, int /*hitKind*/) {}
    // A fire's burning effect started and sent (fire slot of the map's fires)
    // at map point (x, y): an open fire's point is already moved by the
    // simulation's two draws, so both machines of a network game agree.
    virtual void NotifyFireEffect(int /*fire*/, int /*x*/, int /*y*/) {}
    // Map damage handed over to be shown: a copy of the freed slot
    // (ReleaseDueMapDamage in the battle's tick, ReleaseAllMapDamage at its
    // set-up), the effect kind the simulation picked for its impact (-1
    // none) and whether it came from the set-up (marks only: no impact, no
    // sound). Its element change is already on the map.
    virtual void ShowMapDamage(const MapDamageSlot& /*copy*/, int /*impactKind*/, bool /*marksOnly*/) {}

    // actions and casualties
    // A slot's action changed: for DRIVE and 18 the team's vehicle is sent
    // too; the slot change is sent and the soldier's picture refreshed.
    virtual void NotifySoldierActionChanged(const BattleSoldier&, int32_t /*clock*/, int /*slot*/) {}
    // A foot soldier's casualty (NotifySoldierCasualty): its short update sent and its hit animation played.
    virtual void ShowSoldierCasualty(const BattleSoldier&, int /*previousHealth*/, int32_t /*clock*/, int /*notice*/) {}

    // the map and the view
    // The tile's marker on the overview panel redrawn (OnTileTerrainChanged with redraw).
    virtual void RedrawTileMarker(int /*tile*/) {}
    // Sound 54 at the element's centre point.
    virtual void PlaySoundAtTileElement(int /*tile*/, int /*element*/) {}
    // A sound at the element's centre point (the timed sound queue).
    virtual void PlaySoundAtElement(int /*sound*/, int /*tile*/, int /*element*/) {}
    // A macro cell's threat value for the sector marks.
    virtual void NotifySectorMark(int /*cell*/, int /*value*/) {}
    // Lets the display run one battle frame during long work (the status
    // pass between its sides). The frame clock's own YieldBattleFrame
    // (rules/BattleFrameClock.h) serves the layers below the units.
    virtual void YieldBattleFrame() {}

    // battle log, radio and voice
    // A team's radio message (TeamRadioMessage after its drop rules): the
    // sink chooses by the local side, adds the battle-log line (28456 in
    // front for a surrendered team), relays it to the peer and plays the cue.
    virtual void RadioMessage(const BattleTeam&, const BattleText& /*text*/, int /*kind*/, int /*cue*/) {}
    // A battle-log line of a local team (AnnounceTeamMessage, an order's
    // outcome); kind -1..4.
    virtual void BattleLogMessage(const BattleTeam&, const BattleText& /*text*/, int /*kind*/) {}
    // A voice sample of the team's side and nationality at its tile and element (PlayVoiceCue).
    virtual void PlayVoiceSample(const BattleTeam&, int /*cue*/, int /*sample*/) {}
};

// --- simulation services -------------------------------------------------------------

// A team's entry in the contact grid for one enemy team.
struct ContactEntry {
    bool seen = false;
    int16_t distance = 0;       // half-element units
    uint8_t lineOfSight = 0;
    bool inSight = false;
    bool spotted = false;
};

class UnitSimServices {
public:
    virtual ~UnitSimServices() = default;
    // The team's contact entry for an enemy team. Least: no contacts.
    virtual bool GetContact(int /*side*/, int /*team*/, int /*enemy*/, ContactEntry*) { return false; }
    // The enemy team named in the team's row (the one it faces). Least: none (-1).
    virtual int FacedEnemy(int /*side*/, int /*team*/) { return -1; }
    // Fire pressure added at a tile for a side. Least: nothing.
    virtual void AddFireThreatToCell(int /*tile*/, int /*side*/, int /*amount*/) {}
    // Spreads the team's alert to its members. Least: nothing.
    virtual void SpreadTeamAlertToMembers(BattleTeam&) {}
    // Moves a towed gun behind its carrier. Least: nothing.
    virtual void MoveHitchedGun(BattleTeam& /*carrier*/, BattleTeam& /*gun*/) {}
    // The team's state code for the command layer (0 for 0 and 255). Least: 0.
    virtual int GetTeamStateCode(const CommandTeam&) { return 0; }
    // Empties the contact grid's rows (battle teardown). Least: nothing.
    virtual void ClearContactGrid() {}
    // A hit changes the vehicle's damage (ApplyVehicleDamage, before the new
    // bits are added): the simulation picks the hit's effect and adds its
    // lights, then tells the sink. Least: the sink is told with no effect (-1).
    virtual void NotifyVehicleHit(const BattleVehicle& vehicle, int mount, int effect);
};

// --- orders and the command layer ----------------------------------------------------

// The opaque records of the command layer that a command team owns; the
// orders and AI derive their full records from these.
class TeamPlanRecord {
public:
    virtual ~TeamPlanRecord() = default;
};
class TileListRecord {
public:
    virtual ~TileListRecord() = default;
};
class PathPlannerRecord {
public:
    virtual ~PathPlannerRecord() = default;
    // Empties the planner's node lists (its state is left as it is).
    virtual void Reset() {}
};

class UnitOrderServices {
public:
    virtual ~UnitOrderServices() = default;
    // Binding of command orders to battle teams.
    virtual void EndTeamCurrentOrder(BattleTeam&, int /*reason*/) {}
    virtual void RouteTeamToTile(BattleTeam&, int /*tile*/) {}
    virtual void ReleaseTeamCommand(BattleTeam&) {}
    // Whether the team's current command order gives it a facing (taken). Least: no.
    virtual bool SetTeamFacingFromOrder(BattleTeam&) { return false; }
    virtual void UpdateCommandTeamPosition(BattleTeam&) {}
    // Stores the rate on the team's command team.
    virtual void SetTeamMoveRate(BattleTeam& team, int rate);
    virtual bool IsTeamRouteDone(const BattleTeam&) { return true; }
    // The command layer's records.
    virtual void ReleaseCommandOrderRoute(CommandOrder&, int /*code*/) {}
    virtual std::unique_ptr<PathPlannerRecord> MakePathPlanner();
    virtual void FreeRouteNodes(CommandTeam&) {}
    // Finishes and drops the team's queued chain with a result code
    // (ClearCommandOrderChain). Least: each order's end is reported, then
    // the chain is freed.
    virtual void ClearCommandOrderChain(CommandTeam& team, int code);
    // The fire effect of one team against another at their positions. Least: 0.
    virtual int TeamFireEffect(const CommandTeam*, int /*classA*/, const MapPosition&, const CommandTeam*,
                               int /*classB*/, const MapPosition&) {
        return 0;
    }
    // The battle AI: whether the team is in its side's attack or defence
    // lists, dropping it from them, and from its group.
    virtual bool IsInAttackOrDefenceLists(const CommandTeam&) { return false; }
    virtual void DropFromAttackOrDefenceLists(CommandTeam&) {}
    virtual void ReleaseTeamFromAI(CommandTeam&) {}
    // The battle AI's reset (battle teardown). Least: nothing.
    virtual void ResetBattleAI() {}
    // The command period (battle clock / 100 once the command tick runs). Least: 0.
    virtual int CommandPeriod() { return 0; }
    // Whether the command team can fire smoke: its battle team's
    // CanTeamFireSmoke, false for a marker team.
    virtual bool CanCommandTeamFireSmoke(const CommandTeam&);
};

// --- AI queries ----------------------------------------------------------------------

class UnitAIServices {
public:
    virtual ~UnitAIServices() = default;
    virtual uint8_t TeamThreatMask(const BattleTeam&, const BattleTeam* /*enemy*/, bool /*useSpotted*/) { return 0; }
    // The spread distance (half-element units) of a team's movement mode. Least: a fixed 40.
    virtual int ChooseMovementMode(const BattleTeam&, int /*tile*/, int /*element*/, int /*otherTile*/,
                                   int /*otherElement*/, bool /*close*/) {
        return 40;
    }
    // The posture a soldier takes. Least: the one it has.
    virtual int ChooseSoldierPosture(const BattleSoldier& s);
    // Starts a posture change. Least: the posture is taken at once.
    virtual void StartPostureChange(BattleSoldier& s, int posture);
    // Starts REST in an action slot. Least: code REST, duration 0.
    virtual void StartRestAction(BattleSoldier& s, int slot);
    // A safer tile near a point. Least: the tile asked.
    virtual int FindSaferTile(const BattleTeam&, int tile, int /*avoidMask*/, int /*range*/) { return tile; }
    virtual void RetreatToOwnEdge(BattleSoldier&) {}
    virtual void SetTeamAIOrder(BattleTeam&, int /*kind*/, int /*tile*/, int /*element*/) {}
    virtual void ReportTeamContact(BattleTeam& /*shooter*/, BattleTeam* /*target*/, int /*tile*/, bool /*flag*/) {}
    // A soldier of the command team's battle team reported a casualty below
    // incapacitated (NotifySoldierCasualty): the command layer's reaction
    // (engage orders at the team's cell dropped, the can-fire-smoke bit).
    // Least, until the orders and AI: nothing (0).
    virtual int NoteTeamReport(CommandTeam&) { return 0; }
    // The direction from a macro cell toward the nearest cell held by a side.
    // Least: the direction of that side's entry edge.
    virtual int NearestEnemyCellDirection(int column, int row, int side);
    // The best free spot near a tile element for a soldier (vehicle null) or
    // a vehicle (soldier null); the value (0: none, the tile and element
    // unchanged). Least: the first free place in a fixed order around the
    // element asked: that element, the other elements of its tile, then the
    // tiles of the square rings up to ring 5; a soldier needs a free element
    // it may stand on, a vehicle a place where CanVehicleStandAt holds.
    virtual int ChooseBestPosition(BattleTeam& team, BattleSoldier* soldier, BattleVehicle* vehicle, int* tile,
                                   int* element, int weight);
};

// --- the hooks in force --------------------------------------------------------------

struct UnitHookSet {
    UnitViewHooks* view = nullptr;
    UnitNetworkHooks* network = nullptr;
    UnitSoundHooks* sound = nullptr;
    BattleEvents* events = nullptr;
    UnitSimServices* sim = nullptr;
    UnitOrderServices* orders = nullptr;
    UnitAIServices* ai = nullptr;
};

// Installs the members that are set (the caller keeps them alive); the
// others stay as they are.
void InstallUnitHooks(const UnitHookSet& hooks);
// Every interface back to its least behaviour.
void ResetUnitHooks();

UnitViewHooks& ViewHooks();
UnitNetworkHooks& NetHooks();
UnitSoundHooks& SoundHooks();
BattleEvents& Events();
UnitSimServices& SimServices();
UnitOrderServices& OrderServices();
UnitAIServices& AIServices();

// Convenience forms of the network roles.
inline bool UnitsAreHost() { return NetHooks().IsNetworkHost(); }
inline bool UnitsAreJoiner() { return NetHooks().IsNetworkJoiner(); }
