#pragma once
// The font stand-in: SDL2_ttf with Liberation Sans and our own layout of the
// text-format flags the game uses. Texts are the game's single-byte text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;
struct RenderTexture;

// Text-format flags (the values the game's callers pass).
enum : unsigned {
    kDtLeft = 0x0,
    kDtCenter = 0x1,
    kDtRight = 0x2,
    kDtVCenter = 0x4,
    kDtBottom = 0x8,
    kDtWordBreak = 0x10,
    kDtSingleLine = 0x20,
    kDtNoClip = 0x100,
    kDtCalcRect = 0x400,
    kDtNoPrefix = 0x800,
    kDtEndEllipsis = 0x8000,
    // Ours: lines are placed by their ink, the blank rows the face keeps
    // above its tallest letter and below its lowest descender left out of
    // the line box, so a small panel box holds the letters it is given.
    kDtInkBox = 0x40000000,
};

bool FontSystemInit();
void FontSystemShutdown();

// The folder of the Liberation fonts ($VARNOK_FONT_DIR overrides it).
std::string FontFolder();

// Opens the sans face at a character height of `pixels`; none on failure.
TTF_Font* FontOpen(int pixels, bool bold);
void FontClose(TTF_Font* font);

int FontLineHeight(TTF_Font* font);
// The face's ink rows within its line: from `top` (rows above the tallest
// letter) to `bottom` (one past the lowest descender), for the letters,
// digits and signs of the game's texts.
struct FontInk {
    int top = 0;
    int bottom = 0;
};
FontInk FontInkRows(TTF_Font* font);
int FontTextWidth(TTF_Font* font, std::string_view text);

struct TextLine {
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
};

struct TextLayout {
    std::vector<struct TextLine> lines;  // struct: a writer helper of the same name may be in sight in a batch
    // The extent the lines cover (what a measuring call writes back).
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Places the text in the rectangle by the flags: lines split at line breaks
// (kept as one line with kDtSingleLine), words wrapped at the width with
// kDtWordBreak, each line left, centred or right, the block at the top,
// centred (kDtVCenter) or at the bottom (kDtBottom), a line that is too wide
// cut with "..." under kDtEndEllipsis. `measure` (kDtCalcRect) keeps the
// rectangle's left and top and lays the lines out from there.
TextLayout LayoutText(TTF_Font* font, int left, int top, int right, int bottom, std::string_view text,
                      unsigned format);

// A texture of one line in white with its coverage as alpha (cached by font
// and text; the cache owns it). None for an empty line. The cache holds at
// most its budget of pixel bytes: a new picture first lets go of the least
// recently drawn ones (their textures destroyed). The pictures the current
// frame (since the last RenderPresent) has drawn stay up to twice the
// budget, and the picture returned is never let go by its own making, so it
// can be drawn whatever its size.
RenderTexture* FontLineTexture(TTF_Font* font, std::string_view text);
void FontClearCache();

// The cache's budget: the bytes of the pictures' pixels (width x height x 4)
// it may hold. The game's screens draw at most 4.8 MB of text in a frame
// (docs/platform.md).
inline constexpr size_t kFontCacheBudget = 8u << 20;
// The bytes of the pictures' pixels the cache holds, and their number.
size_t FontCacheBytes();
int FontCachePictures();
// Another budget (tests); kFontCacheBudget until set.
void FontSetCacheBudget(size_t bytes);
