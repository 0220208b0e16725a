#pragma once
// The two facing markers of the defend and hide orders (order kinds 5 and
// 6): a strip of eight 60 x 59 cells, one per facing direction, whose
// magenta body takes the kind's colour at alpha 64 and whose white is
// transparent. Made at battle load, freed at teardown. Main thread only.
#include <cstdint>

#include "battle/view/PanelBitmap.h"
#include "core/Rect.h"

inline constexpr int kFacingCellWidth = 60;
inline constexpr int kFacingCellHeight = 59;
inline constexpr int kFacingDirections = 8;
// Kind 0 blue (order kind 5), kind 1 green (order kind 6), both at alpha 64.
inline constexpr uint32_t kFacingColourBlue = 0x40007DFFu;
inline constexpr uint32_t kFacingColourGreen = 0x4012FF00u;

class FacingMarker {
public:
    // Kind 0 reads pictures 4 and 5, kind 1 pictures 6 and 7.
    void Make(int kind);
    void Free();

    // The marker rectangle at the map point's screen position, fitted into
    // the overview panel while it is open, else clipped to the view; the
    // source cell (facing x 60 of the strip) shrinks by what was clipped.
    // False when nothing of it lies inside.
    bool GetRect(int32_t x, int32_t y, int facing, Rect* screenRect, Rect* sourceRect) const;
    // The pointer lies in the rectangle on a pixel of the first picture that
    // is not transparent.
    bool HitTest(int32_t x, int32_t y, int facing, int pointerX, int pointerY) const;
    // Frame facing + 8 of sprite set 3 (facing + 33 for an order of command
    // type 11) at the point, moved by what clipping removed.
    void Draw(int32_t x, int32_t y, int facing, bool commandType11 = false) const;
    // The same frame at the same place as an overlay item of the view at
    // `depth` (drawn with the scene, over the map); nothing while the
    // overview map is open (it draws the orders' markers itself).
    void AddItem(int32_t x, int32_t y, int facing, bool commandType11, int depth) const;

    int Kind() const { return kind_; }
    bool IsMade() const { return body_.IsLoaded(); }

private:
    // The frame of the facing (and command type) and how far fitting or
    // clipping moved the marker's point; false when nothing of it shows.
    bool Place(int32_t x, int32_t y, int facing, bool commandType11, int* dx, int* dy, int* frame) const;

    int kind_ = 0;
    PanelBitmap body_;
    PanelBitmap edge_;
};

// The marker of an order kind (5 or 6); null for any other kind or before
// battle load.
const FacingMarker* FacingMarkerForOrderKind(int orderKind);
void MakeFacingMarkers();
void FreeFacingMarkers();
