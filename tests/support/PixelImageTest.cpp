// The golden pictures' PNG writer and reader and the ±1 comparison.
#include "PixelImage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>
#include "TempPath.h"

namespace {
// Fills the picture row by row, the order At() indexes, with a different formula per channel so
// that swapped or lost channels show. Pixel (1, 2) gets alpha 37 + 2 = 39, red 9, green 22 and
// blue 1 ^ 2 = 3, that is 0x27091603.
PixelImage Pattern(int w, int h) {
    PixelImage image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels.push_back(static_cast<uint32_t>((x * 37 + y) & 0xFF) << 24 | static_cast<uint32_t>(x * 9 & 0xFF) << 16 |
                                   static_cast<uint32_t>(y * 11 & 0xFF) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF));
    return image;
}

// Appends one PNG chunk: big-endian data length, type, data, big-endian CRC-32. `type` must point
// to at least four characters.
void Chunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    out->insert(out->end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                             static_cast<uint8_t>(n)});
    // Taken after the length is written, because the CRC covers the type and the data but not the
    // length.
    const size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, out->data() + start, static_cast<uInt>(out->size() - start)));
    out->insert(out->end(), {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                             static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
}
}  // namespace

TEST(PixelImage, PngRoundTripKeepsEveryChannel) {
    // Width and height differ, so exchanging the two cannot pass the size checks.
    const PixelImage image = Pattern(37, 19);
    PixelImage back;
    std::string error;
    ASSERT_TRUE(DecodePng(EncodePng(image), &back, &error)) << error;
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 19);
    EXPECT_EQ(back.pixels, image.pixels);

    const std::string path = ProcessTempPath("pixel-image-round-trip.png");
    ASSERT_TRUE(WritePngFile(path, image));
    PixelImage fromFile;
    ASSERT_TRUE(ReadPngFile(path, &fromFile, &error)) << error;
    EXPECT_EQ(fromFile.pixels, image.pixels);
}

// An RGB file whose rows use the Sub, Up, Average and Paeth filters, built by
// hand: 2 x 4 pixels.
TEST(PixelImage, ReadsFilteredRgbRows) {
    // Wanted pixels (R, G, B), row by row.
    const uint8_t want[4][2][3] = {
        {{10, 20, 30}, {15, 25, 35}},
        {{12, 22, 32}, {20, 30, 40}},
        {{100, 0, 255}, {50, 60, 70}},
        {{1, 2, 3}, {200, 201, 202}},
    };
    // Each row: the filter byte, then the bytes minus the filter's prediction (mod 256).
    const std::vector<uint8_t> raw = {
        // Sub (left): 15 - 10 = 5 ...
        1, 10, 20, 30, 5, 5, 5,
        // Up (above): 12 - 10 = 2 ...
        2, 2, 2, 2, 5, 5, 5,
        // Average of left and above, rounded down: 100 - (0 + 12) / 2 = 94, 0 - 22 / 2 = -11 -> 245,
        // 255 - 32 / 2 = 239; 50 - (100 + 20) / 2 = -10 -> 246, 60 - 30 / 2 = 45, 70 - (255 + 40) / 2 = -77 -> 179
        3, 94, 245, 239, 246, 45, 179,
        // Paeth: pixel 0 predicts from above (a = c = 0): 1 - 100 -> 157, 2 - 0, 3 - 255 -> 4.
        // Pixel 1, a = (1, 2, 3), b = (50, 60, 70), c = (100, 0, 255):
        //   R: p = -49, |p-a| = 50, |p-b| = 99, |p-c| = 149 -> a: 200 - 1 = 199
        //   G: p = 62, 60, 2, 62 -> b: 201 - 60 = 141
        //   B: p = -182, 185, 252, 437 -> a: 202 - 3 = 199
        4, 157, 2, 4, 199, 141, 199,
    };
    // compressBound gives the worst-case size; compress2 overwrites it with the size really used,
    // and the resize keeps the unused tail out of the IDAT chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
    packed.resize(packedSize);
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width 2 and height 4, then depth 8, colour type 2 (RGB), and zeros for compression, filter
    // method and interlace.
    Chunk(&file, "IHDR", {0, 0, 0, 2, 0, 0, 0, 4, 8, 2, 0, 0, 0});
    Chunk(&file, "IDAT", packed);
    Chunk(&file, "IEND", {});
    PixelImage image;
    std::string error;
    ASSERT_TRUE(DecodePng(file, &image, &error)) << error;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) {
            // The file carries no alpha, so the decoder has to supply 255: (10, 20, 30) is
            // expected as 0xFF0A141E.
            const uint32_t w = 0xFF000000u | static_cast<uint32_t>(want[y][x][0]) << 16 |
                               static_cast<uint32_t>(want[y][x][1]) << 8 | want[y][x][2];
            EXPECT_EQ(image.At(x, y), w) << x << "," << y;
        }
}

TEST(PixelImage, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = EncodePng(Pattern(4, 4));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a PNG file"});
    // The signature (8 bytes) and the IHDR chunk (25) end at byte 33, and the next chunk's length
    // and type at 41, so 50 bytes keep just nine of that chunk's data.
    cases.push_back({"cut inside a chunk", std::vector<uint8_t>(good.begin(), good.begin() + 50), "chunk runs past the end"});
    // The expected error is the checksum's, so the CRC has to be tested before the data is
    // unpacked.
    std::vector<uint8_t> flipped = good;
    flipped[45] ^= 0x40;  // inside the image data
    cases.push_back({"flipped byte", flipped, "chunk checksum differs"});
    // An IEND chunk is 12 bytes: length, type and CRC of four each, with no data.
    std::vector<uint8_t> noEnd(good.begin(), good.end() - 12);
    cases.push_back({"no end chunk", noEnd, "cut short"});
    for (const Case& c : cases) {
        PixelImage image;
        std::string error;
        EXPECT_FALSE(DecodePng(c.bytes, &image, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(PixelImage, CompareAllowsOneLevelPerChannel) {
    const PixelImage base = Pattern(8, 8);
    // The 8 x 7 pattern equals the first seven rows of base, so only the size can make that
    // comparison fail.
    PixelImage near = base, far = base, alpha = base, smaller = Pattern(8, 7);
    // Pixel 10 is (2, 1) with red 18, green 11 and blue 3, so the additions carry into no
    // neighbouring channel.
    near.pixels[10] += 0x00010101;           // +1 in red, green and blue
    // Blue of pixel (4, 2) goes from 6 to 8: too far for the default tolerance of 1, accepted with
    // 2.
    far.pixels[20] = (far.pixels[20] & 0xFFFFFF00u) | ((far.pixels[20] + 2) & 0xFF);
    alpha.pixels[3] ^= 0x80000000u;          // alpha counts too
    EXPECT_TRUE(ImagesMatch(near, base));
    EXPECT_FALSE(ImagesMatch(far, base));
    EXPECT_TRUE(ImagesMatch(far, base, 2));
    EXPECT_FALSE(ImagesMatch(alpha, base));
    EXPECT_FALSE(ImagesMatch(smaller, base));
}
