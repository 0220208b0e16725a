// The settings start-up as the game runs it: the video subsystem is started
// first (no window), so the display check sees the adapter's modes, the
// desktop and the keyboard. The adapter is faked or the dummy driver's.
#include <SDL.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "../core/FilesTestSupport.h"
#include "app/ServiceHooks.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "frontend/GameSetup.h"
#include "gfx/Direct3D.h"
#include "platform/window.h"
#include "sound/SoundBank.h"
#include "sound/SoundVoices.h"

namespace {
// The display settings as the settings file holds them.
struct Stored {
    std::string screenX, screenY;
    int windowed, gameSpeed, staticFps;
    bool operator==(const Stored&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stored& s) {
    return out << s.screenX << " x " << s.screenY << ", windowed " << s.windowed << ", speed " << s.gameSpeed
               << ", StaticFPS " << s.staticFps;
}

class SettingsStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SetSoundOutputBackend(AudioBackend::kNull);
        std::string error;
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        folder_ = dir_ / "settings";
    }
    void TearDown() override {
        SDL_SetModState(KMOD_NONE);
        SetAdapterModesForTests(nullptr, 0, 0, 0);
        FreeDisplayModes();
        FreeGameSetup();
        ResetSoundLayerForTests();
        ResetSoundBanksForTests();
        SetSoundOutputBackend(AudioBackend::kDevice);
        CloseRegistryKey();
        ResetSettingsForTests();
        PlatformShutdownVideo();
        UnloadResourceLibrary();
    }

    // One start of the program as far as the settings go.
    void Start() {
        CloseRegistryKey();
        ResetSettingsForTests();
        CheckRegistryKeyIn(folder_);
        InitSettings();
    }

    // What the player chose, as the settings file holds it.
    void Choose(const char* screenX, const char* screenY, int windowed, int gameSpeed) {
        SetSettingText(kSetScreenX, screenX);
        SetSettingText(kSetScreenY, screenY);
        SetSetting(kSetWindowed, windowed);
        SetSetting(kSetGameSpeed, gameSpeed);
    }

    Stored FileHolds() {
        Json::Value root;
        std::istringstream in(ReadTextFile(folder_ + "/settings.json"));
        Json::CharReaderBuilder b;
        std::string errs;
        EXPECT_TRUE(Json::parseFromStream(b, in, &root, &errs)) << errs;
        return {root["ScreenX"].asString(), root["ScreenY"].asString(), root["Windowed"].asInt(),
                root["GameSpeed"].asInt(), root["StaticFPS"].asInt()};
    }

    ScopedTempDir dir_;
    std::string folder_;
};

TEST_F(SettingsStartupTest, AStoredModeTheAdapterOffersSurvivesRestarts) {
    const uint32_t modes[][2] = {{1024, 768}, {1280, 720}, {1280, 1024}, {1366, 768}, {1920, 1080}};
    SetAdapterModesForTests(modes, 5, 1920, 1080);
    // First start: the largest mode of the desktop's aspect, windowed, speed 0.
    Start();
    EXPECT_EQ(FileHolds(), (Stored{"1920", "1080", 1, 0, 11}));
    ASSERT_NE(GetGameSetup(), nullptr);

    // Full screen at 1920 x 1080 and speed 2 stay as they are, start after start.
    Choose("1920", "1080", 0, 2);
    for (int start = 0; start < 2; ++start) {
        Start();
        EXPECT_EQ(FileHolds(), (Stored{"1920", "1080", 0, 2, 11})) << "start " << start;
    }
    Choose("1280", "1024", 0, 2);
    Start();
    EXPECT_EQ(FileHolds(), (Stored{"1280", "1024", 0, 2, 11}));

    // A mode the adapter lacks falls back to the best one, windowed, speed 0.
    Choose("1152", "864", 0, 2);
    Start();
    EXPECT_EQ(FileHolds(), (Stored{"1920", "1080", 1, 0, 11}));
}

TEST_F(SettingsStartupTest, CtrlHeldAtStartResetsTheDisplay) {
    const uint32_t modes[][2] = {{1024, 768}, {1280, 1024}};
    SetAdapterModesForTests(modes, 2, 1280, 1024);
    Start();
    Choose("1024", "768", 0, 2);
    ASSERT_TRUE(PlatformInitVideo());
    SDL_SetModState(KMOD_LCTRL);
    Start();
    EXPECT_EQ(FileHolds(), (Stored{"1280", "1024", 1, 0, 11}));
    SDL_SetModState(KMOD_NONE);
    Choose("1024", "768", 0, 2);
    Start();
    EXPECT_EQ(FileHolds(), (Stored{"1024", "768", 0, 2, 11}));
}

// With the dummy driver's own adapter (one 1024 x 768 mode): the video
// subsystem is started by the settings start-up, and the mode list is SDL's.
TEST_F(SettingsStartupTest, TheRealAdapterIsAskedBeforeAnyWindow) {
    PlatformShutdownVideo();
    // Fixtures run earlier in the process may have started the video
    // subsystem themselves (each start counts): down to none, as at start.
    while (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    Start();
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(PlatformWindowHandle(), nullptr) << "no window yet";
    EXPECT_EQ(FileHolds(), (Stored{"1024", "768", 1, 0, 11}));
    Choose("1024", "768", 0, 2);
    Start();
    EXPECT_EQ(FileHolds(), (Stored{"1024", "768", 0, 2, 11}));
    ASSERT_NE(GetDisplayModeList(), nullptr);
    EXPECT_EQ(GetDisplayModeList()->width, 1024u);
    EXPECT_EQ(GetDisplayModeList()->next, nullptr);
}
}  // namespace
