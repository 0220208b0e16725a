// The sector cell grid, the sector evaluation and the start deployment on a
// 12 x 12-tile battle (4 x 4 macro cells) whose cells the tests give to the
// sides, with fresh cell records (no cell sees another).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "../../BattleFixture.h"
#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/command/SectorEvaluation.h"
#include "battle/ai/command/SectorGrid.h"
#include "battle/ai/command/StartDeployment.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/ControlCells.h"
#include "battle/units/CommandTeams.h"
#include "core/ResourceLibrary.h"
#include "rules/GameRandom.h"

namespace {

struct DeployWorld {
    battletest::BattleFixture f;

    DeployWorld() {
        AllocateCellAnalysis();
        for (CellAnalysis& cell : CurrentBattleMap().cells)
            for (auto& bits : cell.visibility) bits = std::make_unique<CellBitset>(AllocCellBitset());
        CommandLayer() = CommandLayerState();
    }
    ~DeployWorld() {
        FreeAllCommandTeams();
        ResetBattleAIRecords();
        CommandLayer() = CommandLayerState();
    }
    // Side 0 or 1 holds the cell; anything else: neither.
    static void Hold(int column, int row, int side) {
        ControlCell* c = ControlCellAtCell(column, row);
        ASSERT_NE(c, nullptr);
        c->sideFlag[0] = side == 0 ? 1 : 0;
        c->sideFlag[1] = side == 1 ? 1 : 0;
    }
    // Columns 0 and 1 side 0, column 2 neither, column 3 side 1, rows 0..3.
    static void HoldFacingColumns() {
        for (int r = 0; r < 4; ++r) {
            Hold(0, r, 0);
            Hold(1, r, 0);
            Hold(2, r, 255);
            Hold(3, r, 1);
        }
    }
    static void HoldAll(int side) {
        for (int r = 0; r < CellRows(); ++r)
            for (int c = 0; c < CellColumns(); ++c) Hold(c, r, side);
    }
    // The cell at its centre tile.
    static MapPosition Cell(int column, int row) {
        MapPosition p;
        p.Set(column, row, -1, 5, nullptr);
        return p;
    }
    static std::array<int, kSectorScores> Scores(int column, int row) {
        std::array<int, kSectorScores> s{};
        const SectorCell* c = SectorCellGridOf().At(column, row);
        for (int i = 0; c != nullptr && i < kSectorScores; ++i) s[static_cast<size_t>(i)] = c->scores[i];
        return s;
    }
    static int HolderAt(const MapPosition& p) { return SectorCellHolder(p.cellColumn + p.cellRow * CellColumns()); }
    static void ZeroScores() {
        for (SectorCell& c : SectorCellGridOf().cells)
            for (int16_t& v : c.scores) v = 0;
    }
};

TEST(SectorGridTest, StepDistanceBetweenCells) {
    struct Case {
        int dx, dy, expected;
    };
    // (7 max + 3 min) / 7, truncated.
    const Case cases[] = {{0, 0, 0}, {3, 0, 3}, {0, 3, 3}, {1, 1, 1}, {2, 1, 2},
                          {3, 3, 4}, {5, 2, 5}, {4, 3, 5}, {10, 10, 14}, {7, 7, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(SectorStepDistance(0, 0, c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
        EXPECT_EQ(SectorStepDistance(c.dx, c.dy, 0, 0), c.expected) << c.dx << "," << c.dy;
    }
}

TEST(SectorGridTest, QueriesBeforeTheBuildAndForABadIndex) {
    DeployWorld w;
    EXPECT_EQ(SectorCellHolder(0), 255);
    EXPECT_EQ(SectorCellEnemyDistance(0), 16);
    EXPECT_EQ(SectorCellSightValue(0, 1, 1, 1), 0);
    EXPECT_EQ(NearestEnemyCellDirection(0, 0, 1), 255);
    w.Hold(0, 0, 1);
    BuildSectorCellGrid();
    ASSERT_TRUE(SectorCellGridOf().Built());
    EXPECT_EQ(SectorCellHolder(0), 1);
    for (int bad : {-1, 16, 17}) {
        EXPECT_EQ(SectorCellHolder(bad), 255) << bad;
        EXPECT_EQ(SectorCellEnemyDistance(bad), 16) << bad;
        EXPECT_EQ(SectorCellSightValue(bad, 1, 1, 1), 0) << bad;
    }
}

TEST(SectorGridTest, OneSidedMap) {
    DeployWorld w;
    w.HoldAll(0);
    BuildSectorCellGrid();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(SectorCellHolder(i), 0);
        EXPECT_EQ(SectorCellEnemyDistance(i), 1000) << i;
    }
    const BattleAI& ai = CurrentBattleAI();
    // Side 0 at the mean cell (1, 1); side 1 holds nothing: no position, no directions.
    EXPECT_EQ(ai.sides[0].sidePosition.cellColumn, 1);
    EXPECT_EQ(ai.sides[0].sidePosition.cellRow, 1);
    EXPECT_FALSE(ai.sides[1].sidePosition.IsCellInGrid());
    EXPECT_EQ(ai.sides[0].mainDirection, 255);
    EXPECT_EQ(ai.sides[1].mainDirection, 255);
    EXPECT_EQ(ai.sides[0].enemyDirection, 255);
    EXPECT_EQ(ai.sides[1].enemyDirection, 255);
    EXPECT_EQ(NearestEnemyCellDirection(2, 2, 1), 255);
}

TEST(SectorGridTest, TwoSidesFacingAcrossTheMap) {
    DeployWorld w;
    w.HoldFacingColumns();
    BuildSectorCellGrid();
    const BattleAI& ai = CurrentBattleAI();
    EXPECT_EQ(ai.sides[0].mainDirection, 2);  // east
    EXPECT_EQ(ai.sides[1].mainDirection, 6);  // west
    EXPECT_EQ(ai.sides[0].enemyDirection, 2);
    EXPECT_EQ(ai.sides[1].enemyDirection, 6);
    // Reference positions: mean column and row (0.5 -> 0, 1.5 -> 1).
    EXPECT_EQ(ai.sides[0].sidePosition.cellColumn, 0);
    EXPECT_EQ(ai.sides[1].sidePosition.cellColumn, 3);
    EXPECT_EQ(ai.centrePosition.cellColumn, 2);
    EXPECT_EQ(ai.sides[1].sidePosition.cellRow, 1);
    // Enemy distances: the step distance to the nearest cell of the other side.
    EXPECT_EQ(SectorCellEnemyDistance(0), 3);   // (0,0) to (3,0)
    EXPECT_EQ(SectorCellEnemyDistance(1), 2);   // (1,0) to (3,0)
    EXPECT_EQ(SectorCellEnemyDistance(2), 0);   // neither
    EXPECT_EQ(SectorCellEnemyDistance(3), 2);   // (3,0) to (1,0)
    EXPECT_EQ(NearestEnemyCellDirection(0, 0, 1), 2);
    // From (3,3) the side-0 cells (1,1), (1,2) and (1,3) all lie 2 steps
    // away; the first in scan order (rows outer) is taken: north-west.
    EXPECT_EQ(NearestEnemyCellDirection(3, 3, 0), 7);
    EXPECT_EQ(NearestEnemyCellDirection(3, 0, 0), 6);
}

TEST(SectorGridTest, AddSectorScoreRoutesByClass) {
    DeployWorld w;
    w.HoldAll(1);
    BuildSectorCellGrid();
    using S = std::array<int, kSectorScores>;
    //                 s0 s6 s5 s7 s11 s8 s14 s2 s17 s18 s19
    struct Case {
        int cls;
        S expected;
    };
    const Case cases[] = {
        {0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  {1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},  {3, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {4, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  {5, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {6, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  {7, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {8, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},  {9, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {10, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}}, {11, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {13, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}}, {14, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {16, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}}, {17, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
        {18, {1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 2}}, {19, {1, 1, 1, 1, 2, 2, 1, 1, 3, 3, 3}},
        {20, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}}, {21, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {22, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}, {23, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        w.ZeroScores();
        AddSectorScore(w.Cell(2, 2), 1, c.cls, 1);
        EXPECT_EQ(w.Scores(2, 2), c.expected) << "class " << c.cls;
        // A cell of the other side (or neither) takes nothing.
        w.ZeroScores();
        AddSectorScore(w.Cell(2, 2), 1, c.cls, 0);
        EXPECT_EQ(w.Scores(2, 2), S{}) << "class " << c.cls;
    }
    // Squares: radius 1 without the centre, clipped at the grid's edge.
    w.ZeroScores();
    AddSectorScoreSquare(w.Cell(0, 0), 5, 2, 1, 1, false);
    EXPECT_EQ(w.Scores(0, 0)[kS2], 0);
    EXPECT_EQ(w.Scores(1, 0)[kS2], 5);
    EXPECT_EQ(w.Scores(1, 1)[kS2], 5);
    EXPECT_EQ(w.Scores(2, 0)[kS2], 0);
}

TEST(SectorGridTest, ChosenCellPenaltyAndBuildingBonus) {
    DeployWorld w;
    w.HoldAll(0);
    BuildSectorCellGrid();
    w.ZeroScores();
    SectorCell& c = *SectorCellGridOf().At(1, 1);
    c.flags = static_cast<uint16_t>(3 << 1);  // building bonus level 3
    // No building tile: a = 12.
    PenaliseChosenCell(w.Cell(1, 1), c);
    //                                       s0   s6   s5  s7   s11   s8   s14  s2   s17   s18   s19
    EXPECT_EQ(w.Scores(1, 1), (std::array<int, kSectorScores>{-15, -15, -12, -12, -100, -100, -100, -12, -12, -100, -100}));
    // Four building tiles: a = 15.
    const BattleMap& map = CurrentBattleMap();
    for (int sub : {-1, 0, 1, 2}) {
        MapPosition p;
        p.Set(1, 1, sub, 5, nullptr);
        MapTileAt(p.tileIndex).buildingCode = 1;
        MapTileAt(p.tileIndex).highestFloor = 1;
    }
    (void)map;
    EXPECT_EQ(w.Cell(1, 1).CountCellBuildingTiles(nullptr), 4);
    w.ZeroScores();
    PenaliseChosenCell(w.Cell(1, 1), c);
    EXPECT_EQ(w.Scores(1, 1)[kS5], -15);
    EXPECT_EQ(w.Scores(1, 1)[kS0], -18);
    // Removing the side's building bonus takes it off s0 and s6 and clears the bits.
    w.ZeroScores();
    RemoveBuildingBonus(0);
    EXPECT_EQ(w.Scores(1, 1)[kS0], -3);
    EXPECT_EQ(w.Scores(1, 1)[kS6], -3);
    EXPECT_EQ(w.Scores(1, 1)[kS5], 0);
    EXPECT_EQ(c.BuildingBonus(), 0);
}

TEST(SectorGridTest, SixBuildingTilesLowerTheVehicleAndGunScores) {
    DeployWorld w;
    w.HoldAll(0);
    BuildSectorCellGrid();
    auto adjusted = [&](int buildingTiles) {
        for (int sub = -1; sub <= 7; ++sub) {
            MapPosition p;
            p.Set(2, 2, sub, 5, nullptr);
            MapTileAt(p.tileIndex).buildingCode = sub + 1 < buildingTiles ? 1 : 0;
            MapTileAt(p.tileIndex).highestFloor = 1;
        }
        w.ZeroScores();
        SectorCell& c = *SectorCellGridOf().At(2, 2);
        int level = -1;
        AdjustScoresForTerrain(w.Cell(2, 2), c, &level, 2);
        EXPECT_EQ(level, buildingTiles > 0 ? 1 : 0);
        return w.Scores(2, 2);
    };
    const auto none = adjusted(0), five = adjusted(5), six = adjusted(6), seven = adjusted(7);
    // The cover and terrain terms are the same for every case: the differences
    // are the building rules alone.
    for (int s : {kS7, kS11, kS8, kS19, kS18}) {
        EXPECT_EQ(five[s] - none[s], 2) << s;
        EXPECT_EQ(six[s] - none[s], -100) << s;
        EXPECT_EQ(seven[s] - none[s], -100) << s;
    }
    for (int s : {kS0, kS5, kS2}) {
        EXPECT_EQ(five[s] - none[s], 2) << s;
        EXPECT_EQ(seven[s] - none[s], 3) << s;
    }
    for (int s : {kS6, kS14, kS17}) {
        EXPECT_EQ(five[s] - none[s], 3) << s;
        EXPECT_EQ(seven[s] - none[s], 4) << s;
    }
    // Such a cell is still chosen when nothing better exists: the only cell of side 1.
    w.Hold(2, 2, 1);
    BuildSectorCellGrid();
    w.ZeroScores();
    AdjustScoresForTerrain(w.Cell(2, 2), *SectorCellGridOf().At(2, 2), nullptr, 2);
    MapPosition out;
    EXPECT_TRUE(FindBestCellForTeam(nullptr, 8, 1, &out, false, 2));
    EXPECT_EQ(out.cellColumn, 2);
    EXPECT_EQ(out.cellRow, 2);
}

TEST(SectorGridTest, SpreadOneLeavesNoRandomPart) {
    DeployWorld w;
    w.HoldAll(0);
    BuildSectorCellGrid();
    SectorCellGridOf().spread = 1;
    auto scored = [&](int seed, int flank) {
        SetRandomSeed(seed);
        const uint64_t before = GameRandomDrawCount();
        ScoreSectorCell(1, w.Cell(1, 2), true, false, flank, 0, 255, 2);
        EXPECT_EQ(GameRandomDrawCount() - before, 11u);  // one draw per score
        return w.Scores(1, 2);
    };
    const auto a = scored(1, 0), b = scored(977, 0), c = scored(5, 3);
    EXPECT_EQ(a, b);
    for (int i = 0; i < kSectorScores; ++i) EXPECT_EQ(c[static_cast<size_t>(i)] - a[static_cast<size_t>(i)], 3) << i;
}

TEST(SectorGridTest, ScoreStepsByAISideFlagAAndFlagB) {
    DeployWorld w;
    w.HoldAll(0);
    BuildSectorCellGrid();
    SectorCellGridOf().spread = 1;
    // Two building tiles of level 1 in (1,2): V = 1.
    for (int sub : {0, 1}) {
        MapPosition p;
        p.Set(1, 2, sub, 5, nullptr);
        MapTileAt(p.tileIndex).buildingCode = 1;
        MapTileAt(p.tileIndex).highestFloor = 1;
    }
    auto scored = [&](bool flagA, bool flagB, int aiSide, int stance) {
        SectorCellGridOf().At(1, 2)->flags = 0;
        ScoreSectorCell(1, w.Cell(1, 2), flagA, flagB, 0, 0, aiSide, stance);
        return w.Scores(1, 2);
    };
    using Scores = std::array<int, kSectorScores>;
    auto diff = [](const Scores& a, const Scores& b) {
        Scores d{};
        for (size_t i = 0; i < d.size(); ++i) d[i] = a[i] - b[i];
        return d;
    };
    // No enemy cell: distance 1000, depth 500. The AI side's own cells take
    // step 10; stance 0 at depth 7 or more, stance 4 at depth 5 or more.
    //                                     s0  s6  s5  s7  s11 s8  s14 s2  s17 s18 s19
    EXPECT_EQ(diff(scored(false, false, 0, 0), scored(false, false, 255, 0)),
              (Scores{-4, -4, -4, -2, -2, -2, -4, -4, -2, -2, -2}));
    EXPECT_EQ(diff(scored(false, false, 0, 4), scored(false, false, 255, 4)),
              (Scores{1, 1, 3, 4, 1, 1, 3, 1, 4, 4, 4}));
    EXPECT_EQ(diff(scored(false, false, 0, 2), scored(false, false, 255, 2)), Scores{});
    // Flag A with buildings: V + 2 = 3 on s0, s6, s2 and s14, kept in flag bits 1..3.
    EXPECT_EQ(diff(scored(true, false, 255, 2), scored(false, false, 255, 2)),
              (Scores{3, 3, 0, 0, 0, 0, 3, 3, 0, 0, 0}));
    scored(true, false, 255, 2);
    EXPECT_EQ(SectorCellGridOf().At(1, 2)->BuildingBonus(), 3);
    // Flag B at depth 7 or more changes nothing.
    EXPECT_EQ(diff(scored(false, true, 255, 2), scored(false, false, 255, 2)), Scores{});
}

TEST(SectorGridTest, FlagBLowersTheGunScoresNearTheEnemy) {
    DeployWorld w;
    w.HoldFacingColumns();
    BuildSectorCellGrid();
    SectorCellGridOf().spread = 1;
    ASSERT_EQ(SectorCellEnemyDistance(1), 2);  // (1,0): depth 1
    auto s11s8 = [&](bool flagB) {
        ScoreSectorCell(1, w.Cell(1, 0), true, flagB, 0, 0, 255, 2);
        return std::pair{w.Scores(1, 0)[kS11], w.Scores(1, 0)[kS8]};
    };
    const auto with = s11s8(true), without = s11s8(false);
    // Depth 1: -3 with flag B, +1 without.
    EXPECT_EQ(with.first - without.first, -4);
    EXPECT_EQ(with.second - without.second, -4);
}

TEST(SectorGridTest, VictoryLocationReach) {
    DeployWorld w;
    w.HoldAll(0);
    BuildSectorCellGrid();
    EXPECT_EQ(VictoryLocationReach(0), 0);
}

TEST(StartDeploymentTest, MarkerNames) {
    struct Case {
        const char* text;
        char letter;
        const char* expected;
    };
    const Case cases[] = {{"Mk0-", 'A', "Mk0A"}, {"Mk1-", 'O', "Mk1O"}, {"Long name", 'B', "LonB name"},
                          {"ab", 'C', "ab C"},   {"", 'D', "   D"},    {"abc", 'E', "abcE"}};
    for (const Case& c : cases) EXPECT_EQ(StartMarkerName(c.text, c.letter), c.expected) << c.text;
}

TEST(StartDeploymentTest, ResourceFileMarkerStringsHaveFourCharacters) {
    const std::string path = std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName;
    std::string error;
    ASSERT_TRUE(LoadResourceFile(path, &error)) << error;
    for (int id : kStartMarkerNameString) {
        ASSERT_TRUE(HasStringRef(id)) << id;
        EXPECT_GE(std::string(GetStringRef(id)).size(), 4u) << id;
    }
    EXPECT_EQ(StartMarkerNameOfSide(1, 'A').substr(0, 4), std::string(GetStringRef(32305)).substr(0, 3) + "A");
    UnloadResourceLibrary();
}

TEST(StartDeploymentTest, SideWithoutCellsPlacesAtTileZero) {
    DeployWorld w;
    w.HoldAll(0);
    BuildSectorCellGrid();
    MapPosition out;
    EXPECT_FALSE(FindBestCellForTeam(nullptr, 1, 1, &out, false, 2));
    EXPECT_EQ(out.tileIndex, 0);
    EXPECT_EQ(out.element, 5);
    // A class above 20 has no score: no cell qualifies either.
    EXPECT_FALSE(FindBestCellForTeam(nullptr, 21, 0, &out, false, 2));
    EXPECT_EQ(out.tileIndex, 0);
}

TEST(StartDeploymentTest, FirstCellWinsTiesAndTheSpreadSquares) {
    DeployWorld w;
    w.HoldAll(0);
    BuildSectorCellGrid();
    w.ZeroScores();
    SectorCellGridOf().deploymentLevel[0] = 2;
    // c = spread + G - 2 = 1: -1 over the square of radius 1 around the cell, centre included.
    MapPosition out;
    ASSERT_TRUE(FindBestCellForTeam(nullptr, 1, 0, &out, false, 1));
    EXPECT_EQ(out.cellColumn, 0);
    EXPECT_EQ(out.cellRow, 0);
    EXPECT_EQ(out.subPosition, -1);  // no building: the centre
    EXPECT_EQ(w.Scores(0, 0)[kS0], -12 - 1);
    EXPECT_EQ(w.Scores(1, 1)[kS7], -1);
    EXPECT_EQ(w.Scores(2, 0)[kS7], 0);
    EXPECT_TRUE(SectorCellGridOf().At(0, 0)->flags & kSectorStaticDeployed);
    // The static bit stops a second square there; the next choice goes on.
    ASSERT_TRUE(FindBestCellForTeam(nullptr, 1, 0, &out, false, 1));
    EXPECT_EQ(out.cellColumn, 2);  // (1,0) and (0,1) took -1, (2,0) did not
    EXPECT_EQ(out.cellRow, 0);
}

TEST(StartDeploymentTest, StaticTeamTriesTenCellsAndKeepsNetFifty) {
    DeployWorld w;
    const int gun = w.f.AddTeam(1, battletest::kTGun);
    w.f.Build();
    // Side 1 holds only row 0 and faces north, off the grid: every probe
    // collapses onto the row, fewer than four distinct cells, so each cell fails.
    for (int c = 0; c < 4; ++c) w.Hold(c, 0, 1);
    BuildSectorCellGrid();
    w.ZeroScores();
    CurrentBattleAI().sides[1].mainDirection = 0;
    BattleTeam& bt = w.f.Team(1, gun);
    // The spread value is the team's own command: c = command + G - 2 = 0, no spread squares.
    const int command = bt.ownCommand;
    SectorCellGridOf().deploymentLevel[1] = static_cast<int16_t>(2 - command);
    CommandTeam* t = CreateCommandTeam("gun", 1, nullptr, &bt, 1, 15, 0);
    ASSERT_NE(t, nullptr);
    DeployStaticTeam(t, 1);
    // Attempts 1..4 take cells 0..3 (net -50 each), 5..8 again (-100), 9 cell 0
    // (-150), and the tenth cell 1, which keeps its whole penalty (-100 - 100).
    EXPECT_EQ(w.Scores(0, 0)[kS14], -150);
    EXPECT_EQ(w.Scores(1, 0)[kS14], -200);
    EXPECT_EQ(w.Scores(2, 0)[kS14], -100);
    EXPECT_EQ(w.Scores(3, 0)[kS14], -100);
    EXPECT_EQ(t->position.cellColumn, 1);
    EXPECT_EQ(t->position.cellRow, 0);
    EXPECT_EQ(bt.ownCommand, command);
    // Class 6 gets 2 around the team's cell, not in it (where the tenth
    // attempt's penalty of 12 stays).
    EXPECT_EQ(w.Scores(1, 0)[kS6], -12);
    EXPECT_EQ(w.Scores(0, 0)[kS6], 2);
    EXPECT_EQ(w.Scores(3, 0)[kS6], 2);
}

TEST(StartDeploymentTest, RelativePositionBonus) {
    DeployWorld w;
    MapPosition r = w.Cell(1, 1);
    struct Case {
        int mission, role, column, row;
        bool crowded;
        int expected;
    };
    // Direction 2 (east): ahead is a higher column, left a lower row. The
    // offsets are R's from the cell: R at the cell's back offset puts the
    // cell one ahead of R.
    const Case cases[] = {
        {9, 0, 1, 1, false, 0},     {255, 0, 1, 1, false, 0},   {3, 0, 2, 1, false, -20},  {3, 0, 0, 1, false, 20},
        {7, 0, 1, 3, false, 20},    {7, 0, 3, 1, false, -10},   {5, 0, 1, 1, true, 50},    {5, 0, 2, 2, true, 40},
        {5, 0, 3, 3, true, -100},   {5, 0, 2, 1, false, 50},    {5, 0, 3, 1, false, 20},   {5, 0, 0, 1, false, 0},
        {5, 0, 1, 3, false, 0},     {5, 1, 1, 1, false, 50},    {5, 1, 2, 1, false, 20},   {5, 1, 3, 1, false, -10},
        {5, 1, 3, 3, false, -10},   {5, 4, 0, 1, false, 50},    {5, 4, 2, 1, false, 0},    {5, 2, 1, 0, false, 50},
        {5, 2, 1, 2, false, 0},     {5, 3, 1, 2, false, 50},    {5, 3, 3, 2, false, 0},    {5, 6, 3, 3, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativePositionBonus(2, c.mission, c.role, r, w.Cell(c.column, c.row), c.crowded), c.expected)
            << "mission " << c.mission << " role " << c.role << " cell " << c.column << "," << c.row;
}

TEST(SectorGridTest, DiagonalMainDirectionGoesToTheCounterClockwiseNeighbourOnATie) {
    DeployWorld w;
    // Side 1 holds only (3,0); side 0 holds (0,0), (2,1), (1,2), (0,3), (3,3).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) w.Hold(c, r, 255);
    w.Hold(3, 0, 1);
    for (auto [c, r] : {std::pair{0, 0}, {2, 1}, {1, 2}, {0, 3}, {3, 3}}) w.Hold(c, r, 0);
    BuildSectorCellGrid();
    const BattleAI& ai = CurrentBattleAI();
    // Side 0 counts direction 1 three times ((2,1), (1,2), (0,3)), 2 once
    // ((0,0)) and 0 once ((3,3)): the odd maximum goes to 0, not 2.
    EXPECT_EQ(ai.sides[0].mainDirection, 0);
    // Side 1's one cell faces (2,1), direction 5; 4 and 6 are both 0: 4.
    EXPECT_EQ(ai.sides[1].mainDirection, 4);
    // Reference positions (6/5, 9/5) = (1,1) and (3,0): cells (2,-1) apart.
    EXPECT_EQ(ai.sides[0].enemyDirection, 1);
    EXPECT_EQ(ai.sides[1].enemyDirection, 5);
    EXPECT_EQ(SectorCellEnemyDistance(12), 4);  // (0,3) to (3,0): (21 + 9) / 7
    EXPECT_EQ(SectorCellEnemyDistance(3), 1);   // (3,0) to (2,1)
}

TEST(SectorGridTest, ScoreDrawsPerSideThenSpreadFlanksAndElevenPerHeldCell) {
    DeployWorld w;
    w.HoldFacingColumns();
    BuildSectorCellGrid();
    struct Case {
        int stance0, stance1;
        uint64_t draws;
    };
    // Stance 0, 1 and 4: mode, flag A and level (3 draws); 2 and 3: mode and
    // level (2); another stance none. Then 1 + 5, and 12 held cells x 11.
    const Case cases[] = {{0, 2, 143}, {4, 9, 141}, {3, 1, 143}, {-1, -1, 138}};
    for (const Case& c : cases) {
        CurrentBattleAI().sides[0].baseStance = static_cast<int8_t>(c.stance0);
        CurrentBattleAI().sides[1].baseStance = static_cast<int8_t>(c.stance1);
        SetRandomSeed(7);
        const uint64_t before = GameRandomDrawCount();
        DrawSectorScores();
        EXPECT_EQ(GameRandomDrawCount() - before, c.draws) << c.stance0 << "," << c.stance1;
    }
}

TEST(StartDeploymentTest, ChooseSubCellPrefersTheDirectionTowardR) {
    DeployWorld w;
    struct Case {
        MapPosition r;
        int role;
        int expected;
    };
    MapPosition own = w.Cell(0, 0), eastTile, centre;
    eastTile.Set(2, 1, 2, 5, nullptr);  // tile (8,4)
    centre.Set(2, 1, -1, 5, nullptr);   // tile (7,4)
    // Fresh cell records: every sub-position open, exposure 0 (+18), so the
    // preferred direction's 50 decides. Main direction 0 (north).
    const Case cases[] = {
        {own, 0, 0}, {own, 2, 6}, {own, 3, 2}, {own, 4, 4}, {own, 1, -1},
        // From the centre tile (1,1): (7,3) is direction 2 by tiles; the cells
        // alone, (2,1), would say 3.
        {eastTile, 0, 2},
        // (6,3): the diagonal part wins the tie, 3 either way.
        {centre, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseSubCell(w.Cell(0, 0), 0, 1, 0, 0, 5, c.role, c.r, false), c.expected)
            << "role " << c.role << " R tile " << c.r.tileX << "," << c.r.tileY;
}

TEST(StartDeploymentTest, DrawsTwoScoringsAndTwoAllowancesAndPlacesFifteenMarkersASide) {
    DeployWorld w;
    w.HoldFacingColumns();
    BuildSectorCellGrid();
    CurrentBattleAI().sides[0].baseStance = 0;
    CurrentBattleAI().sides[1].baseStance = 2;
    SetRandomSeed(3);
    const uint64_t before = GameRandomDrawCount();
    StartDeployment();
    // Without real teams: 2 x (3 + 2 + 1 + 5 + 12 x 11) scoring draws and
    // 2 x 2 allowance rolls; the markers' cell choice draws nothing, each
    // marker's creation draws once (its initiative check): 290 + 30.
    EXPECT_EQ(GameRandomDrawCount() - before, 320u);
    int markers[2] = {0, 0};
    for (int side = 0; side < 2; ++side)
        for (const CommandTeam* t : CommandTeamsOf().side[side]) {
            ++markers[side];
            EXPECT_EQ(t->real, 0u);
            EXPECT_EQ(t->commandClass, 1);
            EXPECT_NE(t->flagsA & kCmdStartDeployed, 0u);
            EXPECT_EQ(w.HolderAt(t->position), side) << t->name;
        }
    EXPECT_EQ(markers[0], 15);
    EXPECT_EQ(markers[1], 15);
}

TEST(StartDeploymentTest, StaticSubCellOrder) {
    DeployWorld w;
    auto build = [](std::initializer_list<int> subs) {
        for (int sub = -1; sub <= 7; ++sub) {
            MapPosition p;
            p.Set(1, 1, sub, 5, nullptr);
            bool on = false;
            for (int b : subs) on = on || b == sub;
            MapTileAt(p.tileIndex).buildingCode = on ? 1 : 0;
            MapTileAt(p.tileIndex).highestFloor = 1;
        }
    };
    struct Case {
        std::initializer_list<int> buildings;
        int cls, expected;
    };
    // Order centre, 0, 4, 2, 6, 1, 3, 5, 7. Classes 7..13, 15, 16, 18..20 want
    // an open tile, the others a building; no building at all or none found:
    // the centre.
    const Case cases[] = {
        {{}, 1, -1},          {{}, 8, -1},         {{2, 4}, 1, 4},      {{2, 4}, 14, 4},
        {{2, 4}, 17, 4},      {{2, 4}, 8, -1},     {{-1, 0}, 8, 4},     {{-1, 0}, 15, 4},
        {{-1, 0}, 1, -1},     {{7}, 1, 7},         {{-1, 0, 1, 2, 3, 4, 5, 6, 7}, 19, -1},
        {{-1, 0, 4, 2, 6}, 20, 1},
    };
    for (const Case& c : cases) {
        build(c.buildings);
        EXPECT_EQ(ChooseStaticSubCell(w.Cell(1, 1), c.cls), c.expected) << "class " << c.cls;
    }
}

TEST(SectorEvaluationTest, BandsOutOfRangeAndTheNeutralForms) {
    DeployWorld w;
    w.HoldFacingColumns();
    BuildSectorCellGrid();
    SectorEvaluation& e = SectorEvaluationOf();
    EXPECT_EQ(e.built, 0);  // the grid's build clears it
    e.Build(2);             // a side other than 0 or 1 only clears
    EXPECT_EQ(e.built, 0);
    e.Build(0);
    EXPECT_EQ(e.built, 1);
    EXPECT_EQ(e.zoneCells[0], 8);
    EXPECT_EQ(e.zoneCells[1], 4);
    EXPECT_EQ(e.CellCountDepth(0, 2) + 0, e.neutralCells[0] + e.neutralCells[1] + e.neutralCells[2]);
    EXPECT_EQ(e.CellCountDepth(7, 2), 4);  // the neutral form ignores the depth band
    EXPECT_EQ(e.CellCount(3, 0, 0), -1);
    EXPECT_EQ(e.CellCount(0, 3, 0), -1);
    EXPECT_EQ(e.CellCount(0, 3, 2), e.neutralCells[0]);
    EXPECT_EQ(e.Exposure(0, 0, 0, 7), -1);
    EXPECT_EQ(e.CostLateral(-1, 0, 0), -1);
    EXPECT_EQ(e.VLValueDepth(3, 1), -1);
    int held = 0;
    for (int l = 0; l < 3; ++l) held += e.CellCountLateral(l, 0);
    EXPECT_EQ(held, 8);
}

}  // namespace
