// Span fillers of the no-z path on 8-bit colour buffers: one row of an opaque
// textured face between two walk edges, affine or perspective, unlit, flat or
// gouraud lit. Each group has a generic member and members for level widths
// 8..256 whose v shift is a constant; a head picks one per face.
#pragma once
#include "Raster/rendRasterNoZ.h"

#define RENDFILLNOZ_GROUP(name)                                                        \
    void name(const rendWalkEdge* left, const rendWalkEdge* right);                   \
    void name##W8(const rendWalkEdge* left, const rendWalkEdge* right);               \
    void name##W16(const rendWalkEdge* left, const rendWalkEdge* right);              \
    void name##W32(const rendWalkEdge* left, const rendWalkEdge* right);              \
    void name##W64(const rendWalkEdge* left, const rendWalkEdge* right);              \
    void name##W128(const rendWalkEdge* left, const rendWalkEdge* right);             \
    void name##W256(const rendWalkEdge* left, const rendWalkEdge* right);

RENDFILLNOZ_GROUP(rendFillNoZ_Span8AffineUnlit)
RENDFILLNOZ_GROUP(rendFillNoZ_Span8AffineFlat)
RENDFILLNOZ_GROUP(rendFillNoZ_Span8AffineGouraud)
RENDFILLNOZ_GROUP(rendFillNoZ_Span8PerspUnlit)
RENDFILLNOZ_GROUP(rendFillNoZ_Span8PerspFlat)
RENDFILLNOZ_GROUP(rendFillNoZ_Span8PerspGouraud)
#undef RENDFILLNOZ_GROUP

// The members of each group in the order rendRasterNoZ_ChooseFiller takes:
// generic, W8, W16, W32, W64, W128, W256.
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aAffineUnlit[7];
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aAffineFlat[7];
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aAffineGouraud[7];
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aPerspUnlit[7];
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aPerspFlat[7];
extern const rendRasterNoZ_SpanFillFn rendFillNoZ_aPerspGouraud[7];
