// libFuzzer target: the battle panels of a joining machine. A small battle of
// the demo tables (a foot team and a vehicle team a side) with the joiner
// role set; the input fills the values a host copies to the joiner (status
// codes, display states, ammunition codes, rounds left, the grenade flag,
// the support action's time left, the order data of the status table) and
// the display-only team fields, the phase, the full-info option, the
// selected team, the pointer and the overview's open flag; then the roster,
// the soldier monitor, the unit info panel and the pointed-team label are
// drawn through the draw-call recorder on the software back buffer.
//
// A string id outside the resource file, a bad table row or any other fatal
// path ends the program (the exit hook aborts), which the fuzzer reports.
// Needs VARNOK_GAME_DIR: the built game folder (strings and gadget bank).
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/battle_tool/SyntheticForces.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/Hud.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "battle/view/Roster.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierMonitor.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/ViewState.h"
#include "battle/view/Visibility.h"
#include "core/ResourceLibrary.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/DrawRecorder.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "platform/font.h"
#include "platform/window.h"
#include "support/BattleSetup.h"
#include "support/FuzzBytes.h"
#include "ui/GadgetBank.h"

namespace {

DrawRecorder gRecorder;

bool Init() {
    static fuzzsupport::BattleSetup setup("fuzz_joiner_display");
    const char* game = std::getenv("VARNOK_GAME_DIR");
    if (game == nullptr) {
        std::fprintf(stderr, "fuzz_joiner_display: set VARNOK_GAME_DIR to the built game folder\n");
        std::abort();
    }
    std::string error;
    if (!LoadResourceFile(std::string(game) + "/" + kResourceFileName, &error)) {
        std::fprintf(stderr, "fuzz_joiner_display: %s\n", error.c_str());
        std::abort();
    }
    LoadPalette();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Window* window = SDL_CreateWindow("joiner display fuzz", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    if (window == nullptr || !InitDirect3D(window)) return false;
    GraphicsPort* screen = CreateScreenPort(Rect{0, 0, 1024, 768});
    if (screen == nullptr) return false;
    SetScreenPort(screen);
    SetCurrentPort(screen);
    if (!LoadGadgetBankFile((std::string(game) + "/Graphics/GameGadg.gdg").c_str(), 1)) return false;
    if (!OpenImageArchiveFile((std::string(game) + "/Graphics/QVImages.pix").c_str())) return false;

    InitEmptyMap(setup.map, 30, 30);
    fuzzsupport::PrepareBattleMap(setup.map);
    setup.types.RequireOrAbort("fuzz_joiner_display", "side %d has no foot or vehicle team type", true);
    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const TeamTypeRecord& vehicle = TeamTypeAt(side, setup.types.vehicle[side]);
        sides[side] = {{setup.types.foot[side], 5, -1}, {setup.types.vehicle[side], 3, vehicle.variant[0]}};
    }
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < SoldierCount(side); ++i) {
            BattleSoldier& s = SoldierAt(side, i);
            s.tile = static_cast<int16_t>(10 * 30 + 10 + 4 * side + i % 3);
            s.element = 5;
        }
    CurrentBattleUnits().battle.localSide = 0;

    MapServiceHooks hooks;
    hooks.net.isNetworkJoiner = [] { return true; };
    InstallMapServiceHooks(hooks);
    ResetViewState();
    SetViewMapSize(1920, 1920);
    GetViewState().screen = Rect{0, 0, 1024, 768};
    InitBattlePanels();
    InitScenePools();
    CreateSoldierSpritePool();
    CreateSoldierSprites();
    MakeOverviewPanel();
    BuildRosterRows();
    InitSoldierMonitor();
    ResetInfoPanel();
    static SDL_Window* gWindow = window;
    std::atexit([] {
        InstallDrawRecorder(nullptr);
        FreeSoldierMonitor();
        FreeRosterRows();
        FreeOverviewPanel();
        FreeSoldierSprites();
        FreeScenePools();
        FreeBattlePanels();
        UnloadGadgetBank();
        FontClearCache();
        ShutdownDirect3D();
        SDL_DestroyWindow(gWindow);
    });
    return true;
}

void MovePointer(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    PlatformTranslateEvent(e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Init();
    if (!ready) return 0;
    fuzzsupport::Bytes in(data, size);
    UnitsBattleState& battle = CurrentBattleUnits().battle;
    const int flags = in.Next();
    battle.battlePhase = (flags & 1) != 0;
    battle.fullInfo[0] = (flags & 2) != 0;
    battle.fullInfo[1] = (flags & 4) != 0;
    battle.seeEnemy[0] = (flags & 8) != 0;
    SetFullOverviewOpen((flags & 16) != 0);
    for (int side = 0; side < 2; ++side) {
        for (int t = 0; t < TeamsInUse(side); ++t) {
            BattleTeam& team = TeamAt(side, t);
            team.shownStatus = static_cast<int16_t>(in.Signed16());
            team.shownGrenade = static_cast<uint8_t>(in.Next());
            team.shownOrderCommand = static_cast<int16_t>(in.Signed16());
            team.shownOrderMove = static_cast<int16_t>(in.Signed16());
            team.shownOrderFlag = static_cast<uint8_t>(in.Next());
            team.actionTimeLeft = static_cast<int32_t>(static_cast<uint32_t>(in.Next16()) << 16 | in.Next16());
            team.alternatePicture = static_cast<uint8_t>(in.Next());
            team.notMovable = static_cast<uint8_t>(in.Next());
            team.teamMorale = static_cast<int16_t>(in.Signed16());
            team.spotted = static_cast<uint8_t>(in.Next());
            for (char& c : team.genericName) c = static_cast<char>(in.Next());  // not ended by a NUL
            for (int16_t& tile : team.markerTiles) tile = static_cast<int16_t>(in.Signed16());
        }
        for (int i = 0; i < SoldierCount(side); ++i) {
            BattleSoldier& s = SoldierAt(side, i);
            s.shownStatus = static_cast<int16_t>(in.Signed16());
            s.shownState = static_cast<int16_t>(in.Signed16());
            s.shownAmmoCode = static_cast<int16_t>(in.Signed16());
            s.shownRounds = static_cast<int16_t>(in.Signed16());
            s.data.rank = static_cast<uint8_t>(in.Next());
            s.weaponState.selectedSlot = static_cast<uint8_t>(in.Next());
            s.weaponState.selectedKind = static_cast<uint8_t>(in.Next());
        }
    }
    const int pick = in.Next();
    BattleTeam* selected = FindTeam(pick >> 7, pick & 3);
    if (selected != nullptr && TeamsInUse(selected->side) > selected->id) SelectTeam(selected);
    else DeselectTeam();
    MovePointer(in.Next16() % 1024, in.Next16() % 768);
    UpdatePointedUnit();

    gRecorder.Clear();
    InstallDrawRecorder(&gRecorder);
    UpdateAndDrawRoster(true, true);
    LayoutSoldierMonitor();
    RefreshSoldierMonitor();
    PickInfoTeam(true);
    DrawInfoPanel(3, 589);
    ResetOverlayList();
    PointedTeamLabel();
    DrawOverlayLowerPass(0);
    DrawOverlayUpperPass(0);
    InstallDrawRecorder(nullptr);
    return 0;
}
