#pragma once
// Rectangles {left, top, right, bottom}, right and bottom exclusive.
#include <cstdint>

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

inline int32_t RectWidth(const Rect& r) { return r.right - r.left; }
inline int32_t RectHeight(const Rect& r) { return r.bottom - r.top; }
// A copy of the rectangle moved by (dx, dy).
inline Rect MovedRect(const Rect& r, int32_t dx, int32_t dy) {
    return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// A point in floating-point pixels (centres of rotation and scaling).
struct Vec2f {
    float x = 0;
    float y = 0;
};
