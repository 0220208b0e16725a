/*
 * Moves 32-bit ARGB pixels between caller memory, surfaces and textures, converting other formats
 * on the way in. A surface is either backed by a CPU copy, which is read and written directly, or
 * lives on the device, where it is read back and drawn into through the renderer; the back buffer
 * is then named by a null target. ReadSurface and WriteSurface hide that difference, and the blits
 * build their result in a packed block of words between the two. Textures are instead filled and
 * changed in place between a lock and an unlock. Contexts and locks taken on a surface have to end
 * before the surface goes, which ReleaseSurface sees to.
 */
#include "gfx/Surfaces.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "gfx/ColourTable.h"
#include "gfx/DrawRecorder.h"
#include "platform/gdi.h"
#include "platform/render.h"

namespace {
// Widens 5 bits to 8 by repeating the top bits below: 31 gives 248 | 7 = 255, 16 gives 128 | 4 =
// 132. The caller must mask the value to 5 bits first, or higher bits leak into the result through
// the right shift.
uint8_t Rep5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
// The 6-bit counterpart for green: 63 gives 252 | 3 = 255, 32 gives 128 | 2 = 130.
uint8_t Rep6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// The pitch counts bytes, not pixels, so the step is made on a byte pointer before the cast.
// Widening y first keeps the product out of int range trouble on large surfaces.
uint32_t* Row(void* base, int pitch, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(base) + static_cast<ptrdiff_t>(y) * pitch);
}

// Whole-surface pixels as rows of width words.
bool ReadSurface(RenderSurface* s, std::vector<uint32_t>* out) {
    if (s == nullptr) return false;
    // The output is packed: pixel (x, y) is at y * width + x, whatever the surface's own pitch is.
    out->assign(static_cast<size_t>(s->width) * s->height, 0);
    if (s->cpu != nullptr) {
        for (int y = 0; y < s->height; ++y)
            std::memcpy(out->data() + static_cast<size_t>(y) * s->width, Row(s->cpu->pixels, s->cpu->pitch, y),
                        4 * s->width);
        return true;
    }
    return RenderReadPixels(s->backBuffer ? nullptr : s->target, 0, 0, s->width, s->height, out->data(),
                            4 * s->width);
}

// Writes `w` x `h` words into the surface at (x, y), clipped, overwriting.
void WriteSurface(RenderSurface* s, int x, int y, int w, int h, const uint32_t* px) {
    // The words in px are packed w to a row, and the block may lie partly or wholly off the
    // surface.
    if (s == nullptr || w <= 0 || h <= 0) return;
    if (s->cpu != nullptr) {
        // The CPU path clips row by row and column by column, as a raw write past the edge would
        // land in other memory.
        for (int row = 0; row < h; ++row) {
            const int ty = y + row;
            if (ty < 0 || ty >= s->height) continue;
            uint32_t* dst = Row(s->cpu->pixels, s->cpu->pitch, ty);
            for (int col = 0; col < w; ++col) {
                const int tx = x + col;
                if (tx >= 0 && tx < s->width) dst[tx] = px[static_cast<size_t>(row) * w + col];
            }
        }
        return;
    }
    // A device surface can't be written directly here, so the block goes into a temporary texture
    // that is drawn as a quad of the same size.
    RenderTexture* tmp = RenderCreateTexture(w, h, false);
    if (tmp == nullptr) return;
    int pitch = 0;
    uint32_t* dst = RenderLockTexture(tmp, &pitch);
    for (int row = 0; row < h && dst != nullptr; ++row)
        std::memcpy(Row(dst, pitch, row), px + static_cast<size_t>(row) * w, 4 * w);
    RenderUnlockTexture(tmp);
    // The target in use is put back afterwards, so a caller in the middle of drawing elsewhere is
    // not redirected.
    RenderTexture* saved = RenderCurrentTarget();
    RenderSetTarget(s->backBuffer ? nullptr : s->target);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float xy[8] = {fx, fy, fx + w, fy, fx + w, fy + h, fx, fy + h};
    // Texture coordinates are given in texels, 0 to w and 0 to h, not in the range 0 to 1.
    const float uv[8] = {0, 0, static_cast<float>(w), 0, static_cast<float>(w), static_cast<float>(h), 0,
                         static_cast<float>(h)};
    RenderDrawQuad(tmp, xy, uv, 0xFFFFFFFF, false);
    RenderSetTarget(saved);
    RenderDestroyTexture(tmp);
}

// A null rectangle stands for the whole surface.
Rect WholeOr(const Rect* r, int w, int h) { return r != nullptr ? *r : Rect{0, 0, w, h}; }

// Right and bottom are exclusive, so on a width of 10 a right edge of 10 passes and 11 fails.
// Empty and inverted rectangles fail too.
bool ValidRect(const Rect& r, int w, int h) {
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.right > r.left && r.bottom > r.top;
}

// The part of a w x h block placed at (x, y) that lies on a surface of
// width x height: columns [x0, x1) and rows [y0, y1) of the block; false when
// none of it does.
bool ClipBlock(int x, int y, int w, int h, int width, int height, int* x0, int* y0, int* x1, int* y1) {
    // The sums are done in 64 bits because negating or subtracting an extreme x or y would
    // overflow an int. Example: x = -3, w = 10 on a width of 5 gives left = 3 and right = min(10,
    // 8) = 8, so block columns 3 to 7 land on surface columns 0 to 4.
    const long long left = std::max(0LL, -static_cast<long long>(x));
    const long long top = std::max(0LL, -static_cast<long long>(y));
    const long long right = std::min(static_cast<long long>(w), static_cast<long long>(width) - x);
    const long long bottom = std::min(static_cast<long long>(h), static_cast<long long>(height) - y);
    if (right <= left || bottom <= top) return false;
    *x0 = static_cast<int>(left);
    *y0 = static_cast<int>(top);
    *x1 = static_cast<int>(right);
    *y1 = static_cast<int>(bottom);
    return true;
}

// The largest destination side a stretched copy makes.
constexpr int kMaxStretchSide = 8192;

// Bilinear resampling of a w x h block to dw x dh.
std::vector<uint32_t> Stretch(const std::vector<uint32_t>& src, int w, int h, int dw, int dh) {
    std::vector<uint32_t> out(static_cast<size_t>(dw) * dh, 0);
    // Both SDL surfaces merely wrap the vectors' memory, so freeing them below leaves the pixels
    // in place. The source is only read, which is why casting away const is acceptable.
    SDL_Surface* a = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(src.data()), w, h, 32, 4 * w,
                                                        SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* b = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), dw, dh, 32, 4 * dw, SDL_PIXELFORMAT_ARGB8888);
    if (a != nullptr && b != nullptr) SDL_SoftStretchLinear(a, nullptr, b, nullptr);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    return out;
}
}  // namespace

int FormatBytesPerPixel(int format) {
    switch (format) {
        case kFmtR8G8B8: return 3;
        case kFmtR5G6B5:
        case kFmtX1R5G5B5: return 2;
        default: return 4;
    }
}

// Each pixel is brought to a full ARGB word before the key is tested, so one key value serves all
// source formats. The output must have room for width * height words and its rows carry no
// padding.
void ConvertPixelsToArgb(int format, int width, int height, const void* pixels, int sourcePitch, uint32_t key,
                         uint32_t* out) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * sourcePitch;
        uint32_t* dst = out + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            switch (format) {
                case kFmtR8G8B8:
                    // The bytes are stored blue first: 01 02 03 becomes 0xFF030201.
                    p = 0xFF000000u | (src[3 * x + 2] << 16) | (src[3 * x + 1] << 8) | src[3 * x];
                    break;
                case kFmtR5G6B5: {
                    const uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                    // Example: 0xF800 has 31 in the top five bits and becomes 0xFFFF0000; 0x07E0
                    // has 63 in the middle six and becomes 0xFF00FF00.
                    p = 0xFF000000u | (Rep5(v >> 11) << 16) | (Rep6((v >> 5) & 0x3F) << 8) | Rep5(v & 0x1F);
                    break;
                }
                case kFmtX1R5G5B5: {
                    const uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                    // The mask on the top field drops the unused bit 15, so 0x7FFF and 0xFFFF both
                    // become opaque white.
                    p = 0xFF000000u | (Rep5((v >> 10) & 0x1F) << 16) | (Rep5((v >> 5) & 0x1F) << 8) |
                        Rep5(v & 0x1F);
                    break;
                }
                default: {
                    uint32_t v;
                    // Copied bytewise because a caller's rows need not be aligned for 32-bit
                    // reads.
                    std::memcpy(&v, src + 4 * x, 4);
                    // The spare byte of X8R8G8B8 may hold anything, so it is forced to opaque;
                    // other formats reaching this case keep their alpha.
                    p = format == kFmtX8R8G8B8 ? (v | 0xFF000000u) : v;
                    break;
                }
            }
            // The whole word is compared, alpha included: white with alpha 0x80 survives the
            // opaque white key, while kKeyNone still clears a 32-bit pixel that is exactly
            // 0x00FFFFFF.
            dst[x] = (key != 0 && p == key) ? 0u : p;
        }
    }
}

// --- Surfaces ----------------------------------------------------------------

int CreateSurface(GlueSurface* glue, int bitsPerPixel, int width, int height, bool renderTarget) {
    if (glue == nullptr || (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)) return 0;
    // The old surface is let go before the new one is made, so a failed creation leaves the glue
    // without a surface. Invalid arguments are refused earlier and leave it untouched.
    ReleaseSurface(glue);
    // Every surface keeps 32-bit pixels; 16-bit ones are converted where they are loaded.
    RenderSurface* s = RenderCreateSurface(width, height, renderTarget);
    if (s == nullptr) {
        ReportDirect3DError(kD3DErrOutOfVideoMemory);
        return 0;
    }
    *glue = GlueSurface{};
    glue->surface = s;
    glue->width = width;
    glue->height = height;
    // Without a CPU copy this is just a nominal pitch from the requested depth, 2 * width for 16
    // bits although the pixels are 32-bit. LockSurface replaces it with the real one, so pixel
    // access must use the pitch found after locking.
    glue->pitch = s->cpu != nullptr ? s->cpu->pitch : (bitsPerPixel == 16 ? 2 : 4) * width;
    return 1;
}

int ReleaseSurface(GlueSurface* glue) {
    if (glue == nullptr) return 1;
    // The context and the lock both refer to the surface, so they end before it is destroyed;
    // UnlockSurface also needs glue->surface to be still set.
    if (glue->dc != nullptr) ReleaseSurfaceDC(glue);
    if (glue->accessState == 2) UnlockSurface(glue);
    // The back buffer is not owned by the glue: the pointer to it is dropped but the surface stays
    // alive.
    if (glue->surface != nullptr && !glue->surface->backBuffer) RenderDestroySurface(glue->surface);
    glue->surface = nullptr;
    if (glue->texture != nullptr) RenderDestroyTexture(glue->texture);
    glue->texture = nullptr;
    return 1;
}

// Source rows must be packed without alignment padding: a 24-bit row of 5 pixels is 15 bytes.
// Sides under 2 pixels are refused.
RenderSurface* CreateSurfaceFromPixels(int width, int height, int format, const void* pixels, bool keyFlag,
                                       bool renderTarget) {
    if (pixels == nullptr || width < 2 || height < 2) return nullptr;
    RenderSurface* s = RenderCreateSurface(width, height, renderTarget);
    if (s == nullptr) return nullptr;
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    // The flag works the opposite way to what one may expect: true keeps white pixels, false turns
    // opaque white transparent.
    ConvertPixelsToArgb(format, width, height, pixels, width * FormatBytesPerPixel(format),
                        keyFlag ? kKeyNone : kKeyOpaqueWhite, argb.data());
    WriteSurface(s, 0, 0, width, height, argb.data());
    return s;
}

int SetSurfaceFromPixels(GlueSurface* glue, int format, int width, int height, const void* pixels, bool keyFlag,
                         bool renderTarget) {
    if (glue == nullptr) return 0;
    // The new surface is complete before the old one is released, so on failure the glue keeps
    // what it had, unlike in CreateSurface.
    RenderSurface* s = CreateSurfaceFromPixels(width, height, format, pixels, keyFlag, renderTarget);
    if (s == nullptr) return 0;
    ReleaseSurface(glue);
    *glue = GlueSurface{};
    glue->surface = s;
    glue->width = width;
    glue->height = height;
    glue->pitch = 4 * width;
    return 1;
}

int GetSurfaceSize(const GlueSurface* glue, int* outWidth, int* outHeight) {
    if (glue == nullptr || glue->surface == nullptr || IsDeviceLost()) return 0;
    if (outWidth != nullptr) *outWidth = glue->surface->width;
    if (outHeight != nullptr) *outHeight = glue->surface->height;
    return 1;
}

int GetSurfaceDC(GlueSurface* glue) {
    if (glue == nullptr || glue->surface == nullptr || IsDeviceLost()) return 0;
    // An open context is handed out again rather than a second one made, so repeated calls need a
    // single ReleaseSurfaceDC.
    if (glue->dc == nullptr) glue->dc = GdiGetContext(glue->surface);
    return glue->dc != nullptr ? 1 : 0;
}

int ReleaseSurfaceDC(GlueSurface* glue) {
    if (glue == nullptr || glue->dc == nullptr) return 0;
    GdiReleaseContext(glue->dc);
    glue->dc = nullptr;
    return 1;
}

// Leaves the pixel address and the byte pitch in the glue. Both hold until UnlockSurface, which
// clears the address.
int LockSurface(GlueSurface* glue) {
    if (glue == nullptr || glue->surface == nullptr || IsDeviceLost()) return 0;
    RenderSurface* s = glue->surface;
    if (s->cpu != nullptr) {
        // CPU pixels are directly reachable, so there is nothing to lock and nothing for
        // UnlockSurface to hand back to the renderer.
        glue->bits = s->cpu->pixels;
        glue->pitch = s->cpu->pitch;
    } else {
        int pitch = 0;
        glue->bits = RenderLockTexture(s->target, &pitch);
        if (glue->bits == nullptr) return 0;
        glue->pitch = pitch;
    }
    // State 2 marks an open lock; ReleaseSurface looks for it to unlock before destroying.
    glue->accessState = 2;
    return 1;
}

int UnlockSurface(GlueSurface* glue) {
    if (glue == nullptr || glue->surface == nullptr) return 0;
    // The address doubles as proof that a lock is open, so unlocking twice does not reach the
    // renderer twice.
    if (glue->surface->target != nullptr && glue->bits != nullptr) RenderUnlockTexture(glue->surface->target);
    glue->bits = nullptr;
    glue->accessState = 0;
    return 1;
}

namespace {
// Gives the target's word for the draw record. It accepts null because the callers record before
// they check their arguments.
const char* SurfaceWord(const GlueSurface* glue) {
    return glue != nullptr && glue->surface != nullptr && glue->surface->backBuffer ? "back" : "surface";
}
}  // namespace

// Cuts the caller's rectangle in place, so after the call it holds the part that was on the
// surface. With a width of 8, left -5 and right 10 come back as 0 and 8.
int FillSurfaceRect(GlueSurface* glue, Rect* rect, uint32_t colour) {
    DrawCallScope record;
    // Recorded before the checks and the clipping, so the record shows the rectangle as asked for,
    // even when the call is then refused.
    if (record.Records()) {
        DrawCallLine line("fill", "");
        if (rect != nullptr) line.RectField("rect", *rect);
        line.Colour(colour).Word("target", SurfaceWord(glue)).Commit();
    }
    if (glue == nullptr || rect == nullptr || glue->surface == nullptr || !IsDirect3DReady() || IsDeviceLost())
        return 0;
    RenderSurface* s = glue->surface;
    // Right and bottom are exclusive, so a rectangle reaching past the surface
    // is cut at its size (a whole-surface fill covers the last row and column).
    rect->left = std::max(rect->left, 0);
    rect->top = std::max(rect->top, 0);
    rect->right = std::min(rect->right, s->width);
    rect->bottom = std::min(rect->bottom, s->height);
    // A rectangle wholly off the surface counts as success with nothing to draw.
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    if (s->cpu != nullptr) {
        SDL_Rect r{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
        // SDL stores the colour word as it is, without blending, so its alpha ends up in the
        // surface too.
        SDL_FillRect(s->cpu, &r, colour);
        return 1;
    }
    RenderTexture* saved = RenderCurrentTarget();
    RenderSetTarget(s->backBuffer ? nullptr : s->target);
    RenderFillRect(rect->left, rect->top, rect->right, rect->bottom, colour, false);
    RenderSetTarget(saved);
    return 1;
}

// Copies without scaling, in three steps: clip the common size to the destination, gather the
// keyed pixels in a block, write the block. As the block is complete before writing starts, source
// and destination may be the same surface with overlapping rectangles.
int BlitSurfaceKeyed(GlueSurface* destination, const Rect* destinationRect, const GlueSurface* source,
                     const Rect* sourceRect, bool opaqueWhiteKey) {
    DrawCallScope record;
    if (record.Records()) {
        DrawCallLine line("blit-keyed", "");
        if (destinationRect != nullptr) line.RectField("rect", *destinationRect);
        line.Source(sourceRect).Number("key", opaqueWhiteKey ? 1 : 0).Word("target", SurfaceWord(destination));
        line.Commit();
    }
    if (destination == nullptr || source == nullptr || destination->surface == nullptr || source->surface == nullptr)
        return 0;
    RenderSurface* d = destination->surface;
    RenderSurface* s = source->surface;
    const Rect sr = WholeOr(sourceRect, s->width, s->height);
    const Rect dr = WholeOr(destinationRect, d->width, d->height);
    // The source rectangle has to lie inside its surface, since its pixels are read unchecked
    // below; the destination rectangle just has to be non-empty, as it is clipped next.
    if (!ValidRect(sr, s->width, s->height) || dr.right <= dr.left || dr.bottom <= dr.top) return 0;
    // Without filtering nothing is scaled: the common part is copied, and of
    // that the part that lies on the destination (a rectangle reaching past
    // its edges is clipped).
    const int w = std::min(RectWidth(sr), RectWidth(dr)), h = std::min(RectHeight(sr), RectHeight(dr));
    int x0, y0, x1, y1;
    if (!ClipBlock(dr.left, dr.top, w, h, d->width, d->height, &x0, &y0, &x1, &y1)) return 1;
    // A CPU source is read in place, only the rows the copy takes (a large
    // picture blitted every frame would otherwise be copied whole first).
    std::vector<uint32_t> all;
    // A device source has no rows to point at, so it is read back whole, and the rows are then
    // taken from that copy.
    if (s->cpu == nullptr && !ReadSurface(s, &all)) return 0;
    const int cw = x1 - x0, ch = y1 - y0;
    std::vector<uint32_t> block(static_cast<size_t>(cw) * ch);
    const uint32_t key = opaqueWhiteKey ? kKeyOpaqueWhite : kKeyNone;
    for (int y = 0; y < ch; ++y) {
        const int sy = sr.top + y0 + y;
        const uint32_t* row = s->cpu != nullptr ? Row(s->cpu->pixels, s->cpu->pitch, sy)
                                                : all.data() + static_cast<size_t>(sy) * s->width;
        for (int x = 0; x < cw; ++x) {
            // What is clipped off the destination is skipped in the source as well: with dr.left =
            // -3, x0 is 3, and the pixel at sr.left + 3 goes to column 0.
            const uint32_t p = row[sr.left + x0 + x];
            // A keyed pixel is not skipped but becomes 0 in the block, so on a CPU destination it
            // replaces what was there with transparent.
            block[static_cast<size_t>(y) * cw + x] = p == key ? 0u : p;
        }
    }
    WriteSurface(d, dr.left + x0, dr.top + y0, cw, ch, block.data());
    return 1;
}

int BlitSurface(GlueSurface* destination, const Rect* destinationRect, const GlueSurface* source,
                const Rect* sourceRect) {
    DrawCallScope record;
    if (record.Records()) {
        DrawCallLine line("blit", "");
        if (destinationRect != nullptr) line.RectField("rect", *destinationRect);
        line.Source(sourceRect).Word("target", SurfaceWord(destination)).Commit();
    }
    if (!IsDirect3DReady() || IsDeviceLost()) return 0;
    if (destination == nullptr || source == nullptr || destination->surface == nullptr || source->surface == nullptr)
        return 0;
    const Rect sr = WholeOr(sourceRect, source->surface->width, source->surface->height);
    const Rect dr = WholeOr(destinationRect, destination->surface->width, destination->surface->height);
    // Equal sizes need no filter and take the cheaper copy. The resolved rectangles are passed on,
    // so nulls are already settled.
    if (RectWidth(sr) == RectWidth(dr) && RectHeight(sr) == RectHeight(dr))
        return BlitSurfaceKeyed(destination, &dr, source, &sr, false);
    // The side limit bounds the buffer for the stretched picture, which is made at full size even
    // if little of it is visible: 8192 x 8192 words are 256 MB.
    if (!ValidRect(sr, source->surface->width, source->surface->height) || dr.right <= dr.left ||
        dr.bottom <= dr.top || RectWidth(dr) > kMaxStretchSide || RectHeight(dr) > kMaxStretchSide)
        return 0;
    // The whole destination rectangle is stretched to, so that the filter
    // sees the same neighbours; only its part on the destination is written.
    const int dw = RectWidth(dr), dh = RectHeight(dr);
    int x0, y0, x1, y1;
    // Tested before the source is read, so a blit that lands wholly off the destination costs no
    // read back or stretch.
    if (!ClipBlock(dr.left, dr.top, dw, dh, destination->surface->width, destination->surface->height, &x0, &y0, &x1,
                   &y1))
        return 1;
    std::vector<uint32_t> all;
    if (!ReadSurface(source->surface, &all)) return 0;
    // The source rectangle is cut out first, so the filter can't blend in pixels that lie just
    // outside it.
    std::vector<uint32_t> block(static_cast<size_t>(RectWidth(sr)) * RectHeight(sr));
    for (int y = 0; y < RectHeight(sr); ++y)
        std::memcpy(block.data() + static_cast<size_t>(y) * RectWidth(sr),
                    all.data() + static_cast<size_t>(sr.top + y) * source->surface->width + sr.left,
                    4 * RectWidth(sr));
    std::vector<uint32_t> stretched = Stretch(block, RectWidth(sr), RectHeight(sr), dw, dh);
    const int cw = x1 - x0, ch = y1 - y0;
    std::vector<uint32_t> visible(static_cast<size_t>(cw) * ch);
    // Cuts the visible window out of the stretched picture. With dr.left = -10, dw = 100 and a
    // destination width of 50, x0 is 10 and x1 is 60, so 50 words per row are copied from column
    // 10 on.
    for (int y = 0; y < ch; ++y)
        std::memcpy(visible.data() + static_cast<size_t>(y) * cw,
                    stretched.data() + static_cast<size_t>(y0 + y) * dw + x0, 4 * static_cast<size_t>(cw));
    WriteSurface(destination->surface, dr.left + x0, dr.top + y0, cw, ch, visible.data());
    return 1;
}

// Reads the whole surface, recolours it in memory and writes it back, so on a device surface it
// costs a full round trip.
bool ReplaceKeyColours(RenderSurface* surface, uint32_t colour) {
    if (surface == nullptr) return false;
    std::vector<uint32_t> all;
    if (!ReadSurface(surface, &all)) return false;
    for (uint32_t& p : all) {
        // Alpha is ignored in both tests, unlike in the keyed blit: white of any alpha becomes
        // transparent, and magenta becomes the given word, including its alpha.
        if ((p & 0xFFFFFF) == 0xFFFFFF) {
            p = 0;
        } else if ((p & 0xFFFFFF) == 0xFF00FF) {
            p = colour;
        }
    }
    WriteSurface(surface, 0, 0, surface->width, surface->height, all.data());
    return true;
}

bool ReadSurfacePixel(RenderSurface* surface, int x, int y, uint32_t* out) {
    if (surface == nullptr || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return false;
    if (surface->cpu != nullptr) {
        *out = Row(surface->cpu->pixels, surface->cpu->pitch, y)[x];
        return true;
    }
    return RenderReadPixels(surface->backBuffer ? nullptr : surface->target, x, y, 1, 1, out, 4);
}

// False means either equal or unreadable, so a point outside the surface never counts as
// different. Alpha takes part in the comparison.
bool SurfacePixelDiffers(RenderSurface* surface, int x, int y, uint32_t value) {
    uint32_t p = 0;
    return ReadSurfacePixel(surface, x, y, &p) && p != value;
}

// --- Textures ------------------------------------------------------------------

D3DTexture* CreateEmptyTexture(int width, int height, int /*format*/, bool renderTarget) {
    // The requested format is ignored, as textures are handled here as 32-bit words.
    return RenderCreateTexture(width, height, renderTarget);
}

D3DTexture* CreateTextureFromPixels(int width, int height, int format, const void* pixels, bool keyFlag,
                                    int sourcePitchPixels) {
    if (pixels == nullptr || width <= 0 || height <= 0) return nullptr;
    D3DTexture* t = RenderCreateTexture(width, height, false);
    if (t == nullptr) {
        ReportDirect3DError(kD3DErrOutOfVideoMemory);
        return nullptr;
    }
    const int bpp = FormatBytesPerPixel(format);
    // The source pitch comes in pixels and 0 means packed rows: 16-bit pixels with a pitch of 16
    // give 32 bytes per row, whatever the width.
    const int pitch = (sourcePitchPixels != 0 ? sourcePitchPixels : width) * bpp;
    int dstPitch = 0;
    uint32_t* dst = RenderLockTexture(t, &dstPitch);
    if (dst == nullptr) return t;
    if (bpp == 4) {
        // 32-bit rows are copied as they are: no key.
        for (int y = 0; y < height; ++y)
            std::memcpy(Row(dst, dstPitch, y), static_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch,
                        4 * width);
    } else if (dstPitch == 4 * width) {
        // Rows without padding: converted straight into the texture.
        ConvertPixelsToArgb(format, width, height, pixels, pitch, keyFlag ? kKeyNone : kKeyOpaqueWhite, dst);
    } else {
        // The converter writes packed rows, so a texture with padded rows needs this detour;
        // writing straight into it would shift each row after the first.
        std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
        ConvertPixelsToArgb(format, width, height, pixels, pitch, keyFlag ? kKeyNone : kKeyOpaqueWhite, argb.data());
        for (int y = 0; y < height; ++y)
            std::memcpy(Row(dst, dstPitch, y), argb.data() + static_cast<size_t>(y) * width, 4 * width);
    }
    RenderUnlockTexture(t);
    return t;
}

void ReleaseTexture(D3DTexture* texture) { RenderDestroyTexture(texture); }

// Builds a new texture that the caller must release; the source keeps its pixels. Only alpha 255
// counts as part of the shape and becomes black at alpha 0x80, while soft edges, even at 254,
// become fully transparent.
D3DTexture* MakeSilhouetteTexture(D3DTexture* texture) {
    if (texture == nullptr || texture->renderTarget) return nullptr;
    D3DTexture* out = RenderCreateTexture(texture->width, texture->height, false);
    if (out == nullptr) return nullptr;
    int sp = 0, dp = 0;
    uint32_t* src = RenderLockTexture(texture, &sp);
    uint32_t* dst = RenderLockTexture(out, &dp);
    if (src != nullptr && dst != nullptr) {
        for (int y = 0; y < texture->height; ++y)
            for (int x = 0; x < texture->width; ++x)
                Row(dst, dp, y)[x] = (Row(src, sp, y)[x] >> 24) == 0xFF ? 0x80000000u : 0u;
    }
    RenderUnlockTexture(out);
    RenderUnlockTexture(texture);
    return out;
}

int GetTextureSize(D3DTexture* texture, int* outWidth, int* outHeight) {
    if (texture == nullptr) return 0;
    if (outWidth != nullptr) *outWidth = texture->width;
    if (outHeight != nullptr) *outHeight = texture->height;
    return 1;
}

uint32_t* LockTextureLevel(D3DTexture* texture, int level, int* outPitch) {
    if (texture == nullptr || level != 0) return nullptr;
    int pitch = 0;
    uint32_t* p = RenderLockTexture(texture, &pitch);
    if (outPitch != nullptr) *outPitch = pitch;
    return p;
}

bool UnlockTextureLevel(D3DTexture* texture, int level) {
    // The locked flag is checked so that an unlock without a lock is refused instead of reaching
    // the renderer.
    if (texture == nullptr || level != 0 || !texture->locked) return false;
    RenderUnlockTexture(texture);
    return true;
}

GdiContext* GetTextureDC(D3DTexture* texture) {
    if (texture == nullptr || texture->renderTarget) return nullptr;
    // The context draws into a surface over the texture's CPU copy.
    auto* s = new RenderSurface;
    // This surface is a shell that borrows the texture's pixels. It lives as long as the context
    // and is deleted in ReleaseTextureDC, so a context from here must be given back there and not
    // through GdiReleaseContext alone.
    s->cpu = texture->pixels;
    s->width = texture->width;
    s->height = texture->height;
    GdiContext* dc = GdiGetContext(s);
    if (dc == nullptr) delete s;
    return dc;
}

bool ReleaseTextureDC(D3DTexture* texture, GdiContext* dc) {
    if (texture == nullptr || dc == nullptr) return false;
    delete dc->surface;  // the view only; the pixels belong to the texture
    GdiReleaseContext(dc);
    // Drawing through the context changed the CPU copy without a lock and unlock, so the change is
    // flagged by hand.
    texture->dirty = true;
    return true;
}

// Adds the alpha of a pixel block to the texture and leaves the colours alone. The block's rows
// stay `width` words apart even when the texture is narrower and the copy is cut.
bool MergeAlphaIntoTexture(D3DTexture* texture, int width, int height, const uint32_t* pixels) {
    if (texture == nullptr || pixels == nullptr) return false;
    int pitch = 0;
    uint32_t* px = RenderLockTexture(texture, &pitch);
    if (px == nullptr) return false;
    const int w = std::min(width, texture->width), h = std::min(height, texture->height);
    // Alpha is combined by OR, not replaced: 0x40 with 0x80 gives 0xC0. The block's alpha arrives
    // unchanged only where the texture's alpha was 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Row(px, pitch, y)[x] |= pixels[static_cast<size_t>(y) * width + x] & 0xFF000000u;
    RenderUnlockTexture(texture);
    return true;
}

// Rewrites the texels in place, reading the top byte as a level from 0 to 32 rather than as alpha.
// It must run once per texture: level 32 becomes alpha 0, which a second run would read as level 0
// and turn opaque.
bool ExpandTextureChannels(D3DTexture* texture, int width, int height) {
    if (texture == nullptr) return false;
    int pitch = 0;
    uint32_t* px = RenderLockTexture(texture, &pitch);
    if (px == nullptr) return false;
    const int w = std::min(width, texture->width), h = std::min(height, texture->height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& t = Row(px, pitch, y)[x];
            const uint8_t red = t & 0xFF, green = (t >> 8) & 0xFF, blue = (t >> 16) & 0xFF, level = t >> 24;
            // The level counts downwards: 0 gives 255, 16 gives 16 * 255 / 32 = 127, 32 gives 0.
            // Anything above 32 is taken as fully opaque, which also keeps the subtraction from
            // going negative.
            const uint32_t alpha = level <= 32 ? static_cast<uint32_t>((32 - level) * 255 / 32) : 255u;
            // The colour goes through ComposeColor555 with the low byte passed as red; its own
            // alpha is masked off and replaced by the one computed above.
            t = (ComposeColor555(red, green, blue, 255) & 0xFFFFFF) | (alpha << 24);
        }
    RenderUnlockTexture(texture);
    return true;
}

bool ReadTexturePixel(D3DTexture* texture, int x, int y, uint32_t* out) {
    if (texture == nullptr || x < 0 || y < 0 || x >= texture->width || y >= texture->height) return false;
    // An ordinary texture is read from its CPU copy, with no lock needed; a render target has to
    // be read back from the device.
    if (!texture->renderTarget) {
        *out = Row(texture->pixels->pixels, texture->pixels->pitch, y)[x];
        return true;
    }
    return RenderReadPixels(texture, x, y, 1, 1, out, 4);
}

// As with surfaces, a texel that can't be read gives false, not a difference.
bool TexturePixelDiffers(D3DTexture* texture, int x, int y, uint32_t value) {
    uint32_t p = 0;
    return ReadTexturePixel(texture, x, y, &p) && p != value;
}
