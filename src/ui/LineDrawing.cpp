/*
 * Turns integer coordinates and palette indices into calls to the drawing code, looking colours up
 * through GetPaletteColor.
 */
#include "ui/LineDrawing.h"

#include "gfx/ColourTable.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "ui/TextStyles.h"

// Colour and alpha are cut to one byte, so 256 becomes 0; keep both within 0 to 255.
void DrawLineColour(int x1, int y1, int x2, int y2, int paletteColour, int width, int alpha) {
    DrawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
             GetPaletteColor(static_cast<uint8_t>(paletteColour), static_cast<uint8_t>(alpha)),
             static_cast<float>(width), 0xFFFFFFFFu);
}

void DrawRectOutline(const Rect& r, int paletteColour, GraphicsPort*) {
    DrawLineColour(r.left, r.top, r.right, r.top, paletteColour, 2, 255);
    DrawLineColour(r.right, r.top, r.right, r.bottom, paletteColour, 2, 255);
    DrawLineColour(r.left, r.bottom, r.right, r.bottom, paletteColour, 2, 255);
    DrawLineColour(r.left, r.top, r.left, r.bottom, paletteColour, 2, 255);
}

// The length argument is ignored, so the text must end with a terminator. Without a current port
// the text size is 10.
void DrawColouredTextInRect(const char* text, int, int paletteColour, const Rect& rect) {
    GraphicsPort* port = CurrentPort();
    const int size = port != nullptr ? port->textSize : 10;
    DrawTextInRect(text, &rect, GetPaletteColor(static_cast<uint8_t>(paletteColour), 255), size, 0, false, 3, nullptr);
}

void DisposePortIfAny(GraphicsPort* port) {
    if (port != nullptr) DisposePort(port);
}
