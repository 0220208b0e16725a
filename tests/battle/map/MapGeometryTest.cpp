/*
 * Checks the arithmetic that relates elements (4 x 4 to a tile), tiles, and cells of 3 x 3 tiles,
 * and the position value built on it. Directions run clockwise from 0 (north) to 7 (north-west),
 * while headings and facings split the same circle into 128 parts. The functions take no map
 * argument, so a test that depends on the map size first creates a MapTestSupport with the width
 * and height its expected indices are worked out from. The position tests then cover validity,
 * ownership of the attached chain, and movement over the cell grid.
 */
#include <gtest/gtest.h>

#include <string>

#include "MapTestSupport.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapPosition.h"
#include "state/CampaignRules.h"
#include "rules/AngleUtils.h"

using maptest::MapTestSupport;

TEST(MapGeometry, ConstantTables) {
    const int steps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(DirectionSteps[d].dx, steps[d][0]) << d;
        EXPECT_EQ(DirectionSteps[d].dy, steps[d][1]) << d;
    }
    // Ring r has 8r steps, except ring 0, which is the centre alone. The steps start at the corner
    // (-r, -r) and run clockwise, so the last one sits just below the first.
    const int counts[6] = {1, 8, 16, 24, 32, 40};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(SquareRings[r].count, counts[r]) << r;
    EXPECT_EQ(SquareRings[2].steps[0].dx, -2);
    EXPECT_EQ(SquareRings[2].steps[0].dy, -2);
    EXPECT_EQ(SquareRings[2].steps[4].dx, 2);  // (r, -r) after 2r steps
    EXPECT_EQ(SquareRings[2].steps[4].dy, -2);
    EXPECT_EQ(SquareRings[5].steps[39].dx, -5);  // ends at (-r, -r + 1)
    EXPECT_EQ(SquareRings[5].steps[39].dy, -4);
    // Bit n stands for element n, numbered row by row. Corner element 0 touches 1, 4 and 5, which
    // gives 0x0032; element 5 has all eight neighbours.
    EXPECT_EQ(ElementNeighbourMasks[0], 0x0032);
    EXPECT_EQ(ElementNeighbourMasks[5], 0x0757);
    EXPECT_EQ(ElementNeighbourMasks[15], 0x4C00);
    EXPECT_EQ(ArcSinTable[0], 0);
    // Hundredths of a radian, cut down to a whole number: the arcsine of 0.90 is 1.1198, stored as
    // 111.
    EXPECT_EQ(ArcSinTable[90], 111);
    EXPECT_EQ(ArcSinTable[100], 157);
    // One heading step in radians, 2 pi / 128.
    EXPECT_FLOAT_EQ(HeadingTable[1], 0.049087387f);
}

TEST(MapGeometry, HeadingsFacingsAndDirections) {
    struct {
        int dx, dy, heading;
    } headings[] = {{0, 0, 0}, {3, -3, 16}, {1, -100, 1}, {-1, -100, 127}, {0, 5, 64}, {-5, 0, 96},
                    {4, 4, 48}, {-4, -4, 112}, {100, -1, 31}, {-100, 1, 95}};
    // North is 0 and a quarter turn is 32. A slight lean off an axis still leaves the axis value:
    // (1, -100) gives 1 and (100, -1) gives 31. A zero delta gives 0, the same as north.
    for (auto& c : headings) EXPECT_EQ(HeadingFromDelta(c.dx, c.dy), c.heading) << c.dx << "," << c.dy;

    struct {
        int facing, direction;
    } facings[] = {{7, 0}, {8, 1}, {120, 0}, {127, 0}, {32, 2}, {64, 4}, {96, 6}};
    // A direction covers 16 facings centred on its own: 7 still counts as north, 8 is already
    // north-east, and 120 to 127 wrap back to north.
    for (auto& c : facings) EXPECT_EQ(FacingToDirection(c.facing), c.direction) << c.facing;

    // 8 and 9 lie outside the compass and swap with each other; 10 and 255 have no opposite and
    // give 255.
    EXPECT_EQ(OppositeDirection(8), 9);
    EXPECT_EQ(OppositeDirection(9), 8);
    EXPECT_EQ(OppositeDirection(10), 255);
    EXPECT_EQ(OppositeDirection(255), 255);
    EXPECT_EQ(OppositeDirection(3), 7);
    // Half a turn is 64, so 100 becomes 164 - 128 = 36. 128 is one past the last facing and is
    // refused with -1.
    EXPECT_EQ(OppositeFacing(128), -1);
    EXPECT_EQ(OppositeFacing(100), 36);

    // The state pointer may be null. Turning clockwise from 7 wraps to 0, and the other way from 0
    // wraps to 7.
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
    // With two adjacent bits there is no middle, and the clockwise one wins: bits 7 and 0 give 0,
    // bits 1 and 2 give 2. An empty mask gives 255.
    for (auto& c : masks) EXPECT_EQ(GetMaskCentreDirection(c.mask, 0), c.centre) << c.mask;
    // A full mask gives the other side's home direction: its entry direction
    // as the battle's entry choice set it.
    {
        // The rules are global, so they are copied here and put back below to keep the changed
        // entry directions out of other tests.
        const CampaignRules saved = gCampaignRules;
        gCampaignRules.entryDirection[0] = 3;
        gCampaignRules.entryDirection[1] = 6;
        EXPECT_EQ(GetMaskCentreDirection(0xFF, 0), 6);
        EXPECT_EQ(GetMaskCentreDirection(0xFF, 1), 3);
        EXPECT_EQ(GetMaskCentreDirection(0xFF, 2), 255);
        gCampaignRules = saved;
    }

    // The class depends on the size of the height difference, not its sign: 1 gives 0, 2 gives 1,
    // 4 gives 2, and 5 gives 3 either way round.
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
    // An exact half turn counts as clockwise.
    EXPECT_TRUE(IsClockwiseTurn(0, 64));
    int facing = 0;
    // The short way from 2 to 126 goes down through 0, a distance of 4. That distance is returned,
    // while the facing moves a single step, to 1.
    EXPECT_EQ(StepFacingToward(2, 126, &facing), 4);
    EXPECT_EQ(facing, 1);
    // 130 wraps round the 128 facings to 2.
    EXPECT_EQ(AddFacing(120, 10, true), 2);
    EXPECT_EQ(GetDirectionMask(0, 0), 0x81);
    EXPECT_EQ(GetDirectionMask(7, 2), 0x81);
    EXPECT_EQ(CombineRatings512(0, 300), 2);
    EXPECT_EQ(CombineRatings512(10, 100), 51);
    EXPECT_EQ(CombineRatings512(100, 512), 512);
}

TEST(MapGeometry, AngleToDirectionBands) {
    // Screen angles (y downward); a = -angle. From 0 up each band holds its
    // upper bound, below 0 each band holds its lower bound.
    const float pi = 3.14159265358979f;
    struct {
        float angle;
        int direction;
    } cases[] = {
        {0.0f, 2},          {-pi / 8, 2},   {-3 * pi / 8, 1}, {-5 * pi / 8, 0}, {-7 * pi / 8, 7},
        {-pi, 6},           {pi / 8, 2},    {3 * pi / 8, 3},  {5 * pi / 8, 4},  {7 * pi / 8, 5},
        {pi, 6},            {0.5f, 3},      {-0.5f, 1},       {2.0f, 5},        {-2.0f, 7},
        {3.0f, 6},          {-3.0f, 6},     {4.0f, 0},        {-4.0f, 0},
    };
    // Bands are pi / 4 wide with edges at odd multiples of pi / 8. 0.5 lies just past pi / 8
    // (about 0.393), so it gives 3 and not 2. Angles beyond pi are accepted too: 4.0 and -4.0 both
    // give 0.
    for (const auto& c : cases) EXPECT_EQ(AngleToDirection(c.angle), c.direction) << c.angle;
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
    // Element 5 is column 1, row 1, so one step north-east lands on element 2 in the same tile.
    EXPECT_EQ(StepInDirection(1, &tile, &element, 1), 1);
    EXPECT_EQ(element, 2);
    tile = 0;
    element = 0;
    EXPECT_EQ(StepInDirection(9, &tile, &element, 1), 0);
    EXPECT_EQ(StepInDirection(12, &tile, &element, 1), -1);
    tile = 15;
    // With 0 as the last argument the step is a whole tile: south on a map 10 wide adds 10.
    EXPECT_EQ(StepInDirection(4, &tile, &element, 0), 1);
    EXPECT_EQ(tile, 25);

    int st = 0;
    // The same point at both ends has no compass direction and gives 8.
    EXPECT_EQ(GetDirectionBetween(11, 5, 11, 5, &st), 8);
    EXPECT_EQ(st, 1);
    // Tile 100 is one past the last tile of a 10 x 10 map. The null pointer in the next call is
    // refused with the same 255.
    EXPECT_EQ(GetDirectionBetween(0, 5, 100, 5, &st), 255);
    EXPECT_EQ(GetDirectionBetween(0, 5, 1, 5, nullptr), 255);
    int octant = -1;
    EXPECT_EQ(GetDirectionBetween(0, 0, 2, 1, &octant), 2);  // 9 elements east, 1 south
    st = 0;
    // Tile 21 is column 1, row 2, so the line goes 4 elements east and 8 south; it need not be an
    // exact diagonal to give 3.
    EXPECT_EQ(GetDirectionBetween(0, 0, 21, 0, &st), 3);    // diagonal
    EXPECT_EQ(GetElementDistance(0, 0, 0, 15, false), 9);
    // A tile off the map yields 0, not a negative error value.
    EXPECT_EQ(GetElementDistance(0, 0, 200, 15, false), 0);
    // Two units for an element in a straight line: one tile is four elements, hence 8.
    EXPECT_EQ(GetElementRange(0, 0, 1, 0, false), 8);

    int outTile = -5, outElement = -5;
    // Tile 10 is in the first column, so heading west (96) leaves the map. The call fails and the
    // outputs keep their old values.
    EXPECT_FALSE(GetPointAtFacing(10, 0, 96, 2, &outTile, &outElement));
    EXPECT_EQ(outTile, -5);
    EXPECT_TRUE(GetPointAtFacing(10, 0, 32, 2, &outTile, &outElement));
    EXPECT_EQ(outTile, 10);
    EXPECT_EQ(outElement, 1);

    // A length of 8 is four elements, which is one tile along the line from tile 0.
    GetPointAlongLine(0, 5, 2, 5, 8, &outTile, &outElement);
    EXPECT_EQ(outTile, 1);
    EXPECT_EQ(outElement, 5);

    int clamped = 0;
    // Column 9 is the last one, so the offset is cut off and the flag raised. The next call fits
    // and must clear the flag again, not just leave it.
    EXPECT_EQ(ClampTileX(9, 5, &clamped), 9);
    EXPECT_EQ(clamped, 1);
    EXPECT_EQ(ClampTileY(4, -2, &clamped), 2);
    EXPECT_EQ(clamped, 0);

    // Sub-position -1 is the centre tile of the cell, here (1, 1), or 1 * 10 + 1 = 11. The values
    // 0 to 7 follow the directions, so 7 is the north-west tile.
    EXPECT_EQ(CellSubTileIndex(0, 0, -1), 11);
    EXPECT_EQ(CellSubTileIndex(0, 0, 7), 0);
    EXPECT_EQ(TileSubCell(0), 7);
    // Direction -1 asks for the cell itself: row 2 * 3 columns + column 2 = 8. A neighbour off the
    // grid gives -1.
    EXPECT_EQ(GetNeighbourCellIndex(-1, 2, 2), 8);
    EXPECT_EQ(GetNeighbourCellIndex(-1, 3, 0), -1);  // 10 / 3 = 3 columns
    EXPECT_EQ(GetNeighbourCellIndex(0, 1, 0), -1);
    EXPECT_EQ(GetNeighbourCellIndex(2, 1, 1), 5);
}

TEST(MapPosition, SettersAndValidity) {
    MapTestSupport fx(31, 32);  // 10 x 10 cells; column 30 and row 30.. belong to none
    MapPosition p;
    EXPECT_FALSE(p.IsValid());
    // A sub-position alone does not make a position valid.
    p.SetSubCell(3);
    EXPECT_FALSE(p.IsValid());

    p.Set(0, 0, 7, 5, nullptr);
    EXPECT_TRUE(p.IsValid());
    EXPECT_EQ(p.tileX, 0);
    EXPECT_EQ(p.tileY, 0);
    p.Set(0, 0, -1, 5, nullptr);
    EXPECT_EQ(p.tileX, 1);
    EXPECT_EQ(p.tileY, 1);
    // Centre tile (1, 1) on a map 31 wide: 1 * 31 + 1.
    EXPECT_EQ(p.tileIndex, 32);
    // Sub-positions run from -1 to 7; 8 is refused.
    p.Set(0, 0, 8, 5, nullptr);
    EXPECT_FALSE(p.IsValid());

    p.SetTileXY(30, 5, 5, nullptr);  // last partial column: a cell off the grid
    EXPECT_FALSE(p.IsValid());
    // Tile (4, 5) divided by three gives cell (1, 1) and leaves offset (1, 2), the south tile of
    // the cell.
    p.SetTile(31 * 5 + 4, 3, nullptr);
    EXPECT_TRUE(p.IsValid());
    EXPECT_EQ(p.cellColumn, 1);
    EXPECT_EQ(p.cellRow, 1);
    EXPECT_EQ(p.subPosition, 4);  // offset (1, 2)
    p.SetTile(5000, 3, nullptr);
    EXPECT_FALSE(p.IsValid());
}

namespace {

// A chain node that counts its destructions.
struct CountedNode : PositionAttachment {
    explicit CountedNode(int* destroyed) : destroyed_(destroyed) {}
    ~CountedNode() override { ++*destroyed_; }
    // Not owned: the counter has to outlive the chain, because the destructor writes to it.
    int* destroyed_;
};

// A chain of `length` counted nodes.
AttachmentChain Chain(int length, int* destroyed) {
    AttachmentChain head = std::make_unique<CountedNode>(destroyed);
    PositionAttachment* at = head.get();
    // Starts at 1 because the head already exists, so even a length of 0 yields one node. Each
    // node owns the next, and destroying the head destroys the whole chain.
    for (int i = 1; i < length; ++i) {
        at->next = std::make_unique<CountedNode>(destroyed);
        at = at->next.get();
    }
    return head;
}

}  // namespace

TEST(MapPosition, AttachmentOwnership) {
    MapTestSupport fx(31, 32);
    int destroyedA = 0, destroyedB = 0;

    // A setter that stores the position takes the chain from the caller; the
    // position lends it out.
    MapPosition owner;
    AttachmentChain a = Chain(2, &destroyedA);
    PositionAttachment* lent = a.get();
    owner.Set(1, 1, 0, 5, std::move(a));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(owner.Attachment(), lent);

    // A copy holds no chain; the owner keeps its own.
    MapPosition copy(owner);
    EXPECT_EQ(copy.Attachment(), nullptr);
    EXPECT_EQ(owner.Attachment(), lent);

    // A refused SetTile stores nothing: the caller keeps the chain it offered,
    // the position becomes the invalid value and its own chain is destroyed.
    AttachmentChain b = Chain(3, &destroyedB);
    PositionAttachment* offered = b.get();
    // Tile 992 is one past the last. std::move merely offers the chain; it stays with the caller
    // unless the setter really moves from it.
    owner.SetTile(31 * 32, 3, std::move(b));
    EXPECT_FALSE(owner.IsValid());
    EXPECT_EQ(owner.tileIndex, -1);
    EXPECT_EQ(owner.Attachment(), nullptr);
    EXPECT_EQ(destroyedA, 2);
    ASSERT_EQ(b.get(), offered);
    EXPECT_EQ(destroyedB, 0);
    // Refused Set and SetTileXY leave the offered chain with the caller too.
    owner.Set(10, 0, -1, 5, std::move(b));
    EXPECT_EQ(b.get(), offered);
    owner.SetTileXY(31, 0, 5, std::move(b));
    EXPECT_EQ(b.get(), offered);
    EXPECT_EQ(destroyedB, 0);

    // Storing another chain (or none) destroys the held one.
    owner.SetTile(40, 3, std::move(b));
    EXPECT_EQ(owner.Attachment(), offered);
    owner.SetTileXY(2, 2, 5, nullptr);
    EXPECT_EQ(owner.Attachment(), nullptr);
    EXPECT_EQ(destroyedB, 3);

    // TakeAttachment hands the chain on: the position lets go without destroying it.
    int destroyedC = 0;
    owner.Set(2, 2, -1, 5, Chain(1, &destroyedC));
    AttachmentChain taken = owner.TakeAttachment();
    EXPECT_EQ(owner.Attachment(), nullptr);
    // The chain now belongs to the caller, so invalidating the old holder must not touch the
    // count.
    owner.Invalidate();
    EXPECT_EQ(destroyedC, 0);
    MapPosition next;
    next.Set(3, 3, -1, 5, std::move(taken));
    ASSERT_NE(next.Attachment(), nullptr);
    // A step carries the chain along.
    MapPosition goal;
    goal.Set(6, 3, -1, 5, nullptr);
    EXPECT_EQ(next.StepToward(goal), 2);
    ASSERT_NE(next.Attachment(), nullptr);
    // Invalidate, assignment and the destructor destroy the held chain.
    next.Invalidate();
    EXPECT_EQ(destroyedC, 1);
    int destroyedD = 0;
    next.Set(3, 3, -1, 5, Chain(2, &destroyedD));
    // The source holds no chain, and assignment does not leave the old one attached.
    next = goal;
    EXPECT_EQ(destroyedD, 2);
    int destroyedE = 0;
    {
        MapPosition scoped;
        scoped.SetTile(5, 5, Chain(4, &destroyedE));
    }
    EXPECT_EQ(destroyedE, 4);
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
    // Bearings are degrees clockwise from north in steps of 15. (1, 3) lies at about 161.6 and
    // rounds to 165; a position on the same tile has none and gives -1.
    for (auto& c : bearings) {
        MapPosition o;
        o.SetTileXY(5 + c.x, 5 + c.y, 5, nullptr);
        EXPECT_EQ(origin.BearingTo(o), c.bearing) << c.x << "," << c.y;
    }

    MapPosition s, t;
    s.Set(0, 0, -1, 5, nullptr);
    t.Set(4, 1, -1, 5, nullptr);
    // Four cells east and one south counts as plain east, so the row stays. Three east and two
    // south, further down, is taken as south-east.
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

    // Shifts on the 10 x 10 cell grid from cell (5, 5), sub-position 3: the
    // move stops at the edge it heads for; a negative count moves back the
    // other way, and leaving the grid that way makes the position invalid.
    struct {
        int how, d, n;  // how: 0 forward, 1 left, 2 right
        int column, row;  // -1: invalid
    } shifts[] = {
        {0, 2, 10, 9, 5},  {0, 2, 3, 8, 5},   {0, 0, 10, 5, 0},  {0, 3, 10, 9, 9},  {0, 7, 2, 3, 3},
        {0, 2, 0, 5, 5},   {0, 2, -3, 2, 5},  {0, 2, -5, 0, 5},  {0, 2, -6, -1, -1}, {0, 1, -4, 1, 9},
        {0, 1, -5, -1, -1}, {1, 0, 4, 1, 5},  {2, 0, 4, 9, 5},   {1, 2, -2, 5, 7},  {0, 8, 3, 5, 5},
        {0, 2, -1000, -1, -1},
    };
    // Left and right are a quarter turn from the given direction: left of east is north, so -2
    // moves two rows south to (5, 7). Direction 8 moves nothing. Backwards from column 5, five
    // cells reach column 0 and six fall off.
    for (const auto& c : shifts) {
        MapPosition p;
        p.Set(5, 5, 3, 5, nullptr);
        if (c.how == 0) p.ShiftCellsForward(c.d, c.n);
        if (c.how == 1) p.ShiftCellsLeft(c.d, c.n);
        if (c.how == 2) p.ShiftCellsRight(c.d, c.n);
        const std::string what = std::to_string(c.how) + " d " + std::to_string(c.d) + " n " + std::to_string(c.n);
        if (c.column < 0) {
            EXPECT_FALSE(p.IsValid()) << what;
            continue;
        }
        ASSERT_TRUE(p.IsValid()) << what;
        EXPECT_EQ(p.cellColumn, c.column) << what;
        EXPECT_EQ(p.cellRow, c.row) << what;
        EXPECT_EQ(p.tileX, 3 * c.column + 2) << what;  // sub-position 3 is offset (2, 2)
        EXPECT_EQ(p.tileY, 3 * c.row + 2) << what;
    }
    MapPosition invalid;
    invalid.ShiftCellsForward(4, -1);  // off the grid stays invalid, whatever the count
    EXPECT_FALSE(invalid.IsValid());

    MapPosition u, v;
    u.SetCell(5, 5);
    v.SetCell(5, 2);
    // Row 2 lies three rows north of row 5, so with direction 0 it is ahead, at a front offset of
    // 3.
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
    // One building tile is not enough for the cell to have a level.
    EXPECT_EQ(p.CellBuildingLevel(), -1);  // a single building tile
    fx.FillTile(1, maptest::kHouse);
    fx.Derive();
    // The position was not set again: the level is read from the map at the time of the call, and
    // tile 1 belongs to the same cell.
    EXPECT_EQ(p.CellBuildingLevel(), 0);
    int level = -1;
    EXPECT_EQ(p.CountCellBuildingTiles(&level), 2);
}
