#include "battle/ai/routing/PathPlanner.h"

#include <gtest/gtest.h>

#include <vector>

#include "RoutingTestMap.h"
#include "battle/ai/routing/PlanRoute.h"
#include "battle/ai/routing/RouteRecord.h"

namespace {

using namespace routingtest;

MapPosition At(int tile, int element) {
    MapPosition p;
    p.SetTile(tile, element, nullptr);
    return p;
}

// A foot record (class 1, mobility 0) with weights A, B.
std::unique_ptr<RouteRecord> Foot(MapPosition s, MapPosition g, int a = 1, int b = 1,
                                  std::vector<MapPosition> waypoints = {}) {
    auto r = MakeRouteRecord(s, 2, nullptr, 0, 0, 1, g, std::move(waypoints), false);
    r->distanceWeight = static_cast<int16_t>(a);
    r->exposureWeight = static_cast<int16_t>(b);
    return r;
}

struct Entry {
    int tile, element, flag;
};

std::vector<Entry> PathOf(const PathPlanner& p) {
    std::vector<Entry> out;
    MapPosition pos;
    int flag = 0;
    for (int n = 0; p.GetStep(n, &pos, &flag); ++n) out.push_back({pos.tileIndex, pos.element, flag});
    return out;
}

void ExpectPath(const PathPlanner& p, const std::vector<Entry>& expected) {
    const std::vector<Entry> got = PathOf(p);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].tile, expected[i].tile) << i;
        EXPECT_EQ(got[i].element, expected[i].element) << i;
        EXPECT_EQ(got[i].flag, expected[i].flag) << i;
    }
}

TEST(PathPlanner, StartAndGoalOnTheSameElement) {
    RoutingTestMap m(6, 6);
    auto r = Foot(At(7, 5), At(7, 5));
    PathPlanner p;
    ASSERT_TRUE(p.Start(r.get(), false));
    EXPECT_EQ(p.StraightCost(), kPathBlockedCost);  // no straight offer
    EXPECT_TRUE(p.Step(r.get()));
    EXPECT_EQ(p.NodesExpanded(), 1);
    ExpectPath(p, {{7, 5, 1}});
    EXPECT_TRUE(p.Step(r.get()));  // not searching: true at once
}

TEST(PathPlanner, StartNodeOnTheGoalTileTakesItsOwnElement) {
    RoutingTestMap m(6, 6);
    // Element 4 to 5: start f = h = 7, the straight offer f = 7 too, both on
    // the line: the older node (the start) is taken and ends the leg.
    auto r = Foot(At(7, 4), At(7, 5));
    PathPlanner p;
    ASSERT_TRUE(p.Start(r.get(), false));
    EXPECT_EQ(p.StraightCost(), 7);
    EXPECT_TRUE(p.Step(r.get()));
    EXPECT_EQ(p.GoalElement(), 4);
    ExpectPath(p, {{7, 4, 1}});
}

TEST(PathPlanner, StraightWalkOnOpenGroundIsTheStartAndTheGoal) {
    RoutingTestMap m(9, 9);
    auto r = Foot(At(0, 5), At(6, 5));  // six tiles east
    PathPlanner p;
    ASSERT_TRUE(p.Start(r.get(), false));
    EXPECT_EQ(p.StraightCost(), 24 * 7);
    EXPECT_TRUE(p.Step(r.get()));
    // The leg ends at the first node taken on the goal tile, which takes the
    // goal element; open ground smooths to the start and that node.
    const std::vector<Entry> path = PathOf(p);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].tile, 0);
    EXPECT_EQ(path[0].element, 5);
    EXPECT_EQ(path[1].tile, 6);
    EXPECT_EQ(path[1].element, p.GoalElement());
    EXPECT_EQ(path[1].flag, 1);
}

TEST(PathPlanner, DetourAroundAWallIsSmoothedToItsCorners) {
    RoutingTestMap m(9, 9);
    // A water wall across column 3 from row 0 to row 5: the walk east from
    // row 2 must go round its lower end.
    for (int y = 0; y <= 5; ++y) m.Fill(y * 9 + 3, kWater);
    m.Finish();
    auto r = Foot(At(2 * 9 + 1, 5), At(2 * 9 + 5, 5));
    PathPlanner p;
    ASSERT_TRUE(p.Start(r.get(), false));
    EXPECT_EQ(p.StraightCost(), kPathBlockedCost);
    EXPECT_TRUE(p.Step(r.get()));
    const std::vector<Entry> path = PathOf(p);
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front().tile, 2 * 9 + 1);
    EXPECT_EQ(path.back().tile, 2 * 9 + 5);
    EXPECT_EQ(path.back().flag, 1);
    for (const Entry& e : path) EXPECT_FALSE(e.tile % 9 == 3 && e.tile / 9 <= 5) << "in the water at " << e.tile;
}

TEST(PathPlanner, VehicleGoalTileImpassableEndsAtOnce) {
    RoutingTestMap m(9, 9);
    m.Fill(40, kWoods);  // woods: vehicle columns 0 and 1 closed
    m.Finish();
    auto r = MakeRouteRecord(At(0, 5), 2, nullptr, 0, 5, 15, At(40, 5), {}, false);  // mobility 5: column 0
    PathPlanner p;
    EXPECT_TRUE(p.Start(r.get(), false));
    EXPECT_EQ(p.State(), 2);
    EXPECT_FALSE(p.HasResult());
    EXPECT_EQ(p.PathLength(), 0);
    EXPECT_FALSE(p.HoldsArena());
}

TEST(PathPlanner, WaypointsGiveOneLegEachAndEachLegEndOnce) {
    RoutingTestMap m(9, 9);
    auto r = Foot(At(0, 5), At(8, 5), 1, 1, {At(4, 5), At(40, 5), At(8, 5)});
    PathPlanner p;
    ASSERT_TRUE(p.Start(r.get(), false));
    EXPECT_FALSE(p.Step(r.get()));  // the first leg is done, the second begun
    EXPECT_FALSE(p.Step(r.get()));
    EXPECT_TRUE(p.Step(r.get()));
    // The start, then each leg's end (the element first taken on the
    // waypoint's tile) followed by the next leg's start at the waypoint
    // itself; a leg start equal to the leg end before would be dropped.
    std::vector<int> flagged;
    for (const Entry& e : PathOf(p)) {
        if (e.flag != 0) flagged.push_back(e.tile);
    }
    EXPECT_EQ(flagged, (std::vector<int>{0, 4, 4, 40, 40, 8}));
    for (const Entry& e : PathOf(p)) EXPECT_TRUE(e.flag != 0 || (e.tile != 4 && e.tile != 40)) << e.tile;
}

TEST(PathPlanner, RefusesMissingRecordAndSpentWaypoints) {
    RoutingTestMap m(6, 6);
    PathPlanner p;
    EXPECT_FALSE(p.Start(nullptr, false));
    auto r = Foot(At(0, 5), At(8, 5), 1, 1, {At(4, 5)});
    r->nextWaypoint = -1;
    EXPECT_FALSE(p.Start(r.get(), false));
    EXPECT_EQ(p.State(), 0);
}

TEST(PathPlanner, BlockedNeighbourIsNeverExpanded) {
    RoutingTestMap m(6, 6);
    // The goal is enclosed by water: reached only through blocked steps, so
    // the search ends without a path and gives its arena back.
    for (int e = 0; e < 16; ++e) {
        if (e != 5) m.Set(14, e, kWater);
    }
    m.Fill(13, kWater);
    m.Fill(15, kWater);
    m.Fill(8, kWater);
    m.Fill(20, kWater);
    m.Fill(7, kWater);
    m.Fill(9, kWater);
    m.Fill(19, kWater);
    m.Fill(21, kWater);
    m.Finish();
    auto r = Foot(At(0, 0), At(14, 5));
    PathPlanner p;
    ASSERT_TRUE(p.Start(r.get(), false));
    EXPECT_TRUE(p.Step(r.get()));
    EXPECT_EQ(p.State(), 2);
    EXPECT_FALSE(p.HasResult());
    EXPECT_EQ(p.PathLength(), 0);
    EXPECT_FALSE(p.HoldsArena());
}

TEST(PathPlanner, SlicesEndOnTheClockAndResume) {
    RoutingTestMap m(9, 9);
    for (int y = 0; y <= 5; ++y) m.Fill(y * 9 + 3, kWater);
    m.Finish();
    auto r = Foot(At(2 * 9 + 1, 5), At(2 * 9 + 5, 5));
    PathPlanner p;
    int64_t now = 0;
    p.SetClock([&now] { return now += 10; });  // four nodes per slice
    ASSERT_TRUE(p.Start(r.get(), false));
    EXPECT_FALSE(p.Step(r.get()));
    EXPECT_EQ(p.NodesExpanded(), 4);
    EXPECT_FALSE(p.Step(r.get()));
    EXPECT_EQ(p.NodesExpanded(), 8);
    int calls = 2;
    while (!p.Step(r.get())) ++calls;
    EXPECT_TRUE(p.HasResult());
    // The same search in one slice takes the same nodes.
    auto r2 = Foot(At(2 * 9 + 1, 5), At(2 * 9 + 5, 5));
    PathPlanner q;
    ASSERT_TRUE(q.Start(r2.get(), false));
    EXPECT_TRUE(q.Step(r2.get()));
    EXPECT_EQ(q.NodesExpanded(), p.NodesExpanded());
    EXPECT_EQ(calls + 1, (q.NodesExpanded() + 3) / 4);
}

std::vector<bool> gSliceLog;
void LogSlice(bool entering) { gSliceLog.push_back(entering); }

// The slice observer sees one entry and one exit for every Step: a slice the
// clock ends, the slice that finishes the search, and a Step after the end.
TEST(PathPlanner, SliceObserverSeesEveryStepEnterAndLeave) {
    RoutingTestMap m(9, 9);
    for (int y = 0; y <= 5; ++y) m.Fill(y * 9 + 3, kWater);
    m.Finish();
    auto r = Foot(At(2 * 9 + 1, 5), At(2 * 9 + 5, 5));
    PathPlanner p;
    int64_t now = 0;
    p.SetClock([&now] { return now += 10; });
    gSliceLog.clear();
    ASSERT_EQ(SetPathSliceObserver(LogSlice), nullptr);
    ASSERT_TRUE(p.Start(r.get(), false));
    EXPECT_TRUE(gSliceLog.empty());
    int steps = 1;
    while (!p.Step(r.get())) ++steps;
    EXPECT_TRUE(p.Step(r.get()));  // finished: returns at once
    ++steps;
    EXPECT_EQ(SetPathSliceObserver(nullptr), &LogSlice);
    EXPECT_TRUE(p.Step(r.get()));  // no observer: nothing logged
    ASSERT_GT(steps, 2);
    ASSERT_EQ(gSliceLog.size(), static_cast<size_t>(2 * steps));
    for (size_t i = 0; i < gSliceLog.size(); ++i) EXPECT_EQ(gSliceLog[i], i % 2 == 0) << i;
}

TEST(PathPlanner, ResetGivesTheArenaBack) {
    RoutingTestMap m(9, 9);
    auto r = Foot(At(0, 5), At(80, 5));
    PathPlanner p;
    p.SetClock([] {
        static int64_t t = 0;
        return t += 60;
    });
    ASSERT_TRUE(p.Start(r.get(), false));
    EXPECT_TRUE(p.HoldsArena());
    EXPECT_FALSE(p.Step(r.get()));
    p.Reset();
    EXPECT_FALSE(p.HoldsArena());
    EXPECT_EQ(p.State(), 1);  // Reset leaves the state
    p.SetClock({});                // the routing clock, which does not move here
    EXPECT_TRUE(p.Step(r.get()));  // nothing left to take: finished, no path
    EXPECT_EQ(p.State(), 2);
    EXPECT_FALSE(p.HasResult());
}

TEST(PlanRoute, ToItselfIsNone) {
    RoutingTestMap m(6, 6);
    EXPECT_TRUE(PlanRoute(At(7, 5), At(7, 5), 0, 1, 2).empty());
}

TEST(PlanRoute, LeavesOutTheStart) {
    RoutingTestMap m(9, 9);
    const std::vector<MapPosition> route = PlanRoute(At(0, 5), At(6, 5), 0, 1, 2);
    ASSERT_EQ(route.size(), 1u);
    // The first node taken on the goal tile ends the search: element 0, reached
    // with one diagonal step for f = 163 + 4, below the straight offer's 168.
    EXPECT_EQ(route[0].tileIndex, 6);
    EXPECT_EQ(route[0].element, 0);
}

TEST(PlanRoute, ClockRunningOutGivesThePartialPathOrNone) {
    RoutingTestMap m(9, 9);
    for (int y = 0; y <= 7; ++y) m.Fill(y * 9 + 3, kWater);
    m.Finish();
    int64_t now = 0;
    // 100 ms per read: every slice ends before its first node, so none.
    SetRoutingClock([&now] { return now += 100; });
    EXPECT_TRUE(PlanRoute(At(1, 5), At(5, 5), 0, 1, 2).empty());
    // 10 ms per read: four nodes per slice until 500 ms have passed, then the
    // path to the node taken last, short of the goal.
    now = 0;
    SetRoutingClock([&now] { return now += 10; });
    const std::vector<MapPosition> partial = PlanRoute(At(1, 5), At(5, 5), 0, 1, 2);
    SetRoutingClock({});
    ASSERT_FALSE(partial.empty());
    EXPECT_NE(partial.back().tileIndex, 5);
    const std::vector<MapPosition> full = PlanRoute(At(1, 5), At(5, 5), 0, 1, 2);
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full.back().tileIndex, 5);
}

}  // namespace

namespace {

TEST(PathPlanner, FootPathTakesTheBridgeCrossingInOneStep) {
    RoutingTestMap m(9, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 2; x <= 3; ++x) m.Fill(y * 9 + x, y == 1 ? kDeck : kWater);
    for (int r = 0; r < 4; ++r) {
        m.Set(1 * 9 + 1, r * 4 + 3, kApproach);
        m.Set(1 * 9 + 4, r * 4 + 0, kApproach);
    }
    m.Finish();
    // From tile (0, 1) element 5 to tile (6, 1) element 5 with A 1, B 1 (the
    // estimate's unit v = 7): five open steps east (7 each) and one onto the
    // approach (6) = 41; the crossing to element 5 of tile (4, 1), 10 x 5 +
    // 1 = 51, in one step; then six open steps and one diagonal (8 + 1) to
    // element 0 of the goal tile = 51: 143. That element is taken first (f
    // 143 + 4) before element 4 (141 + 7 = 148): the leg ends there.
    auto r = Foot(At(9, 5), At(15, 5), 1, 1);
    PathPlanner p;
    ASSERT_TRUE(p.Start(r.get(), false));
    EXPECT_TRUE(p.Step(r.get()));
    EXPECT_EQ(p.LastGoalCost(), 143);
    // Smoothing can not walk straight over the bridge (a straight walk steps
    // onto the deck and off it onto the far approach, which is blocked), nor
    // from the approach back to the start (42 walking west, above the 41 the
    // search paid going east): the path keeps the approach, the crossing's
    // far end and the element before the approach.
    ExpectPath(p, {{9, 5, 1}, {10, 6, 0}, {10, 7, 0}, {13, 5, 0}, {15, 0, 1}});
}

TEST(PathPlanner, StraightWalkOfferWinsOverTheSearch) {
    RoutingTestMap m(9, 3);
    // A hazard element (foot cost 10, the hinder flag) on the straight line.
    m.Set(1 * 9 + 3, 5, kHazard);
    m.Finish();
    // From element 7 of tile (0, 1) to element 4 of tile (6, 1), A 1, B 1:
    // the straight walk is 21 steps east, 20 of open ground (7) and the
    // hazard (11): 151. The goal tile's element 4 is the offer itself, so no
    // node of the search reaches the goal tile below f 151; the offer (the
    // older node) ends the leg, and the path is the start and the goal, the
    // hazard on the way notwithstanding.
    auto r = Foot(At(9, 7), At(15, 4), 1, 1);
    PathPlanner p;
    ASSERT_TRUE(p.Start(r.get(), false));
    EXPECT_EQ(p.StraightCost(), 20 * 7 + 11);
    EXPECT_TRUE(p.Step(r.get()));
    EXPECT_EQ(p.LastGoalCost(), 151);
    ExpectPath(p, {{9, 7, 1}, {15, 4, 1}});
    // Without the offer (water on the line), the search goes round the water
    // by the element above it, (13, 4), and on along that row: nine steps
    // east and one diagonal (72), then eleven east (77), ending on the goal
    // tile's element 0. The smoothed path keeps that corner.
    m.Set(1 * 9 + 3, 5, kWater);
    m.Finish();
    auto r2 = Foot(At(9, 7), At(15, 4), 1, 1);
    PathPlanner q;
    ASSERT_TRUE(q.Start(r2.get(), false));
    EXPECT_EQ(q.StraightCost(), kPathBlockedCost);
    EXPECT_TRUE(q.Step(r2.get()));
    EXPECT_EQ(q.LastGoalCost(), 149);
    ExpectPath(q, {{9, 7, 1}, {12, 1, 0}, {15, 0, 1}});
}

}  // namespace
