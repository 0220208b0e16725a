/*
 * Holds the single table of callbacks through which map code reaches other layers. The table
 * starts filled with harmless defaults, installs overlay the members they supply, and resets put
 * defaults back. Since empty members are never copied in, callers can invoke a hook without first
 * testing that it is set.
 */
#include "battle/map/MapServiceHooks.h"

namespace {
// Must set every member: calling an empty std::function throws std::bad_function_call. A new hook
// therefore needs a default here and a Take line in InstallMapServiceHooks.
MapServiceHooks LeastHooks() {
    MapServiceHooks h;
    h.strategic.mapHasBridge = [](int) { return false; };
    h.strategic.getMapBridge = [](int) { return MapBridgeInfo{}; };
    h.strategic.isBridgeZone = [](int, int) { return false; };
    // The permissive answer, so deployment is not restricted when no strategic layer is installed.
    h.strategic.isDeployCellAllowed = [](int, int, int, int) { return true; };
    h.strategic.lastDeployRefusal = [] { return -1; };
    h.strategic.chooseEntryZone = [](int, int, int) { return -1; };
    h.strategic.zoneTakeCost = [](int, int) { return 0; };
    h.strategic.objectiveZoneOfBG = [](int) { return -1; };
    h.strategic.getBGSlotByte = [](int) { return -1; };
    h.ai.getAISide = [] { return 255; };
    h.ai.planKind = [](int) { return 255; };
    h.ai.battleGroup = [](int) { return -1; };
    h.ai.refreshTeamOrders = [] {};
    h.ai.setCellBurningFlag = [](int, int, bool) {};
    h.sim.notifyFireEffect = [](int) {};
    h.net.isNetworkHost = [] { return false; };
    h.net.isNetworkJoiner = [] { return false; };
    h.net.sendMapDamage = [](int) {};
    h.net.sendBattleSetup = [](const CampaignBattleSetupBytes&) {};
    // Leaves the output record untouched, so it may be read only after a true result.
    h.net.takeReceivedBattleSetup = [](CampaignBattleSetupBytes*) { return false; };
    h.net.waitStep = [] { return false; };
    h.units.soldiersOnTile = [](int, int) { return std::vector<SoldierOnTile>{}; };
    h.units.vehiclesOnTile = [](int, int) { return std::vector<VehicleOnTile>{}; };
    h.units.setSoldierCasualtyState = [](int, int, int, int, int) {};
    h.units.setSoldierState = [](int, int, int) {};
    h.units.applyVehicleDamage = [](int, int, int, int, int) {};
    h.units.setTeamStatus = [](int, int, int) {};
    return h;
}

// Built during static initialisation, so no other file's static initialiser should install hooks;
// the order between files is not fixed.
MapServiceHooks gHooks = LeastHooks();

template <typename F>
void Take(F& into, const F& from) {
    // An empty std::function tests false, which is what lets a layer fill in only its own members.
    if (from) into = from;
}
}  // namespace

// The reference is to the live table, so a caller that keeps it sees later installs and resets.
const MapServiceHooks& MapServiceHooksInForce() { return gHooks; }
const MapServiceHooks& LeastMapServiceHooks() {
    // Built on the first call and separate from gHooks, so installs never alter it.
    static const MapServiceHooks least = LeastHooks();
    return least;
}

// The last install of a member wins. Passing an empty member does not clear an earlier one; only a
// reset does.
void InstallMapServiceHooks(const MapServiceHooks& h) {
    Take(gHooks.strategic.mapHasBridge, h.strategic.mapHasBridge);
    Take(gHooks.strategic.getMapBridge, h.strategic.getMapBridge);
    Take(gHooks.strategic.isBridgeZone, h.strategic.isBridgeZone);
    Take(gHooks.strategic.isDeployCellAllowed, h.strategic.isDeployCellAllowed);
    Take(gHooks.strategic.lastDeployRefusal, h.strategic.lastDeployRefusal);
    Take(gHooks.strategic.chooseEntryZone, h.strategic.chooseEntryZone);
    Take(gHooks.strategic.zoneTakeCost, h.strategic.zoneTakeCost);
    Take(gHooks.strategic.objectiveZoneOfBG, h.strategic.objectiveZoneOfBG);
    Take(gHooks.strategic.getBGSlotByte, h.strategic.getBGSlotByte);
    Take(gHooks.ai.getAISide, h.ai.getAISide);
    Take(gHooks.ai.planKind, h.ai.planKind);
    Take(gHooks.ai.battleGroup, h.ai.battleGroup);
    Take(gHooks.ai.refreshTeamOrders, h.ai.refreshTeamOrders);
    Take(gHooks.ai.setCellBurningFlag, h.ai.setCellBurningFlag);
    Take(gHooks.sim.notifyFireEffect, h.sim.notifyFireEffect);
    Take(gHooks.net.isNetworkHost, h.net.isNetworkHost);
    Take(gHooks.net.isNetworkJoiner, h.net.isNetworkJoiner);
    Take(gHooks.net.sendMapDamage, h.net.sendMapDamage);
    Take(gHooks.net.sendBattleSetup, h.net.sendBattleSetup);
    Take(gHooks.net.takeReceivedBattleSetup, h.net.takeReceivedBattleSetup);
    Take(gHooks.net.waitStep, h.net.waitStep);
    Take(gHooks.units.soldiersOnTile, h.units.soldiersOnTile);
    Take(gHooks.units.vehiclesOnTile, h.units.vehiclesOnTile);
    Take(gHooks.units.setSoldierCasualtyState, h.units.setSoldierCasualtyState);
    Take(gHooks.units.setSoldierState, h.units.setSoldierState);
    Take(gHooks.units.applyVehicleDamage, h.units.applyVehicleDamage);
    Take(gHooks.units.setTeamStatus, h.units.setTeamStatus);
}

// Replaces the stored callables and destroys what they captured, so it must not be called from
// inside a running hook.
void ResetMapServiceHooks() { gHooks = LeastHooks(); }

// Hooks of the other groups stay installed.
void ResetStrategicMapServiceHooks() { gHooks.strategic = LeastHooks().strategic; }
