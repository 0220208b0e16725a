/*
 * Composes 3 x 3 matrices that place 2D sprites and runs points through them. Scale, translate and
 * rotate each build an elementary matrix and multiply it on the right of the input, so the new
 * step acts after those already there. The sprite builder chains such steps on one matrix, and the
 * corner function applies a finished matrix to a quad.
 */
#include "gfx/Transform2D.h"

#include <cmath>

void Transform2DIdentity(Transform2D* m) { *m = Transform2D{}; }

void Transform2DCopy(const Transform2D& source, Transform2D* destination) { *destination = source; }

void Transform2DMultiply(const Transform2D& a, const Transform2D& b, Transform2D* out) {
    // The product is gathered in a local because callers pass the same matrix as input and output;
    // writing straight to out would overwrite entries that later sums still read.
    Transform2D r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[3 * i + j] = a.m[3 * i] * b.m[j] + a.m[3 * i + 1] * b.m[3 + j] + a.m[3 * i + 2] * b.m[6 + j];
    *out = r;
}

void Transform2DScale(const Transform2D& m, Transform2D* out, float sx, float sy) {
    Transform2D s;
    s.m[0] = sx;
    s.m[4] = sy;
    Transform2DMultiply(m, s, out);
}

void Transform2DTranslate(const Transform2D& m, Transform2D* out, float tx, float ty) {
    Transform2D t;
    t.m[6] = tx;
    t.m[7] = ty;
    Transform2DMultiply(m, t, out);
}

void Transform2DRotate(const Transform2D& m, Transform2D* out, float angle) {
    Transform2D r;
    const float c = std::cos(angle), s = std::sin(angle);
    r.m[0] = c;
    r.m[1] = s;
    r.m[3] = -s;
    r.m[4] = c;
    Transform2DMultiply(m, r, out);
}

Vec2f Transform2DApply(const Transform2D& m, Vec2f p) {
    // The third column is not read, so there is no perspective divide.
    return Vec2f{m.m[0] * p.x + m.m[3] * p.y + m.m[6], m.m[1] * p.x + m.m[4] * p.y + m.m[7]};
}

Transform2D BuildSpriteTransform(const Vec2f* scalingCentre, float scalingRotation, const Vec2f* scaling,
                                 const Vec2f* rotationCentre, float rotation, const Vec2f* translation) {
    const Vec2f sc = scalingCentre != nullptr ? *scalingCentre : Vec2f{};
    const Vec2f s = scaling != nullptr ? *scaling : Vec2f{1, 1};
    const Vec2f rc = rotationCentre != nullptr ? *rotationCentre : Vec2f{};
    const Vec2f t = translation != nullptr ? *translation : Vec2f{};
    Transform2D m;
    Transform2DTranslate(m, &m, -sc.x, -sc.y);
    // Turning back before the scaling and forward after it sets the axes of the stretch; with
    // equal factors the two turns cancel, apart from rounding.
    Transform2DRotate(m, &m, -scalingRotation);
    Transform2DScale(m, &m, s.x, s.y);
    Transform2DRotate(m, &m, scalingRotation);
    Transform2DTranslate(m, &m, sc.x, sc.y);
    Transform2DTranslate(m, &m, -rc.x, -rc.y);
    Transform2DRotate(m, &m, rotation);
    Transform2DTranslate(m, &m, rc.x, rc.y);
    Transform2DTranslate(m, &m, t.x, t.y);
    return m;
}

void SpriteQuadCorners(const Transform2D& m, float width, float height, float outXY[8]) {
    const Vec2f corners[4] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    for (int i = 0; i < 4; ++i) {
        const Vec2f p = Transform2DApply(m, corners[i]);
        outXY[2 * i] = p.x;
        outXY[2 * i + 1] = p.y;
    }
}
