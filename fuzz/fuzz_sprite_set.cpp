// Sprite-set files: parsing with trimming, then every reader of the codes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/ColourTable.h"
#include "gfx/SpriteSet.h"

// Parses the input as a sprite set, then runs the decoder, the clipped blitter and the pixel
// lookup over at most its first 64 frames.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BuildColorExpansionTables();
    if (size < 8) return 0;
    const int version = data[4] == 2 ? 2 : 1;
    SpriteSetSlot slot;
    if (!ParseSpriteSet(&slot, std::vector<uint8_t>(data, data + size), version)) return 0;
    std::vector<uint32_t> out(64 * 64);
    const uint32_t remap[16] = {0x00FFFF01, 0x00800080, 0x007F7F7F};
    for (int f = 0; f < slot.frameCount && f < 64; ++f) {
        const SpriteFrameHeader& h = slot.headers[static_cast<size_t>(f)];
        const uint8_t* bytes = slot.FrameBytes(f);
        const size_t n = slot.frameDataSize[static_cast<size_t>(f)];
        // The decoder is given no buffer height, so only frames that fit 64 by 64 reach it.
        if (h.width <= 64 && h.height <= 64)
            DecodeRleFrame(h.height, h.width, bytes, n, out.data(), 4 * 64, f & 1 ? kNoFill : 0);
        // Offsets cycle through -3..3 and -2..2, so some frames start past the left or top edge.
        BlitRleFrameClipped(h.width, h.height, -3 + (f % 7), -2 + (f % 5), bytes, n, out.data(), 4 * 64, 64, 64,
                            f & 1 ? kNoFill : 0x7BEF, remap, 16);
        // Samples at 0, 3, 6 and 9 also fall outside frames smaller than 10.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) GetRleFramePixel(x * 3, y * 3, h.width, h.height, bytes, n);
    }
    return 0;
}
