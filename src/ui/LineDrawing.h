#pragma once
// The line, outline and text helpers that the interface kit draws with
// (popups, gadget frames, list outlines) and that the battle view's controls
// and panels use as well. Colours are palette indices with an alpha byte.
#include "core/Rect.h"

struct GraphicsPort;

// A line between two points in a palette colour, `width` pixels, at `alpha`.
void DrawLineColour(int x1, int y1, int x2, int y2, int paletteColour, int width, int alpha);
// The rectangle's four sides as 2-pixel lines in the palette colour.
void DrawRectOutline(const Rect& rect, int paletteColour, GraphicsPort* port);
// The text in the rectangle in a palette colour with the current port's text size.
void DrawColouredTextInRect(const char* text, int length, int paletteColour, const Rect& rect);
void DisposePortIfAny(GraphicsPort* port);
