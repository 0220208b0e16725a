#pragma once
// Drawing through the device: textures placed by the sprite transform, the
// shared-texture fills, merged textures, lines and text. Everything draws
// into the back buffer unless a target surface is given.
#include <cstdint>

#include "gfx/Direct3D.h"
#include "core/Rect.h"

// Draws `sourceRect` of the texture (the whole texture when none) as a quad
// at (0, 0) in sprite space, transformed with scaling centre = the source
// rectangle's centre in texture coordinates (integer halves; (0, 0) without a
// source rectangle), rotation centre = `rotationCentre` or else the scaling
// centre, scaling (scaleX, scaleY), rotation `angle` (radians), translation
// (x, y). Every texel is multiplied by `colour`; with alphaBlend the result
// is blended, else it overwrites. `target` none = the back buffer.
bool DrawTextureTransformed(GlueSurface* target, D3DTexture* texture, int x, int y, const Rect* sourceRect,
                            const Vec2f* rotationCentre, float scaleX, float scaleY, float angle, uint32_t colour,
                            bool alphaBlend);
bool DrawTextureScaled256(GlueSurface* target, const Rect* rect, D3DTexture* texture, uint8_t alpha);
bool DrawTextureScaled256Grey(GlueSurface* target, const Rect* rect, D3DTexture* texture, uint8_t alpha);
bool DrawRadialSpot(int x, int y, int size, int kind, D3DTexture* texture, uint8_t alpha);
bool MergeTexturesKeyed(D3DTexture* texture1, int x1, int y1, const Rect* sourceRect, const Vec2f* rotationCentre,
                        float scaleX, float scaleY, float angle, uint32_t colour1, D3DTexture* texture2, int x2, int y2,
                        uint32_t colour2, uint32_t key);
// A line of `width` pixels; `pattern` is a 32-bit stipple, one bit per pixel
// along the line (bit 0 first), repeating.
bool DrawLine(float x1, float y1, float x2, float y2, uint32_t colour, float width, uint32_t pattern);
// Draws `count` characters of the text (all with -1) into the rectangle with
// the text-format flags (platform/font.h). `vertical` turns the text by 3π/2
// about the rectangle's top-right corner. Point sizes 6..33.
bool DrawFontText(const Rect& rect, uint32_t colour, const char* text, int count, int pointSize, bool bold,
                  GlueSurface* target, bool vertical, unsigned format);
// Writes the text's extent into `rect` (left and top kept).
bool MeasureFontText(Rect* rect, const char* text, int count, int pointSize, bool bold, unsigned format);
