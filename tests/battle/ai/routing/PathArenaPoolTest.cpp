// The search arenas' pool outlives every planner: a planner kept in a record
// of static storage (as the process's battle state keeps the commander's
// groups and their planners) and still searching when the process ends
// gives its arena back in its destructor after every function-local static
// is gone. A pool that died first took the arena into freed memory (heap
// corruption at exit: the sanitized build reports the write into the freed
// store, and the child's exit code is then not 0).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "RoutingTestMap.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/RouteRecord.h"

namespace {

using namespace routingtest;

// Made before main, so destroyed after anything made on first use.
std::unique_ptr<PathPlanner> gPlannerHeldToExit;
std::unique_ptr<RouteRecord> gRecordHeldToExit;

MapPosition At(int tile, int element) {
    MapPosition p;
    p.SetTile(tile, element, nullptr);
    return p;
}

TEST(PathArenaPoolDeathTest, APlannerStillSearchingAtExitGivesItsArenaBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RoutingTestMap m(9, 9);
            // A search that ended puts an arena into the pool (its store on
            // the heap); the held planner takes it again.
            {
                auto warm = MakeRouteRecord(At(0, 5), 2, nullptr, 0, 0, 1, At(80, 5), {}, false);
                PathPlanner p;
                if (!p.Start(warm.get(), false) || !p.HoldsArena()) std::exit(3);
                p.Reset();
            }
            if (PathArenaPoolSize() != 1) std::exit(4);
            gRecordHeldToExit = MakeRouteRecord(At(0, 5), 2, nullptr, 0, 0, 1, At(80, 5), {}, false);
            gPlannerHeldToExit = std::make_unique<PathPlanner>();
            int64_t now = 0;
            gPlannerHeldToExit->SetClock([now]() mutable { return now += 60; });  // one node a slice
            if (!gPlannerHeldToExit->Start(gRecordHeldToExit.get(), false)) std::exit(5);
            if (gPlannerHeldToExit->Step(gRecordHeldToExit.get())) std::exit(6);
            if (!gPlannerHeldToExit->HoldsArena() || PathArenaPoolSize() != 0) std::exit(7);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
