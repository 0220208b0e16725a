#pragma once
// A demo single battle started through the game's own main loop for the
// programs that drive the battle controls outside the test framework (the
// input fuzz target, the controls' benchmark): the front end on a scratch
// copy of the demo game folder (links to VARNOK_GAME_DIR, default ./game),
// a hidden window on the dummy video driver with the software renderer, the
// layers' hooks, the battle screens, the accelerators and the order hot keys
// as at start-up; then the main menu's Play, a scenario row of the set-up
// screen's single battles (0 Village, 1 Weir, 2 Woodland on the 120 x 120
// map), Start, the battle groups' Begin and the begin popup closed, every
// press through the scripted-input driver. Questions are answered No (a
// battle is kept) or OK. Needs ScriptedInput.cpp built in.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "ScriptedInput.h"
#include "app/Application.h"
#include "app/BattleScreens.h"
#include "app/CampaignScreens.h"
#include "app/LayerHooks.h"
#include "app/LoadGameData.h"
#include "app/Window.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleView.h"
#include "battle/view/Hud.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "strategic/StrategicMap.h"
#include "core/DialogTemplates.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "core/SystemInfo.h"
#include "frontend/ChatWindow.h"
#include "frontend/CommandScreen.h"
#include "frontend/FileLists.h"
#include "frontend/FrontEndHooks.h"
#include "frontend/GameSetup.h"
#include "frontend/IntroPages.h"
#include "frontend/MainScreen.h"
#include "frontend/NetScreen.h"
#include "strategic/screens/BattleGroupScreen.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/Cursors.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "net/NetworkSession.h"
#include "platform/audio.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "rules/GameRandom.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalDialog.h"
#include "ui/Movies.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"
#include "ui/UiButtons.h"

namespace demostart {

inline bool Refuse(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

inline void ClickAt(scripted::ScriptedInput& input, int x, int y) {
    input.Play("at 0 move " + std::to_string(x) + " " + std::to_string(y) + "\nat 0 down L\nat 30 up L\n");
    input.RunFor(10);
}
inline bool ClickOn(scripted::ScriptedInput& input, const Gadget* g) {
    if (g == nullptr) return false;
    ClickAt(input, (g->rect.left + g->rect.right) / 2, (g->rect.top + g->rect.bottom) / 2);
    return true;
}

// The game as it starts, on the start-up page; once a process.
inline bool StartGame(scripted::ScriptedInput& input, std::string* error) {
    namespace fs = std::filesystem;
    const char* env = std::getenv("VARNOK_GAME_DIR");
    const fs::path demo = fs::absolute(env != nullptr ? env : "game");
    if (!fs::exists(demo / kResourceFileName)) return Refuse(error, "no demo game folder (set VARNOK_GAME_DIR)");
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("VARNOK_HEADLESS", "1", 1);
    char scratchName[] = "/tmp/varnok-demo-battle.XXXXXX";
    if (mkdtemp(scratchName) == nullptr) return Refuse(error, "no scratch folder");
    const fs::path root = scratchName;
    const fs::path game = root / "game";
    fs::create_directories(game);
    for (const auto& e : fs::directory_iterator(demo)) fs::create_symlink(e.path(), game / e.path().filename());
    setenv("VARNOK_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    if (::chdir(game.c_str()) != 0) return Refuse(error, "cannot enter the scratch game folder");

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Refuse(error, "no video");
    std::string why;
    if (!LoadResourceFile((game / kResourceFileName).string(), &why)) return Refuse(error, why);
    std::map<int, DialogTemplate> templates;
    if (!ParseDialogTemplatesText(GetResourceSection("dialogs"), true, &templates, &why)) return Refuse(error, why);
    SetLoadedDialogTemplates(std::move(templates));
    SetMessageBoxAnswerProvider([](const MessageBoxRequest& r) { return (r.style & 0xF) == kMbYesNo ? kIdNo : kIdOk; });
    CheckRegistryKeyIn((root / "settings").string());
    SetSetting(kSetWindowed, 1);
    InitDirectorySlots();
    InitGameFolders();
    if (LoadGameData() != 1) return Refuse(error, "the demo game data do not load");
    SDL_Window* window = SDL_CreateWindow("demo battle", 0, 0, kDesignWidth, kDesignHeight, SDL_WINDOW_HIDDEN);
    if (window == nullptr || !InitDirect3D(window)) return Refuse(error, "no window");
    uint8_t palette[768];
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>(i);
        palette[3 * i + 1] = static_cast<uint8_t>(i * 3);
        palette[3 * i + 2] = static_cast<uint8_t>(255 - i);
    }
    LoadPaletteFromBytes(palette);
    PlatformResetInputState();
    ClearCursorOffset();
    ReleasePointerCapture();
    ResetScreenManagerForTests();
    InstallBattleUiHooks();
    InstallFrontEndUiHooks();
    FrontEndAppHooks app;
    app.confirmQuit = [] {};
    app.isQuitting = [] { return false; };
    InstallFrontEndAppHooks(app);
    CreateStatusBanner();
    if (!LoadGadgetBank(0)) return Refuse(error, "no gadget bank");
    if (!OpenImageArchiveFile((game / "Graphics/QVImages.pix").c_str())) return Refuse(error, "no image archive");
    if (!AudioOpen(AudioBackend::kNull)) return Refuse(error, "no audio");
    InitMovieTable();
    InitScreenManager();
    ScreenPort();
    CreateGameSetup()->InitFromSettings();
    ResetNetworkSeamForTests();
    InitChatWindow();
    CreateStrategicMap();
    RegisterMainScreen();
    RegisterCommandScreen();
    RegisterCampaignScreens(500);
    RegisterNetScreen();
    InstallIntroPages();
    SetListDoubleClickTime(500);
    SetDialogDriver(nullptr);
    // A question asked during a network game pauses both machines, as the
    // game's dialog layer sets it (the boxes themselves are the test's).
    SetDialogPauseHook(NetSetPauseCode);

    ResetCampaignRules(&gCampaignRules);
    InstallLayerHooks();
    SetRoutingClock({});
    InstallBattleScreens();
    SetBattleFrameRunner(RunBattleFrame);
    SetFramePainter(PaintScreenMode);
    CreateOrderLists();
    static BattleUnits units;
    SetCurrentBattleUnits(&units);
    SetGadgetButtonProbe(nullptr);
    ResetCursorShowCount();
    LoadCursors();
    InitInputAndKeys();

    SetScreenMode(kScreenModeStartup);
    input.RunFor(10);
    AdvanceScreenMode();
    if (GetScreenMode() != kScreenModeMainMenu) return Refuse(error, "no main menu");
    return true;
}

// From the main menu to the battle screen during deployment: the single
// battle of the set-up list's row, both sides seen, the seed.
inline bool EnterBattle(scripted::ScriptedInput& input, int scenarioRow, int32_t seed, std::string* error) {
    if (GetScreenMode() != kScreenModeMainMenu) return Refuse(error, "not on the main menu");
    input.RunFor(10);
    ClickOn(input, GetGadget(GetCurrentScreen()->Gadgets(), 0));
    if (GetScreenMode() != kScreenModeGameSetup) return Refuse(error, "no set-up screen");
    auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
    if (setup == nullptr || setup->Get(kCmdList) == nullptr) return Refuse(error, "no set-up list");
    if (scenarioRow != 0) {
        const Rect list = setup->Get(kCmdList)->rect;
        ClickAt(input, list.left + 4, list.top + 15 + 30 * scenarioRow);
        if (SetupSelectedEntry() != scenarioRow) return Refuse(error, "the scenario row was not selected");
    }
    GetGameSetup()->options.seeEnemy[0] = GetGameSetup()->options.seeEnemy[1] = 1;
    SetRandomSeed(0);
    if (!ClickOn(input, setup->Get(kCmdStart))) return Refuse(error, "no Start button");
    auto* groups = static_cast<BattleGroupScreen*>(GetScreenObject(18));
    if (GetScreenMode() != 18 || groups == nullptr) return Refuse(error, "no battle groups");
    SetRandomSeed(seed);
    if (!ClickOn(input, groups->Get(kBGBegin))) return Refuse(error, "no Begin button");
    if (GetScreenMode() != kScreenModeBattle || !IsInBattle()) return Refuse(error, "the battle did not begin");
    ClickAt(input, 400, 300);
    if (IsPopupOpen()) return Refuse(error, "the begin popup stayed open");
    return true;
}

// The HUD's end button: deployment over, the battle clock runs.
inline bool EndDeployment(scripted::ScriptedInput& input) {
    if (!ClickOn(input, GetHudButton(kHudEndButton))) return false;
    return IsBattleClockRunning();
}

// Back to the main menu from a battle that ended (Escape on the pages after it).
inline void BackToMainMenu(scripted::ScriptedInput& input) {
    for (int i = 0; i < 20 && GetScreenMode() != kScreenModeMainMenu; ++i) {
        input.Key("esc");
        input.RunFor(10);
    }
}

}  // namespace demostart
