// The ".tex" and "txtf" picture member readers and their pixel conversion.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/Surfaces.h"
#include "gfx/TexturePicture.h"

// Tries the same bytes with both member parsers and converts the pixels of each accepted picture
// to 32-bit values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int txtf = 0; txtf < 2; ++txtf) {
        TexPictureInfo info;
        const bool ok = txtf ? ParseTxtfMember(data, size, &info) : ParseTexMember(data, size, &info);
        // Widening before the multiply keeps large sizes from wrapping below the cap of 1,048,576
        // pixels, which 1024 by 1024 just meets.
        if (!ok || static_cast<uint64_t>(info.width) * info.height > (1u << 20)) continue;
        std::vector<uint32_t> out(static_cast<size_t>(info.width) * info.height);
        ConvertPixelsToArgb(info.format, info.width, info.height, data + info.pixelOffset,
                            info.width * FormatBytesPerPixel(info.format), kKeyNone, out.data());
    }
    return 0;
}
