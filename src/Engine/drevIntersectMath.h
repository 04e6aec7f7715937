// Small vector helpers the collision modules share, inline so the sweep
// tests stay free of calls in their inner loops.
#pragma once
#include "Render/rendVector.h"

#include <cmath>

namespace drevVec {

inline rendVector3 Make(float x, float y, float z) { return rendVector3{x, y, z}; }
inline rendVector3 Add(const rendVector3& a, const rendVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline rendVector3 Sub(const rendVector3& a, const rendVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline rendVector3 Scale(const rendVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline rendVector3 AddScaled(const rendVector3& a, const rendVector3& b, float s)
{
    return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s};
}
inline float Dot(const rendVector3& a, const rendVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Len(const rendVector3& a) { return std::sqrt(Dot(a, a)); }
inline bool IsZero(const rendVector3& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
inline rendVector3 Cross(const rendVector3& a, const rendVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Unit vector of a; a zero vector stays zero. Returns the length.
inline float Normalize(rendVector3* a)
{
    float len = Len(*a);
    if (len != 0.0f)
        *a = Scale(*a, 1.0f / len);
    return len;
}

} // namespace drevVec
