// The text pictures' cache: bounded by the bytes of its pictures however
// many different texts are drawn (a chat flood draws millions), every picture
// it lets go destroyed, and a picture the frame draws never taken away under
// the draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "gfx/Direct3D.h"
#include "gfx/Drawing.h"
#include "platform/font.h"
#include "platform/render.h"

namespace {

// Line i: its number, then 240 letters and blanks that differ from line to line.
std::string Line(unsigned i) {
    std::string text = std::to_string(i) + " ";
    uint32_t x = i * 2654435761u + 1;
    while (text.size() < 250) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        text += (x % 7 == 0) ? ' ' : static_cast<char>('a' + x % 26);
    }
    return text;
}

// One line of 14-point bold text in a box wide enough for all of it: one picture.
RenderTexture* DrawLineOf(const std::string& text) {
    DrawFontText(Rect{0, 0, 4000, 40}, 0xFFFFFFFF, text.c_str(), -1, 14, true, nullptr, false, kDtSingleLine);
    return FontLineTexture(GetPointSizeFont(14, true), text);
}

class FontCacheTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        FontClearCache();
    }
    void TearDown() override {
        FontSetCacheBudget(kFontCacheBudget);
        FontClearCache();
        DrawingTest::TearDown();
    }
};

}  // namespace

// Frame after frame of texts never drawn before: the cache stays within the
// game's budget, fills it, and the renderer holds no texture the cache has
// let go.
TEST_F(FontCacheTest, DifferentTextsFrameAfterFrameStayWithinTheBudget) {
    const int texturesBefore = RenderTextureCount();
    ASSERT_NE(DrawLineOf(Line(0)), nullptr);
    const size_t picture = FontCacheBytes();
    ASSERT_GT(picture, 0u);
    // Twice the budget's worth of pictures, each in a frame of its own.
    const unsigned lines = static_cast<unsigned>(2 * kFontCacheBudget / picture) + 2;
    size_t most = 0;
    for (unsigned i = 1; i < lines; ++i) {
        RenderPresent();
        ASSERT_NE(DrawLineOf(Line(i)), nullptr) << i;
        most = std::max(most, FontCacheBytes());
    }
    EXPECT_LE(most, kFontCacheBudget);
    EXPECT_GT(FontCacheBytes() + 2 * picture, kFontCacheBudget);
    EXPECT_EQ(RenderTextureCount() - texturesBefore, FontCachePictures());
}

// Inside one frame the pictures it drew stay (each line is made once) even
// past the budget, up to twice the budget; the next frame's first new text
// brings the cache back within the budget. A line larger than the whole
// budget is still drawn whole (not let go as it is made: under the address
// sanitizer a picture freed before its draw is an error).
TEST_F(FontCacheTest, AFrameKeepsThePicturesItDraws) {
    RenderTexture* first = DrawLineOf(Line(0));
    ASSERT_NE(first, nullptr);
    const size_t picture = FontCacheBytes();
    FontSetCacheBudget(3 * picture + picture / 2);
    RenderPresent();
    std::vector<RenderTexture*> drawn;
    for (unsigned i = 1; i <= 5; ++i) drawn.push_back(DrawLineOf(Line(i)));  // 5 pictures: over 3.5, under 7
    EXPECT_GT(FontCacheBytes(), 3 * picture + picture / 2);
    for (unsigned i = 1; i <= 5; ++i) EXPECT_EQ(DrawLineOf(Line(i)), drawn[i - 1]) << i;
    RenderPresent();
    ASSERT_NE(DrawLineOf(Line(6)), nullptr);
    EXPECT_LE(FontCacheBytes(), 3 * picture + picture / 2);
    EXPECT_EQ(FontCachePictures(), 3);
    // A frame that draws more than twice the budget: the frame's own oldest go.
    for (unsigned i = 7; i <= 20; ++i) {
        ASSERT_NE(DrawLineOf(Line(i)), nullptr) << i;
        EXPECT_LE(FontCacheBytes(), 7 * picture) << i;
    }
    EXPECT_GE(FontCachePictures(), 5);

    FontSetCacheBudget(picture / 4);
    RenderPresent();
    Clear(0xFF000000);
    const std::string text = "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";
    ASSERT_TRUE(DrawFontText(Rect{0, 0, 256, 40}, 0xFFFFFFFF, text.c_str(), -1, 14, true, nullptr, false, 0));
    std::vector<uint32_t> px(256 * 40);
    ASSERT_TRUE(RenderReadPixels(nullptr, 0, 0, 256, 40, px.data(), 4 * 256));
    EXPECT_GT(std::count(px.begin(), px.end(), 0xFFFFFFFFu), 200);
    EXPECT_EQ(FontCachePictures(), 1);
}
