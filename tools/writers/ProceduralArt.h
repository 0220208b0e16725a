/*
 * Draws shapes into a row-major array of 0xAARRGGBB words and turns the result into pictures.
 * Fills, frames and discs all write through Set, which drops points outside the canvas, so shapes
 * may overhang its edges. A written colour replaces the old one, alpha included; blending happens
 * only where a caller computes it with Mix.
 */
#pragma once
// The demo data tools' drawing surface: a 32-bit ARGB canvas with fills,
// frames and discs, colour mixing, and the conversions to the pictures of
// DrawingFormats.h. Shared by mkdrawingdata (the picture archive) and
// mkbattlegfx (the battle sprites and vehicle pictures).
#include <cstdint>
#include <vector>

#include "DrawingFormats.h"

namespace procedural_art {

struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    Canvas(int width, int height, uint32_t fill = 0) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    void Set(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    // Unlike Set, this does no bounds check: x must lie in 0..w-1 and y in 0..h-1.
    uint32_t Get(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    void Fill(int l, int t, int r, int b, uint32_t c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Set(x, y, c);
    }
    // r and b are exclusive, as in Fill, so the far edges land on r - 1 and b - 1.
    void Frame(int l, int t, int r, int b, uint32_t c) {
        for (int x = l; x < r; ++x) Set(x, t, c), Set(x, b - 1, c);
        for (int y = t; y < b; ++y) Set(l, y, c), Set(r - 1, y, c);
    }
    void Disc(double cx, double cy, double r, uint32_t c) {
        for (int y = static_cast<int>(cy - r); y <= cy + r; ++y)
            for (int x = static_cast<int>(cx - r); x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, c);
    }
};

inline uint32_t Rgb(int r, int g, int b, int a = 255) {
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}
// t = 0 gives a and 1 gives b; adding 0.5 rounds, so 10 and 20 at 0.25 give 13.
inline uint32_t Mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int s) { return static_cast<int>(((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t + 0.5); };
    return Rgb(ch(16), ch(8), ch(0), ch(24));
}
// Keeps each channel's top five bits and drops alpha: 0xFFF0C83C becomes 30, 25, 7, or 0x7B27.
inline uint16_t To555(uint32_t c) {
    return static_cast<uint16_t>((((c >> 19) & 0x1F) << 10) | (((c >> 11) & 0x1F) << 5) | ((c >> 3) & 0x1F));
}

inline drawing_formats::Picture As32(const Canvas& c) {
    drawing_formats::Picture p;
    p.width = c.w;
    p.height = c.h;
    p.argb = c.px;
    return p;
}
// argb must stay empty, since is32() tests it to choose the pixel width.
inline drawing_formats::Picture As16(const Canvas& c) {
    drawing_formats::Picture p;
    p.width = c.w;
    p.height = c.h;
    for (uint32_t v : c.px) p.x1rgb.push_back(To555(v));
    return p;
}

}  // namespace procedural_art
