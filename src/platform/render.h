#pragma once
// The render stand-in: one SDL renderer, lockable textures with a CPU copy,
// render-target textures, a back buffer that is itself a render target (so
// that it can be read back and is scaled to the window at present), and
// textured quads drawn through SDL_RenderGeometry.
//
// Pixels are 32-bit A8R8G8B8 words (0xAARRGGBB) everywhere.
#include <cstdint>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

// A texture: either lockable (a CPU master copy in `pixels`, uploaded to the
// renderer lazily when it has changed), a render target (no CPU copy; a lock
// reads it back and an unlock writes it again), or fixed (its pixels given
// once when it is made; no CPU copy, no lock).
struct RenderTexture {
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;  // lockable textures only
    SDL_Surface* readBack = nullptr;  // render targets while locked
    int width = 0;
    int height = 0;
    bool renderTarget = false;
    bool dirty = false;
    bool locked = false;
    std::string label;  // optional name, shown by the drawing layer's draw-call records
};

// A drawable surface: CPU memory (`cpu`), or a render target (`target`). The
// back buffer's surface refers to the renderer's back buffer and owns nothing.
struct RenderSurface {
    SDL_Surface* cpu = nullptr;
    RenderTexture* target = nullptr;
    bool backBuffer = false;
    int width = 0;
    int height = 0;
};

// Creates the renderer on the window with a back buffer of width x height.
// The renderer's logical size is the back buffer's, so the design keeps its
// size and is scaled to whatever the window is. SDL_RENDER_DRIVER chooses
// the driver (tests use "software" for exact pictures).
bool RenderInit(SDL_Window* window, int width, int height);
void RenderShutdown();
bool RenderIsOpen();
SDL_Renderer* RenderHandle();

// Replaces the back buffer by one of the new size (its content is lost).
bool RenderResizeBackBuffer(int width, int height);
RenderTexture* RenderBackBuffer();
RenderSurface* RenderBackBufferSurface();

RenderTexture* RenderCreateTexture(int width, int height, bool renderTarget);
void RenderDestroyTexture(RenderTexture* texture);
// A fixed texture of the given 32-bit rows (`pitch` bytes apart), kept by the
// renderer alone: it cannot be locked.
RenderTexture* RenderCreateStaticTexture(int width, int height, const void* pixels, int pitch);
// The textures made and not yet destroyed (the back buffer among them).
int RenderTextureCount();
// The texture's 32-bit pixels, rows `*pitch` bytes apart; none when it cannot
// be locked. Every lock is paired with an unlock, which marks the texture for upload.
uint32_t* RenderLockTexture(RenderTexture* texture, int* pitch);
void RenderUnlockTexture(RenderTexture* texture);
// Uploads the CPU copy when it changed since the last upload.
bool RenderSyncTexture(RenderTexture* texture);

RenderSurface* RenderCreateSurface(int width, int height, bool renderTarget);
void RenderDestroySurface(RenderSurface* surface);

// The render target: none means the back buffer.
bool RenderSetTarget(RenderTexture* target);
RenderTexture* RenderCurrentTarget();
bool RenderClear(uint32_t argb);

// Draws `texture` as a quad whose corners (top-left, top-right, bottom-right,
// bottom-left) are `xy` (4 x,y pairs, pixels of the target) and whose texture
// coordinates are `uv` (texels, 4 pairs). Every texel is multiplied by
// `argb`; with `blend` the result is blended src*a + dst*(1-a), else it
// overwrites. Filtering is bilinear; an unscaled, unrotated quad at whole
// pixels is copied exactly.
bool RenderDrawQuad(RenderTexture* texture, const float xy[8], const float uv[8], uint32_t argb, bool blend);

// Solid rectangles into the current target (right and bottom exclusive).
bool RenderFillRect(int left, int top, int right, int bottom, uint32_t argb, bool blend);

// Clip rectangle of the current target (right and bottom exclusive). An empty
// rectangle clips everything away until the clip is cleared or set again.
void RenderSetClip(int left, int top, int right, int bottom);
void RenderClearClip();

// Copies a rectangle of a render target (none = back buffer) into 32-bit rows.
bool RenderReadPixels(RenderTexture* target, int x, int y, int width, int height, uint32_t* out, int pitch);

// Converts a position in the renderer's window (window coordinates) to the
// back buffer's logical pixels, exactly as SDL converts the positions of
// button and motion events; false (unchanged) for another window or none.
bool RenderWindowToLogical(SDL_Window* window, int* x, int* y);

// Scales the back buffer into the window and shows it.
bool RenderPresent();
// How many pictures RenderPresent has put on the window so far: what is
// drawn between two presents is one frame (the text pictures' cache keeps a
// frame's own by it), and whoever keeps track of what the window shows
// compares it with the count after its own present (a modal dialog's frames
// go there past the main loop's).
uint64_t RenderPresentCount();
