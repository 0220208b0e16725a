// Drawing throughput on the software renderer under the dummy video driver:
// rotated, scaled and modulated 32 x 32 sprites into a 1024 x 768 target,
// text lines, and sprite-set frame decoding.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "../tools/writers/DrawingFormats.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/Drawing.h"
#include "core/Settings.h"
#include "gfx/SpriteSet.h"
#include "gfx/Surfaces.h"
#include "platform/render.h"

namespace {
// Five timings cover the drawing path from packed sprite rows to pixels on the target. Three draw
// through the window that is opened on first use: transformed sprites, text and keyed merges. The
// other two decode sprite sets that are written and parsed in memory, so they need no window, only
// the colour expansion tables, which they build first. The sprite and merge loops end each pass by
// reading one pixel back, which brings the queued rendering into the measured time.
SDL_Window* gWindow = nullptr;

// Both driver variables give way to values already in the environment, so another renderer can be
// measured from the shell. Settings go to a temporary folder, and the windowed setting is stored
// before the device is started.
void Open() {
    if (gWindow != nullptr) return;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    const auto folder = std::filesystem::temp_directory_path() / "varnok-bench-drawing";
    std::filesystem::create_directories(folder);
    CheckRegistryKeyIn(folder.string());
    SetSetting(kSetWindowed, 1);
    gWindow = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    InitDirect3D(gWindow);
}

void BM_RotatedSprites(benchmark::State& state) {
    Open();
    std::vector<uint32_t> px(32 * 32);
    // The unsigned product wraps at 32 bits and the shift keeps its upper 24 bits as colour under
    // a full alpha byte. Pixel 1 becomes 0xFF9E3779, so neighbouring pixels differ strongly.
    for (int i = 0; i < 32 * 32; ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    D3DTexture* t = CreateTextureFromPixels(32, 32, kFmtA8R8G8B8, px.data(), false, 0);
    const Vec2f centre{16, 16};
    int i = 0;
    for (auto _ : state) {
        // The counter i runs on across passes, so positions and angles keep changing. Sprite 27
        // lands at x = 999 % 990 = 9 and y = 1431 % 740 = 691. The angle goes from 0 to 6.27, just
        // short of a full turn in radians.
        for (int k = 0; k < 1000; ++k, ++i)
            DrawTextureTransformed(nullptr, t, (i * 37) % 990, (i * 53) % 740, nullptr, &centre, 1.25f, 0.8f,
                                   0.01f * (i % 628), 0xC0FFE0C0, true);
        uint32_t probe;
        RenderReadPixels(nullptr, 0, 0, 1, 1, &probe, 4);  // make the renderer finish
    }
    state.SetItemsProcessed(state.iterations() * 1000);  // sprites
    ReleaseTexture(t);
}
BENCHMARK(BM_RotatedSprites)->Unit(benchmark::kMillisecond);

void BM_TextLine(benchmark::State& state) {
    Open();
    const char* lines[] = {"Company B holds the crossroads", "Sherman knocked out at the bridge",
                           "Reinforcements arrive in 3 turns", "Morale: steady"};
    int i = 0;
    for (auto _ : state) {
        // Lines step down 30 rows, 20 pixels apart, from top 10 to top 590, then start again. Text
        // and flag change together: the first and third strings get 0, the second and fourth get
        // 1.
        DrawFontText(Rect{10, 10 + (i % 30) * 20, 600, 30 + (i % 30) * 20}, 0xFFFFFFFF, lines[i % 4], -1, 12, i & 1,
                     nullptr, false, 0);
        ++i;
    }
}
BENCHMARK(BM_TextLine)->Unit(benchmark::kMicrosecond);

void BM_SpriteFrameDecode(benchmark::State& state) {
    using namespace drawing_formats;
    BuildColorExpansionTables();
    SpriteFrame f;
    f.width = 48;
    f.hotX = 24;
    f.hotY = 24;
    for (int y = 0; y < 48; ++y) {
        // The factor gives four values in turn, 0, 0x2108, 0x4210 and 0x6318, all within 16 bits,
        // so adjacent rows differ in colour.
        std::vector<uint16_t> lit(20, static_cast<uint16_t>(0x2108 * (y % 4)));
        f.rows.push_back({Run{0x00, {}, static_cast<uint8_t>(y % 8)}, Run{0xFF, lit, 0}, Run{0xC1, lit, 0},
                          Run{0xF5, {}, 4}});
    }
    SpriteSetSlot slot;
    // The frame is written to the file format and parsed back, so the decoder works on packed
    // bytes and takes the height from the parsed header.
    ParseSpriteSet(&slot, WriteSpriteSet(2, {f}, {}, {}), 2);
    std::vector<uint32_t> out(48 * 48);
    for (auto _ : state) {
        // The row pitch is in bytes: 48 pixels of 4 bytes make 192.
        DecodeRleFrame(slot.headers[0].height, slot.headers[0].width, slot.FrameBytes(0), slot.frameDataSize[0],
                       out.data(), 4 * 48, 0);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SpriteFrameDecode)->Unit(benchmark::kMicrosecond);
// A 48 x 48 frame merged with a 32 x 32 one through the key, as the battle
// view draws merged frames: the union texture made, filled, drawn and queued.
void BM_MergedFrames(benchmark::State& state) {
    Open();
    std::vector<uint32_t> a(48 * 48), b(32 * 32);
    // Every seventh pixel, starting with the first, has alpha 0 but keeps its colour bits; the
    // others are opaque.
    for (int i = 0; i < 48 * 48; ++i) a[i] = (i % 7 == 0 ? 0x00000000u : 0xFF000000u) | (i * 2654435761u >> 8);
    // The product passes 24 bits for the later pixels, but the alpha byte stays 0xFF because it is
    // combined by OR.
    for (int i = 0; i < 32 * 32; ++i) b[i] = 0xFF000000u | (i * 40503u);
    D3DTexture* t1 = CreateTextureFromPixels(48, 48, kFmtA8R8G8B8, a.data(), false, 0);
    D3DTexture* t2 = CreateTextureFromPixels(32, 32, kFmtA8R8G8B8, b.data(), false, 0);
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k, ++i) {
            // The second frame is offset by 20 and 10, so it spans x + 20 to x + 52 and y + 10 to
            // y + 42. Together with the 48 x 48 frame the union is 52 x 48.
            const int x = (i * 37) % 900, y = (i * 53) % 700;
            MergeTexturesKeyed(t1, x, y, nullptr, nullptr, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF, t2, x + 20, y + 10, 0xFFFFFFFF,
                               0);
        }
        // Emptying the queue once per pass keeps the textures of 100 merges from piling up over
        // the run and counts their release in the time.
        ReleaseDeferredTextures();
        uint32_t probe;
        RenderReadPixels(nullptr, 0, 0, 1, 1, &probe, 4);
    }
    state.SetItemsProcessed(state.iterations() * 100);  // merged draws
    ReleaseTexture(t1);
    ReleaseTexture(t2);
}
BENCHMARK(BM_MergedFrames)->Unit(benchmark::kMillisecond);

// The pixels of a 64 x 64 terrain frame for its texture (the texture set's callback).
void BM_SpriteFramePixels(benchmark::State& state) {
    using namespace drawing_formats;
    BuildColorExpansionTables();
    SpriteFrame f;
    f.width = 64;
    for (int y = 0; y < 64; ++y) {
        std::vector<uint16_t> lit(40, static_cast<uint16_t>(0x2108 * (y % 4)));
        f.rows.push_back({Run{0x00, {}, static_cast<uint8_t>(y % 8)}, Run{0xFF, lit, 0}, Run{0xF5, {}, 6}});
    }
    // The timed call finds its frame by slot number, so the set has to sit in the shared bank and
    // not in a local slot.
    SpriteSetSlot& slot = GetSpriteBank().slots[3];
    ParseSpriteSet(&slot, WriteSpriteSet(2, {f}, {}, {}), 2);
    for (auto _ : state) {
        int w = 0, h = 0;
        const void* px = nullptr;
        SpriteFramePixels(3, 0, &w, &h, &px);
        benchmark::DoNotOptimize(px);
    }
    // The bank outlives this function, so the borrowed slot is emptied once timing ends.
    FreeSpriteBankSlot(&GetSpriteBank(), 3);
}
BENCHMARK(BM_SpriteFramePixels)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
