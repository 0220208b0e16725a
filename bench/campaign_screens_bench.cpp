// Benchmarks of the campaign screens:
//   - the map screen's overview of a 120 x 120 map fitted into its 944 x 594
//     frame: the plan (40 x 40 cells, half of them held by the other side,
//     the rest neutral, 16 victory locations) and its composition onto the
//     picture's pixels, the part of MakeOverviewPicture after the map's
//     files are read;
//   - the battle-group screen's list: 400 rows scrolled by the wheel;
// and, headless with the software renderer (SDL's dummy video driver, a
// 1024 x 768 window) on the game folder VARNOK_BENCH_GAME names:
//   - MakeOverviewPicture of the folder's 120 x 120 map (files read, picture
//     stretched, shaded and marked), built and disposed;
//   - one painted frame of the battle-group screen on the folder's first
//     single battle (its slots and list rows as the demo gives them, counted);
//   - one painted frame of the debriefing's campaign view with a tile for
//     each of the campaign's maps (the big campaign: 64), entered from the
//     strategic screen;
//   - the editor's arrange step and one painted frame with every BG-table
//     row placed at the start turn (the big campaign: 64).
// The last two want the big campaign; its bank gets 64 tile sets at 46..109
// written for the run (campaign_tool bigdata copies the demo bank, which has
// tiles for three maps only).
//   campaign_tool bigdata build-rel/game /tmp/big
//   VARNOK_BENCH_GAME=build-rel/game bench/campaign_screens_bench --benchmark_filter='Overview|BattleGroup'
//   VARNOK_BENCH_GAME=/tmp/big bench/campaign_screens_bench --benchmark_filter='Debrief|Editor'
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tools/common/ToolSetup.h"
#include "app/CampaignScreens.h"
#include "battle/map/ControlCells.h"
#include "battle/map/BattleSetupData.h"
#include "state/BattleGroupTables.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/CampaignRules.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/BattleGroupModel.h"
#include "strategic/screens/BattleGroupScreen.h"
#include "strategic/screens/DebriefScreen.h"
#include "strategic/screens/EditorScreen.h"
#include "strategic/screens/MapOverview.h"
#include "strategic/screens/MapScreen.h"
#include "strategic/screens/StrategicScreen.h"
#include "core/Settings.h"
#include "frontend/ChatWindow.h"
#include "frontend/FrontEndHooks.h"
#include "frontend/GameSetup.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "platform/render.h"
#include "rules/GameRandom.h"
#include "ui/GadgetBank.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"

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

// --- the screens on a game folder ------------------------------------------------------------

std::string GameDir() {
    const char* dir = std::getenv("VARNOK_BENCH_GAME");
    return dir != nullptr ? dir : "game";
}

// A copy of the folder's screen bank with tile sets 46..109 made for 64
// maps (five 80 x 70 frames each, an opaque oval on clear): every other set
// as the folder has it.
std::string WriteBankWithTiles() {
    const std::string source = "Graphics/ScrnGadg.gdg";
    FILE* in = std::fopen(source.c_str(), "rb");
    if (in == nullptr) return "";
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(in);
    GadgetBankView bank;
    if (!OpenGadgetBankView(bytes.data(), bytes.size(), &bank)) return "";
    auto u32 = [](std::vector<uint8_t>& out, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    const uint32_t first = 46, last = 46 + 63;
    uint32_t sets = bank.setCount > last + 1 ? bank.setCount : last + 1;
    std::vector<uint8_t> out(12 + 44 * static_cast<size_t>(sets), 0);
    std::copy(bytes.begin(), bytes.begin() + 12, out.begin());
    u32(out, 8, sets);
    for (uint32_t s = 0; s < sets; ++s) {
        const bool tile = s >= first && s <= last;
        uint32_t frames = 0;
        if (!tile && !GadgetBankSetFrames(bank, s, &frames)) frames = 0;
        if (tile) frames = 5;
        if (s < bank.setCount) std::copy(bytes.begin() + 12 + 44 * s, bytes.begin() + 12 + 44 * s + 36, out.begin() + 12 + 44 * s);
        const size_t table = out.size();
        out.resize(table + 16 * static_cast<size_t>(frames));
        u32(out, 12 + 44 * s + 36, frames);
        u32(out, 12 + 44 * s + 40, static_cast<uint32_t>(table));
        for (uint32_t f = 0; f < frames; ++f) {
            uint32_t w = 80, h = 70, size = w * h * 4;
            const size_t pixels = out.size();
            if (tile) {
                out.resize(pixels + size, 0);
                for (uint32_t y = 0; y < h; ++y)
                    for (uint32_t x = 0; x < w; ++x) {
                        const int dx = int(x) - int(w) / 2, dy = int(y) - int(h) / 2;
                        if (dx * dx * 49 + dy * dy * 64 < 35 * 35 * 64) u32(out, pixels + (size_t(y) * w + x) * 4, 0xFF708060u);
                    }
            } else {
                GadgetFrameInfo info;
                if (!GadgetBankFrame(bank, s, f, &info) || info.pixels == nullptr) {
                    w = h = size = 0;
                } else {
                    w = info.width;
                    h = info.height;
                    size = info.byteSize;
                    out.insert(out.end(), info.pixels, info.pixels + size);
                }
            }
            u32(out, table + 16 * f, w);
            u32(out, table + 16 * f + 4, h);
            u32(out, table + 16 * f + 8, size);
            u32(out, table + 16 * f + 12, static_cast<uint32_t>(pixels));
        }
    }
    const std::string path = (std::filesystem::temp_directory_path() / "campaign_screens_bench.gdg").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return "";
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok ? path : "";
}

// The folder's game data and screens with the software renderer. With more
// than three maps (the big campaign) the bank with 64 tile sets is loaded.
bool OpenScreens() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    ready = 0;
    if (!SetUpToolGame(std::filesystem::absolute(GameDir()).string(), "campaign_screens_bench")) return false;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
    const std::filesystem::path settings = std::filesystem::temp_directory_path() / "campaign_screens_bench_settings";
    std::filesystem::create_directories(settings);
    CheckRegistryKeyIn(settings.string());
    SetSetting(kSetWindowed, 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    if (window == nullptr || !InitDirect3D(window)) return false;
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
    LoadPaletteFromBytes(palette);
    if (gMaps.count > 3) {
        const std::string bank = WriteBankWithTiles();
        if (bank.empty() || !LoadGadgetBankFile(bank.c_str(), 0)) return false;
    } else if (!LoadGadgetBank(0)) {
        return false;
    }
    if (!OpenImageArchiveFile("Graphics/QVImages.pix")) return false;
    CreateStatusBanner();
    InitScreenManager();
    ScreenPort();
    InstallFrontEndUiHooks();
    CreateGameSetup()->InitFromSettings();
    InitChatWindow();
    RegisterStrategicScreen();
    RegisterCampaignScreens(500);
    ready = 1;
    return true;
}

void PaintOneFrame() {
    RenderSetTarget(nullptr);
    PaintScreenMode();
    uint32_t probe;
    RenderReadPixels(nullptr, 0, 0, 1, 1, &probe, 4);  // make the renderer finish
}

// The first map of the folder whose battle data is 120 x 120 tiles, -1 none.
int LargeMap() {
    for (int m = 0; m < gMaps.count; ++m) {
        BattleMapInfo info;
        if (ReadBattleMapInfo(nullptr, &info, m) && info.header.width == 120 && info.header.height == 120) return m;
    }
    return -1;
}

void BM_MakeOverviewPicture(benchmark::State& state) {
    if (!OpenScreens()) {
        state.SkipWithError("no game folder: set VARNOK_BENCH_GAME to the built game");
        return;
    }
    const int map = LargeMap();
    if (map < 0) {
        state.SkipWithError("the folder has no 120 x 120 map");
        return;
    }
    const Rect frame{42, 76, 42 + 944, 76 + 594};
    int width = 0, height = 0;
    for (auto _ : state) {
        GraphicsPort* port = MakeOverviewPicture(frame, map, false, true, true);
        if (port == nullptr) {
            state.SkipWithError("no overview picture");
            return;
        }
        width = RectWidth(port->portRect);
        height = RectHeight(port->portRect);
        DisposePort(port);
    }
    state.counters["map"] = map;
    state.counters["width"] = width;
    state.counters["height"] = height;
}
BENCHMARK(BM_MakeOverviewPicture)->Unit(benchmark::kMillisecond);

void BM_PaintBattleGroupFrame(benchmark::State& state) {
    if (!OpenScreens()) {
        state.SkipWithError("no game folder: set VARNOK_BENCH_GAME to the built game");
        return;
    }
    SetRandomSeed(1945);
    GameParams params = DefaultSetupParams(1);
    if (StartNewGameIntoHolder("Data/Battles/Village Skirmish", 1, &params) != 1 || GetStrategicMap() == nullptr) {
        state.SkipWithError("the demo single battle does not start");
        return;
    }
    GetStrategicMap()->NewCampaign(GameStateHolder::Current());
    GetGameSetup()->gameKind = 1;
    SetScreenMode(kBattleGroupMode);
    BattleGroupScreen* screen = GetBattleGroupScreen();
    if (screen == nullptr || screen->Model().Shown() == nullptr) {
        state.SkipWithError("the battle-group screen did not open");
        return;
    }
    for (auto _ : state) PaintOneFrame();
    const BattleGroupModel& m = screen->Model();
    int filled = 0;
    for (int s = 0; s < kBGSlots; ++s) filled += m.slotFilled[s] ? 1 : 0;
    state.counters["filledSlots"] = filled;
    state.counters["listRows"] = m.RowCount();
    SetScreenMode(0);
    GameStateHolder::Free();
}
BENCHMARK(BM_PaintBattleGroupFrame)->Unit(benchmark::kMillisecond);

// The folder's campaign started at its first turn, as the strategic screen's benchmark starts it.
bool StartCampaign() {
    SetRandomSeed(7);
    GameParams params = DefaultSetupParams(3);
    const char* file = gMaps.count > 3 ? "Data/Campaign/Big Campaign" : "Data/Campaign/Hollow Crossing";
    if (StartNewGameIntoHolder(file, 3, &params) != 1) return false;
    StrategicMap* map = GetStrategicMap();
    if (map == nullptr || !map->NewCampaign(GameStateHolder::Current())) return false;
    map->BeginTurn();
    GetGameSetup()->gameKind = 3;
    return true;
}

void BM_PaintDebriefCampaignFrame(benchmark::State& state) {
    if (!OpenScreens() || !StartCampaign()) {
        state.SkipWithError("no campaign: set VARNOK_BENCH_GAME to the big campaign of campaign_tool bigdata");
        return;
    }
    SetScreenMode(kScreenModeStrategic);
    SetScreenMode(kDebriefFromSetupMode);
    DebriefScreen* screen = GetDebriefScreen();
    if (screen == nullptr || !screen->IsEntered() || screen->View() != 1) {
        state.SkipWithError("the debriefing's campaign view did not open");
        return;
    }
    for (auto _ : state) PaintOneFrame();
    int tiles = 0;
    for (int m = 0; m < kDebriefMapTiles; ++m) tiles += screen->MapOwner(m) >= 0 ? 1 : 0;
    state.counters["tiles"] = tiles;
    SetScreenMode(0);
    GameStateHolder::Free();
}
BENCHMARK(BM_PaintDebriefCampaignFrame)->Unit(benchmark::kMillisecond);

void BM_EditorArrangeAndFrame(benchmark::State& state) {
    if (!OpenScreens()) {
        state.SkipWithError("no game folder: set VARNOK_BENCH_GAME to the big campaign of campaign_tool bigdata");
        return;
    }
    SetScreenMode(kEditorMode);
    auto* screen = static_cast<EditorScreen*>(GetCurrentScreen());
    if (screen == nullptr || GetScreenMode() != kEditorMode) {
        state.SkipWithError("the editor did not open");
        return;
    }
    // Every row on the first map with a free slot of its side, at the start turn.
    EditorModel& m = screen->Model();
    int placed = 0;
    for (int bg = 0; bg < EditorModel::BGCount(); ++bg)
        for (int map = 0; map < EditorModel::MapCount(); ++map)
            if (m.Place(map, m.Record().startTurn, bg, true)) {
                ++placed;
                break;
            }
    for (auto _ : state) {
        screen->Arrange();
        PaintOneFrame();
    }
    int shown = 0;
    for (int bg = 0; bg < kEditorBGRows; ++bg) shown += screen->IconShown(bg) ? 1 : 0;
    state.counters["placed"] = placed;
    state.counters["shownIcons"] = shown;
    SetScreenMode(0);
}
BENCHMARK(BM_EditorArrangeAndFrame)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
