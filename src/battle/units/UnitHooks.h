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

#include "core/CheckedFormat.h"

struct BattleSoldier;
struct BattleTeam;
struct BattleVehicle;
struct WeaponInstance;
class CommandTeam;
class CommandOrder;
class MapPosition;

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

class BattleEvents {
public:
    virtual ~BattleEvents() = default;
    virtual void NetSyncWeapon(const WeaponInstance&) {}
    virtual void NetSyncTeam(const BattleTeam&) {}
    virtual void NetSyncSoldier(const BattleSoldier&) {}
    virtual void NetQueueTeamChange(const BattleTeam&) {}
    virtual void NetQueueTeamUpdate(const BattleTeam&) {}
    virtual void NetSyncTeamFull(const BattleTeam&) {}
    virtual void NetSyncTeamAndVehicle(const BattleTeam&) {}
    virtual void NotifyVehicleState(const BattleVehicle&, int /*mount*/, int /*effect*/) {}
    virtual void SyncVehicleToCommandTeam(const BattleVehicle&) {}
    virtual void NotifySoldierActionChanged(const BattleSoldier&, int32_t /*clock*/, int /*slot*/) {}
    virtual void NotifySoldierCasualty(const BattleSoldier&, int /*previousHealth*/, int32_t /*clock*/,
                                       int /*notice*/) {}
    // A team's radio message (a battle-log line with a voice cue).
    virtual void TeamRadioMessage(const BattleTeam&, const std::string& /*text*/, int /*channel*/, int /*cue*/) {}
    virtual void PlayVoiceCue(int /*cue*/, const BattleTeam&) {}
    // Changes the team's class; its command team takes class 17 for a new
    // class 0 or 40, else 1.
    virtual void ChangeTeamClass(BattleTeam& team, int teamClass);
    // Whether a side may see the team: its own teams unless surrendered or
    // eliminated; an enemy team with the side's see-enemy option or the
    // reveal-all option, or when spotted or surrendered.
    virtual bool IsTeamVisibleToSide(const BattleTeam& team, int side);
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
    // The side of a nation. Least: the nations table (255 outside).
    virtual int SideOfNation(int nation);
    // The team's state code for the command layer (0 for 0 and 255). Least: 0.
    virtual int GetTeamStateCode(const CommandTeam&) { return 0; }
    // Empties the contact grid's rows (battle teardown). Least: nothing.
    virtual void ClearContactGrid() {}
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
    // The direction from a macro cell toward the nearest cell held by a side.
    // Least: the direction of that side's entry edge.
    virtual int NearestEnemyCellDirection(int column, int row, int side);
    // The fire effect of one team against another at their positions. Least: 0.
    virtual int TeamFireEffect(const CommandTeam*, int /*classA*/, const MapPosition&, const CommandTeam*,
                               int /*classB*/, const MapPosition&) {
        return 0;
    }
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
