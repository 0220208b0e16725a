#pragma once
// 3 x 3 transforms of 2D points in homogeneous form. Points are row vectors:
// (x', y', 1) = (x, y, 1) x M, so x' = m0*x + m3*y + m6 and y' = m1*x + m4*y + m7.
// A product A x B applies A first, then B.
#include "core/Rect.h"

struct Transform2D {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

void Transform2DIdentity(Transform2D* m);
void Transform2DCopy(const Transform2D& source, Transform2D* destination);
void Transform2DMultiply(const Transform2D& a, const Transform2D& b, Transform2D* out);
void Transform2DScale(const Transform2D& m, Transform2D* out, float sx, float sy);
void Transform2DTranslate(const Transform2D& m, Transform2D* out, float tx, float ty);
// R = (cos a, sin a, 0 / -sin a, cos a, 0 / 0, 0, 1), a in radians.
void Transform2DRotate(const Transform2D& m, Transform2D* out, float angle);
Vec2f Transform2DApply(const Transform2D& m, Vec2f p);

// The sprite transform, built in the fixed order of the 2D transformation
// helper the drawing relies on: scaling centre, scaling rotation, scaling,
// rotation centre, rotation, translation:
//   M = T(-Sc) . Rs(-sr) . S . Rs(sr) . T(Sc) . T(-Rc) . R(angle) . T(Rc) . T(t)
// A missing centre, scaling or translation counts as (0, 0), (1, 1), (0, 0).
Transform2D BuildSpriteTransform(const Vec2f* scalingCentre, float scalingRotation, const Vec2f* scaling,
                                 const Vec2f* rotationCentre, float rotation, const Vec2f* translation);

// The four corners (top-left, top-right, bottom-right, bottom-left) of a
// sprite quad of width x height placed at (0, 0) in sprite space, transformed.
void SpriteQuadCorners(const Transform2D& m, float width, float height, float outXY[8]);
