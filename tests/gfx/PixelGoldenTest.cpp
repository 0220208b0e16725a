// A frame of the software renderer read back, written as PNG and read again
// compares within ±1 per channel: the path every pixel golden takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/PixelImage.h"
#include "DrawingFixture.h"
#include "gfx/Drawing.h"
#include "gfx/Surfaces.h"
#include "../support/TempPath.h"

TEST_F(DrawingTest, BackBufferCaptureRoundTripsThroughPng) {
    Clear(0xFF204060);
    std::vector<uint32_t> px(16 * 8, 0x80FF8000);
    D3DTexture* t = CreateTextureFromPixels(16, 8, kFmtA8R8G8B8, px.data(), false, 0);
    ASSERT_NE(t, nullptr);
    DrawTextureTransformed(nullptr, t, 4, 2, nullptr, nullptr, 1, 1, 0, 0xFFFFFFFF, true);
    const PixelImage shot = CaptureBackBuffer(0, 0, 32, 16);
    // Half orange over the blue-grey background: (255 + 32) / 2, (128 + 64) / 2, (0 + 96) / 2.
    EXPECT_TRUE(Near(shot.At(4, 2), 0xFF8F6030, 1));
    EXPECT_EQ(shot.At(0, 0), 0xFF204060u);
    const std::string path = ProcessTempPath("back-buffer-shot.png");
    ASSERT_TRUE(WritePngFile(path, shot));
    EXPECT_TRUE(MatchesGoldenPng(shot, path));
    PixelImage moved = shot;
    moved.pixels[5] = 0xFFFFFFFF;
    EXPECT_FALSE(MatchesGoldenPng(moved, path));
    ReleaseTexture(t);
}
