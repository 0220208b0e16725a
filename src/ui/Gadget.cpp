/*
 * Creates, moves and draws the widgets of a screen and feeds them mouse events, with one Gadget
 * record for all types and a switch on the type where they differ. A screen fills GadgetParams,
 * CreateGadgetFromLayout turns a layout entry into a gadget and puts it into a set, and DrawGadget
 * and DispatchGadgetMouse serve it from then on. The state bits join the two: mouse handling and
 * the setters change them, and the next draw picks frame and label colour from them. For buttons,
 * originalRect places the image, while rect holds the label and may be smaller.
 */
#include "ui/Gadget.h"

#include <new>

#include "gfx/GraphicsPort.h"
#include "sound/SoundThread.h"
#include "ui/CompoundGadgets.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/PointerMode.h"
#include "ui/ScreenLayout.h"
#include "ui/ScreenManager.h"
#include "ui/TextStyles.h"
#include "ui/UiDraw.h"
#include "gfx/Drawing.h"
#include "platform/clock.h"
#include "platform/render.h"

void OffsetRect(Rect* r, int dx, int dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

void GadgetParams::Reset() {
    shapeTest = 1;
    hidden = 0;
    on = 0;
    enabled = 1;
    // At -1 the next CreateGadgetFromLayout fails until an entry index is set again.
    entryIndex = -1;
    data = nullptr;
}

// Overwrites the whole record without freeing anything, so g must be fresh or have had its parts
// freed. For types outside the switch below, typeData is stored as given.
void Gadget::Init(Gadget* g, uint32_t type, const Rect& rect, int32_t imageSet, void* typeData) {
    *g = Gadget{};
    g->type = type;
    g->imageSet = imageSet;
    g->rect = rect;
    g->originalRect = rect;
    g->typeData = typeData;
    // These types get a record of their own; allocation failure ends the
    // program (operator new throws) rather than leaving the caller's pointer
    // standing in for a record.
    switch (type) {
        case kGadgetSlider: g->typeData = new SliderData{}; break;
        case kGadgetTextList: g->typeData = new ListData{}; break;
        case kGadgetPopupList: {
            auto* list = new ListData{};
            list->rowSet = imageSet;
            g->typeData = list;
            break;
        }
        case kGadgetDrawer: g->typeData = new DrawerData{}; break;
        default: break;
    }
}

Gadget* NewGadget(uint32_t type, const Rect& rect, int32_t imageSet, void* typeData) {
    auto* g = new Gadget;
    Gadget::Init(g, type, rect, imageSet, typeData);
    return g;
}

// Probes only the middle column and the middle row, walking inwards from both ends and counting
// misses on each side. For a 40 by 20 button with 3 clear rows above and 2 below, the column walk
// ends at i = 3 with top = 3 and bottom = 2.
void TrimPushButtonRect(Gadget* g) {
    const Rect o = g->originalRect;
    const int w = RectWidth(o), h = RectHeight(o);
    int top = 0, bottom = 0, left = 0, right = 0;
    for (int i = 0; i < h / 2; ++i) {
        const bool hitTop = GadgetShapeContains(o.left + w / 2, o.top + i, g, 255);
        const bool hitBottom = GadgetShapeContains(o.left + w / 2, o.bottom - 1 - i, g, 255);
        if (!hitTop) ++top;
        if (!hitBottom) ++bottom;
        if (hitTop && hitBottom) break;
    }
    for (int i = 0; i < w / 2; ++i) {
        const bool hitLeft = GadgetShapeContains(o.left + i, o.top + h / 2, g, 255);
        const bool hitRight = GadgetShapeContains(o.right - 1 - i, o.top + h / 2, g, 255);
        if (!hitLeft) ++left;
        if (!hitRight) ++right;
        if (hitLeft && hitRight) break;
    }
    Rect r{o.left + left, o.top + top, o.right - right, o.bottom - bottom};
    // An odd height is evened out: in the 40 by 20 example 15 rows are left, so the top moves down
    // once more and 14 remain. If only the bottom was trimmed it gets one row back instead, and an
    // untrimmed odd height stays odd.
    if ((r.bottom - r.top) % 2 != 0) {
        if (top > 0) r.top += 1;
        else if (bottom > 0) r.bottom += 1;
    }
    // If the probes never meet the shape, the two sides use up the whole size and the rectangle is
    // empty; the full one is kept then.
    g->rect = (r.left < r.right && r.top < r.bottom) ? r : o;
}

// Once the index check has passed, params are reset on success and on a failed Put alike, so each
// gadget's settings must be filled in anew. A refused index returns earlier and leaves them as
// they were.
bool CreateGadgetFromLayout(GadgetParams* params, const ScreenLayout* layout, int slot, bool offsetByOrigin) {
    if (params == nullptr || layout == nullptr || params->entryIndex < 0 || params->entryIndex >= layout->count)
        return false;
    const LayoutEntry& e = layout->entries[params->entryIndex];
    Rect r{e.x, e.y, e.x + e.width, e.y + e.height};
    // Entries with an image take only their position from the layout and their size from frame 0:
    // a 100 by 30 entry with a 96 by 28 frame becomes 96 by 28. The bank has to be loaded by now,
    // since a missing frame gives an empty rectangle.
    if (e.imageSet != -1 && e.type != kGadgetTextHotspot && e.type != kGadgetTextImage) {
        Rect f{};
        GetGadgetFrameRect(e.imageSet, &f, 0);
        r = Rect{e.x, e.y, e.x + f.right, e.y + f.bottom};
    }
    if (offsetByOrigin) {
        int ox = 0, oy = 0;
        GetDesignOrigin(&ox, &oy);
        OffsetRect(&r, ox, oy);
    }
    // A type number outside the enum becomes kGadgetNone, which is not drawn and answers the mouse
    // with -1.
    const uint32_t type = (e.type >= 0 && e.type < static_cast<int>(kGadgetTypeCount)) ? static_cast<uint32_t>(e.type) : static_cast<uint32_t>(kGadgetNone);
    Gadget* g = NewGadget(type, r, e.imageSet, nullptr);
    // AutoRepeatMouse calls this pointer as a void (*)(Gadget*), so data must hold such a function
    // or be null.
    if (type == kGadgetAutoRepeat) g->typeData = params->data;
    if (type == kGadgetToggle || type == kGadgetOption || type == kGadgetPressRelease) {
        if (params->on) g->state |= kGadgetOn;
        if (type == kGadgetToggle) g->frame = params->on ? 1 : 0;
    }
    // data2 is the fallback. As Reset keeps it, a data2 set once serves later gadgets that bring
    // no data of their own.
    if (type == kGadgetToggle || type == kGadgetPlainPush || type == kGadgetPush || type == kGadgetOption ||
        type == kGadgetPressRelease)
        SetGadgetLink(g, params->data != nullptr ? params->data : params->data2);
    if (GadgetSet::Put(g, params->set, slot) < 0) {
        params->Reset();
        return false;
    }
    // A gadget created hidden is disabled as well, so ShowGadget without alsoEnable makes it
    // visible but not usable.
    if (params->hidden) g->state |= kGadgetHidden | kGadgetDisabled;
    if (!params->enabled) g->state |= kGadgetDisabled;
    g->shapeTest = params->shapeTest;
    g->label = e.label;
    // Has to come before the trim, which measures from originalRect and then shrinks only rect.
    g->originalRect = g->rect;
    if (type == kGadgetPush) TrimPushButtonRect(g);
    params->Reset();
    return true;
}

void DeleteGadget(Gadget* g) {
    if (g == nullptr) return;
    // Runs before the delete because it reads the gadget to find the parts.
    FreeCompoundParts(g);
    delete g;
}

void Gadget::SetImageSet(Gadget* g, int32_t set) {
    if (g != nullptr) g->imageSet = set;
}
void Gadget::SetFrame(Gadget* g, int32_t frame) {
    // The count comes from the loaded bank; with none loaded it is 0 and each change is refused.
    if (g != nullptr && frame >= 0 && frame < GetGadgetFrameCount(g->imageSet)) g->frame = frame;
}
// A null gadget is neither enabled nor, in IsHidden, hidden.
bool Gadget::IsEnabled(const Gadget* g) { return g != nullptr && !(g->state & kGadgetDisabled); }
bool Gadget::IsHidden(const Gadget* g) { return g != nullptr && (g->state & kGadgetHidden); }
void Gadget::SetRepeatCallback(Gadget* g, void (*fn)(Gadget*)) {
    // Sliders and lists keep a record in typeData, so the type test stops a function pointer from
    // replacing it.
    if (g != nullptr && g->type == kGadgetAutoRepeat) g->typeData = reinterpret_cast<void*>(fn);
}
void Gadget::Capture(Gadget* g) {
    if (g == nullptr) return;
    g->state |= kGadgetCaptured;
    // A zero time lets the first hold event over an auto-repeat button call back at once, provided
    // the clock is past the interval, instead of waiting 200 ms.
    g->repeatTime = 0;
}
namespace {
// The scroll bar's and the pad's own rectangles move with the gadget.
void OffsetCompoundParts(Gadget* g, int dx, int dy) {
    if (g->type == kGadgetScrollBar && g->scrollParts != nullptr) {
        ScrollBarParts* p = g->scrollParts;
        for (Rect* r : {&p->bar, &p->firstArrow, &p->secondArrow, &p->thumb, &p->track}) OffsetRect(r, dx, dy);
    } else if (g->type == kGadgetPad && g->padParts != nullptr) {
        OffsetRect(&g->padParts->pad, dx, dy);
        OffsetRect(&g->padParts->marker, dx, dy);
    }
}
}  // namespace

// Puts the top-left of both rectangles at (x, y), each shifted by its own distance. A drag item's
// current rectangle moves along, while its home stays.
void Gadget::MoveTo(Gadget* g, int x, int y) {
    if (g == nullptr) return;
    const int dx = x - g->rect.left, dy = y - g->rect.top;
    OffsetRect(&g->rect, dx, dy);
    OffsetRect(&g->originalRect, x - g->originalRect.left, y - g->originalRect.top);
    OffsetCompoundParts(g, dx, dy);
    if (g->type == kGadgetDragItem && g->dragParts != nullptr) OffsetRect(&g->dragParts->current, dx, dy);
}

void SetGadgetEnabled(Gadget* g, bool enabled) {
    if (g == nullptr) return;
    if (enabled) g->state &= ~kGadgetDisabled;
    else g->state |= kGadgetDisabled;
}
// DispatchGadgetMouse does not look at the hidden bit, so a gadget hidden without alsoDisable
// still answers events passed to it.
void HideGadget(Gadget* g, bool alsoDisable) {
    if (g != nullptr) g->state |= alsoDisable ? (kGadgetHidden | kGadgetDisabled) : kGadgetHidden;
}
void ShowGadget(Gadget* g, bool alsoEnable) {
    if (g != nullptr) g->state &= ~(alsoEnable ? (kGadgetHidden | kGadgetDisabled) : kGadgetHidden);
}
void SetGadgetOn(Gadget* g, bool on) {
    if (g == nullptr) return;
    // Other types are left alone. Only the bit changes here; a toggle's frame follows at its next
    // draw.
    if (g->type != kGadgetIndicator && g->type != kGadgetToggle && g->type != kGadgetCheck &&
        g->type != kGadgetOption && g->type != kGadgetPressRelease)
        return;
    if (on) g->state |= kGadgetOn;
    else g->state &= ~kGadgetOn;
}
void SetGadgetLink(Gadget* g, void* link) {
    if (g == nullptr) return;
    // The range relies on the enum's order and covers types 10 to 14, toggle to option. A link
    // given to a type outside it, other than a drawer, is dropped.
    if ((g->type >= kGadgetToggle && g->type <= kGadgetOption) || g->type == kGadgetDrawer) g->link = link;
}
uint16_t GetGadgetModifiers(const Gadget* g) { return g != nullptr ? g->modifiers : 0; }
bool SetGadgetLabel(Gadget* g, const char* text) {
    if (g == nullptr) return false;
    // Only the pointer is kept, so the text must outlive the gadget or be replaced before it goes.
    g->label = text;
    return true;
}
// Shifts both rectangles equally, so a trimmed push button keeps its inset. For a drag item the
// home rectangle moves and the current one stays, the reverse of MoveTo.
void MoveGadget(Gadget* g, int dx, int dy) {
    if (g == nullptr) return;
    // Only the low 16 bits count, read as signed: 65535 moves by -1.
    dx = static_cast<int16_t>(dx);
    dy = static_cast<int16_t>(dy);
    OffsetRect(&g->rect, dx, dy);
    OffsetRect(&g->originalRect, dx, dy);
    OffsetCompoundParts(g, dx, dy);
    if (g->type == kGadgetDragItem && g->dragParts != nullptr) OffsetRect(&g->dragParts->home, dx, dy);
}

// --- drawing ---

int PushButtonFrame(const Gadget* g, uint32_t* outLabelColour) {
    // The order sets the precedence: disabled beats pressed, and pressed beats highlighted. The
    // image set must hold normal, pressed, disabled and highlighted as frames 0 to 3.
    if (g->state & kGadgetDisabled) {
        *outLabelColour = kTextColourDisabled;
        return 2;
    }
    if (g->state & kGadgetPressed) {
        *outLabelColour = kTextColourNormal;
        return 1;
    }
    if (g->state & kGadgetHighlighted) {
        *outLabelColour = kTextColourHighlight;
        return 3;
    }
    *outLabelColour = kTextColourNormal;
    return 0;
}

void DrawPushButton(Gadget* g) {
    if (g == nullptr) return;
    uint32_t colour = 0;
    const int frame = PushButtonFrame(g, &colour);
    DrawGadgetImage(g->renderContext, g->imageSet, g->originalRect.left, g->originalRect.top, frame, g->shapeTest != 0);
    if (g->label != nullptr && g->label[0] != '\0') {
        // The height is that of the trimmed rectangle: 27 gives size 10, 28 gives size 12.
        const int size = ((g->state & kGadgetAltLabel) || RectHeight(g->rect) < 28) ? 10 : 12;
        DrawTextInRect(g->label, &g->rect, colour, size, 1, false, 0, nullptr);
    }
}

// Options use four frames for on, from 0, and four for off, from 4. The other types use three and
// three and have no highlighted frame. A disabled option that is off shows 4 + 2 = 6, a pressed
// check that is off 3 + 1 = 4. Unlike in PushButtonFrame, pressed beats disabled.
int ToggleButtonFrame(const Gadget* g, uint32_t* outLabelColour) {
    const bool on = g->state & kGadgetOn;
    const bool pressed = g->state & kGadgetPressed;
    const bool disabled = g->state & kGadgetDisabled;
    if (g->type == kGadgetOption) {
        int frame = on ? 0 : 4;
        *outLabelColour = kTextColourNormal;
        if ((g->state & kGadgetHighlighted) && !pressed && !disabled) {
            *outLabelColour = kTextColourHighlight;
            return frame + 3;
        }
        if (pressed) return frame + 1;
        if (disabled) {
            *outLabelColour = kTextColourDisabled;
            return frame + 2;
        }
        return frame;
    }
    const int frame = on ? 0 : 3;
    *outLabelColour = on ? kTextColourNormal : kTextColourHighlight;
    if (pressed) return frame + 1;
    if (disabled) {
        *outLabelColour = kTextColourDisabled;
        return frame + 2;
    }
    return frame;
}

void DrawToggleButton(Gadget* g) {
    if (g == nullptr) return;
    uint32_t colour = 0;
    const int frame = ToggleButtonFrame(g, &colour);
    DrawGadgetImage(g->renderContext, g->imageSet, g->originalRect.left, g->originalRect.top, frame, g->shapeTest != 0);
    if (g->label != nullptr && g->label[0] != '\0') DrawTextInRect(g->label, &g->rect, colour, 10, 1, false, 0, nullptr);
}

namespace {
void DrawStretched(Gadget* g) {
    // An image set of -1 leaves just the label.
    if (g->imageSet != -1) DrawGadgetImageStretched(g->renderContext, g->imageSet, g->originalRect, g->frame);
    if (g->label != nullptr && g->label[0] != '\0')
        DrawTextInRect(g->label, &g->rect, (g->state & kGadgetDisabled) ? kTextColourDisabled : kTextColourNormal, 10, 1,
                       false, 0, nullptr);
}

void DrawToggle(Gadget* g) {
    // SetGadgetOn changes only the bit, so the frame is brought into line here; the next press
    // flips from this frame.
    g->frame = (g->state & kGadgetOn) ? 1 : 0;
    DrawGadgetImage(g->renderContext, g->imageSet, g->originalRect.left, g->originalRect.top, g->frame,
                    g->shapeTest != 0);
    // The two frames show only on and off, so the disabled look is a fill that must be drawn after
    // the image.
    if (g->state & kGadgetDisabled) {
        const Rect& r = g->originalRect;
        RenderFillRect(r.left, r.top, r.right, r.bottom, 0x80000000u, true);
    }
}
}  // namespace

void DrawGadget(Gadget* g) {
    if (g == nullptr || (g->state & kGadgetHidden)) return;
    switch (g->type) {
        case kGadgetPicture:
        case kGadgetStretched: DrawStretched(g); break;
        case kGadgetAutoRepeat:
        case kGadgetPlainPush:
        case kGadgetPush: DrawPushButton(g); break;
        case kGadgetIndicator:
        case kGadgetCheck:
        case kGadgetOption: DrawToggleButton(g); break;
        case kGadgetScrollBar: DrawScrollBar(g); break;
        case kGadgetPad: DrawDragSource(g); break;
        case kGadgetDragItem: DrawDragItem(g); break;
        case kGadgetSlider: DrawSlider(g); break;
        case kGadgetTextList: DrawTextList(g); break;
        case kGadgetPopupList: DrawPopupListInPlace(g); break;
        case kGadgetItemList: DrawItemList(g); break;
        case kGadgetToggle: DrawToggle(g); break;
        case kGadgetPressRelease: {
            // Frames 0 and 1 are on and off, 2 and 3 the same highlighted, 4 disabled. The
            // highlight is skipped when disabled, as 4 + 2 would leave this range.
            int frame = (g->state & kGadgetDisabled) ? 4 : ((g->state & kGadgetOn) ? 0 : 1);
            if (!(g->state & kGadgetDisabled) && (g->state & kGadgetHighlighted)) frame += 2;
            DrawGadgetImage(g->renderContext, g->imageSet, g->originalRect.left, g->originalRect.top, frame,
                            g->shapeTest != 0);
            break;
        }
        case kGadgetImage16:
        case kGadgetImage17:
            DrawGadgetImage(g->renderContext, g->imageSet, g->originalRect.left, g->originalRect.top, 0,
                            g->shapeTest != 0);
            break;
        case kGadgetDrawer: DrawDrawer(g); break;
        case kGadgetTextHotspot:
        case kGadgetTextImage: DrawGadgetText(g); break;
        default: break;
    }
}

// --- mouse ---

namespace {
bool OnShape(const Gadget* g, int x, int y) { return GadgetShapeContains(x, y, g, 255); }

// A press captures the button, hold events repeat the callback and the release lets go. While
// captured, leaving the button only clears the pressed look and pauses the callback; coming back
// resumes it. An enabled button returns its id for any event with the pointer on it.
int AutoRepeatMouse(Gadget* g, int x, int y, uint16_t m) {
    if (g->state & kGadgetDisabled) {
        // A button disabled during a hold loses its capture, so enabling it does not resume the
        // old press.
        g->state &= ~(kGadgetPressed | kGadgetCaptured);
        PlaySoundEffect(kSoundRefuse);
        return -1;
    }
    if (!(g->state & kGadgetCaptured)) {
        if (m == kMousePress) {
            PlaySoundEffect(kSoundPress);
            Gadget::Capture(g);
            g->state |= kGadgetPressed;
        }
    } else if (m == kMouseRelease) {
        g->state &= ~(kGadgetCaptured | kGadgetPressed);
    } else if (OnShape(g, x, y) && RectContains(g->rect, x, y)) {
        g->state |= kGadgetPressed;
        const uint32_t now = PlatformTicksMs();
        // The unsigned difference stays right when the millisecond clock wraps to zero.
        if (g->typeData != nullptr && now - g->repeatTime > kAutoRepeatIntervalMs) {
            // The callback must not delete the gadget, which is written to right after. The time
            // was read before the call, so time spent inside it counts towards the next interval.
            reinterpret_cast<void (*)(Gadget*)>(g->typeData)(g);
            g->repeatTime = now;
        }
    } else {
        g->state &= ~kGadgetPressed;
    }
    return (RectContains(g->rect, x, y) && OnShape(g, x, y)) ? g->id : -1;
}

// Returns -1 on every path, so DispatchGadgetMouse never reports these buttons by id; a press only
// starts the hold.
int HoldButtonMouse(Gadget* g, int x, int y, uint16_t m, bool mode2) {
    if (!OnShape(g, x, y)) return -1;
    if (g->state & kGadgetDisabled) {
        PlaySoundEffect(kSoundRefuse);
        return -1;
    }
    // The hold plays 'K' at the release; the press itself is silent.
    if (m == kMousePress) {
        if (mode2) BeginGadgetHold2(g, x, y);
        else BeginGadgetHold(g, x, y);
    }
    return -1;
}
}  // namespace

int DispatchGadgetMouse(Gadget* g, int x, int y, uint16_t modifiers) {
    if (g == nullptr) return -1;
    // Stored before any handler runs, so GetGadgetModifiers gives the current event inside a
    // callback. Events are told apart by equality and kMousePress is 0, so a word with any bit
    // set, such as kMouseRightButton, is not a press.
    g->modifiers = modifiers;
    // Lets hold events through only to the types listed. Otherwise a disabled push button would
    // sound the refusal at each hold event, and a toggle would keep returning its id.
    if (modifiers == kMouseHold) {
        switch (g->type) {
            case kGadgetAutoRepeat: case kGadgetScrollBar: case kGadgetPad: case kGadgetDragItem:
            case kGadgetTextList: case kGadgetPopupList: case kGadgetPressRelease: case kGadgetDrawer:
            case kGadgetTextHotspot: break;
            case kGadgetIndicator: return 0;
            default: return -1;
        }
    }
    switch (g->type) {
        case kGadgetPicture:
        case kGadgetTextImage: return OnShape(g, x, y) ? g->id : -1;
        case kGadgetAutoRepeat: return AutoRepeatMouse(g, x, y, modifiers);
        case kGadgetIndicator: return 0;
        case kGadgetScrollBar: return ScrollBarMouse(g, x, y, modifiers);
        case kGadgetPad: return PadMouse(g, x, y, modifiers);
        case kGadgetDragItem: return DragItemMouse(g, x, y, modifiers);
        case kGadgetSlider: return SliderMouse(g, x, y, modifiers);
        case kGadgetTextList:
        case kGadgetPopupList: return ListMouse(g, x, y, modifiers);
        case kGadgetItemList: return ItemListMouse(g, x, y, modifiers);
        case kGadgetToggle:
            if (g->state & kGadgetDisabled) {
                PlaySoundEffect(kSoundRefuse);
                return -1;
            }
            // Only a press flips the toggle, but a release returns the id too. The position is not
            // tested, so the caller must already have picked this gadget.
            if (modifiers == kMousePress) {
                g->frame = g->frame != 1 ? 1 : 0;
                if (g->frame == 1) g->state |= kGadgetOn;
                else g->state &= ~kGadgetOn;
            }
            return g->id;
        case kGadgetPlainPush:
        case kGadgetPush: return HoldButtonMouse(g, x, y, modifiers, false);
        case kGadgetCheck:
        case kGadgetOption: return HoldButtonMouse(g, x, y, modifiers, true);
        case kGadgetPressRelease:
            if (g->state & kGadgetDisabled) {
                PlaySoundEffect(kSoundRefuse);
                return -1;
            }
            // The release ends the capture wherever the pointer is, but the id is returned only
            // inside rect. The on bit is not changed here.
            if ((g->state & kGadgetCaptured) && modifiers == kMouseRelease) {
                g->state &= ~(kGadgetCaptured | kGadgetPressed);
                PlaySoundEffect(kSoundRelease);
            } else if (!(g->state & kGadgetCaptured) && modifiers == kMousePress) {
                PlaySoundEffect(kSoundPress);
                Gadget::Capture(g);
            }
            return RectContains(g->rect, x, y) ? g->id : -1;
        case kGadgetDrawer: return DrawerMouse(g, x, y, modifiers);
        case kGadgetTextHotspot:
            // Tested before the disabled bit, so the release after a refused press does not sound
            // the refusal again.
            if (modifiers != kMousePress) return -1;
            if (g->state & kGadgetDisabled) {
                PlaySoundEffect(kSoundRefuse);
                return -1;
            }
            return g->id;
        default: return -1;
    }
}
