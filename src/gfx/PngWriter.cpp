/*
 * Builds a whole PNG in memory from an array of 32-bit pixels and can save the result to disk.
 * Pixels are first laid out as raw rows, then compressed in one go into a single data chunk placed
 * between the header chunk and the end chunk. The file variant only encodes and writes the
 * finished bytes, and no state is kept between calls.
 */
#include "gfx/PngWriter.h"

#include <zlib.h>

#include <fstream>
#include <iterator>

namespace {
// Most significant byte first, as PNG requires: 13 becomes 00 00 00 0D.
void Put32(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v >> 24));
    out->push_back(static_cast<uint8_t>(v >> 16));
    out->push_back(static_cast<uint8_t>(v >> 8));
    out->push_back(static_cast<uint8_t>(v));
}

// The length counts the data alone, while the CRC covers type and data. That is why `start` is
// taken after the length is written: a 13-byte header stores 13 but sums 17 bytes.
void PutChunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    const uLong crc = crc32(0, out->data() + start, static_cast<uInt>(out->size() - start));
    Put32(out, static_cast<uint32_t>(crc));
}
}  // namespace

std::vector<uint8_t> EncodePngRgba(int width, int height, const uint32_t* pixels) {
    std::vector<uint8_t> out(std::begin(kPngSignature), std::end(kPngSignature));
    std::vector<uint8_t> header;
    Put32(&header, static_cast<uint32_t>(width));
    Put32(&header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filters, no interlace
    PutChunk(&out, "IHDR", header);
    // Every row with filter 0 (none).
    std::vector<uint8_t> raw;
    // One filter byte plus four bytes per pixel in each row, so a 2 x 2 picture needs 2 * (1 + 8)
    // = 18 bytes.
    raw.reserve(static_cast<size_t>(height) * (1 + 4 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // Alpha moves from the top byte to the end: 0x80112233 is stored as 11 22 33 80.
            raw.insert(raw.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                                   static_cast<uint8_t>(p >> 24)});
        }
    }
    // The bound is the worst case; compress2 replaces packedSize with the length really used, and
    // the resize below trims the buffer to it.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);
    PutChunk(&out, "IDAT", packed);
    PutChunk(&out, "IEND", {});
    return out;
}

bool WritePngRgbaFile(const std::string& path, int width, int height, const uint32_t* pixels) {
    const std::vector<uint8_t> bytes = EncodePngRgba(width, height, pixels);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}
