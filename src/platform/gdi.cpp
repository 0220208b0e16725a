/*
 * Draws lines, circle outlines and filled rectangles by reducing each shape to a list of
 * rectangles. Lines and circles stamp pen-sized squares, the list is cut to the context's clip
 * region, and one shared routine paints it on CPU memory or through the renderer. The context
 * carries the state between calls: surface, selected pen and brush, position and clip. It only
 * points at its surface and objects, so these must outlive their use in it.
 */
#include "platform/gdi.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/render.h"

namespace {
GdiObject gStockPen{GdiObject::kPen, 0x000000, 1};
GdiObject gStockBrush{GdiObject::kBrush, 0xFFFFFF, 1};

// The stock objects are statics and must not reach delete, so GdiDeleteObject asks here first.
bool IsStock(const GdiObject* o) { return o == &gStockPen || o == &gStockBrush; }

// Fills rectangles clipped to the surface, on the CPU or through the renderer.
void FillRects(RenderSurface* s, const std::vector<SDL_Rect>& rects, uint32_t argb) {
    if (s == nullptr || rects.empty()) return;
    if (s->cpu != nullptr) {
        // The colour is written unmapped, so the surface's pixels must be laid out as 0xAARRGGBB.
        const Uint32 colour = argb;
        SDL_FillRects(s->cpu, rects.data(), static_cast<int>(rects.size()), colour);
        return;
    }
    if (s->target == nullptr) return;
    // The renderer has one current target; the previous one is put back afterwards so that drawing
    // under way elsewhere continues on it.
    RenderTexture* saved = RenderCurrentTarget();
    RenderSetTarget(s->target);
    for (const SDL_Rect& r : rects) {
        SDL_Rect c;
        SDL_Rect bounds{0, 0, s->width, s->height};
        if (SDL_IntersectRect(&r, &bounds, &c)) RenderFillRect(c.x, c.y, c.x + c.w, c.y + c.h, argb, false);
    }
    RenderSetTarget(saved);
}
// The rectangles cut to the context's clip region, when it has one.
void ClipToContext(const GdiContext* dc, std::vector<SDL_Rect>* rects) {
    if (dc == nullptr || !dc->clip) return;
    const SDL_Rect region{dc->clipLeft, dc->clipTop, dc->clipRight - dc->clipLeft, dc->clipBottom - dc->clipTop};
    std::vector<SDL_Rect> kept;
    kept.reserve(rects->size());
    for (const SDL_Rect& r : *rects) {
        SDL_Rect c;
        // A region without width or height keeps nothing, so an empty or inverted clip rectangle
        // suppresses the drawing instead of lifting the clip.
        if (region.w > 0 && region.h > 0 && SDL_IntersectRect(&r, &region, &c)) kept.push_back(c);
    }
    rects->swap(kept);
}
}  // namespace

uint32_t GdiToArgb(uint32_t colour) {
    // Red and blue trade places and green stays: 0x0000FF (red) becomes 0xFFFF0000.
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

// Ownership does not move: the caller still has to delete what it created, and should select
// another object first, or the context keeps a dangling pointer.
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
    // dy is kept negative so that err weighs both axes in one sum. From (0,0) to (3,1) err starts
    // at 3 - 1 = 2 and the points are (0,0), (1,0) and (2,1).
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    std::vector<SDL_Rect> rects;
    // An even width has no middle: 4 gives lo = 1, so the square reaches one pixel before the
    // point and two after it.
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
    ClipToContext(dc, &rects);
    FillRects(dc->surface, rects, argb);
    dc->x = x;
    dc->y = y;
}

// Paints with the brush passed in, not the one selected in the context.
void GdiFillRect(GdiContext* dc, int left, int top, int right, int bottom, GdiBrush brush) {
    if (dc == nullptr || brush == nullptr || right <= left || bottom <= top) return;
    std::vector<SDL_Rect> rects{SDL_Rect{left, top, right - left, bottom - top}};
    ClipToContext(dc, &rects);
    FillRects(dc->surface, rects, GdiToArgb(brush->colour));
}

void GdiSetClipRect(GdiContext* dc, int left, int top, int right, int bottom) {
    if (dc == nullptr) return;
    dc->clip = true;
    dc->clipLeft = left;
    dc->clipTop = top;
    dc->clipRight = right;
    dc->clipBottom = bottom;
}

void GdiClearClipRect(GdiContext* dc) {
    if (dc != nullptr) dc->clip = false;
}

void GdiCircle(GdiContext* dc, int cx, int cy, int radius) {
    if (dc == nullptr || radius < 0) return;
    const int width = dc->pen != nullptr ? dc->pen->width : 1;
    const uint32_t argb = GdiToArgb(dc->pen != nullptr ? dc->pen->colour : 0);
    const int lo = (width - 1) / 2;
    // Midpoint circle: one octant walked, the other seven mirrored.
    std::vector<SDL_Rect> rects;
    rects.reserve(static_cast<size_t>(8 * (radius + 1)));
    // A negative err keeps x for the next row, otherwise x steps inwards. Radius 3 walks (3,0),
    // (3,1) and (2,2); radius 0 walks just (0,0).
    int x = radius, y = 0, err = 1 - radius;
    while (x >= y) {
        const int px[8] = {cx + x, cx + y, cx - y, cx - x, cx - x, cx - y, cx + y, cx + x};
        const int py[8] = {cy + y, cy + x, cy + x, cy + y, cy - y, cy - x, cy - x, cy - y};
        for (int i = 0; i < 8; ++i) rects.push_back(SDL_Rect{px[i] - lo, py[i] - lo, width, width});
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
    ClipToContext(dc, &rects);
    FillRects(dc->surface, rects, argb);
}

void GdiSetBackColour(GdiContext* dc, uint32_t colour) {
    if (dc != nullptr) dc->backColour = colour & 0xFFFFFF;
}
