// Benchmarks of the strategic screen's map view on the big campaign that
// `campaign_tool bigdata` writes (64 maps, 210 connections, 32 battle groups
// a side), headless:
//   - RebuildIcons with every group ordered one map toward the enemy (the
//     tiles, both arrow copies and the node icons);
//   - whitening the 64 tile sets once, in a bank of 64 tiles of 120 x 90
//     pixels (five frames each) written for the run;
//   - building the layout groups from StratMap.txt's kept lines.
//   campaign_tool bigdata <build>/game /tmp/big
//   VARNOK_BIG_DIR=/tmp/big <build>/bench/strategic_screen_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tools/common/ToolSetup.h"
#include "campaign/state/GameState.h"
#include "campaign/state/GameStateHolder.h"
#include "campaign/state/SaveGame.h"
#include "campaign/state/StratMapSections.h"
#include "campaign/strategic/StrategicMap.h"
#include "campaign/strategic/screens/StrategicLayout.h"
#include "campaign/strategic/screens/StrategicMapView.h"
#include "rules/GameRandom.h"
#include "ui/GadgetBank.h"

namespace {
constexpr int kGridSide = 8;

std::string BigDir() {
    const char* dir = std::getenv("VARNOK_BIG_DIR");
    return dir != nullptr ? dir : "big";
}

bool SetUp() {
    static int ready = -1;
    if (ready < 0) ready = SetUpToolGame(std::filesystem::absolute(BigDir()).string(), "strategic_screen_bench") ? 1 : 0;
    return ready == 1;
}

StrategicMap* StartBigCampaign() {
    SetRandomSeed(7);
    GameParams params;
    if (StartNewGameIntoHolder("Data/Campaign/Big Campaign", 3, &params) != 1) return nullptr;
    StrategicMap* map = GetStrategicMap();
    if (!map || !map->NewCampaign(GameStateHolder::Current())) return nullptr;
    map->BeginTurn();
    // Every group one map toward the enemy where it can go.
    for (const auto& n : map->Nodes()) {
        const int row = n->mapIndex / kGridSide, column = n->mapIndex % kGridSide;
        for (int side = 0; side < 2; ++side) {
            const int r = side == 0 ? row + 1 : row - 1;
            if (r < 0 || r >= kGridSide) continue;
            for (int k = 0; k < 2; ++k)
                if (n->bg[side * 2 + k] != -1)
                    for (int dc : {0, -1, 1}) {
                        const int c = column + dc;
                        if (c >= 0 && c < kGridSide && map->OrderMove(n->bg[side * 2 + k], r * kGridSide + c)) break;
                    }
        }
    }
    return map;
}

void BM_RebuildStrategicIcons(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("no big campaign: run campaign_tool bigdata and set VARNOK_BIG_DIR");
        return;
    }
    StrategicMap* map = StartBigCampaign();
    if (!map) {
        state.SkipWithError("the big campaign does not start");
        return;
    }
    auto layout = std::make_unique<StrategicScreenLayout>();
    BuildStrategicLayout(gStratMapLayout, gMaps, gCampaignRules, nullptr, layout.get());
    StrategicMapView view;
    const StrategicViewTurn turn{0, true, 0};
    view.BuildWithPictureSize(*layout, map, turn, 0, 0, 1400, 840);
    for (auto _ : state) {
        view.RebuildIcons(map, turn);
        benchmark::DoNotOptimize(view.icons.data());
    }
    int shownArrows = 0;
    for (const MapViewItem& a : view.arrows) shownArrows += a.shown ? 1 : 0;
    state.counters["icons"] = static_cast<double>(view.icons.size());
    state.counters["arrows"] = static_cast<double>(view.arrows.size());
    state.counters["shownArrows"] = shownArrows;
}
BENCHMARK(BM_RebuildStrategicIcons)->Unit(benchmark::kMicrosecond);

void BM_BuildStrategicLayout(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("no big campaign: run campaign_tool bigdata and set VARNOK_BIG_DIR");
        return;
    }
    auto layout = std::make_unique<StrategicScreenLayout>();
    for (auto _ : state) {
        BuildStrategicLayout(gStratMapLayout, gMaps, gCampaignRules, nullptr, layout.get());
        benchmark::DoNotOptimize(layout->tiles);
    }
}
BENCHMARK(BM_BuildStrategicLayout)->Unit(benchmark::kMicrosecond);

// A bank of 951 sets: 64 tiles of five 120 x 90 32-bit frames (an opaque
// disc on clear) at 769.., a 1 x 1 frame everywhere else.
std::string WriteTileBank() {
    auto u32 = [](std::vector<uint8_t>& out, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    const int sets = 951;
    std::vector<uint8_t> out(12 + 44 * sets, 0);
    u32(out, 8, sets);
    for (int s = 0; s < sets; ++s) {
        const bool tile = s >= kTileImageBase && s < kTileImageBase + 64;
        const uint32_t frames = tile ? 5 : 1, w = tile ? 120 : 1, h = tile ? 90 : 1;
        const size_t table = out.size();
        out.resize(table + 16 * frames);
        u32(out, 12 + 44 * s + 36, frames);
        u32(out, 12 + 44 * s + 40, static_cast<uint32_t>(table));
        for (uint32_t f = 0; f < frames; ++f) {
            const size_t pixels = out.size();
            out.resize(pixels + size_t(w) * h * 4, 0);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const int dx = int(x) - int(w) / 2, dy = int(y) - int(h) / 2;
                    if (dx * dx * 9 + dy * dy * 16 < 45 * 45 * 9) u32(out, pixels + (size_t(y) * w + x) * 4, 0xFF708060u);
                }
            u32(out, table + 16 * f, w);
            u32(out, table + 16 * f + 4, h);
            u32(out, table + 16 * f + 8, w * h * 4);
            u32(out, table + 16 * f + 12, static_cast<uint32_t>(pixels));
        }
    }
    const std::string path = (std::filesystem::temp_directory_path() / "strategic_screen_bench.gdg").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return "";
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok ? path : "";
}

void BM_WhitenTileSets(benchmark::State& state) {
    const std::string path = WriteTileBank();
    if (path.empty()) {
        state.SkipWithError("cannot write the bank");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!LoadGadgetBankFile(path.c_str(), 0)) {
            state.SkipWithError("the bank does not load");
            return;
        }
        state.ResumeTiming();
        for (int m = 0; m < 64; ++m) WhitenGadgetSet(kTileImageBase + m);
    }
    UnloadGadgetBank();
    std::filesystem::remove(path);
}
BENCHMARK(BM_WhitenTileSets)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
