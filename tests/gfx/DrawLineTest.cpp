// A long slanted line is drawn by the software renderer in parts under clip
// rectangles: every pixel must be the one of the whole band drawn at once,
// and a clip rectangle the caller had set stays set.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DrawingFixture.h"
#include "gfx/Drawing.h"
#include "platform/render.h"

namespace {
// The back buffer filled with a pattern of every alpha, so that blending
// shows each pixel drawn, and drawn twice.
void PaintPattern() {
    RenderSetTarget(nullptr);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; x += 8) {
            const uint32_t v = static_cast<uint32_t>(x * 2654435761u + y * 40503u);
            RenderFillRect(x, y, x + 8, y + 1, v, false);
        }
}

std::vector<uint32_t> BackBuffer() {
    std::vector<uint32_t> px(256 * 128);
    RenderReadPixels(nullptr, 0, 0, 256, 128, px.data(), 4 * 256);
    return px;
}

// The band of a solid line as DrawLine makes it, drawn in one call.
void DrawWholeBand(float x1, float y1, float x2, float y2, uint32_t colour, float width) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / length, uy = dy / length;
    const float nx = -uy * width / 2, ny = ux * width / 2;
    const float bx = x1 + ux * length, by = y1 + uy * length;
    const SDL_FPoint p[4] = {{x1 + nx, y1 + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {x1 - nx, y1 - ny}};
    const SDL_Color c{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8), static_cast<Uint8>(colour),
                      static_cast<Uint8>(colour >> 24)};
    SDL_Vertex v[6];
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) v[i] = SDL_Vertex{p[order[i]], c, SDL_FPoint{0, 0}};
    SDL_SetRenderDrawBlendMode(RenderHandle(), SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(RenderHandle(), nullptr, v, 6, nullptr, 0);
}
}  // namespace

TEST_F(DrawingTest, LongSlantedLinesKeepEveryPixelOfTheWholeBand) {
    struct Case {
        float x1, y1, x2, y2, width;
        uint32_t colour;
        bool clip;  // drawn under a caller's clip rectangle (40, 20)-(200, 100)
    };
    std::vector<Case> cases = {
        {3, 4, 250, 124, 4, 0x8098C867, false},                 // shallow
        {120.5f, 2.25f, 160.75f, 126.5f, 4, 0xA0FF2040, false},  // steep
        {-80, -40, 300, 170, 6, 0xFF3060C0, false},              // beyond the buffer at both ends
        {20, 10, 240, 118, 4, 0x80FFFF00, true},
        {250, 5, 5, 90, 10, 0x90000000, true},
    };
    // A fan of lines through the middle at every 7.5 degrees, at fractional points.
    for (int k = 0; k < 48; ++k) {
        const float a = static_cast<float>(k) * 0.1309f + 0.05f;
        const float r = 70.0f + static_cast<float>(k % 5) * 9.7f;
        cases.push_back({128.3f - r * std::cos(a), 64.6f - r * std::sin(a) * 0.8f, 128.3f + r * std::cos(a),
                         64.6f + r * std::sin(a) * 0.8f, 2.0f + static_cast<float>(k % 4) * 1.5f, 0x80FF8040, k % 6 == 5});
    }
    const SDL_Rect clip{40, 20, 160, 80};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " width "
                                        << c.width);
        PaintPattern();
        const std::vector<uint32_t> pattern = BackBuffer();
        if (c.clip) SDL_RenderSetClipRect(RenderHandle(), &clip);
        DrawWholeBand(c.x1, c.y1, c.x2, c.y2, c.colour, c.width);
        SDL_RenderSetClipRect(RenderHandle(), nullptr);
        const std::vector<uint32_t> want = BackBuffer();
        ASSERT_NE(want, pattern) << "the case draws nothing";
        PaintPattern();
        if (c.clip) SDL_RenderSetClipRect(RenderHandle(), &clip);
        ASSERT_TRUE(DrawLine(c.x1, c.y1, c.x2, c.y2, c.colour, c.width, 0xFFFFFFFFu));
        SDL_Rect after{};
        SDL_RenderGetClipRect(RenderHandle(), &after);
        EXPECT_EQ(SDL_RenderIsClipEnabled(RenderHandle()) == SDL_TRUE, c.clip);
        if (c.clip) {
            EXPECT_TRUE(after.x == 40 && after.y == 20 && after.w == 160 && after.h == 80);
        }
        SDL_RenderSetClipRect(RenderHandle(), nullptr);
        const std::vector<uint32_t> got = BackBuffer();
        int differing = 0;
        for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i] ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}
