// The bridge pictures' TGA reader (Graphics/BRIDGES.AZP members) on
// arbitrary bytes: a picture it accepts has all its pixels in the input and
// decodes into exactly width x height x bytes per pixel.
#include <cstddef>
#include <cstdint>

#include "strategic/StrategicLinks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BridgePicturePixels p;
    if (!DecodeBridgePicture(data, size, &p)) return 0;
    const size_t bytes = static_cast<size_t>(p.width) * p.height * p.bytesPerPixel;
    if (p.width < 1 || p.width > 4096 || p.height < 1 || p.height > 4096) __builtin_trap();
    if (p.bytesPerPixel != 2 && p.bytesPerPixel != 4) __builtin_trap();
    if (p.pixels.size() != bytes || size < 18 + bytes) __builtin_trap();
    return 0;
}
