// Benchmarks of the battle view on the software renderer under the dummy
// video driver, a 1024 x 768 back buffer:
//   VARNOK_GAME_DIR=<build>/game <build>/bench/view_bench
// Each part of the view adds its benchmarks in a section of its own below;
// ViewBench::OpenDevice and ViewBench::GameDir are shared.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/view/ViewState.h"
#include "core/Settings.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/DrawRecorder.h"
#include "platform/render.h"

namespace ViewBench {

// The game folder of the data kit (VARNOK_GAME_DIR, else "game").
inline std::string GameDir() {
    const char* dir = std::getenv("VARNOK_GAME_DIR");
    return dir != nullptr ? dir : "game";
}

// A hidden 1024 x 768 window with the drawing device and a grey colour
// table, made once.
inline void OpenDevice() {
    static SDL_Window* window = nullptr;
    if (window != nullptr) return;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    const auto folder = std::filesystem::temp_directory_path() / "varnok-bench-view";
    std::filesystem::create_directories(folder);
    CheckRegistryKeyIn(folder.string());
    SetSetting(kSetWindowed, 1);
    window = SDL_CreateWindow("view bench", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    InitDirect3D(window);
    uint8_t grey[768];
    for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = static_cast<uint8_t>(i);
    LoadPaletteFromBytes(grey);
}

// Makes the renderer finish what it was given.
inline void Finish() {
    uint32_t probe = 0;
    RenderReadPixels(nullptr, 0, 0, 1, 1, &probe, 4);
}

}  // namespace ViewBench

namespace {

// --- view state and helpers ------------------------------------------------------------------

// The sight-line preview with both break points (three segments, width 4):
// 1000 previews per iteration.
void BM_SightLinePreview(benchmark::State& state) {
    ViewBench::OpenDevice();
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k, ++i) {
            const ViewPoint a{(i * 37) % 1000, (i * 53) % 700};
            const ViewPoint p1{(i * 91) % 1000 + 10, (i * 17) % 700 + 30};
            DrawSightLine(a, p1, ViewPoint{(a.x + p1.x) / 3, (a.y + p1.y) / 3},
                          ViewPoint{2 * (a.x + p1.x) / 3, 2 * (a.y + p1.y) / 3}, 5);
        }
        ViewBench::Finish();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SightLinePreview)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
