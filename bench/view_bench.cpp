// Benchmarks of the battle view on the software renderer under the dummy
// video driver, a 1024 x 768 back buffer:
//   VARNOK_GAME_DIR=<build>/game <build>/bench/view_bench
// Each part of the view adds its benchmarks in a section of its own below;
// ViewBench::OpenDevice and ViewBench::GameDir are shared.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tools/writers/BattleSpriteArt.h"
#include "../tools/writers/BattleViewFormats.h"
#include "../tools/writers/DrawingFormats.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapElements.h"
#include "battle/map/MapFile.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/MapPictures.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/ViewState.h"
#include "battle/view/VehicleImages.h"
#include "battle/view/VehicleSprites.h"
#include "battle/units/BattleRecords.h"
#include "battle/map/MapGeometry.h"
#include "core/Archive.h"
#include "core/Settings.h"
#include "data/DataTables.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/DrawRecorder.h"
#include "gfx/SpriteSet.h"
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

// --- overlay compositor ------------------------------------------------------------------------

// A sprite set of `count` soldier-sized frames (24 x 40: an outline ring,
// remapped body rows and literal rows) in bank slot `slot`.
void LoadBenchSoldierSet(int slot, int count) {
    using namespace drawing_formats;
    std::vector<SpriteFrame> frames;
    for (int i = 0; i < count; ++i) {
        SpriteFrame f;
        f.width = 24;
        f.hotX = 12;
        f.hotY = 38;
        for (int y = 0; y < 40; ++y) {
            std::vector<Run> row{Run{0x00, {}, 2}, Run{0xF7, {}, 1}};
            if (y % 3 == 0) row.push_back(Run{0xFF, std::vector<uint16_t>(18, static_cast<uint16_t>(i * 7 + y)), 0});
            else row.push_back(Run{static_cast<uint8_t>(0xC0 + y % 16), std::vector<uint16_t>(18, 0x2108), 0});
            row.push_back(Run{0xF7, {}, 1});
            f.rows.push_back(row);
        }
        frames.push_back(f);
    }
    ParseSpriteSet(&GetSpriteBank().slots[slot], WriteSpriteSet(2, frames, {}, {}), 2);
}

struct OverlayBenchSetup {
    std::vector<int> depths, xs, ys;
    OverlayBenchSetup() {
        ViewBench::OpenDevice();
        InitSpriteTextureSet();
        LoadBenchSoldierSet(0, 300);
        LoadBenchSoldierSet(1, 1);
        std::string uniforms;
        for (int i = 0; i < 192; ++i) uniforms += "0x00010204 ";
        ParseUniformText(uniforms, 1);
        SetViewMapSize(4096, 4096);
        PlaceView(Rect{0, 0, 1024, 768}, 512, 512);
        GetViewState().screen = Rect{0, 0, 1024, 768};
        InitOverlayPool();
        ViewRandom random(7);
        for (int i = 0; i < kOverlayPoolSize; ++i) {
            depths.push_back(random.Between(-10, 200));
            xs.push_back(512 + 20 + random.Below(980));
            ys.push_back(512 + 40 + random.Below(720));
        }
    }
};
OverlayBenchSetup& OverlaySetup() {
    static OverlayBenchSetup setup;
    return setup;
}

// 3000 sprite frame items at random depths added, then walked in drawing order.
void BM_OverlayBuild3000(benchmark::State& state) {
    OverlayBenchSetup& s = OverlaySetup();
    long sum = 0;
    for (auto _ : state) {
        ResetOverlayList();
        for (int i = 0; i < kOverlayPoolSize; ++i) AddSpriteFrameItem(1, 0, s.depths[i], s.xs[i], s.ys[i], 0, kNoOutline);
        int n = 0;
        const int* order = OverlayDrawOrder(&n);
        for (int i = 0; i < n; ++i) sum += OverlayItemAt(order[i])->x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOverlayPoolSize);
}
BENCHMARK(BM_OverlayBuild3000)->Unit(benchmark::kMicrosecond);

// The same 3000 items inserted into a linked list by walking it from its
// head on every insertion (before the first deeper item), then walked.
void BM_OverlayBuild3000ListWalk(benchmark::State& state) {
    OverlayBenchSetup& s = OverlaySetup();
    struct Node {
        int depth = 0, x = 0;
        Node* next = nullptr;
    };
    std::vector<Node> nodes(kOverlayPoolSize);
    long sum = 0;
    for (auto _ : state) {
        Node* head = nullptr;
        for (int i = 0; i < kOverlayPoolSize; ++i) {
            Node* node = &nodes[static_cast<size_t>(i)];
            node->depth = s.depths[i];
            node->x = s.xs[i];
            Node** link = &head;
            while (*link != nullptr && (*link)->depth <= node->depth) link = &(*link)->next;
            node->next = *link;
            *link = node;
        }
        for (Node* n = head; n != nullptr; n = n->next) sum += n->x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOverlayPoolSize);
}
BENCHMARK(BM_OverlayBuild3000ListWalk)->Unit(benchmark::kMicrosecond);

// 300 remapped soldier frames with outlines: rendered into atlas cells (lock,
// blit, unlock; two batches, as 300 is more than the 256 cells) and drawn.
void BM_AtlasRemapped300(benchmark::State& state) {
    OverlayBenchSetup& s = OverlaySetup();
    for (auto _ : state) {
        ResetOverlayList();
        for (int i = 0; i < 300; ++i)
            AddRemappedFrameItem(0, i, s.depths[i] < 150 ? 10 : 160, s.xs[i], s.ys[i], 0, 0x07E0, i % 12);
        DrawOverlayLowerPass(0);
        DrawOverlayUpperPass(0);
        ViewBench::Finish();
    }
    state.SetItemsProcessed(state.iterations() * 300);
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    state.SetLabel(std::string("renderer ") + (driver != nullptr ? driver : "default"));
}
BENCHMARK(BM_AtlasRemapped300)->Unit(benchmark::kMillisecond);

// --- map pictures ------------------------------------------------------------------------------

// The background tiles under a 1024 x 768 view: a 2048 x 1536 24-bit picture
// cut into 256 x 256 textures once, then the 20 tiles meeting a view placed
// off the tile grid drawn per iteration.
void BM_DrawMapTiles(benchmark::State& state) {
    ViewBench::OpenDevice();
    const int w = 2048, h = 1536;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 6144);
    MapImageHeader header;
    header.tag = kBackgroundPictureTag;
    header.width = w;
    header.height = h;
    size_t at = 0;
    if (!BuildBattleMapTiles(header, 3, [&](void* buffer, size_t count) {
            std::memcpy(buffer, pixels.data() + at, count);
            at += count;
            return true;
        })) {
        state.SkipWithError("the tile set could not be made");
        return;
    }
    for (auto _ : state) {
        DrawMapTiles(Rect{300, 200, 1324, 968}, Rect{0, 0, 1024, 768});
        ViewBench::Finish();
    }
    map_pictures::FreeBattleMapTiles();
    state.SetItemsProcessed(state.iterations() * 20);
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    state.SetLabel(std::string("renderer ") + (driver != nullptr ? driver : "default"));
}
BENCHMARK(BM_DrawMapTiles)->Unit(benchmark::kMillisecond);

// --- effects ------------------------------------------------------------------------------------

// DrawAll with 30 live effects of the demo Effects.azp (the looping fires,
// building fires and target rings, so that all 30 stay alive) spread over a
// 1024 x 768 view, the frame clock moving 16 ms per frame.
void BM_EffectsDrawAll30(benchmark::State& state) {
    ViewBench::OpenDevice();
    ZFile archive(ViewBench::GameDir() + "/LocalFX/Effects.azp");
    if (!archive.IsOpen()) {
        state.SkipWithError("no LocalFX/Effects.azp in the game folder");
        return;
    }
    uint32_t frame = 0;
    ViewClocks clocks;
    clocks.frameMs = [&frame] { return frame; };
    clocks.pacing = [] { return 1.0f; };
    SetViewClocks(clocks);
    SetViewMapSize(4096, 4096);
    PlaceView(Rect{0, 0, 1024, 768}, 512, 512);
    BeginViewFrame();
    EffectManager fx(&archive);
    fx.PreloadSequences();
    const int kinds[] = {0, 1, 2, 39, 40};
    for (int i = 0; i < 30; ++i) fx.Spawn(kinds[i % 5], 512 + 40 + (i * 197) % 940, 512 + 40 + (i * 131) % 690, 0, -1);
    for (auto _ : state) {
        frame += 16;
        BeginViewFrame();
        fx.DrawAll(0);
        ViewBench::Finish();
    }
    if (fx.LiveCount() != 30) state.SkipWithError("an effect ended");
    state.SetItemsProcessed(state.iterations() * 30);
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    state.SetLabel(std::string("renderer ") + (driver != nullptr ? driver : "default"));
    fx.FreeSequences();
    SetViewClocks(ViewClocks{});
}
BENCHMARK(BM_EffectsDrawAll30)->Unit(benchmark::kMicrosecond);

// --- ground decorations ----------------------------------------------------------------------

// The Village map's decorations as a battle start makes them: its tree
// overlays and a few hundred marks, over a terrain set of 8 x 8 pictures
// (tree crowns 32 x 32). Made once.
struct DecorationBenchSetup {
    bool ok = false;
    std::vector<SpriteObject> soldiers;
    DecorationBenchSetup() {
        using namespace drawing_formats;
        ParseSpriteSet(&GetSpriteBank().slots[3], WritePlainTerrainSet(0x03E0), 2);
        const std::string base = ViewBench::GameDir() + "/Data/Base/";
        if (LoadElementTableFrom(base + "elements.txt") != 1) return;
        LoadMapElementTypes(CurrentBattleMap());
        if (ReadMapFile(ViewBench::GameDir() + "/Maps/Village.txt") != 1) return;
        const BattleMap& map = CurrentBattleMap();
        SetViewMapSize(map.width * 64, map.height * 64);
        PlaceView(Rect{0, 0, 1024, 768}, 0, 0);
        InitOverlayPool();
        ResetDecorations();
        AddElementOverlayEntries();
        ViewRandom random(11);
        for (int i = 0; i < 300; ++i)
            AddDrawEntry(3, 243 + random.Below(24), -4, random.Below(map.width * 64), random.Below(map.height * 64));
        for (int i = 0; i < 200; ++i) {
            SpriteObject o;
            o.spriteSet = 3;
            o.frame = 0;
            o.x = 20 + random.Below(1100);
            o.y = 20 + random.Below(860);
            o.depthClass = 2;
            soldiers.push_back(std::move(o));
        }
        ok = true;
    }
};
DecorationBenchSetup& DecorationSetup() {
    static DecorationBenchSetup setup;
    return setup;
}

// One frame's decoration pass after a scroll: the in-view flags, the overlay
// items and the marks under 200 soldiers.
void BM_DecorationPass200(benchmark::State& state) {
    DecorationBenchSetup& d = DecorationSetup();
    if (!d.ok) {
        state.SkipWithError("Village not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        PlaceView(Rect{0, 0, 1024, 768}, (frame & 1) * 64, (frame & 2) * 32);
        ++frame;
        UpdateDecorationsInView();
        ResetOverlayList();
        DecorationsToOverlay();
        for (const SpriteObject& o : d.soldiers) MarkDecorationsUnder(o);
    }
    state.counters["entries"] = DrawEntryCount();
    state.counters["items"] = OverlayItemCount();
}
BENCHMARK(BM_DecorationPass200)->Unit(benchmark::kMicrosecond);

// A full table at battle start: 16 flags with their names, then 8810 other
// entries (overlays, marks, fortifications, wrecks' depths), each placed
// over the 1920 x 1920 map.
void BM_AddDrawEntryFullTable(benchmark::State& state) {
    DecorationSetup();
    static const char kName[] = "Crossroads";
    for (auto _ : state) {
        ResetDecorations();
        ViewRandom random(5);
        for (int f = 0; f < 16; ++f) {
            const int x = (f % 4) * 480 + 96, y = (f / 4) * 480 + 96;
            AddDrawEntry(3, 80 + f % 3, -1, x, y);
            AddTextLabelEntry(kName, 14, 211, 0, x, y, Rect{x - 30, y + 2, x + 30, y + 16});
        }
        static constexpr int kDepths[] = {9, 9, 9, -4, -5, 3, -10};
        while (DrawEntryCount() < kDrawEntryTableSize) {
            const int depth = kDepths[random.Below(7)];
            AddDrawEntry(3, depth == 9 ? 128 + random.Below(76) : 21, depth, random.Below(1920), random.Below(1920));
        }
    }
    state.counters["entries"] = DrawEntryCount();
}
BENCHMARK(BM_AddDrawEntryFullTable)->Unit(benchmark::kMillisecond);

// --- vehicle sprites ---------------------------------------------------------------------------

// 60 vehicles (30 a side) of a tank type on a 40 x 40 tile map with sloping
// ground under them; half of them drive and turn hull and turret all the
// time. The part images are the fallback images without textures (no
// archive): the tilt and the turret offset are computed, nothing is drawn.
struct VehicleBenchSetup {
    BattleMap map;
    BattleUnits units;
    int32_t clock = 0;
    VehicleBenchSetup() {
        InitAngleTables();
        SetCurrentBattleMap(&map);
        SetCurrentBattleUnits(&units);
        InitEmptyMap(map, 40, 40);
        TypeTables& tables = GameTypeTables();
        if (tables.vehicles.empty()) {
            VehicleTypeRecord t{};
            std::strcpy(t.name, "Bench Tank");
            std::strcpy(t.picture[0], "BT");
            std::strcpy(t.picture[1], "BTT");
            t.vehicleClass = 1;
            t.mountCount = 2;
            t.bestMount = -1;
            t.bestGun = -1;
            for (VehicleMount& m : t.mount) m.traverseMode = 2;
            tables.vehicles.push_back(t);
        }
        ViewRandom random(5);
        for (int side = 0; side < kSides; ++side) {
            units.sides[side].vehicles.resize(30);
            units.sides[side].teams.resize(30);
            for (int i = 0; i < 30; ++i) {
                BattleVehicle& v = units.sides[side].vehicles[static_cast<size_t>(i)];
                v.index = static_cast<int16_t>(i);
                v.side = static_cast<int8_t>(side);
                v.data.vehicleType = 0;
                v.ownerTeam = static_cast<int16_t>(i);
                v.tile = static_cast<int16_t>((5 + side * 20 + i / 6 * 3) * 40 + 5 + (i % 6) * 5);
                v.element = 5;
                v.mount[0].facing = static_cast<int16_t>(random.Below(128));
                v.mount[1].facing = v.mount[0].facing;
                for (int k = 0; k < 9; ++k) v.heights[k] = static_cast<int8_t>((k % 3) * (i % 4) * 3);
                BattleTeam& team = units.sides[side].teams[static_cast<size_t>(i)];
                team.id = static_cast<int16_t>(i);
                team.side = static_cast<int8_t>(side);
                team.teamClass = 22;
                team.data.vehicle = static_cast<uint8_t>(i);
            }
            units.sides[side].teamsInUse = 30;
        }
        units.battle.battlePhase = true;
        ViewClocks clocks;
        clocks.battleClock = [this] { return clock; };
        SetViewClocks(clocks);
        InitScenePools();
        CreateVehicleSpritePool();
        CreateVehicleSprites();
    }
    // Every 20 tenths the driving half starts a 16-pixel move north or south
    // and turns hull and turret by 8 units.
    void Drive() {
        if (clock % 20 != 0) return;
        for (int side = 0; side < kSides; ++side) {
            for (int i = 0; i < 30; i += 2) {
                SpriteObject* o = GetVehicleSprite(i, side);
                if (o == nullptr) continue;
                AnimationRecord* r = TakeAnimationRecord();
                if (r == nullptr) continue;
                const int dy = (clock / 20) % 2 == 0 ? -16 : 16;
                r->animationId = kVehicleMoveAnimation;
                r->startX = r->endX = o->x;
                r->startY = o->y;
                r->endY = o->y + dy;
                r->startTime = r->currentTime = static_cast<float>(clock);
                r->endTime = static_cast<float>(clock + 19);
                r->frameIndex = -1;
                if (o->body.first != nullptr && o->body.first->animationId == kVehicleIdleAnimation) PopAnimation(o, 1);
                AppendAnimation(o, r, 1);
                HeadingTurner* hull = HullTurner(*o);
                HeadingTurner* turret = TurretTurner(*o);
                if (hull != nullptr) hull->AddTurn(hull->heading, hull->heading + 8, r->startTime, r->endTime);
                if (turret != nullptr) turret->AddTurn(turret->heading, turret->heading - 8, r->startTime, r->endTime);
            }
        }
    }
};

// StepAllVehicleSprites twice per iteration (the scene update runs once per
// UI step and once per rendered frame), one battle tenth per iteration.
void BM_StepAllVehicleSprites60(benchmark::State& state) {
    static VehicleBenchSetup setup;
    for (auto _ : state) {
        ++setup.clock;
        setup.Drive();
        StepAllVehicleSprites();
        StepAllVehicleSprites();
    }
    state.counters["sprites"] = VehicleSpriteMadeCount(0) + VehicleSpriteMadeCount(1);
    state.counters["refused"] = GetScenePoolStats().recordRefused;
}
BENCHMARK(BM_StepAllVehicleSprites60)->Unit(benchmark::kMicrosecond);

// Paths: VehiclePath::Build and a turner's update for 60 vehicles, a move of
// 16 pixels in a heading that goes round the circle.
void BM_VehiclePathsAndTurners60(benchmark::State& state) {
    InitAngleTables();
    VehiclePath paths[60];
    HeadingTurner turners[60];
    float now = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        now += 1.0f;
        for (int i = 0; i < 60; ++i) {
            const int h = (round * 7 + i * 13) & 127;
            int out[2];
            PointAtHeading(100, 100, h, 16.0f, out);
            paths[i].Build(100, 100, out[0], out[1]);
            if (round % 10 == 1) turners[i].AddTurn(turners[i].heading, h, now, now + 9.0f);
            benchmark::DoNotOptimize(turners[i].Update(now));
        }
        benchmark::DoNotOptimize(paths[59].count);
    }
}
BENCHMARK(BM_VehiclePathsAndTurners60)->Unit(benchmark::kMicrosecond);

// --- vehicle part images -----------------------------------------------------------------------

// A 64 x 64 vehicle at 30 degrees: its hull, then its turret with the
// turret's shadow, three rotated bilinear-filtered sprites; eight such
// vehicles per iteration at screen points spread over the view.
void BM_RotatedDraws(benchmark::State& state) {
    ViewBench::OpenDevice();
    auto member = [](uint32_t colour) {
        std::vector<battle_view_formats::VehiclePartFrame> frames(1);
        auto& f = frames[0];
        f.width = f.height = 64;
        f.hotX = f.hotY = f.mountX = f.mountY = 32;
        f.argb.assign(64 * 64, colour);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if ((x - 32) * (x - 32) + (y - 32) * (y - 32) > 30 * 30) f.argb[static_cast<size_t>(y) * 64 + x] = 0;
        return battle_view_formats::WriteVehiclePartMember(frames);
    };
    const auto hullBytes = member(0xFF607040), turretBytes = member(0xFF708050);
    VehiclePartImage hullImage, turretImage;
    if (!LoadVehiclePartImage(hullBytes.data(), hullBytes.size(), "bench hull", &hullImage) ||
        !LoadVehiclePartImage(turretBytes.data(), turretBytes.size(), "bench turret", &turretImage)) {
        state.SkipWithError("the bench members do not load");
        return;
    }
    VehiclePart* hull = NewVehiclePart(&hullImage, kVehiclePartHull);
    VehiclePart* turret = NewVehiclePart(&turretImage, kVehiclePartTurret);
    const float angle = 30.0f * 3.14159265f / 180.0f;
    hull->SetAngle(angle, nullptr);
    turret->SetAngle(angle, nullptr);
    constexpr int kVehicles = 8;
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < kVehicles; ++k, ++i) {
            const float x = static_cast<float>(80 + (i * 197) % 860), y = static_cast<float>(80 + (i * 131) % 600);
            hull->Draw(x, y, 0, 1);
            turret->Draw(x, y, 0, 1);
        }
        ViewBench::Finish();
    }
    state.SetItemsProcessed(state.iterations() * 3 * kVehicles);
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    state.SetLabel(std::string("renderer ") + (driver != nullptr ? driver : "default") + ", per item = per sprite");
    DeleteVehiclePart(hull);
    DeleteVehiclePart(turret);
    ReleaseVehiclePartImage(&hullImage);
    ReleaseVehiclePartImage(&turretImage);
}
BENCHMARK(BM_RotatedDraws)->Unit(benchmark::kMicrosecond);

// --- soldier sprites ---------------------------------------------------------------------------

// 600 soldiers (300 a side) of the demo soldier set and the plan's rules on a
// 40 x 40 tile map; every other soldier walks one element east or west every
// 8 tenths (the next step told as the last one ends), the others stand.
struct SoldierBenchSetup {
    BattleMap map;
    BattleUnits units;
    int32_t clock = 0;
    SoldierBenchSetup() {
        InitAngleTables();
        SetCurrentBattleMap(&map);
        SetCurrentBattleUnits(&units);
        InitEmptyMap(map, 40, 40);
        for (int side = 0; side < kSides; ++side) {
            units.sides[side].soldiers.resize(kSpritesPerSide);
            for (int i = 0; i < kSpritesPerSide; ++i) {
                BattleSoldier& s = units.sides[side].soldiers[static_cast<size_t>(i)];
                s.id = static_cast<int16_t>(i);
                s.side = static_cast<int8_t>(side);
                s.kind = 0;
                s.health = 1;
                s.posture = 2;
                s.tile = static_cast<int16_t>((2 + side * 20 + i / 20) * 40 + 2 + (i % 20) * 2);
                s.element = 5;
                s.facing = static_cast<uint8_t>(i % 8);
            }
        }
        units.battle.battlePhase = true;
        ViewClocks clocks;
        clocks.battleClock = [this] { return clock; };
        SetViewClocks(clocks);
        // Another part's benchmark may have made the pools and tables: give them back first.
        if (AreScenePoolsReady()) ReleaseScenePools();
        InitScenePools();
        CreateSoldierSpritePool();
        // The rules after the pools: the sprite tables' teardown frees them.
        ParseSpriteSet(&GetSpriteBank().slots[kSoldierSpriteSet], battle_sprite_art::SoldierSet(), 2);
        const auto rules = std::filesystem::temp_directory_path() / "varnok-bench-solactn.txt";
        {
            std::ofstream out(rules, std::ios::binary);
            out << battle_view_formats::WriteAnimationRules(battle_view_formats::kSoldierAnimationPlan);
        }
        LoadAnimationRulesFrom(rules.string());
        std::filesystem::remove(rules);
        CreateSoldierSprites();
    }
    // The walkers' next steps: element 5 to 6 and back, 8 tenths each.
    void Walk() {
        if (clock % 8 != 0) return;
        const bool east = (clock / 8) % 2 == 0;
        for (int side = 0; side < kSides; ++side) {
            for (int i = 0; i < kSpritesPerSide; i += 2) {
                BattleSoldier& s = units.sides[side].soldiers[static_cast<size_t>(i)];
                ActionSlot& body = s.slots[0];
                body.code = SOL_ACT_MOVE_AVG;
                body.duration = 8;
                body.targetTile = s.tile;
                body.targetElement = static_cast<uint8_t>(east ? 6 : 5);
                body.facing = static_cast<uint8_t>(east ? 2 : 6);
                UpdateSoldierSprite(i, side, clock, 0);
            }
        }
    }
};

// StepAllSoldierSprites twice per iteration (the scene update runs once per
// UI step and once per rendered frame), one battle tenth per iteration, with
// the walkers' refreshes.
void BM_StepAllSoldierSprites600(benchmark::State& state) {
    static SoldierBenchSetup setup;
    SetCurrentBattleMap(&setup.map);
    SetCurrentBattleUnits(&setup.units);
    for (auto _ : state) {
        ++setup.clock;
        setup.Walk();
        StepAllSoldierSprites();
        StepAllSoldierSprites();
    }
    const SoldierSpritePool* pool = GetSoldierSpritePool();
    state.counters["sprites"] = pool != nullptr ? pool->made[0] + pool->made[1] : 0;
    state.counters["records"] = GetScenePoolStats().recordHighWater;
    state.counters["refused"] = GetScenePoolStats().recordRefused;
}
BENCHMARK(BM_StepAllSoldierSprites600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
