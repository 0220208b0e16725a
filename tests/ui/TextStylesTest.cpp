// One line of interface text in a rectangle lower than the font's line (the
// battle-group screen's BG name: size 13 in 15 pixels; the debriefing's
// headers and row labels: size 10 in 12): the line is placed as in its
// rectangle and drawn whole, its descenders below the rectangle included,
// exactly as the same text drawn without a clip.
#include <gtest/gtest.h>

#include <vector>

#include "../gfx/DrawingFixture.h"
#include "gfx/Drawing.h"
#include "platform/font.h"
#include "ui/TextStyles.h"

namespace {
std::vector<uint32_t> Capture(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    RenderReadPixels(nullptr, 0, 0, w, h, px.data(), w * 4);
    return px;
}
}  // namespace

TEST_F(DrawingTest, ALineInALowRectangleKeepsItsDescenders) {
    const struct {
        int size, alignment, height;
        bool reachesBelow;
        const char* what;
    } cases[] = {
        {13, 1, 15, true, "battle-group name, style 35"},
        {10, 0, 12, true, "debriefing column header, style 15"},
        {10, 1, 12, true, "debriefing row label, style 25"},
        {10, 4, 12, true, "one line cut to fit, alignment 4"},
        {9, 0, 12, false, "debriefing side caption, style 14: its line fits"},
    };
    const char* text = "Kampfgruppe (Berg)";
    for (const auto& c : cases) {
        const Rect r{10, 40, 230, 40 + c.height};
        Clear(0xFF000000);
        DrawTextInRect(text, &r, 0xFFFFFFFF, c.size, 1, false, c.alignment, nullptr);
        const std::vector<uint32_t> drawn = Capture(kWidth, kHeight);
        Clear(0xFF000000);
        DrawFontText(r, 0xFFFFFFFF, text, -1, c.size, true, nullptr, false, AlignmentFlags(c.alignment) | kDtNoClip);
        const std::vector<uint32_t> whole = Capture(kWidth, kHeight);
        bool below = false;
        for (int y = r.bottom; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) below = below || (whole[static_cast<size_t>(y) * kWidth + x] & 0xFF) > 128;
        EXPECT_EQ(below, c.reachesBelow) << c.what << ": the descenders reach below the rectangle";
        EXPECT_TRUE(drawn == whole) << c.what;
    }
}
