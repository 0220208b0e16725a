/*
 * Gives every dialog test a hidden window it can draw to, templates parsed from the resource file,
 * a settings folder of its own and a clock that stands still until the test moves it. SetUp stops
 * at the first step that fails, since each later step builds on the earlier ones. TearDown takes
 * out the hooks first and only then shuts the renderer and the window. The resource file is read
 * only when it is not loaded yet, and TearDown leaves it loaded.
 */
#pragma once
// A hidden 1024 x 768 window with the software renderer, the game's resource
// file with its dialog templates, private settings and an injected clock:
// dialogs run through a driver installed by each test.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../gfx/DrawingFixture.h"
#include "core/DialogTemplates.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "gfx/Direct3D.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/render.h"
#include "ui/GadgetBank.h"
#include "ui/ModalDialog.h"

class DialogTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    void SetUp() override {
        // The 0 keeps a video driver already chosen in the environment; the 1 below forces the
        // software renderer whatever is set there.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        std::string error;
        if (!IsResourceLibraryLoaded()) {
            ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        }
        std::map<int, DialogTemplate> templates;
        ASSERT_TRUE(ParseDialogTemplatesText(GetResourceSection("dialogs"), true, &templates, &error)) << error;
        SetLoadedDialogTemplates(std::move(templates));
        // The process id keeps test processes that run side by side out of each other's settings.
        folder_ = std::filesystem::temp_directory_path() / ("varnok-dialogs-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        CheckRegistryKeyIn(folder_.string());
        SetSetting(kSetWindowed, 1);
        window_ = SDL_CreateWindow("dialog test", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(InitDirect3D(window_));
        now_ = 1000;
        // The function holds this fixture's address, so TearDown must take it out before the
        // fixture goes away.
        SetPlatformClockOverride([this] { return now_; });
        SetMessageBoxAnswerProvider(nullptr);
    }

    void TearDown() override {
        SetDialogDriver(nullptr);
        SetMessageBoxAnswerProvider(nullptr);
        SetPlatformClockOverride(nullptr);
        UnloadGadgetBank();
        ShutdownDirect3D();
        // TearDown also runs after a failed assertion in SetUp, when there may be no window yet.
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        ResetErrorStateForTests();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    static uint32_t Pixel(int x, int y) {
        uint32_t p = 0;
        RenderReadPixels(nullptr, x, y, 1, 1, &p, 4);
        return p;
    }

    static ::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 3) {
        // Compares the three low bytes one by one and leaves the top byte out: 0xFF102030 is near
        // 0x00122030 because the largest difference is 2.
        for (int s = 0; s <= 16; s += 8) {
            const int a = (got >> s) & 0xFF, b = (want >> s) & 0xFF;
            if (std::abs(a - b) > tolerance)
                return ::testing::AssertionFailure() << std::hex << "got 0x" << got << " want 0x" << want;
        }
        return ::testing::AssertionSuccess();
    }

    // Pixels of the rectangle whose colour is within `tolerance` of `want`.
    static int CountNear(const Rect& r, uint32_t want, int tolerance) {
        std::vector<uint32_t> pixels(static_cast<size_t>(RectWidth(r)) * RectHeight(r));
        RenderReadPixels(nullptr, r.left, r.top, RectWidth(r), RectHeight(r), pixels.data(), RectWidth(r) * 4);
        int n = 0;
        for (uint32_t p : pixels) {
            if (Near(p, want, tolerance)) ++n;
        }
        return n;
    }

    uint32_t now_ = 1000;
    SDL_Window* window_ = nullptr;
    std::filesystem::path folder_;
};
