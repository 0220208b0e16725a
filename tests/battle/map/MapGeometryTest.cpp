#include <gtest/gtest.h>

#include "MapTestSupport.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapPosition.h"
#include "rules/AngleUtils.h"

using maptest::MapTestSupport;

TEST(MapGeometry, ConstantTables) {
    const int steps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(DirectionSteps[d].dx, steps[d][0]) << d;
        EXPECT_EQ(DirectionSteps[d].dy, steps[d][1]) << d;
    }
    const int counts[6] = {1, 8, 16, 24, 32, 40};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(SquareRings[r].count, counts[r]) << r;
    EXPECT_EQ(SquareRings[2].steps[0].dx, -2);
    EXPECT_EQ(SquareRings[2].steps[0].dy, -2);
    EXPECT_EQ(SquareRings[2].steps[4].dx, 2);  // (r, -r) after 2r steps
    EXPECT_EQ(SquareRings[2].steps[4].dy, -2);
    EXPECT_EQ(SquareRings[5].steps[39].dx, -5);  // ends at (-r, -r + 1)
    EXPECT_EQ(SquareRings[5].steps[39].dy, -4);
    EXPECT_EQ(ElementNeighbourMasks[0], 0x0032);
    EXPECT_EQ(ElementNeighbourMasks[5], 0x0757);
    EXPECT_EQ(ElementNeighbourMasks[15], 0x4C00);
    EXPECT_EQ(ArcSinTable[0], 0);
    EXPECT_EQ(ArcSinTable[90], 111);
    EXPECT_EQ(ArcSinTable[100], 157);
    EXPECT_FLOAT_EQ(HeadingTable[1], 0.049087387f);
}

TEST(MapGeometry, HeadingsFacingsAndDirections) {
    struct {
        int dx, dy, heading;
    } headings[] = {{0, 0, 0}, {3, -3, 16}, {1, -100, 1}, {-1, -100, 127}, {0, 5, 64}, {-5, 0, 96},
                    {4, 4, 48}, {-4, -4, 112}, {100, -1, 31}, {-100, 1, 95}};
    for (auto& c : headings) EXPECT_EQ(HeadingFromDelta(c.dx, c.dy), c.heading) << c.dx << "," << c.dy;

    struct {
        int facing, direction;
    } facings[] = {{7, 0}, {8, 1}, {120, 0}, {127, 0}, {32, 2}, {64, 4}, {96, 6}};
    for (auto& c : facings) EXPECT_EQ(FacingToDirection(c.facing), c.direction) << c.facing;

    EXPECT_EQ(OppositeDirection(8), 9);
    EXPECT_EQ(OppositeDirection(9), 8);
    EXPECT_EQ(OppositeDirection(10), 255);
    EXPECT_EQ(OppositeDirection(255), 255);
    EXPECT_EQ(OppositeDirection(3), 7);
    EXPECT_EQ(OppositeFacing(128), -1);
    EXPECT_EQ(OppositeFacing(100), 36);

    EXPECT_EQ(RotateDirection(7, nullptr, true), 0);
    int state = 0;
    EXPECT_EQ(RotateDirection(0, &state, false), 7);
    EXPECT_EQ(state, 1);
    state = 2;
    EXPECT_EQ(RotateDirection(0, &state, true), 1);
    EXPECT_EQ(state, 1);

    struct {
        int mask, centre;
    } masks[] = {{0x07, 1}, {0x81, 0}, {0x11, 0}, {0x0E, 2}, {0x06, 2}, {0x00, 255}};
    for (auto& c : masks) EXPECT_EQ(GetMaskCentreDirection(c.mask, 0), c.centre) << c.mask;

    EXPECT_EQ(GetHeightClass(10, 9), 0);
    EXPECT_EQ(GetHeightClass(10, 8), 1);
    EXPECT_EQ(GetHeightClass(10, 6), 2);
    EXPECT_EQ(GetHeightClass(10, 5), 3);
    EXPECT_EQ(GetHeightClass(5, 10), 3);

    EXPECT_TRUE(IsSameDirection(0, 2, 1, 0));
    EXPECT_TRUE(IsSameDirection(3, -1, 3, 1));
    EXPECT_FALSE(IsSameDirection(3, 0, 3, 2));
    EXPECT_TRUE(IsClockwiseTurn(10, 20));
    EXPECT_FALSE(IsClockwiseTurn(20, 10));
    EXPECT_TRUE(IsClockwiseTurn(0, 64));
    int facing = 0;
    EXPECT_EQ(StepFacingToward(2, 126, &facing), 4);
    EXPECT_EQ(facing, 1);
    EXPECT_EQ(AddFacing(120, 10, true), 2);
    EXPECT_EQ(GetDirectionMask(0, 0), 0x81);
    EXPECT_EQ(GetDirectionMask(7, 2), 0x81);
    EXPECT_EQ(CombineRatings512(0, 300), 2);
    EXPECT_EQ(CombineRatings512(10, 100), 51);
    EXPECT_EQ(CombineRatings512(100, 512), 512);
}

TEST(MapGeometry, TileStepsLinesAndDistances) {
    MapTestSupport fx(10, 10);
    // North-east from row 0 of a top-row tile: moves east only and reports -1.
    int tile = 3, element = 1;
    EXPECT_EQ(StepInDirection(1, &tile, &element, 1), -1);
    EXPECT_EQ(tile, 3);
    EXPECT_EQ(element, 2);
    tile = 3;
    element = 5;
    EXPECT_EQ(StepInDirection(1, &tile, &element, 1), 1);
    EXPECT_EQ(element, 2);
    tile = 0;
    element = 0;
    EXPECT_EQ(StepInDirection(9, &tile, &element, 1), 0);
    EXPECT_EQ(StepInDirection(12, &tile, &element, 1), -1);
    tile = 15;
    EXPECT_EQ(StepInDirection(4, &tile, &element, 0), 1);
    EXPECT_EQ(tile, 25);

    int st = 0;
    EXPECT_EQ(GetDirectionBetween(11, 5, 11, 5, &st), 8);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(GetDirectionBetween(0, 5, 100, 5, &st), 255);
    EXPECT_EQ(GetDirectionBetween(0, 5, 1, 5, nullptr), 255);
    int octant = -1;
    EXPECT_EQ(GetDirectionBetween(0, 0, 2, 1, &octant), 2);  // 9 elements east, 1 south
    st = 0;
    EXPECT_EQ(GetDirectionBetween(0, 0, 21, 0, &st), 3);    // diagonal
    EXPECT_EQ(GetElementDistance(0, 0, 0, 15, false), 9);
    EXPECT_EQ(GetElementDistance(0, 0, 200, 15, false), 0);
    EXPECT_EQ(GetElementRange(0, 0, 1, 0, false), 8);

    int outTile = -5, outElement = -5;
    EXPECT_FALSE(GetPointAtFacing(10, 0, 96, 2, &outTile, &outElement));
    EXPECT_EQ(outTile, -5);
    EXPECT_TRUE(GetPointAtFacing(10, 0, 32, 2, &outTile, &outElement));
    EXPECT_EQ(outTile, 10);
    EXPECT_EQ(outElement, 1);

    GetPointAlongLine(0, 5, 2, 5, 8, &outTile, &outElement);
    EXPECT_EQ(outTile, 1);
    EXPECT_EQ(outElement, 5);

    int clamped = 0;
    EXPECT_EQ(ClampTileX(9, 5, &clamped), 9);
    EXPECT_EQ(clamped, 1);
    EXPECT_EQ(ClampTileY(4, -2, &clamped), 2);
    EXPECT_EQ(clamped, 0);

    EXPECT_EQ(CellSubTileIndex(0, 0, -1), 11);
    EXPECT_EQ(CellSubTileIndex(0, 0, 7), 0);
    EXPECT_EQ(TileSubCell(0), 7);
    EXPECT_EQ(GetNeighbourCellIndex(-1, 2, 2), 8);
    EXPECT_EQ(GetNeighbourCellIndex(-1, 3, 0), -1);  // 10 / 3 = 3 columns
    EXPECT_EQ(GetNeighbourCellIndex(0, 1, 0), -1);
    EXPECT_EQ(GetNeighbourCellIndex(2, 1, 1), 5);
}

TEST(MapPosition, SettersAndValidity) {
    MapTestSupport fx(31, 32);  // 10 x 10 cells; column 30 and row 30.. belong to none
    MapPosition p;
    EXPECT_FALSE(p.IsValid());
    p.SetSubCell(3);
    EXPECT_FALSE(p.IsValid());

    p.Set(0, 0, 7, 5, nullptr);
    EXPECT_TRUE(p.IsValid());
    EXPECT_EQ(p.tileX, 0);
    EXPECT_EQ(p.tileY, 0);
    p.Set(0, 0, -1, 5, nullptr);
    EXPECT_EQ(p.tileX, 1);
    EXPECT_EQ(p.tileY, 1);
    EXPECT_EQ(p.tileIndex, 32);
    p.Set(0, 0, 8, 5, nullptr);
    EXPECT_FALSE(p.IsValid());

    p.SetTileXY(30, 5, 5, nullptr);  // last partial column: a cell off the grid
    EXPECT_FALSE(p.IsValid());
    p.SetTile(31 * 5 + 4, 3, nullptr);
    EXPECT_TRUE(p.IsValid());
    EXPECT_EQ(p.cellColumn, 1);
    EXPECT_EQ(p.cellRow, 1);
    EXPECT_EQ(p.subPosition, 4);  // offset (1, 2)
    p.SetTile(5000, 3, nullptr);
    EXPECT_FALSE(p.IsValid());

    // Attachments are owned; copies never share them.
    auto* node = new PositionAttachment;
    node->next = std::make_unique<PositionAttachment>();
    MapPosition owner;
    owner.Set(1, 1, 0, 5, node);
    MapPosition copy(owner);
    EXPECT_EQ(copy.Attachment(), nullptr);
    EXPECT_EQ(owner.Attachment(), node);
    owner = copy;
    EXPECT_EQ(owner.Attachment(), nullptr);
}

TEST(MapPosition, DirectionsBearingsAndSteps) {
    MapTestSupport fx(30, 30);
    MapPosition a, b;
    a.SetTileXY(10, 10, 5, nullptr);
    b.SetTileXY(0, 11, 5, nullptr);
    EXPECT_EQ(a.DirectionTo(b), 6);
    b.SetTileXY(20, 11, 5, nullptr);
    EXPECT_EQ(a.DirectionTo(b), 2);

    struct {
        int x, y, bearing;
    } bearings[] = {{1, -1, 45}, {0, 1, 180}, {-1, -1, 315}, {0, 0, -1}, {1, 0, 90}, {-1, 0, 270}, {1, 3, 165}};
    MapPosition origin;
    origin.SetTileXY(5, 5, 5, nullptr);
    for (auto& c : bearings) {
        MapPosition o;
        o.SetTileXY(5 + c.x, 5 + c.y, 5, nullptr);
        EXPECT_EQ(origin.BearingTo(o), c.bearing) << c.x << "," << c.y;
    }

    MapPosition s, t;
    s.Set(0, 0, -1, 5, nullptr);
    t.Set(4, 1, -1, 5, nullptr);
    EXPECT_EQ(s.StepToward(t), 2);
    EXPECT_EQ(s.cellColumn, 1);
    EXPECT_EQ(s.cellRow, 0);
    s.Set(0, 0, -1, 5, nullptr);
    t.Set(3, 2, -1, 5, nullptr);
    EXPECT_EQ(s.StepToward(t), 3);

    MapPosition edge;
    edge.Set(0, 3, -1, 5, nullptr);
    EXPECT_EQ(edge.CellsToEdge(0, 0), 0);
    edge.Set(9, 3, -1, 5, nullptr);
    EXPECT_EQ(edge.CellsToEdge(0, 2), 1);
    EXPECT_EQ(edge.CellsToEdge(0, 1), 40);

    MapPosition fwd;
    fwd.Set(5, 5, -1, 5, nullptr);
    fwd.ShiftCellsForward(2, 10);
    EXPECT_EQ(fwd.cellColumn, 9);
    EXPECT_TRUE(fwd.IsValid());

    MapPosition u, v;
    u.SetCell(5, 5);
    v.SetCell(5, 2);
    EXPECT_TRUE(v.IsAheadOfAxis(u, 0));
    EXPECT_TRUE(u.IsBehindAxis(v, 0));
    EXPECT_EQ(u.AheadOrBehind(v, 0), 0);
    EXPECT_TRUE(v.IsAtFrontOffset(u, 0, 3));
}

TEST(MapPosition, CellBuildingLevels) {
    MapTestSupport fx(9, 9);
    fx.FillTile(0, maptest::kHouse);
    fx.Derive();
    MapPosition p;
    p.Set(0, 0, -1, 5, nullptr);
    EXPECT_EQ(p.CellBuildingLevel(), -1);  // a single building tile
    fx.FillTile(1, maptest::kHouse);
    fx.Derive();
    EXPECT_EQ(p.CellBuildingLevel(), 0);
    int level = -1;
    EXPECT_EQ(p.CountCellBuildingTiles(&level), 2);
}
