#pragma once
// PNG files of 32-bit pictures (8-bit RGBA, no interlace, every row filter 0,
// zlib level 9): the runner's shots and the tests' pixel goldens.
#include <cstdint>
#include <string>
#include <vector>

// The eight bytes every PNG file starts with.
inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The PNG file of `width` x `height` pixels 0xAARRGGBB, rows top to bottom.
// Precondition: pixels holds width x height values.
std::vector<uint8_t> EncodePngRgba(int width, int height, const uint32_t* pixels);
// The same written to a file; false when it cannot be written.
bool WritePngRgbaFile(const std::string& path, int width, int height, const uint32_t* pixels);
