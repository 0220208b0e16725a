// Sprite sets: the writer's files read back, trimming, the three readers of
// the run-length codes, damaged sets, and the uniform remap text.
#include <gtest/gtest.h>

#include <algorithm>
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

// The hit test reads a row as the clipped blitter draws it. Row: a literal
// pixel at column 0, then two pixels of the code under test at columns 2..3,
// then a literal pixel at column 6. A remapped code (0xC0..0xCF, whether or
// not the remap table has its entry) is a run like any literal one; a code
// the blitter does not know ends the row for both, so nothing after it
// answers (the load's trimming stops there as well, so the frame is narrower).
// Each run answers one column past its right edge.
TEST_F(SpriteSetTest, PixelHitTestAnswersWhereTheBlitterDraws) {
    struct Case {
        uint8_t code;
        bool drawn;  // the code's two pixels and the literal after them are drawn
    } cases[] = {{0xC0, true}, {0xC1, true}, {0xC8, true}, {0xC9, true}, {0xCF, true}, {0xFF, true},
                 {0xF5, true}, {0xF7, true}, {0xF9, true}, {0xBF, false}, {0xD0, false}, {0x42, false}};
    for (const Case& c : cases) {
        drawing_formats::Run run{c.code, {}, 2};
        if (c.code == 0xFF || (c.code >= 0xC0 && c.code <= 0xCF)) run = L({0x7C00, 0x03E0}, c.code);
        SpriteFrame f;
        f.width = 7;
        f.rows = {{L({0x001F}), T(1), run, T(2), L({0x001F})}};
        SpriteSetSlot s = Load({f}, 2);
        const auto& h = s.headers[0];
        const uint8_t* d = s.FrameBytes(0);
        const size_t n = s.frameDataSize[0];
        std::vector<uint32_t> out(7, 0xAAAAAAAA);
        const uint32_t remap[1] = {0x00010000};
        BlitRleFrameClipped(h.width, h.height, 0, 0, d, n, out.data(), 28, 7, 1, 0xFFFF, remap, 1);
        const bool hit[7] = {true, true, c.drawn, c.drawn, c.drawn, false, c.drawn};
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(GetRleFramePixel(x, 0, h.width, h.height, d, n), hit[x]) << std::hex << int(c.code) << " x " << x;
            // Every drawn pixel answers.
            if (out[static_cast<size_t>(x)] != 0xAAAAAAAAu) EXPECT_TRUE(hit[x]) << std::hex << int(c.code) << " x " << x;
        }
        EXPECT_EQ(out[2] != 0xAAAAAAAAu, c.drawn) << std::hex << int(c.code);
        EXPECT_EQ(out[6] != 0xAAAAAAAAu, c.drawn) << std::hex << int(c.code);
    }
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
    // beyond the frame and a literal run longer than its data: refused.
    // The frame's data starts at 36: the row table (2 x 2 bytes), row 0's
    // stream at 40 (0xFF 4, 4 pixels, 0xED), row 1's at 51 (0x00 4, 0xED).
    struct Damage {
        size_t at;
        uint8_t value;
    } refused[] = {{10, 0xFF}, {28, 0xFF}, {36, 0xF0}, {41, 200}};
    for (const Damage& d : refused) {
        Bytes bad = good;
        bad[d.at] = d.value;
        if (d.at == 10) bad[11] = 0xFF;
        EXPECT_FALSE(ParseSpriteSet(&slot, bad, 2)) << d.at;
        EXPECT_FALSE(slot.Loaded()) << d.at;
    }
    // A transparent run longer than the frame is wide is cut at the row's end.
    Bytes bad = good;
    bad[52] = 200;
    ASSERT_TRUE(ParseSpriteSet(&slot, bad, 2));
    ASSERT_EQ(slot.headers[0].width, 4);
    ASSERT_EQ(slot.headers[0].height, 2);
    std::vector<uint32_t> px(9, 0xDEADBEEF);
    DecodeRleFrame(2, 4, slot.FrameBytes(0), slot.frameDataSize[0], px.data(), 16, 0);
    EXPECT_EQ(px[0], ComposeColor555(0, 0, 1, 255));
    for (int i = 4; i < 8; ++i) EXPECT_EQ(px[i], 0u) << i;
    EXPECT_EQ(px[8], 0xDEADBEEFu) << "nothing written past the frame";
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

// The pixels a frame's texture is made from, by path: the soldiers' slot,
// coded frames (any size of their data), raw frames (any size), the 1 MB
// limit of decoding, and pixels that no run covers.
TEST_F(SpriteSetTest, FramePixelsForTextures) {
    SpriteBank& bank = GetSpriteBank();
    auto put = [&](int slot, const std::vector<SpriteFrame>& frames, int version) {
        ASSERT_TRUE(ParseSpriteSet(&bank.slots[slot], WriteSpriteSet(version, frames, {}, {}), version));
    };
    auto pixels = [](int slot, int frame, int* w, int* h) -> std::vector<uint32_t> {
        const void* px = nullptr;
        if (!SpriteFramePixels(slot, frame, w, h, &px)) return {};
        std::vector<uint32_t> out(static_cast<size_t>(*w) * *h);
        std::memcpy(out.data(), px, 4 * out.size());
        return out;
    };
    // A 1 x 1 blue literal: 7 coded bytes for 4 bytes of pixels, still coded.
    SpriteFrame blue;
    blue.width = 1;
    blue.rows = {{L({0x001F})}};
    // 3 x 3: red then nothing; an empty row; a transparent, a green and a blue pixel.
    SpriteFrame gaps;
    gaps.width = 3;
    gaps.rows = {{L({0x7C00})}, {}, {T(1), L({0x03E0, 0x001F})}};
    // Raw 32-bit pixels (another kind), 2 x 1 and 600 x 500 (1.2 MB).
    SpriteFrame raw;
    raw.kind = 0;
    raw.width = 2;
    raw.raw = {0x11223344, 0x80FFFFFF};
    SpriteFrame bigRaw;
    bigRaw.kind = 0;
    bigRaw.width = 600;
    bigRaw.raw.assign(600 * 500, 0xFF336699);
    bigRaw.raw.back() = 0xFF010203;
    // Coded frames of 600 x 500 (1.2 MB decoded) and 512 x 512 (exactly 1 MB).
    auto wide = [](int width, int height) {
        SpriteFrame f;
        f.width = static_cast<uint16_t>(width);
        std::vector<drawing_formats::Run> row = {L({0x7FFF})};
        for (int x = 1; x < width; x += 255) row.push_back(T(static_cast<uint8_t>(std::min(255, width - x))));
        f.rows.assign(static_cast<size_t>(height), row);
        return f;
    };
    put(0, {blue}, 2);
    put(5, {blue, gaps, raw, bigRaw, wide(600, 500), wide(512, 512)}, 2);
    put(6, {blue, gaps}, 1);

    int w = 0, h = 0;
    const void* px = nullptr;
    EXPECT_FALSE(SpriteFramePixels(0, 0, &w, &h, &px)) << "the soldiers' slot makes no textures";
    EXPECT_FALSE(SpriteFramePixels(255, 0, &w, &h, &px));
    EXPECT_FALSE(SpriteFramePixels(7, 0, &w, &h, &px)) << "an empty slot";
    EXPECT_FALSE(SpriteFramePixels(5, 6, &w, &h, &px)) << "past the last frame";
    EXPECT_FALSE(SpriteFramePixels(5, 4, &w, &h, &px)) << "a coded frame over 1 MB";
    int count = 0, bits = 0;
    bool keyFlag = true;
    EXPECT_FALSE(SpriteSetFrameCount(0, &count, &bits, &keyFlag));
    ASSERT_TRUE(SpriteSetFrameCount(5, &count, &bits, &keyFlag));
    EXPECT_EQ(count, 6);
    EXPECT_EQ(bits, 32);
    EXPECT_FALSE(keyFlag);

    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blueArgb = 0xFF0000FF;
    struct Case {
        int slot, frame;
        int width, height;
        std::vector<uint32_t> expected;
    } cases[] = {
        {5, 0, 1, 1, {blueArgb}},
        {6, 0, 1, 1, {blueArgb}},  // version 1: every frame is coded
        {5, 1, 3, 3, {red, 0, 0, 0, 0, 0, 0, green, blueArgb}},
        {6, 1, 3, 3, {red, 0, 0, 0, 0, 0, 0, green, blueArgb}},
        {5, 2, 2, 1, {0x11223344, 0x80FFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " frame " << c.frame);
        EXPECT_EQ(pixels(c.slot, c.frame, &w, &h), c.expected);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // A raw frame over 1 MB is given as it stands.
    const std::vector<uint32_t> big = pixels(5, 3, &w, &h);
    ASSERT_EQ(w, 600);
    ASSERT_EQ(h, 500);
    EXPECT_EQ(big.front(), 0xFF336699u);
    EXPECT_EQ(big.back(), 0xFF010203u);
    // Exactly 1 MB still decodes: white, then transparent to the row's end.
    const std::vector<uint32_t> mb = pixels(5, 5, &w, &h);
    ASSERT_EQ(w, 512);
    ASSERT_EQ(h, 512);
    EXPECT_EQ(mb[0], 0xFFFFFFFFu);
    EXPECT_EQ(mb[1], 0u);
    EXPECT_EQ(mb[512 * 511 + 511], 0u);
    for (int slot : {0, 5, 6}) FreeSpriteBankSlot(&bank, slot);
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
