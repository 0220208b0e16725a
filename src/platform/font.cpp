#include "platform/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <list>
#include <map>
#include <utility>

#include "platform/render.h"
#include "platform/text.h"

namespace {
bool gTtfStarted = false;

// The line pictures, most recently drawn first, bounded by the bytes of
// their pixels. Each is a texture of the renderer alone (no CPU copy).
using CacheKey = std::pair<TTF_Font*, std::string>;
struct Picture {
    RenderTexture* texture = nullptr;
    size_t bytes = 0;
    uint64_t frame = 0;  // the renderer's frame that last drew it
    std::list<CacheKey>::iterator order;
};
std::list<CacheKey> gOrder;
std::map<CacheKey, Picture> gCache;
size_t gBytes = 0;
size_t gBudget = kFontCacheBudget;

void Drop(std::map<CacheKey, Picture>::iterator it) {
    RenderDestroyTexture(it->second.texture);
    gBytes -= it->second.bytes;
    gOrder.erase(it->second.order);
    gCache.erase(it);
}

// Makes room for a new picture of `incoming` bytes: the least recently drawn
// pictures go until the cache and the newcomer fit the budget. The pictures
// this frame has drawn stay while the cache holds less than twice the
// budget, so that a frame drawing more text than the budget makes each of
// its lines once; past that they go too (the renderer finishes the draws
// queued with a texture before it destroys it).
void MakeRoom(size_t incoming) {
    const uint64_t frame = RenderPresentCount();
    while (!gOrder.empty() && gBytes + incoming > gBudget) {
        auto oldest = gCache.find(gOrder.back());
        if (oldest->second.frame == frame && gBytes + incoming <= 2 * gBudget) break;
        Drop(oldest);
    }
}

int Width(TTF_Font* font, std::string_view text) { return FontTextWidth(font, text); }

// Splits into paragraphs at CR LF, LF or CR.
std::vector<std::string> Paragraphs(std::string_view text) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Breaks one paragraph into lines no wider than `width` at blanks; a single
// word wider than the width stays whole on its own line.
void Wrap(TTF_Font* font, const std::string& para, int width, std::vector<std::string>* lines) {
    size_t start = 0;
    while (start < para.size()) {
        size_t end = start, lastBreak = std::string::npos;
        while (end < para.size()) {
            size_t next = para.find(' ', end);
            if (next == std::string::npos) next = para.size();
            if (Width(font, std::string_view(para).substr(start, next - start)) > width &&
                lastBreak != std::string::npos)
                break;
            lastBreak = next;
            end = next + (next < para.size() ? 1 : 0);
            if (next == para.size()) break;
        }
        size_t cut = lastBreak == std::string::npos ? para.size() : lastBreak;
        if (end >= para.size() && Width(font, std::string_view(para).substr(start)) <= width) cut = para.size();
        std::string line = para.substr(start, cut - start);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines->push_back(line);
        start = cut;
        while (start < para.size() && para[start] == ' ') ++start;
    }
    if (para.empty()) lines->push_back(std::string());
}

std::string Ellipsize(TTF_Font* font, const std::string& line, int width) {
    if (Width(font, line) <= width) return line;
    std::string cut = line;
    while (!cut.empty() && Width(font, cut + "...") > width) cut.pop_back();
    return cut + "...";
}
}  // namespace

bool FontSystemInit() {
    if (gTtfStarted) return true;
    gTtfStarted = TTF_Init() == 0;
    return gTtfStarted;
}

void FontSystemShutdown() {
    FontClearCache();
    if (gTtfStarted) TTF_Quit();
    gTtfStarted = false;
}

std::string FontFolder() {
    const char* env = std::getenv("VARNOK_FONT_DIR");
    if (env != nullptr && *env != '\0') return env;
    return "/usr/share/fonts/truetype/liberation2";
}

TTF_Font* FontOpen(int pixels, bool bold) {
    if (!FontSystemInit() || pixels <= 0) return nullptr;
    const std::string path = FontFolder() + (bold ? "/LiberationSans-Bold.ttf" : "/LiberationSans-Regular.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixels);
    if (f != nullptr) TTF_SetFontHinting(f, TTF_HINTING_NORMAL);
    return f;
}

void FontClose(TTF_Font* font) {
    if (font == nullptr) return;
    for (auto it = gCache.begin(); it != gCache.end();) {
        auto next = std::next(it);
        if (it->first.first == font) Drop(it);
        it = next;
    }
    TTF_CloseFont(font);
}

int FontLineHeight(TTF_Font* font) { return font != nullptr ? TTF_FontHeight(font) : 0; }

FontInk FontInkRows(TTF_Font* font) {
    FontInk ink;
    if (font == nullptr) return ink;
    const int ascent = TTF_FontAscent(font);
    int highest = 0, lowest = 0;
    bool any = false;
    for (const char* c = "AHMTbdfhklt0123456789()gjpqy,;/"; *c != '\0'; ++c) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics(font, static_cast<uint16_t>(*c), &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
        highest = any ? std::max(highest, maxy) : maxy;
        lowest = any ? std::min(lowest, miny) : miny;
        any = true;
    }
    if (!any) return FontInk{0, FontLineHeight(font)};
    ink.top = std::clamp(ascent - highest, 0, FontLineHeight(font));
    ink.bottom = std::clamp(ascent - lowest, ink.top, FontLineHeight(font));
    return ink;
}

int FontTextWidth(TTF_Font* font, std::string_view text) {
    if (font == nullptr || text.empty()) return 0;
    int w = 0, h = 0;
    const std::string utf8 = Cp1252ToUtf8(text);
    if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

TextLayout LayoutText(TTF_Font* font, int left, int top, int right, int bottom, std::string_view text,
                      unsigned format) {
    TextLayout out;
    const bool measure = (format & kDtCalcRect) != 0;
    const int width = right - left;
    std::vector<std::string> lines;
    if (format & kDtSingleLine) {
        std::string one(text);
        for (char& c : one)
            if (c == '\r' || c == '\n') c = ' ';
        lines.push_back(one);
    } else {
        for (const std::string& para : Paragraphs(text)) {
            if (format & kDtWordBreak) {
                Wrap(font, para, width, &lines);
            } else {
                lines.push_back(para);
            }
        }
    }
    if (format & kDtEndEllipsis)
        for (std::string& l : lines) l = Ellipsize(font, l, width);

    const int lineHeight = FontLineHeight(font);
    // Placed by ink: the block is as high as the ink of its lines, and each
    // line is drawn that many rows higher than its ink's top.
    const FontInk ink = (format & kDtInkBox) != 0 ? FontInkRows(font) : FontInk{0, lineHeight};
    const int blockHeight =
        lines.empty() ? 0 : lineHeight * (static_cast<int>(lines.size()) - 1) + (ink.bottom - ink.top);
    // Each line is measured once (a measure shapes the whole line).
    std::vector<int> widths;
    widths.reserve(lines.size());
    int maxWidth = 0;
    for (const std::string& l : lines) {
        widths.push_back(Width(font, l));
        maxWidth = std::max(maxWidth, widths.back());
    }

    int y = top;
    if (!measure) {
        if (format & kDtBottom) {
            y = bottom - blockHeight;
        } else if (format & kDtVCenter) {
            y = top + (bottom - top - blockHeight) / 2;
        }
    }
    // Measuring lays the block out in a rectangle as wide as its text.
    const int boxLeft = left;
    const int boxRight = measure && !(format & kDtWordBreak) ? left + maxWidth : right;
    out.left = measure ? left : right;
    out.right = measure ? left : left;
    out.top = y;
    out.bottom = y + blockHeight;
    int extentLeft = boxRight, extentRight = boxLeft;
    for (size_t i = 0; i < lines.size(); ++i) {
        TextLine line;
        line.text = lines[i];
        line.width = widths[i];
        if (format & kDtRight) {
            line.x = boxRight - line.width;
        } else if (format & kDtCenter) {
            line.x = boxLeft + (boxRight - boxLeft - line.width) / 2;
        } else {
            line.x = boxLeft;
        }
        line.y = y - ink.top;
        y += lineHeight;
        extentLeft = std::min(extentLeft, line.x);
        extentRight = std::max(extentRight, line.x + line.width);
        out.lines.push_back(std::move(line));
    }
    if (measure) {
        out.left = left;
        out.right = left + maxWidth;
    } else {
        out.left = lines.empty() ? left : extentLeft;
        out.right = lines.empty() ? left : extentRight;
    }
    return out;
}

RenderTexture* FontLineTexture(TTF_Font* font, std::string_view text) {
    if (font == nullptr || text.empty() || !RenderIsOpen()) return nullptr;
    CacheKey key{font, std::string(text)};
    auto found = gCache.find(key);
    if (found != gCache.end()) {
        gOrder.splice(gOrder.begin(), gOrder, found->second.order);
        found->second.frame = RenderPresentCount();
        return found->second.texture;
    }
    const std::string utf8 = Cp1252ToUtf8(text);
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (glyphs == nullptr) return nullptr;
    SDL_Surface* argb = glyphs->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? glyphs
                            : SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb != glyphs) SDL_FreeSurface(glyphs);
    if (argb == nullptr) return nullptr;
    const size_t bytes = static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h) * 4;
    // Room first: what the cache lets go is freed before the new picture is made.
    MakeRoom(bytes);
    RenderTexture* t = RenderCreateStaticTexture(argb->w, argb->h, argb->pixels, argb->pitch);
    SDL_FreeSurface(argb);
    if (t == nullptr) return nullptr;
    gOrder.push_front(key);
    gCache.emplace(std::move(key), Picture{t, bytes, RenderPresentCount(), gOrder.begin()});
    gBytes += bytes;
    return t;
}

size_t FontCacheBytes() { return gBytes; }
int FontCachePictures() { return static_cast<int>(gCache.size()); }
void FontSetCacheBudget(size_t bytes) { gBudget = bytes; }

void FontClearCache() {
    for (auto& [key, picture] : gCache) RenderDestroyTexture(picture.texture);
    gCache.clear();
    gOrder.clear();
    gBytes = 0;
}
