// Benchmarks of the campaign screens' models:
//   - the map screen's overview of a 120 x 120 map fitted into its 944 x 594
//     frame: the plan (40 x 40 cells, half of them held by the other side,
//     the rest neutral, 16 victory locations) and its composition onto the
//     picture's pixels, the part of MakeOverviewPicture after the map's
//     files are read;
//   - the battle-group screen's list: 400 rows scrolled by the wheel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "battle/map/ControlCells.h"
#include "campaign/strategic/screens/BattleGroupModel.h"
#include "campaign/strategic/screens/MapOverview.h"

namespace {
void BM_OverviewPlanAndCompose(benchmark::State& state) {
    uint8_t grid[kControlGridSize];
    for (int i = 0; i < kControlGridSize; ++i) grid[i] = static_cast<uint8_t>(i % 2 == 0 ? 1 : 2);
    OverviewInput in;
    in.frameWidth = 944;
    in.frameHeight = 594;
    in.pictureWidth = in.pictureHeight = 240;
    in.mapWidth = in.mapHeight = 120;
    in.grid = grid;
    for (int i = 0; i < kOverviewLocations; ++i) in.locations[i] = OverviewLocation{100, (i * 7) % 40, (i * 11) % 40};
    const std::vector<uint32_t> icon(16 * 16, 0xFF4060A0u);
    const OverviewIconPixels icons = [&](int, int* w, int* h, const uint32_t** p) {
        *w = *h = 16;
        *p = icon.data();
        return true;
    };
    std::vector<uint32_t> pixels(944 * 594, 0xFF808080u);
    for (auto _ : state) {
        OverviewPlan plan;
        PlanOverview(in, &plan);
        ComposeOverview(plan, pixels.data(), plan.width, icons);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_OverviewPlanAndCompose)->Unit(benchmark::kMillisecond);

void BM_BattleGroupListWheel(benchmark::State& state) {
    BattleGroupModel m;
    m.rows.assign(400, BGListRow{BGRowKind::kFormation, nullptr, -1, -1});
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) m.Wheel(-240);
        for (int i = 0; i < 100; ++i) m.Wheel(240);
        benchmark::DoNotOptimize(m.firstRow);
    }
}
BENCHMARK(BM_BattleGroupListWheel)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
