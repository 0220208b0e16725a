/*
 * Draws through a single SDL renderer into an off-screen back buffer, which is scaled into the
 * window when a picture is shown. RenderInit must succeed before textures can be made or drawn.
 * The file-level state holds the renderer, the back buffer and the current target, where a null
 * target stands for the back buffer. Writes to a lockable texture reach the renderer at its next
 * draw after the unlock, while a render target is read back at lock and written again at unlock.
 * Work that needs another target switches to it and then restores the current one.
 */
#include "platform/render.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace {
SDL_Window* gWindow = nullptr;
SDL_Renderer* gRenderer = nullptr;
RenderTexture* gBackBuffer = nullptr;
// Static storage, so the pointer given out by RenderBackBufferSurface stays the same across
// resizes while its fields change.
RenderSurface gBackBufferSurface;
RenderTexture* gTarget = nullptr;  // none: the back buffer
// Raised only once a texture is complete. The failure paths of the two create functions therefore
// delete the record directly instead of calling RenderDestroyTexture, which lowers the count.
int gTextureCount = 0;
// Not reset by RenderShutdown, so the count keeps rising when the renderer is opened again.
uint64_t gPresents = 0;  // pictures put on the window

SDL_Surface* NewArgbSurface(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s != nullptr) {
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_FillRect(s, nullptr, 0);
    }
    return s;
}

// Gives a null handle, which SDL takes as the window itself, only while no back buffer exists, as
// when the first one is being made.
SDL_Texture* TargetHandle(RenderTexture* target) {
    RenderTexture* t = target != nullptr ? target : gBackBuffer;
    return t != nullptr ? t->texture : nullptr;
}

// Selects `target` on the renderer for one operation and puts the current
// target back when the scope ends.
struct TargetScope {
    explicit TargetScope(RenderTexture* target) : saved(gTarget) {
        // A failed switch leaves gTarget as it was, so the destructor then has nothing to restore.
        // Users that depend on the switch must check ok.
        if (target != gTarget) ok = RenderSetTarget(target);
    }
    ~TargetScope() {
        if (saved != gTarget) RenderSetTarget(saved);
    }
    RenderTexture* saved;
    bool ok = true;
};
}  // namespace

bool RenderInit(SDL_Window* window, int width, int height) {
    // An open renderer is closed before the arguments are checked, so a failed call leaves
    // rendering closed in every case.
    if (gRenderer != nullptr) RenderShutdown();
    if (window == nullptr || width <= 0 || height <= 0) return false;
    gWindow = window;
    const char* driver = SDL_getenv("SDL_RENDER_DRIVER");
    Uint32 flags = SDL_RENDERER_TARGETTEXTURE;
    if (driver != nullptr && SDL_strcasecmp(driver, "software") == 0) flags |= SDL_RENDERER_SOFTWARE;
    gRenderer = SDL_CreateRenderer(window, -1, flags);
    // When the preferred driver gives no renderer, the software one is tried before giving up.
    if (gRenderer == nullptr) gRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (gRenderer == nullptr) {
        gWindow = nullptr;
        return false;
    }
    if (!RenderResizeBackBuffer(width, height)) {
        RenderShutdown();
        return false;
    }
    return true;
}

void RenderShutdown() {
    // The back buffer goes first because SDL_DestroyRenderer also destroys the textures that
    // belong to the renderer. Its handle would be dead afterwards.
    if (gBackBuffer != nullptr) RenderDestroyTexture(gBackBuffer);
    gBackBuffer = nullptr;
    gBackBufferSurface = RenderSurface{};
    gTarget = nullptr;
    if (gRenderer != nullptr) SDL_DestroyRenderer(gRenderer);
    gRenderer = nullptr;
    gWindow = nullptr;
}

bool RenderIsOpen() { return gRenderer != nullptr; }
SDL_Renderer* RenderHandle() { return gRenderer; }

bool RenderResizeBackBuffer(int width, int height) {
    if (gRenderer == nullptr || width <= 0 || height <= 0) return false;
    // The new buffer is made before the old one is touched, so a failure keeps the old buffer and
    // its content.
    RenderTexture* fresh = RenderCreateTexture(width, height, true);
    if (fresh == nullptr) return false;
    // The window becomes the target for two reasons: the old back buffer must not be in use when
    // it is destroyed, and the logical size below has to be fitted to the window rather than to a
    // texture.
    SDL_SetRenderTarget(gRenderer, nullptr);
    if (gBackBuffer != nullptr) RenderDestroyTexture(gBackBuffer);
    gBackBuffer = fresh;
    // A caller's own target is dropped here, so drawing continues in the new back buffer after a
    // resize.
    gTarget = nullptr;
    SDL_RenderSetLogicalSize(gRenderer, width, height);
    SDL_SetRenderTarget(gRenderer, gBackBuffer->texture);
    SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
    SDL_RenderClear(gRenderer);
    gBackBufferSurface = RenderSurface{};
    gBackBufferSurface.target = gBackBuffer;
    gBackBufferSurface.backBuffer = true;
    gBackBufferSurface.width = width;
    gBackBufferSurface.height = height;
    return true;
}

RenderTexture* RenderBackBuffer() { return gBackBuffer; }
RenderSurface* RenderBackBufferSurface() { return gBackBuffer != nullptr ? &gBackBufferSurface : nullptr; }

// Makes a lockable texture or a render target. Only the lockable kind gets a CPU surface, and
// later calls tell the kinds apart by renderTarget and by whether pixels is null.
RenderTexture* RenderCreateTexture(int width, int height, bool renderTarget) {
    if (gRenderer == nullptr || width <= 0 || height <= 0) return nullptr;
    auto* t = new RenderTexture;
    t->width = width;
    t->height = height;
    t->renderTarget = renderTarget;
    t->texture = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_ARGB8888,
                                   renderTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, width, height);
    if (t->texture == nullptr) {
        delete t;
        return nullptr;
    }
    SDL_SetTextureScaleMode(t->texture, SDL_ScaleModeLinear);
    if (!renderTarget) {
        t->pixels = NewArgbSurface(width, height);
        if (t->pixels == nullptr) {
            SDL_DestroyTexture(t->texture);
            delete t;
            return nullptr;
        }
        // The renderer's texture has no defined content yet. Marking it dirty makes the first draw
        // upload the cleared surface.
        t->dirty = true;
    } else {
        // A new render target starts cleared to transparent black.
        TargetScope scope(t);
        SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 0);
        SDL_RenderClear(gRenderer);
    }
    ++gTextureCount;
    return t;
}

// SDL copies the rows during the call, so the caller may free them afterwards. With pixels left
// null and dirty left false, RenderLockTexture refuses the texture and RenderSyncTexture has
// nothing to upload.
RenderTexture* RenderCreateStaticTexture(int width, int height, const void* pixels, int pitch) {
    if (gRenderer == nullptr || width <= 0 || height <= 0 || pixels == nullptr) return nullptr;
    auto* t = new RenderTexture;
    t->width = width;
    t->height = height;
    t->texture = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (t->texture == nullptr || SDL_UpdateTexture(t->texture, nullptr, pixels, pitch) != 0) {
        if (t->texture != nullptr) SDL_DestroyTexture(t->texture);
        delete t;
        return nullptr;
    }
    SDL_SetTextureScaleMode(t->texture, SDL_ScaleModeLinear);
    ++gTextureCount;
    return t;
}

void RenderDestroyTexture(RenderTexture* texture) {
    if (texture == nullptr) return;
    // Drawing falls back to the back buffer before the texture goes, so gTarget never points at a
    // deleted record through this call.
    if (gTarget == texture) RenderSetTarget(nullptr);
    if (texture->texture != nullptr) SDL_DestroyTexture(texture->texture);
    if (texture->pixels != nullptr) SDL_FreeSurface(texture->pixels);
    if (texture->readBack != nullptr) SDL_FreeSurface(texture->readBack);
    delete texture;
    --gTextureCount;
}

int RenderTextureCount() { return gTextureCount; }

// Only one lock can be held at a time; a second one returns null. The pointer is valid until the
// unlock, and for a lockable texture it leads straight into the CPU copy.
uint32_t* RenderLockTexture(RenderTexture* texture, int* pitch) {
    if (texture == nullptr || texture->locked) return nullptr;
    if (!texture->renderTarget && texture->pixels == nullptr) return nullptr;  // fixed
    if (!texture->renderTarget) {
        texture->locked = true;
        if (pitch != nullptr) *pitch = texture->pixels->pitch;
        return static_cast<uint32_t*>(texture->pixels->pixels);
    }
    // A render target has no CPU copy, so its whole content is read into a temporary surface. The
    // texture is marked locked only after the read succeeds, so a failure needs no unlock.
    SDL_Surface* s = NewArgbSurface(texture->width, texture->height);
    if (s == nullptr) return nullptr;
    if (!RenderReadPixels(texture == gBackBuffer ? nullptr : texture, 0, 0, texture->width, texture->height,
                          static_cast<uint32_t*>(s->pixels), s->pitch)) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    texture->readBack = s;
    texture->locked = true;
    if (pitch != nullptr) *pitch = s->pitch;
    return static_cast<uint32_t*>(s->pixels);
}

void RenderUnlockTexture(RenderTexture* texture) {
    if (texture == nullptr || !texture->locked) return;
    texture->locked = false;
    if (!texture->renderTarget) {
        texture->dirty = true;
        return;
    }
    if (texture->readBack != nullptr) {
        // The whole surface is written back, changed or not, so anything drawn into the target
        // between lock and unlock is overwritten.
        SDL_UpdateTexture(texture->texture, nullptr, texture->readBack->pixels, texture->readBack->pitch);
        SDL_FreeSurface(texture->readBack);
        texture->readBack = nullptr;
    }
}

bool RenderSyncTexture(RenderTexture* texture) {
    if (texture == nullptr) return false;
    // Render targets and unchanged textures are already up to date and count as success.
    if (texture->renderTarget || !texture->dirty) return true;
    texture->dirty = false;
    return SDL_UpdateTexture(texture->texture, nullptr, texture->pixels->pixels, texture->pixels->pitch) == 0;
}

RenderSurface* RenderCreateSurface(int width, int height, bool renderTarget) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* s = new RenderSurface;
    s->width = width;
    s->height = height;
    if (renderTarget) {
        s->target = RenderCreateTexture(width, height, true);
    } else {
        s->cpu = NewArgbSurface(width, height);
    }
    // Exactly one of the two was asked for, so both being null means that its creation failed.
    if (s->target == nullptr && s->cpu == nullptr) {
        delete s;
        return nullptr;
    }
    return s;
}

void RenderDestroySurface(RenderSurface* surface) {
    // The back buffer's surface is a static object and owns nothing, so it must not be deleted.
    if (surface == nullptr || surface->backBuffer) return;
    if (surface->cpu != nullptr) SDL_FreeSurface(surface->cpu);
    if (surface->target != nullptr) RenderDestroyTexture(surface->target);
    delete surface;
}

bool RenderSetTarget(RenderTexture* target) {
    if (gRenderer == nullptr) return false;
    // The back buffer is stored as null, so there is one way to name it and the comparisons with
    // gTarget hold.
    if (target == gBackBuffer) target = nullptr;
    if (target != nullptr && !target->renderTarget) return false;
    if (SDL_SetRenderTarget(gRenderer, TargetHandle(target)) != 0) return false;
    // Recorded only after SDL has accepted the switch, which keeps gTarget in step with the
    // renderer.
    gTarget = target;
    return true;
}

RenderTexture* RenderCurrentTarget() { return gTarget; }

bool RenderClear(uint32_t argb) {
    if (gRenderer == nullptr) return false;
    SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_NONE);
    // The colour word is split by shifts: 0x80FF0000 gives red 255, green 0, blue 0 and alpha 128.
    SDL_SetRenderDrawColor(gRenderer, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
    return SDL_RenderClear(gRenderer) == 0;
}

bool RenderDrawQuad(RenderTexture* texture, const float xy[8], const float uv[8], uint32_t argb, bool blend) {
    if (gRenderer == nullptr || texture == nullptr || texture == gBackBuffer) return false;
    // Pending CPU writes are uploaded here, so callers need not sync before drawing.
    if (!RenderSyncTexture(texture)) return false;
    SDL_Texture* t = texture->texture;
    SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    const Uint8 a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;

    // Exact copy: an axis-aligned quad of the source's own size at whole pixels.
    const float w = xy[2] - xy[0], h = xy[7] - xy[1];
    const float uw = uv[2] - uv[0], vh = uv[7] - uv[1];
    // Each edge must join two corners with the same x or y, in the target and in the texture
    // alike. A rotated or skewed quad fails this.
    const bool axisAligned = xy[1] == xy[3] && xy[0] == xy[6] && xy[2] == xy[4] && xy[5] == xy[7] &&
                             uv[1] == uv[3] && uv[0] == uv[6] && uv[2] == uv[4] && uv[5] == uv[7];
    // For example, corners from (10, 20) to (74, 52) with texels from (0, 0) to (64, 32) are 64 by
    // 32 on both sides and are copied. A shift to x = 10.5, or a mirrored quad with its negative
    // width, takes the geometry path.
    if (axisAligned && w == uw && h == vh && w > 0 && h > 0 && xy[0] == std::floor(xy[0]) &&
        xy[1] == std::floor(xy[1]) && uv[0] == std::floor(uv[0]) && uv[1] == std::floor(uv[1]) &&
        w == std::floor(w) && h == std::floor(h)) {
        SDL_SetTextureColorMod(t, r, g, b);
        SDL_SetTextureAlphaMod(t, a);
        SDL_Rect src{static_cast<int>(uv[0]), static_cast<int>(uv[1]), static_cast<int>(uw), static_cast<int>(vh)};
        SDL_Rect dst{static_cast<int>(xy[0]), static_cast<int>(xy[1]), static_cast<int>(w), static_cast<int>(h)};
        return SDL_RenderCopy(gRenderer, t, &src, &dst) == 0;
    }
    // On this path the tint travels in the vertex colours, so a tint left on the texture by an
    // earlier exact copy is reset.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{xy[2 * i], xy[2 * i + 1]};
        // SDL wants coordinates from 0 to 1: texel 32 of a 64-wide texture becomes 0.5.
        v[i].tex_coord = SDL_FPoint{uv[2 * i] / texture->width, uv[2 * i + 1] / texture->height};
        v[i].color = SDL_Color{r, g, b, a};
    }
    // Two triangles share the diagonal from top-left to bottom-right.
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    return SDL_RenderGeometry(gRenderer, t, v, 4, kIndices, 6) == 0;
}

bool RenderFillRect(int left, int top, int right, int bottom, uint32_t argb, bool blend) {
    if (gRenderer == nullptr) return false;
    // An empty or inverted rectangle draws nothing and still counts as success.
    if (right <= left || bottom <= top) return true;
    SDL_SetRenderDrawBlendMode(gRenderer, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(gRenderer, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
    SDL_Rect r{left, top, right - left, bottom - top};
    return SDL_RenderFillRect(gRenderer, &r) == 0;
}

void RenderSetClip(int left, int top, int right, int bottom) {
    if (gRenderer == nullptr) return;
    if (right <= left || bottom <= top) {
        // An empty rectangle has to be passed explicitly, since a null pointer would switch
        // clipping off.
        SDL_Rect none{0, 0, 0, 0};
        SDL_RenderSetClipRect(gRenderer, &none);
        return;
    }
    SDL_Rect r{left, top, right - left, bottom - top};
    SDL_RenderSetClipRect(gRenderer, &r);
}

void RenderClearClip() {
    if (gRenderer != nullptr) SDL_RenderSetClipRect(gRenderer, nullptr);
}

bool RenderReadPixels(RenderTexture* target, int x, int y, int width, int height, uint32_t* out, int pitch) {
    if (gRenderer == nullptr || out == nullptr || width <= 0 || height <= 0) return false;
    // Reading works on the renderer's current target, so the wanted one is selected for the call
    // and the former one comes back on return.
    TargetScope scope(target);
    if (!scope.ok) return false;
    SDL_Rect r{x, y, width, height};
    return SDL_RenderReadPixels(gRenderer, &r, SDL_PIXELFORMAT_ARGB8888, out, pitch) == 0;
}

bool RenderWindowToLogical(SDL_Window* window, int* x, int* y) {
    if (gRenderer == nullptr || gBackBuffer == nullptr || window == nullptr || window != gWindow) return false;
    // SDL's renderer fits the logical size into the window's pixels (bars at
    // the sides or at the top and bottom) and converts the positions of
    // button and motion events back with that fit. Its own query functions
    // answer for the render target while one is set (the back buffer always
    // is), so the fit is worked out here the way SDL works it out.
    int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
    SDL_GetWindowSize(window, &windowW, &windowH);
    SDL_GetWindowSizeInPixels(window, &outputW, &outputH);
    if (windowW <= 0 || windowH <= 0 || outputW <= 0 || outputH <= 0) return false;
    const int logicalW = gBackBuffer->width, logicalH = gBackBuffer->height;
    const float wantAspect = static_cast<float>(logicalW) / logicalH;
    const float realAspect = static_cast<float>(outputW) / outputH;
    float scale;
    int viewportX = 0, viewportY = 0;
    // Nearly equal shapes fill the window without bars. Otherwise the tighter dimension sets the
    // scale and the space left in the other is split into two bars.
    if (SDL_fabs(wantAspect - realAspect) < 0.0001) {
        scale = static_cast<float>(outputW) / logicalW;
    } else if (wantAspect > realAspect) {
        scale = static_cast<float>(outputW) / logicalW;
        viewportY = (outputH - static_cast<int>(SDL_floor(logicalH * scale))) / 2;
    } else {
        scale = static_cast<float>(outputH) / logicalH;
        viewportX = (outputW - static_cast<int>(SDL_floor(logicalW * scale))) / 2;
    }
    // The scale and bars are in output pixels, while x and y are in window units. A window 960
    // units wide with 1920 pixels gives 0.5, so a 160-pixel bar takes 80 units.
    const float dpiX = static_cast<float>(windowW) / outputW, dpiY = static_cast<float>(windowH) / outputH;
    // An 800 by 600 back buffer in a 1920 by 1200 window, with equal units and pixels, has scale 2
    // and side bars of 160. Position (560, 300) becomes (400 / 2, 300 / 2) = (200, 150). Nothing
    // is clamped: x = 100, inside the left bar, gives -30.
    const int px = *x - static_cast<int>(viewportX * dpiX), py = *y - static_cast<int>(viewportY * dpiY);
    *x = static_cast<int>(px / (scale * dpiX));
    *y = static_cast<int>(py / (scale * dpiY));
    return true;
}

bool RenderPresent() {
    if (gRenderer == nullptr || gBackBuffer == nullptr) return false;
    RenderTexture* saved = gTarget;
    // SDL is called directly because RenderSetTarget takes null to mean the back buffer, not the
    // window. gTarget stays unchanged meanwhile.
    SDL_SetRenderTarget(gRenderer, nullptr);
    SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
    // The clear paints the bars that the scaled picture does not cover.
    SDL_RenderClear(gRenderer);
    // The picture replaces what is in the window, so alpha values left in the back buffer have no
    // effect on what is shown.
    SDL_SetTextureBlendMode(gBackBuffer->texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(gBackBuffer->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(gBackBuffer->texture, 255);
    SDL_RenderCopy(gRenderer, gBackBuffer->texture, nullptr, nullptr);
    SDL_RenderPresent(gRenderer);
    ++gPresents;
    // The caller's target is selected again, so drawing can go on as before the call. The back
    // buffer is not cleared and keeps its picture.
    SDL_SetRenderTarget(gRenderer, TargetHandle(saved));
    return true;
}

uint64_t RenderPresentCount() { return gPresents; }
