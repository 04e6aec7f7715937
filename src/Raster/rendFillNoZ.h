// Span fillers of the no-z path on 8-bit colour buffers: one row of an opaque
// textured face between two walk edges, affine or perspective, unlit, flat or
// gouraud lit. Each group has a generic member and members for level widths
// 8..256 whose v shift is a constant; a head picks one per face.
#pragma once
#include "Raster/rendRasterNoZ.h"

RENDWALKEDGE_FILLER_GROUP(rendFillNoZ_Span8AffineUnlit)
RENDWALKEDGE_FILLER_GROUP(rendFillNoZ_Span8AffineFlat)
RENDWALKEDGE_FILLER_GROUP(rendFillNoZ_Span8AffineGouraud)
RENDWALKEDGE_FILLER_GROUP(rendFillNoZ_Span8PerspUnlit)
RENDWALKEDGE_FILLER_GROUP(rendFillNoZ_Span8PerspFlat)
RENDWALKEDGE_FILLER_GROUP(rendFillNoZ_Span8PerspGouraud)

// The members of each group in the order rendRasterNoZ_ChooseFiller takes:
// generic, W8, W16, W32, W64, W128, W256.
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aAffineUnlit[7];
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aAffineFlat[7];
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aAffineGouraud[7];
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aPerspUnlit[7];
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aPerspFlat[7];
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aPerspGouraud[7];
// The perspective groups' row lists (rendRasterNoZ_WalkRowLists), member for
// member: the same pixels, with the face read and the rounding switched once
// a list.
extern const rendRasterNoZ_RowListFn rendFillNoZ_aPerspUnlitRows[7];
extern const rendRasterNoZ_RowListFn rendFillNoZ_aPerspFlatRows[7];
extern const rendRasterNoZ_RowListFn rendFillNoZ_aPerspGouraudRows[7];

// ---------------------------------------------------------------------------
// The affine span every affine row and filler starts from: per-pixel steps
// from the two sides through the 65536/n table, start values at the first
// pixel centre scaled to the mip level and biased, and for gouraud rows the
// light with its small-fall dead zone (-1309..-1 becomes 0).
#include "Render/rendRasterTables.h"

struct rendFillNoZ_AffineSpan {
    uint8_t* pDest;
    int32_t count;
    uint32_t u, v, du, dv;
    uint32_t light, dl;
};

inline bool rendFillNoZ_SetupAffine(const rendWalkEdge* left, const rendWalkEdge* right, int bytesPerPixel,
                                    bool gouraud, rendFillNoZ_AffineSpan* s)
{
    int32_t first;
    s->pDest = rendRasterNoZ_RowStart(left, right, bytesPerPixel, &first, &s->count);
    if (!s->pDest)
        return false;
    const rendNoZFaceState& fs = rendRasterNoZ_faceState;
    int64_t r = rendRasterNoZ_RowRecip16(left, right);
    int64_t p = (int64_t)first * 65536 - left->x;
    int mip = fs.mipLevel;
    int32_t du0 = (int32_t)(((int64_t)(int32_t)((uint32_t)right->u - (uint32_t)left->u) * r) >> 16);
    int32_t dv0 = (int32_t)(((int64_t)(int32_t)((uint32_t)right->v - (uint32_t)left->v) * r) >> 16);
    s->du = (uint32_t)(du0 >> mip);
    s->dv = (uint32_t)(dv0 >> mip);
    int32_t u0 = (int32_t)((uint32_t)(int32_t)((p * du0) >> 16) + (uint32_t)left->u);
    int32_t v0 = (int32_t)((uint32_t)(int32_t)((p * dv0) >> 16) + (uint32_t)left->v);
    s->u = (uint32_t)(u0 >> mip) + (uint32_t)fs.uBias;
    s->v = (uint32_t)(v0 >> mip) + (uint32_t)fs.vBias;
    if (gouraud) {
        int32_t dl = (int32_t)(((int64_t)(int32_t)((uint32_t)right->light - (uint32_t)left->light) * r) >> 16);
        if (dl < 0 && dl > -1310)
            dl = 0;
        s->dl = (uint32_t)dl;
        s->light = (uint32_t)(int32_t)((p * dl) >> 16) + (uint32_t)left->light;
    }
    return true;
}

// Light level of a 16.16 light as a row offset: bits 16..21, wrapping modulo 64.
inline uint32_t rendFillNoZ_LightRowOffset(uint32_t light) { return ((light >> 16) & 63u) << 8; }
