/*
 * Draws interface text, turning small numeric codes into format flags, colours and sizes. For a
 * gadget, the style code is resolved against its state and height, then the label is laid down in
 * layers: a deep shadow for some styles, a one-pixel shadow and the text itself. Each layer passes
 * through DrawTextInRect, which may shorten the text or enlarge the rectangle before the font code
 * draws it.
 */
#include "ui/TextStyles.h"

#include <cstring>

#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/Drawing.h"
#include "ui/Gadget.h"
#include "platform/font.h"

// Codes 4 and 9 give equal flags; they differ in DrawTextInRect, which shortens only code 4 text
// with an ellipsis.
unsigned AlignmentFlags(int alignment) {
    switch (alignment) {
        case 1: return kDtLeft | kDtVCenter;
        case 2: return kDtRight | kDtVCenter;
        case 3: return kDtWordBreak;
        case 4: return kDtSingleLine | kDtVCenter;
        case 5: return kDtWordBreak | kDtVCenter | kDtCenter;
        case 6: return kDtBottom | kDtCenter;
        case 7: return kDtCenter;
        case 8: return kDtWordBreak | kDtVCenter;
        case 9: return kDtSingleLine | kDtVCenter;
        default: return kDtCenter | kDtVCenter;
    }
}

namespace {
// A failed measurement counts as width 0, so the fitting code takes that prefix as one that fits.
int MeasureWidth(const char* text, int count, int size, bool bold) {
    Rect r{};
    if (!MeasureFontText(&r, text, count, size, bold, 0)) return 0;
    return RectWidth(r);
}
}  // namespace

bool DrawTextInRect(const char* text, const Rect* rect, uint32_t colour, int size, int weight, bool vertical,
                    int alignment, const TextOffset* offset) {
    if (text == nullptr || rect == nullptr) return false;
    const bool bold = weight != 0;
    Rect r = *rect;
    unsigned flags = AlignmentFlags(alignment);
    const char* drawn = text;
    char fitted[1024];
    // Vertical text gets a box built from its measured size about the rectangle's centre. The
    // requested alignment gives way to code 0, and neither the ellipsis nor the line growth below
    // applies.
    if (vertical) {
        Rect m{};
        MeasureFontText(&m, text, -1, size, bold, 0);
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const int w = RectWidth(m);
        r = Rect{cx - w, m.top + (cy - w / 2), cx, m.bottom + (cy - w / 2)};
        flags = AlignmentFlags(0);
    } else if (alignment == 4) {
        // The cap of 1023 characters leaves room for the terminator in the buffer, so longer text
        // is cut even where the rectangle is wide enough.
        const int length = static_cast<int>(strnlen(text, sizeof fitted - 1));
        FitTextWithEllipsis(text, length, RectWidth(r), size,
                            [&](int n) { return MeasureWidth(text, n, size, bold); }, fitted, sizeof fitted);
        drawn = fitted;
    }
    if (!vertical && (flags & kDtWordBreak) == 0) {
        // One line in a rectangle lower than the font's line: the rectangle
        // grows round the line where the alignment places it (and 2 pixels
        // more, for glyphs that reach past the font's line), so the clip
        // keeps its ascenders and descenders whole.
        constexpr int kOvershoot = 2;
        const int line = FontLineHeight(GetPointSizeFont(size, bold));
        const int height = RectHeight(r);
        if (line > height) {
            if (flags & kDtVCenter) {
                // For a 16-pixel line in a rectangle from 100 to 110, the top becomes 100 - 3 - 2
                // = 95 and the bottom 95 + 16 + 4 = 115, so the centre stays at 105.
                r.top += (height - line) / 2 - kOvershoot;
                r.bottom = r.top + line + 2 * kOvershoot;
            } else if (flags & kDtBottom) {
                // The bottom edge stays put because the text is anchored to it; the top-aligned
                // case below keeps its top edge for the same reason.
                r.top = r.bottom - line - kOvershoot;
            } else {
                r.bottom = r.top + line + kOvershoot;
            }
        }
    }
    if (offset != nullptr) {
        r.left += offset->dx;
        r.right += offset->dx;
        r.top += offset->dy;
        r.bottom += offset->dy;
    }
    return DrawFontText(r, colour, drawn, -1, size, bold, nullptr, vertical, flags);
}

bool DrawTextShadowed(const char* text, const Rect* rect, uint32_t colour, int size, int weight, bool vertical,
                      int alignment, const TextOffset* offset) {
    if (text == nullptr || rect == nullptr) return false;
    Rect shadow = *rect;
    shadow.left += 1;
    shadow.right += 1;
    shadow.top += 1;
    shadow.bottom += 1;
    // The shadow goes first so that the text covers it. Its result is dropped: the caller learns
    // only how the text's own draw went.
    DrawTextInRect(text, &shadow, kTextColourShadow, size, weight, vertical, alignment, offset);
    return DrawTextInRect(text, rect, colour, size, weight, vertical, alignment, offset);
}

GadgetTextStyle TextStyleForCode(int code) {
    const uint32_t D = kTextColourDefault, N = kTextColourNormal, H = kTextColourHeadline, Y = kTextColourHighlight;
    // These codes give sizes 8 to 18, centred in the default colour; code 20, for example, gives
    // size 15.
    if (code >= 13 && code <= 23) return {D, code - 5, 0, false};
    switch (code) {
        case 1: return {N, 10, 0, false};
        case 2: return {H, 17, 0, true};
        case 3: return {N, 9, 0, true};
        case 4: return {D, 0, 1, false};
        case 5: return {N, 10, 1, false};
        case 6: return {H, 17, 1, true};
        case 7: return {D, 0, 2, false};
        case 8: return {N, 10, 2, false};
        case 9: return {H, 17, 2, true};
        case 10: return {D, 18, 0, false};
        case 11: return {D, 10, 3, false};
        case 12: return {D, 10, 5, false};
        case 24: return {D, 8, 1, false};
        case 25: return {D, 10, 1, false};
        case 26: return {D, 13, 1, false};
        case 27: return {Y, 10, 1, false};
        // Colour 0 is only a filler here: the last value is a palette index, which takes its place
        // in ResolveGadgetTextStyle.
        case 28: return {Y, 10, 0, false};
        case 29: return {Y, 10, 2, false};
        case 30: return {0, 10, 0, false, 24};
        case 31: return {0, 10, 0, false, 88};
        case 32: return {D, 8, 1, false};
        case 33: return {D, 8, 0, false};
        case 34: return {D, 8, 2, false};
        case 35: return {N, 13, 1, true};
        case 36: return {D, 10, 8, false};
        default: return {D, 10, 0, false};
    }
}

void ResolveGadgetTextStyle(const Gadget& g, uint32_t* outColour, int* outSize, int* outAlignment, bool* outDeep) {
    const GadgetTextStyle style = TextStyleForCode(g.imageSet);
    uint32_t colour = style.paletteColour >= 0 ? GetPaletteColor(static_cast<uint8_t>(style.paletteColour), 255)
                                               : style.colour;
    int size = style.size;
    if (size == 0) {
        const int h = RectHeight(g.rect);
        // A gadget 7 pixels high gets size 7, one 30 pixels high gets 10.
        size = h < 10 ? h : 10;
    }
    // Disabled is tested first, so it wins over highlighted; either one replaces the style's
    // colour, palette colours included.
    if (g.state & kGadgetDisabled) colour = kTextColourDisabled;
    else if (g.state & kGadgetHighlighted) colour = kTextColourHighlight;
    *outColour = colour;
    *outSize = size;
    *outAlignment = style.alignment;
    *outDeep = style.deepShadow && size > 10;
}

void DrawGadgetText(Gadget* g) {
    if (g == nullptr || g->label == nullptr || g->label[0] == '\0') return;
    uint32_t colour = 0;
    int size = 0, alignment = 0;
    bool deep = false;
    ResolveGadgetTextStyle(*g, &colour, &size, &alignment, &deep);
    // Code 3 asks for a deep shadow at size 9, but only sizes above 10 keep it, so its label gets
    // the one-pixel shadow alone.
    if (deep) {
        Rect r = g->rect;
        r.left += 3;
        r.right += 3;
        r.top += 3;
        r.bottom += 3;
        DrawTextInRect(g->label, &r, kTextColourShadow, size, 1, false, alignment, nullptr);
    }
    DrawTextShadowed(g->label, &g->rect, colour, size, 1, false, alignment, nullptr);
}
