/*
 * Draws a texture picture scaled and turned about its hotspot, and keeps its four corners
 * transformed alongside. Setting a picture recomputes the hotspot-relative corners and the bounds;
 * a draw then runs those corners through the sprite's transform and truncates them to whole screen
 * coordinates before the texture goes out. A sprite holding a vehicle part hands drawing and
 * bounds over to that part instead.
 */
#include "gfx/RotatedSprite.h"

#include "gfx/DrawRecorder.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "gfx/TexturePicture.h"
#include "gfx/BattleViewServices.h"

namespace {
// Corners, hotspot, vertices and bounds are copies taken from the picture, so this has to run
// again whenever the picture changes. Without a picture the sizes count as 0 and the far corners
// come out as -1.
void Recompute(RotatedSprite* s) {
    const int w = s->picture != nullptr ? s->picture->width : 0;
    const int h = s->picture != nullptr ? s->picture->height : 0;
    const int32_t c[8] = {0, 0, w - 1, 0, w - 1, h - 1, 0, h - 1};
    for (int i = 0; i < 8; ++i) s->corners[i] = c[i];
    s->hotspotX = s->picture != nullptr ? s->picture->hotspotX : 0;
    s->hotspotY = s->picture != nullptr ? s->picture->hotspotY : 0;
    const int16_t hx = static_cast<int16_t>(static_cast<int>(s->hotspotX));
    const int16_t hy = static_cast<int16_t>(static_cast<int>(s->hotspotY));
    for (int i = 0; i < 4 && s->vertices != nullptr; ++i) {
        s->vertices[i].x = static_cast<float>(c[2 * i] - hx);
        s->vertices[i].y = static_cast<float>(c[2 * i + 1] - hy);
    }
    // The bounds are a square whose side is the picture's height less one, centred on its width;
    // scale and angle are ignored. A 20 by 41 picture with its hotspot at (10, 20) has side 40, dx
    // = -10 - (40 - 20) / 2 = -20 and dy = -20, giving (-20, -20, 20, 20).
    const int side = h - 1;
    const int dx = -static_cast<int>(s->hotspotX) - ((h - 1) - w) / 2;
    const int dy = -static_cast<int>(s->hotspotY);
    s->bounds = Rect{dx, dy, side + dx, side + dy};
}
}  // namespace

uint32_t RotatedSpriteColour(int mode, uint8_t alpha) {
    if (mode == 1) return 0x80FFFFFF;
    if (mode == 3) return (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFF;
    return 0xFFFFFFFF;
}

RotatedSprite* NewRotatedSprite(int id, int kind) {
    auto* s = new RotatedSprite;
    // Four vertices match the default vertexCount, which limits the transform loops, and the four
    // that Recompute fills.
    s->vertices = new SpriteVertex[4];
    RotatedSprite::SetPicture(s, id, kind, false);
    return s;
}

void RotatedSprite::SetPicture(RotatedSprite* sprite, int id, int kind, bool keepPicture) {
    // With keepPicture set, id and kind are ignored and the values are recomputed from the picture
    // already held.
    if (!keepPicture) sprite->picture = GetTexturePicture(id, kind);
    Recompute(sprite);
}

void RotatedSprite::SetPictureEntry(RotatedSprite* sprite, TexturePicture* picture) {
    sprite->picture = picture;
    Recompute(sprite);
}

void RotatedSprite::TransformVertices(RotatedSprite* sprite, const Transform2D& m) {
    for (int i = 0; i < sprite->vertexCount && sprite->vertices != nullptr; ++i) {
        // Starts from the untransformed corner each time, so repeated draws do not pile one
        // transform on another.
        const Vec2f p = Transform2DApply(m, Vec2f{sprite->vertices[i].x, sprite->vertices[i].y});
        sprite->vertices[i].transformedX = p.x;
        sprite->vertices[i].transformedY = p.y;
    }
}

void RotatedSprite::ComputeScreenVertices(RotatedSprite* sprite) {
    for (int i = 0; i < sprite->vertexCount && sprite->vertices != nullptr; ++i) {
        // The cast drops the fraction towards zero: 7.9 becomes 7 and -0.5 becomes 0.
        // TransformVertices must have run first.
        sprite->vertices[i].screenX = static_cast<int32_t>(sprite->vertices[i].transformedX);
        sprite->vertices[i].screenY = static_cast<int32_t>(sprite->vertices[i].transformedY);
    }
}

void RotatedSprite::Draw(RotatedSprite* sprite, float x, float y, int mode, int space, uint8_t alpha) {
    // A vehicle part draws itself: its own texture draws are the recorded calls.
    if (sprite != nullptr && sprite->vehiclePart != nullptr) {
        VehiclePartImageOps::Draw(sprite->vehiclePart, x, y, mode, space);
        return;
    }
    DrawCallScope record;
    if (record.Records()) {
        const std::string label = sprite == nullptr || sprite->picture == nullptr ? std::string("none")
                                                                                   : TextureLabel(sprite->picture->texture);
        DrawCallLine line("rotated", label);
        line.Point(x, y).Number("mode", mode).Number("space", space);
        if (sprite != nullptr) line.Scale(sprite->scaleX, sprite->scaleY).Angle(sprite->angle);
        line.Colour(RotatedSpriteColour(mode, alpha)).Commit();
    }
    if (sprite == nullptr) return;
    Transform2D m;
    Transform2DScale(m, &m, sprite->scaleX, sprite->scaleY);
    Transform2D vertexTransform = m;
    Transform2DRotate(m, &m, sprite->angle);
    if (space == 0) {
        int32_t vx = 0, vy = 0;
        GetBattleViewOrigin(&vx, &vy);
        if (IsBattleViewZoomed()) {
            // Zoom doubles the distance from the view origin: x = 100 with vx = 30 lands at 140
            // here and at 70 in the other branch.
            Transform2DTranslate(m, &m, 2 * x - 2 * vx, 2 * y - 2 * vy);
        } else {
            Transform2DTranslate(m, &m, x - vx, y - vy);
        }
        vertexTransform = m;
    } else if (space == 2) {
        int32_t pw = 0, ph = 0;
        GetBattleViewPanelSize(&pw, &ph);
        // The sprite sits in the middle of the panel; x and y play no part.
        Transform2DTranslate(m, &m, pw / 2, ph / 2);
        vertexTransform = m;
    }
    // Any other space: the vertices take the scale alone and the picture is
    // drawn with its hotspot at (0, 0).
    TransformVertices(sprite, vertexTransform);
    ComputeScreenVertices(sprite);
    // Checked after the vertices are updated, so they stay current even with no texture to draw.
    if (sprite->picture == nullptr || sprite->picture->texture == nullptr) return;
    float hx = static_cast<float>(static_cast<int>(sprite->hotspotX));
    float hy = static_cast<float>(static_cast<int>(sprite->hotspotY));
    // The scaled hotspot is cut to whole pixels: 5 at scale 1.5 gives 7.5, then 7.
    if (sprite->scaleX != 1.0f) hx = static_cast<float>(static_cast<int>(hx * sprite->scaleX));
    if (sprite->scaleY != 1.0f) hy = static_cast<float>(static_cast<int>(hy * sprite->scaleY));
    const Vec2f centre{hx, hy};
    GraphicsPort* screen = GetScreenPort();
    // m.m[6] and m.m[7] hold the translation. Taking the scaled hotspot off them puts the hotspot
    // on the translated point, and the same hotspot is passed as the centre of the turn.
    DrawTextureTransformed(screen != nullptr ? &screen->surface : nullptr, sprite->picture->texture,
                           static_cast<int>(m.m[6] - hx), static_cast<int>(m.m[7] - hy), nullptr, &centre,
                           sprite->scaleX, sprite->scaleY, sprite->angle, RotatedSpriteColour(mode, alpha), true);
}

Rect* RotatedSprite::GetBounds(Rect* outRect, const RotatedSprite* sprite) {
    if (sprite->vehiclePart != nullptr) {
        int32_t r[4];
        VehiclePartImageOps::Bounds(sprite->vehiclePart, r);
        *outRect = Rect{r[0], r[1], r[2], r[3]};
    } else {
        *outRect = sprite->bounds;
    }
    return outRect;
}

int FreeRotatedSprite(RotatedSprite* sprite) {
    if (sprite == nullptr) return 0;
    delete[] sprite->vertices;
    // The sprite owns its vehicle part, whose texture is released while the part still exists. The
    // picture is left alone.
    if (sprite->vehiclePart != nullptr) {
        VehiclePartImageOps::ReleaseTexture(sprite->vehiclePart);
        VehiclePartImageOps::Free(sprite->vehiclePart);
    }
    delete sprite;
    return 1;
}
