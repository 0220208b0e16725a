// Passability, step costs and terrain ratings, with values worked out by hand
// from the fixture elements (open ground: every foot and class cost 10, so a
// tile's foot value is 40 and its class value 16 x 20 x 4 / 16 + 1 = 81).
#include <gtest/gtest.h>

#include <string>

#include "MapTestSupport.h"
#include "battle/map/StepCosts.h"
#include "battle/map/TileQueries.h"

using namespace maptest;

namespace {

constexpr int kFoot = kFootColumn;

// A 7 x 7 map. Tile 24 (3, 3) has deep water in its north-east corner
// element 3, which closes its north-east side (foot value 15 x 10 + 50 over
// 15 elements: 200 x 4 / 15 = 53) while the corner itself can still be passed.
// Tile 10 (3, 1) has the same water and a corner element 7 that a prone
// soldier cannot pass, which shuts the corner.
struct CornerMap {
    MapTestSupport fx{7, 7};
    CornerMap() {
        fx.SetElement(24, 3, kWater);
        fx.SetElement(10, 3, kWater);
        fx.SetElement(10, 7, kNoProne);
        fx.Derive();
    }
};

}  // namespace

TEST(StepCosts, CanLeaveTileWithHalfSteps) {
    CornerMap m;
    ASSERT_EQ(MapTileAt(24).footBlockedSides, 0x02);
    ASSERT_EQ(MapTileAt(10).footBlockedSides, 0x02);
    ASSERT_EQ(MapTileAt(24).blockedSides[2], 0x02);
    struct {
        int d, halfStep, tile, element, column, result;
    } cases[] = {
        {1, 1, 24, -1, kFoot, 1},  // the side is shut, the corner is open
        {1, 1, 10, -1, kFoot, 0},  // the corner is shut too
        {0, 2, 24, -1, kFoot, 1},  // north, a sixteenth clockwise: round the north-east corner
        {0, 2, 10, -1, kFoot, 0},
        {2, 0, 24, -1, kFoot, 1},  // east, a sixteenth counter-clockwise: the same corner
        {2, 0, 10, -1, kFoot, 0},
        {0, 0, 10, -1, kFoot, 1},  // north and north-west are open
        {2, 2, 10, -1, kFoot, 1},  // east and south-east are open
        {0, 1, 10, -1, kFoot, 1},
        {0, 2, 10, 1, kFoot, 1},   // standing on the north edge
        {0, 2, 10, 3, kFoot, 1},   // on the north-east corner element
        {2, 0, 10, 7, kFoot, 1},   // on the east edge
        {0, 2, 10, 5, kFoot, 0},   // element 5 lies on no side
        {0, 2, 24, -1, 2, 0},      // mobility classes have no corner rule
        {0, 2, 24, 3, 2, 1},
        {0, 0, 24, -1, 2, 1},
        {8, 1, 24, -1, kFoot, 0},
        {0, 1, -1, -1, kFoot, 0},
        {0, 1, 0, -1, kFoot, 0},   // the map edge
        {0, 1, 0, 1, kFoot, 1},    // standing on the edge element
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanLeaveTile(c.d, c.halfStep, c.tile, c.element, c.column), c.result)
            << "d " << c.d << " half " << c.halfStep << " tile " << c.tile << " element " << c.element << " column "
            << c.column;
    }
    EXPECT_EQ(IsCornerOpen(1, 24, kFoot), 1);
    EXPECT_EQ(IsCornerOpen(1, 10, kFoot), 0);
    EXPECT_EQ(IsCornerOpen(1, 24, 2), 0);
    EXPECT_EQ(IsCornerOpen(0, 24, kFoot), 0);
}

TEST(StepCosts, FootStepCosts) {
    CornerMap m;
    struct {
        int unitClass, from, fromElement, to, toElement, cost;
    } cases[] = {
        // Out of tile 24 from element 0 toward the south: the first tile over
        // length 4 (53 x 8 / 4) and tile 31 over length 12 (40 x 12 / 8).
        // Element 0 lies on the north side, which is left round the open
        // north-east corner.
        {1, 24, 0, 31, 7, 106 + 60},
        {6, 24, 0, 31, 7, 126 + 72},  // low: 53 x 1.2 = 63, 40 x 1.2 = 48
        {1, 24, 5, 24, 5, 53},         // inside one tile: its plain value
        {1, 25, 5, 26, 5, 80 + 40},
        {1, 23, 5, 25, 5, 80 + 53 + 0},  // the line ends where tile 25 begins
        {1, 24, 5, 18, 5, 106 + 40},   // diagonally through the open corner
        {1, 10, 5, 4, 5, 0},           // through the shut one
        {8, 25, 5, 26, 5, 162 + 81},   // a vehicle class: mobility column 1
        {-1, 25, 5, 26, 5, 80 + 40},   // class -1 is read as class 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetStepCost(c.unitClass, c.from, c.to, c.fromElement, c.toElement), c.cost)
            << "class " << c.unitClass << " " << c.from << "/" << c.fromElement << " -> " << c.to << "/"
            << c.toElement;
    }
    EXPECT_EQ(GetTileMoveTime(24, kFoot, false, 8), 53);
    EXPECT_EQ(GetTileMoveTime(24, kFoot, false, 4), 106);
    EXPECT_EQ(GetTileMoveTime(24, kFoot, false, 16), 106);
    EXPECT_EQ(GetTileMoveTime(24, kFoot, false, 12), 79);
    EXPECT_EQ(GetTileMoveTime(24, kFoot, true, 8), 63);
    EXPECT_EQ(GetTileMoveTime(24, kFoot, false, 0), 0);
    // Mobility column 1: 15 passable elements, (15 x 20 x 4 / 15 + 1) x (17 - 15).
    EXPECT_EQ(GetTileMoveTime(24, 1, false, 8), 162);
}

TEST(StepCosts, BridgeCrossings) {
    // A bridge on tile row 1: ends (element 309) in column 3 of tile 10 and
    // column 0 of tile 13, a deck over tiles 11 and 12 that nobody can walk
    // on, so that the borders of tiles 10 and 13 toward it are closed.
    MapTestSupport fx(8, 3);
    MapElementType& deck = fx.map.elements[8];
    deck = MapElementType{};
    deck.flags = kElemFlagBridge;
    for (int y = 4; y <= 7; ++y) {
        for (int x = 12; x < 20; ++x) fx.SetAt(x, y, 8);
        fx.SetAt(11, y, kEnd);
        fx.SetAt(20, y, kEnd);
    }
    fx.Derive();
    ASSERT_EQ(MapTileAt(10).bridgeDirections, 0x04);
    ASSERT_EQ(MapTileAt(13).bridgeDirections, 0x40);
    ASSERT_TRUE(MapTileAt(10).footBlockedSides & 0x04);
    ASSERT_TRUE(MapTileAt(13).footBlockedSides & 0x40);
    // Entered at element 4 of tile 10, three element steps reach the end
    // element 7 (4 units before it), and the span from there is 20 units.
    EXPECT_EQ(CrossBridgeSpan(32, 10, 26), 24);
    EXPECT_EQ(CrossBridgeSpan(32, 10, 6), 24);  // the last step may reach it ...
    EXPECT_EQ(CrossBridgeSpan(32, 10, 4), 0);   // ... one step less does not
    EXPECT_EQ(CrossBridgeSpan(96, 13, 26), 24);
    EXPECT_EQ(CrossBridgeSpan(0, 10, 26), 0);  // no span to the north
    struct {
        int from, fromElement, to, toElement, cost;
    } cases[] = {
        {10, 5, 13, 6, 80 + 40},  // the span is jumped: tile 10 over 4, tile 13 over 8
        {10, 7, 13, 6, 0},        // starting on the bridge end: no jump
        {10, 5, 13, 4, 0},        // ending on the other bridge end
        {13, 6, 10, 5, 80 + 40},  // the same span westward
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetStepCost(1, c.from, c.to, c.fromElement, c.toElement), c.cost)
            << c.from << "/" << c.fromElement << " -> " << c.to << "/" << c.toElement;
    }
    // Without the far end there is no span, and the closed border holds.
    for (int y = 4; y <= 7; ++y) fx.SetAt(20, y, kOpen);
    fx.Derive();
    EXPECT_EQ(MapTileAt(10).bridgeDirections, 0);
    EXPECT_EQ(GetStepCost(1, 10, 13, 5, 6), 0);
}

TEST(StepCosts, VehicleMarksOnTheLine) {
    // Mobility column 1 (class 8): 81 on open ground. The mover is the
    // vehicle standing at the from position; its own 3 x 3 marks never
    // block it, any other vehicle's marks do.
    struct {
        const char* what;
        int moverTile, moverElement;  // -1: no vehicle at the from position
        int otherTile, otherElement;  // -1: no other vehicle
        int from, fromElement, to, toElement;
        int cost;
    } cases[] = {
        {"free", 23, 5, -1, -1, 23, 5, 24, 5, 162 + 81},
        {"another vehicle parked at the destination", 23, 5, 24, 5, 23, 5, 24, 5, 0},
        {"own marks reach into the next tile", 23, 7, -1, -1, 23, 7, 24, 5, 162 + 162},
        {"two tiles, the line ends where tile 25 begins", 23, 5, -1, -1, 23, 5, 25, 5, 162 + 81 + 0},
        {"another vehicle at the far end", 23, 5, 25, 5, 23, 5, 25, 5, 0},
        {"another vehicle half-way", 23, 5, 24, 9, 23, 5, 25, 5, 0},
        {"another vehicle beside the line", 23, 5, 31, 5, 23, 5, 25, 5, 162 + 81 + 0},
        {"no vehicle at either end, one at the destination", -1, -1, 24, 5, 23, 5, 24, 5, 0},
        {"asked from the mover's place", 24, 5, -1, -1, 24, 5, 23, 5, 162 + 81},
        {"asked toward the mover's place: its marks are not the mover's", -1, -1, 24, 5, 23, 5, 24, 5, 0},
    };
    for (const auto& c : cases) {
        MapTestSupport fx(7, 7);
        fx.Derive();
        if (c.moverTile >= 0) AddElementOccupant(c.moverTile, c.moverElement, 3, 0);
        if (c.otherTile >= 0) AddElementOccupant(c.otherTile, c.otherElement, 3, 1);
        EXPECT_EQ(GetLineStepCost(8, c.from, c.to, c.fromElement, c.toElement), c.cost) << c.what;
        // The plain step cost does not look at vehicles.
        if (c.from == 23 && c.to == 24 && c.fromElement == 5) {
            EXPECT_EQ(GetStepCost(8, c.from, c.to, c.fromElement, c.toElement), 162 + 81) << c.what;
        }
    }
    // The tile time itself: v x 8 / length, 0 when another vehicle is there.
    MapTestSupport fx(7, 7);
    fx.Derive();
    struct {
        int length, time;
    } lengths[] = {{8, 81}, {4, 162}, {16, 40}, {3, 216}, {0, 0}, {-4, 0}};
    for (const auto& c : lengths) EXPECT_EQ(GetTileMoveTimeBetween(24, 1, c.length, 23, 5, 25, 5), c.time) << c.length;
    AddElementOccupant(23, 7, 3, 0);  // the mover: marks elements 0, 4 and 8 of tile 24
    EXPECT_EQ(GetTileMoveTimeBetween(24, 1, 8, 23, 7, 25, 5), 81);
    EXPECT_EQ(GetTileMoveTimeBetween(24, 1, 8, 22, 5, 25, 5), 0);  // the marks are not the mover's
    AddElementOccupant(24, 10, 3, 1);  // another vehicle on the same tile
    EXPECT_EQ(GetTileMoveTimeBetween(24, 1, 8, 23, 7, 25, 5), 0);
    EXPECT_EQ(ExcludeOwnFootprint(0, 24, 23, 7), 0x0111);
    EXPECT_EQ(ExcludeOwnFootprint(0x0111, 24, 23, 7), 0);
    EXPECT_EQ(ExcludeOwnFootprint(0, 23, 23, 5), 0x0777);
}

TEST(StepCosts, TerrainScoreAndCover) {
    MapTestSupport fx(5, 5);
    MapTile& t = MapTileAt(12);
    MapTile& east = MapTileAt(13);
    const int16_t score[3] = {200, 150, 300}, eastScore[3] = {250, 100, 400};
    const int16_t cover[3] = {300, 120, 256}, eastCover[3] = {100, 200, 400};
    for (int c = 0; c < 3; ++c) {
        t.terrainScore[c] = score[c];
        east.terrainScore[c] = eastScore[c];
        t.terrainCover[c] = cover[c];
        east.terrainCover[c] = eastCover[c];
    }
    struct {
        int densityA, densityB, hinder;
        int unitClass, d;
        int score, cover;
    } cases[] = {
        // foot: score 200 (band 199..214: 45), with the east tile 250 (64);
        // cover 300 (90) either way.
        {0, 0, 0, 1, -1, 45, 90},
        {0, 0, 0, 1, 2, 64, 90},
        {0, 0, 0, -1, 2, 64, 90},
        {0, 0, 0, 17, 2, 64, 90},
        // light guns: score 150 (26); cover 120 (20), with the east tile 200 (45).
        {0, 0, 0, 15, -1, 26, 20},
        {0, 0, 0, 15, 2, 26, 45},
        // vehicles, density B 1: score 300 / 2 = 150 (26), east 400 / 2 = 200 (45);
        // cover 256 x 127 / 128 = 254 (64), with the east tile 400 x 127 / 128 = 396 (116).
        {0, 1, 0, 8, -1, 26, 64},
        {0, 1, 0, 8, 2, 45, 116},
        // density A 64 halves the cover: 128 (20); density B 32 takes a
        // quarter more: 96 (13), and the score is 300 / 33 = 9 (0).
        {64, 0, 0, 8, -1, 90, 20},
        {64, 32, 0, 8, -1, 0, 13},
        // the hinder flag quarters: foot with the east tile 250 / 4 = 62 (7),
        // cover 75 (7); vehicles score 300 / 4 = 75 (7), cover 128 / 4 = 32 (0).
        {0, 0, 1, 1, 2, 7, 7},
        {64, 0, 1, 8, -1, 7, 0},
        {0, 0, 0, 1, 8, 45, 90},  // no neighbour for direction 8
    };
    for (const auto& c : cases) {
        t.densityA = c.densityA;
        t.densityB = c.densityB;
        t.hinderFlag = static_cast<uint8_t>(c.hinder);
        const std::string what = "class " + std::to_string(c.unitClass) + " d " + std::to_string(c.d) + " A " +
                                 std::to_string(c.densityA) + " B " + std::to_string(c.densityB) + " hinder " +
                                 std::to_string(c.hinder);
        EXPECT_EQ(GetTerrainScore(c.unitClass, 12, c.d), c.score) << what;
        EXPECT_EQ(GetTerrainCover(c.unitClass, 12, c.d), c.cover) << what;
    }
    EXPECT_EQ(GetTerrainScore(1, 25, -1), 0);
    EXPECT_EQ(GetTerrainCover(1, 14400, -1), 0);
    EXPECT_EQ(GetTerrainCover(1, -1, -1), 0);
}

TEST(StepCosts, MoveInsideOneTile) {
    // Inside one tile the cost is the plain value (foot 40, class column 1:
    // 81, no density term, no low factor), or 0 when every side of the tile is
    // closed for the column: on a 1 x 1 map the map edge closes them all,
    // though the tile's values stay as they are.
    struct {
        int width, unitClass, cost;
    } cases[] = {
        {1, 1, 0}, {1, 6, 0}, {1, 8, 0}, {1, 14, 0},
        {3, 1, 40}, {3, 6, 40}, {3, 8, 81}, {3, 14, 81},
    };
    for (const auto& c : cases) {
        MapTestSupport fx(c.width, 1);
        fx.Derive();
        const int tile = c.width / 2;
        ASSERT_EQ(MapTileAt(tile).footMoveValue, 40);
        ASSERT_EQ(MapTileAt(tile).classMoveValue[1], 81);
        EXPECT_EQ(MapTileAt(tile).footBlockedSides, c.width == 1 ? 0xFF : 0xBB);
        EXPECT_EQ(GetStepCost(c.unitClass, tile, tile, 5, 5), c.cost) << "width " << c.width << " class " << c.unitClass;
        EXPECT_EQ(GetStepCost(c.unitClass, tile, tile, -1, -1), c.cost) << "width " << c.width << " class " << c.unitClass;
    }
}
