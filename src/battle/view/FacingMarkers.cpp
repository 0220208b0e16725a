/*
 * Places, hit-tests and draws the facing marker of an order's map point. The point becomes a 60 x
 * 59 rectangle centred on its screen position, GetRect fits or clips that rectangle, and Place
 * turns the edge that moved into a shift for the sprite frame. Draw and AddItem both take their
 * shift and frame from Place, while the pointer test reads the body bitmap rather than the sprite.
 * MakeFacingMarkers has to run before the order-kind lookup gives out a marker.
 */
#include "battle/view/FacingMarkers.h"

#include "battle/view/OverlayCompositor.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/ViewState.h"
#include "gfx/SpriteSet.h"
#include "gfx/TextureSet.h"

namespace {

constexpr int kTerrainSpriteSet = 3;
constexpr int kFacingFrameFirst = 8;
constexpr int kFacingFrameCommand11 = 33;
constexpr int kCommandTypeWithOwnFrames = 11;

FacingMarker gMarkers[2];
bool gMade = false;

// Where the marker lies before it is fitted or clipped.
Rect FullRect(int32_t x, int32_t y) {
    ViewPoint p;
    MapToScreen(x, y, &p);
    // Half of 59 is 29 in whole numbers, so a point at screen (100, 100) gives 70..130 across and
    // 71..130 down; adding the full size back keeps the cell 59 high.
    return Rect{p.x - kFacingCellWidth / 2, p.y - kFacingCellHeight / 2, p.x - kFacingCellWidth / 2 + kFacingCellWidth,
                p.y - kFacingCellHeight / 2 + kFacingCellHeight};
}

// How far fitting or clipping moved the marker's point: the change of the
// left (top) edge, or of the right (bottom) edge when the left stayed.
int Moved(int32_t fullNear, int32_t outNear, int32_t fullFar, int32_t outFar) {
    // A marker at 70..130 cut to 80..130 moves by +10; cut to 70..120 its left edge stayed, so the
    // right edge gives -10. When both edges changed, the near one decides.
    return outNear != fullNear ? outNear - fullNear : outFar - fullFar;
}

}  // namespace

void FacingMarker::Make(int kind) {
    Free();
    kind_ = kind == 1 ? 1 : 0;
    const int first = kind_ == 0 ? kFacingPictureBlue : kFacingPictureGreen;
    const uint32_t colour = kind_ == 0 ? kFacingColourBlue : kFacingColourGreen;
    body_.InitMarker(first, kFacingCellWidth, colour);
    edge_.InitMarker(first + 1, kFacingCellWidth, colour);
}

void FacingMarker::Free() {
    body_.Release();
    edge_.Release();
}

bool FacingMarker::GetRect(int32_t x, int32_t y, int facing, Rect* screenRect, Rect* sourceRect) const {
    if (facing < 0 || facing >= kFacingDirections) return false;
    const Rect full = FullRect(x, y);
    Rect source{facing * kFacingCellWidth, 0, (facing + 1) * kFacingCellWidth, kFacingCellHeight};
    Rect out{};
    if (IsFullOverviewOpen()) {
        if (!FitRectInside(OverviewPanelRect(), full, &out)) return false;
    } else {
        if (!ClipRectToView(full, &out) || out.right <= out.left || out.bottom <= out.top) return false;
        // The source shrinks edge by edge with the screen rectangle, so the two keep one size and
        // no scaling arises: facing 2 starts as 120..180, and 10 pixels cut at the left leave
        // 130..180.
        source.left += out.left - full.left;
        source.top += out.top - full.top;
        source.right -= full.right - out.right;
        source.bottom -= full.bottom - out.bottom;
    }
    if (screenRect != nullptr) *screenRect = out;
    if (sourceRect != nullptr) *sourceRect = source;
    return true;
}

bool FacingMarker::HitTest(int32_t x, int32_t y, int facing, int pointerX, int pointerY) const {
    Rect screen{}, source{};
    if (!GetRect(x, y, facing, &screen, &source)) return false;
    if (pointerX < screen.left || pointerX >= screen.right || pointerY < screen.top || pointerY >= screen.bottom)
        return false;
    // The pointer's offset in the visible part is added to the clipped source corner, so the right
    // texel is read even when the marker's left or top is cut off.
    const uint32_t texel = body_.PixelAt(source.left + pointerX - screen.left, source.top + pointerY - screen.top);
    return (texel >> 24) != 0;
}

bool FacingMarker::Place(int32_t x, int32_t y, int facing, bool commandType11, int* dx, int* dy, int* frame) const {
    Rect screen{};
    if (!GetRect(x, y, facing, &screen, nullptr)) return false;
    const Rect full = FullRect(x, y);
    *dx = Moved(full.left, screen.left, full.right, screen.right);
    *dy = Moved(full.top, screen.top, full.bottom, screen.bottom);
    *frame = facing + (commandType11 ? kFacingFrameCommand11 : kFacingFrameFirst);
    return true;
}

void FacingMarker::Draw(int32_t x, int32_t y, int facing, bool commandType11) const {
    int dx = 0, dy = 0, frame = 0;
    if (!Place(x, y, facing, commandType11, &dx, &dy, &frame)) return;
    const SpriteSetSlot& slot = GetSpriteBank().slots[kTerrainSpriteSet];
    TextureSet* set = SpriteTextureSet();
    // The frame is checked against the rectangle list as well as the frame count, because the list
    // is indexed next.
    if (set == nullptr || !slot.Loaded() || frame >= slot.frameCount || static_cast<size_t>(frame) >= slot.rects.size())
        return;
    const Rect& r = slot.rects[static_cast<size_t>(frame)];
    ViewPoint p;
    MapToScreen(x, y, &p);
    set->DrawFrame(kTerrainSpriteSet, frame, p.x + dx + r.left, p.y + dy + r.top, nullptr, nullptr, 1.0f, 1.0f, 0.0f,
                   0xFFFFFFFFu, true, nullptr);
}

void FacingMarker::AddItem(int32_t x, int32_t y, int facing, bool commandType11, int depth) const {
    int dx = 0, dy = 0, frame = 0;
    if (IsFullOverviewOpen() || !Place(x, y, facing, commandType11, &dx, &dy, &frame)) return;
    AddSpriteFrameItem(kTerrainSpriteSet, frame, depth, x + dx, y + dy, 0, kNoOutline);
}

const FacingMarker* FacingMarkerForOrderKind(int orderKind) {
    if (!gMade) return nullptr;
    if (orderKind == 5) return &gMarkers[0];
    if (orderKind == 6) return &gMarkers[1];
    return nullptr;
}

void MakeFacingMarkers() {
    gMarkers[0].Make(0);
    gMarkers[1].Make(1);
    gMade = true;
}

void FreeFacingMarkers() {
    gMarkers[0].Free();
    gMarkers[1].Free();
    // With the flag cleared the lookup returns null, so nobody gets a marker whose bitmaps are
    // released.
    gMade = false;
}
