// The image archive ("QVImages.pix") header, directory and picture decoding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/ResourceArchive.h"
#include "gfx/Surfaces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t count = 0;
    if (size < kImageArchiveHeaderSize || !ParseImageArchiveHeader(data, size, &count)) return 0;
    std::vector<ImageArchiveEntry> dir;
    // No size is passed here, so only a count the header parse accepted for this input size may
    // reach this call.
    ParseImageArchiveDirectory(data + kImageArchiveHeaderSize, count, &dir);
    std::vector<uint32_t> out;
    for (const ImageArchiveEntry& e : dir) {
        int format = 0;
        if (!CheckImageArchiveEntry(e, size, &format)) continue;
        // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 and pass the limit
        // of 1048576 pixels.
        if (static_cast<uint64_t>(e.width) * e.height > (1u << 20)) continue;  // keep each run fast
        out.resize(static_cast<size_t>(e.width) * e.height);
        // The row stride is in bytes, with no padding between rows.
        ConvertPixelsToArgb(format, static_cast<int>(e.width), static_cast<int>(e.height), data + e.offset,
                            static_cast<int>(e.width) * FormatBytesPerPixel(format), kKeyOpaqueWhite, out.data());
    }
    return 0;
}
