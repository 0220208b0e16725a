#pragma once
// The rules of bridges and conditional links that the nodes ask: who
// controls a bridge, whether a BG may pass between two zones, and a link's
// verdict on a crossing. The bridge's state changes, pictures and map effects
// are the bridge operations' own.
#include <cstdint>

#include "campaign/state/ConditionalMapLink.h"
#include "campaign/state/StrategicBridge.h"

class GameState;
class StrategicMap;
class StrategicNode;

inline constexpr uint16_t kBridgeStanding = 1;
inline constexpr uint16_t kBridgeChargeLaid = 2;
inline constexpr uint16_t kBridgeUnderRepair = 4;
inline constexpr uint16_t kBridgeRepaired = 8;

// Link verdicts besides 0 (refused), 1 (free) and 2 (uses the side's permission).
inline constexpr int16_t kLinkAlreadyCrossed = static_cast<int16_t>(0x8000);
inline constexpr int16_t kLinkNotOwner = static_cast<int16_t>(0x8001);
inline constexpr int16_t kLinkSupplyTooLow = static_cast<int16_t>(0x8002);
inline constexpr int16_t kLinkWrongKind = static_cast<int16_t>(0x8003);

// --- bridges (the node's copy of its map's record)
bool BridgeIsStanding(const StrategicBridge& b);
// 0, 1 or 2 (contested), 255 without zones or game state.
int BridgeControllingSide(const StrategicBridge& b, const GameState* gs);
bool BridgeSideHoldsZone(const StrategicBridge& b, const GameState* gs, int side);
bool BridgeIsBridgeZone(const StrategicBridge& b, int zone);
// Whether the straight line from tile a to tile b crosses the dividing line
// (false) on a map `width` tiles wide; a standing bridge that `side` controls
// lets everything through unless ignoreHolder.
bool BridgePathClear(const StrategicBridge& b, const GameState* gs, int side, int a, int c, int width,
                     bool ignoreHolder);
bool BridgeSameSide(const StrategicBridge& b, const GameState* gs, int side, int zoneA, int zoneB, bool ignoreHolder);
// Whether the BG may cross between the zones; supplyOfSide is the BG side's
// supply state on the bridge's node.
bool BridgeCanCross(const StrategicBridge& b, const GameState* gs, int side, int bgKind, int zoneA, int zoneB,
                    int supplyOfSide);

// State updates. supply: the node's two per-side supply states, or null.
void BridgeRefresh(StrategicBridge& b, const GameState* gs, const uint8_t* supply);
// Under repair: progress by one, or (turns per day + 1) / 2 with the night
// mark; past the repair time the bridge stands repaired (flags 9) and the
// map's change log forgets the damage of its tiles.
void BridgeAdvanceRepair(StrategicBridge& b, GameState* gs, bool nightMark);
// clock: the battle clock's value (the length of the turn's last battle).
void BridgeTurnUpdate(StrategicBridge& b, const GameState* gs, const uint8_t* supply, bool holderInFirstSlot,
                      int32_t clock);

// --- links (the map's table)
int LinkOtherMap(const ConditionalMapLink& link, int map);
int16_t LinkStateForSide(const StrategicMap& map, const ConditionalMapLink& link, int side);
int16_t LinkVerdict(const StrategicMap& map, const ConditionalMapLink& link, int bg);
