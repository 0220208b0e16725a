// Benchmarks of the strategic screen's map view on the big campaign that
// `campaign_tool bigdata` writes (64 maps, 210 connections, 32 battle groups
// a side), headless:
//   - RebuildIcons with every group ordered one map toward the enemy (the
//     tiles, both arrow copies and the node icons);
//   - whitening the 64 tile sets once, in a bank of 64 tiles of 120 x 90
//     pixels (five frames each) written for the run;
//   - building the layout groups from StratMap.txt's kept lines;
//   - one step of the event replay (a move along its arrow, a strike with
//     its effects), the clock one millisecond on per step;
//   - one painted frame of the strategic screen at 1024 x 768 on the
//     software renderer (dummy video driver), the bottom drawer open and a
//     battle group selected (its roster and gauges drawn).
//   campaign_tool bigdata <build>/game /tmp/big
//   VARNOK_BIG_DIR=/tmp/big <build>/bench/strategic_screen_bench
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tools/common/ToolSetup.h"
#include "state/BattleGroups.h"
#include "strategic/screens/StrategicReplay.h"
#include "strategic/screens/StrategicScreen.h"
#include "core/Settings.h"
#include "frontend/ChatWindow.h"
#include "frontend/FrontEndHooks.h"
#include "frontend/GameSetup.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/ResourceArchive.h"
#include "platform/clock.h"
#include "platform/render.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "state/StratMapSections.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/StrategicLayout.h"
#include "strategic/screens/StrategicMapView.h"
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

// A replay host with places on a 1400 x 840 picture: icons at a map's
// centre, arrows half way between two maps, tiles and icons 120 x 90 and 48 x 32.
class BenchReplayHost : public StrategicReplayHost {
public:
    static void Centre(int map, int32_t* x, int32_t* y) {
        *x = 100 + (map % kGridSide) * 160;
        *y = 80 + (map / kGridSide) * 96;
    }
    bool IconPlace(int, int map, int, int32_t* x, int32_t* y) const override {
        Centre(map, x, y);
        return true;
    }
    bool ArrowCentre(int map, int toMap, int32_t* x, int32_t* y) const override {
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        Centre(map, &ax, &ay);
        Centre(toMap, &bx, &by);
        *x = (ax + bx) / 2;
        *y = (ay + by) / 2;
        return true;
    }
    bool TileRect(int map, Rect* r) const override {
        int32_t x = 0, y = 0;
        Centre(map, &x, &y);
        *r = Rect{x - 60, y - 45, x + 60, y + 45};
        return true;
    }
    bool IconRect(int, Rect* r) const override {
        *r = Rect{0, 0, 48, 32};
        return true;
    }
    void MoveBGIcon(int, int32_t x, int32_t y) override { moved += x + y; }
    void PlayEffect(int32_t x, int32_t y) override { played += x + y; }
    int64_t moved = 0, played = 0;
};

uint32_t gBenchNow = 0;

void BM_StrategicEventStep(benchmark::State& state) {
    SetPlatformClockOverride([] { return gBenchNow; });
    BenchReplayHost host;
    StrategicEventList list(&host);
    // A move of three maps' width and two strikes, in turn.
    list.Add(StrategicEvent{9, 0, 3, 0, 3, 0, 0});
    list.Add(StrategicEvent{13, 1, -1, 9, -1, 0, 0});
    list.Add(StrategicEvent{14, 0, 5, 10, -1, 0, 0});
    gBenchNow = 1000;
    list.Start();
    int64_t steps = 0;
    for (auto _ : state) {
        ++gBenchNow;
        list.Step();
        if (list.Done()) {
            state.PauseTiming();
            list.Start();
            state.ResumeTiming();
        }
        ++steps;
    }
    benchmark::DoNotOptimize(host.moved + host.played);
    state.counters["steps"] = static_cast<double>(steps);
    SetPlatformClockOverride({});
}
BENCHMARK(BM_StrategicEventStep)->Unit(benchmark::kNanosecond);

// The big campaign in the holder, entered on the strategic screen with the
// software renderer: SDL's dummy video driver, a 1024 x 768 window.
bool OpenScreen() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    ready = 0;
    if (!SetUp()) return false;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
    const std::filesystem::path settings = std::filesystem::temp_directory_path() / "strategic_screen_bench_settings";
    std::filesystem::create_directories(settings);
    CheckRegistryKeyIn(settings.string());
    SetSetting(kSetWindowed, 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    if (window == nullptr || !InitDirect3D(window)) return false;
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
    LoadPaletteFromBytes(palette);
    if (!LoadGadgetBank(0) || !OpenImageArchiveFile("Graphics/QVImages.pix")) return false;
    CreateStatusBanner();
    InitScreenManager();
    ScreenPort();
    InstallFrontEndUiHooks();
    CreateGameSetup()->InitFromSettings();
    InitChatWindow();
    RegisterStrategicScreen();
    ready = 1;
    return true;
}

void BM_PaintStrategicFrame(benchmark::State& state) {
    if (!OpenScreen()) {
        state.SkipWithError("no big campaign with its pictures: run campaign_tool bigdata and set VARNOK_BIG_DIR");
        return;
    }
    StrategicMap* map = StartBigCampaign();
    if (!map) {
        state.SkipWithError("the big campaign does not start");
        return;
    }
    SetScreenMode(kScreenModeStrategic);
    StrategicScreen* screen = GetStrategicScreen();
    if (screen == nullptr || !screen->IsEntered()) {
        state.SkipWithError("the strategic screen did not open");
        return;
    }
    // The first group of the local side selected, its roster in the open bottom drawer.
    int bg = -1;
    for (const MapViewItem& i : screen->View().icons)
        if (i.movable) {
            bg = i.value;
            break;
        }
    if (bg != -1) screen->SelectBG(bg, true);
    if (!screen->DrawerOpen(kStratBottomDrawer)) screen->OnCommand(kStratBottomButton, 0);
    for (auto _ : state) {
        RenderSetTarget(nullptr);
        PaintScreenMode();
        uint32_t probe;
        RenderReadPixels(nullptr, 0, 0, 1, 1, &probe, 4);  // make the renderer finish
    }
    state.counters["icons"] = static_cast<double>(screen->View().icons.size());
    state.counters["selectedBG"] = screen->SelectedBG();
    SetScreenMode(0);
}
BENCHMARK(BM_PaintStrategicFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
