// Sprite sets: the writer's files read back, trimming, the three readers of
// the run-length codes, damaged sets, and the uniform remap text.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../tools/writers/DrawingFormats.h"
#include "gfx/ColourTable.h"
#include "gfx/SpriteSet.h"

using namespace drawing_formats;

namespace {
drawing_formats::Run T(uint8_t n) { return drawing_formats::Run{0x00, {}, n}; }
drawing_formats::Run S(uint8_t n) { return drawing_formats::Run{0xF5, {}, n}; }
drawing_formats::Run F(uint8_t n) { return drawing_formats::Run{0xF7, {}, n}; }
drawing_formats::Run L(std::vector<uint16_t> px, uint8_t code = 0xFF) { return drawing_formats::Run{code, std::move(px), 0}; }

SpriteSetSlot Load(const std::vector<SpriteFrame>& frames, int version = 2,
                   const std::vector<SpriteList>& a = {}, const std::vector<SpriteList>& b = {}) {
    SpriteSetSlot slot;
    EXPECT_TRUE(ParseSpriteSet(&slot, WriteSpriteSet(version, frames, a, b), version));
    return slot;
}

struct SpriteSetTest : ::testing::Test {
    void SetUp() override { BuildColorExpansionTables(); }
};

TEST_F(SpriteSetTest, TrimsEmptyRowsAndTheLeftMargin) {
    // 10 rows: 2 empty, 5 drawn (each starting with >= 4 transparent), 3 empty.
    SpriteFrame f;
    f.width = 20;
    f.hotX = 10;
    f.hotY = 9;
    f.rows.resize(10);
    for (int r = 2; r < 7; ++r) f.rows[r] = {T(static_cast<uint8_t>(4 + (r % 2))), L({0x7FFF, 0x7FFF}), T(3)};
    SpriteSetSlot s = Load({f}, 1, {{{7, 8}}}, {{{9}}});
    const SpriteFrameHeader& h = s.headers[0];
    EXPECT_EQ(h.height, 5);
    EXPECT_EQ(h.hotY, 9 - 2);
    EXPECT_EQ(h.hotX, 10 - 4);
    EXPECT_EQ(h.width, 5 + 2 + 3 - 4);  // right extent (10) less the margin
    EXPECT_EQ(s.rects[0].left, 4 - 10);
    EXPECT_EQ(s.rects[0].top, 2 - 9);
    EXPECT_EQ(s.rects[0].bottom, 7 - 9);
    EXPECT_EQ(s.ListValue(s.listA[0], 1), 8);
    EXPECT_EQ(s.ListValue(s.listB[0], 0), 9);
    // Decoded: the literal 5-5-5 white became 5-6-5 0xFFDF, drawn as white;
    // the first row (margin 4) starts at x 0, the second (margin 5) one pixel in.
    std::vector<uint32_t> px(static_cast<size_t>(h.width) * h.height, 0x12345678);
    DecodeRleFrame(h.height, h.width, s.FrameBytes(0), s.frameDataSize[0], px.data(), 4 * h.width, 0);
    EXPECT_EQ(px[0], 0xFFFFFFFFu);
    EXPECT_EQ(px[1], 0xFFFFFFFFu);
    EXPECT_EQ(px[2], 0x00000000u);
    EXPECT_EQ(px[h.width], 0x00000000u);
    EXPECT_EQ(px[h.width + 1], 0xFFFFFFFFu);
    // The clipped blitter draws 0xFFDF with green 62 of 63.
    std::vector<uint32_t> out(16 * 8, 0);
    BlitRleFrameClipped(h.width, h.height, 0, 0, s.FrameBytes(0), s.frameDataSize[0], out.data(), 64, 16, 8, kNoFill,
                        nullptr, 0);
    EXPECT_EQ(out[0], 0xFFFFF8FFu);
}

TEST_F(SpriteSetTest, DecodeCodesAndFill) {
    SpriteFrame f;
    f.width = 6;
    f.rows = {{T(2), S(1)}, {F(2), drawing_formats::Run{0xF9, {}, 2}}};
    SpriteSetSlot s = Load({f}, 2);
    const auto& h = s.headers[0];
    ASSERT_EQ(h.width, 4);  // right extent 4 (rows end at x 3 and 4)
    struct Case {
        uint32_t fill;
        uint32_t row0[3];
        uint32_t row1[4];
    } cases[] = {
        {0, {0, 0, 0x60000000}, {0, 0, 0, 0}},
        {0xFF112233, {0, 0, 0x60000000}, {0xFF112233, 0xFF112233, 0xFF112233, 0xFF112233}},
        {kNoFill, {0, 0, 0x60000000}, {0x00FFFFFF, 0x00FFFFFF, 0x60000000, 0x60000000}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> px(8, 0xDEADBEEF);
        DecodeRleFrame(2, h.width, s.FrameBytes(0), s.frameDataSize[0], px.data(), 16, c.fill);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(px[i], c.row0[i]) << std::hex << c.fill;
        EXPECT_EQ(px[3], 0xDEADBEEFu);  // the rest of the row unchanged
        for (int i = 0; i < 4; ++i) EXPECT_EQ(px[4 + i], c.row1[i]) << std::hex << c.fill;
    }
}

TEST_F(SpriteSetTest, PixelHitTestAndClippedBlitWithRemap) {
    SpriteFrame f;
    f.width = 10;
    f.rows = {{L({0}), T(2), L({0x7C00, 0x7C00}), L({0x7800, 0x0010}, 0xC1), T(3)}};  // literal starts the row
    SpriteSetSlot s = Load({f}, 2);
    const auto& h = s.headers[0];
    const uint8_t* d = s.FrameBytes(0);
    const size_t n = s.frameDataSize[0];
    // Runs at columns 0 (1 px), 3..4 (2 px), 5..6 (2 px); the end is inclusive.
    struct Hit {
        int x;
        bool hit;
    } hits[] = {{1, true}, {2, false}, {3, true}, {5, true}, {7, true}, {8, false}, {-1, false}, {10, false}};
    for (const Hit& c : hits) EXPECT_EQ(GetRleFramePixel(c.x, 0, h.width, h.height, d, n), c.hit) << c.x;

    // Remap entry 1 raises red by 5 (clamped at 31) and lowers blue by 40 (clamped at 0).
    const uint32_t remap[2] = {0, 0x000500D8};
    std::vector<uint32_t> out(5, 0xAAAAAAAA);
    BlitRleFrameClipped(h.width, h.height, -3, 0, d, n, out.data(), 20, 5, 1, kNoFill, remap, 2);
    EXPECT_EQ(out[0], ComposeColor565(31, 0, 0, 255));   // frame column 3: literal red (0x7C00 -> 5-6-5)
    EXPECT_EQ(out[2], ComposeColor565(31, 0, 0, 255));   // column 5: remapped red 30 + 5 -> 31
    EXPECT_EQ(out[3], ComposeColor565(5, 0, 0, 255));    // column 6: red 0 + 5, blue 16 - 40 -> 0
    EXPECT_EQ(out[4], 0xAAAAAAAAu);                     // transparent keeps the pixel
}

TEST_F(SpriteSetTest, DamagedSetsLeaveTheSlotEmpty) {
    SpriteFrame f;
    f.width = 4;
    f.rows = {{L({1, 2, 3, 4})}, {T(4)}};
    const Bytes good = WriteSpriteSet(2, {f}, {{{1, 2}}}, {{{3}}});
    SpriteSetSlot slot;
    ASSERT_TRUE(ParseSpriteSet(&slot, good, 2));
    // Every truncation fails cleanly.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_FALSE(ParseSpriteSet(&slot, Bytes(good.begin(), good.begin() + cut), 2)) << cut;
        EXPECT_FALSE(slot.Loaded());
    }
    // A frame count far beyond the file, a data size beyond it, a row offset
    // beyond the frame and an over-long run: refused or clipped, never read past.
    Bytes bad = good;
    bad[10] = 0xFF;
    bad[11] = 0xFF;
    EXPECT_FALSE(ParseSpriteSet(&slot, bad, 2));
    bad = good;
    bad[28] = 0xFF;
    EXPECT_FALSE(ParseSpriteSet(&slot, bad, 2));
    bad = good;
    bad[36] = 0xF0;  // row 0's offset
    ParseSpriteSet(&slot, bad, 2);
    bad = good;
    bad[36 + 4 + 1] = 200;  // row 0's literal count: 200 pixels in a 4-wide frame
    if (ParseSpriteSet(&slot, bad, 2)) {
        std::vector<uint32_t> px(16, 0);
        DecodeRleFrame(slot.headers[0].height, slot.headers[0].width, slot.FrameBytes(0), slot.frameDataSize[0],
                       px.data(), 16, 0);
    }
}

TEST_F(SpriteSetTest, AllEmptyFrameIsEmpty) {
    SpriteFrame f;
    f.width = 8;
    f.hotX = 3;
    f.hotY = 2;
    f.rows.resize(4);
    SpriteSetSlot s = Load({f});
    EXPECT_EQ(s.headers[0].width, 0);
    EXPECT_EQ(s.headers[0].height, 0);
    EXPECT_EQ(s.rects[0].right - s.rects[0].left, 0);
}

TEST(UniformColours, HexValuesFillTheTableInOrder) {
    ParseUniformText("junk 0x00FF0000, 0XFFFFFFFF 0xzz       0x1", 1);
    const auto& t = UniformRemapTable();
    ASSERT_EQ(t.size(), 192u);
    EXPECT_EQ(t[0], 0x00FF0000u);
    EXPECT_EQ(t[1], 0xFFFFFFFFu);
    EXPECT_EQ(t[2], 0xFFu);  // letters past 'f' count as 15
    EXPECT_EQ(t[3], 1u);
    EXPECT_EQ(UniformRemapSetCount(), 12);
    // More values than the table holds are ignored.
    std::string many;
    for (int i = 0; i < 500; ++i) many += "0x00000001 ";
    ParseUniformText(many, 2);
    EXPECT_EQ(UniformRemapTable().size(), 384u);
    char text[] = "AbZ9";
    EXPECT_EQ(ParseHex8(text), 0xABF9u);
    EXPECT_STREQ(text, "abz9");
}
}  // namespace
