/*
 * Checks video playback from loading to release, against a temporary game folder and a clock moved
 * by hand. The fixture enters that folder, then sets up folders, audio, movie table and screen
 * manager. A test loads a video with PlayMovie, starts it with RunMovie, adds milliseconds to now_
 * and calls PollMovieEvents so that playback catches up. Results are read from the active and
 * running flags, the screen mode and, through ShownFrame, the pixels drawn.
 */
#include "ui/Movies.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../core/FilesTestSupport.h"
#include "DialogFixture.h"
#include "app/Window.h"
#include "core/AppServices.h"
#include "core/FileLayer.h"
#include "platform/audio.h"
#include "ui/ScreenManager.h"

namespace {
const char* const kGameFolders[] = {"Videos",   "LocalFX",      "Graphics",      "Data",    "Data/Base",
                                    "Data/HELP", "Data/Battles", "Data/Ops",      "Data/Campaign",
                                    "Data/Bootcamp", "Data/Camp_Ops", "Maps"};

// Reads the whole file unchanged; a path that cannot be opened gives an empty vector, not an
// error.
std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// A game folder of its own whose Videos folder holds: video 0 cut to a third,
// video 1 random bytes, no video 2, video 3 whole.
class MoviesTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        const std::string home = root_ / "game";
        for (const char* f : kGameFolders) std::filesystem::create_directories(home + "/" + f);
        const std::string demo = std::string(VARNOK_GAME_DIR) + "/Videos/";
        std::vector<char> intro = ReadBytes(demo + "quellmarkintro.wmv");
        intro.resize(intro.size() / 3);
        std::ofstream(home + "/Videos/quellmarkintro.wmv", std::ios::binary).write(intro.data(), intro.size());
        std::string noise(40000, '\0');
        // A fixed seed gives the same bytes on each run. The state wraps at 32 bits and its top
        // byte is taken, since the low bits of such a generator repeat after short periods.
        uint32_t state = 99;
        for (char& c : noise) {
            state = state * 1664525u + 1013904223u;
            c = static_cast<char>(state >> 24);
        }
        WriteTextFile(home + "/Videos/K7Qintro.wmv", noise);
        std::filesystem::copy_file(demo + "MainScreen.wmv", home + "/Videos/MainScreen.wmv");
        // getcwd allocates this buffer, so it is freed once copied. The copy is made before the
        // first ASSERT, because TearDown still runs when SetUp stops early and needs a folder to
        // return to.
        char* cwd = ::getcwd(nullptr, 0);
        savedCwd_ = cwd;
        std::free(cwd);
        ::setenv("VARNOK_DOCUMENTS_DIR", (root_ / "docs").c_str(), 1);
        ASSERT_EQ(::chdir(home.c_str()), 0);
        InitDirectorySlots();
        InitGameFolders();
        ASSERT_TRUE(AudioOpen(AudioBackend::kNull));
        InitMovieTable();
        ScreenPort();
        InitScreenManager();
    }
    void TearDown() override {
        ShutdownMovies();
        ResetScreenManagerForTests();
        AudioClose();
        FreeGameFolders();
        FreeDirectoryPaths();
        // Leaves the temporary folder before root_ is destroyed with the fixture. ADD_FAILURE
        // reports without leaving the function, so the remaining clean-up still runs.
        if (::chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
        ::unsetenv("VARNOK_DOCUMENTS_DIR");
        DialogTest::TearDown();
    }

    // The frame number MainScreen.wmv shows, read from its bands as drawn
    // centred on the screen (512 x 384 at 256, 192).
    int ShownFrame() {
        RenderSetTarget(nullptr);
        RenderClear(0xFF000000u);
        RepaintMovie();
        // A band is 73 pixels wide and is sampled 36 pixels in, at x = 292 for band 0 and x = 730
        // for band 6.
        const int band = 512 / 7;
        int n = 0;
        for (int k = 0; k < 7; ++k) {
            const uint32_t p = Pixel(256 + k * band + band / 2, 192 + 192);
            const int luma = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
            // Band k carries bit k of the frame number: frame 25 lights bands 0, 3 and 4 (1 + 8 +
            // 16). Seven bands reach 127, enough for frames 0 to 74.
            if (luma > 80) n |= 1 << k;
        }
        return n;
    }

    ScopedTempDir root_;
    std::string savedCwd_;
};
}  // namespace

TEST_F(MoviesTest, MissingTruncatedAndRandomVideosMoveTheFrontEndOn) {
    EXPECT_STREQ(GetMovieName(2), "intro.wmv");
    EXPECT_EQ(GetMoviePath(2), "");
    EXPECT_NE(GetMoviePath(3), "");
    // Mode 4 is followed by mode 3.
    for (int n : {2, 1}) {
        SetScreenMode(4);
        PlayMovie(n, true, 0, 0, true, nullptr);
        EXPECT_FALSE(IsMovieActive()) << n;
        EXPECT_EQ(GetScreenMode(), 3) << n;
    }
    // Without advancing, a missing video only stays unloaded.
    SetScreenMode(4);
    PlayMovie(2, true, 0, 0, false, nullptr);
    EXPECT_FALSE(IsMovieActive());
    EXPECT_EQ(GetScreenMode(), 4);
    // A file cut short plays what it has, then ends and moves on.
    PlayMovie(0, true, 0, 0, true, nullptr);
    ASSERT_TRUE(IsMovieActive());
    RunMovie();
    for (int i = 0; i < 200 && IsMovieActive(); ++i) {
        now_ += 40;
        PollMovieEvents();
    }
    EXPECT_FALSE(IsMovieActive());
    EXPECT_EQ(GetScreenMode(), 3);
    EXPECT_EQ(PollMovieEvents(), 1);  // nothing loaded
}

TEST_F(MoviesTest, ABackgroundVideoLoopsFromItsFirstFrameAndPlayIsIgnoredWhileOneIsLoaded) {
    PlayMovie(3, true, 0, 0, false, nullptr);
    ASSERT_TRUE(IsMovieActive());
    EXPECT_FALSE(IsMovieRunning());
    EXPECT_EQ(ShownFrame(), 0);
    PlayMovie(0, true, 0, 0, false, nullptr);  // ignored: video 3 stays
    // On the 1024 x 768 screen a centred 640 x 480 video starts at (192, 144) and the 512 x 384
    // one at (256, 192), so only the larger covers (200, 400).
    EXPECT_EQ(Pixel(200, 400), 0xFF000000u) << "the 640 x 480 video would cover this point";
    RunMovie();
    now_ += 1000;
    EXPECT_EQ(PollMovieEvents(), 0);
    EXPECT_EQ(ShownFrame(), 25);
    now_ += 1960;  // 2960 ms: the last frame (74)
    PollMovieEvents();
    EXPECT_EQ(ShownFrame(), 74);
    // Frames last 40 ms, so 75 of them end at 1000 + 1960 + 40 = 3000 ms.
    now_ += 40;  // its end: completion, and the video starts again
    EXPECT_EQ(PollMovieEvents(), 1);
    EXPECT_TRUE(IsMovieActive());
    EXPECT_TRUE(IsMovieRunning());
    EXPECT_EQ(ShownFrame(), 0);
    now_ += 400;
    PollMovieEvents();
    EXPECT_EQ(ShownFrame(), 10);
}

// The video is asked to move on at its end, as in the first test, yet mode 19 stays set and the
// video is unloaded instead of looping.
TEST_F(MoviesTest, CompletionOnScreenMode19ReleasesTheVideo) {
    SetScreenMode(19);
    PlayMovie(3, false, 10, 20, true, nullptr);
    RunMovie();
    for (int i = 0; i < 100 && IsMovieActive(); ++i) {
        now_ += 40;
        PollMovieEvents();
    }
    EXPECT_FALSE(IsMovieActive());
    EXPECT_EQ(GetScreenMode(), 19);
}

TEST_F(MoviesTest, PauseAndStopActOnlyOnARunningVideoAndTheClockStopsWithThem) {
    PlayMovie(3, true, 0, 0, false, nullptr);
    PauseMovie();  // stopped: nothing
    EXPECT_TRUE(IsMovieActive());
    EXPECT_FALSE(IsMovieRunning());
    RunMovie();
    now_ += 400;
    PollMovieEvents();
    PauseMovie();
    EXPECT_FALSE(IsMovieRunning());
    now_ += 4000;  // paused: its clock stands still
    EXPECT_EQ(PollMovieEvents(), 0);
    EXPECT_EQ(ShownFrame(), 10);
    RunMovie();
    now_ += 200;
    PollMovieEvents();
    // Only running time counts: 400 + 200 = 600 ms is frame 15, and the 4000 ms spent paused add
    // nothing.
    EXPECT_EQ(ShownFrame(), 15);
    StopMovie();
    EXPECT_FALSE(IsMovieRunning());
    ReleaseMovie();
    EXPECT_FALSE(IsMovieActive());
}

TEST_F(MoviesTest, DeactivatingTheWindowStopsTheVideoAndActivatingRunsIt) {
    PlayMovie(3, true, 0, 0, false, nullptr);
    RunMovie();
    // A full-screen game is suspended when it loses the focus.
    SetSetting(kSetWindowed, 0);
    ShutdownDirect3D();
    ASSERT_TRUE(InitDirect3D(window_));
    ASSERT_FALSE(IsWindowed());
    // The second argument is 0 when the application is deactivated and 1 when it is activated.
    WindowProc(WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(IsMovieRunning());
    EXPECT_TRUE(IsMovieActive());
    WindowProc(WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(IsMovieRunning());
    ResetWindowStateForTests();
}
