// Benchmarks of the battle screen on the software renderer under the dummy
// video driver, a 1024 x 768 back buffer, the demo battle (River Crossing on
// the Mixed map, seed 1944):
//   VARNOK_GAME_DIR=<build>/game <build>/bench/battle_screen_bench
// Each part of the battle screen adds its benchmarks in a section of its own
// below, above BENCHMARK_MAIN; screenbench::OpenDevice, Finish and Demo are
// shared.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PlacedDemoBattle.h"  // bench/support, beside this file
#include "../tools/battle_tool/SyntheticForces.h"
#include "battle/map/LightSourceList.h"
#include "battle/units/TeamPlacement.h"
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/MapPictures.h"
#include "battle/view/Roofs.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/Hud.h"
#include "battle/view/InsetMap.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "gfx/SpriteSet.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/Roster.h"
#include "battle/view/SoldierMonitor.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "core/Settings.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "platform/render.h"
#include "platform/window.h"
#include "rules/GameRandom.h"
#include "ui/GadgetBank.h"

namespace screenbench {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The device's size: VARNOK_BENCH_SCREEN=WxH, else 1024 x 768.
inline void ScreenSize(int* w, int* h) {
    *w = kScreenWidth;
    *h = kScreenHeight;
    if (const char* given = std::getenv("VARNOK_BENCH_SCREEN")) {
        int a = 0, b = 0;
        if (std::sscanf(given, "%dx%d", &a, &b) == 2 && a >= 640 && a <= 4096 && b >= 480 && b <= 4096) {
            *w = a;
            *h = b;
        }
    }
}
inline int ScreenWidth() {
    int w = 0, h = 0;
    ScreenSize(&w, &h);
    return w;
}
inline int ScreenHeight() {
    int w = 0, h = 0;
    ScreenSize(&w, &h);
    return h;
}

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
    window = SDL_CreateWindow("battle screen bench", 0, 0, ScreenWidth(), ScreenHeight(), SDL_WINDOW_HIDDEN);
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
    SetSetting(kSetSoldierMon, 1);
    InitSoldierMonitor();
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

// Each panel of the set above alone: 0 the HUD bar with the info panel, 1 the
// roster, 2 the soldier monitor, 3 the inset map, 4 the open overview.
void BM_OnePanel(benchmark::State& state) {
    if (!Panels().ok) {
        state.SkipWithError("panels not made: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    const int part = static_cast<int>(state.range(0));
    for (auto _ : state) {
        switch (part) {
            case 0: DrawHud(true, true); break;
            case 1: DrawRosterRows(); break;
            case 2: DrawSoldierMonitor(true); break;
            case 3: TheInsetMap()->Draw(true); break;
            default:
                SetFullOverviewOpen(true);
                TheOverviewPanel()->Draw(true);
                SetFullOverviewOpen(false);
                break;
        }
        screenbench::Finish();
    }
}
BENCHMARK(BM_OnePanel)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

// --- the whole painted frame ------------------------------------------------------------------
// DrawBattleScreen over the placed demo battle as the game loads it for the
// view: the map's picture, roofs, decorations, a sprite for every soldier and
// vehicle, the effect manager with live effects, the panels, the view over
// the middle of both sides' teams, every team shown. By day and by night
// (weather 6). The screen's size is the device's: VARNOK_BENCH_SCREEN=WxH
// (1024x768 unless given) before the process starts.
namespace {

struct FrameScene {
    bool ok = false;
    int soldiers = 0;
    int vehicles = 0;
    int decorations = 0;
    int effects = 0;
};

FrameScene& WholeFrame() {
    static FrameScene scene;
    static bool made = false;
    if (made) return scene;
    made = true;
    screenbench::OpenDevice();
    benchdemo::PlacedDemoBattle& demo = screenbench::Demo();
    if (!demo.ok) return scene;
    if (!IsGadgetBankLoaded() && !LoadGadgetBankFile("Graphics/GameGadg.gdg", 1)) return scene;
    OpenImageArchiveFile("Graphics/QVImages.pix");
    if (!IsPaletteLoaded()) LoadPalette();
    BattleUnits& units = demo.units;
    units.battle.localSide = 0;
    units.battle.battlePhase = true;
    units.battle.seeEnemy[0] = units.battle.seeEnemy[1] = true;
    if (GetScreenPort() == nullptr) CreateScreenPort(Rect{0, 0, screenbench::ScreenWidth(), screenbench::ScreenHeight()});
    GameRandomDrawBan ban;
    LoadBattleUnitGraphics();
    ResetViewState();
    InitBattleView();
    const std::string mapFile = CurrentBattleMap().mapName;
    LoadBattleMapPicture(mapFile);
    LoadRoofs(mapFile);
    LoadAnimationRules();
    PlaceBattleDecorations(GameStateHolder::Current());
    MakeBattleUnitSprites();
    if (std::filesystem::exists("LocalFX/Effects.azp")) StartBattleEffects();
    MakeBattleScreenPanels(false, 255, false);
    int32_t x = 0, y = 0;
    ViewTeamsCentre(-1, &x, &y);
    CentreViewOn(x, y);
    // Live effects spread over the view.
    if (EffectManager* effects = BattleEffects()) {
        const Rect shown = GetViewState().viewMap;
        for (int i = 0; i < 30; ++i)
            effects->Spawn(i % 8, shown.left + 40 + (i % 6) * 150, shown.top + 60 + (i / 6) * 120, 0, -1);
        scene.effects = 30;
    }
    for (int side = 0; side < 2; ++side) {
        for (const BattleSoldier& s : units.sides[side].soldiers) scene.soldiers += s.kind != kKindNone ? 1 : 0;
        scene.vehicles += static_cast<int>(units.sides[side].vehicles.size());
    }
    scene.decorations = DrawEntryCount();
    scene.ok = true;
    return scene;
}

void BM_WholeFrame(benchmark::State& state) {
    FrameScene& scene = WholeFrame();
    if (!scene.ok) {
        state.SkipWithError("battle not loaded for the view: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    const int weather = CurrentBattleMap().weatherCode;
    CurrentBattleMap().weatherCode = state.range(0) != 0 ? 6 : 0;
    GameRandomDrawBan ban;
    for (auto _ : state) {
        DrawBattleScreen();
        screenbench::Finish();
    }
    CurrentBattleMap().weatherCode = weather;
    state.counters["width"] = screenbench::ScreenWidth();
    state.counters["height"] = screenbench::ScreenHeight();
    state.counters["soldiers"] = scene.soldiers;
    state.counters["vehicles"] = scene.vehicles;
    state.counters["decorations"] = scene.decorations;
    state.counters["effects"] = scene.effects;
}
BENCHMARK(BM_WholeFrame)->Arg(0)->Arg(1)->ArgName("night")->Unit(benchmark::kMillisecond);

}  // namespace

// --- picking and the move preview ------------------------------------------------------------
// Over the whole frame's scene: UpdatePointedUnit with the view centred on
// the soldier sprite with the most others within 24 pixels (a crowd) and the
// pointer on his picture (the team pointed last frame answers first), or
// beside the crowd where no sprite is (every team of both sides is tried), and
// ComputeTeamMovePreview of the local side's largest team without a vehicle,
// every call a cache miss (the destination alternates between two tiles),
// with the battle AI's position search.
namespace {

struct PickScene {
    bool ok = false;
    const char* why = "battle not loaded for the view: set VARNOK_GAME_DIR to the game folder";
    int crowd = 0;
    BattleTeam* team = nullptr;
    int members = 0;
    int destinations[2] = {-1, -1};
    ViewPoint hit, miss;  // screen points on the crowd's soldier and beside it
};

void PointAt(const ViewPoint& p) {
    int px = 0, py = 0;
    PlatformCursorPos(&px, &py);
    SetCursorOffset(p.x - px, p.y - py);
}

// Finds the crowd, the pointer's two points and the team over the current
// battle units and the view's sprites as they stand; centres the view on the
// crowd.
void FindPicks(PickScene& scene) {
    // The view over the most crowded soldier sprite, the pointer on it.
    std::vector<const SpriteObject*> placed;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < SoldierCount(side); ++i)
            if (const SpriteObject* s = GetSoldierSprite(i, side)) placed.push_back(s);
    const SpriteObject* best = nullptr;
    for (const SpriteObject* a : placed) {
        int n = 0;
        for (const SpriteObject* b : placed) n += std::abs(a->x - b->x) <= 24 && std::abs(a->y - b->y) <= 24 ? 1 : 0;
        if (n > scene.crowd) {
            scene.crowd = n;
            best = a;
        }
    }
    scene.why = "no soldier sprite";
    if (best == nullptr) return;
    CentreViewOn(best->x, best->y);
    // The pixel of his picture nearest its middle.
    const SpriteSetSlot& set = GetSpriteBank().slots[best->spriteSet];
    if (best->frame >= set.rects.size()) return;
    const Rect r = set.rects[best->frame];
    const int midX = best->x + (r.left + r.right) / 2, midY = best->y + (r.top + r.bottom) / 2;
    int aimX = 0, aimY = 0, nearest = -1;
    for (int y = best->y + r.top; y < best->y + r.bottom; ++y)
        for (int x = best->x + r.left; x < best->x + r.right; ++x) {
            const int d = std::abs(x - midX) + std::abs(y - midY);
            if ((nearest < 0 || d < nearest) && SpriteHitTest(best, x, y)) {
                nearest = d;
                aimX = x;
                aimY = y;
            }
        }
    if (nearest < 0) return;
    MapToScreen(aimX, aimY, &scene.hit);
    // A point beside the crowd that no sprite covers: every team is tried.
    scene.miss = scene.hit;
    for (int dx = 16; dx < 400; dx += 8) {
        SpriteObject* none = nullptr;
        if (!PickSpriteAt(scene.hit.x + dx, scene.hit.y, &none) && FindTeamAtLabel(scene.hit.x + dx, scene.hit.y) == nullptr) {
            scene.miss.x = scene.hit.x + dx;
            break;
        }
    }
    // The largest own team on foot.
    for (int i = 0; i < TeamsInUse(0); ++i) {
        BattleTeam& t = TeamAt(0, i);
        if (!IsTeamActive(t) || TeamVehicleIndex(t) != -1 || !IsTileOnMap(t.tile)) continue;
        int n = 0;
        for (int slot = 0; slot < kMemberSlots; ++slot)
            if (const BattleSoldier* s = MemberAt(t, slot)) n += IsSoldierActive(*s) ? 1 : 0;
        if (n > scene.members) {
            scene.members = n;
            scene.team = &t;
        }
    }
    scene.why = "no team on foot";
    if (scene.team == nullptr) return;
    const int width = CurrentBattleMap().width;
    const int column = scene.team->tile % width, row = scene.team->tile / width;
    const int step = column + 4 < width ? 1 : -1;
    scene.destinations[0] = row * width + column + 3 * step;
    scene.destinations[1] = row * width + column + 4 * step;
    static UnitHookSet hooks;
    hooks.ai = &TheBattleAIUnitServices();
    InstallUnitHooks(hooks);
    CurrentBattleUnits().battle.setupPhase = false;
    scene.ok = true;
}

PickScene& Picks() {
    static PickScene scene;
    static bool made = false;
    if (made) return scene;
    made = true;
    if (WholeFrame().ok) FindPicks(scene);
    return scene;
}

void BM_UpdatePointedUnit(benchmark::State& state) {
    PickScene& scene = Picks();
    if (!scene.ok) {
        state.SkipWithError(scene.why);
        return;
    }
    PointAt(state.range(0) != 0 ? scene.miss : scene.hit);
    GameRandomDrawBan ban;
    for (auto _ : state) {
        UpdatePointedUnit();
        benchmark::DoNotOptimize(GetPointedSprite());
    }
    state.counters["crowd"] = scene.crowd;
    state.counters["pointed"] = GetPointedSprite() != nullptr ? 1 : 0;
    state.counters["soldiers"] = WholeFrame().soldiers;
}
BENCHMARK(BM_UpdatePointedUnit)->Arg(0)->Arg(1)->ArgName("miss")->Unit(benchmark::kMicrosecond);

void BM_ComputeTeamMovePreview(benchmark::State& state) {
    PickScene& scene = Picks();
    if (!scene.ok) {
        state.SkipWithError(scene.why);
        return;
    }
    GameRandomDrawBan ban;
    int turn = 0;
    for (auto _ : state) {
        ComputeTeamMovePreview(scene.team, scene.destinations[turn], 5, false, 11);
        turn ^= 1;
        benchmark::DoNotOptimize(GetMovePreview().valid);
    }
    state.counters["members"] = scene.members;
}
BENCHMARK(BM_ComputeTeamMovePreview)->Unit(benchmark::kMicrosecond);

}  // namespace

// --- the generated fixture battle ------------------------------------------------------------
// A large battle made over the demo's map, beside the placed demo (which the
// sections above keep using): per side 24 foot teams (22 of ten, one of
// twelve, one of eight) and 30 vehicle teams of two crew, 300 soldiers and
// 30 vehicles a side, built with the synthetic forces. Every second team of
// a side stands inside the view (about 200 soldiers at 1024 x 768), the rest
// over a 48 x 36-tile rectangle round the view's middle (side 0 on the left
// half of each, side 1 on the right). Decorations are topped up to at least
// 4000 (tree overlays and ground marks spread over the rectangle; the demo
// map's own may already reach it), the live effects to 30 in the view. At
// night (weather 6) 16 lights burn inside the view. Built the first time a
// fixture benchmark runs, after the whole frame's scene; from then on the
// fixture's units are the current battle units. Registered last, so the
// demo's benchmarks run before it.
namespace {

constexpr int kFixtureDecorations = 4000;
constexpr int kFixtureEffects = 30;
constexpr int kFixtureLights = 16;
constexpr int kTile = 64;

struct FixtureScene {
    bool ok = false;
    const char* why = "battle not loaded for the view: set VARNOK_GAME_DIR to the game folder";
    BattleUnits units;
    int soldiers = 0, placedSoldiers = 0, vehicles = 0, placedVehicles = 0;
    int decorations = 0;
    int inView = 0;  // soldier sprites inside the view
    int32_t centreX = 0, centreY = 0;
    Rect view;  // the view over the fixture, map pixels
};

// The first team type of the side with a vehicle that is not an aircraft.
int FindVehicleTeamType(int side) {
    for (int i = 0; i < TeamTypeCount(side); ++i) {
        const TeamTypeRecord& t = TeamTypeAt(side, i);
        if (t.memberSoldierType[0] < 0 || t.memberSoldierType[0] >= SoldierTypeCount()) continue;
        if (t.variant[0] < 0 || t.variant[0] >= VehicleTypeCount()) continue;
        if (VehicleTypeAt(t.variant[0]).vehicleClass == 6) continue;
        return i;
    }
    return -1;
}

// Places the teams on a grid over the tile rectangle (c0, r0, w x h), each
// on the first tile near its grid point that takes it.
void PlaceOnGrid(int side, const std::vector<int>& teams, int c0, int r0, int w, int h) {
    const BattleMap& m = CurrentBattleMap();
    const int n = static_cast<int>(teams.size());
    if (n == 0 || w <= 0 || h <= 0) return;
    int cols = 1;
    while (cols * cols * h < n * w) ++cols;
    const int rows = (n + cols - 1) / cols;
    for (int i = 0; i < n; ++i) {
        const int column = c0 + (i % cols) * w / cols, row = r0 + (i / cols) * h / rows;
        int result = 0;
        for (int k = 0; k < w * h && result == 0; ++k) {
            const int c = c0 + (column - c0 + k % 3) % w, r = r0 + (row - r0 + k / 3) % h;
            if (c < 0 || c >= m.width || r < 0 || r >= m.height) continue;
            result = PlaceTeamAt(&TeamAt(side, teams[static_cast<size_t>(i)]), r * m.width + c, 5, false);
        }
    }
}

// Soldier sprites inside the view; with `onFoot`, only those of foot teams
// (not a vehicle's crew).
int SoldiersInView(const Rect& v, bool onFoot = false) {
    int n = 0;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < SoldierCount(side); ++i)
            if (const SpriteObject* s = GetSoldierSprite(i, side)) {
                if (s->x < v.left || s->x >= v.right || s->y < v.top || s->y >= v.bottom) continue;
                const BattleTeam* team = onFoot ? SoldierTeam(SoldierAt(side, i)) : nullptr;
                n += team != nullptr && IsVehicleTeam(*team) ? 0 : 1;
            }
    return n;
}

FixtureScene& Fixture() {
    static FixtureScene* made = nullptr;
    if (made != nullptr) return *made;
    made = new FixtureScene;
    FixtureScene& f = *made;
    if (!WholeFrame().ok) return f;
    GameRandomDrawBan ban;
    // The view where the whole frame's scene puts it (whatever ran since),
    // over the middle of the demo's teams.
    ViewTeamsCentre(-1, &f.centreX, &f.centreY);
    CentreViewOn(f.centreX, f.centreY);
    // The battle block as the demo stands; the forces are new.
    f.units.battle = screenbench::Demo().units.battle;
    SetCurrentBattleUnits(&f.units);
    std::vector<synthetic::TeamShape> shapes[2];
    for (int side = 0; side < 2; ++side) {
        const int foot = synthetic::FindTeamType(side, 0, 0, false), mounted = FindVehicleTeamType(side);
        f.why = "no foot or vehicle team type";
        if (foot < 0 || mounted < 0) return f;
        for (int i = 0; i < 24; ++i) shapes[side].push_back({foot, i == 0 ? 12 : i == 1 ? 8 : 10, -1});
        for (int i = 0; i < 30; ++i) shapes[side].push_back({mounted, 2, TeamTypeAt(side, mounted).variant[0]});
    }
    synthetic::ResetWeapons(shapes);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, shapes[side]);
    // The rectangles: the view, and 48 x 36 tiles round its middle point,
    // inside the map.
    const BattleMap& m = CurrentBattleMap();
    const Rect shown = GetViewState().viewMap;
    const int mw = m.width, mh = m.height;
    const int w = std::min(48, mw), h = std::min(36, mh);
    const int c0 = std::clamp(f.centreX / kTile - w / 2, 0, mw - w);
    const int r0 = std::clamp(f.centreY / kTile - h / 2, 0, mh - h);
    const int vc0 = std::max(0, shown.left / kTile), vr0 = std::max(0, shown.top / kTile);
    const int vw = std::min(mw, (shown.right + kTile - 1) / kTile) - vc0;
    const int vh = std::min(mh, (shown.bottom + kTile - 1) / kTile) - vr0;
    for (int side = 0; side < 2; ++side) {
        std::vector<int> inner, outer;
        for (int i = 0; i < static_cast<int>(shapes[side].size()); ++i) (i % 2 == 0 ? inner : outer).push_back(i);
        PlaceOnGrid(side, inner, vc0 + side * (vw / 2), vr0, vw / 2, vh);
        PlaceOnGrid(side, outer, c0 + side * (w / 2), r0, w / 2, h);
    }
    for (int side = 0; side < 2; ++side) {
        for (const BattleSoldier& s : f.units.sides[side].soldiers)
            if (s.kind != kKindNone) {
                ++f.soldiers;
                f.placedSoldiers += IsTileOnMap(s.tile) ? 1 : 0;
            }
        for (const BattleVehicle& v : f.units.sides[side].vehicles) {
            ++f.vehicles;
            f.placedVehicles += IsTileOnMap(v.tile) ? 1 : 0;
        }
    }
    MakeBattleUnitSprites();
    // Decorations up to 4000: three tree overlays to one ground mark, at
    // points of a fixed sequence over the rectangle.
    std::vector<int> trees;
    for (const auto& e : m.elements) {
        const int code = ElementOverlayFrameCode(e.treeType);
        if (code >= 0 && std::find(trees.begin(), trees.end(), code) == trees.end()) trees.push_back(code);
    }
    if (trees.empty()) trees.push_back(128);
    uint32_t lcg = 1944;
    auto next = [&lcg](int range) {
        lcg = lcg * 1103515245u + 12345u;
        return static_cast<int>((lcg >> 8) % static_cast<uint32_t>(range));
    };
    for (int i = 0; DrawEntryCount() < kFixtureDecorations; ++i) {
        const int x = c0 * kTile + next(w * kTile), y = r0 * kTile + next(h * kTile);
        const int added = i % 4 == 3 ? AddDrawEntry(3, i % 8 == 3 ? 48 : 75, kMarkDepth, x, y)
                                     : AddDrawEntry(3, trees[static_cast<size_t>(next(static_cast<int>(trees.size())))],
                                                    kElementOverlayDepth, x, y);
        if (added < 0) break;
    }
    f.decorations = DrawEntryCount();
    f.view = shown;
    f.inView = SoldiersInView(shown);
    f.ok = f.placedSoldiers > 0;
    f.why = "no fixture soldier placed";
    return f;
}

// The view over the fixture, the live effects topped up to 30 inside it,
// and the lights of the night (none by day).
void ShowFixture(bool night) {
    FixtureScene& f = Fixture();
    SetCurrentBattleUnits(&f.units);
    CentreViewOn(f.centreX, f.centreY);
    const Rect shown = GetViewState().viewMap;
    if (EffectManager* effects = BattleEffects())
        for (int i = 0; effects->LiveCount() < kFixtureEffects && i < 4 * kFixtureEffects; ++i)
            effects->Spawn(i % 8, shown.left + 40 + (i % 6) * 150, shown.top + 60 + (i / 6 % 5) * 120, 0, -1);
    LightSourceList& lights = CurrentLightSources();
    lights.Clear();
    CurrentBattleMap().weatherCode = night ? 6 : 0;
    if (!night) return;
    for (int i = 0; i < kFixtureLights; ++i) {
        const int x = shown.left + 60 + (i % 4) * (shown.right - shown.left - 120) / 3;
        const int y = shown.top + 60 + (i / 4) * (shown.bottom - shown.top - 120) / 3;
        // Flares on the corners' diagonal, glows elsewhere.
        lights.Add(x, y, 0, i % 5 == 0 ? 160 : 64, 1 << 20, i % 5 == 0 ? 2 : 1);
    }
    lights.Update(1);
}

void BM_FixtureFrame(benchmark::State& state) {
    FixtureScene& f = Fixture();
    if (!f.ok) {
        state.SkipWithError(f.why);
        return;
    }
    const int weather = CurrentBattleMap().weatherCode;
    const bool night = state.range(0) != 0;
    ShowFixture(night);
    GameRandomDrawBan ban;
    for (auto _ : state) {
        DrawBattleScreen();
        screenbench::Finish();
    }
    state.counters["width"] = screenbench::ScreenWidth();
    state.counters["height"] = screenbench::ScreenHeight();
    state.counters["soldiers"] = f.placedSoldiers;
    state.counters["in view"] = SoldiersInView(GetViewState().viewMap);
    state.counters["on foot in view"] = SoldiersInView(GetViewState().viewMap, true);
    state.counters["vehicles"] = f.placedVehicles;
    state.counters["decorations"] = DrawEntryCount();
    state.counters["effects"] = BattleEffects() != nullptr ? static_cast<double>(BattleEffects()->LiveCount()) : 0;
    state.counters["lights"] = CurrentLightSources().count;
    // The screen draws the night (darkness and lights) by the map's weather
    // only with a game state behind the map.
    state.counters["night drawn"] = night && CurrentBattleMap().hasGameState ? 1 : 0;
    CurrentLightSources().Clear();
    CurrentBattleMap().weatherCode = weather;
}
BENCHMARK(BM_FixtureFrame)->Arg(0)->Arg(1)->ArgName("night")->Unit(benchmark::kMillisecond);

PickScene& FixturePicks() {
    static PickScene scene;
    static bool made = false;
    if (made) return scene;
    made = true;
    if (!Fixture().ok) return scene;
    ShowFixture(false);
    FindPicks(scene);
    return scene;
}

void BM_FixtureUpdatePointedUnit(benchmark::State& state) {
    PickScene& scene = FixturePicks();
    if (!scene.ok) {
        state.SkipWithError(scene.why);
        return;
    }
    SetCurrentBattleUnits(&Fixture().units);
    PointAt(state.range(0) != 0 ? scene.miss : scene.hit);
    GameRandomDrawBan ban;
    for (auto _ : state) {
        UpdatePointedUnit();
        benchmark::DoNotOptimize(GetPointedSprite());
    }
    state.counters["crowd"] = scene.crowd;
    state.counters["pointed"] = GetPointedSprite() != nullptr ? 1 : 0;
    state.counters["soldiers"] = Fixture().placedSoldiers;
}
BENCHMARK(BM_FixtureUpdatePointedUnit)->Arg(0)->Arg(1)->ArgName("miss")->Unit(benchmark::kMicrosecond);

void BM_FixtureMovePreview(benchmark::State& state) {
    PickScene& scene = FixturePicks();
    if (!scene.ok) {
        state.SkipWithError(scene.why);
        return;
    }
    SetCurrentBattleUnits(&Fixture().units);
    GameRandomDrawBan ban;
    int turn = 0;
    for (auto _ : state) {
        ComputeTeamMovePreview(scene.team, scene.destinations[turn], 5, false, 11);
        turn ^= 1;
        benchmark::DoNotOptimize(GetMovePreview().valid);
    }
    state.counters["members"] = scene.members;
}
BENCHMARK(BM_FixtureMovePreview)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
