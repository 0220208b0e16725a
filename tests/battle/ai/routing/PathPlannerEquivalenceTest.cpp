// The game's planner against the reference on generated maps: the same path,
// the same goal cost and the same number of nodes taken, leg by leg.
#include <gtest/gtest.h>

#include <random>

#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/RouteRecord.h"
#include "../support/ReferencePathPlanner.h"
#include "../support/RoutingMaps.h"

namespace {

// What one run leaves behind, copied out of either planner so that two runs can be compared after
// the planners are gone.
struct Outcome {
    int state;
    int64_t goalCost;
    int64_t taken;
    int goalElement;
    std::vector<PathStepEntry> path;
};

// Both endpoints and every waypoint are plain tile and element pairs, with waypoints always on
// element 5. The mobility is written over the finished record, so it does not depend on what
// MakeRouteRecord derives from its other arguments.
std::unique_ptr<RouteRecord> MakeRecord(int tileA, int elA, int tileB, int elB, int mobility, int cls, int kind,
                                        std::vector<int> waypointTiles) {
    MapPosition s, g;
    s.SetTile(tileA, elA, nullptr);
    g.SetTile(tileB, elB, nullptr);
    std::vector<MapPosition> wps;
    for (int t : waypointTiles) {
        MapPosition p;
        p.SetTile(t, 5, nullptr);
        wps.push_back(p);
    }
    // With waypoints the goal must close the list, or the route would end at the last waypoint:
    // tiles {4, 40} and goal 8 give the legs to 4, 40 and 8.
    if (!wps.empty()) wps.push_back(g);
    auto r = MakeRouteRecord(s, kind, nullptr, 0, 0, cls, g, std::move(wps), false);
    r->mobilityClass = static_cast<int8_t>(mobility);
    return r;
}

Outcome RunFast(RouteRecord& r) {
    PathPlanner p;
    Outcome o{};
    EXPECT_TRUE(p.Start(&r, false));
    // Step returns false after each leg but the last and whenever a time slice runs out. A route
    // here has at most four legs (three waypoints and the goal), so 64 calls leave room for slices
    // while a search that never ends still stops.
    for (int i = 0; i < 64 && !p.Step(&r); ++i) {}
    o.state = p.State();
    o.goalCost = p.LastGoalCost();
    o.taken = p.NodesExpanded();
    o.goalElement = p.GoalElement();
    o.path = p.Path();
    // Holds for a finished search with or without a path; one cut off by the cap above would still
    // have its arena and fail here.
    EXPECT_FALSE(p.HoldsArena());
    return o;
}

Outcome RunReference(RouteRecord& r) {
    ReferencePathPlanner p;
    Outcome o{};
    EXPECT_TRUE(p.Start(&r));
    for (int i = 0; i < 64 && !p.Step(&r); ++i) {}
    o.state = p.state;
    o.goalCost = p.lastGoalCost;
    o.taken = p.nodesTaken;
    o.goalElement = p.goalElement;
    o.path = p.path;
    return o;
}

class PathPlannerEquivalence : public ::testing::Test {
protected:
    void SetUp() override {
        InitAngleTables();
        InitGeometryTables();
        previous_ = SetCurrentBattleMap(&map_);
    }
    // map_ dies with the fixture, so the earlier map has to be current again before then.
    void TearDown() override { SetCurrentBattleMap(previous_); }
    BattleMap map_;
    BattleMap* previous_ = nullptr;
};

TEST_F(PathPlannerEquivalence, SamePathsCostsAndNodeCountsOnGeneratedMaps) {
    // A fixed seed makes every run draw the same maps and queries, so a failing map and query
    // number can be reproduced. Adding or reordering a draw changes all the later cases.
    std::mt19937 rng(20261214);
    int found = 0, none = 0, multiLeg = 0;
    for (int m = 0; m < 200; ++m) {
        routingtest::RoutingMapOptions o;
        o.width = 8 + static_cast<int>(rng() % 28);   // many not a multiple of 3
        o.height = 8 + static_cast<int>(rng() % 28);
        o.water = static_cast<int>(rng() % 20);
        o.obstacles = static_cast<int>(rng() % 40);
        o.river = (rng() % 3) != 0;
        o.exposureMax = (rng() % 4 == 0) ? 0 : 300;
        routingtest::GenerateRoutingMap(map_, static_cast<uint32_t>(rng()), o);
        const int tiles = map_.tileCount;
        for (int q = 0; q < 4; ++q) {
            const int mobility = static_cast<int>(rng() % 6);
            const int cls = mobility == 0 ? 1 : 10;
            const int kind = static_cast<int>(rng() % 5);
            std::vector<int> wps;
            if (rng() % 4 == 0) {
                for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n; ++k) wps.push_back(static_cast<int>(rng() % tiles));
            }
            // Endpoints are not filtered: they may coincide or lie on blocked ground, which also
            // exercises searches that find no path.
            const int a = static_cast<int>(rng() % tiles), b = static_cast<int>(rng() % tiles);
            const int ea = static_cast<int>(rng() % 16), eb = static_cast<int>(rng() % 16);
            // Each planner gets its own record, since both take it by non-const pointer and
            // changes made by the first run must not reach the second.
            auto r1 = MakeRecord(a, ea, b, eb, mobility, cls, kind, wps);
            auto r2 = MakeRecord(a, ea, b, eb, mobility, cls, kind, wps);
            const Outcome fast = RunFast(*r1);
            const Outcome ref = RunReference(*r2);
            SCOPED_TRACE(testing::Message() << "map " << m << " query " << q << " size " << o.width << "x" << o.height);
            ASSERT_EQ(fast.state, ref.state);
            ASSERT_EQ(fast.taken, ref.taken);
            ASSERT_EQ(fast.goalCost, ref.goalCost);
            ASSERT_EQ(fast.goalElement, ref.goalElement);
            // The loop indexes both paths by the first one's size, so unequal lengths have to stop
            // the test here.
            ASSERT_EQ(fast.path.size(), ref.path.size());
            for (size_t i = 0; i < fast.path.size(); ++i) {
                ASSERT_EQ(fast.path[i].tile, ref.path[i].tile) << "entry " << i;
                ASSERT_EQ(fast.path[i].element, ref.path[i].element) << "entry " << i;
                ASSERT_EQ(fast.path[i].waypoint, ref.path[i].waypoint) << "entry " << i;
            }
            (fast.path.empty() ? none : found)++;
            if (!wps.empty()) ++multiLeg;
        }
    }
    // The generated cases reach both outcomes and waypoint legs.
    EXPECT_GT(found, 150);
    EXPECT_GT(none, 20);
    EXPECT_GT(multiLeg, 80);
}

}  // namespace
