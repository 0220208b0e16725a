// The dialogs' look: a dark frame with the title and bottom strips of the
// gadget bank that is loaded, push buttons, check boxes and radio buttons from
// the bank, and texts in the look's colours. Without a bank (a notice before
// the screens bank is loaded) and for the system-look template 274 the same
// layout is drawn with plain fills and lines in the look's colours.
#include <algorithm>
#include <string>

#include "gfx/Drawing.h"
#include "platform/font.h"
#include "platform/render.h"
#include "ui/GadgetBank.h"
#include "ui/ModalDialog.h"
#include "ui/ScreenManager.h"

namespace {
constexpr int kSoundOffNoticeTemplate = 274;
constexpr uint32_t kGreyBrush = 0xFF808080u;      // the system grey brush
constexpr uint32_t kDarkGreyBrush = 0xFF404040u;  // the system dark grey brush
// Height of a group box's caption band. The outline starts at half of it, 9 pixels down, so the
// frame's top line runs behind the middle of the caption.
constexpr int kGroupBand = 18;
// The thumb's travel is the slider's width less this, and the channel is inset by half of it at
// each end, so the thumb's centre runs exactly from one end of the channel to the other.
constexpr int kThumbWidth = 10;

// The pieces of the look in the loaded bank: the battle bank's numbers first,
// the screens bank's second.
struct LookSets {
    // Picture set numbers within the bank. In both banks the group caption shares the title
    // strip's set.
    int title, bottom, check, radio, button, group;
};
// A bank number other than 1, and also no bank at all, gets the second row of numbers. Nothing may
// be drawn from them before HasPiece has confirmed that the set exists.
LookSets SetsOfLoadedBank() {
    if (GetLoadedGadgetBank() == 1) return LookSets{41, 40, 92, 93, 91, 41};
    return LookSets{948, 949, 14, 950, 7, 948};
}

// A bank picture the look can use: loaded, with at least `frames` frames.
bool HasPiece(int set, int frames) { return IsGadgetBankLoaded() && GetGadgetFrameCount(set) >= frames; }

// Starts from an empty rectangle. Callers read right and bottom as the picture's width and height,
// and DrawStrip gives up when the width is not above 0.
Rect FrameSize(int set, int frame) {
    Rect r{};
    GetGadgetFrameRect(set, &r, frame);
    return r;
}

void Fill(const Rect& r, uint32_t colour) { RenderFillRect(r.left, r.top, r.right, r.bottom, colour, false); }

// The four lines lie inside the rectangle, one pixel thick, because right and bottom are
// exclusive. An outline drawn after a fill of the same rectangle therefore covers the fill's edge
// pixels.
void Outline(const Rect& r, uint32_t colour) {
    RenderFillRect(r.left, r.top, r.right, r.top + 1, colour, false);
    RenderFillRect(r.left, r.bottom - 1, r.right, r.bottom, colour, false);
    RenderFillRect(r.left, r.top, r.left + 1, r.bottom, colour, false);
    RenderFillRect(r.right - 1, r.top, r.right, r.bottom, colour, false);
}

// The no-prefix flag is added to whatever the caller passes, so an ampersand in a text is drawn as
// a character and does not underline the next one.
void Text(const Rect& r, uint32_t colour, const std::string& text, bool bold, unsigned format) {
    if (text.empty()) return;
    DrawFontText(r, colour, text.c_str(), -1, kDlgTextPoints, bold, nullptr, false, format | kDtNoPrefix);
}

// Width of the text on one line in the normal weight; the bold title would measure differently.
// The large box leaves room for long texts. A failed measurement gives 0, which the callers take
// as a text that fits.
int TextWidth(const std::string& text) {
    Rect r{0, 0, 4096, 4096};
    if (!MeasureFontText(&r, text.c_str(), -1, kDlgTextPoints, false, kDtSingleLine | kDtNoPrefix)) return 0;
    return RectWidth(r);
}

// A strip picture along an edge: at the band's height, once and a second time
// right after the first when it is narrower than the dialog.
void DrawStrip(int set, const Rect& band) {
    const Rect f = FrameSize(set, 0);
    if (f.right <= 0) return;
    // The copies may overhang the band, so the clip cuts them. With a picture 400 wide and a band
    // 600 wide, the first copy covers 0 to 400 and the second 400 to 800, of which 400 to 600
    // shows. Past two picture widths the band keeps the background colour.
    RenderSetClip(band.left, band.top, band.right, band.bottom);
    DrawGadgetImageStretched(nullptr, set, Rect{band.left, band.top, band.left + f.right, band.bottom}, 0);
    if (f.right < RectWidth(band)) {
        DrawGadgetImageStretched(nullptr, set, Rect{band.left + f.right, band.top, band.left + 2 * f.right, band.bottom},
                                 0);
    }
    RenderClearClip();
}

// Control rectangles are relative to the dialog's top left corner, so they have to pass through
// here before anything is drawn.
Rect Offset(const Rect& r, const Rect& frame) {
    return Rect{frame.left + r.left, frame.top + r.top, frame.left + r.right, frame.top + r.bottom};
}

uint32_t LabelColour(const DialogControl& c, bool focused) {
    if (!c.enabled) return kDlgDisabledColour;
    return focused ? kDlgFocusColour : kDlgTitleColour;
}

void DrawStatic(const DialogControl& c, const Rect& r) {
    const uint32_t colour = c.enabled ? kDlgStaticColour : kDlgDisabledColour;
    unsigned format = kDtWordBreak;
    // Right alignment wins over centring. Centring applies only when the text fits on one line; a
    // text measuring 260 in a box 200 wide wraps and stays left-aligned.
    if (c.style & kDlgStyleRight) format |= kDtRight;
    else if ((c.style & kDlgStyleCentred) && TextWidth(c.text) <= RectWidth(r)) format |= kDtCenter;
    Text(r, colour, c.text, false, format);
}

void DrawGroup(const DialogControl& c, const Rect& r, const LookSets& sets, bool plain) {
    // The outline goes first, so that the caption band then hides the part of its top line behind
    // the text. The interior is not filled and keeps what is already there.
    Outline(Rect{r.left, r.top + kGroupBand / 2, r.right, r.bottom}, c.enabled ? kDlgStaticColour : kDlgDisabledColour);
    const Rect band{r.left, r.top, r.right, r.top + kGroupBand};
    if (!plain && HasPiece(sets.group, 1)) {
        RenderSetClip(band.left, band.top, band.right, band.bottom);
        DrawGadgetImageStretched(nullptr, sets.group, band, 0);
        RenderClearClip();
    } else {
        // The plain band is inset by 8 pixels at both sides, which leaves a short piece of the top
        // line visible at each corner.
        Fill(Rect{band.left + 8, band.top, band.right - 8, band.bottom}, kDlgBackColour);
    }
    Text(band, c.enabled ? kDlgTitleColour : kDlgDisabledColour, c.text, false, kDtCenter | kDtVCenter | kDtSingleLine);
}

void DrawButton(const ModalDialog& d, const DialogControl& c, const Rect& r, const LookSets& sets, bool plain) {
    const bool focused = d.FocusId() == c.id;
    const bool pressed = d.PressedId() == c.id;
    // Disabled beats pressed and pressed beats focused: a focused button that is held down shows
    // frame 1, not 3. Frame numbers run up to 3, hence the test for four frames below.
    const int frame = !c.enabled ? 2 : pressed ? 1 : focused ? 3 : 0;
    if (!plain && HasPiece(sets.button, 4)) {
        DrawGadgetImageStretched(nullptr, sets.button, r, frame);
    } else {
        Fill(r, kDlgBackColour);
        Outline(r, LabelColour(c, focused));
        if (pressed) Outline(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kDlgStaticColour);
    }
    Text(r, LabelColour(c, focused), c.text, false, kDtCenter | kDtVCenter | kDtSingleLine);
}

void DrawCheckOrRadio(const ModalDialog& d, const DialogControl& c, const Rect& r, const LookSets& sets, bool plain) {
    const bool focused = d.FocusId() == c.id;
    const int set = c.kind == DialogControlKind::kRadio ? sets.radio : sets.check;
    int pictureWidth = 14;
    if (!plain && HasPiece(set, 2)) {
        // The control's state is used directly as the frame number, 0 for clear and 1 for set,
        // which is why two frames are required.
        const Rect f = FrameSize(set, c.state);
        pictureWidth = f.right;
        DrawGadgetImage(nullptr, set, r.left, r.top + (RectHeight(r) - f.bottom) / 2, c.state, true);
    } else {
        // The fallback box is 14 pixels square and centred in height: in a row 20 high it runs
        // from 3 to 17. The label then starts at 14 + 6 = 20 pixels from the left.
        const Rect box{r.left, r.top + (RectHeight(r) - 14) / 2, r.left + 14, r.top + (RectHeight(r) - 14) / 2 + 14};
        Fill(box, kDlgBackColour);
        Outline(box, c.enabled ? kDlgStaticColour : kDlgDisabledColour);
        if (c.state) {
            // Both kinds get a square box here and differ only in the mark: 6 by 6 pixels for a
            // radio button, 8 by 8 for a check box.
            const int inset = c.kind == DialogControlKind::kRadio ? 4 : 3;
            Fill(Rect{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset}, kDlgFocusColour);
        }
    }
    const Rect label{r.left + pictureWidth + 6, r.top, r.right, r.bottom};
    Text(label, LabelColour(c, focused), c.text, false, kDtVCenter | kDtSingleLine);
}

// The part of a single-line text that fits, its end kept (the caret's side).
std::string VisibleTail(const std::string& text, int width) {
    if (TextWidth(text) <= width) return text;
    // Binary search for the smallest start whose remainder fits, relying on the width shrinking as
    // characters are dropped from the front. If three of "abcdef" fit, the start goes 3 (fits), 1
    // and 2 (too wide), and "def" is returned. When not even the last character fits, the result
    // is empty.
    size_t lo = 0, hi = text.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (TextWidth(text.substr(mid)) <= width) hi = mid;
        else lo = mid + 1;
    }
    return text.substr(lo);
}

void DrawEdit(const ModalDialog& d, const DialogControl& c, const Rect& r) {
    const bool focused = d.FocusId() == c.id;
    Fill(r, 0xFF10100Du);
    Outline(r, focused ? kDlgFocusColour : c.enabled ? kDlgStaticColour : kDlgDisabledColour);
    // A password never shows its characters.
    const std::string shown = (c.style & kDlgStylePassword) ? std::string(c.text.size(), '*') : c.text;
    const Rect inner{r.left + 4, r.top + 2, r.right - 4, r.bottom - 2};
    // A field more than 36 pixels high counts as multi-line. Its text is wrapped from the top,
    // without the tail cut and without a caret.
    const bool multiLine = RectHeight(r) > 2 * 18;
    uint32_t colour = c.enabled ? kDlgTitleColour : kDlgDisabledColour;
    // A selected text: dark on a band of the static colour behind its lines.
    const bool selected = focused && c.selectedAll && !shown.empty();
    if (multiLine) {
        if (selected) {
            Rect lines = inner;
            // The measurement shrinks the rectangle to the wrapped text, and the minimums keep the
            // band inside the field when the text is larger than it.
            if (MeasureFontText(&lines, shown.c_str(), -1, kDlgTextPoints, false, kDtWordBreak | kDtNoPrefix))
                Fill(Rect{inner.left, inner.top, std::min(inner.right, lines.right), std::min(inner.bottom, lines.bottom)},
                     kDlgStaticColour);
            colour = kDlgBackColour;
        }
        Text(inner, colour, shown, false, kDtWordBreak);
        return;
    }
    // The 3 pixels held back make room for the caret, which stands one pixel after the text and is
    // one pixel wide. The caret marks the end of the text, so the tail has to be the part shown.
    const std::string tail = VisibleTail(shown, RectWidth(inner) - 3);
    if (selected) {
        Fill(Rect{inner.left, inner.top + 2, inner.left + TextWidth(tail) + 1, inner.bottom - 2}, kDlgStaticColour);
        colour = kDlgBackColour;
    }
    Text(inner, colour, tail, false, kDtVCenter | kDtSingleLine);
    if (focused && !selected) {
        const int x = inner.left + TextWidth(tail) + 1;
        RenderFillRect(x, inner.top + 2, x + 1, inner.bottom - 2, kDlgFocusColour, false);
    }
}

void DrawCombo(const ModalDialog& d, const DialogControl& c, const Rect& r) {
    const bool focused = d.FocusId() == c.id;
    Fill(r, 0xFF10100Du);
    Outline(r, focused ? kDlgFocusColour : c.enabled ? kDlgStaticColour : kDlgDisabledColour);
    // The arrow's area is a square as wide as the box is high, and the item's text ends with an
    // ellipsis before it.
    const int arrow = RectHeight(r);
    const std::string item = d.ComboItem(c.id, c.selection);
    Text(Rect{r.left + 4, r.top, r.right - arrow, r.bottom}, c.enabled ? kDlgTitleColour : kDlgDisabledColour, item,
         false, kDtVCenter | kDtSingleLine | kDtEndEllipsis);
    // A small downward triangle.
    const int cx = r.right - arrow / 2, cy = r.top + RectHeight(r) / 2 - 2;
    // Five one-pixel rows, each two pixels narrower than the last: widths 9, 7, 5, 3 and 1.
    for (int i = 0; i < 5; ++i) {
        RenderFillRect(cx - 4 + i, cy + i, cx + 5 - i, cy + i + 1, c.enabled ? kDlgTitleColour : kDlgDisabledColour,
                       false);
    }
}

void DrawComboList(const ModalDialog& d, const DialogControl& c, const Rect& r) {
    const int n = static_cast<int>(c.items.size());
    const int rows = std::min(n, 12);
    if (rows == 0) return;
    // Puts the selection near the middle, then holds the window within the list. With 30 items and
    // 12 rows, selection 10 starts at 4, while selection 29 would start at 23 and is pulled back
    // to 18. A selection of -1 starts at 0.
    const int first = std::clamp(c.selection - rows / 2, 0, std::max(0, n - rows));
    // The list hangs from the lower edge of the box and is not clipped to the dialog's frame.
    const Rect list{r.left, r.bottom, r.right, r.bottom + rows * kComboRowHeight};
    Fill(list, kDlgBackColour);
    for (int i = 0; i < rows; ++i) {
        const int item = first + i;
        const Rect row{list.left + 1, list.top + i * kComboRowHeight, list.right - 1,
                       list.top + (i + 1) * kComboRowHeight};
        const bool selected = item == c.selection;
        if (selected) Fill(row, kDlgStaticColour);
        Text(Rect{row.left + 3, row.top, row.right - 3, row.bottom}, selected ? kDlgBackColour : kDlgTitleColour,
             d.ComboItem(c.id, item), false, kDtVCenter | kDtSingleLine | kDtEndEllipsis);
    }
    // Drawn last because the first and last rows reach the list's top and bottom edges, where a
    // selected row's fill would cover the outline.
    Outline(list, kDlgFocusColour);
}

void DrawSlider(const DialogControl& c, const Rect& r, bool plain) {
    const int cy = r.top + RectHeight(r) / 2;
    const Rect channel{r.left + kThumbWidth / 2, cy - 2, r.right - kThumbWidth / 2, cy + 2};
    Fill(channel, kGreyBrush);
    Outline(channel, kDarkGreyBrush);
    const int span = std::max(1, RectWidth(r) - kThumbWidth);
    // At least 1, so a slider whose minimum equals its maximum does not divide by zero.
    const int range = std::max(1, c.sliderMax - c.sliderMin);
    // The product is taken in 64 bits so that a large range cannot overflow it. For a slider 210
    // wide with range 0 to 50, the travel is 200 and position 25 puts the thumb at 100.
    const int x = r.left + static_cast<int>(static_cast<int64_t>(c.sliderPos - c.sliderMin) * span / range);
    const Rect thumb{x, r.top + 2, x + kThumbWidth, r.bottom - 2};
    // The thumb takes the battle bank's strip in a battle, the screens bank's elsewhere.
    const int set = GetScreenMode() == kScreenModeBattle ? 41 : 948;
    if (!plain && HasPiece(set, 1)) {
        DrawGadgetImageStretched(nullptr, set, thumb, 0);
    } else {
        Fill(thumb, c.enabled ? kDlgStaticColour : kDlgDisabledColour);
    }
    Outline(thumb, kDarkGreyBrush);
}

void DrawPictureArea(const DialogControl& c, const Rect& r) {
    Fill(r, kDlgBackColour);
    if (c.picture == nullptr) return;
    // The picture is shown at its own size from row pictureTop down. In an area 120 high, a
    // picture of 300 rows scrolled to 250 has 50 rows left, and the rest of the area keeps the
    // background. At the picture's full height nothing is left and the function returns.
    const int top = std::clamp(c.pictureTop, 0, c.picture->height);
    const int h = std::min(RectHeight(r), c.picture->height - top);
    const int w = std::min(RectWidth(r), c.picture->width);
    if (h <= 0 || w <= 0) return;
    const float l = static_cast<float>(r.left), t = static_cast<float>(r.top);
    const float xy[8] = {l, t, l + w, t, l + w, t + h, l, t + h};
    const float u0 = 0, v0 = static_cast<float>(top), u1 = static_cast<float>(w), v1 = static_cast<float>(top + h);
    // Texture coordinates are in picture pixels, not fractions, and follow the same corner order
    // as xy: top left, top right, bottom right, bottom left.
    const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    RenderDrawQuad(c.picture, xy, uv, 0xFFFFFFFFu, false);
}
}  // namespace

bool UsesPlainLook(int templateId) { return templateId == kSoundOffNoticeTemplate || !IsGadgetBankLoaded(); }

// Paints from back to front: background, strips or plain lines, title, then the controls in their
// stored order, so a later control covers an earlier one where they overlap.
void DrawModalDialog(const ModalDialog& d) {
    const Rect& f = d.Frame();
    const bool plain = UsesPlainLook(d.TemplateId());
    const LookSets sets = SetsOfLoadedBank();
    // A clip left by earlier drawing would cut the dialog. The helpers that set their own clip
    // clear it again afterwards.
    RenderClearClip();
    Fill(f, kDlgBackColour);
    const Rect title{f.left, f.top, f.right, f.top + kDialogTitleHeight};
    const Rect bottom{f.left, f.bottom - kDialogBottomHeight, f.right, f.bottom};
    // Both strips must be present, otherwise neither is used and the plain outline takes their
    // place.
    if (!plain && HasPiece(sets.title, 1) && HasPiece(sets.bottom, 1)) {
        DrawStrip(sets.title, title);
        DrawStrip(sets.bottom, bottom);
    } else {
        Outline(f, kDlgStaticColour);
        RenderFillRect(f.left, title.bottom - 1, f.right, title.bottom, kDlgStaticColour, false);
    }
    Text(title, kDlgTitleColour, d.Title(), true, kDtCenter | kDtVCenter | kDtSingleLine);

    const DialogControl* open = nullptr;
    for (const DialogControl& c : d.Controls()) {
        // A hidden control is skipped before its kind is looked at, so a hidden combo does not
        // show its open list either.
        if (!c.shown) continue;
        const Rect r = Offset(c.rect, f);
        switch (c.kind) {
            case DialogControlKind::kStatic: DrawStatic(c, r); break;
            case DialogControlKind::kGroup: DrawGroup(c, r, sets, plain); break;
            case DialogControlKind::kButton: DrawButton(d, c, r, sets, plain); break;
            case DialogControlKind::kCheck:
            case DialogControlKind::kRadio: DrawCheckOrRadio(d, c, r, sets, plain); break;
            case DialogControlKind::kEdit: DrawEdit(d, c, r); break;
            case DialogControlKind::kCombo:
                DrawCombo(d, c, r);
                // Only remembered here; drawing the list at once would let controls later in the
                // loop paint over it.
                if (d.OpenComboId() == c.id) open = &c;
                break;
            case DialogControlKind::kSlider: DrawSlider(c, r, plain); break;
            case DialogControlKind::kPicture: DrawPictureArea(c, r); break;
        }
    }
    // An open list lies over everything below it.
    if (open != nullptr) DrawComboList(d, *open, Offset(open->rect, f));
}
