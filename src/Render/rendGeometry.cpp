// Vector geometry for loaders and lighting: triangle normals with tiny
// components snapped to zero, collinearity, plane distance and angles.
#include "Render/rendGeometry.h"

#include <cmath>

#include "General/stdMath.h"

// Components of a unit normal below this become exactly zero, so rounding noise such as 3e-8
// cannot leave an axis-aligned normal slightly tilted.
static const float RENDGEOMETRY_NORMAL_EPSILON = 1e-6f;

void rendGeometry_TriangleNormal(rendVector3* out, const rendVector3* a, const rendVector3* b, const rendVector3* c)
{
    rendVector3 e1, e2, n;
    rendVector_Sub3(&e1, b, a);
    rendVector_Sub3(&e2, c, a);
    // Both edges are made unit length before the cross product, so its length is the sine of the
    // corner angle at a; the result is normalised again below.
    rendVector_Normalize3InPlace(&e1);
    rendVector_Normalize3InPlace(&e2);
    rendVector_Cross3(&n, &e1, &e2);
    rendVector_Normalize3InPlace(&n);
    // Snapping comes after the final normalisation and the vector is not renormalised, so a
    // snapped normal can be short by at most the dropped parts.
    rendGeometry_SnapToZero(&n, RENDGEOMETRY_NORMAL_EPSILON);
    *out = n;
}

int rendGeometry_IsCollinear(const rendVector3* a, const rendVector3* b, const rendVector3* c)
{
    rendVector3 e1, e2;
    rendVector_Sub3(&e1, b, a);
    rendVector_Sub3(&e2, c, a);
    rendVector_Normalize3InPlace(&e1);
    rendVector_Normalize3InPlace(&e2);
    // An absolute cosine from 0.999 to 1.001 means the edges lie within about 2.6 degrees of the
    // same or opposite direction; the upper bound admits rounding just above 1.
    const float d = std::fabs(rendVector_Dot3(&e1, &e2));
    return d >= 0.999f && d <= 1.001f;
}

float rendGeometry_PlaneDistance(const rendVector3* point, const rendVector3* normal, const rendVector3* onPlane)
{
    rendVector3 d;
    rendVector_Sub3(&d, point, onPlane);
    // Signed: positive on the side the normal points to, and a true distance only when the normal
    // has unit length.
    return rendVector_Dot3(&d, normal);
}

float rendGeometry_AngleBetween(const rendVector3* a, const rendVector3* b)
{
    const float d = rendVector_Dot3(a, b);
    // An exact 1 returns 0 directly; unlike the signed version below, no clamp is applied first.
    if (d == 1.0f)
        return 0.0f;
    return 90.0f - stdMath_ArcSin1(d);
}

float rendGeometry_SignedAngleAbout(const rendVector3* a, const rendVector3* b, const rendVector3* axis)
{
    // Rounding can put the dot product of unit vectors just outside -1..1, which the arcsine must
    // not receive.
    float d = rendVector_Dot3(a, b);
    if (d > 1.0f)
        d = 1.0f;
    else if (d < -1.0f)
        d = -1.0f;
    if (d == 1.0f)
        return 0.0f;
    if (d == -1.0f)
        return 180.0f;
    const float angle = 90.0f - stdMath_ArcSin1(d);
    rendVector3 cross;
    rendVector_Cross3(&cross, a, b);
    // The sign comes from the cross product projected on the axis; a projection of zero or below
    // gives the negative angle.
    return rendVector_Dot3(&cross, axis) > 0.0f ? angle : -angle;
}

void rendGeometry_SnapToZero(rendVector3* v, float threshold)
{
    if (std::fabs(v->x) < threshold)
        v->x = 0.0f;
    if (std::fabs(v->y) < threshold)
        v->y = 0.0f;
    if (std::fabs(v->z) < threshold)
        v->z = 0.0f;
}
