#pragma once
// Rotated sprites: a texture picture with a scale, an angle and the picture's
// hotspot, its four corners kept transformed into screen space for hit tests
// and bounds, drawn through the sprite transform.
#include <cstdint>

#include "core/Rect.h"
#include "gfx/Transform2D.h"

struct TexturePicture;
struct VehiclePart;

struct SpriteVertex {
    float x = 0, y = 0;                      // corner relative to the hotspot
    float transformedX = 0, transformedY = 0;
    int32_t screenX = 0, screenY = 0;
};

struct RotatedSprite {
    int32_t reserved[2] = {};
    float hotspotX = 0;
    float hotspotY = 0;
    float angle = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int32_t vertexCount = 4;
    SpriteVertex* vertices = nullptr;
    TexturePicture* picture = nullptr;
    int32_t corners[8] = {};
    int32_t reserved2[12] = {};
    VehiclePart* vehiclePart = nullptr;
    Rect bounds;

    static void SetPicture(RotatedSprite* sprite, int id, int kind, bool keepPicture);
    static void TransformVertices(RotatedSprite* sprite, const Transform2D& m);
    static void ComputeScreenVertices(RotatedSprite* sprite);
    static void Draw(RotatedSprite* sprite, float x, float y, int mode, int space, uint8_t alpha);
    static Rect* GetBounds(Rect* outRect, const RotatedSprite* sprite);
    // Sets the picture entry directly (tests, tools) and recomputes corners and bounds.
    static void SetPictureEntry(RotatedSprite* sprite, TexturePicture* picture);
};

RotatedSprite* NewRotatedSprite(int id, int kind);
int FreeRotatedSprite(RotatedSprite* sprite);
// The draw colour of a mode: 1 half transparent, 3 (alpha << 24) | white, else opaque white.
uint32_t RotatedSpriteColour(int mode, uint8_t alpha);
