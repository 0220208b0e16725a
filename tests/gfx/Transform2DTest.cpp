// The sprite transform's order and the rotated sprite's corners and bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/RotatedSprite.h"
#include "gfx/TexturePicture.h"
#include "gfx/Transform2D.h"

namespace {
constexpr float kHalfPi = 1.57079632679f;

// Corners are listed as x, y pairs in the order (0, 0), (w, 0), (w, h), (0, h). The move comes
// last: under scale (2, 3) the corner at the origin still lands on (5, 5), so the offset itself is
// not scaled.
TEST(Transform2D, SpriteCornersFollowTheHelperOrder) {
    struct Case {
        const char* what;
        Vec2f sc, scale, rc;
        float angle;
        Vec2f t;
        float w, h;
        float corners[8];
    };
    // In "quarter turn about centre" the corner (0, 0) becomes (-2, -1) relative to (2, 1), turns
    // to (1, -2) by (x, y) -> (-y, x), and returns to (3, -1).
    const Case cases[] = {
        {"identity", {0, 0}, {1, 1}, {0, 0}, 0, {0, 0}, 4, 2, {0, 0, 4, 0, 4, 2, 0, 2}},
        {"translation", {0, 0}, {1, 1}, {0, 0}, 0, {10, 20}, 4, 2, {10, 20, 14, 20, 14, 22, 10, 22}},
        {"scale about origin", {0, 0}, {2, 3}, {0, 0}, 0, {5, 5}, 4, 2, {5, 5, 13, 5, 13, 11, 5, 11}},
        {"scale about centre", {2, 1}, {2, 2}, {0, 0}, 0, {0, 0}, 4, 2, {-2, -1, 6, -1, 6, 3, -2, 3}},
        {"quarter turn about origin", {0, 0}, {1, 1}, {0, 0}, kHalfPi, {0, 0}, 4, 2, {0, 0, 0, 4, -2, 4, -2, 0}},
        {"quarter turn about centre", {0, 0}, {1, 1}, {2, 1}, kHalfPi, {0, 0}, 4, 2, {3, -1, 3, 3, 1, 3, 1, -1}},
        {"scale then turn then move", {0, 0}, {2, 2}, {0, 0}, kHalfPi, {10, 20}, 1, 1, {10, 20, 10, 22, 8, 22, 8, 20}},
        // A part of a texture drawn scaled: the scaling centre is the part's
        // centre in texture coordinates (6, 6) while the quad sits at (0, 0).
        {"part of a texture, scaled", {6, 6}, {2, 2}, {6, 6}, 0, {0, 0}, 4, 4, {-6, -6, 2, -6, 2, 2, -6, 2}},
    };
    for (const Case& c : cases) {
        const Transform2D m = BuildSpriteTransform(&c.sc, 0.0f, &c.scale, &c.rc, c.angle, &c.t);
        float xy[8];
        SpriteQuadCorners(m, c.w, c.h, xy);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(xy[i], c.corners[i], 1e-4) << c.what << " coordinate " << i;
    }
}

TEST(Transform2D, RotateScaleTranslateAsRowVectors) {
    Transform2D r;
    Transform2DRotate(Transform2D{}, &r, kHalfPi);
    // Row vectors multiply from the left, so the first row is where (1, 0) goes: (0, 1). A
    // translation would sit in the last row.
    const float want[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(r.m[i], want[i], 1e-6);
    Transform2D m;
    // Source and destination are the same object here, so each helper must cope with overwriting
    // its input. The point (1, 0) goes to (2, 0), then (0, 2), then (10, 22).
    Transform2DScale(m, &m, 2, 2);
    Transform2DRotate(m, &m, kHalfPi);
    Transform2DTranslate(m, &m, 10, 20);
    const Vec2f p = Transform2DApply(m, Vec2f{1, 0});
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 22, 1e-5);
}

TEST(RotatedSprite, CornersBoundsAndColours) {
    TexturePicture pic;
    pic.width = 32;
    pic.height = 16;
    pic.hotspotX = 16;
    pic.hotspotY = 8;
    RotatedSprite* s = NewRotatedSprite(-1, 1);  // no picture table: no picture
    RotatedSprite::SetPictureEntry(s, &pic);
    // Far corners are inclusive: 32 - 16 - 1 = 15 and 16 - 8 - 1 = 7.
    const float want[8] = {-16, -8, 15, -8, 15, 7, -16, 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->vertices[i].x, want[2 * i]);
        EXPECT_EQ(s->vertices[i].y, want[2 * i + 1]);
    }
    Rect b;
    // The bounds differ from the corners' extents: x runs from -8 to 7 here, but from -16 to 15 in
    // the vertices.
    RotatedSprite::GetBounds(&b, s);
    EXPECT_EQ(b.left, -8);
    EXPECT_EQ(b.top, -8);
    EXPECT_EQ(b.right, 7);
    EXPECT_EQ(b.bottom, 7);
    // At the view origin, scale 1, angle 0: the corners land relative to the hotspot.
    RotatedSprite::Draw(s, 0, 0, 0, 0, 0);
    EXPECT_EQ(s->vertices[0].screenX, -16);
    EXPECT_EQ(s->vertices[2].screenY, 7);
    // Only mode 3 of these three puts the second argument into the top byte; modes 1 and 0 give
    // 0x80 and 0xFF whatever it is.
    EXPECT_EQ(RotatedSpriteColour(3, 0x40), 0x40FFFFFFu);
    EXPECT_EQ(RotatedSpriteColour(1, 0x40), 0x80FFFFFFu);
    EXPECT_EQ(RotatedSpriteColour(0, 0x40), 0xFFFFFFFFu);
    EXPECT_EQ(FreeRotatedSprite(s), 1);
    EXPECT_EQ(FreeRotatedSprite(nullptr), 0);
}
}  // namespace
