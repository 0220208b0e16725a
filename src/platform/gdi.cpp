#include "platform/gdi.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/render.h"

namespace {
GdiObject gStockPen{GdiObject::kPen, 0x000000, 1};
GdiObject gStockBrush{GdiObject::kBrush, 0xFFFFFF, 1};

bool IsStock(const GdiObject* o) { return o == &gStockPen || o == &gStockBrush; }

// Fills rectangles clipped to the surface, on the CPU or through the renderer.
void FillRects(RenderSurface* s, const std::vector<SDL_Rect>& rects, uint32_t argb) {
    if (s == nullptr || rects.empty()) return;
    if (s->cpu != nullptr) {
        const Uint32 colour = argb;
        SDL_FillRects(s->cpu, rects.data(), static_cast<int>(rects.size()), colour);
        return;
    }
    if (s->target == nullptr) return;
    RenderTexture* saved = RenderCurrentTarget();
    RenderSetTarget(s->target);
    for (const SDL_Rect& r : rects) {
        SDL_Rect c;
        SDL_Rect bounds{0, 0, s->width, s->height};
        if (SDL_IntersectRect(&r, &bounds, &c)) RenderFillRect(c.x, c.y, c.x + c.w, c.y + c.h, argb, false);
    }
    RenderSetTarget(saved);
}
}  // namespace

uint32_t GdiToArgb(uint32_t colour) {
    return 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

GdiPen GdiCreatePen(uint32_t colour, int width) {
    return new GdiObject{GdiObject::kPen, colour & 0xFFFFFF, width < 1 ? 1 : width};
}

GdiBrush GdiCreateBrush(uint32_t colour) { return new GdiObject{GdiObject::kBrush, colour & 0xFFFFFF, 1}; }

void GdiDeleteObject(GdiObject* object) {
    if (object != nullptr && !IsStock(object)) delete object;
}

GdiContext* GdiGetContext(RenderSurface* surface) {
    if (surface == nullptr) return nullptr;
    auto* dc = new GdiContext;
    dc->surface = surface;
    dc->pen = &gStockPen;
    dc->brush = &gStockBrush;
    return dc;
}

void GdiReleaseContext(GdiContext* dc) { delete dc; }

GdiObject* GdiSelectObject(GdiContext* dc, GdiObject* object) {
    if (dc == nullptr || object == nullptr) return nullptr;
    GdiObject*& slot = object->kind == GdiObject::kPen ? dc->pen : dc->brush;
    GdiObject* old = slot;
    slot = object;
    return old;
}

void GdiMoveTo(GdiContext* dc, int x, int y, int* oldX, int* oldY) {
    if (dc == nullptr) return;
    if (oldX != nullptr) *oldX = dc->x;
    if (oldY != nullptr) *oldY = dc->y;
    dc->x = x;
    dc->y = y;
}

void GdiLineTo(GdiContext* dc, int x, int y) {
    if (dc == nullptr) return;
    const int width = dc->pen != nullptr ? dc->pen->width : 1;
    const uint32_t argb = GdiToArgb(dc->pen != nullptr ? dc->pen->colour : 0);
    // Bresenham from the current position; a wide pen stamps a square of its
    // width centred on each point. The last point is not drawn.
    int x0 = dc->x, y0 = dc->y;
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    std::vector<SDL_Rect> rects;
    const int lo = (width - 1) / 2;
    while (!(x0 == x && y0 == y)) {
        rects.push_back(SDL_Rect{x0 - lo, y0 - lo, width, width});
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    FillRects(dc->surface, rects, argb);
    dc->x = x;
    dc->y = y;
}

void GdiFillRect(GdiContext* dc, int left, int top, int right, int bottom, GdiBrush brush) {
    if (dc == nullptr || brush == nullptr || right <= left || bottom <= top) return;
    FillRects(dc->surface, {SDL_Rect{left, top, right - left, bottom - top}}, GdiToArgb(brush->colour));
}

void GdiSetBackColour(GdiContext* dc, uint32_t colour) {
    if (dc != nullptr) dc->backColour = colour & 0xFFFFFF;
}
