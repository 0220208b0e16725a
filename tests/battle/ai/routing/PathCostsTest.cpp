#include "battle/ai/routing/PathCosts.h"

#include <gtest/gtest.h>

#include "RoutingTestMap.h"

namespace {

using namespace routingtest;

TEST(PathCosts, CostColumnIsTheReversedMobility) {
    const int expected[8][2] = {{0, 255}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 0}, {6, 255}, {-1, 255}};
    for (const auto& c : expected) EXPECT_EQ(PathCostColumn(c[0]), c[1]) << c[0];
}

TEST(PathCosts, ExposureBandsForFootAndVehicles) {
    RoutingTestMap m(6, 6);
    struct Case {
        int exposure, column, expected;
    };
    // B = 3. Foot: >= 256 50B, 128..255 20B, 100..127 10B, below B.
    // Vehicles: >= 256 10B, 128..255 3B, 60..127 2B, below B.
    const Case cases[] = {{256, 255, 150}, {255, 255, 60}, {128, 255, 60}, {127, 255, 30}, {100, 255, 30},
                          {99, 255, 3},    {256, 4, 30},   {128, 4, 9},    {127, 4, 6},    {60, 4, 6},
                          {59, 4, 3},      {0, 0, 3}};
    for (const Case& c : cases) {
        // Tile 7 is the centre of cell (0, 0); column 4 is mobility 1.
        const int mobility = c.column == 255 ? 0 : 5 - c.column;
        m.map.cells[0].exposure[0][mobility] = c.exposure;
        EXPECT_EQ(ExposurePenalty(7, c.column, 3), c.expected) << c.exposure << " " << c.column;
        m.map.cells[0].exposure[0][mobility] = 0;
    }
    // The ring tile north-east of the centre is sub-position 1 (row 2 of the table).
    m.map.cells[0].exposure[2][0] = 300;
    EXPECT_EQ(ExposurePenalty(2, 255, 1), 50);
}

TEST(PathCosts, StepCosts) {
    RoutingTestMap m(7, 6);  // column 6 has no cell record
    m.Set(7, 5, kHazard);    // foot cost 10
    m.Finish();
    // A diagonal foot step onto ground of foot cost 10 with A = 2, B = 1:
    // trunc(10 x 1.4142) x 2 + 1 = 29; straight: 10 x 2 + 1 = 21.
    EXPECT_EQ(PathStepCost(7, 0, 7, 5, 3, 255, 2, 1, true, nullptr, nullptr), 29);
    EXPECT_EQ(PathStepCost(7, 4, 7, 5, 2, 255, 2, 1, true, nullptr, nullptr), 21);
    // Without a from place: the target's own cost, unweighted.
    EXPECT_EQ(PathStepCost(-1, 0, 7, 5, 3, 255, 2, 1, true, nullptr, nullptr), 10);
    // Onto a tile without a cell record: the blocked value is added, not blocking.
    EXPECT_EQ(PathStepCost(5, 3, 6, 0, 2, 255, 1, 1, true, nullptr, nullptr), 6 + kPathBlockedCost);
    // Water is blocked.
    m.Set(8, 5, kWater);
    EXPECT_EQ(PathStepCost(8, 4, 8, 5, 2, 255, 1, 1, true, nullptr, nullptr), 0);
    // From a bridge element onto a bridge approach: blocked.
    m.Set(9, 4, kDeck);
    m.Set(9, 5, kApproach);
    EXPECT_EQ(PathStepCost(9, 4, 9, 5, 2, 255, 1, 1, true, nullptr, nullptr), 0);
}

TEST(PathCosts, TheDiagonalFactorIsExact) {
    // cost x 1.4142 truncated, worked exactly: 5000 x 1.4142 is 7071 (a double
    // product falls just short of it and would truncate to 7070).
    const int64_t cases[][2] = {{0, 0},         {1, 1},         {10, 14},       {29, 41},
                                {5000, 7071},   {10000, 14142}, {45000, 63639}, {185000, 261627}};
    for (const auto& c : cases) EXPECT_EQ(PathDiagonalCost(c[0]), c[1]) << c[0];
    // Through a step: a diagonal foot step onto foot cost 5000, A = 1, B = 1.
    RoutingTestMap m(7, 6);
    m.map.elements[static_cast<size_t>(kHazard)].footCost[1] = 5000;
    m.Set(7, 5, kHazard);
    m.Finish();
    EXPECT_EQ(PathStepCost(7, 0, 7, 5, 3, 255, 1, 1, true, nullptr, nullptr), 7072);
}

TEST(PathCosts, VehicleNeedsAPassableBlockOfThree) {
    RoutingTestMap m(6, 6);
    const int col = 2;
    EXPECT_TRUE(CanColumnEnterElement(7, 5, col, false));
    EXPECT_FALSE(CanColumnEnterElement(0, 0, col, false));  // neighbours off the map
    EXPECT_TRUE(CanColumnEnterElement(0, 5, col, false));
    m.Set(7, 10, kWater);  // one diagonal neighbour of element 5
    EXPECT_FALSE(CanColumnEnterElement(7, 5, col, false));
    EXPECT_TRUE(CanColumnEnterElement(7, 5, 255, false));  // foot needs the element only
    m.Set(7, 5, kApproach);
    EXPECT_TRUE(CanColumnEnterElement(7, 5, col, true));  // an approach with the approach flag
    EXPECT_FALSE(CanColumnEnterElement(7, 5, col, false));
}

TEST(PathCosts, StraightWalkSumsStepsAndNotesObstacles) {
    RoutingTestMap m(6, 6);
    bool obstacle = false;
    // Three steps east over open ground: 3 x (6 + 1).
    EXPECT_EQ(StraightWalkCost(7, 4, 7, 7, 255, 1, 1, &obstacle, true), 21);
    EXPECT_FALSE(obstacle);
    m.Set(7, 6, kHazard);
    EXPECT_EQ(StraightWalkCost(7, 4, 7, 7, 255, 1, 1, &obstacle, true), 7 + 11 + 7);
    EXPECT_TRUE(obstacle);
    EXPECT_EQ(StraightWalkCost(7, 4, 7, 4, 255, 1, 1, nullptr, true), 0);  // from equals to
    m.Set(7, 5, kWater);
    EXPECT_EQ(StraightWalkCost(7, 4, 7, 7, 255, 1, 1, nullptr, true), 0);  // blocked
}

TEST(PathCosts, EstimateIsOneUnitUpToAQuarterTile) {
    RoutingTestMap m(6, 6);
    // v = A x 6 + B (element 36's foot cost 6) = 13 with A 2, B 1.
    EXPECT_EQ(PathEstimate(7, 0, 7, 1, 255, 2, 1), 13);   // 2 units apart
    EXPECT_EQ(PathEstimate(7, 0, 7, 0, 255, 2, 1), 13);   // the same element
    EXPECT_EQ(PathEstimate(0, 0, 3, 0, 255, 2, 1), 78);   // 24 units: 6 x 13
    EXPECT_EQ(PathEstimate(0, 0, 7, 0, 255, 1, 0), 16);   // sqrt(128) / 4 x 6 = 16.97
    EXPECT_EQ(PathEstimate(0, 0, 3, 0, 4, 1, 0), 36);     // vehicle column 4: cost 6
}

TEST(PathCosts, BridgeAndGoalTileTests) {
    RoutingTestMap m(6, 6);
    m.Fill(8, kDeck);
    m.Fill(9, kWater);
    m.Finish();
    EXPECT_TRUE(IsPositionOnBridge(8, 3));
    EXPECT_TRUE(IsPositionOnBridge(8, 255));  // no element: the tile's bridge flag
    EXPECT_FALSE(IsPositionOnBridge(7, 255));
    EXPECT_TRUE(StartOrGoalOnBridge(7, 0, 8, 0));
    EXPECT_FALSE(StartOrGoalOnBridge(7, 0, 10, 0));
    EXPECT_TRUE(IsGoalTileBlocked(9, 255));
    EXPECT_TRUE(IsGoalTileBlocked(9, 2));
    EXPECT_FALSE(IsGoalTileBlocked(8, 2));
    EXPECT_TRUE(IsGoalTileBlocked(-1, 255));
}

}  // namespace

namespace {

// A 9 x 3 map with a river two tiles wide (tile columns 2 and 3) crossed by a
// deck on tile row 1; the approaches are the east element column of tile
// (1, 1) and the west one of tile (4, 1).
void BuildBridgeMap(RoutingTestMap& m) {
    for (int y = 0; y < 3; ++y)
        for (int x = 2; x <= 3; ++x) m.Fill(y * 9 + x, y == 1 ? kDeck : kWater);
    for (int r = 0; r < 4; ++r) {
        m.Set(1 * 9 + 1, r * 4 + 3, kApproach);
        m.Set(1 * 9 + 4, r * 4 + 0, kApproach);
    }
    m.Finish();
}

TEST(PathCosts, BridgeIsCrossedWholeInOneStep) {
    RoutingTestMap m(9, 3);
    BuildBridgeMap(m);
    // From the approach element 7 of tile (1, 1) east onto the deck: the
    // crossing runs 20 units (the first point past the bridge tiles, element
    // column 1 of tile (4, 1)); cost (20 / 2) x the approach's foot cost 5 x
    // A 2, plus the exposure penalty B 1 of the deck tile.
    int farTile = -1, farElement = -1;
    EXPECT_EQ(PathStepCost(10, 7, 11, 4, 2, 255, 2, 1, true, &farTile, &farElement), 10 * 5 * 2 + 1);
    EXPECT_EQ(farTile, 13);
    EXPECT_EQ(farElement, 5);
    // A vehicle (column 2: the approach's column cost 4) crosses the same way.
    EXPECT_EQ(PathStepCost(10, 7, 11, 4, 2, 2, 1, 1, true, &farTile, &farElement), 10 * 4 * 1 + 1);
    EXPECT_EQ(farTile, 13);
    // Crossings not allowed (the start or goal on the bridge): blocked.
    EXPECT_EQ(PathStepCost(10, 7, 11, 4, 2, 255, 2, 1, false, &farTile, &farElement), 0);
    EXPECT_EQ(farTile, -1);
    // An open element onto the deck is an ordinary step, far end none.
    EXPECT_EQ(PathStepCost(1, 15, 11, 0, 3, 255, 2, 1, true, &farTile, &farElement), 7 * 2 + 1);
    EXPECT_EQ(farTile, -1);
}

}  // namespace
