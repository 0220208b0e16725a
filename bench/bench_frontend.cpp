// The front end on the demo game folder ("game" beside the benchmark, as the
// data kit builds it) with a private documents folder: one painted frame of the
// game setup screen (17 list rows, every gadget, the chat strip and the
// loading banner) on the software renderer, and reading the six file lists
// over 200 generated scenario and save files.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/LoadGameData.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "frontend/ChatWindow.h"
#include "frontend/CommandScreen.h"
#include "frontend/FileLists.h"
#include "frontend/FrontEndHooks.h"
#include "frontend/GameSetup.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/ResourceArchive.h"
#include "platform/msgbox.h"
#include "platform/render.h"
#include "ui/GadgetBank.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"

namespace fs = std::filesystem;

namespace {
// Two timings run on a front end that is started once per process in a private temporary folder.
// The start-up changes into the game folder and records where user scenarios and saved games live.
// Each benchmark then fills those two folders with copies of demo files. One rebuilds the file
// lists from them, and the other paints the setup screen with chat and banner on show.
bool gReady = false;
// Both paths end in a slash, so file names can be appended directly. They stay empty until the
// start-up has succeeded.
std::string gUserScenarios, gSavedGames;

std::string FolderOf(GameFolder folder) {
    std::string path;
    GetDirectoryRefPath(&path, GetGameFolderRef(folder));
    return path + "/";
}

// The attempt is marked before any work, so a failed start is not repeated on half-built state:
// later calls just return the stored false. The ready flag is set last, after every step that can
// fail.
bool Open() {
    static bool tried = false;
    if (tried) return gReady;
    tried = true;
    // Made absolute while the working directory is still the starting one; the change of directory
    // below would alter what "game" means.
    const fs::path game = fs::absolute("game");
    // The process id keeps runs at the same time from sharing settings and documents.
    const fs::path root = fs::temp_directory_path() / ("varnok-bench-frontend-" + std::to_string(getpid()));
    fs::create_directories(root / "settings");
    setenv("VARNOK_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // Message boxes are answered with OK at once, since nobody is there to close them.
    SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
    std::string error;
    if (!LoadResourceFile((game / kResourceFileName).string(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    // From here on relative paths such as "Graphics/QVImages.pix" and "DemoSaves/River Crossing"
    // resolve inside the game folder.
    if (chdir(game.c_str()) != 0) return false;
    CheckRegistryKeyIn((root / "settings").string());
    SetSetting(kSetWindowed, 1);
    InitDirectorySlots();
    InitGameFolders();
    if (LoadGameData() != 1) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    if (window == nullptr || !InitDirect3D(window)) return false;
    uint8_t palette[768];
    // 768 bytes are 256 colours of three components. The cast wraps the product at 256, so entry
    // 37 is 259 - 256 = 3.
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
    LoadPaletteFromBytes(palette);
    if (!LoadGadgetBank(0) || !OpenImageArchiveFile("Graphics/QVImages.pix")) return false;
    CreateStatusBanner();
    InitScreenManager();
    ScreenPort();
    InstallFrontEndUiHooks();
    CreateGameSetup()->InitFromSettings();
    InitChatWindow();
    CreateStrategicMap();
    RegisterCommandScreen();
    gUserScenarios = FolderOf(kGameFolderUserScenarios);
    gSavedGames = FolderOf(kGameFolderSavedGames);
    gReady = true;
    return true;
}

// n copies of the demo user scenario and n of the demo operation's save.
void Generate(int n) {
    // Both benchmarks ask for 100 of each in the same process and produce the same names,
    // "Scenario 000.scn" to "Scenario 099.scn". Without the overwrite option the second round of
    // copies would throw.
    for (int i = 0; i < n; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Scenario %03d.scn", i);
        fs::copy_file("DemoUserScenarios/Hill Patrol", gUserScenarios + name, fs::copy_options::overwrite_existing);
        std::snprintf(name, sizeof name, "Save %03d.sav", i);
        fs::copy_file("DemoSaves/River Crossing", gSavedGames + name, fs::copy_options::overwrite_existing);
    }
}

void BM_BuildGameFileLists(benchmark::State& state) {
    if (!Open()) {
        state.SkipWithError("no game folder");
        return;
    }
    Generate(100);
    for (auto _ : state) {
        BuildGameFileLists();
        benchmark::DoNotOptimize(GetGameFileList(4)->Count());
    }
    // The counts are read before the lists are freed on the next line.
    state.counters["files"] = GetGameFileList(3)->Count() + GetGameFileList(4)->Count();
    FreeGameFileLists();
}
BENCHMARK(BM_BuildGameFileLists)->Unit(benchmark::kMillisecond);

void BM_SetupScreenFrame(benchmark::State& state) {
    if (!Open()) {
        state.SkipWithError("no game folder");
        return;
    }
    Generate(100);
    SetScreenMode(kScreenModeGameSetup);
    // The cast is unchecked and relies on the start-up having registered a CommandScreen for this
    // mode.
    auto* screen = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
    screen->SelectListKind(3);
    // Chat and banner are set up before timing, so the loop pays for drawing them and not for
    // adding them.
    for (int i = 0; i < 120; ++i) AddChatLine("A line of chat from the other player", 249);
    ShowStatusBanner(GetStringRef(kLoadingBannerString));
    for (auto _ : state) {
        RenderSetTarget(nullptr);
        PaintScreenMode();
        DrawChatWindow();
        uint32_t probe;
        RenderReadPixels(nullptr, 0, 0, 1, 1, &probe, 4);  // make the renderer finish
    }
    // The banner and screen mode are shared state, so both are put back for whatever runs next in
    // the process.
    HideStatusBanner();
    SetScreenMode(0);
}
BENCHMARK(BM_SetupScreenFrame)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
