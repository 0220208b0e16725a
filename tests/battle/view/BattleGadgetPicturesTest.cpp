// The demo battle gadget bank's pictures that the battle view draws, read
// back through the bank reader: sizes, frame counts and sample pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ui/GadgetBank.h"

namespace {
uint32_t PixelAt(const GadgetFrameInfo& f, uint32_t x, uint32_t y) {
    const uint8_t* p = f.pixels + (static_cast<size_t>(y) * f.width + x) * 4;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

TEST(BattleGadgetPictures, TimeBarIconsIndicatorsAndShade) {
    std::ifstream in(std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GadgetBankView bank;
    ASSERT_TRUE(OpenGadgetBankView(bytes.data(), bytes.size(), &bank));
    ASSERT_TRUE(IsGadgetBankWhole(bank));
    const struct {
        uint32_t set, frames, width, height;
    } sets[] = {{7, 1, 128, 8}, {8, 1, 128, 8}, {10, 1, 310, 32}, {88, 20, 16, 16}, {89, 5, 17, 17}, {94, 1, 256, 256}};
    for (const auto& s : sets) {
        uint32_t frames = 0;
        ASSERT_TRUE(GadgetBankSetFrames(bank, s.set, &frames)) << s.set;
        EXPECT_EQ(frames, s.frames) << s.set;
        for (uint32_t f = 0; f < frames; ++f) {
            GadgetFrameInfo info;
            ASSERT_TRUE(GadgetBankFrame(bank, s.set, f, &info)) << s.set;
            ASSERT_NE(info.pixels, nullptr) << s.set;
            EXPECT_EQ(info.width, s.width) << s.set;
            EXPECT_EQ(info.height, s.height) << s.set;
        }
    }
    GadgetFrameInfo f;
    ASSERT_TRUE(GadgetBankFrame(bank, 7, 0, &f));
    EXPECT_EQ(PixelAt(f, 0, 1), 0xFF3C64C8u);   // side 0's blue, darkening to the right
    EXPECT_EQ(PixelAt(f, 127, 1), 0xFF2D55B9u);
    ASSERT_TRUE(GadgetBankFrame(bank, 8, 0, &f));
    EXPECT_EQ(PixelAt(f, 0, 1), 0xFFC83C32u);
    ASSERT_TRUE(GadgetBankFrame(bank, 89, 3, &f));  // colour 24's bar: green inside a dark frame
    EXPECT_EQ(PixelAt(f, 8, 8), 0xFF3CB43Cu);
    EXPECT_EQ(PixelAt(f, 0, 0), 0xFF10100Cu);
    ASSERT_TRUE(GadgetBankFrame(bank, 88, 11, &f));  // side 1's icon 1: red disc, one dot
    EXPECT_EQ(PixelAt(f, 8, 12), 0xFFAA3228u);
    EXPECT_EQ(PixelAt(f, 3, 6), 0xFFF0EBC8u);
    EXPECT_EQ(PixelAt(f, 0, 0), 0u);
    ASSERT_TRUE(GadgetBankFrame(bank, 94, 0, &f));
    EXPECT_EQ(PixelAt(f, 16, 16), 0x80181818u);
}

namespace {
// A frame (0 unless given) of a set of the demo battle bank, checked to be
// `width` x `height`; the bank is read once and kept (the frame points into
// it).
void ShippedBattleFrame(uint32_t set, uint32_t width, uint32_t height, GadgetFrameInfo* out, uint32_t frame = 0) {
    static std::vector<uint8_t> bytes;
    static GadgetBankView bank;
    static bool open = false;
    if (!open) {
        std::ifstream in(std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        open = OpenGadgetBankView(bytes.data(), bytes.size(), &bank) && IsGadgetBankWhole(bank);
    }
    ASSERT_TRUE(open);
    ASSERT_TRUE(GadgetBankFrame(bank, set, frame, out)) << set << " frame " << frame;
    ASSERT_EQ(out->width, width) << set;
    ASSERT_EQ(out->height, height) << set;
}
}  // namespace

// The time bar's panel carries no box of its own above the force bars: the
// time left is written there only in a battle with a time limit, and an
// empty box stood over the bars in every other battle. Every pixel inside
// the panel's edges above the bar places is the panel's face.
TEST(BattleGadgetPictures, TheTimeBarPanelHasNoEmptyClockBox) {
    GadgetFrameInfo f;
    ASSERT_NO_FATAL_FAILURE(ShippedBattleFrame(10, 310, 32, &f));
    const uint32_t face = PixelAt(f, 155, 10);
    for (uint32_t y = 2; y < 20; ++y)
        for (uint32_t x = 2; x + 2 < f.width; ++x) ASSERT_EQ(PixelAt(f, x, y), face) << x << "," << y;
}

// A soldier monitor row's texts (name, rank and state; the vehicle header's
// mobility) begin at the row's second pixel row, y + 1, and its first
// column of text at x + 2: the row pictures (14, and 19 and 20 of the
// vehicle header) keep their light edge to the first row and column pair,
// so from row 1 and column 2 on the letters stand on the face.
TEST(BattleGadgetPictures, MonitorRowsLeaveTheirTextRowsOnTheFace) {
    for (uint32_t set : {14u, 19u, 20u}) {
        GadgetFrameInfo f;
        ASSERT_NO_FATAL_FAILURE(ShippedBattleFrame(set, 164, 24, &f));
        const uint32_t face = PixelAt(f, 80, 12);
        EXPECT_NE(PixelAt(f, 80, 0), face) << set << ": the light top edge";
        for (uint32_t y = 1; y < 12; ++y)
            for (uint32_t x = 2; x < 162; ++x) ASSERT_EQ(PixelAt(f, x, y), face) << set << " at " << x << "," << y;
    }
}

// A message row's two lines fill its height and its number ends at its
// right edge (the log lays its two lines in the halves of a 24-pixel row and
// its number right-aligned in the row's last 14 pixels), so the letters reach
// every edge of the row picture. No pixel of the picture is lighter than its
// face: on the old sunken row the light bottom and right edges hid the
// number's closing bracket and the second line's descenders, and the next
// row's team name stood on a light divider.
TEST(BattleGadgetPictures, MessageRowsHaveNoLightEdge) {
    GadgetFrameInfo f;
    ASSERT_NO_FATAL_FAILURE(ShippedBattleFrame(12, 394, 24, &f));
    auto light = [](uint32_t c) { return (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF); };
    const uint32_t face = light(PixelAt(f, 197, 12));
    for (uint32_t y = 0; y < f.height; ++y)
        for (uint32_t x = 0; x < f.width; ++x) ASSERT_LE(light(PixelAt(f, x, y)), face) << x << "," << y;
    EXPECT_LT(light(PixelAt(f, 197, 23)), face) << "a dark line parts the rows";
}

// The HUD's glyph buttons (air, mortar, artillery, the night's supply drop,
// the overview toggle on and off) look disabled when they cannot act: the
// disabled face's glyph is faded into its grey, while the up face's glyph
// stands out from its face. The old disabled face carried the same bright
// glyph on grey and read as a button in a grey style, so a support button
// waiting for its support looked ready to press.
TEST(BattleGadgetPictures, DisabledHudButtonsLookDisabled) {
    // How far the lightest pixel inside the bevel stands above the face
    // (largest channel difference).
    auto glyphContrast = [](const GadgetFrameInfo& f) {
        const uint32_t face = PixelAt(f, 3, 3);
        int most = 0;
        for (uint32_t y = 2; y + 2 < f.height; ++y)
            for (uint32_t x = 2; x + 2 < f.width; ++x) {
                const uint32_t c = PixelAt(f, x, y);
                for (int ch = 0; ch < 3; ++ch)
                    most = std::max(most, std::abs(int(c >> (8 * ch) & 0xFF) - int(face >> (8 * ch) & 0xFF)));
            }
        return most;
    };
    const struct {
        uint32_t set, up, disabled;
    } buttons[] = {{1, 0, 2}, {2, 0, 2}, {3, 0, 2}, {4, 0, 2}, {6, 0, 2}, {6, 4, 6}};
    for (const auto& b : buttons) {
        GadgetFrameInfo up, disabled;
        ASSERT_NO_FATAL_FAILURE(ShippedBattleFrame(b.set, 48, 36, &up, b.up));
        ASSERT_NO_FATAL_FAILURE(ShippedBattleFrame(b.set, 48, 36, &disabled, b.disabled));
        EXPECT_GE(glyphContrast(up), 100) << "set " << b.set << " frame " << b.up;
        EXPECT_LE(glyphContrast(disabled), 60) << "set " << b.set << " frame " << b.disabled;
    }
    // The aircraft's wing across the middle: cream on the up face, faded on
    // the grey disabled face (two thirds of the way to 90, 90, 90).
    GadgetFrameInfo f;
    ASSERT_NO_FATAL_FAILURE(ShippedBattleFrame(1, 48, 36, &f, 0));
    EXPECT_EQ(PixelAt(f, 24, 18), 0xFFEBE1B4u);
    ASSERT_NO_FATAL_FAILURE(ShippedBattleFrame(1, 48, 36, &f, 2));
    EXPECT_EQ(PixelAt(f, 24, 18), 0xFF8A8778u);
    EXPECT_EQ(PixelAt(f, 3, 3), 0xFF5A5A5Au);
}
