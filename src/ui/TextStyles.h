#pragma once
// Interface text: text placed in a rectangle by an alignment code, with a
// one-pixel shadow, and the 37 text styles of text hotspots and text images.
#include <cstdint>

#include "core/Rect.h"

struct Gadget;

inline constexpr uint32_t kTextColourDefault = 0xFFB7A35C;
inline constexpr uint32_t kTextColourNormal = 0xFFBFD5BD;
inline constexpr uint32_t kTextColourHeadline = 0xFFC9BF84;
inline constexpr uint32_t kTextColourHighlight = 0xFFFFEF99;
inline constexpr uint32_t kTextColourDisabled = 0xC0808080;
inline constexpr uint32_t kTextColourDisabledRow = 0x60000000;
inline constexpr uint32_t kTextColourShadow = 0x40000000;

struct TextOffset {
    int dx = 0;
    int dy = 0;
};

// Text-format flags of an alignment code (0..9; others as 0).
unsigned AlignmentFlags(int alignment);

// The fitted prefix of a code-4 text for a rectangle `width` wide: the text
// itself when it fits or when its fitting prefix is shorter than four
// characters; else that prefix with its last three characters made "...".
// `measure` gives the width of the first n characters.
template <typename Measure>
int FitTextWithEllipsis(const char* text, int length, int width, int size, Measure measure, char* out, int outSize);

// Draws the text in the rectangle (moved by `offset` when given). Nothing for
// a null text or rectangle.
bool DrawTextInRect(const char* text, const Rect* rect, uint32_t colour, int size, int weight, bool vertical,
                    int alignment, const TextOffset* offset);
bool DrawTextShadowed(const char* text, const Rect* rect, uint32_t colour, int size, int weight, bool vertical,
                      int alignment, const TextOffset* offset);

struct GadgetTextStyle {
    uint32_t colour = kTextColourDefault;
    int size = 10;  // 0: the gadget's height, at most 10
    int alignment = 0;
    bool deepShadow = false;
    int paletteColour = -1;  // colour from the palette at alpha 255 when not -1
};
GadgetTextStyle TextStyleForCode(int code);
// The colour and size a style gives a gadget in its state.
void ResolveGadgetTextStyle(const Gadget& g, uint32_t* outColour, int* outSize, int* outAlignment, bool* outDeep);
void DrawGadgetText(Gadget* g);

// --- template body ---
template <typename Measure>
int FitTextWithEllipsis(const char* text, int length, int width, int size, Measure measure, char* out, int outSize) {
    if (outSize <= 0) return 0;
    auto copy = [&](int n) {
        if (n > outSize - 1) n = outSize - 1;
        for (int i = 0; i < n; ++i) out[i] = text[i];
        out[n] = '\0';
        return n;
    };
    const int full = measure(length);
    if (full <= width) return copy(length);
    int n = length - ((full - width) / (size > 0 ? size : 1) + 1);
    while (n > 0 && measure(n) > width) --n;
    if (n < 4) return copy(length);
    n = copy(n);
    if (n >= 3) out[n - 1] = out[n - 2] = out[n - 3] = '.';
    return n;
}
