#pragma once
// A small hand-made map over the generated maps' element palette: every
// element open ground (foot 6; vehicle columns 3, 3, 4, 5, 6), exposure 0.
#include <random>

#include "../support/RoutingMaps.h"

class RoutingTestMap {
public:
    RoutingTestMap(int width, int height) {
        InitAngleTables();
        InitGeometryTables();
        previous_ = SetCurrentBattleMap(&map);
        InitEmptyMap(map, width, height);
        map.elements = routingtest::RoutingElements();
        for (MapTile& t : map.tiles) {
            for (auto& e : t.elementId) e = routingtest::kOpen;
        }
        Finish();
    }
    ~RoutingTestMap() { SetCurrentBattleMap(previous_); }
    void Set(int tile, int element, int id) { map.tiles[static_cast<size_t>(tile)].elementId[element] = static_cast<int16_t>(id); }
    void Fill(int tile, int id) {
        for (int e = 0; e < 16; ++e) Set(tile, e, id);
    }
    // Derives passability and bridge links again; exposure back to 0.
    void Finish() {
        std::mt19937 rng(1);
        routingtest::FinishRoutingMap(map, rng, 0);
    }
    BattleMap map;

private:
    BattleMap* previous_ = nullptr;
};
