#pragma once
// The loaded battle map: its size values, the tile records, the element types
// the map code reads, and the battle values the map queries depend on.
//
// One BattleMap is current at a time (the battle's); every free function of
// the map module works on it. Tests and tools build small maps in memory and
// make them current with SetCurrentBattleMap.
#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/map/BattleMapRecords.h"

inline constexpr int kMaxMapSide = 120;
inline constexpr int kMaxTileCount = kMaxMapSide * kMaxMapSide;  // 14400
inline constexpr int kTilePixels = 64;
inline constexpr int kElementPixels = 16;
inline constexpr int kElementsPerTile = 16;
inline constexpr int kCellTiles = 3;
inline constexpr int kMaxCellSide = 40;

// Element flags (bit n = flag n of the element table).
enum MapElementFlag : uint32_t {
    kElemFlagSightSkip = 1u << 0,   // left out of the tile's sight-obstruction sum; blocks full sight steps
    kElemFlagSolid = 1u << 1,       // blocks coarse sight steps
    kElemFlagOpenBuilding = 1u << 2,
    kElemFlagBuilding = 1u << 3,
    kElemFlagLowCover = 1u << 4,
    kElemFlagCrushable = 1u << 5,
    kElemFlagRoof = 1u << 6,
    kElemFlagBridge = 1u << 7,
    kElemFlagNoWreck = 1u << 10,
    kElemFlagHinder = 1u << 11,
    kElemFlagFoxhole = 1u << 12,
    kElemFlagPit = 1u << 13,
    kElemFlagTreeHeight = 1u << 17,
    // The movement rules' names of the same bits (data/DataTables.h).
    kElemFlagSunken = 1u << 4,       // sunken ground: shelters from vehicles
    kElemFlagNoClimbCost = 1u << 10, // vehicles climb onto it without a height cost
    kElemFlagHazard = 1u << 11,      // a hazard element (mines); drives the hinder flag
};

// Fixed element ids.
inline constexpr int kElementWreck = 16;
inline constexpr int kElementDestroyedBridge = 222;
inline constexpr int kElementBridgeEnd = 309;
inline constexpr int kElementAltBridgeEnd = 7;

// The fields of one element type that the map code reads, copied from the
// element table when a map is loaded so that the hot paths read one compact
// record. The element table itself stays the one source.
struct MapElementType {
    uint8_t heightClass = 0;
    uint8_t floorLevel = 0;
    int16_t firstProtection[4] = {};
    int16_t secondProtection[4] = {};
    int16_t sightObstruction[4] = {};
    int16_t lastProtection = 0;
    int32_t kind = 0;
    int32_t damageClass = 0;
    int32_t footCost[3] = {};   // prone, crouching, standing
    int32_t classCost[5] = {};  // mobility classes 0..4
    int32_t valueC = 0;
    int32_t valueD = 0;
    uint32_t flags = 0;
    int32_t valueE = 0;
    int32_t treeType = -1;
    // Map damage (element table columns 47, 49, 50, 51).
    uint8_t damageForm = 0;       // 1 plain, 2 does not burn, 3..5 the rubble kinds
    int16_t rubbleElement = -1;   // replaces it when destroyed; -1 none
    int16_t crushElement = -1;    // replaces it when crushed by a vehicle; -1 none
    int16_t nextElement = -1;     // replaces it when it burns; -1 none
    // Blasts (element table columns 53..56; 0 blast resistance is explosive).
    int16_t hardness = 0;
    int16_t blastResistance = 2;
    int16_t blastScreen = 0;
    uint8_t blastProof = 0;       // 1: never destroyed by a kind whose blast value is below 2
};

inline bool HasFlag(const MapElementType& t, uint32_t flag) { return (t.flags & flag) != 0; }
// Bog and breakdown values of the drive step: values D and C of the element
// table (ElementBogValue / ElementBreakdownValue of data/DataTables.h).
inline int32_t ElementBogValue(const MapElementType& t) { return t.valueD; }
inline int32_t ElementBreakdownValue(const MapElementType& t) { return t.valueC; }
// An element of blast resistance 0 goes off when a blast reaches it.
inline bool IsExplosiveElement(const MapElementType& t) { return t.blastResistance == 0; }

// One tile of the battle map.
struct MapTile {
    uint16_t buildingCode = 0;
    uint8_t flags = 0;  // 0..3 fire level, 0x10 building burns, 0x20 bridge, 0x40 no wreck, 0x80 lit
    uint8_t elementHeight[16] = {};
    uint16_t soldierCountLow = 0;
    uint16_t soldierCountHigh = 0;
    uint16_t vehicleMask = 0;
    uint16_t sideMask = 0;
    uint16_t nearBuildingMask = 0;
    uint16_t roofPickMask = 0;
    uint8_t topHeight = 0;
    int16_t elementId[16] = {};
    int32_t obstacleValue = 0;
    uint8_t hinderFlag = 0;
    int32_t classMoveValue[5] = {};
    int32_t footMoveValue = 0;
    uint8_t blockedSides[5] = {};
    uint8_t footBlockedSides = 0;
    int16_t terrainScore[3] = {};
    int16_t terrainCover[3] = {};
    int32_t highestFloor = -1;
    int32_t densityA = 0;
    int32_t densityB = 0;
    uint8_t bridgeDirections = 0;
    uint8_t classBlockBits = 0;
};

inline constexpr uint8_t kTileFireMask = 0x0F;
inline constexpr uint8_t kTileBuildingBurns = 0x10;
inline constexpr uint8_t kTileBridge = 0x20;
inline constexpr uint8_t kTileNoWreck = 0x40;
inline constexpr uint8_t kTileLit = 0x80;

struct CellAnalysis;  // CellAnalysis.h

// Hooks into the subsystems around the map. Every hook has a working default.
struct BattleMapHooks {
    // Shows a map data error and ends the program; must not return.
    std::function<void(const std::string&)> fatalDataError;
    // One battle frame during a long load (one call per tile line).
    std::function<void()> yieldBattleFrame;
    // Lets the frame loop run during the line-of-sight cache build (on the
    // building thread, while worker threads read the map: it must not change
    // the map).
    std::function<void()> timedYield;
    // Progress of the line-of-sight cache build: observer cells done of the
    // total (0 first, total last). The default shows it on the status banner
    // when the game has one.
    std::function<void(int done, int total)> losBuildProgress;
    // A diagnostic line (a problem the player need not act on); the default
    // writes it to the standard error stream.
    std::function<void(const std::string&)> diagnosticLine;
    // A tile's terrain values were derived again; the default refreshes the
    // macro-cell costs of the tile.
    std::function<void(int tile, bool redraw, bool adjust)> onTileTerrainChanged;
    // The element shown at a fortification element, when the battle has a
    // fortification list; empty when it has none.
    std::function<int(int tile, int element)> fortificationElementAt;
    // Whether a battle vehicle could stand at the place (wreck test).
    std::function<bool(int vehicle, int tile, int element, int direction)> canVehicleStandAt;
    // Size of a vehicle type (vehicle table column 123); -1 for an unknown type.
    std::function<int(int vehicleType)> vehicleTypeSize;
};

struct BattleMap {
    // Map size values.
    int16_t width = 0;
    int16_t height = 0;
    int16_t tileCount = 0;
    int16_t cellRecordCount = 0;
    // Macro-cell grid (set by InitCellAnalysis / MakeCellGrid).
    uint8_t cellColumns = 0;
    uint8_t cellRows = 0;

    std::vector<MapTile> tiles;
    std::vector<MapElementType> elements;
    std::vector<CellAnalysis> cells;

    // Header values of the loaded map.
    std::string mapName;
    int32_t groundType = 0;
    uint8_t headerByte = 0;

    // Battle values the map code reads.
    int weatherCode = 0;          // game state weather; 4 haze, 6 and 7 night, 3 and 7 seasonal swap
    bool hasGameState = true;     // without one the weather adds nothing to sight
    bool firstTickPending = false;  // set until the battle's first tick: vehicles do not block sight
    bool battleLoading = false;     // no occupancy messages while set
    bool battleSetupPhase = false;  // wreck derivations run as initial while set
    int16_t losRebuildMode = 0;     // the cache is rebuilt instead of read while set
    bool losAutoRebuild = true;     // a missing or stale cache is rebuilt and written
    uint8_t homeDirection[2] = {0, 4};  // per side, set at battle start

    // Change mark of the last derived tile (hinder flag lost).
    bool tileChangedMark = false;

    // Last message formatted by the occupancy writers (the shared error text).
    std::string errorText;

    BattleMapHooks hooks;

    // The battle's control cells, fire and damage tables, victory locations
    // and night lights. Last, so that they go before the tiles (a light clears
    // its marks on them).
    BattleMapRecords records{this};

    BattleMap();
    ~BattleMap();
    BattleMap(const BattleMap&) = delete;
    BattleMap& operator=(const BattleMap&) = delete;
};

// The current battle map (always exists; empty between battles).
BattleMap& CurrentBattleMap();
// Makes `map` current and returns the previous one (tests and tools).
BattleMap* SetCurrentBattleMap(BattleMap* map);

// Empties the tile and cell vectors and the size values (battle teardown).
void FreeBattleMapTiles();

// Sizes an empty map in memory: tiles zeroed, the macro-cell grid sized.
// Precondition: 1 <= width, height <= 120.
void InitEmptyMap(BattleMap& map, int width, int height);

inline bool IsTileOnMap(int tile) { return tile >= 0 && tile < CurrentBattleMap().tileCount; }
// A point in map pixels that lies on the current map.
inline bool IsPointOnMap(int64_t x, int64_t y) {
    const BattleMap& m = CurrentBattleMap();
    return x >= 0 && y >= 0 && x < int64_t{m.width} * kTilePixels && y < int64_t{m.height} * kTilePixels;
}

inline MapTile& MapTileAt(int tile) {
    BattleMap& m = CurrentBattleMap();
    assert(tile >= 0 && tile < m.tileCount);
    return m.tiles[static_cast<size_t>(tile)];
}

inline const MapElementType& MapElementTypeAt(int id) {
    const BattleMap& m = CurrentBattleMap();
    assert(id >= 0 && static_cast<size_t>(id) < m.elements.size());
    return m.elements[static_cast<size_t>(id)];
}

// Element type of a tile element (element 0..15).
inline const MapElementType& TileElementType(int tile, int element) {
    assert(element >= 0 && element < 16);
    return MapElementTypeAt(MapTileAt(tile).elementId[element]);
}

// Ground height of an element: elementHeight + floor level x 12, in 8 bits.
inline uint8_t ElementGroundHeight(int tile, int element) {
    const MapTile& t = MapTileAt(tile);
    return static_cast<uint8_t>(t.elementHeight[element] +
                                MapElementTypeAt(t.elementId[element]).floorLevel * 12);
}

inline int TileX(int tile) { return tile % CurrentBattleMap().width; }
inline int TileY(int tile) { return tile / CurrentBattleMap().width; }
// The centre of a tile's element in map pixels; (0, 0) for a tile off the map.
inline void TileElementToPoint(int tile, int element, int* x, int* y) {
    const bool on = IsTileOnMap(tile);
    *x = on ? TileX(tile) * kTilePixels + (element % 4) * 16 + 8 : 0;
    *y = on ? TileY(tile) * kTilePixels + (element / 4) * 16 + 8 : 0;
}
// The exact map point of a position given by tile, element and the pixel
// offsets inside the element (a vehicle's place): the element's corner plus
// the offsets; (subX, subY) for a tile off the map.
inline void ElementPixelPosition(int tile, int element, int subX, int subY, int* x, int* y) {
    const bool on = IsTileOnMap(tile);
    *x = subX + (on ? TileX(tile) * kTilePixels + (element % 4) * 16 : 0);
    *y = subY + (on ? TileY(tile) * kTilePixels + (element / 4) * 16 : 0);
}
