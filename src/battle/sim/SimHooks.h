#pragma once
// What the simulation calls in the orders and the battle AI, which are built
// above it. The base class is the least behaviour (the default); the orders
// and AI derive from it and install their own at start-up with
// InstallSimOrderHooks. Calls that the unit rules already route (the units'
// UnitOrderServices and UnitAIServices) are used from there, never repeated
// here.
#include <cstdint>

struct BattleSoldier;
struct BattleTeam;
struct BattleVehicle;
class CommandOrder;
class CommandTeam;
class GameState;
class MapPosition;
struct Waypoint;

// A command order's data as the battle tick binds it to its team.
struct BoundCommandOrder {
    int kind = 0;                 // the team order kind
    bool forced = false;          // the order's flag byte is clear
    bool face = false;
    int goalTile = -1;            // -1: the team's destination
    int goalElement = 255;
    BattleTeam* target = nullptr; // the target team, null none
    CommandTeam* commandTeam = nullptr;
};

// The least form's rest (clock units).
inline constexpr int kRestDuration = 10;

class SimOrderHooks {
public:
    virtual ~SimOrderHooks() = default;

    // --- contact grid ---

    // A side's first contact of the battle was made; the battle AI of that
    // side refreshes its teams' orders once. Least: nothing.
    virtual void WakeAIOnContact(int /*side*/) {}

    // --- events and radio ---

    // Hands a command order's event (25 waypoint reached, 32 released, ...)
    // to its order node. Least: nothing.
    virtual void NotifyOrderEvent(CommandOrder& /*order*/, int /*event*/) {}
    // Clears the battle team's link to its current command order. Least:
    // nothing.
    virtual void UnlinkTeamCurrentOrder(CommandTeam& /*commandTeam*/) {}

    // --- actions ---

    // Whether the command layer counts the team member as in place at its
    // spot (the team's last waypoint is done when all are). The command
    // layer keeps this answer: the member's move state is 5 (in position).
    virtual bool IsMemberInPlace(const BattleTeam& /*team*/, const BattleSoldier& soldier);

    // --- step costs and movement ---

    // Sets or clears the team's moving flag (a straggler rejoining clears
    // its origin team's). Least: nothing.
    virtual void SetTeamMovingFlag(BattleTeam& /*team*/, bool /*moving*/) {}

    // --- shots and impacts ---

    // The team comes under fire from a direction (0..7, 8 from above) by a
    // weapon instance; mode as for GetDirectionMask. Least: nothing.
    virtual void MarkTeamUnderFire(BattleTeam& /*team*/, int /*weapon*/, int /*direction*/, int /*mode*/) {}
    // The team's assigned target team, null for none. Least: none.
    virtual BattleTeam* GetTeamTarget(const BattleTeam& /*team*/) { return nullptr; }

    // --- morale reactions ---

    // The tile a team falls back to when its nerve goes. Least: up to six
    // tiles from its tile toward its side's entry edge (to the map's edge).
    virtual int FindFallBackTile(const BattleTeam& team);

    // --- status pass, alert and stress ---

    // The command team takes the battle team's state (position, strength,
    // morale) in the team's situation update. Least: nothing.
    virtual void RefreshCommandTeamFromTeam(BattleTeam& /*team*/) {}
    // The side's main direction of the battle AI (0..7, 255 none), read by a
    // calm team choosing cover. Least: none.
    virtual int SideMainDirection(int /*side*/) { return 255; }

    // --- session, tick and set-up ---
    // The runner's script mode installs its own forms of the placement, the
    // orders and the choice of soldier actions, so a scripted battle keeps
    // its hashes when the orders and AI land.

    // Gives every command team its controller (battle load). Least: nothing.
    virtual void AssignTeamControllers() {}
    // Carries out the order nodes submitted since the last pass. Least: none.
    virtual void ExecuteOrderNodes() {}
    // Drops the order nodes carried out (after a pass that left the battle
    // running). Least: nothing.
    virtual void PruneOrderNodes() {}
    // The command tick, before each battle tick. Least: nothing.
    virtual void CommandTick() {}
    // The periodic command-layer update (every 101 clock units). Least: nothing.
    virtual void UpdateCommandLayer(GameState* /*gs*/) {}
    // The next new command order to bind, null when none. Least: none.
    virtual CommandOrder* NextNewCommandOrder() { return nullptr; }
    // The battle team the order is for, null when none. Least: none.
    virtual BattleTeam* BindCommandOrderToTeam(CommandOrder& /*order*/) { return nullptr; }
    // The order's data for the team order it issues; false when the order
    // has none (it is then only counted). Least: false.
    virtual bool ReadCommandOrder(const CommandOrder& /*order*/, const BattleTeam& /*team*/,
                                  BoundCommandOrder* /*out*/) {
        return false;
    }
    // Copies the command team's planned route into out[0..max-1]; the count.
    // Least: no plan (0).
    virtual int CopyPlannedRoute(CommandTeam& /*commandTeam*/, Waypoint* /*out*/, int /*max*/) { return 0; }
    // Lets the command layer finish the team's command order once its last
    // step is done. Least: nothing.
    virtual void FinishCommandOrderIfDone(BattleTeam& /*team*/) {}
    // Starts the command layer with the computer commander (its Init and
    // start deployment): the command teams get their positions, where the
    // set-up then places their battle teams. Least: each team in play whose
    // command team has no position yet is placed on a passable tile of its
    // side's entry rectangle, in team order (a static team keeps the
    // position its battle group gave it and is placed there by the set-up).
    virtual void StartCommandLayer(GameState* gs);
    // The best macro cell and sub-position for a command team of a class and
    // side (group-plan flag, spread value) into `out`; false for none.
    // Least: none.
    virtual bool FindBestCellForTeam(const CommandTeam* /*commandTeam*/, int /*commandClass*/, int /*side*/,
                                     bool /*groupPlan*/, int /*spread*/, MapPosition* /*out*/) {
        return false;
    }
    // The team AI; whether the ordered command changed. Least: no change.
    virtual bool RunTeamAI(BattleTeam& /*team*/) { return false; }
    // Chooses and starts the next action of the soldier's slot (0 body, 1
    // weapon). Least: the soldier rests (REST for kRestDuration units).
    virtual void ChooseNextAction(BattleSoldier& soldier, int slot);
    // The team has a new order: the soldier's slot gives up its action when
    // the order asks for it. Least: nothing.
    virtual void CancelActionsOnNewOrder(BattleTeam& /*team*/, BattleSoldier& /*soldier*/, int /*slot*/) {}
    // Whether the computer commander of the side agrees to end the battle.
    // Least: never.
    virtual bool WantsBattleEnd(int /*side*/) { return false; }
    // The computer commander hears of arrived support. Least: nothing.
    virtual void NotifyAIArrival(int /*side*/) {}
    virtual void NotifyAIMortarArrival(int /*side*/) {}
    virtual void NotifyAIArtilleryArrival(int /*side*/) {}
    // The computer commander's demolition-ready flag of the side. Least: nothing.
    virtual void SetAIDemolitionReady(int /*side*/, bool /*ready*/) {}
};

// Installs the hooks (the caller keeps them alive); null puts the least
// behaviour back.
void InstallSimOrderHooks(SimOrderHooks* hooks);
SimOrderHooks& SimOrders();
