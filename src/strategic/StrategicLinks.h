#pragma once
// The rules of bridges and conditional links that the nodes ask: who
// controls a bridge, whether a BG may pass between two zones, and a link's
// verdict on a crossing. The bridge's state changes, pictures and map effects
// are the bridge operations' own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "state/ConditionalMapLink.h"
#include "state/StrategicBridge.h"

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

// --- the rest of the bridge (StrategicBridges.cpp) ------------------------------------------------

struct MapZone;
// The loaded pictures of a bridge (owned by its node).
struct BridgeTextures;

// 0..7: the frame of the bridge icon on the strategic screen: 3 under
// repair, else 1 with the charge laid, else 0 standing, else 2 (down); plus
// 4 for kind 2.
int BridgeImageState(const StrategicBridge& b);
// The timer scaled by the difficulty (0..4) of the side that does not hold
// the bridge: x 2/3, 4/5, 1, 6/5, 3/2, truncated. Only a timer above 0 with
// a holder (0 or 1) and a game state; the difficulty is clamped to 0..4.
void BridgeScaleTimer(StrategicBridge& b, const GameState* gs);
// The centre tile of a zone's macro cell on a map `width` tiles wide, -1
// when the cell lies outside the map's macro grid (width / 3 x height / 3).
int ZoneCentreTile(const MapZone& zone, int width, int height);
// Each zone's side of the dividing line, walking the zones in order from
// zone 0 (side 0) while their value is above 0: a zone takes its
// predecessor's side when the straight path between their centres crosses
// no segment of the line, else the other side. The map's size is passed in
// (never the loaded battle map's). A zone whose cell lies off the map takes
// its predecessor's side and the walk goes on from the last zone that had a
// centre; a line point off the map ends the line. False (nothing changed)
// for a size outside 1..120. Then the centre tile, when the loaded battle
// map is the bridge's.
bool BridgeComputeZoneSides(StrategicBridge& b, const MapZone zones[16], int width, int height, const GameState* gs);
// The centre tile from the bridge tiles on the loaded battle map: only when
// that map is the bridge's (the game state's battle map, tiles loaded); the
// tiles are taken in order until one lies more than 100 (half elements,
// element 5 of each) from the one before. False when not computed.
bool BridgeComputeCentreTile(StrategicBridge& b, const GameState* gs);
// Whether the loaded battle map is the bridge's map.
bool BridgeMapIsLoaded(const StrategicBridge& b, const GameState* gs);
// One demolition attempt; true when the bridge is down now. `heldByHolder`
// is the number of the listed zones (in order until the first empty one)
// whose zone holder is the bridge's holder. Draws: GameRandom once for the test and,
// only when that fails, once more for the new timer. The textures (may be
// null) are released first. On success with the bridge's battle map loaded
// and the battle clock above 0, a round lands on the centre and the bridge
// tiles are cleared of units and their elements damaged.
bool BridgeDemolish(StrategicBridge& b, int heldByHolder, bool joiner, BridgeTextures* textures, const GameState* gs);
// At battle load: a bridge that is not standing damages its tiles on the
// loaded map (when it is the bridge's); the set-up releases the marks.
void BridgeApplyToMap(StrategicBridge& b, const GameState* gs);

// --- bridge pictures (StrategicBridgePictures.cpp) ------------------------------------------------

// A picture of Graphics/BRIDGES.AZP decoded: rows from the top, 32-bit
// A8R8G8B8 or 16-bit X1R5G5B5 pixels.
struct BridgePicturePixels {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    std::vector<uint8_t> pixels;
};
// Checks a TGA picture against its data and decodes it: width and height
// 1..4096, depth 16 or 32, no image id, no colour map, and all the pixels
// present; byte 17's origin bit (0x20) set means the rows start at the top.
// False for anything else.
bool DecodeBridgePicture(const uint8_t* data, size_t size, BridgePicturePixels* out);
// Releases a bridge's pictures (every slot) and closes the shared archive.
void BridgeReleaseGraphics(BridgeTextures* textures);
// Releases the state pictures only (a repair completed).
void BridgeReleaseStatePictures(BridgeTextures* textures);
// Draws the bridge's state pictures (variant 0 when down, 1 when standing
// and repaired; none for a bridge that was never repaired) or its girders
// (variant 1 when standing and never repaired, else 0) over the battle view.
// `textures` is created on first use. True when something was drawn.
bool BridgeDrawStatePictures(StrategicBridge& b, std::shared_ptr<BridgeTextures>& textures);
bool BridgeDrawGirders(StrategicBridge& b, std::shared_ptr<BridgeTextures>& textures);
