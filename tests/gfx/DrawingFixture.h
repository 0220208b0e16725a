#pragma once
// A hidden window on the dummy video driver with the software renderer, so
// that frames compare exactly; the device layer runs windowed on it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "platform/render.h"

// The window's pixel at (x, y) as the last present left it, 0xRRGGBB: the
// software renderer presents into the window's own surface, which nothing
// else draws into.
inline uint32_t PresentedPixel(SDL_Window* window, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (s == nullptr || x < 0 || y < 0 || x >= s->w || y >= s->h || s->format->BytesPerPixel != 4) return 0xDEAD;
    uint32_t p = 0;
    std::memcpy(&p, static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch + 4 * x, 4);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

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
