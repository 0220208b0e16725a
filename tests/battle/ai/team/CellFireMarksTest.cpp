// The cells' fire marks (start from the exposure, combined fire of the known
// teams, markers halved and at most one a cell, a burning cell), the threat
// direction codes lowered by the enemies that see a cell, the periodic
// update dropping markers, and the cell-pair test of the line-of-sight cache
// build (the flank geometry, the cached sets, the probes). The fire effects
// are the real ones (FireWorld.h): a team without a battle team and a marker
// fire with the map's exposure estimate, 13 on this open map four cells off
// (128 less the range / 5 less the target's terrain cover, as a 0..127 value:
// less behind cover).
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <utility>
#include <tuple>
#include <vector>

#include "../FireWorld.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/tick/CommandTick.h"
#include "battle/ai/orders/CellVisibility.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/CommandTeams.h"

using namespace firetest;

namespace {

CellAnalysis& CellAt(int column, int row) { return *CellAnalysisAt(column, row); }

void Place(CommandTeam* t) { t->flagsA |= kCmdPlaced; }

// The fire effect of the team where it stands on a place of the class.
int EffectOnPlace(const CommandTeam* t, int targetClass, const MapPosition& at) {
    return TeamFireEffect(t, t->commandClass, t->position, nullptr, targetClass, at);
}

// Two side-1 teams placed in row 1 that see cell (5, 5), one not placed
// (whose fire, 127 on foot, would count if it were placed), with their fire
// (13) on a foot target (class 1) and a vehicle (class 12).
void TwoKnownEnemies(FireWorld& w) {
    CommandTeam* a = w.Team(1, 1, 5, 1);
    CommandTeam* b = w.Team(1, 1, 6, 1);
    CommandTeam* unknown = w.Team(1, 1, 4, 1);
    Place(a);
    Place(b);
    const MapPosition x = FireWorld::Cell(5, 5);
    for (CommandTeam* t : {a, b, unknown}) FireWorld::SeeBoth(t->position, x);
    w.fire.SetOnPlace(unknown, 1, x, 127);
    for (CommandTeam* t : {a, b})
        for (int targetClass : {1, 12}) ASSERT_EQ(EffectOnPlace(t, targetClass, x), 13);
}

}  // namespace

// Foot marks start from the low 7 bits of the exposure of class 0 (10 of
// 0x8A), vehicle marks from class 1 (3); side 0's marks then combine the two
// placed enemies' 13: foot 10 -> 22 -> 33, vehicle 3 -> 16 -> 28 (128 - (128
// - a) x (128 - b) / 128). Side 1's stay at the exposure. The top four bits
// are kept, the refresh flag cleared.
TEST(CellFireMarksTest, MarksCombineTheKnownEnemiesFire) {
    FireWorld w;
    TwoKnownEnemies(w);
    CellAnalysis& x = CellAt(5, 5);
    x.meanExposure[0] = 0x8A;
    x.meanExposure[1] = 3;
    x.aiFlagsA = 0xA0000000u | 0x0123456u;
    SetCellThreatRefreshFlag(true);
    EXPECT_TRUE(UpdateCellFireMarks());
    EXPECT_FALSE(CellThreatRefreshFlag());
    const MapPosition p = FireWorld::Cell(5, 5);
    EXPECT_EQ(CellPairMark(0, p, 0), 33);
    EXPECT_EQ(CellPairMark(0, p, 1), 28);
    EXPECT_EQ(CellPairMark(0, p, 7), 28);  // any kind but 0: vehicles
    EXPECT_EQ(CellPairMark(1, p, 0), 10);
    EXPECT_EQ(CellPairMark(1, p, 1), 3);
    EXPECT_EQ(CellPairMark(2, p, 0), 0);
    EXPECT_EQ(x.aiFlagsA, 0xA0000000u | 33u | (10u << 7) | (28u << 14) | (3u << 21));
    // A cell nobody sees keeps its exposure.
    EXPECT_EQ(CellPairMark(0, FireWorld::Cell(9, 9), 0), 0);
}

// Two heavy fires combine to 128: foot 0 -> 122 -> 128 - 6 x 6 / 128 = 128,
// vehicle 0 -> 127 -> 128 - 1 x 1 / 128 = 128. Seven bits keep that at 127,
// not 0 (the mark of a cell nobody fires on); 97 and 97 on foot combine to
// 128 - 31 x 31 / 128 = 121, kept as it is. (The squads' experience that
// gives these foot values gives 127 on a vehicle.)
TEST(CellFireMarksTest, ACombinedMarkOf128IsKeptAt127) {
    FireWorld w;
    CommandTeam* a = w.Team(1, 1, 5, 1);
    CommandTeam* b = w.Team(1, 1, 6, 1);
    Place(a);
    Place(b);
    const MapPosition x = FireWorld::Cell(5, 5);
    for (CommandTeam* t : {a, b}) FireWorld::SeeBoth(t->position, x);
    for (CommandTeam* t : {a, b}) w.fire.SetOnPlace(t, 1, x, 122);
    for (CommandTeam* t : {a, b}) ASSERT_EQ(EffectOnPlace(t, 12, x), 127);
    UpdateCellFireMarks();
    EXPECT_EQ(CellPairMark(0, x, 0), 127);
    EXPECT_EQ(CellPairMark(0, x, 1), 127);
    EXPECT_EQ(CellPairMark(1, x, 0), 0);
    EXPECT_EQ(CellAt(5, 5).aiFlagsA, 127u | (127u << 14));
    for (CommandTeam* t : {a, b}) w.fire.SetOnPlace(t, 1, x, 97);
    UpdateCellFireMarks();
    EXPECT_EQ(CellPairMark(0, x, 0), 121);
}

TEST(CellFireMarksTest, BurningCellHasNoMarks) {
    FireWorld w;
    TwoKnownEnemies(w);
    CellAnalysis& x = CellAt(5, 5);
    x.meanExposure[0] = 20;
    x.aiFlagsA = 0xA0000000u;
    x.aiFlagsC |= 0x10u;
    UpdateCellFireMarks();
    EXPECT_EQ(x.aiFlagsA, 0xA0000000u);
}

// Markers add half their foot value; one whose half is 0 adds nothing at all
// (not its vehicle value either) and does not count as the cell's marker;
// after the first marker that adds, no other marker adds to that cell. A
// start-deployed anti-tank marker's foot value is 0. Cell Y has full foot
// cover (terrain cover column 0 on its nine tiles, 127 as a 0..127 value): a
// foot marker's fire on it is 0, an armour marker's 7 (the cover halved); on
// a vehicle there (column 2, no cover) each marker fires 13. So the first
// marker adds nothing, the second 3 on foot and 13 on vehicles (13 and 13
// would give 24), the third nothing; the anti-tank marker's vehicle 13 is not
// added either.
TEST(CellFireMarksTest, MarkersAddHalfAndOnlyOneACell) {
    FireWorld w;
    CommandTeam* third = w.Team(1, 11, 2, 1, false);   // made first: last in the list
    CommandTeam* second = w.Team(1, 11, 3, 1, false);
    CommandTeam* first = w.Team(1, 1, 4, 1, false);   // first in the list
    CommandTeam* antiTank = w.Team(1, 4, 8, 1, false);
    antiTank->flagsA |= kCmdStartDeployed;
    const MapPosition y = FireWorld::Cell(2, 5), z = FireWorld::Cell(8, 5);
    for (int sub = -1; sub < 8; ++sub) MapTileAt(CellSubTileIndex(2, 5, sub)).terrainCover[0] = 500;
    for (CommandTeam* t : {first, second, third}) FireWorld::SeeBoth(t->position, y);
    FireWorld::SeeBoth(antiTank->position, z);
    ASSERT_EQ(EffectOnPlace(first, 1, y), 0);
    for (CommandTeam* t : {second, third}) ASSERT_EQ(EffectOnPlace(t, 1, y), 7);
    for (CommandTeam* t : {first, second, third}) ASSERT_EQ(EffectOnPlace(t, 12, y), 13);
    ASSERT_EQ(EffectOnPlace(antiTank, 12, z), 13);
    UpdateCellFireMarks();
    EXPECT_EQ(CellPairMark(0, y, 0), 3);
    EXPECT_EQ(CellPairMark(0, y, 1), 13);
    EXPECT_EQ(CellPairMark(0, z, 0), 0);
    EXPECT_EQ(CellPairMark(0, z, 1), 0);
}

// In a cell without buildings every enemy real team that sees it lowers all
// eight of the side's codes by one: two teams, two steps, never below 0. The
// other side's codes, a friendly team and an enemy that does not see the
// cell change nothing.
TEST(CellFireMarksTest, TwoEnemiesLowerTheCodesByTwo) {
    FireWorld w;
    const MapPosition x = FireWorld::Cell(5, 5);
    ASSERT_LT(x.CellBuildingLevel(), 0);
    SetCellDirectionCode(false, x, 0, 3);  // 7, 0, 1 at 3
    SetCellDirectionCode(false, x, 4, 1);  // 3, 4, 5 at 1
    SetCellDirectionCode(true, x, 0, 2);   // side 1's codes
    for (int column : {2, 8}) FireWorld::SeeBoth(w.Team(1, 1, column, 5)->position, x);
    FireWorld::SeeBoth(w.Team(0, 1, 5, 8)->position, x);
    w.Team(1, 1, 5, 2);  // does not see the cell
    UpdateCellThreatDirections(x, 0);
    const int expected[8] = {1, 1, 0, 0, 0, 0, 0, 1};
    for (int d = 0; d < 8; ++d) EXPECT_EQ(GetCellDirectionCode(false, x, d), expected[d]) << d;
    for (int d : {7, 0, 1}) EXPECT_EQ(GetCellDirectionCode(true, x, d), 2) << d;
}

// Makes the tiles of a cell's sub-positions building tiles (level 0).
static void MakeBuilding(int column, int row, std::initializer_list<int> subs) {
    for (int sub : subs) {
        MapTile& t = MapTileAt(CellSubTileIndex(column, row, sub));
        t.buildingCode = 1;
        t.highestFloor = 0;
    }
}

// In a cell with buildings each non-zero code is lowered once when an enemy
// real team that sees the cell stands in that direction or a neighbouring
// one: a team to the north lowers 7, 0 and 1, one to the east 1, 2 and 3
// (1 only once); a code at 0 stays 0.
TEST(CellFireMarksTest, BuildingCellLowersTheCodesTowardTheEnemies) {
    FireWorld w;
    MakeBuilding(5, 5, {-1, 0, 4});
    const MapPosition x = FireWorld::Cell(5, 5);
    ASSERT_GE(x.CellBuildingLevel(), 0);
    SetAllCellDirectionCodes(false, x, 2);
    DecrementCellDirectionCode(false, x, 2);
    DecrementCellDirectionCode(false, x, 2);
    ASSERT_EQ(GetCellDirectionCode(false, x, 2), 0);
    for (const auto& [column, row] : {std::pair{5, 1}, std::pair{8, 5}})
        FireWorld::SeeBoth(w.Team(1, 1, column, row)->position, x);
    UpdateCellThreatDirections(x, 0);
    const int expected[8] = {1, 1, 0, 1, 2, 2, 2, 1};
    for (int d = 0; d < 8; ++d) EXPECT_EQ(GetCellDirectionCode(false, x, d), expected[d]) << d;
}

// A team on a building tile adds half its foot value (a marker a quarter);
// its vehicle value stays whole: 13 gives 6 and 3 on foot, 13 on vehicles.
TEST(CellFireMarksTest, ATeamInABuildingAddsHalfItsFootValue) {
    FireWorld w;
    MakeBuilding(2, 1, {-1});
    MakeBuilding(7, 1, {-1});
    CommandTeam* real = w.Team(1, 1, 2, 1);
    real->flagsA |= kCmdPlaced;
    CommandTeam* marker = w.Team(1, 1, 7, 1, false);
    ASSERT_GE(real->position.GetBuildingLevel(), 0);
    const MapPosition y = FireWorld::Cell(2, 5), z = FireWorld::Cell(7, 5);
    FireWorld::SeeBoth(real->position, y);
    FireWorld::SeeBoth(marker->position, z);
    for (int targetClass : {1, 12}) {
        ASSERT_EQ(EffectOnPlace(real, targetClass, y), 13);
        ASSERT_EQ(EffectOnPlace(marker, targetClass, z), 13);
    }
    UpdateCellFireMarks();
    EXPECT_EQ(CellPairMark(0, y, 0), 6);
    EXPECT_EQ(CellPairMark(0, y, 1), 13);
    EXPECT_EQ(CellPairMark(0, z, 0), 3);
    EXPECT_EQ(CellPairMark(0, z, 1), 13);
}

// At the periodic update a marker in the cell of a placed real team of its
// side is dropped; a marker alone stays.
TEST(CellFireMarksTest, MarkerBesideAPlacedFriendIsDropped) {
    FireWorld w;
    CommandTeam* marker = w.Team(0, 1, 3, 3, false);
    CommandTeam* alone = w.Team(0, 1, 8, 8, false);
    CommandTeam* friendTeam = w.Team(0, 1, 3, 3);
    Place(friendTeam);
    w.sim.seen.insert(friendTeam->serial);  // stays placed through the spotting refresh
    const int16_t dropped = marker->serial, kept = alone->serial;
    UpdateCommandLayerPeriodic(4);
    EXPECT_EQ(FindCommandTeamById(dropped), nullptr);
    EXPECT_EQ(FindCommandTeamById(kept), alone);
    EXPECT_TRUE(friendTeam->flagsA & kCmdPlaced);
}

// An enemy real team that sees a marker's cell from less than 7 cells raises
// its watch count at each update; the marker goes when the count becomes 6.
// One 7 cells away never counts.
TEST(CellFireMarksTest, WatchedMarkerGoesAtTheSixthUpdate) {
    FireWorld w;
    CommandTeam* marker = w.Team(0, 1, 3, 3, false);
    CommandTeam* near = w.Team(1, 1, 3, 6);
    CommandTeam* far = w.Team(1, 1, 0, 9);
    FireWorld::SeeBoth(near->position, marker->position);
    FireWorld::SeeBoth(far->position, marker->position);
    ASSERT_EQ(CellStepDistance(near->position, marker->position), 3);
    ASSERT_EQ(CellStepDistance(far->position, marker->position), 7);  // (7 x 6 + 3 x 3) / 7
    const int16_t serial = marker->serial;
    for (int update = 1; update <= 5; ++update) {
        UpdateCommandLayerPeriodic(4);
        ASSERT_NE(FindCommandTeamById(serial), nullptr) << update;
        EXPECT_EQ((near->flagsC & kCmdWatchCount) >> 20, static_cast<uint32_t>(update));
    }
    UpdateCommandLayerPeriodic(4);
    EXPECT_EQ(FindCommandTeamById(serial), nullptr);
    EXPECT_EQ(far->flagsC & kCmdWatchCount, 0u);
}

// --- the cell-pair test --------------------------------------------------------------------

namespace {
class FakeWalk final : public CellVisibilityWalk {
public:
    std::set<std::tuple<int, int, int>> seen;  // (observer kind, target kind, cell index)
    std::set<std::pair<int, int>> hidden;      // (column, row)
    bool Sees(int o, int t, const MapPosition& cell) const override {
        return seen.count({o, t, cell.CellIndex()}) != 0;
    }
    bool IsHidden(const MapPosition& cell) const override {
        return hidden.count({cell.cellColumn, cell.cellRow}) != 0;
    }
};
}  // namespace

// From b = (5, 5): a in b's column, row or on a diagonal examines the one
// neighbour toward a; otherwise the straight and the diagonal neighbour in
// the next row (rows differ more) or column toward a. Blocked only when
// every examined cell is unseen.
TEST(CellFireMarksTest, FlankCellsBlockedGeometry) {
    struct Case {
        int column, row;
        std::vector<std::pair<int, int>> examined;
    };
    const Case cases[] = {
        {5, 1, {{5, 4}}},           {9, 5, {{6, 5}}},           {8, 8, {{6, 6}}},
        {2, 8, {{4, 6}}},           {1, 5, {{4, 5}}},           {6, 1, {{5, 4}, {6, 4}}},
        {9, 3, {{6, 5}, {6, 4}}},   {1, 7, {{4, 5}, {4, 6}}},   {4, 9, {{5, 6}, {4, 6}}},
        {8, 7, {{6, 5}, {6, 6}}},
    };
    FireWorld w;
    const MapPosition b = FireWorld::Cell(5, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        const MapPosition a = FireWorld::Cell(c.column, c.row);
        FakeWalk walk;
        for (const auto& e : c.examined) walk.hidden.insert(e);
        EXPECT_TRUE(FlankCellsBlocked(a, b, &walk));
        if (c.examined.size() == 2) {
            FakeWalk half;
            half.hidden.insert(c.examined[0]);
            EXPECT_FALSE(FlankCellsBlocked(a, b, &half));
            FakeWalk otherHalf;
            otherHalf.hidden.insert(c.examined[1]);
            EXPECT_FALSE(FlankCellsBlocked(a, b, &otherHalf));
        }
        // Every other neighbour of b unseen: not blocked.
        FakeWalk others;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) others.hidden.insert({5 + dc, 5 + dr});
        for (const auto& e : c.examined) others.hidden.erase(e);
        EXPECT_FALSE(FlankCellsBlocked(a, b, &others));
        EXPECT_FALSE(FlankCellsBlocked(a, b, nullptr));
    }
    // At most one apart: never blocked.
    FakeWalk all;
    for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr) all.hidden.insert({5 + dc, 5 + dr});
    EXPECT_FALSE(FlankCellsBlocked(FireWorld::Cell(6, 6), b, &all));
    // A cell off the grid counts as blocked.
    MapPosition outside = FireWorld::Cell(0, 5);
    outside.cellColumn = -3;
    EXPECT_TRUE(FlankCellsBlocked(outside, FireWorld::Cell(0, 5), nullptr));
    outside.cellRow = 4;  // columns differ more: (-1, 5) and (-1, 4)
    EXPECT_TRUE(FlankCellsBlocked(outside, FireWorld::Cell(0, 5), nullptr));
    outside.cellRow = 1;  // rows differ more: (0, 4) on the grid, (-1, 4) off it
    EXPECT_FALSE(FlankCellsBlocked(outside, FireWorld::Cell(0, 5), nullptr));
}

TEST(CellFireMarksTest, CellPairTest) {
    struct Case {
        const char* what;
        int column, kindA, kindB;           // a = (column, 5), b = (5, 5)
        std::vector<std::tuple<int, int>> sets;  // sets of a's cell that hold b
        bool flankBlocked, probesSee;
        bool result, probed;
    };
    const Case cases[] = {
        {"the walk's own set holds b", 1, 1, 0, {{1, 0}}, true, false, true, false},
        {"one cell apart", 4, 0, 0, {}, true, false, true, false},
        {"kinds 1/0 read the set 0/0", 1, 1, 0, {{0, 0}}, true, false, true, false},
        {"kinds 1/1 read the set 0/1", 1, 1, 1, {{0, 1}}, true, false, true, false},
        {"kinds 1/1 read the set 1/0", 1, 1, 1, {{1, 0}}, true, false, true, false},
        {"kinds 0/1 do not read the set 1/0", 1, 0, 1, {{1, 0}}, false, true, true, true},
        {"kinds 0/0 read nothing else", 1, 0, 0, {{0, 1}}, false, false, false, true},
        {"a blocked flank: no probes", 1, 0, 0, {}, true, true, false, false},
        {"the probes decide", 1, 0, 0, {}, false, true, true, true},
        {"the probes do not see", 1, 1, 1, {}, false, false, false, true},
    };
    FireWorld w;
    const MapPosition b = FireWorld::Cell(5, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapPosition a = FireWorld::Cell(c.column, 5);
        FakeWalk walk;
        for (const auto& [o, t] : c.sets) walk.seen.insert({o, t, b.CellIndex()});
        if (c.flankBlocked) walk.hidden.insert({4, 5});
        int probes = 0;
        const bool result = TestCellPairVisibility(&walk, a, b, c.kindA, c.kindB, [&] {
            ++probes;
            return c.probesSee;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(probes, c.probed ? 1 : 0);
    }
}
