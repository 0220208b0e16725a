// A clip rectangle with nothing in it (a text box of no width, a band of no
// height, a panel moved off the target) lets nothing through until the clip
// is cleared; it never stands for "no clip".
#include <gtest/gtest.h>

#include <vector>

#include "DrawingFixture.h"
#include "gfx/Drawing.h"
#include "platform/render.h"

namespace {
std::vector<uint32_t> BackBuffer() {
    std::vector<uint32_t> px(256 * 128);
    RenderReadPixels(nullptr, 0, 0, 256, 128, px.data(), 4 * 256);
    return px;
}
}  // namespace

TEST_F(DrawingTest, EmptyClipDrawsNothingUntilCleared) {
    const Rect boxes[] = {
        {0, 0, 0, 0},
        {40, 20, 40, 100},     // no width
        {40, 20, 200, 20},     // no height
        {60, 50, 30, 90},      // right edge left of the left edge
        {300, 200, 400, 300},  // wholly off the 256 x 128 target
    };
    RenderTexture* white = RenderCreateTexture(4, 4, false);
    ASSERT_NE(white, nullptr);
    int pitch = 0;
    uint32_t* texels = RenderLockTexture(white, &pitch);
    ASSERT_NE(texels, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texels[y * pitch / 4 + x] = 0xFFFFFFFF;
    RenderUnlockTexture(white);
    const float xy[8] = {0, 0, 256, 0, 256, 128, 0, 128}, uv[8] = {0, 0, 4, 0, 4, 4, 0, 4};
    for (const Rect& b : boxes) {
        SCOPED_TRACE(testing::Message() << b.left << "," << b.top << " - " << b.right << "," << b.bottom);
        Clear(0xFF102030);
        const std::vector<uint32_t> before = BackBuffer();
        RenderSetClip(b.left, b.top, b.right, b.bottom);
        RenderFillRect(0, 0, 256, 128, 0xFFFF0000, false);
        RenderDrawQuad(white, xy, uv, 0xFFFFFFFF, true);
        DrawLine(3, 4, 250, 124, 0xFF00FF00, 40, 0xFFFFFFFFu);  // wide: drawn in parts under clips of its own
        EXPECT_TRUE(BackBuffer() == before);
        RenderClearClip();
        // Text clips to its own box.
        DrawFontText(b, 0xFFFFFFFF, "MMMMMMMMMMMMMMMMMMMMMMMM", -1, 14, true, nullptr, false, 0);
        EXPECT_TRUE(BackBuffer() == before);
        // Cleared, the clip lets everything through again.
        RenderFillRect(0, 0, 256, 128, 0xFFFF0000, false);
        EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(Pixel(255, 127), 0xFFFF0000u);
    }
    RenderDestroyTexture(white);
}
