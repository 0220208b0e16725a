#pragma once
// battle_tool run's view options: --view attaches the battle view to an
// off-screen 1024 x 768 back buffer (a hidden window on the dummy video
// driver, the software renderer); between passes the scene update and one
// rendered frame run, each moving the view's own fake frame clock by 50 ms.
// The view reads the battle and never writes it: every view step runs under
// the game generator's draw ban, the view draws from its own generator
// (seeded with the run's seed) and neither the platform clock nor the battle
// clock is touched, so the hash lines are those of the run without a view.
// --shot FILE.png writes the last frame, --draw-log FILE the draw-call
// recorder's lines of the last frame. --view-at X,Y centres the view on that
// map pixel instead of the middle of the teams in play (kept inside the map),
// for shots of a chosen part of the battle. Header-only so that the
// determinism test runs it in-process.
#include <SDL.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/Aircraft.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleView.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/MapPictures.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Roofs.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleMarks.h"
#include "battle/view/ViewState.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/Archive.h"
#include "core/Settings.h"
#include "gfx/BattleViewServices.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/DrawRecorder.h"
#include "gfx/GraphicsPort.h"
#include "gfx/PngWriter.h"
#include "gfx/Surfaces.h"
#include "gfx/ResourceArchive.h"
#include "gfx/SpriteSet.h"
#include "platform/render.h"
#include "rules/GameRandom.h"
#include "ui/GadgetBank.h"
#include "ui/ScreenManager.h"

namespace viewrun {

inline constexpr int kShotWidth = 1024;
inline constexpr int kShotHeight = 768;
// The fake frame clock's step for the scene update and for the frame.
inline constexpr uint32_t kFrameStepMs = 50;

struct ViewOptions {
    bool view = false;
    std::string shot;     // --shot FILE.png
    std::string drawLog;  // --draw-log FILE
    bool centreGiven = false;  // --view-at X,Y
    int32_t centreX = 0, centreY = 0;
};

// --view-at's value: two decimal map-pixel coordinates "X,Y", each 0..99999
// (no sign, no blanks). False (and nothing set) for anything else.
inline bool ParseViewAt(const std::string& text, int32_t* x, int32_t* y) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    auto number = [](const std::string& digits, int32_t* out) {
        if (digits.empty() || digits.size() > 5) return false;
        int32_t v = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        *out = v;
        return true;
    };
    int32_t a = 0, b = 0;
    if (!number(text.substr(0, comma), &a) || !number(text.substr(comma + 1), &b)) return false;
    *x = a;
    *y = b;
    return true;
}

// The battle session's hooks of the run's view: the air strikes the
// simulation reports fly their aircraft (every other step keeps its least
// form, the view session doing loading and teardown itself).
class RunViewHooks : public BattleViewHooks {
public:
    void AirStrikeOrdered(int side, int x, int y, int heading) override {
        if (shown) StartAircraftPass(x, y, side, heading);
    }
    void AirStrikeStruck(int side) override {
        if (shown) MarkAircraftPassStruck(side);
    }
    bool shown = false;  // between the view's start and its end
};

// The view attached to a run: opened before the battle, started once the
// battle is set up, stepped between passes and finished before the battle
// ends. Closing puts back everything the view set in the process.
class ViewSession {
public:
    ViewSession() = default;
    ~ViewSession() { Close(); }
    ViewSession(const ViewSession&) = delete;
    ViewSession& operator=(const ViewSession&) = delete;

    // The hidden window, the device over a 1024 x 768 back buffer, the colour
    // table, the screen port and the battle gadget bank (when the game has one).
    bool Open(std::string* why) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(why, std::string("no video: ") + SDL_GetError());
        videoUp_ = true;
        // The device reads the window setting: a settings file of the run's
        // own, so the player's is never written.
        char folder[] = "/tmp/battle_tool_view_XXXXXX";
        if (::mkdtemp(folder) == nullptr) return Fail(why, "cannot make a settings folder");
        settingsFolder_ = folder;
        CheckRegistryKeyIn(settingsFolder_);
        SetSetting(kSetWindowed, 1);
        window_ = SDL_CreateWindow("battle_tool view", 0, 0, kShotWidth, kShotHeight, SDL_WINDOW_HIDDEN);
        if (window_ == nullptr) return Fail(why, std::string("no window: ") + SDL_GetError());
        if (!InitDirect3D(window_)) return Fail(why, "no drawing device");
        deviceUp_ = true;
        LoadPalette();
        ScreenPort();
        // The drawing layer's rotated sprites read the view's origin and
        // draw the vehicles' part pictures through the view.
        InstallBattleViewServices();
        servicesInstalled_ = true;
        // The run's view is this session: the battle's loading and teardown
        // keep their least forms (a process that installed the game's view
        // steps would otherwise load the view twice); the air strikes'
        // reports reach the view once it is started.
        InstallBattleViewHooks(&runHooks_);
        hooksInstalled_ = true;
        if (std::filesystem::exists("Graphics/GameGadg.gdg")) bankLoaded_ = LoadGadgetBankFile("Graphics/GameGadg.gdg", 1);
        // The panels' pictures (facing and order markers) come from the image archive.
        if (std::filesystem::exists("Graphics/QVImages.pix"))
            archiveOpened_ = OpenImageArchiveFile("Graphics/QVImages.pix");
        return true;
    }

    // Once the battle is set up: the view's pools, its clocks and generator,
    // the map's size and the view placed over the middle of the teams in play.
    void StartBattle(int32_t seed, const ViewOptions& options) {
        options_ = options;
        frameMs_ = 1000;
        ViewClocks clocks;
        clocks.frameMs = [this] { return frameMs_; };
        clocks.systemMs = [this] { return frameMs_; };
        SetViewClocks(clocks);
        TheViewRandom().Seed(static_cast<uint32_t>(seed));
        GameRandomDrawBan ban;
        // The sprite frames' texture set and atlas, and the soldier and
        // terrain sprite sets (bank slots 0 and 3).
        LoadBattleUnitGraphics();
        spritesLoaded_ = true;
        // The battle's archives (vehicle pictures, shadows, wrecks), unless
        // the process has them open already.
        if (gArchiveShadows == nullptr && HasBattleArchives()) {
            OpenArchives();
            archivesOpened_ = true;
        }
        InitBattleView();
        // The map's file name (the map header holds its title).
        const GameState* gs = GameStateHolder::Current();
        mapFile_ = BattleMapFileName(gs);
        LoadBattleMapPicture(mapFile_);
        LoadRoofs(mapFile_);
        LoadAnimationRules();
        rulesLoaded_ = true;
        // The battle screen's panels over the 1024 x 768 screen, then the
        // view placed over the middle of both sides' teams, or over
        // --view-at's point.
        GetViewState().screen = Rect{0, 0, kShotWidth, kShotHeight};
        const BridgePanelState& bridge = CurrentBattleState().bridgePanel;
        MakeBattleScreenPanels(bridge.exists != 0, bridge.side, bridge.side == CurrentBattleUnits().battle.localSide);
        panelsMade_ = true;
        int32_t cx = 0, cy = 0;
        if (options_.centreGiven) cx = options_.centreX, cy = options_.centreY;
        else ViewTeamsCentre(-1, &cx, &cy);
        CentreViewOn(cx, cy);
        PlaceBattleDecorations(gs);
        MakeBattleUnitSprites();
        if (std::filesystem::exists("LocalFX/Effects.azp")) {
            effectsArchive_ = std::make_unique<ZFile>(std::string("LocalFX/Effects.azp"));
            StartBattleEffects(effectsArchive_.get());
        }
        if (typeid(Events()) == typeid(BattleEvents)) {
            previousEvents_ = &Events();
            UnitHookSet hooks;
            hooks.events = &events_;
            InstallUnitHooks(hooks);
        }
        if (typeid(ViewHooks()) == typeid(UnitViewHooks)) {
            previousView_ = &ViewHooks();
            UnitHookSet hooks;
            hooks.view = &unitView_;
            InstallUnitHooks(hooks);
        }
        if (!options_.drawLog.empty()) InstallDrawRecorder(&recorder_);
        runHooks_.shown = true;
        started_ = true;
    }

    // Between two passes: the scene update and one rendered frame.
    void BetweenPasses() {
        if (!started_) return;
        GameRandomDrawBan ban;
        frameMs_ += kFrameStepMs;
        BeginViewFrame();
        UpdateBattleScene();
        frameMs_ += kFrameStepMs;
        BeginViewFrame();
        recorder_.Clear();
        BeginBackBufferFrame(0xFF000000u);
        DrawBattleScreen();
        ++frames_;
    }

    // Before the battle ends: the shot and the draw log of the last frame,
    // and the pools' figures. False with the reason when a file cannot be written.
    bool Finish(const std::function<void(const std::string&)>& out, std::string* why) {
        if (!started_) return true;
        out("view frames " + std::to_string(frames_) + " of map \"" + mapFile_ + "\" (picture " +
            std::to_string(BattleMapPictureWidth()) + " x " + std::to_string(BattleMapPictureHeight()) + ")");
        const Rect shown = GetViewState().viewMap;
        out("view shows map pixels " + std::to_string(shown.left) + "," + std::to_string(shown.top) + " .. " +
            std::to_string(shown.right) + "," + std::to_string(shown.bottom));
        const ScenePoolStats pools = GetScenePoolStats();
        out("view pools: sprite objects high-water " + std::to_string(pools.spriteHighWater) +
            ", animation records high-water " + std::to_string(pools.recordHighWater) + " (refused " +
            std::to_string(pools.recordRefused) + "), moving objects high-water " +
            std::to_string(pools.movingHighWater) + ", overlay items refused " + std::to_string(OverlayRefusedCount()));
        out("view textures awaiting release " + std::to_string(DeferredTextureCount()) + " (the last frame's)");
        if (!options_.shot.empty()) {
            std::vector<uint32_t> pixels(static_cast<size_t>(kShotWidth) * kShotHeight, 0);
            RenderSetTarget(nullptr);
            RenderReadPixels(nullptr, 0, 0, kShotWidth, kShotHeight, pixels.data(), 4 * kShotWidth);
            for (uint32_t& p : pixels) p |= 0xFF000000u;  // the back buffer's alpha means nothing on screen
            if (!WritePngRgbaFile(options_.shot, kShotWidth, kShotHeight, pixels.data()))
                return Fail(why, "cannot write " + options_.shot);
        }
        if (!options_.drawLog.empty()) {
            std::ofstream log(options_.drawLog);
            log << recorder_.Text();
            if (!log) return Fail(why, "cannot write " + options_.drawLog);
        }
        return true;
    }

    void Close() {
        if (previousEvents_ != nullptr) {
            UnitHookSet hooks;
            hooks.events = previousEvents_;
            InstallUnitHooks(hooks);
            previousEvents_ = nullptr;
        }
        if (previousView_ != nullptr) {
            UnitHookSet hooks;
            hooks.view = previousView_;
            InstallUnitHooks(hooks);
            previousView_ = nullptr;
        }
        runHooks_.shown = false;
        if (started_) {
            GameRandomDrawBan ban;
            if (panelsMade_) FreeBattleOwnPanels();
            FreeBattleViewParts();
            if (panelsMade_) FreeBattleScreenPanels();
            panelsMade_ = false;
            if (rulesLoaded_) FreeAnimationRules();
            rulesLoaded_ = false;
            effectsArchive_.reset();
            if (archivesOpened_) CloseArchives();
            archivesOpened_ = false;
            if (spritesLoaded_) {
                FreeBattleUnitGraphics();
                spritesLoaded_ = false;
            }
            InstallDrawRecorder(nullptr);
            SetViewClocks(ViewClocks{});
            ResetViewState();
            started_ = false;
        }
        if (bankLoaded_) {
            UnloadGadgetBank();
            bankLoaded_ = false;
        }
        if (archiveOpened_) {
            CloseImageArchive();
            archiveOpened_ = false;
        }
        if (hooksInstalled_) {
            InstallBattleViewHooks(nullptr);
            hooksInstalled_ = false;
        }
        if (servicesInstalled_) {
            SetBattleViewServices(BattleViewServices{});
            servicesInstalled_ = false;
        }
        if (deviceUp_) {
            if (GraphicsPort* port = GetScreenPort()) {
                SetScreenPort(nullptr);
                SetCurrentPort(nullptr);
                DisposePort(port);
            }
            ShutdownDirect3D();
            deviceUp_ = false;
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        if (videoUp_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            videoUp_ = false;
        }
        if (!settingsFolder_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(settingsFolder_, ec);
            settingsFolder_.clear();
        }
    }

private:
    static bool Fail(std::string* why, const std::string& text) {
        if (why != nullptr) *why = text;
        return false;
    }

    ViewOptions options_;
    std::string mapFile_;
    static bool HasBattleArchives() {
        for (const char* file : {"LocalFX/FT.azp", "Graphics/Guns.azp", "Graphics/Tanks.azp", "Graphics/Shadows.azp",
                                 "LocalFX/Effects.azp", "Graphics/Wrecks.azp"})
            if (!std::filesystem::exists(file)) return false;
        return true;
    }

    RunViewHooks runHooks_;
    BattleViewEvents events_;
    BattleEvents* previousEvents_ = nullptr;
    BattleUnitViewHooks unitView_;
    UnitViewHooks* previousView_ = nullptr;
    DrawRecorder recorder_;
    std::unique_ptr<ZFile> effectsArchive_;
    SDL_Window* window_ = nullptr;
    std::string settingsFolder_;
    uint32_t frameMs_ = 1000;
    int frames_ = 0;
    bool videoUp_ = false;
    bool deviceUp_ = false;
    bool bankLoaded_ = false;
    bool started_ = false;
    bool spritesLoaded_ = false;
    bool rulesLoaded_ = false;
    bool archivesOpened_ = false;
    bool archiveOpened_ = false;
    bool panelsMade_ = false;
    bool hooksInstalled_ = false;
    bool servicesInstalled_ = false;
};

// Hooks the view into the run's options: started after the set-up, a frame
// after every pass (after what `o` already does there), finished before the
// battle ends. `written` turns false with `why` when a file was not written.
template <typename RunOptions>
inline void AttachView(RunOptions* o, ViewSession* session, const ViewOptions& options,
                       std::function<void(const std::string&)> out, bool* written, std::string* why) {
    const int32_t seed = o->seed;
    o->afterStart = [session, options, seed] { session->StartBattle(seed, options); };
    auto previousAfter = o->afterPass;
    o->afterPass = [session, previousAfter](int32_t before) {
        if (previousAfter) previousAfter(before);
        session->BetweenPasses();
    };
    auto previousEnd = o->beforeEnd;
    o->beforeEnd = [session, previousEnd, out, written, why](auto* gs) {
        if (!session->Finish(out, why)) *written = false;
        session->Close();
        if (previousEnd) previousEnd(gs);
    };
}

}  // namespace viewrun
