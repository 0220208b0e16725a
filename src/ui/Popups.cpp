/*
 * Keeps one popup box for the front end and the battle in a single state record that opening,
 * drawing and closing share. An open call copies its text into that record, sets the kind and asks
 * for a redraw. DrawPopup later picks the box style from the kind and leaves the drawn rectangle
 * in the record for GetPopupBoxRect. Kind 0 means closed. A popup may replace another without a
 * close between them, so one ClosePopup ends the whole row and gives back the clock saved at its
 * start.
 */
#include "ui/Popups.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/ColourTable.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "core/ResourceLibrary.h"
#include "core/InputState.h"
#include "sound/SoundThread.h"
#include "ui/GadgetBank.h"
#include "ui/LineDrawing.h"
#include "ui/ScreenManager.h"
#include "ui/TextStyles.h"
#include "ui/UiHooks.h"
#include "platform/font.h"

namespace {
struct PopupState {
    int kind = 0;
    char text[kPopupTextSize] = {};
    char caption[kPopupCaptionSize] = {};
    int32_t value = 0;
    // Read for kind 6 only; zero or less becomes 400 in FittedPopupBox.
    int32_t widthLimit = 0;
    SavedBattleClock savedClock;
    bool clockSaved = false;
    Rect box;
    // Fixed on opening for kind 3, which is drawn from it; LayoutTextPopup overwrites it for kinds
    // 6 and 7.
    Rect requested;
    int16_t textSize = 10;
    int16_t lineHeight = 12;
    int16_t captionSize = 12;
};
PopupState gPopup;
// Kept apart from the popup's own text, so closing a popup leaves both briefings ready for the
// next opening.
char gBriefing[2][kPopupTextSize] = {};

// Null copies as an empty text and a long text is cut to size - 1 bytes. The size must be at least
// 1, or size - 1 wraps, and memcpy needs a text that does not overlap the output.
void CopyBounded(char* out, size_t size, const char* text) {
    if (text == nullptr) text = "";
    const size_t n = strnlen(text, size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Joins the entries' texts from `first` into the popup text, cut at the buffer.
void JoinRecord(const PopupRecord& record, int first) {
    size_t used = 0;
    gPopup.text[0] = '\0';
    for (int i = first; i < record.count && record.entries != nullptr; ++i) {
        const char* t = record.entries[i].text;
        if (t == nullptr) continue;
        // The room left, less the terminator: with 4000 bytes used, at most 95 more are taken. The
        // texts are joined without a separator, so any space or line break has to be in the
        // entries.
        const size_t n = strnlen(t, sizeof gPopup.text - 1 - used);
        std::memcpy(gPopup.text + used, t, n);
        used += n;
        gPopup.text[used] = '\0';
        if (used >= sizeof gPopup.text - 1) break;
    }
}

// The clock is saved only by the first popup of a row: a popup opened over
// another would otherwise save the already-stopped clock, and closing would
// leave the battle stopped for good.
void SaveClock() {
    if (gPopup.clockSaved) return;
    gPopup.savedClock = UiBattle().saveClock();
    gPopup.clockSaved = true;
}

void Opened() { UiBattle().redrawViewWhole(); }

bool InBattleMode() { return GetScreenMode() == kScreenModeBattle; }

// A 480 by 344 box in a 1024 by 768 rectangle at the origin gives left 272, top 212, right 752,
// bottom 556.
Rect Centre(const Rect& outer, int w, int h) {
    const int left = outer.left + (RectWidth(outer) - w) / 2;
    const int top = outer.top + (RectHeight(outer) - h) / 2;
    return Rect{left, top, left + w, top + h};
}

Rect ClientRect() {
    GraphicsPort* port = GetScreenPort();
    return port != nullptr ? port->portRect : Rect{0, 0, 1024, 768};
}

bool IsBootCampLesson() {
    UiGameSetupValues setup;
    return UiFrontEnd().readGameSetup(&setup) && setup.gameKind == 4;
}

void DrawMessageBox() {
    const UiBattleHooks& view = UiBattle();
    Rect b;
    // Kind 3 stays where its caller asked. The other kinds are centred over the overview panel
    // while that is shown, else over the battle view.
    if (gPopup.kind == 3) b = gPopup.requested;
    else b = Centre(view.isOverviewPanelShown() ? view.overviewPanelRect() : view.viewRect(), 400, 180);
    gPopup.box = b;
    GraphicsPort* port = GetScreenPort();
    FillSurfaceRectPaletteColor(b, 250, port);
    const bool battle = InBattleMode();
    DrawGadgetImage(port, battle ? 41 : 948, b.left + 4, b.top + 4, 0, true);
    DrawGadgetImage(port, battle ? 40 : 949, b.left + 4, b.bottom - 20, 0, true);
    const uint32_t c249 = GetPaletteColor(249, 255);
    const Rect title{b.left + 4, b.top + 4, b.right - 4, b.top + 28};
    DrawTextShadowed(GetStringRef(30551), &title, c249, 16, 1, false, 0, nullptr);
    const Rect footer{b.left + 4, b.bottom - 19, b.right - 4, b.bottom - 4};
    DrawTextShadowed(GetStringRef(31219), &footer, c249, 12, 1, false, 0, nullptr);
    Rect body{b.left + 9, b.top + 37, b.right - 9, b.bottom - 9};
    uint32_t colour = c249;
    if (gPopup.kind == 3) {
        body = Rect{b.left + 8, b.top + 36, b.right - 8, b.bottom - 8};
        colour = GetPaletteColor(1, 255);
    }
    DrawTextShadowed(gPopup.text, &body, colour, 10, 1, false, 3, nullptr);
    // This does not reach a record popup, which sets its own text size on opening.
    gPopup.textSize = 10;
    gPopup.lineHeight = 12;
}

void DrawRecordBox() {
    const Rect b = Centre(InBattleMode() ? UiBattle().viewRect() : ClientRect(), 480, 344);
    gPopup.box = b;
    FillSurfaceRectPaletteColor(b, 255, GetScreenPort());
    const Rect i{b.left + 4, b.top + 4, b.right - 4, b.bottom - 4};
    const uint32_t c249 = GetPaletteColor(249, 255);
    const Rect title{i.left, i.top, i.right, i.top + 24};
    DrawTextShadowed(GetStringRef(30551), &title, c249, 16, 1, false, 0, nullptr);
    DrawLineColour(i.left + 1, i.top + 25, i.right, i.top + 25, 249, 3, 255);
    const Rect footer{i.left, i.bottom - 15, i.right, i.bottom};
    DrawTextShadowed(GetStringRef(31219), &footer, c249, 12, 1, false, 0, nullptr);
    DrawLineColour(i.left + 1, i.bottom - 17, i.right, i.bottom - 17, 249, 2, 255);
    Rect body{i.left + 5, i.top + 25, i.right - 5, i.bottom - 5};
    // The style's size wins over the record's own; the record's size serves only when the style
    // has none above zero.
    const int styleSize = TextStyleAt(IsBootCampLesson() ? 13 : 6).size;
    const int size = styleSize > 0 ? styleSize : gPopup.textSize;
    if (gPopup.caption[0] != '\0') {
        DrawTextInRect(gPopup.caption, &body, GetPaletteColor(1, 255), gPopup.captionSize, 1, false, 3, nullptr);
        // The text starts one caption line lower: a caption of size 12 moves it down 14 pixels.
        body.top += gPopup.captionSize + 2;
    }
    DrawTextInRect(gPopup.text, &body, GetPaletteColor(1, 255), size, 1, false, 3, nullptr);
}

int MeasureOneLine(const char* text, int size) {
    Rect r{};
    MeasureFontText(&r, text, -1, size, true, kDtSingleLine);
    return RectWidth(r);
}
}  // namespace

int GetOpenPopupKind() { return gPopup.kind; }
bool IsPopupOpen() { return gPopup.kind != 0; }
bool IsPausePopupOpen() { return gPopup.kind == kPausePopupKind; }
// Kinds 3 and 4 leave input running although IsPopupOpen is true for them, so the two tests are
// not interchangeable.
bool PopupBlocksInput() { return gPopup.kind != 0 && gPopup.kind != 3 && gPopup.kind != 4; }
bool IsTextPopupOpen() { return gPopup.kind == 6; }
bool IsBriefingPopupOpen() { return gPopup.kind == 7; }
const char* GetPopupText() { return gPopup.text; }
const char* GetPopupCaption() { return gPopup.caption; }

void OpenPopup(const char* text, int32_t value, int kind) {
    // Refused before any state changes, so a popup already open stays as it was.
    if (kind < 1 || kind > 7) return;
    // Kind 5 leaves the clock running. If it replaces a popup that saved the clock, the saved flag
    // stays set and ClosePopup still restores it.
    if (kind != 5) {
        SaveClock();
        UiBattle().stopClock();
    }
    CopyBounded(gPopup.text, sizeof gPopup.text, text);
    gPopup.caption[0] = '\0';
    gPopup.kind = kind;
    gPopup.textSize = 10;
    gPopup.value = value;
    Opened();
}

void OpenPopup(int kind) { OpenPopup("", 0, kind); }

void OpenTextPopup(const char* text, int32_t widthLimit) {
    SaveClock();
    CopyBounded(gPopup.text, sizeof gPopup.text, text);
    gPopup.kind = 6;
    gPopup.value = 0;
    gPopup.widthLimit = widthLimit;
    Opened();
}

void SetSideBriefing(int side, const char* text) {
    if (side < 0 || side > 1) return;
    CopyBounded(gBriefing[side], sizeof gBriefing[side], text);
}

void OpenBriefingPopup() {
    SaveClock();
    UiGameSetupValues setup;
    // Side 0 is also the answer when no game setup can be read.
    const int side = (UiFrontEnd().readGameSetup(&setup) && setup.side == 1) ? 1 : 0;
    CopyBounded(gPopup.text, sizeof gPopup.text, gBriefing[side]);
    gPopup.kind = 7;
    gPopup.value = 0;
    Opened();
}

void OpenRecordPopup(const PopupRecord& record) {
    SaveClock();
    UiBattle().stopClock();
    CopyBounded(gPopup.caption, sizeof gPopup.caption,
                (record.count > 0 && record.entries != nullptr) ? record.entries[0].text : "");
    // Entry 0 went into the caption, so the body starts at entry 1. Both are copied, and the
    // record need not outlive this call.
    JoinRecord(record, 1);
    gPopup.kind = 4;
    gPopup.textSize = record.textSize;
    gPopup.captionSize = record.captionSize;
    gPopup.value = 0;
    Opened();
}

// Uses only the left and top of the rectangle; the size is fixed at 400 by 180 and written back to
// the caller. A corner at (100, 50) gives (100, 50, 500, 230), and a null rectangle places the box
// at the origin. All entries, the first included, go into the body.
Rect OpenPopupAtRect(const PopupRecord& record, Rect* rect) {
    SaveClock();
    UiBattle().stopClock();
    gPopup.caption[0] = '\0';
    JoinRecord(record, 0);
    gPopup.textSize = record.textSize;
    const int left = rect != nullptr ? rect->left : 0, top = rect != nullptr ? rect->top : 0;
    gPopup.requested = Rect{left, top, left + 400, top + 180};
    if (rect != nullptr) *rect = gPopup.requested;
    gPopup.kind = 3;
    gPopup.value = 0;
    Opened();
    return gPopup.requested;
}

void ClosePopup() {
    if (gPopup.kind == 0) return;
    // Restored whenever a popup of the row saved it, also when a kind-5
    // popup replaced that one.
    if (gPopup.clockSaved) UiBattle().restoreClock(gPopup.savedClock);
    // Cleared so that the next row of popups saves the clock afresh.
    gPopup.clockSaved = false;
    ResumeSound();
    gPopup.kind = 0;
    gPopup.text[0] = '\0';
    Opened();
}

void DismissPopupOnClick(const InputEvent* event) {
    if (event == nullptr || event->kind != kInputButtonDown) return;
    // Must be worked out before ClosePopup, which sets the kind to 0.
    const bool peerNotReady = gPopup.kind == 1 && UiNetwork().peerNotReady();
    ClosePopup();
    if (peerNotReady) UiNetwork().showPeerWaitBanner();
    UiNetwork().setPauseCode(254, 0);
}

constexpr int kPopupFrameEdge = 7;

// A text no wider than the limit gets three lines of height. A wider one gets the limit's width
// and textWidth / limit + 4 lines, the extra lines covering the dropped remainder and uneven word
// breaks. Width 900, size 10 and limit 400 give 6 lines of 12, so a box of 406 by 78.
Rect FittedPopupBox(int textWidth, int textSize, int widthLimit, const Rect& client) {
    const int line = textSize + 2;
    const int limit = widthLimit > 0 ? widthLimit : 400;
    int w, h;
    if (textWidth > limit) {
        w = limit + 6;
        h = line * (textWidth / limit + 4) + 6;
    } else {
        w = textWidth + 6;
        h = 3 * line + 6;
    }
    return Centre(client, w, h);
}

// Draws as well as lays out. The text is measured again on each call, so the box follows the
// current text and port size.
Rect LayoutTextPopup() {
    const int limit = gPopup.kind == 7 ? 400 : gPopup.widthLimit;
    // The fitted box holds the text with 3 pixels to spare on each side; the
    // tiled frame's 7-pixel edges go around it, so the words never run over
    // the frame or out of the box.
    const Rect fitted = FittedPopupBox(MeasureOneLine(gPopup.text, 10), 10, limit, ClientRect());
    const Rect box{fitted.left - kPopupFrameEdge, fitted.top - kPopupFrameEdge, fitted.right + kPopupFrameEdge,
                   fitted.bottom + kPopupFrameEdge};
    gPopup.requested = box;
    gPopup.box = box;
    DrawTiledPopupFrame(box, gPopup.text);
    return box;
}

// Closing does not clear this box, so it is meaningful only while a popup is open and has been
// drawn.
Rect GetPopupBoxRect() { return gPopup.box; }

void DrawTiledPopupFrame(const Rect& b, const char* text) {
    GraphicsPort* port = GetScreenPort();
    const Rect tile = GetGadgetFrameRect(126, nullptr, 0);
    const int tw = RectWidth(tile), th = RectHeight(tile);
    // An empty tile would never advance the loops, so the filling is skipped.
    if (tw > 0 && th > 0) {
        for (int y = b.top; y < b.bottom; y += th)
            for (int x = b.left; x < b.right; x += tw) {
                // The last column and row are cut to the box: 420 pixels filled with 64-pixel
                // tiles end in a part 36 wide.
                const Rect part{0, 0, std::min(tw, b.right - x), std::min(th, b.bottom - y)};
                DrawGadgetImagePart(port, 126, part, x, y, 0, true);
            }
    }
    auto edge = [&](int set, bool horizontal, int fixed) {
        const Rect f = GetGadgetFrameRect(set, nullptr, 0);
        const int step = horizontal ? RectWidth(f) : RectHeight(f);
        if (step <= 0) return;
        const int from = horizontal ? b.left : b.top, to = horizontal ? b.right : b.bottom;
        for (int p = from; p < to; p += step) {
            const int n = std::min(step, to - p);
            // The frame's right and bottom serve as its width and height here, so the image's
            // rectangle has to start at 0, 0.
            const Rect part = horizontal ? Rect{0, 0, n, f.bottom} : Rect{0, 0, f.right, n};
            DrawGadgetImagePart(port, set, part, horizontal ? p : fixed, horizontal ? fixed : p, 0, true);
        }
    };
    edge(132, true, b.top);
    edge(127, true, b.bottom - kPopupFrameEdge);
    edge(128, false, b.left);
    edge(131, false, b.right - kPopupFrameEdge);
    // The corners come last because the edges run the full length of each side and would cover
    // them.
    DrawGadgetImage(port, 133, b.left, b.top, 0, true);
    DrawGadgetImage(port, 134, b.right - kPopupFrameEdge, b.top, 0, true);
    DrawGadgetImage(port, 129, b.left, b.bottom - kPopupFrameEdge, 0, true);
    DrawGadgetImage(port, 130, b.right - kPopupFrameEdge, b.bottom - kPopupFrameEdge, 0, true);
    // The words' box lies 3 pixels inside the frame's edges; its right side
    // takes one pixel more for the text's shadow.
    const int inset = kPopupFrameEdge + 3;
    const Rect inner{b.left + inset, b.top + inset, b.right - inset + 1, b.bottom - inset};
    DrawTextShadowed(text, &inner, GetPaletteColor(249, 255), 10, 1, false, 3, nullptr);
}

void DrawPopup() {
    if (gPopup.kind == 0) return;
    // The popup is only hidden here; it stays open and keeps its hold on input and clock.
    if (UiBattle().isOverviewPanelShown() && IsBootCampLesson()) return;
    switch (gPopup.kind) {
        case 1: case 2: case 3: case 5: DrawMessageBox(); break;
        case 4: DrawRecordBox(); break;
        case 6: case 7: LayoutTextPopup(); break;
        default: break;
    }
}
