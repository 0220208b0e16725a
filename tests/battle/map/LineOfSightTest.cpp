#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../BattleFixture.h"
#include "MapTestSupport.h"
#include "battle/ai/orders/CellVisibility.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapElements.h"
#include "battle/map/MapPosition.h"
#include "battle/map/TileQueries.h"
#include "battle/map/TileTerrain.h"
#include "data/DataTables.h"

using namespace maptest;
namespace fs = std::filesystem;

namespace {

struct Trace {
    int obstruction, blockTile, blockElement, endTile, endElement;
    int16_t path[kSightPathLength];
};

Trace RunTrace(int vt, int ve, int tt, int te, int stance = 1) {
    Trace r{};
    TraceLineOfSight(vt, ve, stance, 0, 0, tt, te, stance, 0, 0, &r.obstruction, &r.blockTile, &r.blockElement,
                     &r.endTile, &r.endElement, r.path);
    return r;
}

}  // namespace

TEST(LineOfSight, OpenGroundWallsAndHills) {
    MapTestSupport fx(20, 3);
    fx.Derive();
    Trace r = RunTrace(20, 4, 39, 7);
    EXPECT_EQ(r.obstruction, 0);
    EXPECT_EQ(r.endTile, 39);
    EXPECT_EQ(r.blockTile, 39);
    EXPECT_EQ(r.path[0], 20);
    EXPECT_EQ(r.path[19], 39);
    EXPECT_EQ(r.path[20], -1);

    r = RunTrace(20, 5, 20, 5);  // same element: nothing traced
    EXPECT_EQ(r.obstruction, 0);
    EXPECT_EQ(r.endElement, 5);

    for (int y = 0; y < 12; ++y) fx.SetAt(40, y, kWall);  // a wall through tile column 10
    fx.Derive();
    r = RunTrace(20, 4, 39, 7);
    EXPECT_EQ(r.endTile, 30);
    EXPECT_EQ(r.blockTile, 30);
    EXPECT_EQ(r.blockElement, 4);

    for (int y = 0; y < 12; ++y) fx.SetAt(40, y, kOpen, 60);  // a ridge instead
    fx.Derive();
    r = RunTrace(20, 4, 39, 7);
    EXPECT_EQ(r.endTile, 30);

    for (int y = 0; y < 12; ++y) fx.SetAt(40, y, kWoods);  // trees: seen through, obscured
    fx.Derive();
    r = RunTrace(20, 4, 39, 7, 0);  // lying down, the line passes below the tree tops
    EXPECT_EQ(r.endTile, 39);
    EXPECT_EQ(r.obstruction, 100);
}

// The demo element table's woods (row 18 "Woods") across a 20 x 3 tile strip:
// the line runs along element row 5 from element column 0 to 79, one sample
// per element, each woods sample merging its sight value for the line's height
// class above the ground (hand-worked below; blocked above 300, stopped above 450).
TEST(LineOfSight, DemoWoodsObscureEveryEyeBelowTheirTops) {
    constexpr int kDemoWoods = 18;
    ASSERT_EQ(LoadElementTableFrom(std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Base/elements.txt"), 1);
    struct Case {
        const char* what;
        int stance, vehicle;
        int groundHeight;     // of everything but the woods (whose ground is 0)
        int woodsFrom, woodsTo;  // element columns
        int obstruction, blockTile, blockElement, endTile, endElement;
    } cases[] = {
        // Eye 2 (a man standing counts as crouching), class 1, 240 a sample:
        // 240, 367 (blocked), 434, 470 (stopped) on the fourth woods element.
        {"infantry through one tile", 2, 0, 0, 40, 43, 470, 30, 5, 30, 7},
        // Eye 4, class 2, 200 a sample: 200, 321 (blocked), 395, 440, then
        // open ground: the target is reached but obscured.
        {"vehicles through one tile", 2, 1, 0, 40, 43, 440, 30, 5, 39, 7},
        // A wooded hollow between two rises 6 high: the line runs 10 over the
        // woods' ground, among the crowns (class 3, 120 a sample): 120, 211,
        // 281, 335 (blocked), 376, 407, 431, 449, 463 (stopped).
        {"vehicles over a wooded hollow", 2, 1, 6, 40, 51, 463, 30, 7, 32, 4},
    };
    for (const Case& c : cases) {
        maptest::MapTestSupport fx(20, 3);
        LoadMapElementTypes(fx.map);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 80; ++x) {
                const bool woods = x >= c.woodsFrom && x <= c.woodsTo;
                fx.SetAt(x, y, woods ? kDemoWoods : 0, woods ? 0 : c.groundHeight);
            }
        fx.Derive();
        Trace r{};
        TraceLineOfSight(20, 4, c.stance, 0, c.vehicle, 39, 7, c.stance, 0, c.vehicle, &r.obstruction, &r.blockTile,
                         &r.blockElement, &r.endTile, &r.endElement, r.path);
        EXPECT_EQ(r.obstruction, c.obstruction) << c.what;
        EXPECT_EQ(r.blockTile, c.blockTile) << c.what;
        EXPECT_EQ(r.blockElement, c.blockElement) << c.what;
        EXPECT_EQ(r.endTile, c.endTile) << c.what;
        EXPECT_EQ(r.endElement, c.endElement) << c.what;
    }
}

TEST(LineOfSight, WeatherAndDarkness) {
    MapTestSupport fx(20, 3);
    fx.Derive();
    struct Case {
        int weather;
        int litTiles;  // 1 viewer lit, 2 target lit
        int blockTile, blockElement;  // -1: never blocked
    } cases[] = {
        {4, 0, 30, 6},   // haze: the 40th full step passes 300
        {6, 0, 36, 5},   // night, both dark: the 63rd full step
        {7, 1, 23, 6},   // night, only the viewer lit: the 12th full step
        {6, 2, -1, -1},  // night, target lit
        {0, 0, -1, -1},  // clear day
    };
    for (const Case& c : cases) {
        fx.map.weatherCode = c.weather;
        MapTileAt(20).flags = c.litTiles == 1 ? kTileLit : 0;
        MapTileAt(39).flags = c.litTiles == 2 ? kTileLit : 0;
        const Trace r = RunTrace(20, 4, 39, 7);
        EXPECT_EQ(r.endTile, 39) << c.weather;
        if (c.blockTile < 0) {
            EXPECT_EQ(r.obstruction, 0) << c.weather;
            EXPECT_EQ(r.blockTile, 39) << c.weather;
        } else {
            EXPECT_EQ(r.obstruction, 301) << c.weather;
            EXPECT_EQ(r.blockTile, c.blockTile) << c.weather << " " << c.litTiles;
            EXPECT_EQ(r.blockElement, c.blockElement) << c.weather << " " << c.litTiles;
        }
    }
    fx.map.weatherCode = 0;
    MapTileAt(30).flags = 3;  // fire level 3 on the way
    const Trace r = RunTrace(20, 4, 39, 7);
    EXPECT_EQ(r.obstruction, 301);
    EXPECT_EQ(r.blockTile, 30);
}

TEST(LineOfSight, VehiclesBlockOnlyAfterTheFirstTick) {
    MapTestSupport fx(20, 3);
    fx.Derive();
    AddElementOccupant(30, 5, 3, 0);
    fx.map.firstTickPending = true;
    EXPECT_EQ(RunTrace(20, 4, 39, 7).endTile, 39);
    fx.map.firstTickPending = false;
    EXPECT_EQ(RunTrace(20, 4, 39, 7).endTile, 30);
    EXPECT_EQ(RunTrace(20, 4, 39, 7).endElement, 4);  // the vehicle's marks start one element early
}

TEST(LineOfSight, SightPassesUnderABridge) {
    MapTestSupport fx(10, 3);
    // A deck high above the water from x 12 to 19, ends at x 11 and 20 on rows 4..7.
    for (int y = 0; y < 12; ++y) {
        for (int x = 12; x < 20; ++x) fx.SetAt(x, y, kWater);
    }
    for (int y = 4; y <= 7; ++y) {
        for (int x = 12; x < 20; ++x) fx.SetAt(x, y, kDeck, 40);
        fx.SetAt(11, y, kEnd, 40);
        fx.SetAt(20, y, kEnd, 40);
    }
    fx.Derive();
    int blockTile = -1, blockElement = -1;
    (void)blockTile;
    (void)blockElement;
    // From the bank end element, looking east along the deck, under it.
    EXPECT_GT(SightAcrossBridge(12, 7, 2, 17, 5, 2, 60, true), 0);
    // Above the deck the line may not jump.
    EXPECT_EQ(SightAcrossBridge(12, 7, 60, 17, 5, 60, 60, true), 0);
    // Not a bridge end: no jump.
    EXPECT_EQ(SightAcrossBridge(10, 5, 2, 17, 5, 2, 60, true), 0);
}

TEST(LosCache, RoundTripSizesAndStaleness) {
    battletest::SightProbeBattle probes;
    ASSERT_TRUE(probes.built);
    InstallCellVisibilityDecider();
    MapTestSupport fx(99, 99);
    fx.Derive();
    ASSERT_TRUE(AllocateCellAnalysis());
    EXPECT_EQ(LosSetBytes(), 137u);
    EXPECT_EQ(LosCacheFileSize(), 596772u);

    MapTestSupport small(9, 12);  // 3 x 4 cells
    small.Derive();
    ASSERT_TRUE(AllocateCellAnalysis());
    BuildCellAnalysis();
    const fs::path dir = fs::temp_directory_path() / ("varnok-los-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string mapPath = (dir / "Small").string();
    std::remove((mapPath + ".los").c_str());
    small.map.losAutoRebuild = false;
    EXPECT_FALSE(LoadOrRebuildLosCache(mapPath));  // missing
    MapPosition o;
    o.SetCell(0, 0);
    EXPECT_EQ(GetCellVisibilitySet(o, 0, 0), nullptr);

    small.map.losAutoRebuild = true;
    ASSERT_TRUE(LoadOrRebuildLosCache(mapPath));  // built and written
    EXPECT_EQ(fs::file_size(mapPath + ".los"), 12u * 4u * 2u);
    // Every cell sees itself and its neighbours on open ground.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            MapPosition a;
            a.SetCell(c, r);
            for (int d = -1; d < 8; ++d) {
                MapPosition b(a);
                if (d >= 0 && !b.StepCell(d)) continue;
                for (int k = 0; k < 4; ++k) EXPECT_TRUE(GetCellVisibleBit(a, b, k / 2, k % 2));
            }
        }
    }
    // Read back what was written.
    MapPosition far;
    far.SetCell(2, 3);
    SetCellVisibleBit(o, far, false, 1, 1);
    ASSERT_TRUE(WriteLosCache(mapPath + ".los"));
    SetCellVisibleBit(o, far, true, 1, 1);
    small.map.losAutoRebuild = false;
    ASSERT_TRUE(LoadOrRebuildLosCache(mapPath));
    EXPECT_FALSE(GetCellVisibleBit(o, far, 1, 1));
    EXPECT_TRUE(GetCellVisibleBit(o, far, 0, 0));

    // A file of the wrong size is not used.
    { std::ofstream(mapPath + ".los", std::ios::binary | std::ios::app) << 'x'; }
    EXPECT_FALSE(IsLosCacheCurrent(mapPath + ".los", ""));
    EXPECT_FALSE(LoadOrRebuildLosCache(mapPath));
    EXPECT_EQ(GetCellVisibilitySet(o, 0, 0), nullptr);

    // A cache older than its map file is stale.
    ASSERT_TRUE(AllocateCellAnalysis());
    small.map.losAutoRebuild = true;
    ASSERT_TRUE(LoadOrRebuildLosCache(mapPath));
    { std::ofstream(mapPath + ".txt") << "x"; }
    fs::last_write_time(mapPath + ".txt", fs::last_write_time(mapPath + ".los") + std::chrono::seconds(5));
    EXPECT_FALSE(IsLosCacheCurrent(mapPath + ".los", mapPath + ".txt"));
    EXPECT_TRUE(IsLosCacheCurrent(mapPath + ".los", ""));

    // A short read keeps the sets before the cut only.
    std::vector<uint8_t> bytes(LosSetBytes() * 5, 0xFF);
    EXPECT_EQ(ReadLosCache(bytes.data(), bytes.size()), 5);
    MapPosition second;
    second.SetCell(1, 0);
    EXPECT_NE(GetCellVisibilitySet(second, 0, 0), nullptr);
    EXPECT_EQ(GetCellVisibilitySet(second, 0, 1), nullptr);
    fs::remove_all(dir);
}

TEST(CellAnalysis, EdgesCostsAndCodes) {
    MapTestSupport fx(100, 100);
    fx.Derive();
    ASSERT_TRUE(AllocateCellAnalysis());
    EXPECT_EQ(fx.map.cellColumns, 33);
    BuildCellAnalysis();
    MapPosition top;
    top.Set(5, 0, -1, 5, nullptr);
    const CellAnalysis* a = CellAnalysisOf(top);
    ASSERT_NE(a, nullptr);
    for (int d : {7, 0, 1}) {
        for (int i = 0; i < kCellClassColumns; ++i) {
            EXPECT_EQ(a->closed[d][i], 1);
            EXPECT_EQ(a->partlyBlocked[d][i], 1);
            EXPECT_EQ(a->directionCost[d][i], kCellClosedCost);
        }
    }
    EXPECT_EQ(a->closed[4][0], 0);
    MapPosition invalid;
    EXPECT_EQ(GetCellMoveCost(invalid), 1000);
    EXPECT_EQ(GetAreaExposure(invalid), 129);
    MapPosition corner;
    corner.Set(0, 0, -1, 5, nullptr);
    MapPosition inner;
    inner.Set(5, 5, -1, 5, nullptr);
    // Open ground everywhere: every exposure is 128, and a corner cell counts
    // its five missing neighbours as 128 too.
    EXPECT_EQ(GetAreaExposure(corner), 128);
    EXPECT_EQ(GetAreaExposure(inner), 128);

    SetCellDirectionCode(false, inner, 0, 3);
    EXPECT_EQ(GetCellDirectionCode(false, inner, 7), 3);
    EXPECT_EQ(GetCellDirectionCode(false, inner, 1), 3);
    DecrementCellDirectionCode(false, inner, 0);
    EXPECT_EQ(GetCellDirectionCode(false, inner, 0), 2);
    EXPECT_EQ(GetCellDirectionCode(false, inner, 7), 3);
    EXPECT_TRUE(TestCellDirectionCode(true, inner, -1));
    EXPECT_FALSE(TestCellDirectionCode(true, inner, 3));

    // A tile closed by damage holds 18000 after the refresh, as after the build.
    fx.FillTile(5 * 3 + 1 + (5 * 3 + 1) * 100, kWater);
    DeriveTileData(5 * 3 + 1 + (5 * 3 + 1) * 100, false, false);
    EXPECT_EQ(CellAnalysisOf(inner)->ownCost[0][0], kCellClosedCost);
    EXPECT_GT(EstimateRouteCost(corner, inner, 0, 1, 1, false), 0);
}

TEST(LineOfSight, TheTraceJumpsUnderABridge) {
    // Tile row 1 of an 8 x 3 map: a deck at height 40 from element column 11
    // to 20, bridge ends (element 309, here without the bridge flag) at
    // columns 10 and 21 on the ground. The line from tile 9 to tile 14 runs
    // into the deck at column 11, then passes under it: the trace jumps the
    // span (24 units) and goes on to the target.
    MapTestSupport fx(8, 3);
    fx.map.elements[kEnd].flags = 0;
    MapElementType& deck = fx.map.elements[8];
    deck.flags = kElemFlagBridge;
    MapElementType& footbridge = fx.map.elements[9];  // a bridge element on the ground
    footbridge.flags = kElemFlagBridge;
    for (int y = 4; y <= 7; ++y) {
        for (int x = 11; x <= 20; ++x) fx.SetAt(x, y, 8, 40);
        fx.SetAt(10, y, kEnd);
        fx.SetAt(21, y, kEnd);
    }
    fx.Derive();
    ASSERT_EQ(MapTileAt(10).bridgeDirections, 0x04);
    EXPECT_EQ(SightAcrossBridge(10, 6, 2, 14, 5, 2, 32, true), 24);
    EXPECT_EQ(SightAcrossBridge(10, 6, 2, 14, 5, 2, 23, true), 0);   // the span is longer than allowed
    EXPECT_EQ(SightAcrossBridge(10, 6, 40, 14, 5, 2, 32, true), 0);  // the line is not below the deck
    EXPECT_EQ(SightAcrossBridge(10, 5, 2, 14, 5, 2, 32, true), 0);   // not a bridge end

    Trace r = RunTrace(9, 5, 14, 5);
    EXPECT_EQ(r.obstruction, 0);
    EXPECT_EQ(r.endTile, 14);
    EXPECT_EQ(r.endElement, 5);
    EXPECT_EQ(r.blockTile, 10);  // where the deck first stood in the way
    EXPECT_EQ(r.blockElement, 7);
    const int16_t path[5] = {9, 10, 13, 14, -1};  // tiles 11 and 12 are jumped
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.path[i], path[i]) << i;

    // A viewer standing on a bridge element: no jump, the deck stops the line.
    fx.SetElement(9, 5, 9);
    fx.Derive();
    r = RunTrace(9, 5, 14, 5);
    EXPECT_EQ(r.endTile, 10);
    EXPECT_EQ(r.endElement, 7);
    EXPECT_EQ(r.blockTile, 10);
    EXPECT_EQ(r.blockElement, 7);
    EXPECT_EQ(r.path[2], -1);
}

TEST(CellAnalysis, RefreshOfEveryClassColumn) {
    // A 9 x 9 map of open ground: own costs 40 on foot (column 0) and 81 for
    // the vehicle columns; exposures 128. Tile 40 (the centre of cell (1, 1))
    // becomes woods, which classes of mobility columns 0..2 cannot enter:
    // columns 3 (class 9), 4 (class 8) and 5 (class 15) get 18000. Its
    // exposure falls to (256 - 0 - 7) / 2 = 124 for foot and light guns.
    MapTestSupport fx(9, 9);
    fx.Derive();
    ASSERT_TRUE(AllocateCellAnalysis());
    BuildCellAnalysis();
    MapPosition cell;
    cell.SetCell(1, 1);
    const CellAnalysis* a = CellAnalysisOf(cell);
    ASSERT_NE(a, nullptr);
    const int openCost[6] = {40, 81, 81, 81, 81, 81};
    for (int i = 0; i < kCellClassColumns; ++i) {
        EXPECT_EQ(a->ownCost[0][i], openCost[i]) << i;
        EXPECT_EQ(a->exposure[0][i], 128) << i;
    }

    fx.FillTile(40, kWoods);
    DeriveTileData(40, false, false);  // the terrain-change notice refreshes the cell
    const int own[6] = {40, 81, 81, 18000, 18000, 18000};
    const int meanOwn[6] = {40, 81, 81, 2072, 2072, 2072};            // (8 x 81 + 18000) / 9
    const int exposure[6] = {124, 128, 128, 128, 128, 124};
    const int meanExposure[6] = {127, 128, 128, 128, 128, 127};       // (8 x 128 + 124) / 9
    for (int i = 0; i < kCellClassColumns; ++i) {
        EXPECT_EQ(a->ownCost[0][i], own[i]) << i;
        EXPECT_EQ(a->meanOwnCost[i], meanOwn[i]) << i;
        EXPECT_EQ(a->exposure[0][i], exposure[i]) << i;
        EXPECT_EQ(a->meanExposure[i], meanExposure[i]) << i;
    }

    // With adjust, columns 1..5 get the cost + 1000 and the exposure raised
    // by e + 512; column 0 only follows the terrain.
    RefreshTileCellCosts(40, true);
    const int ownAdjusted[6] = {40, 1081, 1081, 19000, 19000, 19000};
    const int meanOwnAdjusted[6] = {40, 192, 192, 2183, 2183, 2183};
    const int exposureAdjusted[6] = {124, 768, 768, 768, 768, 760};
    const int meanExposureAdjusted[6] = {127, 199, 199, 199, 199, 198};
    for (int i = 0; i < kCellClassColumns; ++i) {
        EXPECT_EQ(a->ownCost[0][i], ownAdjusted[i]) << i;
        EXPECT_EQ(a->meanOwnCost[i], meanOwnAdjusted[i]) << i;
        EXPECT_EQ(a->exposure[0][i], exposureAdjusted[i]) << i;
        EXPECT_EQ(a->meanExposure[i], meanExposureAdjusted[i]) << i;
    }

    // A ring tile: tile (3, 3) is sub-position 7 of the same cell (entry 8).
    fx.FillTile(30, kWoods);
    DeriveTileData(30, false, false);
    EXPECT_EQ(a->ownCost[8][4], 18000);
    EXPECT_EQ(a->ownCost[8][1], 81);
}
