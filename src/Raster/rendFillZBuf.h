// Span fillers of the z-buffer path: one row of an opaque textured face between
// two walk edges with the 16-bit depth test and write (depth shift 6), affine or
// perspective, unlit, flat or gouraud lit, on 8- or 16-bit colour buffers. Each
// group has a generic member and members for level widths 8..256; an opaque
// head picks one per face into rendRasterZBuf_pSpanFill.
#pragma once
#include "Raster/rendRasterZBuf.h"

RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span8AffineUnlit)
RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span8AffineFlat)
RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span8AffineGouraud)
RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span16AffineUnlit)
RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span16AffineFlat)
RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span16AffineGouraud)
RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span8PerspUnlit)
RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span8PerspFlat)
RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span8PerspGouraud)
RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span16PerspUnlit)
RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span16PerspFlat)
RENDWALKEDGE_FILLER_GROUP(rendFillZBuf_Span16PerspGouraud)

// The members of each group in the order rendRasterZBuf_ChooseFiller takes:
// generic, W8, W16, W32, W64, W128, W256.
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8AffineUnlit[7];
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8AffineFlat[7];
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8AffineGouraud[7];
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16AffineUnlit[7];
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16AffineFlat[7];
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16AffineGouraud[7];
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8PerspUnlit[7];
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8PerspFlat[7];
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8PerspGouraud[7];
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16PerspUnlit[7];
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16PerspFlat[7];
extern const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16PerspGouraud[7];
