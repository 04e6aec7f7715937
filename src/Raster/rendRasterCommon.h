// Pieces the direct (no-z) and z-buffered software paths do alike: FPU-style
// conversions, vertex wrapping, the reference-plane gradients and texel biases,
// gouraud row light, the row loop, and the face-state loads (templates over
// either path's state record, whose fields share their names). The span-buffer
// path takes its float to 16.16 conversion from here too.
#pragma once
#include <cmath>
#include <cstdint>

#include "Raster/rendRasterNoZ.h" // rendWalkEdge
#include "Render/rendColormap.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendVector.h"

// ---------------------------------------------------------------------------
// Numbers

// Conversion to an integer the way the FPU stores one: a value outside the
// 32-bit range (or NaN) becomes the "integer indefinite" 0x80000000 instead of
// undefined behaviour.
inline int32_t rendRaster_StoreInt(double v)
{
    if (!(v >= -2147483648.0 && v < 2147483648.0))
        return INT32_MIN;
    return (int32_t)v;
}
inline int32_t rendRaster_FloorInt(double v) { return rendRaster_StoreInt(std::floor(v)); }
inline int32_t rendRaster_CeilInt(double v) { return rendRaster_StoreInt(std::ceil(v)); }

// Float to 16.16 rounded toward minus infinity, the product taken in single
// precision first. Values beyond the 32-bit range saturate, NaN is 0.
inline int32_t rendRaster_FloorFixed(float value)
{
    const float scaled = value * 65536.0f;
    if (!(scaled == scaled))
        return 0;
    const double f = std::floor((double)scaled);
    if (f >= 2147483647.0)
        return INT32_MAX;
    if (f <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)f;
}

// 16.16 stepping wraps as the 32-bit registers do.
inline uint32_t rendRaster_Add(int32_t a, int32_t b) { return (uint32_t)a + (uint32_t)b; }

// The vertex after index in direction dir (+1 or -1) round a face of nVerts.
inline int rendRaster_Wrap(int index, int dir, int nVerts)
{
    index += dir;
    if (index < 0)
        return nVerts - 1;
    if (index > nVerts - 1)
        return 0;
    return index;
}

// ---------------------------------------------------------------------------
// Light

// The flat heads' light row: floor of the level, kept on the table.
inline int rendRaster_FlatRow(float light)
{
    if (!(light >= 0.0f))
        return 0;
    if (light >= 63.0f)
        return 63;
    return (int)std::floor(light);
}

// Offset of a 16.16 light level's row in a 64 x 256 light table.
inline uint32_t rendRaster_LightLevel(uint32_t light) { return ((uint32_t)((int32_t)light >> 16) & 63u) << 8; }

// Gouraud light of a row at its first covered pixel, pre (16.16, 0..65535) right
// of the left side, and the per-pixel step over the row's whole count, whose
// 65536/n is recip16 (a fall of less than 1310 a pixel is no fall).
inline void rendRaster_RowLight(int32_t leftLight, int32_t rightLight, int64_t recip16, int64_t pre,
                                uint32_t* light, uint32_t* dl)
{
    int32_t diff = (int32_t)((uint32_t)rightLight - (uint32_t)leftLight);
    int32_t step = (int32_t)(((int64_t)diff * recip16) >> 16);
    if (step < 0 && step > -1310)
        step = 0;
    *light = (uint32_t)(int32_t)((pre * step) >> 16) + (uint32_t)leftLight;
    *dl = (uint32_t)step;
}

// ---------------------------------------------------------------------------
// Texel colour

// The colour a textured row writes for texel t over the old pixel d; a keyed
// hole (t == 0) is the caller's to skip. kind: 0 unlit (the texel itself), 1
// flat, 2 gouraud (through lit, the light row, for gouraud already moved to the
// pixel's level); a blend mixes through trans, a keyed blend lights the mix.
template <int kind, bool blend, bool keyed>
inline uint8_t rendRaster_TexelColour8(uint8_t t, uint8_t d, const uint8_t* lit, const uint8_t* trans)
{
    constexpr bool unlit = kind == RENDRASTERNOZ_UNLIT;
    if constexpr (!blend)
        return unlit ? t : lit[t];
    else if constexpr (!keyed)
        return trans[256 * (unlit ? t : lit[t]) + d];
    else
        return unlit ? trans[256 * t + d] : lit[trans[256 * t + d]];
}

// At 16 bits every kind goes through the light row (unlit: row 63) and a blend
// mixes palette indices (index16: colour -> index).
template <int kind, bool blend, bool keyed>
inline uint16_t rendRaster_TexelColour16(uint8_t t, uint16_t d, const uint16_t* lit, const uint8_t* trans,
                                         const uint8_t* index16)
{
    if constexpr (!blend) {
        return lit[t];
    } else {
        // The opaque flat blend lights the texel before blending it.
        uint8_t src = (kind == RENDRASTERNOZ_FLAT && !keyed) ? index16[lit[t]] : t;
        return lit[trans[256 * src + index16[d]]];
    }
}

// ---------------------------------------------------------------------------
// Texture set-up

// Screen gradients of a per-vertex quantity over the plane of vertices a, b, c.
struct rendRaster_Plane {
    double dxa, dya, dxb, dyb, invDet;
    void Gradient(double qa, double qb, double qc, double* dqdx, double* dqdy) const
    {
        double dqa = qa - qc;
        double dqb = qb - qc;
        *dqdx = (dqb * dya - dqa * dyb) * invDet;
        *dqdy = -(dqb * dxa - dqa * dxb) * invDet;
    }
};

inline rendRaster_Plane rendRaster_MakePlane(const rendVector3* vt, int a, int b, int c)
{
    rendRaster_Plane pl;
    pl.dxa = (double)vt[a].x - vt[c].x;
    pl.dya = (double)vt[a].y - vt[c].y;
    pl.dxb = (double)vt[b].x - vt[c].x;
    pl.dyb = (double)vt[b].y - vt[c].y;
    pl.invDet = 1.0 / (pl.dya * pl.dxb - pl.dyb * pl.dxa);
    return pl;
}

// Texel rounding bias from a coordinate's screen gradient.
inline int32_t rendRaster_Bias(double dqdx, double dqdy)
{
    if (dqdx > 0.0 || (dqdx == 0.0 && dqdy >= 0.0))
        return 0x8000;
    return 0x7fff;
}

// The x and y gradients of 1/z, u/z and v/z over the plane of a, b, c; false
// when one of them is not a finite number.
template <class FaceState>
bool rendRaster_PerspGradients(FaceState& fs, const rendRaster_Plane& pl, int a, int b, int c)
{
    double gx, gy;
    pl.Gradient(fs.invZ[a], fs.invZ[b], fs.invZ[c], &gx, &gy);
    fs.dInvZdX = (float)gx;
    fs.dInvZdY = (float)gy;
    pl.Gradient(fs.uOverZ[a], fs.uOverZ[b], fs.uOverZ[c], &gx, &gy);
    fs.dUOverZdX = (float)gx;
    fs.dUOverZdY = (float)gy;
    pl.Gradient(fs.vOverZ[a], fs.vOverZ[b], fs.vOverZ[c], &gx, &gy);
    fs.dVOverZdX = (float)gx;
    fs.dVOverZdY = (float)gy;
    const float grads[6] = {fs.dInvZdX, fs.dInvZdY, fs.dUOverZdX, fs.dUOverZdY, fs.dVOverZdX, fs.dVOverZdY};
    for (float g : grads) {
        if (!std::isfinite(g))
            return false;
    }
    return true;
}

// Perspective texel biases: the signs of u's and v's own screen gradients at
// vertex a, d(u/z)/dx x 1/z - u/z x d(1/z)/dx (z^2 dropped), and likewise in y.
template <class FaceState>
void rendRaster_PerspBiases(FaceState& fs, int a)
{
    double w = fs.invZ[a];
    fs.uBias = rendRaster_Bias(w * fs.dUOverZdX - (double)fs.uOverZ[a] * fs.dInvZdX,
                               w * fs.dUOverZdY - (double)fs.uOverZ[a] * fs.dInvZdY);
    fs.vBias = rendRaster_Bias(w * fs.dVOverZdX - (double)fs.vOverZ[a] * fs.dInvZdX,
                               w * fs.dVOverZdY - (double)fs.vOverZ[a] * fs.dInvZdY);
}

// ---------------------------------------------------------------------------
// Face-state loads

// Screen coordinates beyond this cannot be drawn and would overflow 16.16.
constexpr float RENDRASTER_MAX_COORD = 32767.0f;

// The face's vertex count when its vertices can be walked (1..maxVerts, top and
// bottom among them, every x and y inside the 16.16 range), else 0.
inline int rendRaster_FaceVertexCount(const rendDrawFace* face, int maxVerts)
{
    int n = (int)face->numVertices;
    if (n < 1 || n > maxVerts || !face->aVertices)
        return 0;
    if (face->topVertex < 0 || face->topVertex >= n || face->bottomVertex < 0 || face->bottomVertex >= n)
        return 0;
    for (int i = 0; i < n; i++) {
        const rendVector3& v = face->aVertices[i];
        if (!(std::fabs(v.x) < RENDRASTER_MAX_COORD && std::fabs(v.y) < RENDRASTER_MAX_COORD))
            return 0;
    }
    return n;
}

template <class FaceState>
void rendRaster_CopyFace(FaceState& fs, const rendDrawFace* face, int n)
{
    fs.nVerts = n;
    fs.pVerts = face->aVertices;
    fs.pTexVerts = face->aTexVertices;
    fs.pLights = face->aIntensities;
    fs.topVertex = face->topVertex;
    fs.bottomVertex = face->bottomVertex;
}

// The vertex index steps of the left and right walks.
template <class FaceState>
void rendRaster_SetWalkDirs(FaceState& fs, bool winding)
{
    fs.leftDir = winding ? -1 : +1;
    fs.rightDir = winding ? +1 : -1;
}

// Light rows of a textured head and, with blend, the translucency tables.
// kind is 0 unlit, 1 flat, 2 gouraud (both paths number them so). Flat levels
// are floored and clamped to 0..63. 0 when a table the drawing needs is absent.
template <class FaceState>
int rendRaster_LoadTexLightRows(FaceState& fs, const rendDrawFace* face, int bpp, int kind, int blend, float light)
{
    const rendColormap* cmap = face->colormap;
    if (!cmap)
        return 0;
    int row = kind == RENDRASTERNOZ_FLAT ? rendRaster_FlatRow(light) : 0;
    if (bpp == 8) {
        if (kind != RENDRASTERNOZ_UNLIT) {
            if (!cmap->aLightLevels)
                return 0;
            fs.pLightRow = cmap->aLightLevels + 256 * row;
        }
    } else {
        if (!cmap->aLightLevels16)
            return 0;
        fs.pLightRow16 = cmap->aLightLevels16 + 256 * (kind == RENDRASTERNOZ_UNLIT ? 63 : row);
    }
    if (blend) {
        if (!rendColormap_pPalette || !rendColormap_pPalette->aTranslucency)
            return 0;
        fs.pTransTable = rendColormap_pPalette->aTranslucency;
        if (bpp == 16) {
            if (!cmap->aRgbToIndex)
                return 0;
            fs.pIndexTable16 = cmap->aRgbToIndex;
        }
    }
    return 1;
}

// pTexels, texPitch, texShift, uMask, vMask of the face state's mip level. 0
// when the level has no texels or its masks reach past them.
template <class FaceState>
int rendRaster_LoadTexLevel(FaceState& fs, const rendTexture* tex)
{
    int level = fs.mipLevel;
    const tVBuffer* mip = tex->apMips[level];
    if (!mip || !mip->pixels)
        return 0;
    int shift = tex->log2Width - level;
    if (shift < 0 || shift > 15 || tex->widthMask < 0 || tex->heightMask < 0)
        return 0;
    fs.pTexels = mip->pixels;
    fs.texPitch = mip->format.pitch;
    fs.texShift = shift;
    fs.uMask = (uint32_t)(tex->widthMask >> level) << 16;
    fs.vMask = (uint32_t)(tex->heightMask >> level) << shift;
    // Every index the masks allow must lie inside the level's texels.
    uint64_t lastIndex = (uint64_t)fs.vMask + (fs.uMask >> 16);
    if (mip->format.sizeInBytes <= 0 || lastIndex >= (uint64_t)mip->format.sizeInBytes)
        return 0;
    return 1;
}

// Member of a filler group by the level's texel pitch: 0 the generic member,
// then 1..6 for widths 8, 16, 32, 64, 128, 256.
inline int rendRaster_FillerIndex(int texPitch)
{
    switch (texPitch) {
    case 8: return 1;
    case 16: return 2;
    case 32: return 3;
    case 64: return 4;
    case 128: return 5;
    case 256: return 6;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// The row loop

// Starts both sides at the top vertex and runs the rows: fill, then each side
// counted down and either started on its next side or stepped. Ends when a
// walker reaches the bottom vertex.
template <class Fill, class StepLeft, class StepRight>
void rendRaster_WalkFace(int topVertex, int (*nextLeft)(rendWalkEdge*), int (*nextRight)(rendWalkEdge*), Fill fill,
                         StepLeft stepLeft, StepRight stepRight)
{
    rendWalkEdge left{};
    rendWalkEdge right{};
    left.endVertex = topVertex;
    right.endVertex = topVertex;
    if (nextLeft(&left) || nextRight(&right))
        return;
    for (;;) {
        fill(&left, &right);
        if (--left.rowsLeft == 0) {
            if (nextLeft(&left))
                return;
        } else {
            stepLeft(&left);
        }
        if (--right.rowsLeft == 0) {
            if (nextRight(&right))
                return;
        } else {
            stepRight(&right);
        }
    }
}
