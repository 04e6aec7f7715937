// Float vectors of 2, 3 and 4 components. Straight-line arithmetic on caller
// storage; the rotation and angle helpers follow the conventions of rendMatrix.
#include "Render/rendVector.h"

#include <cmath>
#include <utility>

#include "General/stdMath.h"
#include "Render/rendMatrix.h"

void rendVector_Set2(rendVector2* v, float x, float y)
{
    v->x = x;
    v->y = y;
}

void rendVector_Set3(rendVector3* v, float x, float y, float z)
{
    v->x = x;
    v->y = y;
    v->z = z;
}

void rendVector_Set4(rendVector4* v, float x, float y, float z, float w)
{
    v->x = x;
    v->y = y;
    v->z = z;
    v->w = w;
}

// Copies by struct assignment, which also works when out and v are the same.
void rendVector_Copy2(rendVector2* out, const rendVector2* v) { *out = *v; }
void rendVector_Copy3(rendVector3* out, const rendVector3* v) { *out = *v; }
void rendVector_Copy4(rendVector4* out, const rendVector4* v) { *out = *v; }

void rendVector_Neg2(rendVector2* out, const rendVector2* v)
{
    out->x = -v->x;
    out->y = -v->y;
}

void rendVector_Neg3(rendVector3* out, const rendVector3* v)
{
    out->x = -v->x;
    out->y = -v->y;
    out->z = -v->z;
}

void rendVector_Neg4(rendVector4* out, const rendVector4* v)
{
    out->x = -v->x;
    out->y = -v->y;
    out->z = -v->z;
    out->w = -v->w;
}

// The in-place forms pass one pointer as both input and output; each component is read before it
// is written, so this works.
void rendVector_Neg2InPlace(rendVector2* v) { rendVector_Neg2(v, v); }
void rendVector_Neg3InPlace(rendVector3* v) { rendVector_Neg3(v, v); }
void rendVector_Neg4InPlace(rendVector4* v) { rendVector_Neg4(v, v); }

void rendVector_Add2(rendVector2* out, const rendVector2* a, const rendVector2* b)
{
    out->x = a->x + b->x;
    out->y = a->y + b->y;
}

void rendVector_Add4(rendVector4* out, const rendVector4* a, const rendVector4* b)
{
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    out->z = a->z + b->z;
    out->w = a->w + b->w;
}

// The Acc forms add into their first argument, for example a = (1,2) plus b = (3,4) leaves a =
// (4,6).
void rendVector_Add2Acc(rendVector2* a, const rendVector2* b) { rendVector_Add2(a, a, b); }
void rendVector_Add3Acc(rendVector3* a, const rendVector3* b) { rendVector_Add3(a, a, b); }
void rendVector_Add4Acc(rendVector4* a, const rendVector4* b) { rendVector_Add4(a, a, b); }

void rendVector_Sub2(rendVector2* out, const rendVector2* a, const rendVector2* b)
{
    out->x = a->x - b->x;
    out->y = a->y - b->y;
}

void rendVector_Sub4(rendVector4* out, const rendVector4* a, const rendVector4* b)
{
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
    out->w = a->w - b->w;
}

void rendVector_Sub2Acc(rendVector2* a, const rendVector2* b) { rendVector_Sub2(a, a, b); }
void rendVector_Sub3Acc(rendVector3* a, const rendVector3* b) { rendVector_Sub3(a, a, b); }
void rendVector_Sub4Acc(rendVector4* a, const rendVector4* b) { rendVector_Sub4(a, a, b); }

float rendVector_Dot2(const rendVector2* a, const rendVector2* b) { return a->x * b->x + a->y * b->y; }

float rendVector_Dot4(const rendVector4* a, const rendVector4* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// Euclidean length, the square root of the vector's dot product with itself: (3,4) gives 5.
float rendVector_Len2(const rendVector2* v) { return std::sqrt(rendVector_Dot2(v, v)); }
float rendVector_Len3(const rendVector3* v) { return std::sqrt(rendVector_Dot3(v, v)); }
float rendVector_Len4(const rendVector4* v) { return std::sqrt(rendVector_Dot4(v, v)); }

float rendVector_Normalize2(rendVector2* out, const rendVector2* v)
{
    float len = rendVector_Len2(v);
    // Only an exactly zero length takes this branch and returns 0; any non-zero length, however
    // tiny, is divided by.
    if (len == 0.0f) {
        *out = *v;
        return 0.0f;
    }
    // Divides each component by the length, so (3,4) becomes (0.6,0.8) and the function returns 5.
    out->x = v->x / len;
    out->y = v->y / len;
    return len;
}

float rendVector_Normalize3(rendVector3* out, const rendVector3* v)
{
    float len = rendVector_Len3(v);
    if (len == 0.0f) {
        *out = *v;
        return 0.0f;
    }
    out->x = v->x / len;
    out->y = v->y / len;
    out->z = v->z / len;
    return len;
}

float rendVector_Normalize4(rendVector4* out, const rendVector4* v)
{
    float len = rendVector_Len4(v);
    if (len == 0.0f) {
        *out = *v;
        return 0.0f;
    }
    out->x = v->x / len;
    out->y = v->y / len;
    out->z = v->z / len;
    out->w = v->w / len;
    return len;
}

// In-place forms return the original length, just as the two-argument forms do.
float rendVector_Normalize2InPlace(rendVector2* v) { return rendVector_Normalize2(v, v); }
float rendVector_Normalize3InPlace(rendVector3* v) { return rendVector_Normalize3(v, v); }
float rendVector_Normalize4InPlace(rendVector4* v) { return rendVector_Normalize4(v, v); }

void rendVector_Scale2(rendVector2* out, const rendVector2* v, float s)
{
    out->x = v->x * s;
    out->y = v->y * s;
}

void rendVector_Scale4(rendVector4* out, const rendVector4* v, float s)
{
    out->x = v->x * s;
    out->y = v->y * s;
    out->z = v->z * s;
    out->w = v->w * s;
}

void rendVector_Scale2InPlace(rendVector2* v, float s) { rendVector_Scale2(v, v, s); }
void rendVector_Scale3InPlace(rendVector3* v, float s) { rendVector_Scale3(v, v, s); }
void rendVector_Scale4InPlace(rendVector4* v, float s) { rendVector_Scale4(v, v, s); }

void rendVector_Div2(rendVector2* out, const rendVector2* v, float s)
{
    out->x = v->x / s;
    out->y = v->y / s;
}

// Div3 and Div4 multiply by the reciprocal, so their last bit can differ from Div2's true
// division; an s of 0 gives infinite or NaN components in every form.
void rendVector_Div3(rendVector3* out, const rendVector3* v, float s) { rendVector_Scale3(out, v, 1.0f / s); }
void rendVector_Div4(rendVector4* out, const rendVector4* v, float s) { rendVector_Scale4(out, v, 1.0f / s); }
void rendVector_Div2InPlace(rendVector2* v, float s) { rendVector_Div2(v, v, s); }
void rendVector_Div3InPlace(rendVector3* v, float s) { rendVector_Div3(v, v, s); }
void rendVector_Div4InPlace(rendVector4* v, float s) { rendVector_Div4(v, v, s); }

void rendVector_Cross3(rendVector3* out, const rendVector3* a, const rendVector3* b)
{
    // Builds the result in a temporary first, so out may alias a or b; Cross3InPlace depends on
    // this. For example, (1,0,0) × (0,1,0) = (0,0,1).
    rendVector3 r;
    r.x = a->y * b->z - a->z * b->y;
    r.y = a->z * b->x - a->x * b->z;
    r.z = a->x * b->y - a->y * b->x;
    *out = r;
}

void rendVector_Cross3InPlace(rendVector3* a, const rendVector3* b) { rendVector_Cross3(a, a, b); }

namespace {

// Estimates the length without a square root. (3,4,0) sorts to 4, 3, 0 and gives 4 + 0.34375·3 =
// 5.03125, where the exact length is 5; (1,1,1) gives 1.59375, where the exact length is about
// 1.732.
float rendVector_ApproxLength3(const rendVector3* v)
{
    float a = std::fabs(v->x);
    float b = std::fabs(v->y);
    float c = std::fabs(v->z);
    // Order into largest a, middle b, smallest c.
    if (a < b) std::swap(a, b);
    // After the first two swaps c holds the smallest; the third swap orders the remaining two.
    if (b < c) std::swap(b, c);
    if (a < b) std::swap(a, b);
    return a + 0.34375f * b + 0.25f * c;
}

} // namespace

// A zero vector gives infinite 1/L and NaN components; its callers never pass one.
float rendVector_NormalizeApprox3(rendVector3* out, const rendVector3* v)
{
    float len = rendVector_ApproxLength3(v);
    // The result is only near unit length: (3,4,0) divided by 5.03125 has a true length of about
    // 0.994.
    rendVector_Scale3(out, v, 1.0f / len);
    return len;
}

float rendVector_NormalizeApprox3InPlace(rendVector3* v) { return rendVector_NormalizeApprox3(v, v); }

void rendVector_Rotate3(rendVector3* out, const rendVector3* v, const rendVector3* angles)
{
    rendMatrix34 m;
    // Builds a rotation matrix on every call; when many vectors share the same angles, building
    // the matrix once through rendMatrix costs less.
    rendMatrix_BuildRotate(&m, angles);
    rendMatrix_RotateVector(out, v, &m);
}

void rendVector_Rotate3InPlace(rendVector3* v, const rendVector3* angles) { rendVector_Rotate3(v, v, angles); }

void rendVector_ExtractAngles(const rendVector3* dir, rendVector3* angles)
{
    // z is taken as the sine of the elevation, which holds only for a unit-length direction.
    float pitch = stdMath_ArcSin3(dir->z);
    // ArcTan4(a, b) is minus the angle of (a, b) from a toward b, which is
    // -atan2(x, y) taken with a = y and b = x.
    float yaw = stdMath_ArcTan4(dir->y, dir->x);
    // A direction alone carries no roll, so roll is set to 0.
    angles->x = pitch;
    angles->y = yaw;
    angles->z = 0.0f;
}
