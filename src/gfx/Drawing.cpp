#include "gfx/Drawing.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/DrawRecorder.h"
#include "gfx/Surfaces.h"
#include "gfx/Transform2D.h"
#include "platform/font.h"
#include "platform/render.h"

namespace {
// Makes `target` the render target for one draw (none: the back buffer,
// which then stays the target) and restores the previous target afterwards.
struct DrawTarget {
    explicit DrawTarget(GlueSurface* target) : saved(RenderCurrentTarget()) {
        if (target == nullptr || target->surface == nullptr || target->surface->backBuffer) {
            ok = RenderSetTarget(nullptr);
            restore = false;
            return;
        }
        if (target->surface->target == nullptr) {
            ok = false;  // CPU surfaces are not render targets
            restore = false;
            return;
        }
        ok = RenderSetTarget(target->surface->target);
    }
    ~DrawTarget() {
        if (restore) RenderSetTarget(saved);
    }
    RenderTexture* saved;
    bool ok = true;
    bool restore = true;
};

std::string_view TextOf(const char* text, int count) {
    if (text == nullptr) return {};
    const size_t n = std::strlen(text);
    return std::string_view(text, count < 0 ? n : std::min(n, static_cast<size_t>(count)));
}

// The sprite transform of a texture's source rectangle (the whole texture:
// none) drawn at (x, y): the scaling centre is the source rectangle's centre
// in texture coordinates (integer halves), (0, 0) without one, while the quad
// itself sits at (0, 0); the rotation centre is the given one or else the
// scaling centre.
Transform2D SpriteTransformFor(const Rect* sourceRect, const Vec2f* rotationCentre, float scaleX, float scaleY,
                               float angle, int x, int y) {
    const Vec2f sc = sourceRect != nullptr
                         ? Vec2f{static_cast<float>(sourceRect->left + (sourceRect->right - sourceRect->left) / 2),
                                 static_cast<float>(sourceRect->top + (sourceRect->bottom - sourceRect->top) / 2)}
                         : Vec2f{};
    const Vec2f rc = rotationCentre != nullptr ? *rotationCentre : sc;
    const Vec2f scaling{scaleX, scaleY};
    const Vec2f t{static_cast<float>(x), static_cast<float>(y)};
    return BuildSpriteTransform(&sc, 0.0f, &scaling, &rc, angle, &t);
}

// A texture's 32-bit rows for reading: a lockable texture's own copy, a
// render target's read back into `copy`. Null when it cannot be read.
const uint32_t* TexelsForReading(D3DTexture* t, std::vector<uint32_t>* copy, int* pitch) {
    if (!t->renderTarget) {
        *pitch = t->pixels->pitch;
        return static_cast<const uint32_t*>(t->pixels->pixels);
    }
    copy->assign(static_cast<size_t>(t->width) * t->height, 0);
    *pitch = 4 * t->width;
    return RenderReadPixels(t, 0, 0, t->width, t->height, copy->data(), *pitch) ? copy->data() : nullptr;
}

const uint32_t* TexelRow(const uint32_t* base, int pitch, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(base) + static_cast<ptrdiff_t>(y) * pitch);
}
uint32_t* TexelRow(uint32_t* base, int pitch, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(base) + static_cast<ptrdiff_t>(y) * pitch);
}

// The largest side of a merged texture; frames further apart are drawn one
// over the other instead.
constexpr long long kMaxMergedSide = 4096;

void DrawTransformedQuad(D3DTexture* texture, const Transform2D& m, const Rect& src, uint32_t colour, bool blend) {
    float xy[8];
    SpriteQuadCorners(m, static_cast<float>(RectWidth(src)), static_cast<float>(RectHeight(src)), xy);
    const float l = src.left, t = src.top, r = src.right, b = src.bottom;
    const float uv[8] = {l, t, r, t, r, b, l, b};
    RenderDrawQuad(texture, xy, uv, colour, blend);
}
}  // namespace

namespace {
// The place fields of a texture drawn through the sprite transform: the
// point, the source rectangle, and the scale, angle and destination corners
// when it is scaled or turned.
void RecordTransformed(DrawCallLine& line, D3DTexture* texture, int x, int y, const Rect* sourceRect,
                       const Vec2f* rotationCentre, float scaleX, float scaleY, float angle) {
    line.Point(static_cast<float>(x), static_cast<float>(y)).Source(sourceRect);
    if (scaleX != 1.0f || scaleY != 1.0f || angle != 0.0f) {
        line.Scale(scaleX, scaleY).Angle(angle);
        const Rect src = sourceRect != nullptr ? *sourceRect
                                               : Rect{0, 0, texture != nullptr ? texture->width : 0,
                                                      texture != nullptr ? texture->height : 0};
        float xy[8];
        SpriteQuadCorners(SpriteTransformFor(sourceRect, rotationCentre, scaleX, scaleY, angle, x, y),
                          static_cast<float>(RectWidth(src)), static_cast<float>(RectHeight(src)), xy);
        line.Quad(xy);
    }
}

bool OffScreen(const GlueSurface* target) {
    return target != nullptr && target->surface != nullptr && !target->surface->backBuffer;
}
}  // namespace

bool DrawTextureTransformed(GlueSurface* target, D3DTexture* texture, int x, int y, const Rect* sourceRect,
                            const Vec2f* rotationCentre, float scaleX, float scaleY, float angle, uint32_t colour,
                            bool alphaBlend) {
    DrawCallScope record;
    if (record.Records()) {
        DrawCallLine line("texture", TextureLabel(texture));
        RecordTransformed(line, texture, x, y, sourceRect, rotationCentre, scaleX, scaleY, angle);
        line.Colour(colour).Number("blend", alphaBlend ? 1 : 0);
        if (OffScreen(target)) line.Word("target", "surface");
        line.Commit();
    }
    if (texture == nullptr || !RenderIsOpen()) return false;
    const Rect src = sourceRect != nullptr ? *sourceRect : Rect{0, 0, texture->width, texture->height};
    // The scaling centre is taken in texture coordinates while the quad sits at
    // (0, 0): a part of a texture drawn scaled moves by that difference.
    const Transform2D m = SpriteTransformFor(sourceRect, rotationCentre, scaleX, scaleY, angle, x, y);
    DrawTarget scope(target);
    if (!scope.ok) return false;
    DrawTransformedQuad(texture, m, src, colour, alphaBlend);
    return true;
}

static bool DrawScaled256(GlueSurface* target, const Rect* rect, D3DTexture* texture, uint8_t alpha) {
    if (rect == nullptr || texture == nullptr) return false;
    if (target == nullptr) target = GetBackBufferWrapper();
    if (target == nullptr || target->surface == nullptr) return false;
    const uint32_t colour = alpha != 0 ? (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFF : 0xFFFFFFFF;
    return DrawTextureTransformed(target, texture, rect->left, rect->top, nullptr, nullptr,
                                  static_cast<float>(RectWidth(*rect)) / 256.0f,
                                  static_cast<float>(RectHeight(*rect)) / 256.0f, 0.0f, colour, true);
}

namespace {
void RecordScaled256(const char* kind, GlueSurface* target, const Rect* rect, D3DTexture* texture, uint8_t alpha) {
    DrawCallLine line(kind, TextureLabel(texture));
    if (rect != nullptr) line.RectField("rect", *rect);
    line.Alpha(alpha);
    if (OffScreen(target)) line.Word("target", "surface");
    line.Commit();
}
}  // namespace

bool DrawTextureScaled256(GlueSurface* target, const Rect* rect, D3DTexture* texture, uint8_t alpha) {
    DrawCallScope record;
    if (record.Records())
        RecordScaled256("scaled", target, rect, texture != nullptr ? texture : GetSharedTexture(kSharedBlack), alpha);
    return DrawScaled256(target, rect, texture != nullptr ? texture : GetSharedTexture(kSharedBlack), alpha);
}

bool DrawTextureScaled256Grey(GlueSurface* target, const Rect* rect, D3DTexture* texture, uint8_t alpha) {
    DrawCallScope record;
    if (record.Records())
        RecordScaled256("scaled", target, rect, texture != nullptr ? texture : GetSharedTexture(kSharedGrey), alpha);
    return DrawScaled256(target, rect, texture != nullptr ? texture : GetSharedTexture(kSharedGrey), alpha);
}

bool DrawRadialSpot(int x, int y, int size, int kind, D3DTexture* texture, uint8_t alpha) {
    DrawCallScope record;
    if (record.Records()) {
        const D3DTexture* shown = texture != nullptr        ? texture
                                  : kind == 1 || kind == 3 ? GetSharedTexture(kSharedAmberFade)
                                  : kind == 0 || kind == 2 ? GetSharedTexture(kSharedWarmFade)
                                                           : nullptr;
        DrawCallLine("spot", TextureLabel(shown))
            .Point(static_cast<float>(x), static_cast<float>(y))
            .Number("size", size)
            .Number("kind", kind)
            .Alpha(alpha)
            .Commit();
    }
    GlueSurface* bb = GetBackBufferWrapper();
    if (bb == nullptr || bb->surface == nullptr) return false;
    if (texture == nullptr) {
        if (kind == 1 || kind == 3) {
            texture = GetSharedTexture(kSharedAmberFade);
        } else if (kind == 0 || kind == 2) {
            texture = GetSharedTexture(kSharedWarmFade);
        } else {
            return false;
        }
    }
    const uint32_t colour = alpha != 0 ? (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFF : 0xFFFFFFFF;
    const float scale = 16.0f * size / 256.0f;
    return DrawTextureTransformed(nullptr, texture, x - 8 * size, y - 8 * size, nullptr, nullptr, scale, scale, 0.0f,
                                  colour, true);
}

bool MergeTexturesKeyed(D3DTexture* texture1, int x1, int y1, const Rect* sourceRect, const Vec2f* rotationCentre,
                        float scaleX, float scaleY, float angle, uint32_t colour1, D3DTexture* texture2, int x2, int y2,
                        uint32_t colour2, uint32_t key) {
    DrawCallScope record;
    if (record.Records()) {
        DrawCallLine line("merged", TextureLabel(texture1) + " + " + TextureLabel(texture2));
        RecordTransformed(line, texture1, x1, y1, sourceRect, rotationCentre, scaleX, scaleY, angle);
        line.Colour(colour1)
            .Point(static_cast<float>(x2), static_cast<float>(y2), "at2")
            .Colour(colour2, "colour2")
            .Hex("key", key)
            .Commit();
    }
    if (texture1 == nullptr || texture2 == nullptr || !RenderIsOpen()) return false;
    const long long left = std::min(x1, x2), top = std::min(y1, y2);
    const long long right = std::max(static_cast<long long>(x1) + texture1->width,
                                     static_cast<long long>(x2) + texture2->width);
    const long long bottom = std::max(static_cast<long long>(y1) + texture1->height,
                                      static_cast<long long>(y2) + texture2->height);
    if (texture1->renderTarget || right - left > kMaxMergedSide || bottom - top > kMaxMergedSide) {
        // Not a lockable 32-bit texture (or frames far apart): both are drawn one over the other.
        if (!DrawTextureTransformed(nullptr, texture1, x1, y1, sourceRect, rotationCentre, scaleX, scaleY, angle,
                                    colour1, true))
            return false;
        return DrawTextureTransformed(nullptr, texture2, x2, y2, nullptr, nullptr, 1.0f, 1.0f, 0.0f, colour2, true);
    }
    // One texture over the union of the two places: texture1 at its place,
    // and inside texture2's place every texel whose alpha is the key's low
    // byte (the union's uncovered texels are 0) replaced by texture2's.
    const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
    const int ox = static_cast<int>(x1 - left), oy = static_cast<int>(y1 - top);
    const int ox2 = static_cast<int>(x2 - left), oy2 = static_cast<int>(y2 - top);
    D3DTexture* merged = CreateEmptyTexture(w, h, kFmtA8R8G8B8, false);
    if (merged == nullptr) {
        ReportDirect3DError(kD3DErrOutOfVideoMemory);
        return false;
    }
    int mp = 0, p1 = 0, p2 = 0;
    uint32_t* dst = RenderLockTexture(merged, &mp);
    std::vector<uint32_t> copy1, copy2;
    const uint32_t* src1 = TexelsForReading(texture1, &copy1, &p1);
    const uint32_t* src2 = TexelsForReading(texture2, &copy2, &p2);
    if (dst != nullptr && src1 != nullptr) {
        for (int y = 0; y < texture1->height; ++y)
            std::memcpy(TexelRow(dst, mp, oy + y) + ox, TexelRow(src1, p1, y), 4 * static_cast<size_t>(texture1->width));
    }
    if (dst != nullptr && src2 != nullptr) {
        const uint32_t keyAlpha = key & 0xFF;
        for (int y = 0; y < texture2->height; ++y) {
            uint32_t* row = TexelRow(dst, mp, oy2 + y) + ox2;
            const uint32_t* from = TexelRow(src2, p2, y);
            for (int x = 0; x < texture2->width; ++x)
                if ((row[x] >> 24) == keyAlpha) row[x] = from[x];
        }
    }
    RenderUnlockTexture(merged);
    // Drawn with texture1's own transform, so that texture1 lands exactly where
    // it would drawn alone and texture2 stays at its offset from it: the source
    // rectangle (texture1's coordinates) is found at its offset in the union,
    // and without one the whole union is drawn, its origin at (-ox, -oy) of
    // texture1's sprite space.
    const Transform2D m = SpriteTransformFor(sourceRect, rotationCentre, scaleX, scaleY, angle, x1, y1);
    Transform2D placed = m;
    Rect uv{0, 0, w, h};
    if (sourceRect != nullptr) {
        uv = Rect{sourceRect->left + ox, sourceRect->top + oy, sourceRect->right + ox, sourceRect->bottom + oy};
    } else {
        Transform2DTranslate(Transform2D{}, &placed, static_cast<float>(-ox), static_cast<float>(-oy));
        Transform2DMultiply(placed, m, &placed);
    }
    bool drawn = false;
    {
        DrawTarget scope(nullptr);
        if (scope.ok) {
            DrawTransformedQuad(merged, placed, uv, colour1, true);
            drawn = true;
        }
    }
    // The frame still refers to the texture: it goes with the next frame.
    if (!drawn || !QueueTextureRelease(merged)) ReleaseTexture(merged);
    return drawn;
}

namespace {
// The least and greatest cross coordinate (y for slabs along x) of the convex
// polygon's part whose coordinate along the slab lies in [lo, hi]: the
// corners in the slab and the edges' crossings of its sides. False when the
// polygon misses the slab.
bool PolygonSpanInSlab(const SDL_FPoint* corners, int count, bool alongX, float lo, float hi, float* least,
                       float* greatest) {
    auto along = [&](const SDL_FPoint& p) { return alongX ? p.x : p.y; };
    auto across = [&](const SDL_FPoint& p) { return alongX ? p.y : p.x; };
    float mn = HUGE_VALF, mx = -HUGE_VALF;
    auto take = [&](float v) {
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    };
    for (int i = 0; i < count; ++i) {
        const SDL_FPoint& a = corners[i];
        const SDL_FPoint& b = corners[(i + 1) % count];
        if (along(a) >= lo && along(a) <= hi) take(across(a));
        for (const float side : {lo, hi}) {
            const float da = along(a) - side, db = along(b) - side;
            if ((da < 0) != (db < 0)) take(across(a) + (across(b) - across(a)) * (da / (da - db)));
        }
    }
    *least = mn;
    *greatest = mx;
    return mn <= mx;
}

// Draws a band given as one quad (the six vertices of its triangles 0, 1, 2
// and 0, 2, 3). The software renderer fills a triangle by scanning its whole
// bounding box through a scratch surface as large, so a long slanted band
// would cost the area of its bounding box. There the band is drawn slab by
// slab along its longer side, each time under a clip rectangle that holds
// the band's part of the slab. Every triangle is still filled from its own
// corners, so the pixels are exactly those of one draw; the renderer moves
// the corners to whole pixels (less than one pixel), which the one pixel
// spared around each slab's span allows for.
void DrawBandQuad(const SDL_Vertex* v) {
    constexpr float kMinAcross = 32;  // bands no wider across are drawn whole
    constexpr int kSlab = 16;         // the slab length at 45 degrees; flatter bands take longer slabs
    SDL_Renderer* renderer = RenderHandle();
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    const SDL_FPoint corners[4] = {v[0].position, v[1].position, v[2].position, v[5].position};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const SDL_FPoint& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const bool alongX = maxX - minX >= maxY - minY;
    const float along = alongX ? maxX - minX : maxY - minY;
    const float across = alongX ? maxY - minY : maxX - minX;
    if (!software || across <= kMinAcross) {
        SDL_RenderGeometry(renderer, nullptr, v, 6, nullptr, 0);
        return;
    }
    const int slab = std::clamp(static_cast<int>(kSlab / std::sqrt(across / along)), kSlab, 8 * kSlab);
    SDL_Rect saved{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    if (clipped) SDL_RenderGetClipRect(renderer, &saved);
    SDL_Rect bounds{};
    SDL_RenderGetViewport(renderer, &bounds);
    bounds.x = bounds.y = 0;
    if (clipped) SDL_IntersectRect(&bounds, &saved, &bounds);
    const int first = static_cast<int>(std::floor(alongX ? minX : minY)) - 2;
    const int end = static_cast<int>(std::ceil(alongX ? maxX : maxY)) + 2;
    for (int s = first; s < end; s += slab) {
        const int e = std::min(s + slab, end);
        float least = 0, greatest = 0;
        if (!PolygonSpanInSlab(corners, 4, alongX, static_cast<float>(s - 1), static_cast<float>(e + 1), &least,
                               &greatest))
            continue;
        const int lo = static_cast<int>(std::floor(least)) - 1, hi = static_cast<int>(std::ceil(greatest)) + 1;
        SDL_Rect part = alongX ? SDL_Rect{s, lo, e - s, hi - lo} : SDL_Rect{lo, s, hi - lo, e - s};
        if (!SDL_IntersectRect(&part, &bounds, &part)) continue;
        SDL_RenderSetClipRect(renderer, &part);
        SDL_RenderGeometry(renderer, nullptr, v, 6, nullptr, 0);
    }
    SDL_RenderSetClipRect(renderer, clipped ? &saved : nullptr);
}
}  // namespace

bool DrawLine(float x1, float y1, float x2, float y2, uint32_t colour, float width, uint32_t pattern) {
    DrawCallScope record;
    if (record.Records()) {
        DrawCallLine("line", "")
            .Point(x1, y1, "from")
            .Point(x2, y2, "to")
            .Colour(colour)
            .Number("width", width)
            .Hex("pattern", pattern)
            .Commit();
    }
    if (!RenderIsOpen()) return false;
    LineWidthState() = width;
    LinePatternState() = pattern;
    RenderTexture* saved = RenderCurrentTarget();
    RenderSetTarget(nullptr);
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0) {
        // The line is a band of `width` around the segment, cut into the runs
        // of set pattern bits (one bit per pixel of length).
        const float ux = dx / length, uy = dy / length;
        const float nx = -uy * width / 2, ny = ux * width / 2;
        const SDL_Color c{static_cast<Uint8>((colour >> 16) & 0xFF), static_cast<Uint8>((colour >> 8) & 0xFF),
                          static_cast<Uint8>(colour & 0xFF), static_cast<Uint8>(colour >> 24)};
        std::vector<SDL_Vertex> v;
        v.reserve(6);
        auto band = [&](float a, float b) {
            const float ax = x1 + ux * a, ay = y1 + uy * a, bx = x1 + ux * b, by = y1 + uy * b;
            const SDL_FPoint p[4] = {{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}};
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int i : order) v.push_back(SDL_Vertex{p[i], c, SDL_FPoint{0, 0}});
        };
        if (pattern == 0xFFFFFFFF) {
            band(0, length);
        } else {
            int start = -1;
            const int steps = static_cast<int>(std::ceil(length));
            for (int i = 0; i <= steps; ++i) {
                const bool on = i < steps && ((pattern >> (i % 32)) & 1u);
                if (on && start < 0) start = i;
                if (!on && start >= 0) {
                    band(static_cast<float>(start), std::min(static_cast<float>(i), length));
                    start = -1;
                }
            }
        }
        SDL_SetRenderDrawBlendMode(RenderHandle(), SDL_BLENDMODE_BLEND);
        if (v.size() == 6) DrawBandQuad(v.data());
        else if (!v.empty())
            SDL_RenderGeometry(RenderHandle(), nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
    }
    RenderSetTarget(saved);
    return true;
}

bool DrawFontText(const Rect& rect, uint32_t colour, const char* text, int count, int pointSize, bool bold,
                  GlueSurface* target, bool vertical, unsigned format) {
    DrawCallScope record;
    if (record.Records()) {
        DrawCallLine line("text", "");
        line.RectField("rect", rect)
            .Colour(colour)
            .Number("size", pointSize)
            .Number("bold", bold ? 1 : 0)
            .Hex("format", format);
        if (vertical) line.Number("vertical", 1);
        if (OffScreen(target)) line.Word("target", "surface");
        line.Text(TextOf(text, count)).Commit();
    }
    if (pointSize < 6 || pointSize > 33) return false;
    TTF_Font* font = GetPointSizeFont(pointSize, bold);
    if (font == nullptr || !RenderIsOpen()) return false;
    DrawTarget scope(target);
    if (!scope.ok) return false;
    const TextLayout layout =
        LayoutText(font, rect.left, rect.top, rect.right, rect.bottom, TextOf(text, count), format & ~kDtCalcRect);
    Transform2D m;
    if (vertical) {
        const Vec2f sc{RectWidth(rect) / 2.0f, RectHeight(rect) / 2.0f};
        const Vec2f rc{static_cast<float>(rect.right), static_cast<float>(rect.top)};
        m = BuildSpriteTransform(&sc, 0.0f, nullptr, &rc, 3.0f * static_cast<float>(M_PI) / 2.0f, nullptr);
    } else if (!(format & kDtNoClip)) {
        RenderSetClip(rect.left, rect.top, rect.right, rect.bottom);
    }
    for (const TextLine& line : layout.lines) {
        RenderTexture* t = FontLineTexture(font, line.text);
        if (t == nullptr) continue;
        Transform2D placed;
        Transform2DTranslate(Transform2D{}, &placed, static_cast<float>(line.x), static_cast<float>(line.y));
        Transform2DMultiply(placed, m, &placed);
        DrawTransformedQuad(t, placed, Rect{0, 0, t->width, t->height}, colour, true);
    }
    RenderClearClip();
    return true;
}

bool MeasureFontText(Rect* rect, const char* text, int count, int pointSize, bool bold, unsigned format) {
    if (rect == nullptr || pointSize < 6 || pointSize > 33) return false;
    TTF_Font* font = GetPointSizeFont(pointSize, bold);
    if (font == nullptr) return false;
    const std::string_view line = TextOf(text, count);
    if (format == 0 && line.find_first_of("\r\n") == std::string_view::npos) {
        // One line without flags: the box the layout below gives, without
        // building it (word wraps measure many such spans).
        rect->right = rect->left + FontTextWidth(font, line);
        rect->bottom = rect->top + FontLineHeight(font);
        return true;
    }
    const TextLayout layout =
        LayoutText(font, rect->left, rect->top, rect->right, rect->bottom, line, format | kDtCalcRect);
    rect->right = layout.right;
    rect->bottom = layout.bottom;
    return true;
}
