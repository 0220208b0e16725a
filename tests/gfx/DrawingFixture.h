#pragma once
// A hidden window on the dummy video driver with the software renderer, so
// that frames compare exactly; the device layer runs windowed on it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "platform/render.h"

class DrawingTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 128;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        std::string error;
        if (!IsResourceLibraryLoaded()) {
            ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        }
        const auto folder = std::filesystem::temp_directory_path() / ("varnok-drawing-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        CheckRegistryKeyIn(folder.string());
        SetSetting(kSetWindowed, 1);
        window_ = SDL_CreateWindow("drawing test", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(InitDirect3D(window_));
        uint8_t grey[768];
        for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = static_cast<uint8_t>(255 - i);
        LoadPaletteFromBytes(grey);
        Clear(0xFF000000);
    }

    void TearDown() override {
        ShutdownDirect3D();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
    }

    static void Clear(uint32_t argb) {
        RenderSetTarget(nullptr);
        RenderClear(argb);
    }

    // The back buffer's pixel at (x, y).
    static uint32_t Pixel(int x, int y) {
        uint32_t p = 0;
        RenderReadPixels(nullptr, x, y, 1, 1, &p, 4);
        return p;
    }

    // True when every channel (RGB) is within `tolerance` levels.
    static ::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 3) {
        for (int s = 0; s <= 16; s += 8) {
            const int a = (got >> s) & 0xFF, b = (want >> s) & 0xFF;
            if (std::abs(a - b) > tolerance)
                return ::testing::AssertionFailure() << std::hex << "got 0x" << got << " want 0x" << want;
        }
        return ::testing::AssertionSuccess();
    }

    SDL_Window* window_ = nullptr;
};
