// The demo battle gadget bank's pictures that the battle view draws, read
// back through the bank reader: sizes, frame counts and sample pixels.
#include <gtest/gtest.h>

#include <cstdint>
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
    } sets[] = {{7, 1, 128, 8}, {8, 1, 128, 8}, {10, 1, 310, 32}, {88, 20, 16, 16}, {89, 5, 17, 17}, {94, 1, 32, 32}};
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
