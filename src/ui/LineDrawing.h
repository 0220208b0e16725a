#pragma once
// The battle view's drawing helpers and view state that the interface kit
// uses (popups, gadget frames, list outlines). Least form until the battle
// view exists: the view rectangle is the screen port's, no overview panel.
#include <cstdint>

#include "core/Rect.h"

struct GraphicsPort;

// A line between two points in a palette colour, `width` pixels, at `alpha`.
void DrawLineColour(int x1, int y1, int x2, int y2, int paletteColour, int width, int alpha);
// The rectangle's four sides as 2-pixel lines in the palette colour.
void DrawRectOutline(const Rect& rect, int paletteColour, GraphicsPort* port);
// The text in the rectangle in a palette colour with the current port's text size.
void DrawColouredTextInRect(const char* text, int length, int paletteColour, const Rect& rect);
void DisposePortIfAny(GraphicsPort* port);

// Where the battle view lies on the screen.
Rect BattleViewRect();
// The partial-redraw state: cleared so that the next battle frame is drawn whole.
struct BattleViewRedrawState {
    int partial = 0;
    int dirtyCount = 0;
};
BattleViewRedrawState& GetBattleViewRedrawState();
// The battle's overview panel: whether it is shown and where.
bool IsOverviewPanelShown();
Rect OverviewPanelRect();
