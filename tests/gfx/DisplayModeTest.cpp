// Display modes: the mode list, the best and the nearest mode, the modes the
// device is created and reset with, and fitting the mode to a battle map.
// Adapters are faked (modes and desktop); the device runs on a hidden window
// of the dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../core/FilesTestSupport.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "gfx/Direct3D.h"
#include "gfx/GraphicsPort.h"

namespace {
using Modes = std::vector<std::pair<uint32_t, uint32_t>>;

struct Size {
    uint32_t width, height;
    bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.width << " x " << s.height; }

void FakeAdapter(const Modes& modes, Size desktop) {
    std::vector<uint32_t> flat;
    for (const auto& [w, h] : modes) {
        flat.push_back(w);
        flat.push_back(h);
    }
    SetAdapterModesForTests(reinterpret_cast<const uint32_t(*)[2]>(flat.data()), static_cast<int>(modes.size()),
                            desktop.width, desktop.height);
}

class DisplayModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        std::string error;
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        CheckRegistryKeyIn(dir_ / "settings");
        SetScreenPort(&screen_);
    }
    void TearDown() override {
        Close();
        SetScreenPort(nullptr);
        SetAdapterModesForTests(nullptr, 0, 0, 0);
        FreeDisplayModes();
        CloseRegistryKey();
        ResetSettingsForTests();
        UnloadResourceLibrary();
    }

    void SetScreen(int width, int height) {
        SetSettingInt(kSetScreenX, width);
        SetSettingInt(kSetScreenY, height);
    }
    Size Screen() const {
        return {static_cast<uint32_t>(GetSettingInt(kSetScreenX)), static_cast<uint32_t>(GetSettingInt(kSetScreenY))};
    }

    // The device on a fresh hidden window, full screen or windowed, with the
    // ScreenX and ScreenY settings given.
    bool Open(bool fullScreen, int screenWidth, int screenHeight) {
        Close();
        SetScreen(screenWidth, screenHeight);
        SetSetting(kSetWindowed, fullScreen ? 0 : 1);
        window_ = SDL_CreateWindow("display modes", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
        return window_ != nullptr && InitDirect3D(window_);
    }
    void Close() {
        ShutdownDirect3D();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    static Size Display() {
        return {static_cast<uint32_t>(GetDisplayWidth()), static_cast<uint32_t>(GetDisplayHeight())};
    }

    ScopedTempDir dir_;
    GraphicsPort screen_;
    SDL_Window* window_ = nullptr;
};

Size ModeSize(const DisplayMode* m) { return m != nullptr ? Size{m->width, m->height} : Size{0, 0}; }

TEST(DisplayModes, TheListHoldsEachUsableSizeOnceByWidth) {
    // 800 x 600, 1024 x 768 at two refresh rates, 1280 x 1024.
    FakeAdapter({{800, 600}, {1024, 768}, {1024, 768}, {1280, 1024}}, {1280, 1024});
    EnumerateDisplayModes();
    std::vector<Size> got;
    for (const DisplayMode* m = GetDisplayModeList(); m != nullptr; m = m->next) got.push_back(ModeSize(m));
    EXPECT_EQ(got, (std::vector<Size>{{1024, 768}, {1280, 1024}}));
    for (const DisplayMode* m = GetDisplayModeList(); m != nullptr; m = m->next) {
        EXPECT_EQ(m->bits, 32u);
        EXPECT_EQ(m->refresh, 0u);
    }
    SetAdapterModesForTests(nullptr, 0, 0, 0);
    FreeDisplayModes();
}

TEST(DisplayModes, BestIsTheLargestOfTheDesktopsAspect) {
    struct Case {
        const char* what;
        Modes modes;
        Size desktop;
        Size best;    // what PickBestDisplayMode outputs
        Size result;  // the mode it returns
    } cases[] = {
        {"16:9 desktop", {{1024, 768}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {1280, 1024}},
         {1920, 1080}, {1920, 1080}, {1920, 1080}},
        {"a 16:9 desktop without a 16:9 mode: nothing matches, the narrowest is used",
         {{1280, 1024}, {1024, 768}}, {1920, 1080}, {0, 0}, {1024, 768}},
        {"5:4", {{1280, 1024}, {1024, 768}}, {1280, 1024}, {1280, 1024}, {1280, 1024}},
        {"16:10, larger modes of other aspects", {{1024, 768}, {1280, 800}, {1440, 900}, {1680, 1050}, {1920, 1200},
                                                  {2560, 1440}}, {1680, 1050}, {1920, 1200}, {1920, 1200}},
        {"4:3 below 1024 x 768 does not count", {{800, 600}, {1024, 768}, {1600, 1200}}, {1600, 1200}, {1600, 1200},
         {1600, 1200}},
    };
    for (const Case& c : cases) {
        FakeAdapter(c.modes, c.desktop);
        uint32_t w = 99, h = 99;
        const DisplayMode* mode = nullptr;
        EXPECT_TRUE(PickBestDisplayMode(&w, &h, &mode)) << c.what;
        EXPECT_EQ((Size{w, h}), c.best) << c.what;
        EXPECT_EQ(ModeSize(mode), c.result) << c.what;
    }
    SetAdapterModesForTests(nullptr, 0, 0, 0);
    FreeDisplayModes();
}

// The device is created in the stored mode, or the best or nearest one, and
// then (full screen) asked for 1024 x 768, which a desktop of another aspect
// turns into the nearest mode of its own aspect.
TEST_F(DisplayModeTest, FullScreenStartUpModes) {
    struct Case {
        const char* what;
        Modes modes;
        Size desktop;
        int screenX, screenY;
        Size display;
    } cases[] = {
        {"1024 x 768 with a 16:10 desktop: the mode up to 1280 x 1024 nearest 1.6",
         {{1024, 768}, {1152, 864}, {1280, 800}, {1280, 1024}, {1680, 1050}}, {1680, 1050}, 1280, 1024, {1280, 800}},
        {"1152 x 864 not offered: nothing up to 1152 x 864 qualifies, the first listed mode",
         {{1024, 768}, {1280, 1024}}, {1280, 1024}, 1152, 864, {1024, 768}},
        {"ScreenX 0 on a 16:9 desktop without a 16:9 mode: the first listed", {{1024, 768}, {1280, 1024}},
         {1920, 1080}, 0, 0, {1024, 768}},
        {"a stored 16:9 mode on a 16:9 desktop stays", {{1024, 768}, {1920, 1080}}, {1920, 1080}, 1920, 1080,
         {1920, 1080}},
        {"the design size", {{1024, 768}, {1280, 1024}}, {1024, 768}, 1024, 768, {1024, 768}},
    };
    for (const Case& c : cases) {
        FakeAdapter(c.modes, c.desktop);
        ASSERT_TRUE(Open(true, c.screenX, c.screenY)) << c.what;
        EXPECT_FALSE(IsWindowed());
        EXPECT_EQ(Display(), c.display) << c.what;
        EXPECT_EQ(Screen(), (Size{static_cast<uint32_t>(c.screenX), static_cast<uint32_t>(c.screenY)})) << c.what;
    }
}

// A mode change in full screen: the mode asked for when it is listed and not
// smaller than ScreenX x ScreenY or of the desktop's aspect, else the nearest.
TEST_F(DisplayModeTest, ModeChangesInFullScreen) {
    EXPECT_EQ(SetDisplayMode(1024, 768), 0) << "no device";
    FakeAdapter({{1024, 768}, {1152, 864}, {1280, 800}, {1280, 1024}, {1680, 1050}}, {1680, 1050});
    ASSERT_TRUE(Open(true, 1280, 1024));
    struct Case {
        Size request;
        Size display;
    } cases[] = {
        {{1280, 1024}, {1280, 1024}},  // the stored size itself
        {{1024, 768}, {1280, 800}},    // smaller and 1.33 against the desktop's 1.6
        {{1280, 800}, {1280, 800}},    // smaller but of the desktop's aspect
        {{1600, 1200}, {1024, 768}},   // not listed, above 1280 x 1024: nothing qualifies, the first listed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetDisplayMode(c.request.width, c.request.height), 1) << c.request;
        EXPECT_EQ(Display(), c.display) << c.request;
    }
}

// Among the modes between the request and ScreenX x ScreenY, full screen
// takes the first whose aspect is nearest the desktop's, a window the widest.
TEST_F(DisplayModeTest, NearestModeWithinTheStoredSize) {
    FakeAdapter({{1024, 768}, {1280, 800}, {1280, 1024}, {1680, 1050}, {1920, 1200}, {2560, 1600}}, {1680, 1050});
    struct Case {
        Size request;
        Size fullScreen, windowed;  // outputs (0 x 0: none qualified, the first listed is returned)
    } cases[] = {
        {{1024, 768}, {1280, 800}, {1920, 1200}},
        {{1300, 900}, {1680, 1050}, {1920, 1200}},
        {{1920, 1200}, {1920, 1200}, {1920, 1200}},
        {{2000, 1200}, {0, 0}, {0, 0}},
    };
    for (bool fullScreen : {true, false}) {
        ASSERT_TRUE(Open(fullScreen, 1920, 1200));
        for (const Case& c : cases) {
            uint32_t w = c.request.width, h = c.request.height;
            const DisplayMode* mode = nullptr;
            EXPECT_TRUE(PickNearestDisplayMode(&w, &h, &mode));
            const Size want = fullScreen ? c.fullScreen : c.windowed;
            EXPECT_EQ((Size{w, h}), want) << c.request << (fullScreen ? " full screen" : " windowed");
            const Size returned = want == Size{0, 0} ? Size{1024, 768} : want;
            EXPECT_EQ(ModeSize(mode), returned) << c.request;
        }
    }
}

TEST_F(DisplayModeTest, FittingTheModeToABattleMap) {
    struct Case {
        const char* what;
        int screenX, screenY, mapWidth, mapHeight;
        bool fits;
        Size screen;  // ScreenX x ScreenY afterwards
    } cases[] = {
        {"a map as large as the screen", 1600, 1200, 1600, 1200, true, {1280, 1024}},
        {"a map below 800 x 600", 1024, 768, 700, 500, false, {800, 600}},
        {"a map narrower than the screen but higher", 1920, 1080, 1600, 1200, true, {1280, 1024}},
        {"a larger map keeps the screen", 1024, 768, 2048, 1536, true, {1024, 768}},
        {"each size tried once, in order", 1024, 768, 1200, 700, true, {800, 600}},
        {"an unreadable picture changes nothing", 1280, 1024, 0, 0, false, {1280, 1024}},
    };
    for (const Case& c : cases) {
        SetScreen(c.screenX, c.screenY);
        EXPECT_EQ(FitDisplayModeToMap(c.screenX, c.screenY, c.mapWidth, c.mapHeight), c.fits) << c.what;
        EXPECT_EQ(Screen(), c.screen) << c.what;
    }
}

// At battle start the full-screen mode is fitted to the map for that battle;
// the player's ScreenX and ScreenY stay as they were.
TEST_F(DisplayModeTest, BattleStartFitsTheModeForThatBattleOnly) {
    FakeAdapter({{1024, 768}, {1280, 1024}}, {1280, 1024});
    ASSERT_TRUE(Open(true, 1280, 1024));
    struct Case {
        int mapWidth, mapHeight;
        int result;
        Size display;
        Rect screenRect;
    } cases[] = {
        {1600, 1200, 1, {1280, 1024}, {0, 0, 1280, 1024}},
        // 800 x 600 is not offered: the nearest search up to it finds nothing
        // and the first listed mode is used; the screen rectangles are 800 x 600.
        {1024, 768, 1, {1024, 768}, {0, 0, 800, 600}},
        {700, 500, 0, {1024, 768}, {0, 0, 800, 600}},
        {0, 0, 0, {1024, 768}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyDisplaySettings(c.mapWidth, c.mapHeight), c.result) << c.mapWidth;
        EXPECT_EQ(Display(), c.display) << c.mapWidth;
        EXPECT_EQ(screen_.portRect.right, c.screenRect.right) << c.mapWidth;
        EXPECT_EQ(screen_.portRect.bottom, c.screenRect.bottom) << c.mapWidth;
        EXPECT_EQ(Screen(), (Size{1280, 1024})) << c.mapWidth;
    }
    // A window takes the back buffer's size whatever the map.
    ASSERT_TRUE(Open(false, 1280, 1024));
    EXPECT_EQ(ApplyDisplaySettings(700, 500), 1);
    EXPECT_EQ(screen_.portRect.right, 1024);
    EXPECT_EQ(screen_.portRect.bottom, 768);
}
}  // namespace
