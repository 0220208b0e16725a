/*
 * Builds a complete front end for one test at a time and takes it down again, so that tests can
 * drive screens by mouse, keys and frames and then read back pixels, settings and files. SetUp
 * creates the private folders and changes into the game folder before any game data is loaded,
 * then brings up window, hooks, banks and screens in that order. The helpers feed events into the
 * screen routing, while callbacks write what happened into the globals of frontend_test and into
 * the fixture's own queues. Because globals and hooks outlive a fixture object, SetUp resets the
 * former and TearDown removes most of the latter.
 */
#pragma once
// The front end on a game folder of its own: the demo game data (linked from
// the built game folder, with or without the demo videos), a private
// documents folder for the player's saves and scenarios, private settings, a
// hidden 1024 x 768 window with the software renderer, the screens bank and
// the image archive, an injected clock, and every screen registered as the
// application registers them. Questions are answered from a queue, name
// prompts by a dialog driver; music and sounds are recorded.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../core/FilesTestSupport.h"
#include "../support/PixelImage.h"
#include "app/CampaignScreens.h"
#include "app/LoadGameData.h"
#include "battle/sim/BattleState.h"
#include "battle/view/BattleView.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/StrategicScreen.h"
#include "core/DialogTemplates.h"
#include "core/Errors.h"
#include "core/FileLayer.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "frontend/ChatWindow.h"
#include "frontend/CommandScreen.h"
#include "frontend/FileLists.h"
#include "frontend/FrontEndHooks.h"
#include "frontend/GameSetup.h"
#include "frontend/IntroPages.h"
#include "frontend/MainScreen.h"
#include "frontend/NetScreen.h"
#include "strategic/screens/BattleGroupScreen.h"
#include "strategic/screens/MapScreen.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "net/NetworkSession.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/render.h"
#include "platform/window.h"
#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalDialog.h"
#include "ui/Movies.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"
#include "ui/UiButtons.h"

namespace frontend_test {
// The time the front end sees. It stands still until a test adds to it, so the gap between two
// clicks is exactly what the test makes it.
inline uint32_t gNow = 1000;
// What the gadget button probe reports; Press and Release keep it in step with the events they
// route.
inline bool gButtonHeld = false;
// Set by the confirmQuit hook once AskQuit says yes, and read back by the isQuitting hook.
inline bool gQuitting = false;
inline std::vector<std::string> gMusic;  // "+0" played, "-0" stopped
inline std::vector<int> gSounds;
}  // namespace frontend_test

class FrontEndTest : public ::testing::Test {
protected:
    // Whether the game folder has the demo videos.
    virtual bool WithVideos() const { return true; }

    // A fatal assertion ends SetUp early and skips the test body, but googletest still runs
    // TearDown, which therefore has to cope with a half-built front end.
    void SetUp() override {
        using namespace frontend_test;
        // The last argument 0 keeps a video driver already chosen in the environment, while the 1
        // below forces the software renderer whatever was set.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        std::string error;
        // TearDown leaves the library loaded, so later tests in the same process normally reuse
        // it; the check covers a first test and one that follows an unload.
        if (!IsResourceLibraryLoaded()) {
            ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        }
        std::map<int, DialogTemplate> templates;
        ASSERT_TRUE(ParseDialogTemplatesText(GetResourceSection("dialogs"), true, &templates, &error)) << error;
        SetLoadedDialogTemplates(std::move(templates));

        // The game folder: the built one's parts, the videos only when asked;
        // without the demo saved games and user scenarios, which a first start would
        // copy into the player's folders (the tests fill those themselves).
        namespace fs = std::filesystem;
        game_ = root_ / "game";
        // Videos is a real folder here, not a link, so that it can stay empty when WithVideos is
        // false and take single links when it is true.
        fs::create_directories(game_ + "/Videos");
        for (const auto& e : fs::directory_iterator(VARNOK_GAME_DIR)) {
            const std::string name = e.path().filename().string();
            if (name == "Videos" || name == "DemoSavedGames" || name == "DemoUserScenarios") continue;
            // Entries are linked whole, so a test that writes below a linked folder changes the
            // built game folder itself.
            fs::create_symlink(e.path(), game_ + "/" + name);
        }
        if (WithVideos())
            for (const auto& e : fs::directory_iterator(std::string(VARNOK_GAME_DIR) + "/Videos"))
                fs::create_symlink(e.path(), game_ + "/Videos/" + e.path().filename().string());
        ::setenv("VARNOK_DOCUMENTS_DIR", (root_ / "docs").c_str(), 1);
        // With a null buffer getcwd allocates the result, which is why it is freed once copied. It
        // must be read before the chdir below, since TearDown returns to it.
        char* cwd = ::getcwd(nullptr, 0);
        savedCwd_ = cwd;
        std::free(cwd);
        ASSERT_EQ(::chdir(game_.c_str()), 0);
        answers.clear();
        boxes.clear();
        // Each box records its text and takes the front answer. With an empty queue the low four
        // bits of the style decide: a Yes/No box gets Yes, any other gets OK. A test that needs No
        // must queue it.
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) -> int {
            boxes.push_back(r.text);
            if (answers.empty()) return (r.style & 0xF) == kMbYesNo ? kIdYes : kIdOk;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        // Settings left in memory by an earlier test are dropped before the key is opened in the
        // private folder, and the windowed setting is written only after that, so it lands there.
        CloseRegistryKey();
        ResetSettingsForTests();
        CheckRegistryKeyIn(root_ / "settings");
        SetSetting(kSetWindowed, 1);
        InitDirectorySlots();
        InitGameFolders();
        ASSERT_EQ(LoadGameData(), 1);

        window_ = SDL_CreateWindow("front end", 0, 0, kDesignWidth, kDesignHeight, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(InitDirect3D(window_));
        // The first byte of each entry equals its index, so no two entries are alike. Entry 100
        // becomes 100, 44 (300 cut to a byte) and 155.
        uint8_t palette[768];
        for (int i = 0; i < 256; ++i) {
            palette[3 * i] = static_cast<uint8_t>(i);
            palette[3 * i + 1] = static_cast<uint8_t>(i * 3);
            palette[3 * i + 2] = static_cast<uint8_t>(255 - i);
        }
        LoadPaletteFromBytes(palette);
        // These live outside the fixture object, so values from the previous test would otherwise
        // still be here.
        gNow = 1000;
        gButtonHeld = false;
        gQuitting = false;
        gMusic.clear();
        gSounds.clear();
        SetPlatformClockOverride([] { return gNow; });
        SetGadgetButtonProbe([] { return gButtonHeld; });
        SetMusicObserverForTests(
            [](int32_t entry, bool play) { gMusic.push_back((play ? "+" : "-") + std::to_string(entry)); });
        SetSoundEffectObserverForTests([](int32_t id) { gSounds.push_back(id); });
        PlatformResetInputState();
        ClearCursorOffset();
        ReleasePointerCapture();
        ResetScreenManagerForTests();
        InstallBattleUiHooks();
        InstallFrontEndUiHooks();
        FrontEndAppHooks app;
        // AskQuit puts its question through the message box provider above, so the queued answer
        // decides whether the flag is set.
        app.confirmQuit = [] {
            if (AskQuit()) gQuitting = true;
        };
        app.isQuitting = [] { return gQuitting; };
        InstallFrontEndAppHooks(app);
        CreateStatusBanner();
        ASSERT_TRUE(LoadGadgetBank(0));
        ASSERT_TRUE(OpenImageArchiveFile((game_ + "/Graphics/QVImages.pix").c_str()));
        // The null backend needs no sound device; what was asked for is seen through the two
        // observers instead.
        ASSERT_TRUE(AudioOpen(AudioBackend::kNull));
        InitMovieTable();
        InitScreenManager();
        ScreenPort();
        // The settings folder is new, so apart from the windowed setting the record is filled from
        // default values.
        CreateGameSetup()->InitFromSettings();
        ResetNetworkSeamForTests();
        InitChatWindow();
        CreateStrategicMap();
        RegisterMainScreen();
        RegisterCommandScreen();
        RegisterCampaignScreens(500);
        RegisterStrategicScreen();
        RegisterNetScreen();
        InstallIntroPages();
        // In the units of gNow: two clicks with the clock untouched are 0 apart, while a step of
        // 5000 between them puts them well outside the double-click time.
        SetListDoubleClickTime(500);
        SetDialogDriver(nullptr);
    }

    // The screen mode is set to 0 and the screen manager reset first, while the map, the set-up
    // record, the gadget bank and the archive still exist; only then are those freed.
    void TearDown() override {
        // The driver set by AnswerNames captures this fixture, so it must not outlive it. The same
        // holds for the message box provider cleared further down.
        SetDialogDriver(nullptr);
        SetScreenMode(0);
        ResetScreenManagerForTests();
        FreeGameFileLists();
        FreeChatWindow();
        FreeStrategicMap();
        GameStateHolder::Free();
        FreeGameSetup();
        ResetNetworkSeamForTests();
        ShutdownMovies();
        AudioClose();
        CloseImageArchive();
        UnloadGadgetBank();
        FreeStatusBanner();
        ForgetGadgetHold();
        ReleasePointerCapture();
        PlatformResetInputState();
        SetGadgetButtonProbe(nullptr);
        SetMusicObserverForTests(nullptr);
        SetSoundEffectObserverForTests(nullptr);
        SetPlatformClockOverride({});
        // The renderer was set up on the window, so it is shut down before the window is
        // destroyed.
        ShutdownDirect3D();
        // Still null when SetUp stopped before the window was made.
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        FreeBattleTables();
        FreeGameFolders();
        FreeDirectoryPaths();
        CloseRegistryKey();
        ResetSettingsForTests();
        SetMessageBoxAnswerProvider(nullptr);
        ResetErrorStateForTests();
        // The working directory belongs to the whole process, so without this the next test would
        // start inside this test's game folder.
        if (::chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
        ::unsetenv("VARNOK_DOCUMENTS_DIR");
    }

    // --- the player's folders ---
    static std::string FolderOf(GameFolder folder) {
        // A trailing slash is added when missing, so callers can append a file name directly; an
        // empty path stays empty rather than turning into the root folder.
        std::string path;
        GetDirectoryRefPath(&path, GetGameFolderRef(folder));
        if (!path.empty() && path.back() != '/') path += '/';
        return path;
    }
    std::string SavedGames() const { return FolderOf(kGameFolderSavedGames); }
    std::string UserScenarios() const { return FolderOf(kGameFolderUserScenarios); }
    std::string Demo(const std::string& name) const { return std::string(VARNOK_GAME_DIR) + "/" + name; }
    // Makes the missing parent folders and replaces an existing file. A failed copy throws, which
    // googletest reports as a failure of the test.
    void CopyIn(const std::string& from, const std::string& to) const {
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    }
    // A scenario file: the demo user scenario with another name and description.
    void WriteScenario(const std::string& path, const char* description) const {
        // Only the description inside the file changes; the other name is just the path written
        // to. snprintf cuts a long description to the field and ends it with a null. A failed
        // assertion leaves this helper only, not the calling test.
        ScenarioData sd;
        ASSERT_EQ(ReadScenarioFile(Demo("DemoUserScenarios/Hill Patrol").c_str(), &sd), 1);
        std::snprintf(sd.header.description, sizeof sd.header.description, "%s", description);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(WriteScenarioFile(path.c_str(), &sd), 1);
    }

    // --- frames and input ---
    static void Frame() {
        // Selects the back buffer, the same null target that Pixel reads, so a pixel probed after
        // a frame comes from that frame.
        RenderSetTarget(nullptr);
        PaintScreenMode();
    }
    static uint32_t Pixel(int x, int y) {
        uint32_t p = 0;
        RenderReadPixels(nullptr, x, y, 1, 1, &p, 4);
        return p;
    }
    static uint32_t Palette(int index) { return GetPaletteColor(static_cast<uint8_t>(index), 255); }
    // Reads one pixel from the loaded bank, for comparison with the screen. The bytes lie blue,
    // green, red, alpha, so 10 20 30 FF (hex) gives 0xFF302010. A missing frame or one that isn't
    // 32-bit gives 0; x and y must lie inside the frame.
    static uint32_t BankPixel(int set, int frame, int x, int y) {
        GadgetFrameInfo info;
        if (!GetGadgetFrame(set, frame, &info) || info.pixels == nullptr || !info.is32) return 0;
        const uint8_t* p = info.pixels + (static_cast<size_t>(y) * info.width + x) * 4;
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Compares the three colour bytes one by one and ignores alpha. With the default tolerance
    // 0x102030 matches 0x132030, a difference of 3, but not 0x142030.
    static ::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 3) {
        for (int s = 0; s <= 16; s += 8) {
            const int a = (got >> s) & 0xFF, b = (want >> s) & 0xFF;
            if (std::abs(a - b) > tolerance)
                return ::testing::AssertionFailure() << std::hex << "got 0x" << got << " want 0x" << want;
        }
        return ::testing::AssertionSuccess();
    }
    // Goes through the platform's event translation, so the stored pointer position changes as
    // with a real mouse, and then runs one idle step so that the screen can react to it.
    static void MoveTo(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        PlatformTranslateEvent(e);
        ScreenIdle();
    }
    // The pointer arrives with the button still up, and the probe reads held before the event is
    // routed, so a gadget asking during the event gets an answer that agrees with it.
    static void Press(int x, int y) {
        MoveTo(x, y);
        frontend_test::gButtonHeld = true;
        InputEvent e{kInputButtonDown, 0, x, y, 0};
        RouteMouseEvent(&e);
    }
    // The move happens with the button still held, like the end of a drag; the probe turns false
    // before the up event is routed.
    static void Release(int x, int y) {
        MoveTo(x, y);
        frontend_test::gButtonHeld = false;
        InputEvent e{kInputButtonUp, 0, x, y, 0};
        RouteMouseEvent(&e);
    }
    static void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    // A click at the centre of a gadget of the current screen's set.
    static void ClickGadget(const Gadget* g) {
        // A null gadget fails here but returns only to the caller, which carries on without the
        // click.
        ASSERT_NE(g, nullptr);
        Click((g->rect.left + g->rect.right) / 2, (g->rect.top + g->rect.bottom) / 2);
    }
    static void Key(int16_t kind, int32_t key) {
        InputEvent e{kind, key, 0, 0, 0};
        RouteKeyEvent(&e);
    }
    // The delta travels in the field that holds the key for key events, and the position is always
    // 0, 0.
    static void Wheel(int delta) {
        InputEvent e{kInputWheel, delta, 0, 0, 0};
        RouteMouseEvent(&e);
    }

    // --- pixel goldens ---
    // The rectangles of the shown gadgets first..last of `set` that carry
    // text (text images and labelled gadgets): what a golden masks.
    static std::vector<Rect> TextGadgetRects(GadgetSet* set, int first, int last) {
        // Both ends of the id range count. Ids without a gadget and hidden gadgets are passed
        // over.
        std::vector<Rect> rects;
        for (int id = first; id <= last; ++id) {
            const Gadget* g = GetGadget(set, id);
            if (g == nullptr || Gadget::IsHidden(g)) continue;
            if (g->type == kGadgetTextImage || (g->label != nullptr && g->label[0] != '\0')) rects.push_back(g->rect);
        }
        return rects;
    }
    // The whole screen as the back buffer holds it after a painted frame,
    // each rectangle painted black.
    static PixelImage MaskedScreenShot(const std::vector<Rect>& masks) {
        // Masks are clipped to the picture, and their right and bottom edges are left out: a mask
        // from 1000 to 1100 blackens columns 1000 to 1023 of a shot 1024 wide.
        Frame();
        PixelImage shot = CaptureBackBuffer(0, 0, kDesignWidth, kDesignHeight);
        for (const Rect& r : masks)
            for (int y = std::max(0, r.top); y < std::min(shot.height, r.bottom); ++y)
                for (int x = std::max(0, r.left); x < std::min(shot.width, r.right); ++x)
                    shot.pixels[static_cast<size_t>(y) * shot.width + x] = 0xFF000000u;
        return shot;
    }
    // The game's own colour table in place of the fixture's made-up one, so
    // that a golden shows the colours a player sees (before anything is drawn).
    // The set-up's first single battle ("Village Skirmish") started: its
    // battle-group screen.
    static BattleGroupScreen* EnterDemoBattleGroups() {
        // Walks through the menu and the set-up as a player would. The mode is checked with EXPECT
        // because a function returning a value can't use ASSERT, so the pointer is returned even
        // after a failed check.
        SetScreenMode(kScreenModeMainMenu);
        SetScreenMode(kScreenModeGameSetup);
        auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
        setup->SelectListKind(0);
        ClickGadget(setup->Get(kCmdStart));
        EXPECT_EQ(GetScreenMode(), kBattleGroupMode);
        return static_cast<BattleGroupScreen*>(GetScreenObject(kBattleGroupMode));
    }
    // Nothing puts the made-up table back within the test; the next SetUp loads it again.
    static void UseGamePalette() { LoadPalette(); }
    static std::string ScreenGolden(const char* name) {
        return std::string(VARNOK_SOURCE_DIR) + "/tests/strategic/screens/golden/" + name;
    }

    // The name prompts and the name entry answered with `name` (OK), or cancelled.
    void AnswerNames(std::vector<std::string> names) {
        // Each prompt uses up one name, in order, and is cancelled once none are left, so an empty
        // list cancels every prompt. The driver stays installed until it is replaced or TearDown
        // clears it.
        names_ = std::move(names);
        SetDialogDriver([this](int templateId, ModalDialog& d) {
            prompts.push_back(templateId);
            if (names_.empty()) {
                d.Click(kDlgCancel);
                return;
            }
            const std::string name = names_.front();
            names_.erase(names_.begin());
            // The edit field has its own id in template 251; the other templates handled here use
            // 1030.
            const int edit = templateId == 251 ? 1031 : 1030;
            d.Type(edit, name);
            d.Click(kDlgOk);
        });
    }

    // Holds the game, docs and settings folders of this test.
    ScopedTempDir root_;
    std::string game_;
    // Answers for coming message boxes, front first.
    std::deque<int> answers;
    // The text of each message box shown, oldest first; a test clears it before counting the boxes
    // of a single step.
    std::vector<std::string> boxes;
    // Template ids of the dialogs the driver met. AnswerNames doesn't clear it, so ids add up over
    // the test.
    std::vector<int> prompts;

private:
    std::vector<std::string> names_;
    SDL_Window* window_ = nullptr;
    std::string savedCwd_;
};
