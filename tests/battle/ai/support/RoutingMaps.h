#pragma once
// Generated battle maps for the routing's tests, fuzz target and benchmark:
// mixed ground with costs, hazards, bog and breakdown values, water, a river
// with a bridge, random exposure, and any size (also sizes that are not a
// multiple of 3, whose last tile rows and columns have no cell record).
#include <cstdint>
#include <random>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"

namespace routingtest {

enum : int {
    kOpen = 1,
    kRough = 2,
    kWoods = 3,
    kWater = 4,
    kHazard = 5,
    kStony = 6,
    kMud = 7,
    kGround36 = 36,
    kDeck = 300,
    kApproach = 309,
};

inline MapElementType MakeType(int foot, std::initializer_list<int> cls, uint32_t flags = 0, int bog = 0,
                               int breakdown = 0) {
    MapElementType t;
    t.footCost[0] = foot;
    t.footCost[1] = foot;
    t.footCost[2] = foot;
    int i = 0;
    for (int c : cls) t.classCost[i++] = c;
    t.flags = flags;
    t.valueD = bog;
    t.valueC = breakdown;
    return t;
}

inline std::vector<MapElementType> RoutingElements() {
    std::vector<MapElementType> e(310, MakeType(8, {5, 5, 5, 5, 5}));
    e[kOpen] = MakeType(6, {3, 3, 4, 5, 6});
    e[kRough] = MakeType(12, {8, 8, 10, 12, 15}, 0, 3);
    e[kWoods] = MakeType(18, {0, 0, 30, 40, 0});
    e[kWater] = MakeType(0, {0, 0, 0, 0, 0});
    e[kHazard] = MakeType(10, {6, 6, 6, 6, 6}, kElemFlagHinder);
    e[kStony] = MakeType(9, {7, 7, 7, 7, 7}, 0, 0, 2);
    e[kMud] = MakeType(14, {9, 9, 9, 9, 9}, 0, 4);
    e[kGround36] = MakeType(6, {3, 3, 4, 5, 6});
    e[kDeck] = MakeType(5, {4, 4, 4, 4, 4}, kElemFlagBridge);
    e[kApproach] = MakeType(5, {4, 4, 4, 4, 4});
    return e;
}

// Derives the passability bytes (255: the column can not be on the tile)
// and the bridge links, and sizes and fills the cell records' exposure.
inline void FinishRoutingMap(BattleMap& map, std::mt19937& rng, int exposureMax) {
    for (int t = 0; t < map.tileCount; ++t) {
        MapTile& tile = map.tiles[static_cast<size_t>(t)];
        bool foot = false, cls[5] = {};
        for (int e = 0; e < 16; ++e) {
            const MapElementType& type = map.elements[static_cast<size_t>(tile.elementId[e])];
            foot = foot || type.footCost[1] != 0;
            for (int k = 0; k < 5; ++k) cls[k] = cls[k] || type.classCost[k] != 0;
            if (HasFlag(type, kElemFlagBridge)) tile.flags |= kTileBridge;
        }
        tile.footBlockedSides = foot ? 0 : 255;
        for (int k = 0; k < 5; ++k) tile.blockedSides[k] = cls[k] ? 0 : 255;
    }
    // The directions in which a tile's bridge approaches lead over a bridge
    // (a crossing in one step needs them).
    for (int t = 0; t < map.tileCount; ++t) {
        map.tiles[static_cast<size_t>(t)].bridgeDirections = static_cast<uint8_t>(DeriveBridgeLinks(t));
    }
    map.cellColumns = static_cast<uint8_t>(map.width / 3);
    map.cellRows = static_cast<uint8_t>(map.height / 3);
    map.cells.clear();
    map.cells.resize(static_cast<size_t>(map.cellColumns) * map.cellRows);
    std::uniform_int_distribution<int> exposure(0, exposureMax);
    for (CellAnalysis& c : map.cells) {
        for (auto& sub : c.exposure) {
            for (int32_t& v : sub) v = exposureMax > 0 ? exposure(rng) : 0;
        }
    }
}

struct RoutingMapOptions {
    int width = 30;
    int height = 30;
    int water = 8;      // percent of elements under water
    int obstacles = 15; // percent of woods, hazards, mud and stones
    bool river = true;  // a river with one bridge across
    int exposureMax = 300;
};

// Makes `map` a generated map (the caller makes it current first).
inline void GenerateRoutingMap(BattleMap& map, uint32_t seed, const RoutingMapOptions& o) {
    std::mt19937 rng(seed);
    InitEmptyMap(map, o.width, o.height);
    map.elements = RoutingElements();
    std::uniform_int_distribution<int> pct(0, 99);
    const int obstacleKinds[5] = {kRough, kWoods, kHazard, kMud, kStony};
    for (int t = 0; t < map.tileCount; ++t) {
        MapTile& tile = map.tiles[static_cast<size_t>(t)];
        for (int e = 0; e < 16; ++e) {
            const int r = pct(rng);
            int id = kOpen;
            if (r < o.water) id = kWater;
            else if (r < o.water + o.obstacles) id = obstacleKinds[pct(rng) % 5];
            tile.elementId[e] = static_cast<int16_t>(id);
            tile.elementHeight[e] = static_cast<uint8_t>(pct(rng) < 10 ? pct(rng) % 4 : 0);
        }
    }
    if (o.river && o.width >= 6 && o.height >= 6) {
        // A river two tiles wide down the middle, a bridge row across it and
        // approach elements on both banks.
        const int rx = o.width / 2 - 1;
        const int by = o.height / 3 + static_cast<int>(rng() % static_cast<uint32_t>(o.height / 3));
        for (int y = 0; y < o.height; ++y) {
            for (int x = rx; x < rx + 2; ++x) {
                MapTile& tile = map.tiles[static_cast<size_t>(y * o.width + x)];
                for (int e = 0; e < 16; ++e) {
                    tile.elementId[e] = static_cast<int16_t>(y == by ? kDeck : kWater);
                    tile.elementHeight[e] = 0;
                }
            }
        }
        for (int e = 0; e < 16; ++e) {
            map.tiles[static_cast<size_t>(by * o.width + rx - 1)].elementId[e] =
                static_cast<int16_t>(e % 4 == 3 ? kApproach : kOpen);
            map.tiles[static_cast<size_t>(by * o.width + rx + 2)].elementId[e] =
                static_cast<int16_t>(e % 4 == 0 ? kApproach : kOpen);
        }
    }
    FinishRoutingMap(map, rng, o.exposureMax);
}

}  // namespace routingtest
