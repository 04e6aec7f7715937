// Gradient set-ups of the span-buffer path's textured cells: per-vertex 1/z
// (and u/z, v/z), the plane gradients over a reference triangle, the texel
// rounding biases and the mip level (see rendSpanFace.h).
#include "Raster/rendSpanFace.h"

#include <cmath>
#include <cstdint>

#include "Render/rendCamera.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"

namespace {

// A gradient that is not a finite number (a reference triangle of no area, a
// vertex at depth 0) is taken as 0, so no infinity reaches a conversion.
float rendSpanFace_Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Converts to 16.16 by scaling by 65536 and truncating toward zero. A NaN gives 0, and values
// beyond the int32_t range saturate to INT32_MAX or INT32_MIN. Example: -0.00001 scales to about
// -0.655, which truncates to 0.
int32_t rendSpanFace_TruncFixed(float value)
{
    const float scaled = value * 65536.0f;
    if (!(scaled == scaled))
        return 0;
    const double t = std::trunc((double)scaled);
    if (t >= 2147483647.0)
        return INT32_MAX;
    if (t <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)t;
}

// Index modulo n that stays non-negative for a negative i: Wrap(-1, 5) is 4 and Wrap(7, 5) is 2.
int rendSpanFace_Wrap(int i, int n) { return ((i % n) + n) % n; }

// The plane gradients of a quantity known at A, B and C.
struct rendSpanFace_Plane {
    // The sides A - C and B - C of the reference triangle, and the reciprocal of their cross
    // product. rD is 0 for a triangle of no area, which makes every gradient 0.
    float dx1, dy1, dx2, dy2, rD;

    // Solves q = qC + dqdx·dx + dqdy·dy at A and at B by Cramer's rule, giving the quantity's
    // change per pixel in x and in y.
    void Gradients(float qA, float qB, float qC, float* pdx, float* pdy) const
    {
        *pdx = rendSpanFace_Finite(((qB - qC) * dy1 - (qA - qC) * dy2) * rD);
        *pdy = rendSpanFace_Finite(((qA - qC) * dx2 - (qB - qC) * dx1) * rD);
    }
};

rendSpanFace_Plane rendSpanFace_MakePlane(const rendVector3* v, int a, int b, int c)
{
    rendSpanFace_Plane p;
    p.dx1 = v[a].x - v[c].x;
    p.dy1 = v[a].y - v[c].y;
    p.dx2 = v[b].x - v[c].x;
    p.dy2 = v[b].y - v[c].y;
    const float d = p.dy1 * p.dx2 - p.dy2 * p.dx1;
    p.rD = d != 0.0f ? 1.0f / d : 0.0f;
    return p;
}

// Picks the bias from the gradient's sign. It is 0x8000 when the quantity grows with x, or is flat
// in x and does not fall in y; otherwise it is 0x7fff.
int32_t rendSpanFace_Bias(float sx, float sy) { return (sx > 0.0f || (sx == 0.0f && sy >= 0.0f)) ? 0x8000 : 0x7fff; }

// Vertex counts above RENDSPANFACE_MAX_VERTS are clamped, so the loops over the per-vertex arrays
// stay within them.
int rendSpanFace_NumVerts(const rendDrawFace* face)
{
    const int n = (int)face->numVertices;
    return n > RENDSPANFACE_MAX_VERTS ? RENDSPANFACE_MAX_VERTS : n;
}

} // namespace

void rendRasterSpanBuf_ChooseRefVerts(const rendDrawFace* face, int* pA, int* pB, int* pC)
{
    const int n = rendSpanFace_NumVerts(face);
    // A triangle uses its own vertices in order. A larger face takes A as the top vertex and B as
    // the bottom one, then searches one side of the outline for C.
    if (n == 3) {
        *pA = 0;
        *pB = 1;
        *pC = 2;
        return;
    }
    const rendVector3* v = face->aVertices;
    const int a = rendSpanFace_Wrap(face->topVertex, n);
    const int b = rendSpanFace_Wrap(face->bottomVertex, n);
    const int next = rendSpanFace_Wrap(a + 1, n);
    const int prev = rendSpanFace_Wrap(a - 1, n);
    int dir;
    int c;
    // When B is next to A on one side, the other side is searched. c starts as B and stays B if no
    // vertex there lies off the A - B midpoint x.
    if (next == b) {
        dir = -1;
        c = b;
    } else if (prev == b) {
        dir = 1;
        c = b;
    } else {
        c = next;
        const double offB = std::trunc((double)(v[next].x - v[b].x));
        const double offA = std::trunc((double)(v[next].x - v[a].x));
        // If next lies within a pixel of both A and B in x (offsets truncated), the backward side
        // is searched. Otherwise the forward side is chosen only when next sits at least one pixel
        // in y off line A - B at its x.
        if (std::fabs(offB) <= 1.0 && std::fabs(offA) <= 1.0) {
            dir = -1;
        } else {
            const float yLine = v[a].y + (v[next].x - v[a].x) * (v[b].y - v[a].y) / (v[b].x - v[a].x);
            dir = std::fabs(v[next].y - yLine) >= 1.0f ? 1 : -1;
        }
    }
    const float mid = (v[a].x + v[b].x) / 2.0f;
    float best = 0.0f;
    // Walks from A in dir until it reaches B or returns to A. C becomes the vertex whose x lies
    // farthest from the A - B midpoint, and on a tie the first one found is kept.
    for (int i = rendSpanFace_Wrap(a + dir, n); i != b && i != a; i = rendSpanFace_Wrap(i + dir, n)) {
        const float d = std::fabs(v[i].x - mid);
        if (d > best) {
            best = d;
            c = i;
        }
    }
    *pA = a;
    *pB = b;
    *pC = c;
}

int rendRasterSpanBuf_ChooseMipLevel(float minDepth, int maxMipLevel)
{
    // d is the camera-scaled nearest depth, tested against the rendCore_mipmapDistances
    // thresholds. Example: with maxMipLevel 3 and dist[1] < d <= dist[2], the result is level 2.
    // With maxMipLevel 1, only dist[1] is tested.
    const float d = rendCamera_GetMipScale() * minDepth;
    const float* dist = rendCore_mipmapDistances;
    if (maxMipLevel <= 0)
        return 0;
    if (maxMipLevel == 1)
        return d > dist[1] ? 1 : 0;
    if (d <= dist[0])
        return 0;
    if (d <= dist[1])
        return 1;
    if (maxMipLevel == 2 || d <= dist[2])
        return 2;
    return 3;
}

void rendRasterSpanBuf_SetupGradAffine(rendSpanFace* sf, int maxMipLevel)
{
    const rendDrawFace* face = sf->face;
    const int n = rendSpanFace_NumVerts(face);
    int a, b, c;
    rendRasterSpanBuf_ChooseRefVerts(face, &a, &b, &c);
    for (int i = 0; i < n; i++)
        sf->invZ[i] = 1.0f / face->aVertices[i].z;

    const rendSpanFace_Plane p = rendSpanFace_MakePlane(face->aVertices, a, b, c);
    const rendVector2* t = face->aTexVertices;
    float dudx, dudy, dvdx, dvdy;
    // The u and v gradients feed only the bias choice and are not stored.
    p.Gradients(t[a].x, t[b].x, t[c].x, &dudx, &dudy);
    p.Gradients(t[a].y, t[b].y, t[c].y, &dvdx, &dvdy);

    sf->mipLevel = rendRasterSpanBuf_ChooseMipLevel(face->minDepth, maxMipLevel);
    sf->uBias = rendSpanFace_Bias(dudx, dudy);
    sf->vBias = rendSpanFace_Bias(dvdx, dvdy);
}

void rendRasterSpanBuf_SetupGradPersp(rendSpanFace* sf, int maxMipLevel)
{
    const rendDrawFace* face = sf->face;
    const int n = rendSpanFace_NumVerts(face);
    int a, b, c;
    rendRasterSpanBuf_ChooseRefVerts(face, &a, &b, &c);
    for (int i = 0; i < n; i++) {
        sf->invZ[i] = 1.0f / face->aVertices[i].z;
        sf->uOverZ[i] = face->aTexVertices[i].x * sf->invZ[i];
        sf->vOverZ[i] = face->aTexVertices[i].y * sf->invZ[i];
    }

    const rendSpanFace_Plane p = rendSpanFace_MakePlane(face->aVertices, a, b, c);
    p.Gradients(sf->invZ[a], sf->invZ[b], sf->invZ[c], &sf->dInvZdx, &sf->dInvZdy);
    p.Gradients(sf->uOverZ[a], sf->uOverZ[b], sf->uOverZ[c], &sf->dUZdx, &sf->dUZdy);
    p.Gradients(sf->vOverZ[a], sf->vOverZ[b], sf->vOverZ[c], &sf->dVZdx, &sf->dVZdy);
    // Truncated toward zero: a slope just below zero gives a step of 0, not -1.
    sf->depthStep = rendSpanFace_TruncFixed(sf->dInvZdx);

    sf->mipLevel = rendRasterSpanBuf_ChooseMipLevel(face->minDepth, maxMipLevel);
    // The screen gradient of u = (u/z)/(1/z) at A is (invZ·dUZ - uOverZ·dInvZ)/invZ². The divisor
    // is positive and Bias reads only the sign, so only the numerator is formed.
    const float sxU = sf->invZ[a] * sf->dUZdx - sf->uOverZ[a] * sf->dInvZdx;
    const float syU = sf->invZ[a] * sf->dUZdy - sf->uOverZ[a] * sf->dInvZdy;
    const float sxV = sf->invZ[a] * sf->dVZdx - sf->vOverZ[a] * sf->dInvZdx;
    const float syV = sf->invZ[a] * sf->dVZdy - sf->vOverZ[a] * sf->dInvZdy;
    sf->uBias = rendSpanFace_Bias(sxU, syU);
    sf->vBias = rendSpanFace_Bias(sxV, syV);
}
