// The sight cache's build, once the game's installers have run, hands the
// window a battle frame between its rows of cells on the thread that called
// it (its workers meanwhile wait), so that a map whose cache must be built
// again does not freeze the window.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

#include "../battle/map/MapTestSupport.h"
#include "app/HookAudit.h"
#include "app/LayerHooks.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LosCache.h"
#include "rules/BattleFrameClock.h"

namespace {

// Every pair seen: the build's bytes are not the point here.
struct SeesAll : CellVisibilityDecider {
    bool HasRepresentativeTeams() const override { return true; }
    std::unique_ptr<CellPairProbe> MakeProbe() const override {
        struct Probe : CellPairProbe {
            bool IsCellPairVisible(const CellPairQuery&, const CellVisibilityWalk&) override { return true; }
        };
        return std::make_unique<Probe>();
    }
};

}  // namespace

TEST(SightCacheYield, TheBuildYieldsABattleFramePerRowOnTheCallingThread) {
    // 9 x 12 tiles: 3 x 4 cells, four rows of cells.
    maptest::MapTestSupport fx(9, 12);
    fx.Derive();
    ASSERT_TRUE(AllocateCellAnalysis());
    BuildCellAnalysis();
    // The game's installers over this map, from nothing installed.
    ResetHookMembersToLeast();
    InstallLayerHooks();
    const std::shared_ptr<const CellVisibilityDecider> before = GetCellVisibilityDecider();
    SetCellVisibilityDecider(std::make_shared<SeesAll>());
    int frames = 0;
    std::set<std::thread::id> threads;
    SetBattleFrameRunner([&] {
        ++frames;
        threads.insert(std::this_thread::get_id());
    });

    for (int workers : {1, 3}) {
        frames = 0;
        threads.clear();
        LosBuildOptions options;
        options.workers = workers;
        options.progress = [](int, int) {};
        ASSERT_TRUE(ComputeLosCache(options)) << workers << " workers";
        // At least one frame for each of the four rows of cells, all on this thread.
        EXPECT_GE(frames, 4) << workers << " workers";
        EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()}) << workers << " workers";
    }

    SetBattleFrameRunner({});
    SetCellVisibilityDecider(before);
    UninstallBattleAI();
    UninstallCommandLayer();
    SetRoutingClock({});
    ResetHookMembersToLeast();
}
