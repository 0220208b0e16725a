#pragma once
// Pictures for pixel goldens: 32-bit A8R8G8B8 images, written and read as PNG
// (8-bit RGBA, zlib), compared with a tolerance per channel, and read back
// from the renderer's back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The PNG file of the image (colour type 6, 8 bits, no interlace).
std::vector<uint8_t> EncodePng(const PixelImage& image);
// Reads a PNG of 8-bit greyscale, RGB, grey-alpha or RGBA without interlace;
// false with a reason for anything else or a damaged file.
bool DecodePng(const std::vector<uint8_t>& bytes, PixelImage* out, std::string* error);

bool WritePngFile(const std::string& path, const PixelImage& image);
bool ReadPngFile(const std::string& path, PixelImage* out, std::string* error);

// Equal sizes and every channel (alpha included) within `tolerance` levels;
// the failure names the count of differing pixels and the first one.
::testing::AssertionResult ImagesMatch(const PixelImage& got, const PixelImage& want, int tolerance = 1);

// A rectangle of the back buffer (the current renderer's).
PixelImage CaptureBackBuffer(int x, int y, int width, int height);

// Compares with the golden PNG at `path` (±1). With VARNOK_UPDATE_GOLDENS set
// in the environment the golden is written instead (and the check passes).
::testing::AssertionResult MatchesGoldenPng(const PixelImage& image, const std::string& path);
