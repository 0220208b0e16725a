#pragma once
// Small in-memory battle maps over a compact element table.
#include <memory>
#include <string>
#include <vector>

#include "battle/map/BattleMap.h"

namespace maptest {

// Element ids of the fixture table.
enum : int {
    kOpen = 0,       // open ground, every cost 10
    kWall = 1,       // solid wall: flags 0 and 1, height class 2, impassable
    kWoods = 2,      // trees: sight obstruction 100, vehicles slow
    kWater = 3,      // deep water: impassable for all
    kDeck = 4,       // bridge deck: flag 7
    kHouse = 5,      // closed building element: flag 3, foot passable
    kNoProne = 6,    // passable, but prone cost 0 (closes diagonal corners)
    kEnd = 309,      // bridge end
};

struct MapTestSupport {
    BattleMap map;
    BattleMap* previous = nullptr;

    // A width x height map of open ground (heights 0), not yet derived.
    MapTestSupport(int width, int height);
    ~MapTestSupport();

    void SetElement(int tile, int element, int id, int height = 0);
    // Sets element (ex, ey) in element coordinates of the whole map.
    void SetAt(int ex, int ey, int id, int height = 0);
    void FillTile(int tile, int id, int height = 0);
    void Derive();
};

std::vector<MapElementType> FixtureElements();

// A tile file text: header, '&' line, the tile lines (all open ground, height h).
std::string TileFileText(int width, int height, int heightValue = 0);

}  // namespace maptest
