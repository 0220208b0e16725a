#pragma once
// Surfaces and textures of the device: made, filled from pixel memory with
// the loader's colour-key rule, locked, given drawing contexts, copied with
// stretching and keys, turned into silhouettes, alpha-merged and expanded.
//
// Colour-key rule of every conversion from pixel memory or between surfaces:
// pixels are first converted to A8R8G8B8 (5- and 6-bit channels expanded by
// bit replication, so 31 -> 255 and white is exactly 0xFFFFFFFF; formats
// without alpha count as opaque); a pixel equal to the key becomes
// 0x00000000. Key 0xFFFFFFFF removes opaque white; key 0x00FFFFFF matches no
// opaque pixel. A key of 0 disables keying.
#include <cstddef>
#include <cstdint>

#include "gfx/Direct3D.h"
#include "core/Rect.h"

inline constexpr uint32_t kKeyOpaqueWhite = 0xFFFFFFFF;
inline constexpr uint32_t kKeyNone = 0x00FFFFFF;

// Bytes per pixel of a format: 3 for R8G8B8, 2 for the 16-bit ones, else 4.
int FormatBytesPerPixel(int format);
// Converts `width` x `height` pixels (rows `sourcePitch` bytes apart) to
// A8R8G8B8 rows of `width` words with the key applied.
void ConvertPixelsToArgb(int format, int width, int height, const void* pixels, int sourcePitch, uint32_t key,
                         uint32_t* out);

// --- Surfaces ----------------------------------------------------------------
int CreateSurface(GlueSurface* glue, int bitsPerPixel, int width, int height, bool renderTarget);
int ReleaseSurface(GlueSurface* glue);
RenderSurface* CreateSurfaceFromPixels(int width, int height, int format, const void* pixels, bool keyFlag,
                                       bool renderTarget);
int SetSurfaceFromPixels(GlueSurface* glue, int format, int width, int height, const void* pixels, bool keyFlag,
                         bool renderTarget);
int GetSurfaceSize(const GlueSurface* glue, int* outWidth, int* outHeight);
int GetSurfaceDC(GlueSurface* glue);
int ReleaseSurfaceDC(GlueSurface* glue);
int LockSurface(GlueSurface* glue);
int UnlockSurface(GlueSurface* glue);
int FillSurfaceRect(GlueSurface* glue, Rect* rect, uint32_t colour);
// Copies (stretching when the sizes differ, filtered) the source rectangle,
// which must lie in the source, onto the destination rectangle; the part of
// the destination rectangle that reaches past the surface is clipped off
// (nothing on the surface at all: 1, nothing drawn). 0 for an empty or
// misplaced source, an empty destination or a stretch wider than 8192.
int BlitSurface(GlueSurface* destination, const Rect* destinationRect, const GlueSurface* source,
                const Rect* sourceRect);
int BlitSurfaceKeyed(GlueSurface* destination, const Rect* destinationRect, const GlueSurface* source,
                     const Rect* sourceRect, bool opaqueWhiteKey);
bool ReplaceKeyColours(RenderSurface* surface, uint32_t colour);
bool SurfacePixelDiffers(RenderSurface* surface, int x, int y, uint32_t value);
// The 32-bit pixel at (x, y) of a surface (CPU or render target); false outside.
bool ReadSurfacePixel(RenderSurface* surface, int x, int y, uint32_t* out);

// --- Textures ------------------------------------------------------------------
D3DTexture* CreateEmptyTexture(int width, int height, int format, bool renderTarget);
D3DTexture* CreateTextureFromPixels(int width, int height, int format, const void* pixels, bool keyFlag,
                                    int sourcePitchPixels);
D3DTexture* MakeSilhouetteTexture(D3DTexture* texture);
void ReleaseTexture(D3DTexture* texture);
int GetTextureSize(D3DTexture* texture, int* outWidth, int* outHeight);
// Level 0 only (textures have one level). The pitch of the locked rows goes
// to `outPitch` when given.
uint32_t* LockTextureLevel(D3DTexture* texture, int level, int* outPitch = nullptr);
bool UnlockTextureLevel(D3DTexture* texture, int level);
GdiContext* GetTextureDC(D3DTexture* texture);
bool ReleaseTextureDC(D3DTexture* texture, GdiContext* dc);
bool MergeAlphaIntoTexture(D3DTexture* texture, int width, int height, const uint32_t* pixels);
bool ExpandTextureChannels(D3DTexture* texture, int width, int height);
bool TexturePixelDiffers(D3DTexture* texture, int x, int y, uint32_t value);
// The texel at (x, y); false outside or without a texture.
bool ReadTexturePixel(D3DTexture* texture, int x, int y, uint32_t* out);

// Textures a frame still draws are released at the start of the next frame.
bool QueueTextureRelease(D3DTexture* texture);
void ReleaseDeferredTextures();
// The textures queued and not yet released.
size_t DeferredTextureCount();
// The start of a frame drawn on the back buffer: the back buffer becomes the
// target, the textures the frame before queued are released, the clip is
// cleared and the buffer filled with `colour`. RenderFrame and every other
// drawer of whole frames (battle_tool's view) start their frames here.
void BeginBackBufferFrame(uint32_t colour);
