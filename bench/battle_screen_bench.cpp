// Benchmarks of the battle screen on the software renderer under the dummy
// video driver, a 1024 x 768 back buffer, the demo battle (River Crossing on
// the Mixed map, seed 1944):
//   VARNOK_GAME_DIR=<build>/game <build>/bench/battle_screen_bench
// Each part of the battle screen adds its benchmarks in a section of its own
// below, above BENCHMARK_MAIN; screenbench::OpenDevice, Finish and Demo are
// shared.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PlacedDemoBattle.h"  // bench/support, beside this file
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/Hud.h"
#include "battle/view/InsetMap.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Roster.h"
#include "battle/view/SoldierMonitor.h"
#include "battle/view/ViewState.h"
#include "core/Settings.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "platform/render.h"
#include "ui/GadgetBank.h"

namespace screenbench {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The device on a hidden 1024 x 768 window, once a process.
inline void OpenDevice() {
    static SDL_Window* window = nullptr;
    if (window != nullptr) return;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    const auto folder = std::filesystem::temp_directory_path() / "varnok-bench-screen";
    std::filesystem::create_directories(folder);
    CheckRegistryKeyIn(folder.string());
    SetSetting(kSetWindowed, 1);
    window = SDL_CreateWindow("battle screen bench", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_HIDDEN);
    InitDirect3D(window);
}

// The renderer finishes what was queued.
inline void Finish() {
    uint32_t probe = 0;
    RenderReadPixels(nullptr, 0, 0, 1, 1, &probe, 4);
    benchmark::DoNotOptimize(probe);
}

// The placed demo battle with the game's tables, once a process.
inline benchdemo::PlacedDemoBattle& Demo() {
    static benchdemo::PlacedDemoBattle* demo = benchdemo::BuildPlacedDemoBattle("battle_screen_bench", true);
    return *demo;
}

}  // namespace screenbench

// --- the panels alone ----------------------------------------------------------------------
// The HUD bar with its info panel, the roster's 21 rows, the soldier monitor
// of the largest own team, the inset map, then the full overview opened with
// the markers of the first 21 teams of each side (every team shown).
namespace {

struct PanelsScene {
    bool ok = false;
    int markers = 0;
    int monitorRows = 0;
};

PanelsScene& Panels() {
    static PanelsScene scene;
    static bool made = false;
    if (made) return scene;
    made = true;
    screenbench::OpenDevice();
    benchdemo::PlacedDemoBattle& demo = screenbench::Demo();
    if (!demo.ok) return scene;
    if (!LoadGadgetBankFile("Graphics/GameGadg.gdg", 1) || !OpenImageArchiveFile("Graphics/QVImages.pix")) return scene;
    if (!IsPaletteLoaded()) LoadPalette();
    BattleUnits& units = demo.units;
    // Every side fills its 21 marker slots with copies of its placed teams
    // (before anything holds a pointer into the tables); the shared demo's
    // list of placed teams is made again over the tables as they now stand.
    for (int side = 0; side < 2; ++side) {
        SideUnits& s = units.sides[side];
        const std::vector<BattleTeam*>& placed = demo.placed[side];
        if (placed.empty()) continue;
        std::vector<BattleTeam> copies;
        for (const BattleTeam* t : placed) copies.push_back(*t);
        if (s.teams.size() < 21) s.teams.resize(21);
        for (size_t i = 0, next = 0; i < 21; ++i) {
            if (s.teams[i].status == kTeamInPlay) continue;
            s.teams[i] = copies[next++ % copies.size()];
            s.teams[i].id = static_cast<int16_t>(i);
        }
        if (s.teamsInUse < 21) s.teamsInUse = 21;
        demo.placed[side].clear();
        for (BattleTeam& t : s.teams)
            if (t.status == kTeamInPlay) demo.placed[side].push_back(&t);
    }
    units.battle.localSide = 0;
    units.battle.battlePhase = true;
    units.battle.seeEnemy[0] = units.battle.seeEnemy[1] = true;
    units.battle.fullInfo[0] = true;
    CreateScreenPort(Rect{0, 0, screenbench::kScreenWidth, screenbench::kScreenHeight});
    const BattleMap& map = CurrentBattleMap();
    ResetViewState();
    SetViewMapSize(map.width * 64, map.height * 64);
    InitBattleView();
    SetSetting(kSetInsetMap, 1);
    SetSetting(kSetExpanded, 1);
    InitBattlePanels();
    MakeInsetMap();
    MakeOverviewPanel();
    BuildHudButtons();
    SetRosterExpanded(true);
    BuildRosterRows();
    // The monitor shows the own team with the most members.
    BattleTeam* largest = nullptr;
    for (BattleTeam& t : units.sides[0].teams)
        if (t.status == kTeamInPlay && (largest == nullptr || t.memberCount > largest->memberCount)) largest = &t;
    SelectTeam(largest);
    SetSetting(kSetSoldierMon, 1);
    LayoutSoldierMonitor();
    scene.monitorRows = largest != nullptr ? largest->memberCount : 0;
    SetFullOverviewOpen(true);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kOverviewMarkersPerSide; ++i) scene.markers += TheOverviewPanel()->Marker(side, i).shown;
    SetFullOverviewOpen(false);
    scene.ok = TheInsetMap() != nullptr && TheOverviewPanel() != nullptr;
    return scene;
}

void BM_PanelsAlone(benchmark::State& state) {
    PanelsScene& scene = Panels();
    if (!scene.ok) {
        state.SkipWithError("panels not made: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    for (auto _ : state) {
        DrawHud(true, true);
        DrawRosterRows();
        DrawSoldierMonitor(true);
        TheInsetMap()->Draw(true);
        SetFullOverviewOpen(true);
        TheOverviewPanel()->Draw(true);
        SetFullOverviewOpen(false);
        screenbench::Finish();
    }
    state.counters["overview markers"] = scene.markers;
    state.counters["monitor team members"] = scene.monitorRows;
}
BENCHMARK(BM_PanelsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
