// Tile derivation: border closures, map edges, buildings, wrecks and the
// terrain values, with values worked out by hand from the fixture elements.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MapTestSupport.h"
#include "battle/map/TileTerrain.h"

using namespace maptest;

namespace {

// The tile one step from tile 12 of a 5 x 5 map in direction d.
int NeighbourOf12(int d) {
    static const int kTiles[8] = {7, 8, 13, 18, 17, 16, 11, 6};
    return kTiles[d];
}

}  // namespace

TEST(TileTerrain, BorderPairsCloseSides) {
    // Tile 12 of a 5 x 5 map; each case makes some of its own elements and
    // some of its neighbours' elements impassable on foot and says whether
    // the side bit d ends up set. Every side is open by its own groups, so a
    // set bit comes from the border pairs alone.
    struct {
        int d;
        std::vector<int> own;                          // tile 12's blocked elements
        std::vector<std::pair<int, int>> neighbours;   // (direction of the tile, element)
        bool closed;
    } cases[] = {
        {0, {1}, {{0, 14}}, true},
        {0, {1}, {}, false},
        {0, {}, {{0, 13}, {0, 14}}, true},
        {1, {}, {{1, 12}, {0, 15}, {2, 0}}, true},
        {1, {}, {{1, 12}, {0, 15}}, false},
        {1, {7}, {{1, 12}, {0, 15}}, false},  // the third pair is (3, E 0), not (7, E 0)
        {1, {2}, {{1, 12}, {2, 0}}, true},
        {2, {}, {{2, 4}, {2, 8}}, true},
        {2, {7}, {{2, 8}}, true},
        {2, {}, {{2, 4}}, false},
        {3, {}, {{3, 0}, {4, 3}, {2, 12}}, true},
        {3, {11}, {{3, 0}, {4, 3}}, false},  // the third pair is (7, E 12), not (11, E 12)
        {3, {7}, {{3, 0}, {4, 3}}, true},
        {4, {}, {{4, 1}, {4, 2}}, true},
        {4, {13}, {{4, 2}}, true},
        {4, {}, {{4, 1}}, false},
        {5, {}, {{5, 3}, {4, 0}, {6, 15}}, true},
        {5, {}, {{5, 3}, {4, 0}}, false},
        {6, {}, {{6, 7}, {6, 11}}, true},
        {6, {4}, {{6, 11}}, true},
        {6, {}, {{6, 7}}, false},
        {7, {}, {{7, 15}, {0, 12}, {6, 3}}, true},
        {7, {1}, {{7, 15}, {6, 3}}, true},
        {7, {1}, {{7, 15}}, false},
    };
    for (const auto& c : cases) {
        MapTestSupport fx(5, 5);
        for (int e : c.own) fx.SetElement(12, e, kWater);
        for (const auto& [dir, e] : c.neighbours) fx.SetElement(NeighbourOf12(dir), e, kWater);
        std::string what = "d " + std::to_string(c.d) + " own";
        for (int e : c.own) what += " " + std::to_string(e);
        // The tile's own groups leave the side open...
        DeriveTileData(12, true, false);
        ASSERT_FALSE((MapTileAt(12).footBlockedSides >> c.d) & 1) << what;
        // ... and one direction completes it: 1 when the bit changed.
        EXPECT_EQ(DeriveTileDirections(12, c.d), c.closed ? 1 : 0) << what;
        EXPECT_EQ((MapTileAt(12).footBlockedSides >> c.d) & 1, c.closed ? 1 : 0) << what;
        EXPECT_EQ(DeriveTileDirections(12, c.d), 0) << what;  // nothing changes a second time
        // The whole-map derivation agrees.
        fx.Derive();
        EXPECT_EQ((MapTileAt(12).footBlockedSides >> c.d) & 1, c.closed ? 1 : 0) << what;
    }
}

TEST(TileTerrain, MapEdgesSurviveADerivationAgain) {
    MapTestSupport fx(5, 5);
    // Tile 12's west border closed by its neighbour (elements 7 and 11 of tile 11).
    fx.SetElement(11, 7, kWater);
    fx.SetElement(11, 11, kWater);
    fx.Derive();
    struct {
        int tile;
        uint8_t foot;
    } cases[] = {
        {0, 0xE3},   // north-west corner: N, NE, SW, W, NW
        {2, 0x83},   // top edge: N, NE, NW
        {4, 0x8F},   // north-east corner: N, NE, E, SE, NW
        {10, 0xE0},  // west edge: SW, W, NW
        {24, 0x3E},  // south-east corner: NE, E, SE, S, SW
        {12, 0x40},  // inside, its west border closed by the neighbour
        {6, 0x00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapTileAt(c.tile).footBlockedSides, c.foot) << "after loading, tile " << c.tile;
        const int edges = c.foot & ~0x40;  // the map-edge sides close every class too
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(MapTileAt(c.tile).blockedSides[k] & edges, edges) << "tile " << c.tile << " class " << k;
        }
    }
    // Damage derives single tiles again: their own edges and borders stay closed.
    for (const auto& c : cases) DeriveTileData(c.tile, false, false);
    for (const auto& c : cases) EXPECT_EQ(MapTileAt(c.tile).footBlockedSides, c.foot) << "again, tile " << c.tile;
    EXPECT_EQ(MapTileAt(0).blockedSides[0], 0xE3);
}

TEST(TileTerrain, WalkBuildingEdge) {
    // A 5 x 5 map; the walks start in tile 12. Element 7 of the table is an
    // open building element (building flag and flag 2).
    enum Fill { kAllHouse, kColumnHouse, kOnlyEnd, kNone };
    struct {
        const char* what;
        int d;
        Fill own;
        int nextTile;              // the tile the walk enters
        std::vector<std::pair<int, int>> next;  // (element, id) set in it; the rest open
        int result;
    } cases[] = {
        {"closed building, open ground beyond", 0, kAllHouse, 7, {}, 1},
        {"the building goes on", 0, kAllHouse, 7, {{13, kHouse}}, 0},
        {"an open building element, then open ground", 0, kAllHouse, 7, {{13, 7}}, 1},
        {"an open building element, then more building", 0, kAllHouse, 7, {{13, 7}, {9, kHouse}}, 0},
        {"the building ends inside the tile", 0, kOnlyEnd, 7, {{13, kHouse}}, 1},
        {"no closed building on the way", 0, kNone, 7, {}, 0},
        {"east from element 4", 2, kColumnHouse, 13, {}, 1},
        {"east, the building goes on", 2, kColumnHouse, 13, {{4, kHouse}}, 0},
        {"north-east from element 12 to element 12 of the next tile", 1, kAllHouse, 8, {{12, kHouse}}, 0},
        {"north-east, open beyond", 1, kAllHouse, 8, {}, 1},
        {"no such direction", 8, kAllHouse, 7, {}, 0},
    };
    for (const auto& c : cases) {
        MapTestSupport fx(5, 5);
        MapElementType& open = fx.map.elements[7];
        open = fx.map.elements[kHouse];
        open.flags |= kElemFlagOpenBuilding;
        if (c.own == kAllHouse) fx.FillTile(12, kHouse);
        if (c.own == kColumnHouse) {
            for (int e : {4, 5, 6, 7}) fx.SetElement(12, e, kHouse);
        }
        if (c.own == kOnlyEnd) fx.SetElement(12, 13, kHouse);
        if (c.own == kNone) fx.SetElement(12, 0, kHouse);
        for (const auto& [e, id] : c.next) fx.SetElement(c.nextTile, e, id);
        EXPECT_EQ(WalkBuildingEdge(12, c.d), c.result) << c.what;
    }
    // At the map's north edge the walk leaves the map: no edge.
    MapTestSupport fx(5, 5);
    fx.FillTile(2, kHouse);
    EXPECT_EQ(WalkBuildingEdge(2, 0), 0);
    EXPECT_EQ(WalkBuildingEdge(2, 4), 1);
}

TEST(TileTerrain, WreckFootprints) {
    // The wreck element 16 is impassable; ids 354..357 are never replaced.
    auto setUp = [](MapTestSupport& fx) {
        fx.map.elements.resize(358, fx.map.elements[kOpen]);
        MapElementType& wreck = fx.map.elements[kElementWreck];
        for (int& c : wreck.footCost) c = 0;
        for (int& c : wreck.classCost) c = 0;
    };
    auto wrecked = [](int tile) {
        int mask = 0;
        for (int e = 0; e < 16; ++e) {
            if (MapTileAt(tile).elementId[e] == kElementWreck) mask |= 1 << e;
        }
        return mask;
    };
    struct {
        const char* what;
        int size, direction;
        int mask12, mask11, mask13;  // wrecked elements of tiles 12, 11 and 13
    } cases[] = {
        // Element 5 of tile 12 and its eight neighbours: 0, 1, 2, 4, 6, 8, 9, 10.
        {"size 1", 1, 2, 0x0777, 0, 0},
        // Size 2 facing east: from neighbour 6 one more step (7) and the
        // steps north-east (3) and south-east (11); from neighbour 4 (west)
        // one more step and the steps north-west and south-west, all in
        // tile 11 (elements 7, 3 and 11).
        {"size 2 facing east", 2, 2, 0x0FFF, 0x0888, 0},
        // Facing north: neighbour 1 goes on to 13 of tile 7 and the sides 0 and
        // 2 of tile 7 (elements 12 and 14); neighbour 9 goes on to 13 and the
        // sides 12 and 14 of tile 12.
        {"size 2 facing north", 2, 0, 0x7777, 0, 0},
    };
    for (const auto& c : cases) {
        MapTestSupport fx(5, 5);
        setUp(fx);
        fx.SetElement(12, 0, 355);
        fx.Derive();
        fx.map.hooks.vehicleTypeSize = [size = c.size](int) { return size; };
        EXPECT_EQ(PlaceWreckFootprint(12, 5, 0, c.direction, 1, 0), 1) << c.what;
        EXPECT_EQ(wrecked(12), c.mask12 & ~0x0001) << c.what;  // element 0 stays 355
        EXPECT_EQ(MapTileAt(12).elementId[0], 355) << c.what;
        EXPECT_EQ(wrecked(11), c.mask11) << c.what;
        EXPECT_EQ(wrecked(13), c.mask13) << c.what;
        if (c.direction == 0) EXPECT_EQ(wrecked(7), 0x7000) << c.what;
    }

    // The test mode and the argument ranges.
    MapTestSupport fx(5, 5);
    setUp(fx);
    fx.Derive();
    bool stand = true;
    fx.map.hooks.canVehicleStandAt = [&stand](int, int, int, int) { return stand; };
    EXPECT_EQ(PlaceWreckFootprint(12, 5, 0, 2, 0, 0), 1);
    stand = false;
    EXPECT_EQ(PlaceWreckFootprint(12, 5, 0, 2, 0, 0), 0);
    stand = true;
    MapTileAt(12).flags |= kTileNoWreck;
    EXPECT_EQ(PlaceWreckFootprint(12, 5, 0, 2, 0, 0), 0);
    MapTileAt(12).flags = kTileBridge;
    EXPECT_EQ(PlaceWreckFootprint(12, 5, 0, 2, 0, 0), 0);
    EXPECT_EQ(PlaceWreckFootprint(25, 5, 0, 2, 0, 0), 0);
    EXPECT_EQ(PlaceWreckFootprint(12, 16, 0, 2, 1, 0), 0);
    EXPECT_EQ(PlaceWreckFootprint(12, 5, 0, 11, 1, 0), 0);
    EXPECT_EQ(PlaceWreckFootprint(12, 5, -1, 2, 1, 0), 0);
    fx.map.hooks.vehicleTypeSize = [](int) { return -1; };  // a type outside the table
    EXPECT_EQ(PlaceWreckFootprint(12, 5, 7, 2, 1, 0), 0);
    EXPECT_EQ(wrecked(12), 0);
}

TEST(TileTerrain, WreckDuringSetUpClosesTheNeighboursBorder) {
    // A wreck at element 6 of tile 12 covers elements 3, 7 and 11 on its east
    // side. Tile 13's own groups stay open, but its west border pairs (4, W 7)
    // and (8, W 11) are now closed: during the battle set-up too, the
    // neighbours are derived again.
    MapTestSupport fx(5, 5);
    fx.map.elements.resize(358, fx.map.elements[kOpen]);
    for (int& c : fx.map.elements[kElementWreck].footCost) c = 0;
    fx.Derive();
    ASSERT_EQ(MapTileAt(13).footBlockedSides, 0);
    fx.map.battleSetupPhase = true;
    std::vector<int> notified;
    fx.map.hooks.onTileTerrainChanged = [&notified](int tile, bool, bool) { notified.push_back(tile); };
    ASSERT_EQ(PlaceWreckFootprint(12, 6, 0, 2, 1, 0), 1);
    EXPECT_EQ(MapTileAt(13).footBlockedSides, 0x40);
    EXPECT_EQ(MapTileAt(7).footBlockedSides, 0x10);  // its south border: (13, S 1), (14, S 2)
    EXPECT_EQ(MapTileAt(12).footBlockedSides, 0xFF);
    // Only the neighbours whose sides changed are told, each once, when the
    // elements that close them are laid (elements 7 and 11, then 2 and 1);
    // the wreck tile itself is not told during the set-up.
    EXPECT_EQ(notified, (std::vector<int>{13, 7}));
}

TEST(TileTerrain, TerrainValuesOfATile) {
    // Sixteen elements of one type: first protection 10 / 20, second 2 / 4
    // (stance entries 1 / 2), sight obstruction 100 / 200, class cost 1 in
    // mobility class 4 (class value 16 x 4 / 16 + 1 = 5).
    MapTestSupport fx(3, 3);
    MapElementType& t = fx.map.elements[20];
    t.firstProtection[1] = 10;
    t.firstProtection[2] = 20;
    t.secondProtection[1] = 2;
    t.secondProtection[2] = 4;
    t.sightObstruction[1] = 100;
    t.sightObstruction[2] = 200;
    t.classCost[4] = 1;
    fx.FillTile(4, 20);
    fx.Derive();
    const MapTile& tile = MapTileAt(4);
    EXPECT_EQ(tile.classMoveValue[4], 5);
    // foot: A 32, B 160: (32 x 51 + 160) / 2 / 16 = 56, raised from 1: 1 + 511 x 56 / 512 = 56;
    //       score (1600 + 160) / 2 / 16 = 55 -> 55.
    // light guns: A 64, B 320: 112 -> 112; score (3200 + 320) / 32 = 110 -> 110.
    // vehicles: the same, then moved by (3 - 5) x 10 = -20: 112 - 4 = 108, 110 - 4 = 106.
    const int16_t cover[3] = {56, 112, 108}, score[3] = {55, 110, 106};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(tile.terrainCover[c], cover[c]) << c;
        EXPECT_EQ(tile.terrainScore[c], score[c]) << c;
    }
}

TEST(TileTerrain, HinderFlagChangeNotices) {
    // Tile 4 of a 3 x 3 map holds two hindering elements (5 and 6). A derivation
    // after damage tells the changed neighbours first, then the tile itself;
    // the "changed" argument is true only when the tile lost its hinder flag.
    MapTestSupport fx(3, 3);
    constexpr int kHinder = 8;
    fx.map.elements[kHinder].flags = kElemFlagHinder;
    fx.SetElement(4, 5, kHinder);
    fx.SetElement(4, 6, kHinder);
    fx.Derive();
    ASSERT_EQ(MapTileAt(4).hinderFlag, 1);
    struct Notice {
        int tile;
        bool changed, adjust;
        bool operator==(const Notice& o) const { return tile == o.tile && changed == o.changed && adjust == o.adjust; }
    };
    std::vector<Notice> notices;
    fx.map.hooks.onTileTerrainChanged = [&notices](int tile, bool changed, bool adjust) {
        notices.push_back({tile, changed, adjust});
    };

    // Loses it (one hindering element left), and water in elements 1 and 2
    // closes the south border of tile 1 (pairs (13, S 1) and (14, S 2)).
    fx.SetElement(4, 6, kOpen);
    fx.SetElement(4, 1, kWater);
    fx.SetElement(4, 2, kWater);
    DeriveTileData(4, false, false);
    EXPECT_EQ(MapTileAt(4).hinderFlag, 0);
    EXPECT_EQ(MapTileAt(1).footBlockedSides & 0x10, 0x10);
    EXPECT_EQ(notices, (std::vector<Notice>{{1, true, false}, {4, true, false}}));

    // Gains it again: not a change in that sense; tile 1 has nothing new.
    notices.clear();
    fx.SetElement(4, 6, kHinder);
    DeriveTileData(4, false, false);
    EXPECT_EQ(MapTileAt(4).hinderFlag, 1);
    EXPECT_EQ(notices, (std::vector<Notice>{{4, false, false}}));

    // Keeps it: no change either.
    notices.clear();
    DeriveTileData(4, false, true);
    EXPECT_EQ(notices, (std::vector<Notice>{{4, false, true}}));
}
