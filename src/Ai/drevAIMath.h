// Small vector and chance helpers the AI modules share.
#pragma once
#include <cmath>

#include "Ai/drevAI.h"
#include "Render/rendVector.h"

namespace drevAIMath {

inline float Dot(const rendVector3& a, const rendVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline rendVector3 Sub(const rendVector3& a, const rendVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline rendVector3 Add(const rendVector3& a, const rendVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline rendVector3 Scale(const rendVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Len(const rendVector3& a) { return std::sqrt(Dot(a, a)); }

// Normalises in place; the length it had.
inline float Normalise(rendVector3* v)
{
    float len = Len(*v);
    if (len > 0.0f)
        *v = Scale(*v, 1.0f / len);
    return len;
}

// A fresh chance in [0, 1].
inline float Random01() { return (float)drevAI_RandSlot() / 32767.0f; }

// v turned about the vertical axis by deg degrees.
inline rendVector3 Yawed(const rendVector3& v, float deg)
{
    rendVector3 out;
    const rendVector3 angles{0.0f, deg, 0.0f};
    rendVector_Rotate3(&out, &v, &angles);
    return out;
}

} // namespace drevAIMath
