#pragma once
// The inset map: a small panel in a corner of the screen with the map's
// minimap picture, the victory locations, the teams as coloured squares and
// the view rectangle. A click centres the view on the tile under it; the
// panel can be dragged. Made at battle load, freed at teardown. Main thread
// only.
#include <cstdint>

#include "battle/view/ViewState.h"
#include "core/Rect.h"

struct GraphicsPort;

// The frame picture of the gadget bank; the inner area lies 2 pixels inside it.
inline constexpr int kInsetFrameSet = 11;
// Placement anchors.
enum InsetAnchor : int {
    kInsetTopLeft = 0,
    kInsetBottomLeft = 1,
    kInsetTopRight = 2,
    kInsetBottomRight = 3,
    kInsetCentred = 4,
};

// Map pixels to panel pixels: min(inner height / rows, inner width /
// columns) / 64 as a real number; 0 for an empty map or inner area.
double InsetMapScale(int innerWidth, int innerHeight, int columns, int rows);
// The tile column (or row) under a panel offset: offset / (scale x 64)
// clamped to 0..count - 1; -1 for a scale of 0 or less.
int InsetTileIndex(int offset, double scale, int count);

class InsetMapPanel {
public:
    // The frame's inner area, the work port with the minimap picture fitted
    // into it, the scale, the place by the anchor; visible from the
    // "InsetMap" setting.
    void Make(GraphicsPort* screenPort, int anchor);
    // Frees the work port.
    void ReleaseMap();

    // Nothing while hidden, while the overview is open, with a scale of 0 or
    // unless asked to draw. The back buffer is rebuilt every frame, so the whole panel (frame,
    // picture, sector shading, then the locations, the teams, the current
    // team's preset targets and the view's rectangle) is drawn in one call,
    // after the scene.
    void Draw(bool draw);
    // False when hidden, outside, or over a unit sprite; a right-button
    // press starts a pending press; else the tile under the point becomes
    // the view's centre at element 5. True when taken.
    bool OnClick(int x, int y, uint16_t modifiers);
    // The drag step: the panel follows the pointer, kept inside the view area.
    void TrackDrag(int x, int y);

    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsAtRightEdge() const { return atRightEdge_; }
    const Rect& PanelRect() const { return rect_; }
    const Rect& InnerRect() const { return innerRect_; }
    const Rect& PictureRect() const { return pictureRect_; }
    double Scale() const { return scale_; }
    bool Contains(int x, int y) const;
    // A map point on the panel: inner left + picture left + x x scale
    // (truncated), likewise y.
    ViewPoint MapToPanel(int32_t x, int32_t y) const;

private:
    void DrawContents() const;

    Rect rect_;
    Rect firstRect_;
    Rect dragRect_;
    ViewPoint lastPointer_{-1, -1};
    GraphicsPort* port_ = nullptr;
    Rect pictureRect_;
    Rect innerRect_;
    double scale_ = 0;
    float pictureScale_ = 0;
    bool visible_ = false;
    bool atRightEdge_ = false;
};

// The battle's one inset map; null before battle load and after teardown.
InsetMapPanel* TheInsetMap();
// Battle load (anchor 1, bottom-left) and teardown (tolerates none).
void MakeInsetMap(int anchor = kInsetBottomLeft);
void FreeInsetMap();
// The "InsetMap" setting applied to the panel's shown flag.
void ApplyInsetMapSetting();
