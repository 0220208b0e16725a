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

class SimOrderHooks {
public:
    virtual ~SimOrderHooks() = default;

    // --- contact grid ---

    // A side's first contact of the battle was made; the battle AI of that
    // side refreshes its teams' orders once. Least: nothing.
    virtual void WakeAIOnContact(int /*side*/) {}

    // --- events and radio ---

    // Hands a command order's event (25 waypoint reached, 32 released, ...)
    // to its order node. Pending (orders): nothing.
    virtual void NotifyOrderEvent(CommandOrder& /*order*/, int /*event*/) {}
    // Clears the battle team's link to its current command order. Pending
    // (orders): nothing.
    virtual void UnlinkTeamCurrentOrder(CommandTeam& /*commandTeam*/) {}

    // --- actions ---

    // Whether the command layer counts the team member as in place at its
    // spot (the team's last waypoint is done when all are). Pending: the
    // member's move state is 5 (in position).
    virtual bool IsMemberInPlace(const BattleTeam& /*team*/, const BattleSoldier& soldier);

    // --- step costs and movement ---

    // Sets or clears the team's moving flag (a straggler rejoining clears
    // its origin team's). Pending: nothing.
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
};

// Installs the hooks (the caller keeps them alive); null puts the least
// behaviour back.
void InstallSimOrderHooks(SimOrderHooks* hooks);
SimOrderHooks& SimOrders();
