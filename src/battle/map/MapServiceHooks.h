#pragma once
// The services of the layers above the map that map control, victory
// locations, fires and map damage call. Each starts as the least behaviour
// (noted on each, with the layer that replaces it); the owning layer installs
// its own at start-up through InstallMapServiceHooks. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// --- strategic layer (strategic) ------------------------------------------------------

struct MapBridgeInfo {
    int side = -1;    // the side controlling the bridge; -1 none
    int timer = -1;   // demolition timer; -1 none under way
    int zones[3] = {-1, -1, -1};
};

struct StrategicMapHooks {
    // Whether the map has a bridge that is down (not standing). Least: no bridge.
    std::function<bool(int map)> mapHasBridge;
    // The bridge of the battle's map. Least: none (side -1).
    std::function<MapBridgeInfo(int map)> getMapBridge;
    // Whether the zone is one of the map's bridge zones. Least: none is.
    std::function<bool(int map, int zone)> isBridgeZone;
    // Whether the cell lies in the deployment mask of the battle group's node
    // for the team type. Least: every cell.
    std::function<bool(int column, int row, int battleGroup, int teamType)> isDeployCellAllowed;
    // Why the strategic layer refused the last deployment place (a code the
    // refusal text 32356 + code names). Least: -1, none.
    std::function<int()> lastDeployRefusal;
    // The strategic layer's entry zone of a side on the map. Least: -1.
    std::function<int(int side, int map, int otherZone)> chooseEntryZone;
    // Extra cost for the battle group to take the zone (-1 forbids). Least: 0.
    std::function<int(int zone, int battleGroup)> zoneTakeCost;
    // The zone the strategic layer names as the battle group's objective. Least: -1.
    std::function<int(int battleGroup)> objectiveZoneOfBG;
    // The zone byte of the node slot that holds the battle group. Least: -1.
    std::function<int(int battleGroup)> getBGSlotByte;
};

// --- battle AI (battle/ai) ------------------------------------------------------------------

struct BattleAIHooks {
    // The side the battle AI plays. Least: none (255).
    std::function<int()> getAISide;
    // The AI side's plan kind and battle group. Least: kind 255, group -1.
    std::function<int(int side)> planKind;
    std::function<int(int side)> battleGroup;
    // Re-evaluates the AI's team orders. Least: nothing.
    std::function<void()> refreshTeamOrders;
    // Marks or clears a macro cell as burning. Least: nothing.
    std::function<void(int column, int row, bool burning)> setCellBurningFlag;
};

// --- battle simulation (battle/sim) ------------------------------------------------------

struct BattleSimMapHooks {
    // Starts the flames' effect of a new fire and its network notice. Least: nothing.
    std::function<void(int slot)> notifyFireEffect;
};

// --- network (net) ---------------------------------------------------------------------------

inline constexpr int kCampaignBattleSetupBytes = 20;
using CampaignBattleSetupBytes = std::array<uint8_t, kCampaignBattleSetupBytes>;

struct NetworkMapHooks {
    // The two roles. Least: neither (as without a link).
    std::function<bool()> isNetworkHost;
    std::function<bool()> isNetworkJoiner;
    // Host: sends one map-damage slot to the joiner. Least: nothing.
    std::function<void(int slot)> sendMapDamage;
    // Host: sends the battle set-up record to the joiner. Least: nothing.
    std::function<void(const CampaignBattleSetupBytes&)> sendBattleSetup;
    // Joiner: true and the host's record when it has arrived (the arrival is
    // then cleared). Least: never.
    std::function<bool(CampaignBattleSetupBytes* out)> takeReceivedBattleSetup;
    // Joiner, while it waits for the record: pumps the game link once and
    // runs one battle frame; false when the player cancelled the wait.
    // Least: false.
    std::function<bool()> waitStep;
};

// --- battle units (battle/units) ---------------------------------------------------------

struct SoldierOnTile {
    int team = -1;
    int soldier = -1;
    int teamVehicleSlot = -1;  // the team's vehicle; -1 on foot
};
struct VehicleOnTile {
    int vehicle = -1;
    int team = -1;  // the team that owns it now
};

struct BattleUnitHooks {
    // The battle soldiers and vehicles of a side that stand on the tile.
    // Least: none.
    std::function<std::vector<SoldierOnTile>(int side, int tile)> soldiersOnTile;
    std::function<std::vector<VehicleOnTile>(int side, int tile)> vehiclesOnTile;
    // Worsens a soldier's health state (4 killed). Least: nothing.
    std::function<void(int side, int team, int soldier, int state, int flag)> setSoldierCasualtyState;
    // Sets a soldier's state (7: gone from the map). Least: nothing.
    std::function<void(int side, int soldier, int state)> setSoldierState;
    // Applies hit effect bits to a vehicle (0x40 destroys it). Least: nothing.
    std::function<void(int side, int vehicle, int mount, int effectBits, int flag)> applyVehicleDamage;
    // Sets a team's status. Least: nothing.
    std::function<void(int side, int team, int status)> setTeamStatus;
};

struct MapServiceHooks {
    StrategicMapHooks strategic;
    BattleAIHooks ai;
    BattleSimMapHooks sim;
    NetworkMapHooks net;
    BattleUnitHooks units;
};

// The hooks in force (every member set).
const MapServiceHooks& MapServiceHooksInForce();
// Every member at its least behaviour (what a reset puts back).
const MapServiceHooks& LeastMapServiceHooks();
// Installs the members that are set; the others stay as they are.
void InstallMapServiceHooks(const MapServiceHooks& hooks);
// Every member back to its least behaviour (tests).
void ResetMapServiceHooks();
// The strategic layer's members back to their least behaviour (when the
// strategic map goes away).
void ResetStrategicMapServiceHooks();
