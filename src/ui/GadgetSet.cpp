/*
 * Keeps gadgets in numbered slots and runs drawing, hit testing and mouse routing over them. A
 * gadget stored through Put gets its slot index as its id, which DrawGadgetSet compares with
 * focusId. Mouse events and hovering first offer the event to a captured gadget and then search
 * from the last slot down, so the gadget drawn on top wins. The set owns its gadgets, and a slot
 * may be null.
 */
#include "ui/GadgetSet.h"

#include <cstring>

#include "gfx/GraphicsPort.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/LineDrawing.h"

// Unlike Put, this leaves the gadget's id and renderContext as they are.
int GadgetSet::Append(GadgetSet* set, Gadget* g) {
    if (set == nullptr) return -1;
    set->slots.push_back(g);
    return set->slots.empty() ? -1 : static_cast<int>(set->slots.size()) - 1;
}

// Takes over the gadget whatever the outcome: after -1 it has been deleted and the caller must not
// use it. With 5 slots, indexes 0 to 4 replace, -1 creates slot 5, and 5 is refused.
int GadgetSet::Put(Gadget* g, GadgetSet* set, int index) {
    if (set == nullptr || index < -1 || index >= static_cast<int>(set->slots.size())) {
        DeleteGadget(g);
        return -1;
    }
    if (index == -1) {
        set->slots.push_back(g);
        index = static_cast<int>(set->slots.size()) - 1;
    } else {
        // Storing a gadget again in its own slot must not delete it, as the same pointer goes back
        // in.
        if (set->slots[index] != nullptr && set->slots[index] != g) DeleteGadget(set->slots[index]);
        set->slots[index] = g;
    }
    if (g != nullptr) {
        g->renderContext = set->renderContext;
        g->id = index;
    }
    return index;
}

GadgetSet* NewGadgetSet(GraphicsPort* port, int n) {
    auto* set = new GadgetSet;
    set->renderContext = port;
    // These slots are filled by index. After n = 4, a Put with -1 lands in slot 4, not in the
    // first empty one.
    set->slots.assign(n > 0 ? static_cast<size_t>(n) : 0, nullptr);
    return set;
}

Gadget* GetGadget(const GadgetSet* set, int i) {
    if (set == nullptr || i < 0 || i >= static_cast<int>(set->slots.size())) return nullptr;
    return set->slots[i];
}

void DeleteGadgetSet(GadgetSet* set) {
    if (set == nullptr) return;
    for (Gadget*& g : set->slots) {
        DeleteGadget(g);
        g = nullptr;
    }
    delete set;
}

void MoveGadgetSet(GadgetSet* set, int dx, int dy) {
    if (set == nullptr) return;
    for (Gadget* g : set->slots) MoveGadget(g, dx, dy);
}

void DrawBevelFrame(const Rect& r) {
    DrawLineColour(r.left, r.top, r.right, r.top, 255, 1, 128);
    DrawLineColour(r.right, r.top, r.right, r.bottom, 255, 1, 128);
    DrawLineColour(r.left, r.bottom, r.right, r.bottom, 255, 1, 128);
    DrawLineColour(r.left, r.top, r.left, r.bottom, 255, 1, 128);
    DrawLineColour(r.left + 1, r.top + 1, r.right - 1, r.top + 1, 56, 1, 255);
    DrawLineColour(r.left + 1, r.top + 1, r.left + 1, r.bottom - 1, 56, 1, 255);
    DrawLineColour(r.right - 1, r.top + 1, r.right - 1, r.bottom - 1, 58, 1, 255);
    DrawLineColour(r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1, 58, 1, 255);
}

void DrawGadgetSet(GadgetSet* set) {
    if (set == nullptr) return;
    GraphicsPort* previous = CurrentPort();
    if (set->renderContext != nullptr) SetCurrentPort(set->renderContext);
    for (Gadget* g : set->slots) {
        if (g == nullptr) continue;
        // The frame goes first so that the gadget covers it. A rect from (20, 20) to (60, 40) is
        // framed from (18, 18) to (64, 44).
        if (g->id == set->focusId && g->type == kGadgetDragItem)
            DrawBevelFrame(Rect{g->rect.left - 2, g->rect.top - 2, g->rect.right + 4, g->rect.bottom + 4});
        DrawGadget(g);
    }
    if (previous != nullptr) SetCurrentPort(previous);
}

bool GadgetShapeContains(int x, int y, const Gadget* g, int alphaThreshold) {
    if (g == nullptr) return false;
    // These gadgets count as solid, even for a point outside the rect, so callers test
    // RectContains first.
    if (g->type == kGadgetTextHotspot || g->shapeTest == 0 || g->imageSet == -1) return true;
    const int frame = (g->type == kGadgetImage16 || g->type == kGadgetImage17) ? 0 : g->frame;
    GadgetFrameInfo f;
    if (!GetGadgetFrame(g->imageSet, frame, &f) || f.pixels == nullptr) return false;
    // Widened to 64 bits so that the subtraction cannot overflow.
    const int64_t col = static_cast<int64_t>(x) - g->rect.left;
    const int64_t row = static_cast<int64_t>(y) - g->rect.top;
    if (col < 0 || row < 0 || col >= f.width || row >= f.height) return false;
    // Column 3 of row 2 in a frame 10 wide is pixel 23: byte 92 at 32 bits, byte 46 at 16 bits.
    const uint64_t index = static_cast<uint64_t>(row) * f.width + static_cast<uint64_t>(col);
    if (f.is32) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, f.pixels + index * 4, 4);
        return static_cast<int>(pixel >> 24) >= alphaThreshold;
    }
    uint16_t pixel = 0;
    std::memcpy(&pixel, f.pixels + index * 2, 2);
    // 16-bit frames ignore the threshold; only the value 0x7FFF counts as a hole.
    return pixel != 0x7FFF;
}

bool GadgetHit(const Gadget* g, int x, int y) {
    return g != nullptr && !(g->state & kGadgetDisabled) && RectContains(g->rect, x, y) &&
           GadgetShapeContains(x, y, g, 255);
}

int GadgetSet::FindAt(const GadgetSet* set, int x, int y) {
    if (set == nullptr) return -1;
    for (int i = static_cast<int>(set->slots.size()) - 1; i >= 0; --i)
        if (GadgetHit(set->slots[i], x, y)) return i;
    return -1;
}

int GadgetSet::RouteToCaptured(GadgetSet* set, int x, int y, uint16_t modifiers) {
    if (set == nullptr) return -1;
    for (Gadget* g : set->slots)
        if (g != nullptr && (g->state & kGadgetCaptured)) return DispatchGadgetMouse(g, x, y, modifiers);
    return -1;
}

int GadgetSetHandleMouse(GadgetSet* set, int x, int y, uint16_t modifiers) {
    if (set == nullptr) return -1;
    const int captured = GadgetSet::RouteToCaptured(set, x, y, modifiers);
    // A -1 from the captured gadget's own dispatch also lets the hit test run.
    if (captured != -1) return captured;
    const int i = GadgetSet::FindAt(set, x, y);
    return i >= 0 ? DispatchGadgetMouse(set->slots[i], x, y, modifiers) : -1;
}

int GadgetSetHover(GadgetSet* set, int x, int y) {
    if (set == nullptr) return -1;
    const int captured = GadgetSet::RouteToCaptured(set, x, y, kMouseHold);
    if (captured != -1) return captured;
    int found = -1;
    for (int i = static_cast<int>(set->slots.size()) - 1; i >= 0; --i) {
        Gadget* g = set->slots[i];
        if (g == nullptr) continue;
        // The loop goes on after a match so that the gadgets below lose their old highlight.
        g->state &= ~kGadgetHighlighted;
        if (found != -1) continue;
        const bool hoverType = g->type == kGadgetPush || g->type == kGadgetOption || g->type == kGadgetPressRelease ||
                               g->type == kGadgetTextHotspot;
        if (hoverType && RectContains(g->rect, x, y) && GadgetShapeContains(x, y, g, 255)) {
            g->state |= kGadgetHighlighted;
            found = i;
        }
    }
    return found;
}
