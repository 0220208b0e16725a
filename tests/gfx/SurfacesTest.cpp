// Surfaces, textures and drawing, checked on frames of the software renderer
// at probe pixels: the sprite transform, colour keys, fills with exclusive
// edges, bilinear sampling, alpha and modulation, lines, the colour table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../tools/writers/DrawingFormats.h"
#include "DrawingFixture.h"
#include "gfx/ColourTable.h"
#include "gfx/Drawing.h"
#include "gfx/FramePace.h"
#include "gfx/SpriteSet.h"
#include "gfx/Surfaces.h"
#include "gfx/TextureSet.h"
#include "platform/clock.h"

namespace {
// Builds a w x h texture in which each texel is the same ARGB value. The area is computed as
// size_t so the product is not taken in int. The caller owns the result and hands it to
// ReleaseTexture.
D3DTexture* SolidTexture(int w, int h, uint32_t argb) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, argb);
    return CreateTextureFromPixels(w, h, kFmtA8R8G8B8, px.data(), false, 0);
}

// Each case pushes a single pixel through ConvertPixelsToArgb. The key is compared with the
// expanded colour, alpha included: X8R8G8B8 white gains alpha 255 and matches the opaque white
// key, while A8R8G8B8 0x80FFFFFF keeps its own alpha and does not match.
TEST(ColourKey, ConversionsExpandAndKey) {
    struct Case {
        int format;
        uint32_t source;  // little-endian bytes of one pixel
        uint32_t key;
        uint32_t want;
    } cases[] = {
        {kFmtX1R5G5B5, 0x7FFF, kKeyOpaqueWhite, 0x00000000},
        {kFmtX1R5G5B5, 0x7FFF, kKeyNone, 0xFFFFFFFF},
        {kFmtX1R5G5B5, 0x4210, kKeyNone, 0xFF848484},  // 16 -> 132 by bit replication
        {kFmtR5G6B5, 0xFFFF, kKeyOpaqueWhite, 0x00000000},
        {kFmtR5G6B5, 0xF800, kKeyOpaqueWhite, 0xFFFF0000},
        {kFmtR8G8B8, 0xFFFFFF, kKeyOpaqueWhite, 0x00000000},
        {kFmtR8G8B8, 0x112233, kKeyOpaqueWhite, 0xFF112233},
        {kFmtX8R8G8B8, 0x00FFFFFF, kKeyOpaqueWhite, 0x00000000},
        {kFmtA8R8G8B8, 0x80FFFFFF, kKeyOpaqueWhite, 0x80FFFFFF},
        {kFmtA8R8G8B8, 0xFFFFFFFF, kKeyNone, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        uint32_t out = 0;
        // The address of the 32-bit value serves as the pixel data, so on a little-endian machine
        // a 16-bit format reads its low two bytes and the 24-bit format its low three.
        ConvertPixelsToArgb(c.format, 1, 1, &c.source, 4, c.key, &out);
        EXPECT_EQ(out, c.want) << "format " << c.format << " pixel " << std::hex << c.source;
    }
}

// Only entry 255 gets a non-zero byte here, yet entries 0, 1 and 93 are expected to have colours.
// Those values therefore do not come from the bytes passed to LoadPaletteFromBytes, and a change
// to the loader must keep them.
TEST(ColourTable, DerivedColours) {
    uint8_t bytes[768] = {};
    bytes[3 * 255] = 7;
    LoadPaletteFromBytes(bytes);
    EXPECT_EQ(GetPaletteColor16(0), 0xFFFF);
    EXPECT_EQ(GetPaletteColor16(255), 0x0000);
    EXPECT_EQ(GetPaletteColor16(93), 0x2524);
    EXPECT_EQ(GetPaletteColor(255, 0xFF), 0xFF070000u);
    EXPECT_EQ(ComposeColor565(31, 63, 31, 255), 0xFFFFFFFFu);
    // Level 32 does not fit in 5 bits. The whole result is then 0, alpha included, instead of a
    // wrapped or clamped red.
    EXPECT_EQ(ComposeColor565(32, 0, 0, 255), 0u);
    // Level 16 becomes 0x80 here, whereas ConvertPixelsToArgb gives 0x84 for the same 5-bit level.
    // The two expansions cannot be swapped without changing pixels.
    EXPECT_EQ(ComposeColor555(16, 16, 16, 0x80), 0x80808080u);
    // This form holds red in the low byte and blue in the third, the reverse of the ARGB values
    // used elsewhere in these tests.
    EXPECT_EQ(GetPaletteColorRef(1), 255u | 222u << 8 | 208u << 16);
}

// Each case names one pixel inside the expected quad and one outside it. An 8 x 8 copy at 10
// covers 10..17, so 18 is already background; scaled by 2 it covers 10..25, and 26 is background.
TEST_F(DrawingTest, TransformedQuadsLandWhereTheTransformSays) {
    D3DTexture* red = SolidTexture(8, 8, 0xFFFF0000);
    struct Case {
        const char* what;
        int x, y;
        bool part;
        float scale, angle;
        int inX, inY, outX, outY;
    } cases[] = {
        {"exact copy", 10, 10, false, 1, 0, 10, 10, 18, 10},
        {"scaled twice", 10, 10, false, 2, 0, 25, 25, 26, 26},
        // The 4 x 4 part at (4, 4) scaled twice about (6, 6) lands at (-6, -6)..(2, 2).
        {"part of a texture, scaled", 40, 40, true, 2, 0, 41, 41, 43, 43},
        // Turned about the part's centre (6, 6): the quad covers (68, 60)..(72, 64).
        {"quarter turn about the part's centre", 60, 60, true, 1, 1.5707963f, 70, 62, 65, 62},
    };
    for (const Case& c : cases) {
        Clear(0xFF000000);
        // The quad of a part runs from 0 to its size, but the centre of scaling and turning is the
        // part's centre in texture coordinates, here (6, 6). Scaled by 2, corner 0 goes to 6 + (0
        // - 6) * 2 = -6 and corner 4 to 6 + (4 - 6) * 2 = 2. Placed at 40, the quad spans 34..42,
        // which leaves column 43 black.
        const Rect part{4, 4, 8, 8};
        ASSERT_TRUE(DrawTextureTransformed(nullptr, red, c.x, c.y, c.part ? &part : nullptr, nullptr, c.scale, c.scale,
                                           c.angle, 0xFFFFFFFF, true));
        EXPECT_TRUE(Near(Pixel(c.inX, c.inY), 0xFF0000)) << c.what;
        EXPECT_TRUE(Near(Pixel(c.outX, c.outY), 0x000000)) << c.what;
    }
    ReleaseTexture(red);
}

TEST_F(DrawingTest, BilinearAlphaAndModulation) {
    const uint32_t two[2] = {0xFF000000, 0xFFFFFFFF};
    // Two texels stretched by 32 have their centres at x 16 and 48. Pixel 32 lies about halfway,
    // near 131 of 255. Pixels 2 and 62 lie outside the two centres and must keep the edge texel's
    // value; wrapping to the opposite side would mix in the other colour.
    D3DTexture* ramp = CreateTextureFromPixels(2, 1, kFmtA8R8G8B8, two, false, 0);
    ASSERT_TRUE(DrawTextureTransformed(nullptr, ramp, 0, 0, nullptr, nullptr, 32, 4, 0, 0xFFFFFFFF, false));
    const int mid = Pixel(32, 1) & 0xFF;
    EXPECT_GT(mid, 90);  // sampled between the two texels, not nearest
    EXPECT_LT(mid, 170);
    EXPECT_LT(Pixel(2, 1) & 0xFF, 8);
    EXPECT_GT(Pixel(62, 1) & 0xFF, 247);

    Clear(0xFFFFFFFF);
    D3DTexture* red = SolidTexture(4, 4, 0xFFFF0000);
    // The colour argument multiplies the texel, alpha included. Alpha 0x80 over white leaves red
    // at 255 and brings green and blue to about 255 * (1 - 128 / 255) = 127.
    DrawTextureTransformed(nullptr, red, 10, 10, nullptr, nullptr, 1, 1, 0, 0x80FFFFFF, true);  // half alpha
    EXPECT_TRUE(Near(Pixel(11, 11), 0xFF7F7F, 2));
    DrawTextureTransformed(nullptr, red, 20, 10, nullptr, nullptr, 1, 1, 0, 0xFF808080, true);  // modulated
    EXPECT_TRUE(Near(Pixel(21, 11), 0x800000, 2));
    // With the last argument false the texel replaces the background even though the modulated
    // alpha is 0, so the red must be exact.
    DrawTextureTransformed(nullptr, red, 30, 10, nullptr, nullptr, 1, 1, 0, 0x00FFFFFF, false);  // no blending
    EXPECT_TRUE(Near(Pixel(31, 11), 0xFF0000, 0));
    ReleaseTexture(ramp);
    ReleaseTexture(red);
}

TEST_F(DrawingTest, ColourKeyedLoadsAndTheirAsymmetry) {
    const uint16_t px16[4] = {0x7FFF, 0x001F, 0x7FFF, 0x7C00};
    // The fifth argument decides whether white is kept: false turns 16-bit white into 0, true
    // leaves it opaque. The pixels run row by row, so (1, 0) is blue and (1, 1) is red.
    D3DTexture* keyed = CreateTextureFromPixels(2, 2, kFmtX1R5G5B5, px16, false, 0);
    D3DTexture* kept = CreateTextureFromPixels(2, 2, kFmtX1R5G5B5, px16, true, 0);
    uint32_t p = 0;
    ASSERT_TRUE(ReadTexturePixel(keyed, 0, 0, &p));
    EXPECT_EQ(p, 0u);
    ASSERT_TRUE(ReadTexturePixel(kept, 0, 0, &p));
    EXPECT_EQ(p, 0xFFFFFFFFu);
    ASSERT_TRUE(ReadTexturePixel(keyed, 1, 1, &p));
    EXPECT_EQ(p, 0xFFFF0000u);
    // 32-bit: textures copy white as it is, surfaces key it.
    const uint32_t white[4] = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000};
    D3DTexture* t32 = CreateTextureFromPixels(2, 2, kFmtA8R8G8B8, white, false, 0);
    ASSERT_TRUE(ReadTexturePixel(t32, 0, 0, &p));
    EXPECT_EQ(p, 0xFFFFFFFFu);
    GlueSurface glue;
    ASSERT_EQ(SetSurfaceFromPixels(&glue, kFmtA8R8G8B8, 2, 2, white, false, false), 1);
    ASSERT_TRUE(ReadSurfacePixel(glue.surface, 0, 0, &p));
    EXPECT_EQ(p, 0u);
    // Drawn over grey, the keyed texel shows the grey.
    Clear(0xFF404040);
    DrawTextureTransformed(nullptr, keyed, 0, 0, nullptr, nullptr, 1, 1, 0, 0xFFFFFFFF, true);
    EXPECT_TRUE(Near(Pixel(0, 0), 0x404040, 0));
    EXPECT_TRUE(Near(Pixel(1, 0), 0x0000FF, 0));
    ReleaseSurface(&glue);
    for (D3DTexture* t : {keyed, kept, t32}) ReleaseTexture(t);
}

TEST_F(DrawingTest, FillsAndBlitsKeepExclusiveEdges) {
    GlueSurface s;
    ASSERT_EQ(CreateSurface(&s, 32, 8, 8, false), 1);
    // FillSurfaceRect writes the clipped rectangle back into its argument, so -5 becomes 0. A
    // caller that wants to use the original rectangle again must set it again.
    Rect all{-5, -5, 8, 8};
    ASSERT_EQ(FillSurfaceRect(&s, &all, 0xFF00FF00), 1);
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.right, 8);  // the whole surface, last column included
    uint32_t p = 0;
    ReadSurfacePixel(s.surface, 7, 7, &p);
    EXPECT_EQ(p, 0xFF00FF00u);
    // Right and bottom are exclusive: this fill covers columns and rows 2..3, so (3, 3) turns red
    // and (4, 4) stays green.
    Rect inner{2, 2, 4, 4};
    FillSurfaceRect(&s, &inner, 0xFFFF0000);
    ReadSurfacePixel(s.surface, 3, 3, &p);
    EXPECT_EQ(p, 0xFFFF0000u);
    ReadSurfacePixel(s.surface, 4, 4, &p);
    EXPECT_EQ(p, 0xFF00FF00u);
    // Copied 1:1 and stretched onto the back buffer.
    Rect dst{100, 10, 108, 18};
    // A null source rectangle takes the whole surface. At offset (100, 10), pixel (103, 13) shows
    // source (3, 3) and (107, 17) shows the last source pixel (7, 7); column 108 is past the
    // exclusive edge.
    ASSERT_EQ(BlitSurface(GetBackBufferWrapper(), &dst, &s, nullptr), 1);
    EXPECT_TRUE(Near(Pixel(103, 13), 0xFF0000, 0));
    EXPECT_TRUE(Near(Pixel(107, 17), 0x00FF00, 0));
    EXPECT_TRUE(Near(Pixel(108, 17), 0x000000, 0));
    // Twice as wide at the same height: source columns 2..3, the red ones, land on 124..127. Pixel
    // 126 is close to the edge of the red block, so its tolerance is wider than that of the two
    // green probes.
    Rect wide{120, 10, 136, 18};
    ASSERT_EQ(BlitSurface(GetBackBufferWrapper(), &wide, &s, nullptr), 1);
    EXPECT_TRUE(Near(Pixel(121, 11), 0x00FF00, 2));
    EXPECT_TRUE(Near(Pixel(126, 12), 0xFF0000, 40));
    EXPECT_TRUE(Near(Pixel(131, 16), 0x00FF00, 2));
    ReleaseSurface(&s);
}

// A destination rectangle reaching past the surface is clipped: the part on
// the surface is drawn, the source cut to match.
TEST_F(DrawingTest, BlitsReachingPastTheEdgeAreClipped) {
    // An 8 x 8 source whose column c is 0xFF0000c0 + c (row r adds r << 8).
    std::vector<uint32_t> px(64);
    // Each pixel holds its own row and column, so a clip that cuts the source at the wrong place
    // shows as a wrong value even when the drawn extent is right. None of the pixels is white, so
    // the keyed copy must give the same result as the plain one.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) px[static_cast<size_t>(r) * 8 + c] = 0xFF0000C0u + c + (r << 8);
    GlueSurface src;
    ASSERT_EQ(SetSurfaceFromPixels(&src, kFmtA8R8G8B8, 8, 8, px.data(), true, false), 1);
    const uint32_t blank = 0xFF101010;
    // The same stretch to 16 wide made wholly on a surface: the clipped one
    // must show exactly its left half (the filter sees the same neighbours).
    GlueSurface whole;
    ASSERT_EQ(CreateSurface(&whole, 32, 16, 8, false), 1);
    // With sampling at pixel centres, column 7 of this stretch reads source position 7.5 / 2 - 0.5
    // = 3.25. It needs source column 4 as well, although only the width of columns 0..3 is visible
    // in the clipped case. Clipping must therefore not hide that neighbour from the filter.
    Rect wholeRect{0, 0, 16, 8};
    ASSERT_EQ(BlitSurface(&whole, &wholeRect, &src, nullptr), 1);
    struct Case {
        const char* what;
        Rect dst;
        bool stretched;
        int firstX, lastX;  // the columns of the 128-wide buffer drawn (row 2)
        int firstColumn;    // the source column found at firstX (1:1 copies)
    } cases[] = {
        {"8 x 8 at x 124: its first 4 columns", {124, 0, 132, 8}, false, 124, 127, 0},
        {"at x -3: its last 5 columns", {-3, 0, 5, 8}, false, 0, 4, 3},
        {"inside", {60, 0, 68, 8}, false, 60, 67, 0},
        {"stretched to 16 wide at x 120: its left half", {120, 0, 136, 8}, true, 120, 127, 0},
        {"wholly outside: nothing", {130, 0, 138, 8}, false, -1, -1, 0},
    };
    for (bool keyed : {false, true}) {
        for (const Case& c : cases) {
            // The reference surface was made with BlitSurface, so the stretched comparison is run
            // for that function alone.
            if (keyed && c.stretched) continue;
            SCOPED_TRACE(c.what);
            GlueSurface dst;
            ASSERT_EQ(CreateSurface(&dst, 32, 128, 8, false), 1);
            Rect all{0, 0, 128, 8};
            FillSurfaceRect(&dst, &all, blank);
            const int result = keyed ? BlitSurfaceKeyed(&dst, &c.dst, &src, nullptr, true)
                                     : BlitSurface(&dst, &c.dst, &src, nullptr);
            // A blit that lies wholly outside still reports 1: having nothing to draw is not a
            // failure.
            EXPECT_EQ(result, 1);
            for (int x = 0; x < 128; ++x) {
                uint32_t p = 0;
                ReadSurfacePixel(dst.surface, x, 2, &p);
                // The range is inclusive at both ends. For the case wholly outside it is -1..-1,
                // which no x of the loop meets, so all 128 columns must still be blank.
                const bool drawn = x >= c.firstX && x <= c.lastX;
                if (!drawn) {
                    EXPECT_EQ(p, blank) << x;
                } else if (!c.stretched) {
                    // Row 2 puts 2 in the green byte. For the copy at x -3 the first three columns
                    // are cut, so x 0 must show source column 3 and x 4 column 7.
                    EXPECT_EQ(p, 0xFF0002C0u + c.firstColumn + (x - c.firstX)) << x;
                } else {
                    uint32_t full = 0;
                    ReadSurfacePixel(whole.surface, x - c.firstX, 2, &full);
                    EXPECT_EQ(p, full) << x;
                }
            }
            ReleaseSurface(&dst);
        }
    }
    ReleaseSurface(&whole);
    ReleaseSurface(&src);
}

// The merged texture is drawn with texture1's own placement: texture1 lands
// where it would drawn alone, texture2 at its place, showing through texels
// whose alpha is the key's low byte and around texture1.
TEST_F(DrawingTest, MergedTexturesKeepTheirPlaces) {
    const uint32_t grey = 0xFF404040, red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, yellow = 0xFFFFFF00;
    auto solid = [](int w, int h, uint32_t colour) { return std::vector<uint32_t>(static_cast<size_t>(w) * h, colour); };
    // 10 x 10 blue with a 2 x 2 hole (alpha 0) at (6, 6).
    std::vector<uint32_t> holed = solid(10, 10, blue);
    // The hole keeps the same blue as the rest and differs only in alpha. Green at (6, 6)
    // therefore proves that alpha, not colour, decides where texture2 shows through.
    for (int y = 6; y < 8; ++y)
        for (int x = 6; x < 8; ++x) holed[static_cast<size_t>(y) * 10 + x] = 0x000000FF;
    std::vector<uint32_t> marked = solid(10, 10, red);
    // (2, 2) is the top left corner of the source rectangle below, so yellow at (40, 40) shows
    // that the part starts exactly at texture1's place.
    marked[2 * 10 + 2] = yellow;
    D3DTexture* tHoled = CreateTextureFromPixels(10, 10, kFmtA8R8G8B8, holed.data(), false, 0);
    D3DTexture* tRed = CreateTextureFromPixels(10, 10, kFmtA8R8G8B8, solid(10, 10, red).data(), false, 0);
    D3DTexture* tMarked = CreateTextureFromPixels(10, 10, kFmtA8R8G8B8, marked.data(), false, 0);
    D3DTexture* tGreen = CreateTextureFromPixels(10, 10, kFmtA8R8G8B8, solid(10, 10, green).data(), false, 0);
    D3DTexture* tSmall = CreateTextureFromPixels(4, 4, kFmtA8R8G8B8, solid(4, 4, green).data(), false, 0);
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    struct Case {
        const char* what;
        D3DTexture* texture1;
        int x1, y1;
        const Rect* source;
        float scale;
        D3DTexture* texture2;
        int x2, y2;
        std::vector<Probe> probes;
    };
    // The part is 6 x 6, so at (40, 40) it covers 40..45 and 46 is background. With a source
    // rectangle, texture2 does not appear around texture1: (36, 36) lies within the small
    // texture's own place, yet stays grey.
    const Rect part{2, 2, 8, 8};
    // Scaling also moves texture2, because both share texture1's origin. In the scaled case x 95
    // goes to 100 + (95 - 100) * 2 = 90 and y 15 to 10, so the 4 x 4 texture covers (90, 10) to
    // (97, 17), and texture1 covers 100..119 across.
    const Case cases[] = {
        {"10 x 10 at (0, 0) with 10 x 10 at (5, 5): the 15 x 15 union at (0, 0)", tHoled, 0, 0, nullptr, 1, tGreen, 5, 5,
         {{2, 2, blue}, {6, 6, green}, {8, 8, blue}, {12, 12, green}, {14, 14, green}, {12, 2, grey}, {2, 12, grey},
          {15, 15, grey}}},
        {"at (20, 20) with (15, 15): texture1 stays at 20..29", tRed, 20, 20, nullptr, 1, tGreen, 15, 15,
         {{27, 27, red}, {29, 29, red}, {22, 22, red}, {16, 16, green}, {26, 17, grey}, {30, 30, grey}}},
        {"a source rectangle is drawn from texture1's place", tMarked, 40, 40, &part, 1, tSmall, 35, 35,
         {{40, 40, yellow}, {45, 45, red}, {46, 46, grey}, {39, 39, grey}, {36, 36, grey}}},
        {"scaled by 2 about texture1's origin", tRed, 100, 20, nullptr, 2, tSmall, 95, 15,
         {{105, 25, red}, {118, 38, red}, {92, 12, green}, {94, 30, grey}, {120, 40, grey}}},
        {"frames far apart are drawn one over the other", tRed, 150, 60, nullptr, 1, tSmall, 5000, 60,
         {{152, 62, red}, {159, 69, red}, {160, 60, grey}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear(grey);
        EXPECT_TRUE(MergeTexturesKeyed(c.texture1, c.x1, c.y1, c.source, nullptr, c.scale, c.scale, 0, 0xFFFFFFFF,
                                       c.texture2, c.x2, c.y2, 0xFFFFFFFF, 0));
        for (const Probe& p : c.probes) EXPECT_TRUE(Near(Pixel(p.x, p.y), p.colour, 2)) << p.x << ", " << p.y;
    }
    for (D3DTexture* t : {tHoled, tRed, tMarked, tGreen, tSmall}) ReleaseTexture(t);
}

// Sprite frames become textures of the sprite set through its callbacks.
TEST_F(DrawingTest, SpriteFramesBecomeTextures) {
    using drawing_formats::SpriteFrame;
    using Run = drawing_formats::Run;
    InitSpriteTextureSet();
    SpriteFrame gaps;  // a row that ends early and an empty row
    gaps.width = 3;
    gaps.rows = {{Run{0xFF, {0x7C00}, 0}}, {}, {Run{0x00, {}, 1}, Run{0xFF, {0x03E0, 0x001F}, 0}}};
    SpriteFrame big;  // raw pixels over 1 MB
    big.kind = 0;
    big.width = 600;
    // No height is given; it follows from the pixel count, 300000 / 600 = 500 rows, which the
    // texture's height confirms.
    big.raw.assign(600 * 500, 0xFF336699);
    SpriteSetSlot& slot = GetSpriteBank().slots[10];
    // The slot must be filled before the first GetFrameTexture call for group 10, because the
    // texture set fetches its pixels from the sprite bank at that point.
    ASSERT_TRUE(ParseSpriteSet(&slot, drawing_formats::WriteSpriteSet(2, {gaps, big}, {}, {}), 2));
    D3DTexture* t = SpriteTextureSet()->GetFrameTexture(10, 0);
    ASSERT_NE(t, nullptr);
    uint32_t p = 0;
    EXPECT_TRUE(ReadTexturePixel(t, 0, 0, &p));
    EXPECT_EQ(p, 0xFFFF0000u);
    EXPECT_TRUE(ReadTexturePixel(t, 1, 0, &p));
    EXPECT_EQ(p, 0u) << "uncovered pixels are transparent";
    EXPECT_TRUE(ReadTexturePixel(t, 1, 1, &p));
    EXPECT_EQ(p, 0u);
    // 600 x 500 x 4 is 1200000 bytes, above 1 MB. That limit applies to decoding coded frames, so
    // this raw frame still becomes a texture, checked at its last pixel.
    D3DTexture* b = SpriteTextureSet()->GetFrameTexture(10, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 600);
    EXPECT_EQ(b->height, 500);
    EXPECT_TRUE(ReadTexturePixel(b, 599, 499, &p));
    EXPECT_EQ(p, 0xFF336699u);
    FreeSpriteTextureSet();
    FreeSpriteBankSlot(&GetSpriteBank(), 10);
}

TEST_F(DrawingTest, LinesSpotsAndSharedTextures) {
    // The half in y puts the line on the centre of pixel row 50, so a line of width 1 does not
    // fall between two rows.
    ASSERT_TRUE(DrawLine(10, 50.5f, 60, 50.5f, 0xFFFFFF00, 1, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(30, 50), 0xFFFF00, 8));
    EXPECT_TRUE(Near(Pixel(30, 53), 0x000000, 0));
    // The pattern is used from its low bit, starting at the line's first pixel: 10..25 are on and
    // 26..41 off, so 15 is lit and 34 is black.
    ASSERT_TRUE(DrawLine(10, 60.5f, 60, 60.5f, 0xFFFFFFFF, 1, 0x0000FFFF));  // 16 on, 16 off
    EXPECT_TRUE(Near(Pixel(15, 60), 0xFFFFFF, 8));
    EXPECT_TRUE(Near(Pixel(34, 60), 0x000000, 8));
    EXPECT_FALSE(DrawRadialSpot(100, 100, 4, 4, nullptr, 0));
    Clear(0xFF000000);
    // The spot is centred on the given point: 100 - 32 = 68 up to 131, which leaves column 66
    // untouched.
    ASSERT_TRUE(DrawRadialSpot(100, 100, 4, 0, nullptr, 0));  // 64 x 64 from (68, 68)
    EXPECT_TRUE(Near(Pixel(100, 100), 0xFFF1E0, 4));
    EXPECT_TRUE(Near(Pixel(66, 100), 0x000000, 0));
    uint32_t p = 0;
    ReadTexturePixel(GetSharedTexture(kSharedGrey), 5, 5, &p);
    EXPECT_EQ(p, 0x80808080u);
}

TEST_F(DrawingTest, TextureHelpers) {
    const uint32_t px[2] = {0xFF102030, 0xFE102030};
    D3DTexture* t = CreateTextureFromPixels(2, 1, kFmtA8R8G8B8, px, false, 0);
    // Only a fully opaque texel becomes half-transparent black; alpha 0xFE already gives 0. The
    // result is a separate texture, which has to be released as well as its source.
    D3DTexture* sil = MakeSilhouetteTexture(t);
    uint32_t p = 0;
    ReadTexturePixel(sil, 0, 0, &p);
    EXPECT_EQ(p, 0x80000000u);
    ReadTexturePixel(sil, 1, 0, &p);
    EXPECT_EQ(p, 0u);
    const uint32_t levels[2] = {0x1010101F, 0x28000000};  // transparency 16 and 40
    D3DTexture* e = CreateTextureFromPixels(2, 1, kFmtA8R8G8B8, levels, false, 0);
    // Works in place on the texture. The level is in the top byte: 16 gives alpha 127, which
    // agrees with 16 * 255 / 32, and 40 ends at 255 instead of overflowing the byte.
    ExpandTextureChannels(e, 2, 1);
    ReadTexturePixel(e, 0, 0, &p);
    EXPECT_EQ(p >> 24, 127u);
    ReadTexturePixel(e, 1, 0, &p);
    EXPECT_EQ(p >> 24, 255u);
    for (D3DTexture* x : {t, sil, e}) ReleaseTexture(x);
}

TEST_F(DrawingTest, TextureSetsAndAtlas) {
    // Static, so that the pixel callback can count its calls without capturing anything.
    static int calls;
    calls = 0;  // the test may run again in the process (--gtest_repeat)
    auto count = [](int, int* n, int* bits, bool* key) {
        *n = 3;
        *bits = 32;
        *key = false;
        return true;
    };
    auto pixels = [](int, int frame, int* w, int* h, const void** out) {
        // One buffer serves each call, so the pixels of a frame must be taken over before the
        // callback is asked for the next one.
        static uint32_t px[4];
        ++calls;
        for (uint32_t& v : px) v = 0xFF000000u | static_cast<uint32_t>(frame);
        *w = 2;
        *h = 2;
        *out = px;
        return true;
    };
    TextureSet* set = NewTextureSet(4, kFmtA8R8G8B8, count, pixels, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetFrameTexture(1, 5), nullptr);  // the group is loaded, the frame is not in it
    // The first request loads all 3 frames of the group, even though the frame asked for is out of
    // range. The request for frame 2 below finds its texture ready, so the count stays at 3.
    EXPECT_EQ(calls, 3);
    EXPECT_NE(set->GetFrameTexture(1, 2), nullptr);
    EXPECT_EQ(calls, 3);
    std::vector<TextureSet*> more;
    for (int i = 0; i < 20; ++i) more.push_back(NewTextureSet(1, kFmtA8R8G8B8, nullptr, nullptr, nullptr));
    EXPECT_NE(more[14], nullptr);  // 16 sets at most: the first and 15 more
    EXPECT_EQ(more[15], nullptr);
    // The entries from index 15 on are null, so DeleteTextureSet has to accept a null pointer.
    for (TextureSet* s : more) DeleteTextureSet(s);
    TextureAtlas atlas;
    atlas.Init(16, 64, 256);
    EXPECT_EQ(atlas.totalCells, 256);
    int tex, col, row;
    // 64 / 16 gives 4 cells to a row and 16 to a texture. Cell 21 is thus texture 1 with 5 left
    // over: column 5 % 4 = 1, row 5 / 4 = 1.
    atlas.CellPlace(21, &tex, &col, &row);
    EXPECT_EQ(tex, 1);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    atlas.cursor = 255;
    // NextCell returns the cursor and then advances it. After the last cell, 255, it starts again
    // at 0, so cells are handed out anew in a ring.
    EXPECT_EQ(atlas.NextCell(), 255);
    EXPECT_EQ(atlas.NextCell(), 0);
    uint32_t* cell = atlas.LockCell(1);
    ASSERT_NE(cell, nullptr);
    // Only the cell's first pixel is written, which is why the drawing below is probed at its top
    // left corner alone. The cell is unlocked before it is drawn.
    cell[0] = 0xFFFF0000;
    atlas.Unlock();
    ASSERT_TRUE(atlas.DrawCell(1, 150, 100, 4, 4, 0, 0, 1, 1, 0, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(150, 100), 0xFF0000, 0));
    atlas.Free();
}

TEST_F(DrawingTest, FramesArePacedAtSixMilliseconds) {
    uint32_t now = 1000;
    // The clock reads the local variable by reference, so assigning to it moves the time.
    SetPlatformClockOverride([&] { return now; });
    static int painted = 0;
    painted = 0;
    SetFramePainter([] { ++painted; });
    // RenderFrame returns 0 when it paints and 1 when it is called too early. This frame, at 1000,
    // is the start from which the waits below are counted: at 1004, 6 - 4 = 2 ms remain, and once
    // the time has passed the wait stays at 0.
    EXPECT_EQ(RenderFrame(), 0);
    // How long the main loop may wait for the next frame.
    for (auto [at, due] : std::vector<std::pair<uint32_t, uint32_t>>{{1000, 6}, {1004, 2}, {1005, 1}, {1006, 0}, {1900, 0}}) {
        now = at;
        EXPECT_EQ(RenderFrameDueInMs(), due) << at;
    }
    // The clock goes back from 1900. The frame is still refused at 1005, which shows that asking
    // for the wait neither paints nor moves the time of the last frame. The two frames painted are
    // those at 1000 and 1006.
    now = 1005;
    EXPECT_EQ(RenderFrame(), 1);
    now = 1006;
    EXPECT_EQ(RenderFrame(), 0);
    EXPECT_EQ(painted, 2);
    SetFramePainter(nullptr);
    // The override refers to a local variable, so it must be removed before the test returns.
    SetPlatformClockOverride(nullptr);
}

// The frame comparison tells a still picture from a moving one by its draw
// calls: nothing before two compared frames, then same or changed, nothing
// once turned off.
TEST_F(DrawingTest, FramesComparedWhileAsked) {
    uint32_t now = 5000;
    SetPlatformClockOverride([&] { return now; });
    // Static, so that the painter can read the current colour without a capture.
    static uint32_t colour = 0;
    colour = 0xFF204060;
    SetFramePainter([] { DrawLine(10, 10, 40, 30, colour, 2, 0xFFFFFFFF); });
    SetFrameComparison(true);
    struct Step {
        uint32_t colour;
        FrameComparison after;
    } steps[] = {{0xFF204060, FrameComparison::kNone},
                 {0xFF204060, FrameComparison::kSame},
                 {0xFF204061, FrameComparison::kChanged},
                 {0xFF204061, FrameComparison::kSame}};
    for (const Step& step : steps) {
        colour = step.colour;
        // 10 ms is more than the 6 ms between frames, so each step really paints. A step of less
        // than 6 would be refused and leave nothing new to compare.
        now += 10;
        EXPECT_EQ(RenderFrame(), 0);
        EXPECT_EQ(LastFrameComparison(), step.after) << std::hex << step.colour;
    }
    SetFrameComparison(false);
    EXPECT_EQ(LastFrameComparison(), FrameComparison::kNone);
    now += 10;
    RenderFrame();
    EXPECT_EQ(LastFrameComparison(), FrameComparison::kNone) << "off: nothing compared";
    SetFramePainter(nullptr);
    SetPlatformClockOverride(nullptr);
}

TEST(DisplayModes, ListIsOrderedUniqueAndNeverEmpty) {
    // The expected list drops 800 x 600, merges the repeated 1024 x 768 and puts the rest in
    // ascending order. 1920 x 1080 stays, although it is larger than the desktop size passed in.
    const uint32_t modes[][2] = {{800, 600}, {1280, 1024}, {1024, 768}, {1024, 768}, {1920, 1080}};
    SetAdapterModesForTests(modes, 5, 1280, 1024);
    EnumerateDisplayModes();
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const DisplayMode* m = GetDisplayModeList(); m != nullptr; m = m->next) got.emplace_back(m->width, m->height);
    const std::vector<std::pair<uint32_t, uint32_t>> want = {{1024, 768}, {1280, 1024}, {1920, 1080}};
    EXPECT_EQ(got, want);
    const uint32_t none[][2] = {{640, 480}};
    // 640 x 480 is not taken into the list, so the desktop size supplies the mode that keeps it
    // from being empty.
    SetAdapterModesForTests(none, 1, 800, 600);  // a small desktop still gives a mode
    EnumerateDisplayModes();
    ASSERT_NE(GetDisplayModeList(), nullptr);
    EXPECT_EQ(GetDisplayModeList()->width, 800u);
    SetAdapterModesForTests(nullptr, 0, 0, 0);
    FreeDisplayModes();
    // Aspect ratios are rounded to two decimals, not cut: 1920 / 1080 = 1.777... gives 1.78.
    EXPECT_FLOAT_EQ(RoundedAspect(1024, 768), 1.33f);
    EXPECT_FLOAT_EQ(RoundedAspect(1280, 1024), 1.25f);
    EXPECT_FLOAT_EQ(RoundedAspect(1920, 1080), 1.78f);
    // The heights match points turned into pixels at 96 per inch: 33 * 96 / 72 = 44.
    EXPECT_EQ(FontPixelHeight(6), 8);
    EXPECT_EQ(FontPixelHeight(12), 16);
    EXPECT_EQ(FontPixelHeight(33), 44);
    EXPECT_EQ(Direct3DErrorText(kD3DErrDeviceLost), "Device lost.");
    EXPECT_EQ(Direct3DErrorText(12345), "Unrecognized error value.");
}
}  // namespace
