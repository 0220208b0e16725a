/*
 * Carries pictures of 32-bit pixels, alpha in the top byte and then red, green and blue, to and
 * from PNG, and compares them for golden tests. MatchesGoldenPng reads the golden through
 * ReadPngFile and DecodePng and hands both pictures to ImagesMatch, or rewrites the golden when
 * VARNOK_UPDATE_GOLDENS is set. The decoder walks the chunks, unpacks the joined image data and
 * then undoes the row filters from the top down, as a row may depend on the one above it.
 */
#include "PixelImage.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "gfx/PngWriter.h"
#include "platform/render.h"

namespace {
// Larger pictures are refused by the reader (goldens are small).
constexpr uint32_t kMaxSide = 16384;

// Most significant byte first, as PNG stores its numbers: 00 00 01 00 gives 256.
uint32_t Get32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Picks whichever of left, above and above-left is nearest to a + b - c. Ties go to a, then b, an
// order the PNG format fixes. For 10, 20, 15 the estimate is 15, the distances are 5, 5, 0, and c
// is returned.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

bool Fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}
}  // namespace

std::vector<uint8_t> EncodePng(const PixelImage& image) {
    return EncodePngRgba(image.width, image.height, image.pixels.data());
}

// `out` stays untouched until the data have unpacked to the right size; an unknown row filter
// after that returns false with the picture partly filled.
bool DecodePng(const std::vector<uint8_t>& bytes, PixelImage* out, std::string* error) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kPngSignature, 8) != 0) return Fail(error, "not a PNG file");
    size_t p = 8;
    uint32_t width = 0, height = 0;
    int colourType = -1;
    std::vector<uint8_t> packed;
    bool ended = false;
    while (!ended) {
        // A chunk has 12 bytes besides its data: length, type and checksum, 4 each. `p` never
        // passes the end, so the subtraction cannot wrap.
        if (bytes.size() - p < 12) return Fail(error, "cut short");
        const uint32_t length = Get32(&bytes[p]);
        // Compared with what is left rather than added to `p`, so a huge length cannot overflow
        // the test.
        if (length > bytes.size() - p - 12) return Fail(error, "chunk runs past the end");
        const uint8_t* type = &bytes[p + 4];
        const uint8_t* data = &bytes[p + 8];
        // The checksum covers the type and the data but not the length field, hence length + 4
        // from the type.
        const uLong crc = crc32(0, type, static_cast<uInt>(length + 4));
        if (crc != Get32(data + length)) return Fail(error, "chunk checksum differs");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) return Fail(error, "bad header");
            width = Get32(data);
            height = Get32(data + 4);
            const int depth = data[8];
            colourType = data[9];
            if (depth != 8) return Fail(error, "only 8-bit channels are read");
            if (colourType != 0 && colourType != 2 && colourType != 4 && colourType != 6)
                return Fail(error, "unsupported colour type");
            if (data[10] != 0 || data[11] != 0 || data[12] != 0) return Fail(error, "unsupported method or interlace");
            // The side limit also bounds the unpacked buffer, to about 1 GiB at four channels.
            if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return Fail(error, "bad size");
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The IDAT chunks are pieces of one zlib stream, so they are joined before unpacking.
            packed.insert(packed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        p += 12 + static_cast<size_t>(length);
    }
    if (colourType < 0) return Fail(error, "no header");
    const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
    const size_t stride = static_cast<size_t>(width) * channels;
    // Each row has a filter byte in front: 5 RGB pixels take 15 + 1 bytes.
    std::vector<uint8_t> raw(static_cast<size_t>(height) * (stride + 1));
    // Goes in as the buffer's capacity and comes back as the bytes written; a short stream is
    // refused too.
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size())
        return Fail(error, "image data does not unpack to the picture's size");
    // The row above the first counts as all zeros.
    std::vector<uint8_t> previous(stride, 0), row(stride);
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->pixels.assign(static_cast<size_t>(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* line = &raw[y * (stride + 1)];
        const int filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours are whole pixels away, so the same channel is used, from bytes already
            // unfiltered; left of the first pixel they are 0.
            const int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= static_cast<size_t>(channels) ? previous[i - channels] : 0;
            int v = line[1 + i];
            switch (filter) {
            case 0: break;
            case 1: v += a; break;
            case 2: v += b; break;
            case 3: v += (a + b) / 2; break;
            case 4: v += Paeth(a, b, c); break;
            default: return Fail(error, "unknown row filter");
            }
            // Sums wrap modulo 256: 200 + 100 is stored as 44.
            row[i] = static_cast<uint8_t>(v);
        }
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* s = &row[x * channels];
            uint32_t r, g, b, alpha = 255;
            if (channels <= 2) {
                r = g = b = s[0];
                if (channels == 2) alpha = s[1];
            } else {
                r = s[0];
                g = s[1];
                b = s[2];
                if (channels == 4) alpha = s[3];
            }
            out->pixels[static_cast<size_t>(y) * width + x] = (alpha << 24) | (r << 16) | (g << 8) | b;
        }
        // The old row left in `row` does no harm, since each byte is overwritten before it is read
        // as a left neighbour.
        previous.swap(row);
    }
    return true;
}

bool WritePngFile(const std::string& path, const PixelImage& image) {
    return WritePngRgbaFile(path, image.width, image.height, image.pixels.data());
}

bool ReadPngFile(const std::string& path, PixelImage* out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail(error, "cannot open " + path);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return DecodePng(bytes, out, error);
}

::testing::AssertionResult ImagesMatch(const PixelImage& got, const PixelImage& want, int tolerance) {
    if (got.width != want.width || got.height != want.height)
        return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height << ", want " << want.width
                                             << "x" << want.height;
    size_t differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const uint32_t a = got.At(x, y), b = want.At(x, y);
            // Each channel is compared by itself, alpha included; the break counts a pixel once
            // however many channels differ.
            for (int s = 0; s < 32; s += 8) {
                if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tolerance) {
                    if (differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                    break;
                }
            }
        }
    if (differing == 0) return ::testing::AssertionSuccess();
    std::ostringstream why;
    why << differing << " pixel(s) differ by more than " << tolerance << "; first at (" << firstX << ", " << firstY
        << "): got 0x" << std::hex << got.At(firstX, firstY) << ", want 0x" << want.At(firstX, firstY);
    return ::testing::AssertionFailure() << why.str();
}

PixelImage CaptureBackBuffer(int x, int y, int width, int height) {
    PixelImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    // The last argument is the row pitch in bytes, four per pixel.
    RenderReadPixels(nullptr, x, y, width, height, image.pixels.data(), 4 * width);
    return image;
}

::testing::AssertionResult MatchesGoldenPng(const PixelImage& image, const std::string& path) {
    // Being set is enough, whatever the value; nothing is compared then.
    if (std::getenv("VARNOK_UPDATE_GOLDENS") != nullptr) {
        if (!WritePngFile(path, image)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    PixelImage want;
    std::string error;
    if (!ReadPngFile(path, &want, &error)) return ::testing::AssertionFailure() << path << ": " << error;
    return ImagesMatch(image, want, 1);
}
