#pragma once
// A small stand-in for the 2D drawing-context model the ports use: solid pens
// and brushes, a current position, lines and filled rectangles on a surface
// (CPU memory or a render target). Colours are GDI colour values
// (red | green << 8 | blue << 16). Drawing is clipped to the surface.
#include <cstdint>

struct RenderSurface;

struct GdiObject {
    enum Kind { kPen, kBrush } kind = kPen;
    uint32_t colour = 0;
    int width = 1;
};
using GdiPen = GdiObject*;
using GdiBrush = GdiObject*;

struct GdiContext {
    RenderSurface* surface = nullptr;
    GdiObject* pen = nullptr;
    GdiObject* brush = nullptr;
    int x = 0;
    int y = 0;
    uint32_t backColour = 0xFFFFFF;
    // The clip region: drawing stays inside it while `clip` is set.
    bool clip = false;
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = 0;
    int clipBottom = 0;
};

GdiPen GdiCreatePen(uint32_t colour, int width);
GdiBrush GdiCreateBrush(uint32_t colour);
void GdiDeleteObject(GdiObject* object);

// A context on the surface, with the stock pen (black, 1) and brush (white).
GdiContext* GdiGetContext(RenderSurface* surface);
void GdiReleaseContext(GdiContext* dc);

// Selects the pen or brush and returns the one it replaced.
GdiObject* GdiSelectObject(GdiContext* dc, GdiObject* object);

// Moves the current position; `oldX`/`oldY` receive the previous one.
void GdiMoveTo(GdiContext* dc, int x, int y, int* oldX = nullptr, int* oldY = nullptr);
// A line from the current position to (x, y) with the selected pen, the end
// point excluded (as the model draws it); the position moves to (x, y).
void GdiLineTo(GdiContext* dc, int x, int y);
// Fills the rectangle (right and bottom exclusive) with the brush.
void GdiFillRect(GdiContext* dc, int left, int top, int right, int bottom, GdiBrush brush);
void GdiSetBackColour(GdiContext* dc, uint32_t colour);

// The clip region of the context (right and bottom exclusive); every line,
// fill and circle drawn through the context stays inside it until cleared.
void GdiSetClipRect(GdiContext* dc, int left, int top, int right, int bottom);
void GdiClearClipRect(GdiContext* dc);
// The outline of a circle of the radius around (cx, cy) with the selected
// pen (a radius of 0 is the centre point; a negative one draws nothing).
void GdiCircle(GdiContext* dc, int cx, int cy, int radius);

// 0xAARRGGBB (alpha 0xFF) from a GDI colour value.
uint32_t GdiToArgb(uint32_t colour);
