/*
 * Builds, lays out, draws and takes the mouse for gadgets made of several pieces: scroll bars,
 * two-axis pads, drag items, sliders, lists, item lists and drawers. The kind's own data hangs on
 * the Gadget, and an init or setup call fills in ranges and rectangles that the drawing and mouse
 * code then rely on. A drag or an open list keeps the captured bit in the gadget's state between
 * mouse calls, and the handler that ends it clears the bit. Changes are clamped to the range
 * before they are stored, and owners learn of them through a callback or by reading the value
 * back. FreeCompoundParts takes the pieces down again.
 */
#include "ui/CompoundGadgets.h"

#include <algorithm>
#include <cstring>

#include "gfx/Direct3D.h"
#include "gfx/GraphicsPort.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "sound/SoundThread.h"
#include "gfx/Surfaces.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/LineDrawing.h"
#include "ui/ScreenLayout.h"
#include "ui/ScreenManager.h"
#include "ui/TextStyles.h"
#include "ui/UiButtons.h"
#include "ui/UiDraw.h"
#include "platform/clock.h"

namespace {
// A missing layout or an index outside it gives an empty rectangle. With pictureSize the entry's
// own width and height give way to those of frame 0 of its picture, unless it has none (-1). The
// design origin is added last, so the result is no longer in layout coordinates.
Rect EntryRect(const ScreenLayout* layout, int entryIndex, bool pictureSize) {
    if (layout == nullptr || entryIndex < 0 || entryIndex >= layout->count) return Rect{};
    const LayoutEntry& e = layout->entries[entryIndex];
    Rect r{e.x, e.y, e.x + e.width, e.y + e.height};
    if (pictureSize && e.imageSet != -1) {
        Rect f{};
        GetGadgetFrameRect(e.imageSet, &f, 0);
        r = Rect{e.x, e.y, e.x + f.right, e.y + f.bottom};
    }
    int ox = 0, oy = 0;
    GetDesignOrigin(&ox, &oy);
    OffsetRect(&r, ox, oy);
    return r;
}
// The answer -1 means no picture, both for an entry without one and for an entry that does not
// exist.
int EntrySet(const ScreenLayout* layout, int entryIndex) {
    return (layout != nullptr && entryIndex >= 0 && entryIndex < layout->count) ? layout->entries[entryIndex].imageSet
                                                                                 : -1;
}
const char* EntryLabel(const ScreenLayout* layout, int entryIndex) {
    return (layout != nullptr && entryIndex >= 0 && entryIndex < layout->count) ? layout->entries[entryIndex].label
                                                                                 : nullptr;
}
// Needs lo <= hi; callers whose upper limit can fall below the lower one raise it with std::max
// first.
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// The frame's right and bottom are taken as its width and height, which holds for frames that
// start at 0,0.
Rect Sized(int x, int y, const Rect& frame) { return Rect{x, y, x + frame.right, y + frame.bottom}; }
Rect FrameOf(int set) {
    Rect r{};
    GetGadgetFrameRect(set, &r, 0);
    return r;
}
// The surface a gadget's drawing lands on: its render context's own surface,
// else the back buffer.
GlueSurface* GadgetTargetSurface(const Gadget* g) {
    GlueSurface* target = UiDrawTarget(g->renderContext);
    return target != nullptr ? target : GetBackBufferWrapper();
}
}  // namespace

// --- scroll bar -------------------------------------------------------------

int ScrollThumbOffset(int position, int minimum, int maximum, int trackLength, int thumbLength) {
    // An empty or reversed range has one place for the thumb, and the division below would fail on
    // an empty one.
    if (minimum >= maximum) return 0;
    // The thumb's leading edge can move only over the track less the thumb's own length. Position
    // 25 of 0 to 100 on a track of 120 with a thumb of 20 has a travel of 100 and lands at offset
    // 25.
    const int64_t travel = std::max(0, trackLength - thumbLength);
    return static_cast<int>(static_cast<int64_t>(position - minimum) * travel / (maximum - minimum));
}

// The inverse of ScrollThumbOffset, but both divisions round down, so a round trip can lose a
// step. With a range of 0 to 10 and a travel of 25, position 3 gives offset 7, and offset 7 gives
// back 70 / 25 = 2.
int ScrollPositionForOffset(int offset, int minimum, int maximum, int travel) {
    if (travel <= 0) return minimum;
    const int64_t p = minimum + static_cast<int64_t>(maximum - minimum) * offset / travel;
    return Clamp(static_cast<int>(p), minimum, maximum);
}

// Only the picture sets and the bar's rectangle are recorded here. InitScrollBar has to follow,
// since it sets the range and works out the arrows, the track and the thumb. The parts belong to
// the gadget and are deleted by FreeCompoundParts.
Gadget* NewScrollBarGadget(const ScreenLayout* layout, void* data, int entryIndex, int firstArrowSet, int thumbSet,
                           int secondArrowSet, bool vertical) {
    Gadget* g = NewGadget(kGadgetScrollBar, EntryRect(layout, entryIndex, false), EntrySet(layout, entryIndex), data);
    auto* p = new ScrollBarParts{};
    p->trackSet = g->imageSet;
    p->firstArrowSet = firstArrowSet;
    p->secondArrowSet = secondArrowSet;
    p->thumbSet = thumbSet;
    p->vertical = vertical ? 1 : 0;
    p->bar = g->rect;
    g->scrollParts = p;
    return g;
}

// Places the thumb from the current position: along the bar by ScrollThumbOffset, across it
// centred, so a 16 pixel thumb in a 20 pixel bar sits 2 pixels in. It reads the track, which must
// be laid out before.
void LayoutScrollThumb(Gadget* g) {
    if (g == nullptr || g->scrollParts == nullptr) return;
    ScrollBarParts* p = g->scrollParts;
    const Rect t = FrameOf(p->thumbSet);
    if (p->vertical) {
        const int len = RectHeight(p->track), thumb = t.bottom;
        const int off = ScrollThumbOffset(p->position, p->minimum, p->maximum, len, thumb);
        const int x = p->bar.left + (RectWidth(p->bar) - t.right) / 2;
        p->thumb = Sized(x, p->track.top + off, t);
    } else {
        const int len = RectWidth(p->track), thumb = t.right;
        const int off = ScrollThumbOffset(p->position, p->minimum, p->maximum, len, thumb);
        const int y = p->bar.top + (RectHeight(p->bar) - t.bottom) / 2;
        p->thumb = Sized(p->track.left + off, y, t);
    }
}

void InitScrollBar(Gadget* g, int min, int max, int position, GadgetChangeCallback callback, void* userData,
                   uint32_t repeatMs, int step, int pageStep) {
    if (g == nullptr || g->scrollParts == nullptr) return;
    ScrollBarParts* p = g->scrollParts;
    p->minimum = static_cast<int16_t>(min);
    p->maximum = static_cast<int16_t>(max);
    // The limits are sorted for this clamp only. A reversed range is stored as given, and the
    // mouse and drawing code then treat the bar as having nothing to scroll.
    p->position = static_cast<int16_t>(Clamp(position, std::min(min, max), std::max(min, max)));
    p->callback = callback;
    p->userData = userData;
    p->repeatMs = repeatMs;
    p->step = static_cast<int16_t>(step);
    p->pageStep = static_cast<int16_t>(pageStep);
    p->bar = g->rect;
    // The order matters from here: the arrows are placed at the bar's ends, the track is what lies
    // between them, and the thumb needs both the track and the position.
    const Rect a1 = FrameOf(p->firstArrowSet), a2 = FrameOf(p->secondArrowSet);
    const Rect& b = p->bar;
    if (p->vertical) {
        p->firstArrow = Sized(b.left + (RectWidth(b) - a1.right) / 2, b.top, a1);
        p->secondArrow = Sized(b.left + (RectWidth(b) - a2.right) / 2, b.bottom - a2.bottom, a2);
        // The track stops one pixel short of the second arrow. A bar from 0 to 200 with arrows 16
        // high has a track from 16 to 183, so 167 pixels.
        p->track = Rect{b.left, p->firstArrow.bottom, b.right, p->secondArrow.top - 1};
    } else {
        p->firstArrow = Sized(b.left, b.top + (RectHeight(b) - a1.bottom) / 2, a1);
        p->secondArrow = Sized(b.right - a2.right, b.top + (RectHeight(b) - a2.bottom) / 2, a2);
        p->track = Rect{p->firstArrow.right, b.top, p->secondArrow.left - 1, b.bottom};
    }
    LayoutScrollThumb(g);
}

int GetScrollPosition(const Gadget* g) {
    return (g != nullptr && g->type == kGadgetScrollBar && g->scrollParts != nullptr) ? g->scrollParts->position : -1;
}

namespace {
// The thumb is laid out before the callback runs, so an owner that redraws from the callback finds
// it at the new position.
void ScrollChanged(Gadget* g) {
    LayoutScrollThumb(g);
    if (g->scrollParts->callback != nullptr) g->scrollParts->callback(g->scrollParts->userData);
}

// The callback runs even when the clamp leaves the position where it was, as when stepping on at
// an end of the range. The clamp needs minimum <= maximum, which holds because a press on a bar
// with an empty range is refused.
void StepScroll(Gadget* g, int delta) {
    ScrollBarParts* p = g->scrollParts;
    p->position = static_cast<int16_t>(Clamp(p->position + delta, p->minimum, p->maximum));
    ScrollChanged(g);
}
}  // namespace

// Works in two phases. A press decides which part was hit and stores it in pressedPart (1 first
// arrow, 2 second arrow, 3 thumb, 0 none); later calls with the captured bit set act on that part
// until the release. Pressing an arrow only captures, and the step itself comes from the captured
// calls.
int ScrollBarMouse(Gadget* g, int x, int y, uint16_t m) {
    ScrollBarParts* p = g->scrollParts;
    if (p == nullptr) return -1;
    if (g->state & kGadgetCaptured) {
        if (m == kMouseRelease) {
            g->state &= ~kGadgetCaptured;
            p->pressedPart = 0;
            // Zero drops the time of the last repeat, so a later hold is not counted from it.
            g->repeatTime = 0;
            return g->id;
        }
        const uint32_t now = PlatformTicksMs();
        if (p->pressedPart == 1 || p->pressedPart == 2) {
            const Rect& arrow = p->pressedPart == 1 ? p->firstArrow : p->secondArrow;
            // Moving off the pressed arrow pauses the repeat but keeps the capture, so coming back
            // goes on stepping.
            if (RectContains(arrow, x, y) && now - g->repeatTime > p->repeatMs) {
                StepScroll(g, p->pressedPart == 1 ? -p->step : p->step);
                g->repeatTime = now;
            }
        } else if (p->pressedPart == 3) {
            const int travel = p->vertical ? RectHeight(p->track) - RectHeight(p->thumb)
                                           : RectWidth(p->track) - RectWidth(p->thumb);
            if (IsGadgetPrimaryButtonHeld()) {
                // The drag offset is where in the thumb it was grabbed, which keeps that pixel
                // under the pointer. With the track's top at 16, a thumb at 40 grabbed at 45 has
                // an offset of 5, and a pointer at 65 then gives 65 - 5 - 16 = 44.
                int off = p->vertical ? (y - g->dragOffsetY) - p->track.top : (x - g->dragOffsetX) - p->track.left;
                off = Clamp(off, 0, std::max(0, travel));
                p->position = static_cast<int16_t>(ScrollPositionForOffset(off, p->minimum, p->maximum, travel));
                // The thumb follows the pointer by pixels here. Laying it out from the rounded
                // position instead would make it jump from step to step when the range is shorter
                // than the travel.
                if (p->vertical) OffsetRect(&p->thumb, 0, p->track.top + off - p->thumb.top);
                else OffsetRect(&p->thumb, p->track.left + off - p->thumb.left, 0);
                if (p->callback != nullptr) p->callback(p->userData);
            } else {
                g->dragOffsetX = g->dragOffsetY = 0;
                // Once the button is up the thumb snaps to the place that belongs to its rounded
                // position. The capture itself lasts until the release message.
                LayoutScrollThumb(g);
            }
        }
        return g->id;
    }
    // A bar whose range is empty takes no press at all, which also keeps the clamps in the
    // captured phase valid.
    if (m != kMousePress || !RectContains(p->bar, x, y) || p->minimum >= p->maximum) return -1;
    PlaySoundEffect(kSoundPickUp);
    if (RectContains(p->firstArrow, x, y)) {
        Gadget::Capture(g);
        p->pressedPart = 1;
        PlaySoundEffect(kSoundPress);
    } else if (RectContains(p->secondArrow, x, y)) {
        Gadget::Capture(g);
        p->pressedPart = 2;
        PlaySoundEffect(kSoundPress);
    } else if (RectContains(p->thumb, x, y)) {
        Gadget::Capture(g);
        p->pressedPart = 3;
        g->dragOffsetX = x - p->thumb.left;
        g->dragOffsetY = y - p->thumb.top;
    } else if (p->vertical ? y < p->thumb.top : x < p->thumb.left) {
        // A press on the track beside the thumb moves one page and does not capture, so holding
        // the button there does not repeat.
        StepScroll(g, -p->pageStep);
    } else if (p->vertical ? y >= p->thumb.bottom : x >= p->thumb.right) {
        StepScroll(g, p->pageStep);
    }
    return g->id;
}

void DrawScrollBar(Gadget* g) {
    ScrollBarParts* p = g->scrollParts;
    if (p == nullptr) return;
    if (p->trackSet != -1) DrawGadgetImageStretched(g->renderContext, p->trackSet, p->bar, 0);
    // With nothing to scroll the arrows are drawn from frame 2 instead of frame 0 and the thumb is
    // left out.
    const bool live = p->minimum < p->maximum;
    DrawGadgetImage(g->renderContext, p->firstArrowSet, p->firstArrow.left, p->firstArrow.top, live ? 0 : 2, true);
    DrawGadgetImage(g->renderContext, p->secondArrowSet, p->secondArrow.left, p->secondArrow.top, live ? 0 : 2, true);
    if (live) {
        // A copy is kept inside the track for drawing, so the stored thumb, which the mouse code
        // tests and drags, is not changed. The std::max keeps the limits in order when the thumb
        // is longer than the track.
        Rect t = p->thumb;
        if (p->vertical) OffsetRect(&t, 0, Clamp(t.top, p->track.top, std::max(p->track.top, p->track.bottom - RectHeight(t))) - t.top);
        else OffsetRect(&t, Clamp(t.left, p->track.left, std::max(p->track.left, p->track.right - RectWidth(t))) - t.left, 0);
        DrawGadgetImage(g->renderContext, p->thumbSet, t.left, t.top, 0, true);
    }
}

// --- position pad -----------------------------------------------------------

Gadget* NewDragSourceGadget(const ScreenLayout* layout, void* data, int entryIndex, int markerSet) {
    Gadget* g = NewGadget(kGadgetPad, EntryRect(layout, entryIndex, true), EntrySet(layout, entryIndex), data);
    auto* p = new PadParts{};
    p->backgroundSet = g->imageSet;
    p->markerSet = markerSet;
    // Only the marker's size is known so far; InitDragSource gives it its place in the pad.
    p->marker = FrameOf(markerSet);
    p->pad = g->rect;
    g->padParts = p;
    return g;
}

void LayoutDragSource(Gadget* g) {
    if (g == nullptr || g->padParts == nullptr) return;
    PadParts* p = g->padParts;
    const Rect m = FrameOf(p->markerSet);
    const int mw = static_cast<int>(m.right * p->scaleX), mh = static_cast<int>(m.bottom * p->scaleY);
    // The marker's scaled size is taken off the pad first, so at the maximum it still lies inside.
    // A pad 100 wide with a marker of 20 leaves 80, and the value 0 in a range of -50 to 50 gives
    // 80 * 50 / 100 = 40.
    const int freeX = std::max(0, RectWidth(p->pad) - mw), freeY = std::max(0, RectHeight(p->pad) - mh);
    // The marker's offset is the value's place in its range (from the
    // minimum), so a range that does not start at 0 spans the whole pad too.
    int ox = p->xMin < p->xMax
                 ? static_cast<int>(static_cast<int64_t>(freeX) * (p->x - p->xMin) / (p->xMax - p->xMin))
                 : 0;
    int oy = p->yMin < p->yMax
                 ? static_cast<int>(static_cast<int64_t>(freeY) * (p->y - p->yMin) / (p->yMax - p->yMin))
                 : 0;
    // The values are stored as they were given, possibly outside the range; this keeps the marker
    // in the pad even then.
    ox = Clamp(ox, 0, freeX);
    oy = Clamp(oy, 0, freeY);
    p->marker = Rect{p->pad.left + ox, p->pad.top + oy, p->pad.left + ox + mw, p->pad.top + oy + mh};
}

void InitDragSource(Gadget* g, int minX, int maxX, int minY, int maxY, int valueX, int valueY,
                    GadgetChangeCallback callback, void* userData, int spare, float scaleX, float scaleY) {
    if (g == nullptr || g->padParts == nullptr) return;
    g->originalRect = g->rect;
    PadParts* p = g->padParts;
    // The pad, range, values and scales must all be in place before LayoutDragSource at the end,
    // which reads every one of them.
    p->pad = g->rect;
    p->xMin = static_cast<int16_t>(minX);
    p->xMax = static_cast<int16_t>(maxX);
    p->yMin = static_cast<int16_t>(minY);
    p->yMax = static_cast<int16_t>(maxY);
    p->x = valueX;
    p->y = valueY;
    p->callback = callback;
    p->userData = userData;
    p->spare = spare;
    p->scaleX = scaleX;
    p->scaleY = scaleY;
    LayoutDragSource(g);
}

// Answers -1 on every path, also when the value has changed, so an owner learns of a change
// through the callback only. The press just captures; the value first moves on a captured call
// with the button held.
int PadMouse(Gadget* g, int x, int y, uint16_t m) {
    PadParts* p = g->padParts;
    if (p == nullptr) return -1;
    if (g->state & kGadgetCaptured) {
        if (m == kMouseRelease) {
            g->state &= ~kGadgetCaptured;
            g->dragOffsetX = g->dragOffsetY = 0;
            // On release the marker goes from the pointer's place to the one computed from the
            // rounded value, which can be some pixels away.
            LayoutDragSource(g);
        } else if (IsGadgetPrimaryButtonHeld()) {
            const int mw = RectWidth(p->marker), mh = RectHeight(p->marker);
            const int freeX = RectWidth(p->pad) - mw, freeY = RectHeight(p->pad) - mh;
            // The marker is centred on the pointer wherever the pad was pressed. On a pad 100 wide
            // from 0 with a marker of 20, a pointer at 60 gives ox 50, and a range of 0 to 100
            // then gives 50 * 100 / 80 = 62.
            const int ox = Clamp(x - mw / 2 - p->pad.left, 0, std::max(0, freeX));
            const int oy = Clamp(y - mh / 2 - p->pad.top, 0, std::max(0, freeY));
            p->marker = Rect{p->pad.left + ox, p->pad.top + oy, p->pad.left + ox + mw, p->pad.top + oy + mh};
            // Counted from the minimum: the pad's left (top) edge is the minimum,
            // its right (bottom) edge the maximum.
            if (freeX > 0)
                p->x = Clamp(p->xMin + static_cast<int>(static_cast<int64_t>(ox) * (p->xMax - p->xMin) / freeX),
                             p->xMin, p->xMax);
            // An axis the marker fills completely has no free room to divide by, so its value
            // stays as it is.
            if (freeY > 0)
                p->y = Clamp(p->yMin + static_cast<int>(static_cast<int64_t>(oy) * (p->yMax - p->yMin) / freeY),
                             p->yMin, p->yMax);
            if (p->callback != nullptr) p->callback(p->userData);
        }
        return -1;
    }
    // Both ranges must be non-empty: a pad with one fixed axis does not react on the other one
    // either.
    if (m == kMousePress && RectContains(p->pad, x, y) && p->xMin < p->xMax && p->yMin < p->yMax) {
        PlaySoundEffect(kSoundPickUp);
        Gadget::Capture(g);
    }
    return -1;
}

void DrawDragSource(Gadget* g) {
    PadParts* p = g->padParts;
    if (p == nullptr) return;
    // A background port, where there is one, is used instead of the picture set.
    if (p->background != nullptr)
        BlitSurface(GadgetTargetSurface(g), &p->pad, &p->background->surface, nullptr);
    else
        DrawGadgetImage(g->renderContext, p->backgroundSet, p->pad.left, p->pad.top, 0, g->shapeTest != 0);
    // The marker is hidden under the same condition that makes PadMouse refuse a press.
    if (p->xMin < p->xMax && p->yMin < p->yMax)
        DrawGadgetImageScaledXY(g->renderContext, p->markerSet, p->marker.left, p->marker.top, p->scaleX, p->scaleY, 0,
                                0xFFFFFFFF);
}

// --- drag item --------------------------------------------------------------

Gadget* NewDragItemGadget(const ScreenLayout* layout, void* data, int entryIndex) {
    Gadget* g = NewGadget(kGadgetDragItem, EntryRect(layout, entryIndex, true), EntrySet(layout, entryIndex), data);
    g->shapeTest = 1;
    auto* p = new DragParts{};
    // Home is where the item goes when no target holds it, while current is where it is now and
    // where a press must hit it.
    p->home = p->current = g->rect;
    g->dragParts = p;
    return g;
}

// Puts the item on its current target, or at home without one. The target's original rectangle
// plus the node's dx and dy gives the corner, so a target at 100,40 with 4,6 places it at 104,46.
// The size is read before the rectangle is overwritten, and so survives the move.
void PlaceDragItem(Gadget* g) {
    if (g == nullptr || g->dragParts == nullptr) return;
    DragParts* p = g->dragParts;
    const int w = RectWidth(g->rect), h = RectHeight(g->rect);
    Rect r = p->home;
    if (p->currentTarget != nullptr && p->currentTarget->target != nullptr) {
        const Rect& t = p->currentTarget->target->originalRect;
        r = Rect{t.left + p->currentTarget->dx, t.top + p->currentTarget->dy, 0, 0};
    }
    r.right = r.left + w;
    r.bottom = r.top + h;
    g->rect = g->originalRect = p->current = r;
}

void InitDragItem(Gadget* g, GadgetChangeCallback callback, void* userData, bool restricted) {
    if (g == nullptr || g->dragParts == nullptr) return;
    DragParts* p = g->dragParts;
    g->originalRect = g->rect;
    p->callback = callback;
    p->userData = userData;
    p->savedHome = p->home;
    p->needsRedraw = p->removable = p->dropOnRelease = 1;
    p->restricted = restricted ? 1 : 0;
    // Earlier targets are dropped and the current one with them, so the item starts at home.
    // AddDropTarget and SetDragItemTarget therefore have to come after this call.
    FreeDropTargetList(p);
    p->offsetX = p->offsetY = 0;
    PlaceDragItem(g);
}

// Nodes are added at the tail, and FindDropTarget takes the first match, so where targets overlap
// the one added first wins. The target gadget is only referred to; the list owns the node alone.
void AddDropTarget(Gadget* g, Gadget* target, int dx, int dy) {
    if (g == nullptr || g->dragParts == nullptr) return;
    auto* node = new DropTargetNode{target, dx, dy, nullptr};
    DropTargetNode** tail = &g->dragParts->targets;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = node;
}

void FreeDropTargetList(DragParts* parts) {
    if (parts == nullptr) return;
    DropTargetNode* n = parts->targets;
    while (n != nullptr) {
        // Read before the delete, since the node's link is gone afterwards.
        DropTargetNode* next = n->next;
        delete n;
        n = next;
    }
    parts->targets = nullptr;
    // The current target points into the list just freed, so it has to go with it.
    parts->currentTarget = nullptr;
}

void SetDragItemRemovable(Gadget* g, bool flag) {
    if (g != nullptr && g->dragParts != nullptr) g->dragParts->removable = flag ? 1 : 0;
}
// These offsets shift the item from the pointer while it is dragged. They have no part in where it
// comes to rest.
void SetDragItemValues(Gadget* g, int dx, int dy) {
    if (g == nullptr || g->type != kGadgetDragItem || g->dragParts == nullptr) return;
    g->dragParts->offsetX = dx;
    g->dragParts->offsetY = dy;
}

void SetDragItemTarget(Gadget* g, int targetId) {
    if (g == nullptr || g->dragParts == nullptr) return;
    DragParts* p = g->dragParts;
    if (targetId == -1) {
        // An item that is not removable ignores the request to go home and stays on its target.
        if (p->removable) p->currentTarget = nullptr;
    } else {
        // An id that is not in the list leaves the current target as it was, and the item is
        // simply placed there again.
        for (DropTargetNode* n = p->targets; n != nullptr; n = n->next)
            if (n->target != nullptr && n->target->id == targetId) {
                p->currentTarget = n;
                break;
            }
    }
    PlaceDragItem(g);
}

DropTargetNode* FindDropTarget(Gadget* g, int x, int y) {
    // A point over the item's home counts as no target, even where a target overlaps it, so a drop
    // there sends the item home.
    if (g == nullptr || g->dragParts == nullptr || RectContains(g->dragParts->home, x, y)) return nullptr;
    for (DropTargetNode* n = g->dragParts->targets; n != nullptr; n = n->next)
        if (n->target != nullptr && RectContains(n->target->rect, x, y) && GadgetShapeContains(x, y, n->target, 255))
            return n;
    return nullptr;
}

int BeginDragItem(Gadget* g) {
    if (g == nullptr || g->dragParts == nullptr || (g->state & kGadgetCaptured)) return -1;
    // Picked up without a press on the item, it has no release of its own to wait for. With this
    // flag at 0, DragItemMouse drops it on the first message that is not a hold, such as the next
    // press, and then sets the flag back to 1.
    g->dragParts->dropOnRelease = 0;
    PlaySoundEffect(kSoundPickUp);
    Gadget::Capture(g);
    return -1;
}

int DragItemMouse(Gadget* g, int x, int y, uint16_t m) {
    DragParts* p = g->dragParts;
    if (p == nullptr) return -1;
    if (g->state & kGadgetCaptured) {
        if (m == kMouseHold) {
            // A restricted item moves only while the pointer is over a drop target. Elsewhere it
            // stays at its last place and remains captured.
            if (p->restricted && FindDropTarget(g, x, y) == nullptr) return g->id;
            const int w = RectWidth(g->rect), h = RectHeight(g->rect);
            // Without a render context only the lower limit of 0 matters in practice, as the upper
            // one lies about a million pixels out.
            Rect bounds{0, 0, 1 << 20, 1 << 20};
            if (g->renderContext != nullptr) bounds = g->renderContext->portRect;
            // The item is centred on the pointer, shifted, then kept inside the port: 40 wide with
            // the pointer at 10 and no shift, it would start at -10 and is put at 0. For an item
            // larger than the port the left and top edges win.
            const int left = Clamp(x - w / 2 + p->offsetX, bounds.left, std::max(bounds.left, bounds.right - w));
            const int top = Clamp(y - h / 2 + p->offsetY, bounds.top, std::max(bounds.top, bounds.bottom - h));
            g->rect = g->originalRect = p->current = Rect{left, top, left + w, top + h};
            p->needsRedraw = 1;
            if (p->callback != nullptr) p->callback(p->userData);
            return g->id;
        }
        if ((m == kMouseRelease && p->dropOnRelease) || !p->dropOnRelease) {
            g->state &= ~kGadgetCaptured;
            p->dropOnRelease = 1;
            p->dropX = x;
            p->dropY = y;
            // A miss gives null, which makes PlaceDragItem below send the item home. Both the drop
            // point and the final place are set before the callback, so it can read either.
            p->currentTarget = FindDropTarget(g, x, y);
            g->dragOffsetX = g->dragOffsetY = 0;
            PlaceDragItem(g);
            if (p->callback != nullptr) p->callback(p->userData);
            return g->id;
        }
        return g->id;
    }
    if (m == kMousePress && RectContains(p->current, x, y) && GadgetShapeContains(x, y, g, 255)) {
        PlaySoundEffect(kSoundPickUp);
        Gadget::Capture(g);
        return g->id;
    }
    return -1;
}

void DrawDragItem(Gadget* g) {
    DragParts* p = g->dragParts;
    if (p == nullptr) return;
    if (g->renderContext != nullptr) {
        const Rect& bounds = g->renderContext->portRect;
        const int w = RectWidth(g->rect), h = RectHeight(g->rect);
        const int left = Clamp(g->rect.left, bounds.left, std::max(bounds.left, bounds.right - w));
        const int top = Clamp(g->rect.top, bounds.top, std::max(bounds.top, bounds.bottom - h));
        // Drawing writes the clamped place back, so an item outside its port is really moved, also
        // for the next mouse test, and not just drawn elsewhere.
        g->rect = g->originalRect = p->current = Rect{left, top, left + w, top + h};
    }
    if (p->needsRedraw && p->background != nullptr && p->background->surface.surface != nullptr) {
        // The port's surface holds the render context's pixels at the same
        // coordinates: the part under the item goes back in place.
        int sw = 0, sh = 0;
        GetSurfaceSize(&p->background->surface, &sw, &sh);
        // Cut to the surface before copying: an item from 620 to 660 on a surface 640 wide
        // restores 620 to 640. One that lies wholly outside leaves an empty rectangle, which is
        // skipped.
        const Rect under{std::max(0, g->rect.left), std::max(0, g->rect.top), std::min(sw, g->rect.right),
                         std::min(sh, g->rect.bottom)};
        if (under.left < under.right && under.top < under.bottom)
            BlitSurface(GadgetTargetSurface(g), &under, &p->background->surface, &under);
    }
    DrawGadgetImage(g->renderContext, g->imageSet, g->rect.left, g->rect.top, g->frame, true);
    p->needsRedraw = 0;
}

// --- slider -----------------------------------------------------------------

int SliderPixelsPerStep(int width, int minimum, int maximum) {
    // Width 100 over a range of 30 gives (200 + 30) / 60 = 3 pixels a step; over a range of 300
    // the division gives 0 and is raised to 1.
    const int range = maximum - minimum;
    // With at most one step to make, the whole width is that step, and a range of 0 does not reach
    // the division.
    if (range < 2) return std::max(1, width);
    // Rounded to the nearest integer, and never 0: a range wider than twice
    // the width would otherwise divide by zero when the value is read back.
    return std::max(1, (2 * width + range) / (2 * range));
}

void SetupSlider(Gadget* g, int minimum, int maximum, int value, int thumbSet) {
    if (g == nullptr || g->type != kGadgetSlider || g->typeData == nullptr) return;
    auto* s = static_cast<SliderData*>(g->typeData);
    s->minimum = static_cast<int16_t>(minimum);
    // A maximum below the minimum is raised to it, which keeps every later clamp to these limits
    // valid.
    s->maximum = static_cast<int16_t>(std::max(minimum, maximum));
    s->thumbSet = thumbSet;
    s->pixelsPerStep = SliderPixelsPerStep(RectWidth(g->rect), s->minimum, s->maximum);
    // Comes last because the value is clamped to the limits set above.
    SetSliderValue(g, value);
}

void SetSliderValue(Gadget* g, int value) {
    if (g == nullptr || g->type != kGadgetSlider || g->typeData == nullptr) return;
    auto* s = static_cast<SliderData*>(g->typeData);
    s->value = static_cast<int16_t>(Clamp(value, s->minimum, s->maximum));
}

int GetSliderValue(const Gadget* g) {
    // A gadget that is not a slider answers 0xFFFF, not -1 as the other getters here do.
    if (g == nullptr || g->type != kGadgetSlider || g->typeData == nullptr) return 0xFFFF;
    return static_cast<const SliderData*>(g->typeData)->value;
}

namespace {
Rect SliderThumbRect(const Gadget* g, const SliderData* s) {
    const Rect t = FrameOf(s->thumbSet);
    const int w = t.right;
    // The ends are set apart from the steps, because rounded steps need not add up to the width.
    // For a slider from 0 to 100 with values 0 to 10, a step of 10 and a thumb of 10, value 5 is
    // centred on 50 and starts at 45, the minimum starts at 5 and the maximum at 100 - 10 - 5 =
    // 85.
    int x;
    if (s->value >= s->maximum) x = g->rect.right - w - w / 2;
    else if (s->value > s->minimum) x = g->rect.left + (s->value - s->minimum) * s->pixelsPerStep - w / 2;
    else x = g->rect.left + 2 * (w / 2) - w / 2;
    return Rect{x, g->rect.top, x + w, g->rect.top + t.bottom};
}
int SliderValueAt(const Gadget* g, const SliderData* s, int x) {
    // Half a step is added below so that the nearest value is taken: with a step of 10, 44 pixels
    // from the left gives 4 and 46 gives 5.
    const int step = std::max(1, s->pixelsPerStep);
    x = Clamp(x, g->rect.left, g->rect.right - 1);
    return Clamp(s->minimum + (x - g->rect.left + step / 2) / step, s->minimum, s->maximum);
}
}  // namespace

void DrawSlider(Gadget* g) {
    auto* s = static_cast<SliderData*>(g->typeData);
    if (s == nullptr) return;
    DrawGadgetImage(g->renderContext, g->imageSet, g->originalRect.left, g->originalRect.top, 0, true);
    if (s->thumbSet == -1) return;
    // While it is dragged the thumb is drawn under the cursor itself and not at the value's step,
    // so it moves smoothly although the value changes in whole steps.
    if (g->state & kGadgetCaptured) {
        int px = 0, py = 0;
        GetCursorClientPos(&px, &py);
        const int w = FrameOf(s->thumbSet).right;
        const int x = Clamp(px - w / 2, g->rect.left, std::max(g->rect.left, g->rect.right - w));
        DrawGadgetImageTinted(g->renderContext, s->thumbSet, x, g->rect.top, 0, 0x80FFFFFF);
    } else {
        const Rect t = SliderThumbRect(g, s);
        DrawGadgetImage(g->renderContext, s->thumbSet, t.left, t.top, 0, false);
    }
}

int SliderMouse(Gadget* g, int x, int y, uint16_t m) {
    auto* s = static_cast<SliderData*>(g->typeData);
    if (s == nullptr) return -1;
    if (g->state & kGadgetCaptured) {
        // The value follows the pointer on the release too, so the last place counts.
        s->value = static_cast<int16_t>(SliderValueAt(g, s, x));
        if (m == kMouseRelease) g->state &= ~kGadgetCaptured;
        return g->id;
    }
    if (m != kMousePress) return -1;
    // A press on the thumb starts a drag and leaves the value alone. A press beside it sets the
    // value at once without a capture, so it cannot be dragged on from there.
    if (s->thumbSet != -1 && RectContains(SliderThumbRect(g, s), x, y)) Gadget::Capture(g);
    else s->value = static_cast<int16_t>(SliderValueAt(g, s, x));
    return g->id;
}

// --- lists ------------------------------------------------------------------

namespace {
// One rectangle serves all lists: it is that of the list ShowPopupList placed last, unless
// SetOpenListRect was called since.
Rect gOpenListRect;
bool gListNeedsHeldButton = false;
// Text lists and pop-up lists share ListData, so functions that go through this accept either
// kind. For other gadgets the answer is null, which keeps their typeData from being read as a
// list.
ListData* ListOf(const Gadget* g) {
    if (g == nullptr || (g->type != kGadgetTextList && g->type != kGadgetPopupList)) return nullptr;
    return static_cast<ListData*>(g->typeData);
}
}  // namespace

// The frame covers all rows together, so this is its height shared out and rounded down. The
// answer is 0 without rows, and the mouse code tests for that before it divides by it.
int ListRowHeight(const ListData* list) {
    if (list == nullptr || list->rows == 0) return 0;
    return RectHeight(list->frame) / list->rows;
}

void InitListGadget(Gadget* g, int rowImageSet, int rows, int firstText, int xOffset, int yOffset,
                    const ScreenTextTable* textTable, int firstStringId, ListRowCallback rowCallback) {
    ListData* list = ListOf(g);
    if (list == nullptr) return;
    list->rows = static_cast<uint16_t>(Clamp(rows, 0, kListMaxRows));
    list->rowSet = rowImageSet;
    list->frame = FrameOf(rowImageSet);
    list->selected = 0;
    list->shownRow = -1;
    list->xOffset = static_cast<int16_t>(xOffset);
    list->rowCallback = rowCallback;
    for (uint32_t& f : list->rowFlags) f = 0;
    // A pop-up list's row picture is one row high, so the frame is built up from it: 5 rows of 14
    // give 72, and 72 / 5 gives 14 again. For a text list the picture is already the whole list
    // and its frame stays as read above.
    if (g->type == kGadgetPopupList) {
        const Rect f = list->frame;
        g->rect = Rect{0, 0, f.right, list->rows * f.bottom + 2};
        list->frame = g->rect;
        list->yOffset = static_cast<int16_t>(yOffset);
    } else {
        // Counted from the button's top, this puts the open list below the button, moved by the
        // caller's own offset.
        list->yOffset = static_cast<int16_t>(RectHeight(g->rect) + yOffset);
    }
    for (int i = 0; i < kListMaxRows; ++i) {
        list->rowTexts[i] = nullptr;
        if (i >= list->rows) continue;
        // A text table takes precedence over string ids. With neither, the rows keep null texts,
        // and only a row callback can draw something in them.
        if (textTable != nullptr) {
            const int t = firstText + i;
            list->rowTexts[i] = (t >= 0 && t < 0xFFFF) ? textTable->At(static_cast<uint16_t>(t)) : nullptr;
        } else if (firstStringId >= 0) {
            list->rowTexts[i] = GetStringRef(firstStringId + i);
        }
    }
}

// A row outside the list is moved to the nearest valid one, whereas SetTextListSelection ignores
// it and keeps the old selection.
void SetListSelection(Gadget* g, int row) {
    ListData* list = ListOf(g);
    if (list == nullptr) return;
    list->selected = static_cast<int16_t>(list->rows == 0 ? 0 : Clamp(row, 0, list->rows - 1));
}

int GetListSelection(const Gadget* g) {
    const ListData* list = ListOf(g);
    if (list == nullptr || list->selected < 0 || list->selected >= kListMaxRows) return -1;
    // A selected row that carries 0x04 (disabled) or 0x20 is reported as no selection, though the
    // stored row stays and counts again once the bits are cleared.
    if (list->rowFlags[list->selected] & (0x04 | 0x20)) return -1;
    return list->selected;
}

void SetTextListSelection(Gadget* g, int row) {
    ListData* list = ListOf(g);
    if (list != nullptr && row >= 0 && row < list->rows) list->selected = static_cast<int16_t>(row);
}

// Gives the stored row without looking at its flags, so a disabled row is reported here where
// GetListSelection answers -1. A pop-up list has no answer here.
int GetTextListSelection(const Gadget* g) {
    const ListData* list = ListOf(g);
    return (list != nullptr && g->type == kGadgetTextList) ? list->selected : -1;
}

// The open mark and the capture change together because ListMouse treats the list as open only
// when both are set.
void ToggleListOpen(Gadget* g) {
    ListData* list = ListOf(g);
    if (list == nullptr) return;
    if (list->open) {
        g->state &= ~kGadgetCaptured;
        list->open = 0;
    } else {
        Gadget::Capture(g);
        list->open = 1;
    }
}

void SetListRowEnabled(Gadget* g, int row, bool enabled) {
    ListData* list = ListOf(g);
    if (list == nullptr || row < 0 || row >= kListMaxRows) return;
    if (enabled) list->rowFlags[row] &= ~0x04u;
    else list->rowFlags[row] |= 0x04u;
}

// The 0x02 bit decides which half of a two-part text ShowPopupList writes; see PopupListRowText.
void SetTextListRowFlag(Gadget* g, int row, bool marked) {
    ListData* list = ListOf(g);
    if (list == nullptr || row < 0 || row >= kListMaxRows) return;
    if (marked) list->rowFlags[row] |= 0x02u;
    else list->rowFlags[row] &= ~0x02u;
}

Rect GetOpenListRect(Rect* out) {
    if (out != nullptr) *out = gOpenListRect;
    return gOpenListRect;
}
void SetOpenListRect(const Rect& r) { gOpenListRect = r; }
// One switch for all lists: when set, ShowPopupList draws nothing while the mouse button is up.
void SetPopupListNeedsHeldButton(bool required) { gListNeedsHeldButton = required; }

namespace {
// Only the size comes from the frame; the place is the gadget's corner plus the list's offsets,
// the same corner at which DrawTextList draws the open list.
Rect ListRect(const Gadget* g, const ListData* list) {
    Rect r = list->frame;
    const int w = RectWidth(r), h = RectHeight(r);
    r.left = g->rect.left + list->xOffset;
    r.top = g->rect.top + list->yOffset;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}
Rect RowTextRect(const Gadget* g, const ListData* list) {
    Rect r = g->rect;
    const int w = RectWidth(g->rect);
    // The inset shrinks as the offset takes more of the width: width 100 with an offset of 10
    // gives (100 - 20) * 10 / 100 = 8. The rectangle is moved by it, not narrowed.
    const int inset = w > 0 ? (w - 2 * list->xOffset) * list->xOffset / w : 0;
    OffsetRect(&r, inset, 2);
    return r;
}
uint32_t RowColour(uint32_t flags, bool popup) {
    // Disabled comes before highlighted, so pointing at a disabled row does not light it up.
    if (flags & 0x04) return popup ? kTextColourDisabledRow : kTextColourDisabled;
    if (flags & 0x10) return kTextColourHighlight;
    return kTextColourNormal;
}
}  // namespace

void DrawTextList(Gadget* g) {
    ListData* list = ListOf(g);
    if (list == nullptr) return;
    DrawGadgetImage(g->renderContext, g->imageSet, g->originalRect.left, g->originalRect.top, 0, true);
    // Serves for the selected text on the button and, moved down, for each row of the open list.
    const Rect textRect = RowTextRect(g, list);
    if (!(g->state & kGadgetDisabled) && list->selected >= 0 && list->selected < list->rows &&
        list->rowTexts[list->selected] != nullptr)
        DrawTextInRect(list->rowTexts[list->selected], &textRect, kTextColourNormal, 8, 1, false, 0, nullptr);
    if (!list->open || list->rows == 0 || list->rowSet == -1) return;
    DrawGadgetImage(g->renderContext, list->rowSet, g->rect.left + list->xOffset, g->rect.top + list->yOffset, 0, true);
    const int rowH = ListRowHeight(list);
    for (int i = 0; i < list->rows; ++i) {
        Rect r = textRect;
        // With a list offset of 20 and rows of 14, row 2 is moved by 20 + 2 + 28 = 50 from the
        // text on the button.
        OffsetRect(&r, 0, list->yOffset + 2 + i * rowH);
        // A callback replaces the default text. It gets the address of the row's flags and so can
        // change them.
        if (list->rowCallback != nullptr) list->rowCallback(i, list->rowTexts[i], &list->rowFlags[i], r);
        else if (list->rowTexts[i] != nullptr)
            DrawTextInRect(list->rowTexts[i], &r, RowColour(list->rowFlags[i], false), 8, 1, false, 0, nullptr);
    }
}

void DrawPopupListInPlace(Gadget* g) {
    ListData* list = ListOf(g);
    DrawGadgetImage(g->renderContext, g->imageSet, g->originalRect.left, g->originalRect.top, g->frame,
                    g->shapeTest != 0);
    // Only the button is drawn when it is disabled or its selected row may not be chosen;
    // otherwise the row picture is drawn over it.
    if (list == nullptr || (g->state & kGadgetDisabled) || GetListSelection(g) == -1 || list->rowSet == -1) return;
    const Rect rowFrame = FrameOf(list->rowSet);
    DrawGadgetImage(g->renderContext, list->rowSet, g->originalRect.left + list->xOffset,
                    g->originalRect.top + list->yOffset - rowFrame.bottom + 2, g->shapeTest, false);
}

// The first press opens the list and captures; the next one chooses a row or closes it. Each path
// answers the gadget's id, so the owner has to read the selection to see whether it changed.
int ListMouse(Gadget* g, int x, int y, uint16_t m) {
    ListData* list = ListOf(g);
    if (list == nullptr) return g->id;
    // The highlight is rebuilt on each call, so it goes out as soon as the pointer leaves its row.
    for (uint32_t& f : list->rowFlags) f &= ~0x10u;
    if (list->open && (g->state & kGadgetCaptured)) {
        g->state |= kGadgetHighlighted;
        const Rect lr = ListRect(g, list);
        const int rowH = ListRowHeight(list);
        int row = -1;
        if (rowH > 0 && RectContains(lr, x, y)) {
            row = (y - lr.top) / rowH;
            // The row height is rounded down, which can leave pixels below the last row: in a
            // frame of 72 with 5 rows of 14, a point 70 down would be row 5.
            if (row >= list->rows) row = -1;
        }
        if (m == kMouseHold && row >= 0) list->rowFlags[row] |= 0x10u;
        if (m == kMousePress) {
            // A press off the rows closes the list and keeps the old selection. A disabled row can
            // be stored here too, and GetListSelection then answers -1.
            if (row >= 0) list->selected = static_cast<int16_t>(row);
            list->open = 0;
            g->state &= ~kGadgetCaptured;
        }
        return g->id;
    }
    if (m == kMouseHold) g->state |= kGadgetHighlighted;
    else if (m == kMousePress) {
        Gadget::Capture(g);
        list->open = 1;
    }
    return g->id;
}

// Chooses one half of a text with a bar: "Lock|Unlock" gives "Lock", or "Unlock" when marked, and
// a text without a bar is taken whole. The copy is cut to fit and always ends in a zero, so with
// room for 4 "Unlock" becomes "Unl". An outSize of 0 leaves the buffer untouched, and text must
// not be null.
const char* PopupListRowText(const char* text, bool marked, char* out, size_t outSize) {
    if (outSize == 0) return out;
    const char* bar = std::strchr(text, '|');
    const char* from = (bar != nullptr && marked) ? bar + 1 : text;
    size_t n = (bar != nullptr && !marked) ? static_cast<size_t>(bar - text) : std::strlen(from);
    n = std::min(n, outSize - 1);
    std::memcpy(out, from, n);
    out[n] = '\0';
    return out;
}

// Places, highlights and draws the list in one call, meant to be repeated while it is shown. It
// answers -1 on every path; the row under the pointer is left in shownRow.
int ShowPopupList(Gadget* g, GraphicsPort* port, const Rect& bounds, int x, int y, int pointerX, int pointerY) {
    ListData* list = ListOf(g);
    if (list == nullptr) return -1;
    for (uint32_t& f : list->rowFlags) f &= ~0x10u;
    const int w = RectWidth(list->frame), h = RectHeight(list->frame);
    const int rowH = ListRowHeight(list);
    Rect r;
    if (g->type == kGadgetPopupList) {
        // A pop-up list is centred on the given point; a text list goes to its button and does not
        // use x and y.
        r = Rect{x - w / 2, y - h / 2, 0, 0};
    } else {
        // From where the button is drawn: `rect` becomes the list's own
        // rectangle below, and a list shown every frame must not wander.
        const Rect& at = g->originalRect;
        r = Rect{at.left + list->xOffset, at.top + list->yOffset - list->selected * rowH + 3, 0, 0};
    }
    r.right = r.left + w;
    r.bottom = r.top + h;
    // Right and bottom are corrected before left and top, so a list larger than the bounds keeps
    // its top left corner in view.
    if (r.right > bounds.right) OffsetRect(&r, bounds.right - r.right, 0);
    if (r.bottom > bounds.bottom) OffsetRect(&r, 0, bounds.bottom - r.bottom);
    if (r.left < bounds.left) OffsetRect(&r, bounds.left - r.left, 0);
    if (r.top < bounds.top) OffsetRect(&r, 0, bounds.top - r.top);
    if (gListNeedsHeldButton && !IsMouseButtonDown()) {
        // Forgetting the row makes the sound play again when the list is next shown with the
        // pointer on that row.
        list->shownRow = -1;
        return -1;
    }
    // Grown by 4 and then drawn 2 and 3 inside, the two outlines run 2 pixels and 1 pixel outside
    // the list.
    const Rect grown{r.left - 4, r.top - 4, r.right + 4, r.bottom + 4};
    DrawRectOutline(Rect{grown.left + 2, grown.top + 2, grown.right - 2, grown.bottom - 2}, 245, port);
    DrawRectOutline(Rect{grown.left + 3, grown.top + 3, grown.right - 3, grown.bottom - 3}, 241, port);
    SetOpenListRect(r);
    int pointed = -1;
    if (rowH > 0 && RectContains(r, pointerX, pointerY)) {
        pointed = (pointerY - r.top) / rowH;
        if (pointed >= list->rows) pointed = -1;
    }
    if (pointed >= 0) {
        list->rowFlags[pointed] |= 0x10u;
        // The sound plays when the pointer comes to another row, not on each frame it rests there.
        if (pointed != list->shownRow) PlaySoundEffect(kSoundPress);
    }
    list->shownRow = static_cast<int16_t>(pointed);
    // A pop-up list's own picture goes first and its row picture is one row
    // high, drawn on every row. A text list's row picture is the whole list
    // (its rows are bands of it): it is drawn once, each row on its own band.
    if (g->type == kGadgetPopupList) DrawGadgetImage(port, g->imageSet, r.left, r.top, 0, true);
    else if (list->rowSet != -1) DrawGadgetImage(port, list->rowSet, r.left, r.top, 0, true);
    for (int i = 0; i < list->rows; ++i) {
        Rect row{r.left, r.top + i * rowH, r.right, r.top + (i + 1) * rowH};
        if (g->type == kGadgetPopupList && list->rowSet != -1)
            DrawGadgetImage(port, list->rowSet, row.left, row.top, 0, true);
        const char* text = list->rowTexts[i];
        if (list->rowCallback != nullptr) {
            list->rowCallback(i, text, &list->rowFlags[i], row);
        } else if (text != nullptr) {
            char part[256];
            PopupListRowText(text, (list->rowFlags[i] & 0x02) != 0, part, sizeof part);
            DrawTextInRect(part, &row, RowColour(list->rowFlags[i], true), 8, 1, false, 0, nullptr);
        }
    }
    // From now on tests against the gadget's rectangle cover the list as shown, while originalRect
    // still holds the button's place.
    g->rect = r;
    return -1;
}

// --- item list --------------------------------------------------------------

namespace {
ItemListData* ItemsOf(const Gadget* g) {
    return (g != nullptr && g->type == kGadgetItemList) ? static_cast<ItemListData*>(g->typeData) : nullptr;
}
// The item's rectangle is not touched, so the slot keeps its size for an item added later without
// a picture.
void ResetItem(ListItem* item) {
    item->imageSet = 0;
    item->data = nullptr;
    item->draw1 = item->draw2 = nullptr;
    item->click = nullptr;
    for (int32_t& u : item->user) u = -1;
}
}  // namespace

// The rectangle is given in design coordinates and moved by the design origin. All slots are set
// up at once with itemRect as their size, or an empty one when it is null.
Gadget* NewItemListGadget(GraphicsPort* port, const Rect& rect, const Rect* itemRect, int gap, bool vertical) {
    Rect r = rect;
    int ox = 0, oy = 0;
    GetDesignOrigin(&ox, &oy);
    OffsetRect(&r, ox, oy);
    auto* data = new ItemListData{};
    data->port = port;
    data->gap = static_cast<int16_t>(gap);
    data->vertical = vertical ? 1 : 0;
    for (int i = 0; i < kItemListCapacity; ++i) {
        ListItem& item = data->items[i];
        item.imageSet = -1;
        item.rect = itemRect != nullptr ? *itemRect : Rect{};
        for (int32_t& u : item.user) u = -1;
    }
    Gadget* g = NewGadget(kGadgetItemList, r, 0, data);
    g->renderContext = port;
    return g;
}

// Answers null when the gadget is no item list or the list is full. The item lives in the list's
// fixed array, so its address stays good while others are added, but ClearItemList frees the slot
// for reuse.
ListItem* AddItemListItem(Gadget* g, int imageSet, void* data, ItemDrawCallback draw1, ItemDrawCallback draw2,
                          ItemClickCallback click) {
    ItemListData* list = ItemsOf(g);
    if (list == nullptr || list->count >= kItemListCapacity) return nullptr;
    ListItem* item = &list->items[list->count];
    item->index = list->count++;
    item->imageSet = imageSet;
    // The picture's size decides the item's size; with -1 the slot keeps the rectangle it already
    // has.
    if (imageSet != -1) item->rect = FrameOf(imageSet);
    item->data = data;
    item->draw1 = draw1;
    item->draw2 = draw2;
    item->click = click;
    item->spare = 0;
    for (int32_t& u : item->user) u = -1;
    return item;
}

void ClearItemList(Gadget* g) {
    ItemListData* list = ItemsOf(g);
    if (list == nullptr) return;
    for (int i = 0; i < list->count; ++i) ResetItem(&list->items[i]);
    list->count = list->start = list->spare = 0;
}

// Slots beyond the count exist in the array but are answered with null, as they hold no item.
ListItem* GetListItem(Gadget* g, int i) {
    ItemListData* list = ItemsOf(g);
    return (list != nullptr && i >= 0 && i < list->count) ? &list->items[i] : nullptr;
}
int GetListItemCount(const Gadget* g) {
    const ItemListData* list = ItemsOf(g);
    return list != nullptr ? list->count : 0;
}
void SelectListItem(Gadget* g, int i) {
    ItemListData* list = ItemsOf(g);
    if (list == nullptr) return;
    // An index outside the list falls back to the first item.
    list->start = static_cast<int16_t>((i < 0 || i >= list->count) ? 0 : i);
}

namespace {
// Uses x and y as a running corner: it answers the item's rectangle there and moves the corner on
// by the item's size and the gap. Items 20 high with a gap of 4 start at 0, 24 and 48. The items
// must be taken in order, since each place depends on those before.
Rect NextItemRect(const ItemListData* list, const ListItem& item, int* x, int* y) {
    const Rect r{*x, *y, *x + RectWidth(item.rect), *y + RectHeight(item.rect)};
    if (list->vertical) *y += RectHeight(item.rect) + list->gap;
    else *x += RectWidth(item.rect) + list->gap;
    return r;
}
}  // namespace

void DrawItemList(Gadget* g) {
    ItemListData* list = ItemsOf(g);
    if (list == nullptr) return;
    int x = g->originalRect.left, y = g->originalRect.top;
    for (int i = 0; i < list->count; ++i) {
        const Rect r = NextItemRect(list, list->items[i], &x, &y);
        if (list->items[i].draw1 != nullptr) list->items[i].draw1(&list->items[i], r);
    }
    // The second pass starts from 0,0, so draw2 gets rectangles counted from the list's corner
    // while draw1 gets the list's real place. All draw1 calls come before the first draw2.
    x = y = 0;
    for (int i = 0; i < list->count; ++i) {
        const Rect r = NextItemRect(list, list->items[i], &x, &y);
        if (list->items[i].draw2 != nullptr) list->items[i].draw2(&list->items[i], r);
    }
}

int ItemListMouse(Gadget* g, int x, int y, uint16_t m) {
    ItemListData* list = ItemsOf(g);
    if (list == nullptr || m != kMousePress) return g->id;
    int lx = g->rect.left, ly = g->rect.top;
    for (int i = list->start; i < list->count; ++i) {
        const Rect r = NextItemRect(list, list->items[i], &lx, &ly);
        // An item without a click callback does not stop the search. After a call the loop ends
        // without reading the list again, so the callback may change it.
        if (RectContains(r, x, y) && list->items[i].click != nullptr) {
            list->items[i].click(&list->items[i], r, x, y);
            break;
        }
    }
    return g->id;
}

// --- drawer -----------------------------------------------------------------

namespace {
DrawerData* DrawerOf(const Gadget* g) {
    return (g != nullptr && g->type == kGadgetDrawer) ? static_cast<DrawerData*>(g->typeData) : nullptr;
}
// Kinds 0 and 1 slide along y, led by the bottom or the top edge; 2 and 3 slide along x, led by
// the left or the right edge.
bool SlidesVertically(const DrawerData* d) { return d->kind < 2; }
// The edge that moves as the drawer opens; the carried gadgets keep their
// distance from it.
int LeadingEdge(const DrawerData* d, const Rect& r) {
    switch (d->kind) {
        case 0: return r.bottom;
        case 1: return r.top;
        case 2: return r.left;
        default: return r.right;
    }
}
// One gadget can stand for the whole set because all of them are moved by the same distance. Empty
// slots are passed over.
Gadget* FirstCarried(const DrawerData* d) {
    if (d->carried == nullptr) return nullptr;
    for (Gadget* c : d->carried->slots)
        if (c != nullptr) return c;
    return nullptr;
}
int CarriedLead(const DrawerData* d, const Gadget* c) { return SlidesVertically(d) ? c->rect.top : c->rect.left; }
// Puts the drawer over `at` and slides the carried gadgets along the slide
// axis to their recorded offset from its leading edge.
void PlaceDrawer(Gadget* g, DrawerData* d, const Rect& at) {
    if (const Gadget* c = FirstCarried(d)) {
        // The distance is worked out from where the gadgets are now, so repeated placing does not
        // add up errors. A drawer of kind 0 with an offset of -50, placed with its bottom at 120,
        // wants them at 70; from 150 they move by 120 - 50 - 150 = -80.
        const int delta = LeadingEdge(d, at) + d->offset - CarriedLead(d, c);
        if (SlidesVertically(d)) MoveGadgetSet(d->carried, 0, delta);
        else MoveGadgetSet(d->carried, delta, 0);
    }
    g->rect = g->originalRect = at;
}
// The drawer's visible rectangle `percent` of the way from closed to open
// along its slide axis (across it, the open rectangle's extent).
Rect OpeningRect(const DrawerData* d, int percent) {
    // At 0 this gives the closed edge and at 100 the open one: from 20 to 220, 25 percent gives 20
    // + 200 * 25 / 100 = 70.
    auto mix = [percent](int from, int to) { return from + (to - from) * percent / 100; };
    Rect r = d->open;
    if (SlidesVertically(d)) {
        r.top = mix(d->closed.top, d->open.top);
        r.bottom = std::max(r.top, mix(d->closed.bottom, d->open.bottom));
    } else {
        r.left = mix(d->closed.left, d->open.left);
        r.right = std::max(r.left, mix(d->closed.right, d->open.right));
    }
    return r;
}
// The part of the drawer's picture shown in a visible rectangle: the part at
// its leading edge, as much as the rectangle holds.
Rect VisiblePicturePart(const DrawerData* d, const Rect& frame, const Rect& visible) {
    Rect part = frame;
    if (SlidesVertically(d)) {
        // A picture 200 high with 70 pixels visible shows rows 130 to 200 for kind 0 and rows 0 to
        // 70 for kind 1, so the picture seems to slide out with its edge.
        const int h = std::min(RectHeight(visible), frame.bottom);
        if (d->kind == 0) part.top = frame.bottom - h;
        else part.bottom = h;
    } else {
        const int w = std::min(RectWidth(visible), frame.right);
        if (d->kind == 2) part.right = w;
        else part.left = frame.right - w;
    }
    return part;
}
}  // namespace

Gadget* NewDrawerGadget(const ScreenLayout* layout, void*, int entryIndex, void* callback) {
    Gadget* g = NewGadget(kGadgetDrawer, EntryRect(layout, entryIndex, false), EntrySet(layout, entryIndex), nullptr);
    g->link = callback;
    g->label = EntryLabel(layout, entryIndex);
    g->shapeTest = 1;
    // The layout entry gives the open place; the closed one comes with InitDrawer.
    if (DrawerData* d = DrawerOf(g)) d->open = g->rect;
    return g;
}

// Skips the slide. The state is 0 for closed, 1 for sliding and 2 for open, and the carried
// gadgets are shown only once they have been moved into place.
void OpenDrawerNow(Gadget* g) {
    DrawerData* d = DrawerOf(g);
    if (d == nullptr) return;
    PlaceDrawer(g, d, d->open);
    if (d->carried != nullptr)
        for (Gadget* c : d->carried->slots) ShowGadget(c, true);
    d->state = 2;
}

void CloseDrawerNow(Gadget* g) {
    DrawerData* d = DrawerOf(g);
    if (d == nullptr) return;
    PlaceDrawer(g, d, d->closed);
    if (d->carried != nullptr)
        for (Gadget* c : d->carried->slots) HideGadget(c, true);
    d->state = 0;
    // Ends the capture that DrawDrawer takes when a slide reaches its end.
    g->state &= ~kGadgetCaptured;
}

// The drawer takes over the carried set, which FreeCompoundParts deletes, but not the gadgets in
// it.
void InitDrawer(Gadget* g, int kind, int state, const Rect& closedRect, GadgetSet* carried, int value) {
    DrawerData* d = DrawerOf(g);
    if (d == nullptr) return;
    d->kind = static_cast<int16_t>(Clamp(kind, 0, 3));
    d->state = static_cast<int16_t>(state);
    d->value = value;
    d->closed = closedRect;
    d->carried = carried;
    d->carriedCount = static_cast<int16_t>(carried != nullptr ? carried->slots.size() : 0);
    // The carried gadgets are laid out for the open drawer.
    d->offset = 0;
    // Has to be measured before the calls below, which move the gadgets. With an open bottom at
    // 200 and the first gadget's top at 150, a drawer of kind 0 gets -50.
    if (const Gadget* c = FirstCarried(d)) d->offset = CarriedLead(d, c) - LeadingEdge(d, d->open);
    // Any state but 0 opens the drawer at once, also 1, so no slide can be started from here.
    if (state == 0) CloseDrawerNow(g);
    else OpenDrawerNow(g);
}

bool SlideDrawer(Gadget* g, int carriedId) {
    DrawerData* d = DrawerOf(g);
    if (d == nullptr) return false;
    // A drawer still sliding counts as not open and is therefore opened fully.
    const bool closing = d->state == 2;
    if (closing) CloseDrawerNow(g);
    else OpenDrawerNow(g);
    if (carriedId != -1)
        if (Gadget* c = GetGadget(d->carried, carriedId)) c->imageSet += closing ? 1 : -1;
    return true;
}

bool IsDrawerOpen(const Gadget* g) {
    const DrawerData* d = DrawerOf(g);
    // While it slides the drawer is not yet open.
    return d != nullptr && d->state == 2;
}

void DrawDrawer(Gadget* g) {
    DrawerData* d = DrawerOf(g);
    if (d == nullptr) return;
    if (d->state == 1) {
        // The elapsed milliseconds serve directly as the percentage, so a slide lasts 100 ms and
        // stands at 40 percent after 40 ms. It moves on only through drawing.
        const uint32_t p = std::min<uint32_t>(100, PlatformTicksMs() - d->startTime);
        if (p >= 100) {
            // Ending the slide sets state 2, so the code goes on to draw the open drawer in this
            // same call.
            OpenDrawerNow(g);
            Gadget::Capture(g);
        } else {
            const Rect visible = OpeningRect(d, static_cast<int>(p));
            PlaceDrawer(g, d, visible);
            const Rect part = VisiblePicturePart(d, FrameOf(g->imageSet), visible);
            if (part.left < part.right && part.top < part.bottom)
                DrawGadgetImagePart(g->renderContext, g->imageSet, part, visible.left, visible.top, 0, true);
            DrawGadgetSet(d->carried);
            return;
        }
    }
    if (d->state == 0) {
        // The closed drawer uses frame 1 of its picture and is the only state with a label;
        // sliding and open use frame 0.
        DrawGadgetImage(g->renderContext, g->imageSet, g->rect.left, g->rect.top, 1, true);
        if (g->label != nullptr)
            DrawTextInRect(g->label, &g->rect, (g->state & kGadgetAltLabel) ? 0xFF1C1F18 : 0xFF9DA180, 12, 1,
                           d->kind >= 2, 0, nullptr);
        return;
    }
    DrawGadgetImage(g->renderContext, g->imageSet, g->rect.left, g->rect.top, 0, true);
    DrawGadgetSet(d->carried);
}

int DrawerMouse(Gadget* g, int x, int y, uint16_t m) {
    DrawerData* d = DrawerOf(g);
    if (d == nullptr) return -1;
    if (d->state == 2) {
        // An open drawer leaves the mouse to its carried gadgets, and their answer becomes its
        // own.
        const int answer = GadgetSetHandleMouse(d->carried, x, y, m);
        return answer != -1 ? answer : -1;
    }
    if (g->state & kGadgetCaptured) g->state &= ~kGadgetCaptured;
    // The press is tested against the closed rectangle and only starts the clock; DrawDrawer
    // carries the slide to its end.
    if (d->state == 0 && m == kMousePress && RectContains(d->closed, x, y)) {
        d->startTime = PlatformTicksMs();
        d->state = 1;
        return g->id;
    }
    return -1;
}

// The pointers are set to null as their parts go, so a second call finds nothing left to delete.
// Background ports and target nodes are released before the parts that point to them.
void FreeCompoundParts(Gadget* g) {
    delete g->scrollParts;
    g->scrollParts = nullptr;
    if (g->padParts != nullptr) DisposePortIfAny(g->padParts->background);
    delete g->padParts;
    g->padParts = nullptr;
    if (g->dragParts != nullptr) {
        DisposePortIfAny(g->dragParts->background);
        FreeDropTargetList(g->dragParts);
    }
    delete g->dragParts;
    g->dragParts = nullptr;
    // typeData is an untyped pointer, so the gadget's type decides how it must be deleted. The
    // type therefore has to be unchanged since the data was made.
    switch (g->type) {
        case kGadgetAutoRepeat: case kGadgetIndicator: case kGadgetPlainPush: case kGadgetPush: break;
        case kGadgetSlider: delete static_cast<SliderData*>(g->typeData); break;
        case kGadgetTextList:
        case kGadgetPopupList: delete static_cast<ListData*>(g->typeData); break;
        case kGadgetItemList: delete static_cast<ItemListData*>(g->typeData); break;
        case kGadgetDrawer: {
            auto* d = static_cast<DrawerData*>(g->typeData);
            if (d != nullptr && d->carried != nullptr) {
                for (Gadget*& c : d->carried->slots) c = nullptr;  // the carried gadgets are not the drawer's
                delete d->carried;
            }
            delete d;
            break;
        }
        default:
            // Other types own a caller's plain allocation (or nothing).
            ::operator delete(g->typeData);
            break;
    }
    g->typeData = nullptr;
}
