/*
 * Builds a battle map in memory from a small element table and makes it the current map for as
 * long as the fixture lives. Element edits write only ids and heights, so a test places its
 * elements first and then calls Derive before reading move values or blocked sides. The tile file
 * text is built separately and needs no fixture.
 */
#include "MapTestSupport.h"

#include <sstream>

#include "battle/map/TileTerrain.h"

namespace maptest {

std::vector<MapElementType> FixtureElements() {
    // Sized so that kEnd, 309, is the last valid index; ids not changed below stay plain ground at
    // cost 10.
    std::vector<MapElementType> e(310);
    for (MapElementType& t : e) {
        t.footCost[0] = t.footCost[1] = t.footCost[2] = 10;
        for (int& c : t.classCost) c = 10;
    }
    MapElementType& wall = e[kWall];
    wall.heightClass = 2;
    wall.flags = kElemFlagSightSkip | kElemFlagSolid;
    for (int& c : wall.footCost) c = 0;
    for (int& c : wall.classCost) c = 0;
    for (int16_t& s : wall.sightObstruction) s = 512;
    MapElementType& woods = e[kWoods];
    woods.heightClass = 2;
    woods.treeType = 1;
    for (int16_t& s : woods.sightObstruction) s = 100;
    woods.classCost[0] = woods.classCost[1] = woods.classCost[2] = 0;
    MapElementType& water = e[kWater];
    for (int& c : water.footCost) c = 0;
    for (int& c : water.classCost) c = 0;
    e[kDeck].flags = kElemFlagBridge;
    e[kDeck].footCost[1] = 8;
    MapElementType& house = e[kHouse];
    house.heightClass = 2;
    house.flags = kElemFlagBuilding;
    for (int& c : house.classCost) c = 0;
    for (int16_t& s : house.sightObstruction) s = 512;
    e[kNoProne].footCost[0] = 0;
    e[kEnd].flags = kElemFlagBridge;
    return e;
}

MapTestSupport::MapTestSupport(int width, int height) {
    map.elements = FixtureElements();
    map.hooks.fatalDataError = [](const std::string& text) { throw std::runtime_error(text); };
    InitEmptyMap(map, width, height);
    previous = SetCurrentBattleMap(&map);
}

// Puts back the map that was current before, so nested fixtures must end in reverse order of
// creation.
MapTestSupport::~MapTestSupport() { SetCurrentBattleMap(previous); }

void MapTestSupport::SetElement(int tile, int element, int id, int height) {
    map.tiles[static_cast<size_t>(tile)].elementId[element] = static_cast<int16_t>(id);
    map.tiles[static_cast<size_t>(tile)].elementHeight[element] = static_cast<uint8_t>(height);
}

void MapTestSupport::SetAt(int ex, int ey, int id, int height) {
    // Four elements per tile each way: on a map 8 tiles wide, (11, 8) gives tile 2 * 8 + 2 = 18,
    // element 0 * 4 + 3 = 3.
    SetElement((ey / 4) * map.width + ex / 4, (ey % 4) * 4 + ex % 4, id, height);
}

void MapTestSupport::FillTile(int tile, int id, int height) {
    for (int e = 0; e < 16; ++e) SetElement(tile, e, id, height);
}

void MapTestSupport::Derive() { DeriveAllTiles(); }

std::string TileFileText(int width, int height, int heightValue) {
    std::ostringstream out;
    // The parser tests edit this text by exact match, and a pattern that is not found changes
    // nothing, so keep the layout in step with them.
    out << "16\nTest Map\n" << width << "\n" << height << "\n0\n0\nfree text\n&\n";
    for (int t = 0; t < width * height; ++t) {
        out << t;
        for (int e = 0; e < 16; ++e) out << " 0";
        for (int e = 0; e < 16; ++e) out << " " << heightValue;
        out << "\n";
    }
    return out.str();
}

}  // namespace maptest
