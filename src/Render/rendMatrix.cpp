// 3x4 and 4x4 float matrices. The axes of a 3x4 matrix are the columns of its
// rotation, so a point (x, y, z) of the matrix's frame maps to
// pos + x right + y look + z up; the 4x4 form keeps the same rows plus w.
#include "Render/rendMatrix.h"

#include <cmath>
#include <utility>

#include "General/stdMath.h"

// Builds, combines, inverts and applies frames stored as three axis vectors plus a position, in a
// 3x4 form and in a 4x4 form with an added w column; the two constants here are those frames at
// the origin with axes along world x, y and z. Every rotation builder but BuildRotateReversed and
// BuildAxisAngle shares one sine/cosine expansion of (pitch, yaw, roll). The Post and Pre edits
// rest on Multiply, whose order is a * b with b applied first. Where a function first copies its
// inputs into locals, its output may be one of those inputs. InvertOrtho, InverseRotateVector and
// ExtractAngles are exact only for orthonormal axes, which Normalize restores.
const rendMatrix34 rendMatrix_identity34 = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
const rendMatrix44 rendMatrix_identity44 = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

namespace {

// Axes of Rz(yaw) * Rx(pitch) * Ry(roll), with x holding pitch, y yaw and z roll. All zero gives
// right (1,0,0), look (0,1,0) and up (0,0,1). Yaw 90 turns look to (-1,0,0), and pitch 90 turns it
// to (0,0,1), straight up.
void rendMatrix_RotationAxes(const rendVector3* angles, rendVector3* right, rendVector3* look,
                             rendVector3* up)
{
    float sP, cP, sY, cY, sR, cR;
    stdMath_SinCos(angles->x, &sP, &cP);
    stdMath_SinCos(angles->y, &sY, &cY);
    stdMath_SinCos(angles->z, &sR, &cR);
    right->x = cR * cY - sR * sY * sP;
    right->y = cR * sY + sR * cY * sP;
    right->z = -sR * cP;
    look->x = -sY * cP;
    look->y = cY * cP;
    look->z = sP;
    up->x = sR * cY + cR * sY * sP;
    up->y = sR * sY - cR * cY * sP;
    up->z = cR * cP;
}

} // namespace

// Rotation rows get w 0 and the position gets w 1. TransformVector44 then moves a w-1 point by pos
// and leaves a w-0 direction where it is.
void rendMatrix_To44(rendMatrix44* out, const rendMatrix34* m)
{
    rendMatrix34 src = *m;
    out->right = {src.right.x, src.right.y, src.right.z, 0.0f};
    out->look = {src.look.x, src.look.y, src.look.z, 0.0f};
    out->up = {src.up.x, src.up.y, src.up.z, 0.0f};
    out->pos = {src.pos.x, src.pos.y, src.pos.z, 1.0f};
}

// Drops every w without dividing by it, so only the affine part of m survives.
void rendMatrix_From44(rendMatrix34* out, const rendMatrix44* m)
{
    rendMatrix44 src = *m;
    out->right = {src.right.x, src.right.y, src.right.z};
    out->look = {src.look.x, src.look.y, src.look.z};
    out->up = {src.up.x, src.up.y, src.up.z};
    out->pos = {src.pos.x, src.pos.y, src.pos.z};
}

void rendMatrix_BuildRotateTranslate(rendMatrix34* m, const rendVector3* angles, const rendVector3* pos)
{
    // pos is read before the axes are written, so it may point at one of m's own vectors.
    rendVector3 p = *pos;
    rendMatrix_RotationAxes(angles, &m->right, &m->look, &m->up);
    m->pos = p;
}

// Built in 3x4 form and widened, so the rows get w 0 and pos gets w 1.
void rendMatrix_BuildRotateTranslate44(rendMatrix44* m, const rendVector3* angles, const rendVector3* pos)
{
    rendMatrix34 r;
    rendMatrix_BuildRotateTranslate(&r, angles, pos);
    rendMatrix_To44(m, &r);
}

void rendMatrix_BuildRotate(rendMatrix34* m, const rendVector3* angles)
{
    rendMatrix_RotationAxes(angles, &m->right, &m->look, &m->up);
    m->pos = {0.0f, 0.0f, 0.0f};
}

void rendMatrix_BuildRotate44(rendMatrix44* m, const rendVector3* angles)
{
    rendMatrix34 r;
    rendMatrix_BuildRotate(&r, angles);
    rendMatrix_To44(m, &r);
}

void rendMatrix_BuildTranslate(rendMatrix34* m, const rendVector3* v)
{
    // Copied first because v may be &m->pos, which the identity assignment would zero.
    rendVector3 p = *v;
    *m = rendMatrix_identity34;
    m->pos = p;
}

void rendMatrix_BuildTranslate44(rendMatrix44* m, const rendVector3* v)
{
    rendVector3 p = *v;
    *m = rendMatrix_identity44;
    m->pos = {p.x, p.y, p.z, 1.0f};
}

void rendMatrix_BuildScale(rendMatrix34* m, const rendVector3* v)
{
    // Diagonal scale with no translation. s is a copy, so v may alias one of m's vectors.
    rendVector3 s = *v;
    m->right = {s.x, 0.0f, 0.0f};
    m->look = {0.0f, s.y, 0.0f};
    m->up = {0.0f, 0.0f, s.z};
    m->pos = {0.0f, 0.0f, 0.0f};
}

void rendMatrix_BuildScale44(rendMatrix44* m, const rendVector3* v)
{
    rendVector3 s = *v;
    *m = rendMatrix_identity44;
    m->right.x = s.x;
    m->look.y = s.y;
    m->up.z = s.z;
}

namespace {

// Transposes the 3x3 rotation in place and leaves pos alone. For orthonormal axes the transpose is
// the inverse rotation.
void rendMatrix_Transpose33(rendMatrix34* m)
{
    std::swap(m->right.y, m->look.x);
    std::swap(m->right.z, m->up.x);
    std::swap(m->look.z, m->up.y);
}

} // namespace

// The rotation is the transpose of BuildRotate's for the same angles. The position is pos negated
// as given, without being rotated.
void rendMatrix_BuildInverseRotateTranslate(rendMatrix34* m, const rendVector3* angles, const rendVector3* pos)
{
    rendVector3 p = *pos;
    rendMatrix_RotationAxes(angles, &m->right, &m->look, &m->up);
    rendMatrix_Transpose33(m);
    m->pos = {-p.x, -p.y, -p.z};
}

// Ry(roll) * Rx(pitch) * Rz(yaw): yaw applied first, roll last.
void rendMatrix_BuildRotateReversed(rendMatrix34* m, const rendVector3* angles)
{
    // With all angles zero this gives the identity; pos is cleared.
    float sP, cP, sY, cY, sR, cR;
    stdMath_SinCos(angles->x, &sP, &cP);
    stdMath_SinCos(angles->y, &sY, &cY);
    stdMath_SinCos(angles->z, &sR, &cR);
    // Columns of Ry(R) Rx(P) Rz(Y), each the image of a unit axis.
    m->right = {cR * cY + sR * sP * sY, cP * sY, -sR * cY + cR * sP * sY};
    m->look = {-cR * sY + sR * sP * cY, cP * cY, sR * sY + cR * sP * cY};
    m->up = {sR * cP, -sP, cR * cP};
    m->pos = {0.0f, 0.0f, 0.0f};
}

// Rodrigues rotation by angle about axis, which must be unit length; right, look and up are the
// images of x, y and z. Example: axis (0,0,1) with angle 90 gives right (0,1,0) and look (-1,0,0).
void rendMatrix_BuildAxisAngle(rendMatrix34* m, const rendVector3* axis, float angle)
{
    float s, c;
    stdMath_SinCos(angle, &s, &c);
    float t = 1.0f - c;
    float x = axis->x, y = axis->y, z = axis->z;
    // An axis at or beyond z = ±1 is taken as exactly ±z, with a plain turn in the xy plane. For a
    // unit axis this matches the general branch: (0,0,-1) gives right (c,-s,0) either way.
    if (z >= 1.0f || z <= -1.0f) {
        if (z <= -1.0f)
            s = -s;
        m->right = {c, s, 0.0f};
        m->look = {-s, c, 0.0f};
        m->up = {0.0f, 0.0f, 1.0f};
    } else {
        m->right = {c + t * x * x, t * x * y + s * z, t * x * z - s * y};
        m->look = {t * x * y - s * z, c + t * y * y, t * y * z + s * x};
        m->up = {t * x * z + s * y, t * y * z - s * x, c + t * z * z};
    }
    m->pos = {0.0f, 0.0f, 0.0f};
}

void rendMatrix_BuildFromLook(rendMatrix34* m, const rendVector3* look)
{
    static const rendVector3 zAxis = {0.0f, 0.0f, 1.0f};
    static const rendVector3 xAxis = {1.0f, 0.0f, 0.0f};
    // look is stored as given, without normalising, and pos keeps whatever it held.
    m->look = *look;
    rendVector_Cross3(&m->right, &m->look, &zAxis);
    // right comes from look and world z. When that normalises to zero length (look along z, or
    // look zero), the frame is built from world x instead. In the first branch up is not
    // normalised, so its length equals look's.
    if (rendVector_Normalize3InPlace(&m->right) != 0.0f) {
        rendVector_Cross3(&m->up, &m->right, &m->look);
    } else {
        rendVector_Cross3(&m->up, &xAxis, &m->look);
        rendVector_Normalize3InPlace(&m->up);
        rendVector_Cross3(&m->right, &m->look, &m->up);
    }
}

void rendMatrix_BuildLookAt(rendMatrix34* m, const rendVector3* eye, const rendVector3* target, float roll)
{
    // eye is copied, so it may be &m->pos. The up reference starts as world z and is rolled about
    // the view direction before right and up are rebuilt from it.
    rendVector3 e = *eye;
    rendVector3 look;
    rendVector_Sub3(&look, target, &e);
    rendVector_Normalize3InPlace(&look);

    rendVector3 ref = {0.0f, 0.0f, 1.0f};
    // A near-vertical view (|look.z| > 0.999) would make look × z almost zero. The reference
    // therefore becomes -y when looking up and +y when looking down.
    if (std::fabs(look.z) > 0.999f)
        ref = look.z > 0.0f ? rendVector3{0.0f, -1.0f, 0.0f} : rendVector3{0.0f, 1.0f, 0.0f};

    rendMatrix34 turn;
    rendMatrix_BuildAxisAngle(&turn, &look, roll);
    rendMatrix_RotateVectorInPlace(&ref, &turn);

    m->look = look;
    rendVector_Cross3(&m->right, &look, &ref);
    rendVector_Normalize3InPlace(&m->right);
    rendVector_Cross3(&m->up, &m->right, &look);
    rendVector_Normalize3InPlace(&m->up);
    m->pos = e;
}

// Inverse of a frame with orthonormal axes: the axes are transposed and the position becomes -(R^T
// pos). Example: identity axes at (1,2,3) give position (-1,-2,-3). src is a copy, so out may
// equal m.
void rendMatrix_InvertOrtho(rendMatrix34* out, const rendMatrix34* m)
{
    rendMatrix34 src = *m;
    *out = src;
    rendMatrix_Transpose33(out);
    rendVector3 p;
    rendMatrix_RotateVector(&p, &src.pos, out);
    out->pos = {-p.x, -p.y, -p.z};
}

void rendMatrix_ExtractAngles(const rendMatrix34* m, rendVector3* angles)
{
    // Recovers (pitch, yaw, roll) in degrees from look and right only; up is never read, and the
    // axes are assumed orthonormal. h is the horizontal length of look. Yaw is acos(ly/h), written
    // as 90 - asin, and pitch is acos(h); their signs come from lx and lz.
    const float lx = m->look.x, ly = m->look.y, lz = m->look.z;
    const float rx = m->right.x, ry = m->right.y, rz = m->right.z;
    const float h = std::sqrt(lx * lx + ly * ly);
    float pitch, yaw, roll = 0.0f;

    // Example: look (-1,0,0) gives ly/h = 0, so yaw is 90. It stays positive because lx is not
    // positive, which matches BuildRotate with yaw 90.
    if (h >= 0.001f) {
        yaw = 90.0f - stdMath_ArcSin3(ly / h);
        if (lx > 0.0f)
            yaw = -yaw;
    } else {
        // Looking straight up or down: the whole turn about the vertical is roll.
        yaw = 0.0f;
        // With yaw fixed at 0, roll is acos(rx), and its sign comes from ry compared with the
        // direction of look.
        roll = 90.0f - stdMath_ArcSin3(rx);
        if ((ry < 0.0f && lz > 0.0f) || (ry > 0.0f && lz < 0.0f))
            roll = -roll;
    }

    // An h at or above 1 from rounding would leave asin's domain, so pitch is pinned at 0. An h
    // below 0.001 pins pitch at ±90.
    if (h < 0.001f)
        pitch = 90.0f;
    else if (h >= 1.0f)
        pitch = 0.0f;
    else
        pitch = 90.0f - stdMath_ArcSin3(h);
    if (lz < 0.0f)
        pitch = -pitch;

    if (h >= 0.001f) {
        // t is the cosine of roll. For yaw 0, look is (0,cP,sP) and right's x is cR, so t = cR.
        // Values at or past ±1 are pinned to 0 or 180, and rz > 0 (sin roll < 0) flips the sign.
        float t = (ly * rx - lx * ry) / h;
        if (t >= 1.0f)
            roll = 0.0f;
        else if (t <= -1.0f)
            roll = 180.0f;
        else
            roll = 90.0f - stdMath_ArcSin3(t);
        if (rz > 0.0f)
            roll = -roll;
    }

    angles->x = pitch;
    angles->y = yaw;
    angles->z = roll;
}

void rendMatrix_Normalize(rendMatrix34* m)
{
    // Rebuilds an orthonormal frame that keeps look's direction. up is made perpendicular to right
    // and look, look and up are normalised, and right is rebuilt from them. pos is untouched.
    rendVector_Cross3(&m->up, &m->right, &m->look);
    rendVector_Normalize3InPlace(&m->look);
    rendVector_Normalize3InPlace(&m->up);
    rendVector_Cross3(&m->right, &m->look, &m->up);
}

void rendMatrix_Identity34(rendMatrix34* m) { *m = rendMatrix_identity34; }
void rendMatrix_Identity44(rendMatrix44* m) { *m = rendMatrix_identity44; }
void rendMatrix_Copy34(rendMatrix34* out, const rendMatrix34* m) { *out = *m; }
void rendMatrix_Copy44(rendMatrix44* out, const rendMatrix44* m) { *out = *m; }

void rendMatrix_Transpose44(rendMatrix44* out, const rendMatrix44* m)
{
    // s is a copy, so out may equal m.
    rendMatrix44 s = *m;
    out->right = {s.right.x, s.look.x, s.up.x, s.pos.x};
    out->look = {s.right.y, s.look.y, s.up.y, s.pos.y};
    out->up = {s.right.z, s.look.z, s.up.z, s.pos.z};
    out->pos = {s.right.w, s.look.w, s.up.w, s.pos.w};
}

void rendMatrix_Multiply(rendMatrix34* out, const rendMatrix34* a, const rendMatrix34* b)
{
    // Each of b's axes is rotated by a and b's position is transformed by a, giving a * b.
    // Example: translation (1,0,0) times translation (0,2,0) has position (1,2,0). The result goes
    // through r, so out may be a or b.
    rendMatrix34 r;
    rendMatrix_RotateVector(&r.right, &b->right, a);
    rendMatrix_RotateVector(&r.look, &b->look, a);
    rendMatrix_RotateVector(&r.up, &b->up, a);
    rendMatrix_TransformPoint(&r.pos, &b->pos, a);
    *out = r;
}

void rendMatrix_Multiply44(rendMatrix44* out, const rendMatrix44* a, const rendMatrix44* b)
{
    // Every row of b, w included, passes through TransformVector44, so this is the full 4x4
    // product with no affine assumption. r lets out alias a or b.
    rendMatrix44 r;
    rendMatrix_TransformVector44(&r.right, &b->right, a);
    rendMatrix_TransformVector44(&r.look, &b->look, a);
    rendMatrix_TransformVector44(&r.up, &b->up, a);
    rendMatrix_TransformVector44(&r.pos, &b->pos, a);
    *out = r;
}

// The Post forms give m * a, with a acting first, in m's own frame. The Pre forms give a * m, with
// a acting after m, in the outer frame.
void rendMatrix_PostMultiply(rendMatrix34* m, const rendMatrix34* a) { rendMatrix_Multiply(m, m, a); }
void rendMatrix_PostMultiply44(rendMatrix44* m, const rendMatrix44* a) { rendMatrix_Multiply44(m, m, a); }
void rendMatrix_PreMultiply(rendMatrix34* m, const rendMatrix34* a) { rendMatrix_Multiply(m, a, m); }
void rendMatrix_PreMultiply44(rendMatrix44* m, const rendMatrix44* a) { rendMatrix_Multiply44(m, a, m); }

void rendMatrix_PostRotate(rendMatrix34* m, const rendVector3* angles)
{
    rendMatrix34 r;
    rendMatrix_BuildRotate(&r, angles);
    rendMatrix_Multiply(m, m, &r);
}

void rendMatrix_PostRotate44(rendMatrix44* m, const rendVector3* angles)
{
    rendMatrix44 r;
    rendMatrix_BuildRotate44(&r, angles);
    rendMatrix_Multiply44(m, m, &r);
}

void rendMatrix_PreRotate(rendMatrix34* m, const rendVector3* angles)
{
    rendMatrix34 r;
    rendMatrix_BuildRotate(&r, angles);
    rendMatrix_Multiply(m, &r, m);
}

void rendMatrix_PreRotate44(rendMatrix44* m, const rendVector3* angles)
{
    rendMatrix44 r;
    rendMatrix_BuildRotate44(&r, angles);
    rendMatrix_Multiply44(m, &r, m);
}

void rendMatrix_PostTranslate(rendMatrix34* m, const rendVector3* v)
{
    // Same as m * translation(v) without building that matrix: v is turned into m's frame and
    // added to pos. The axes are unchanged.
    rendVector3 d;
    rendMatrix_RotateVector(&d, v, m);
    rendVector_Add3Acc(&m->pos, &d);
}

void rendMatrix_PostTranslate44(rendMatrix44* m, const rendVector3* v)
{
    rendMatrix44 t;
    rendMatrix_BuildTranslate44(&t, v);
    rendMatrix_Multiply44(m, m, &t);
}

// translation(v) * m: v is added to pos in the outer frame, and the axes are unchanged.
void rendMatrix_PreTranslate(rendMatrix34* m, const rendVector3* v) { rendVector_Add3Acc(&m->pos, v); }

void rendMatrix_PreTranslate44(rendMatrix44* m, const rendVector3* v)
{
    rendMatrix44 t;
    rendMatrix_BuildTranslate44(&t, v);
    rendMatrix_Multiply44(m, &t, m);
}

void rendMatrix_PostScale(rendMatrix34* m, const rendVector3* v)
{
    // m * scale(v): each axis is scaled by its own component (right by x, look by y, up by z). pos
    // is unchanged.
    rendVector3 s = *v;
    rendVector_Scale3InPlace(&m->right, s.x);
    rendVector_Scale3InPlace(&m->look, s.y);
    rendVector_Scale3InPlace(&m->up, s.z);
}

void rendMatrix_PostScale44(rendMatrix44* m, const rendVector3* v)
{
    rendMatrix44 t;
    rendMatrix_BuildScale44(&t, v);
    rendMatrix_Multiply44(m, m, &t);
}

namespace {

void rendMatrix_ScaleComponents(rendVector3* a, const rendVector3* s)
{
    a->x *= s->x;
    a->y *= s->y;
    a->z *= s->z;
}

} // namespace

void rendMatrix_PreScale(rendMatrix34* m, const rendVector3* v)
{
    // scale(v) * m: every vector, pos included, is scaled per component in the outer frame.
    rendVector3 s = *v;
    rendMatrix_ScaleComponents(&m->right, &s);
    rendMatrix_ScaleComponents(&m->look, &s);
    rendMatrix_ScaleComponents(&m->up, &s);
    rendMatrix_ScaleComponents(&m->pos, &s);
}

void rendMatrix_PreScale44(rendMatrix44* m, const rendVector3* v)
{
    rendMatrix44 t;
    rendMatrix_BuildScale44(&t, v);
    rendMatrix_Multiply44(m, &t, m);
}

namespace {

rendVector3* rendMatrix_Axis(rendMatrix34* m, int i)
{
    // An index outside 0..3 gives null. SetAxis and GetAxis then do nothing, and out is left
    // unwritten.
    switch (i) {
    case 0: return &m->right;
    case 1: return &m->look;
    case 2: return &m->up;
    case 3: return &m->pos;
    default: return nullptr;
    }
}

rendVector4* rendMatrix_Row44(rendMatrix44* m, int i)
{
    switch (i) {
    case 0: return &m->right;
    case 1: return &m->look;
    case 2: return &m->up;
    case 3: return &m->pos;
    default: return nullptr;
    }
}

} // namespace

void rendMatrix_SetAxis(rendMatrix34* m, int i, const rendVector3* v)
{
    if (rendVector3* axis = rendMatrix_Axis(m, i))
        *axis = *v;
}

void rendMatrix_SetRow44(rendMatrix44* m, int i, const rendVector4* v)
{
    if (rendVector4* row = rendMatrix_Row44(m, i))
        *row = *v;
}

void rendMatrix_GetAxis(const rendMatrix34* m, int i, rendVector3* out)
{
    // The const_cast only shares the lookup; nothing is written through it.
    if (const rendVector3* axis = rendMatrix_Axis(const_cast<rendMatrix34*>(m), i))
        *out = *axis;
}

void rendMatrix_GetRow44(const rendMatrix44* m, int i, rendVector3* out)
{
    // w is dropped.
    if (const rendVector4* row = rendMatrix_Row44(const_cast<rendMatrix44*>(m), i))
        *out = {row->x, row->y, row->z};
}

void rendMatrix_InverseRotateVector(rendVector3* out, const rendVector3* v, const rendMatrix34* m)
{
    // Dotting with each axis gives R^T v, the inverse rotation when the axes are orthonormal. s is
    // a copy, so out may be v.
    rendVector3 s = *v;
    out->x = rendVector_Dot3(&s, &m->right);
    out->y = rendVector_Dot3(&s, &m->look);
    out->z = rendVector_Dot3(&s, &m->up);
}

void rendMatrix_RotateVectorInPlace(rendVector3* v, const rendMatrix34* m) { rendMatrix_RotateVector(v, v, m); }

void rendMatrix_TransformPointInPlace(rendVector3* p, const rendMatrix34* m) { rendMatrix_TransformPoint(p, p, m); }

void rendMatrix_TransformVector44(rendVector4* out, const rendVector4* v, const rendMatrix44* m)
{
    // out = x right + y look + z up + w pos, over all four components. The inputs are read first,
    // so out may be v.
    float x = v->x, y = v->y, z = v->z, w = v->w;
    out->x = x * m->right.x + y * m->look.x + z * m->up.x + w * m->pos.x;
    out->y = x * m->right.y + y * m->look.y + z * m->up.y + w * m->pos.y;
    out->z = x * m->right.z + y * m->look.z + z * m->up.z + w * m->pos.z;
    out->w = x * m->right.w + y * m->look.w + z * m->up.w + w * m->pos.w;
}

void rendMatrix_TransformVector44InPlace(rendVector4* v, const rendMatrix44* m)
{
    rendMatrix_TransformVector44(v, v, m);
}

void rendMatrix_TransformPointTo4(rendVector4* out, const rendVector3* p, const rendMatrix44* m)
{
    rendVector4 v = {p->x, p->y, p->z, 1.0f};
    rendMatrix_TransformVector44(out, &v, m);
}

void rendMatrix_TransformPointTo4InPlace(rendVector4* p, const rendMatrix44* m)
{
    // p's own w is ignored and taken as 1.
    rendVector4 v = {p->x, p->y, p->z, 1.0f};
    rendMatrix_TransformVector44(p, &v, m);
}

void rendMatrix_TransformPoints(const rendMatrix34* m, const rendVector3* in, rendVector3* out, int count)
{
    // The matrix is copied once for the loop, and a count of 0 or below does nothing. in and out
    // may be the same array, because each element is read before it is written.
    const rendMatrix34 t = *m;
    for (int i = 0; i < count; ++i)
        rendMatrix_TransformPoint(&out[i], &in[i], &t);
}

void rendMatrix_TransformPoints44(const rendMatrix44* m, const rendVector4* in, rendVector4* out, int count)
{
    const rendMatrix44 t = *m;
    for (int i = 0; i < count; ++i)
        rendMatrix_TransformVector44(&out[i], &in[i], &t);
}
