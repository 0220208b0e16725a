#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MapTestSupport.h"
#include "battle/map/MapFile.h"
#include "battle/map/StepCosts.h"
#include "battle/map/TileQueries.h"
#include "battle/map/TileTerrain.h"

using namespace maptest;

namespace {

MapParseResult ParseText(MapTestSupport& fx, const std::string& text) {
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    const MapParseResult r = ParseMapTileFile(f, fx.map);
    std::fclose(f);
    return r;
}

std::string ReplaceLine(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(MapTileFile, AcceptsGoodFilesAndRejectsBrokenOnes) {
    MapTestSupport fx(1, 1);
    const std::string good = TileFileText(3, 2);
    const std::string line0 = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    struct Case {
        const char* what;
        std::string text;
        int error;
    } cases[] = {
        {"good", good, 0},
        {"comments and CRLF", ReplaceLine(ReplaceLine(good, "&\n", "&\r\n# note\n"), "16\n", "10\r\n"), 0},
        {"blank line between tiles", ReplaceLine(good, "\n1 ", "\n\n1 "), 0},
        {"empty", "", 28707},
        {"only a comment", "# nothing else\n", 28707},
        {"version not a number", ReplaceLine(good, "16\n", "\x8f\x02Q\n"), 28705},
        {"version 12", ReplaceLine(good, "16\n", "12\n"), 28573},
        {"width 0", ReplaceLine(good, "\n3\n2\n", "\n0\n2\n"), 28705},
        {"width 121", ReplaceLine(good, "\n3\n2\n", "\n121\n2\n"), 28705},
        {"width 65537", ReplaceLine(good, "\n3\n2\n", "\n65537\n2\n"), 28705},
        {"height not a number", ReplaceLine(good, "\n3\n2\n", "\n3\nx\n"), 28705},
        {"no ampersand", ReplaceLine(good, "&\n", "\n"), 28681},
        {"repeated index", ReplaceLine(good, "\n1 0", "\n0 0"), 28705},
        {"index 65536", ReplaceLine(good, "\n1 0", "\n65537 0"), 28705},
        {"too few lines", good.substr(0, good.rfind("5 0")), 28681},
        {"too many lines", good + "6" + line0.substr(1), 28680},
        {"element id out of range", ReplaceLine(good, "\n2 0 0", "\n2 400 0"), 28705},
        {"negative element id", ReplaceLine(good, "\n2 0 0", "\n2 -1 0"), 28705},
        {"height 255", good.substr(0, good.size() - 3) + "255\n", 28705},
        {"height 256", good.substr(0, good.size() - 3) + "256\n", 28705},
        {"short tile line", good.substr(0, good.size() - 5) + "\n", 28705},
        {"junk in tile line", good.substr(0, good.size() - 3) + "0x\n", 28705},
    };
    for (const Case& c : cases) {
        const MapParseResult r = ParseText(fx, c.text);
        EXPECT_EQ(r.errorId, c.error) << c.what;
    }
    ASSERT_EQ(ParseText(fx, good).errorId, 0);
    EXPECT_EQ(fx.map.width, 3);
    EXPECT_EQ(fx.map.height, 2);
    EXPECT_EQ(fx.map.tileCount, 6);
    EXPECT_EQ(fx.map.mapName, "Test Map");
}

TEST(MapTileFile, RejectsUnsafeMapNames) {
    EXPECT_TRUE(IsValidMapName("DemoVillage"));
    EXPECT_FALSE(IsValidMapName("../etc/passwd"));
    EXPECT_FALSE(IsValidMapName("a/b"));
    EXPECT_FALSE(IsValidMapName(""));
    EXPECT_FALSE(IsValidMapName(std::string(50, 'a')));
}

TEST(TileTerrain, MovementValuesAndSides) {
    MapTestSupport fx(4, 4);
    // Tile 5: one element impassable for every class.
    fx.SetElement(5, 6, kWater);
    // Tile 6: everything impassable on foot.
    fx.FillTile(6, kWater);
    fx.Derive();
    const MapTile& open = MapTileAt(0);
    EXPECT_EQ(open.classMoveValue[0], 16 * 10 * 2 * 4 / 16 + 1);  // values of 4 or more count double
    const MapTile& t5 = MapTileAt(5);
    EXPECT_EQ(t5.classMoveValue[0], (15 * 20 * 4 / 15 + 1) * 2);
    EXPECT_EQ(t5.classBlockBits, 0x3F);
    EXPECT_EQ(MapTileAt(6).footMoveValue, 0);
    EXPECT_EQ(MapTileAt(6).footBlockedSides, 255);
    // Map edge: the tile in the corner has its outer sides closed.
    EXPECT_EQ(open.footBlockedSides & 0xC1, 0xC1);  // north, north-west, west
    EXPECT_EQ(open.blockedSides[2] & 0xC1, 0xC1);
    EXPECT_EQ(open.footBlockedSides & 0x1C, 0);
    // The tile west of the water tile cannot be left east on foot.
    EXPECT_TRUE(MapTileAt(5).footBlockedSides & 0x04);
}

TEST(TileTerrain, ClassMoveValueOfSmallCosts) {
    MapTestSupport fx(3, 3);
    for (MapElementType& t : fx.map.elements) t.classCost[1] = 1;
    fx.map.elements[kWater].classCost[1] = 0;
    fx.SetElement(4, 0, kWater);
    fx.Derive();
    EXPECT_EQ(MapTileAt(3).classMoveValue[1], 5);
    EXPECT_EQ(MapTileAt(4).classMoveValue[1], 10);
}

TEST(TileTerrain, BuildingCodesBridgesAndSeasons) {
    MapTestSupport fx(8, 8);
    fx.FillTile(9, kHouse);   // a building alone on its tile: closed everywhere
    fx.FillTile(48, kHouse);  // two tiles of one building
    fx.FillTile(49, kHouse);
    // A bridge over a two-tile stream: deck rows 8..9 (elements) from x 12 to 19, ends at x 11 and x 20.
    for (int y = 0; y < 32; ++y) {
        for (int x = 12; x < 20; ++x) fx.SetAt(x, y, kWater);
    }
    for (int y = 8; y <= 9; ++y) {
        for (int x = 12; x < 20; ++x) fx.SetAt(x, y, kDeck, 20);
        fx.SetAt(11, y, kEnd);
        fx.SetAt(20, y, kEnd);
    }
    fx.Derive();
    // A building alone on its tile has an outer edge every way; two tiles of
    // one building have none between them.
    EXPECT_EQ(MapTileAt(9).buildingCode, 0xFF);
    EXPECT_EQ(GetTileBuildingLevel(9), 0);
    EXPECT_EQ(GetTileBuildingLevel(0), -1);
    EXPECT_EQ(MapTileAt(48).buildingCode & 0x44, 0);  // nothing east (tile 49), the map edge west
    EXPECT_EQ(MapTileAt(49).buildingCode, 0xBF);      // every way but west
    const int westEnd = 2 * 8 + 2;                      // tile (2, 2) holds x = 11
    const int eastEnd = 2 * 8 + 5;                      // tile (5, 2) holds x = 20
    EXPECT_TRUE(MapTileAt(westEnd).bridgeDirections & 0x04);
    EXPECT_TRUE(MapTileAt(eastEnd).bridgeDirections & 0x40);
    EXPECT_EQ(MapTileAt(0).bridgeDirections, 0);
    // Re-deriving gives the same mask (every direction is counted afresh).
    DeriveTileData(westEnd, false, false);
    EXPECT_TRUE(MapTileAt(westEnd).bridgeDirections & 0x04);

    fx.map.weatherCode = 3;
    fx.map.groundType = 4;
    fx.SetElement(0, 0, 158);
    fx.SetElement(0, 1, 159);
    DeriveTileData(0, true, false);
    EXPECT_EQ(MapTileAt(0).elementId[0], 159);
    EXPECT_EQ(MapTileAt(0).elementId[1], 159);
}

TEST(TileQueries, OccupancyAndFire) {
    MapTestSupport fx(3, 3);
    fx.Derive();
    AddElementOccupant(4, 5, 0, 1);
    AddElementOccupant(4, 5, 0, 1);
    AddElementOccupant(4, 5, 0, 1);
    EXPECT_EQ(CountElementOccupants(4, 5, false), 2);
    RemoveElementOccupant(4, 5, 0);
    EXPECT_EQ(CountElementOccupants(4, 5, false), 1);
    EXPECT_EQ(GetOccupancyExceptSelf(4, 5, 4, 5, false), 0);
    AddElementOccupant(4, 6, 3, 0);  // a vehicle next door marks element 5 too
    EXPECT_EQ(CountElementOccupants(4, 5, false), 1);
    EXPECT_EQ(CountElementOccupants(4, 5, true), 3);
    // Map corner: only on-map neighbours are marked, and removal clears exactly those.
    AddElementOccupant(0, 0, 3, 1);
    EXPECT_EQ(MapTileAt(0).vehicleMask, 0x0033);
    RemoveElementOccupant(0, 0, 3);
    EXPECT_EQ(MapTileAt(0).vehicleMask, 0);

    AddTileFireLevel(4, 6, true);
    AddTileFireLevel(4, 3, true);
    EXPECT_EQ(MapTileAt(4).flags & kTileFireMask, 7);
    EXPECT_TRUE(MapTileAt(4).flags & kTileBuildingBurns);
    AddTileFireLevel(4, -9, false);
    EXPECT_EQ(MapTileAt(4).flags & (kTileFireMask | kTileBuildingBurns), 0);

    int rise = 0;
    struct {
        int from, distance, result;
    } slopes[] = {{100, 9, -100}, {100, 99, -100}, {100, 199, -50}, {60, 5, 0}, {20, 9, 100}};
    fx.SetElement(4, 5, kOpen, 60);
    for (auto& c : slopes) EXPECT_EQ(GetSlopeModifier(c.from, 4, 0, 5, c.distance, &rise), c.result) << c.distance;

    int first = -1, second = -1;
    EXPECT_FALSE(GetElementProtection(4, 5, 1, 9, 0, &first, &second));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

TEST(StepCosts, PassabilityAndCosts) {
    MapTestSupport fx(5, 5);
    // A wall across tile 12's east side.
    for (int e : {3, 7, 11, 15}) fx.SetElement(12, e, kWall);
    fx.Derive();
    const MapTile& t = MapTileAt(6);
    EXPECT_EQ(GetStepCost(1, 6, 6, -1, -1), t.footMoveValue);
    EXPECT_EQ(GetTileMoveTime(6, kFootColumn, false, 8), t.footMoveValue);
    EXPECT_EQ(GetTileMoveTime(6, kFootColumn, false, 4), 2 * t.footMoveValue);
    EXPECT_EQ(GetTileMoveTime(6, kFootColumn, false, 16), 2 * t.footMoveValue);
    EXPECT_EQ(GetTileMoveTime(6, kFootColumn, true, 8), static_cast<int>(t.footMoveValue * 1.2));

    EXPECT_EQ(GetStepCost(1, 6, 8, -1, -1), 80 + 40);  // open ground: tile 6 over 4, tile 7 over 8
    EXPECT_EQ(GetStepCost(1, 11, 13, -1, -1), 0);  // through the wall
    EXPECT_EQ(CanLeaveTile(2, 1, 12, -1, kFootColumn), 0);
    EXPECT_EQ(CanLeaveTile(2, 1, 12, 7, kFootColumn), 1);  // standing on the edge element
    EXPECT_EQ(CanLeaveTile(2, 1, 12, -1, 2), 0);
    EXPECT_EQ(CanLeaveTile(0, 1, 12, -1, kFootColumn), 1);
    EXPECT_EQ(IsCornerOpen(1, 6, kFootColumn), 1);
    EXPECT_EQ(IsCornerOpen(1, 6, 2), 0);
    fx.SetElement(6, 2, kNoProne);  // a corner element that closes the diagonal
    fx.Derive();
    EXPECT_EQ(IsCornerOpen(1, 6, kFootColumn), 0);

    EXPECT_TRUE(IsBridgeTile(0) == false);
    EXPECT_EQ(GetTerrainCover(1, 99999, -1), 0);
    EXPECT_EQ(MobilityColumnOfClass(12), 4);
    EXPECT_EQ(TerrainColumnOfClass(15), 1);
}
