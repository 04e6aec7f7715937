// Perspective span fillers of the no-z path on 8-bit colour buffers: 1/z, u/z
// and v/z stepped along the row, the true u and v found by one division at each
// x multiple of 16 and at the row's last pixel, stepped in 16.16 in between.
// The whole row computes under the chop word (24-bit, toward zero).
#include "Raster/rendFillNoZ.h"
#include "Raster/rendPerspRow8.h"

namespace {

enum rendFillNoZ_PerspLight {
    RENDFILLNOZ_UNLIT = RENDPERSPROW8_UNLIT,
    RENDFILLNOZ_FLAT = RENDPERSPROW8_FLAT,
    RENDFILLNOZ_GOURAUD = RENDPERSPROW8_GOURAUD,
};

// Rows a walk has prepared (rendRasterNoZ_PrepareRow) under one switch to the
// chop word for the whole list, which ends with the default word loaded.
template <int kLight, int kShift>
void rendFillNoZ_RowsPersp(const rendRasterNoZ_Row* rows, int count)
{
    const rendNoZFaceState& fs = rendRasterNoZ_faceState;
    rendPerspRow8_Face face = rendPerspRow8_MakeFace(
        fs.pTexels, fs.pLightRow, fs.uMask, fs.vMask, fs.texShift, fs.mipLevel, fs.uBias, fs.vBias, fs.dInvZdX,
        fs.dUOverZdX, fs.dVOverZdX, fs.dInvZdX16, fs.dUOverZdX16, fs.dVOverZdX16);
    const rendPerspRun_CsrWords& words = rendPerspRun_Words();
    const uint32_t defaultCsr = words.defaultCsr;
    rendPerspRow8_LoadChopForFace(words.chopCsr, face);
    for (const rendRasterNoZ_Row* r = rows; r != rows + count; r++)
        rendPerspRow8_Span<kLight, kShift, true>(r->dst, r->x0, r->count, r->sub,
                                                 _mm_setr_ps(r->invZ, r->uOverZ, r->vOverZ, 0.0f), face, r->light,
                                                 r->dLight);
    rendPerspRun_LoadCsr(defaultCsr);
}

// One row between two sides: a list of one.
template <int kLight, int kShift>
void rendFillNoZ_SpanPersp(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendRasterNoZ_Target target;
    rendRasterNoZ_Row row;
    if (rendRasterNoZ_GetTarget(&target) &&
        rendRasterNoZ_PrepareRow(target, left, right, kLight == RENDFILLNOZ_GOURAUD, &row))
        rendFillNoZ_RowsPersp<kLight, kShift>(&row, 1);
}

} // namespace

#define RENDFILLNOZ_PERSP_GROUP(name, light)                                                                   \
    void name(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_SpanPersp<light, 0>(l, r); }         \
    void name##W8(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_SpanPersp<light, 13>(l, r); }    \
    void name##W16(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_SpanPersp<light, 12>(l, r); }   \
    void name##W32(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_SpanPersp<light, 11>(l, r); }   \
    void name##W64(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_SpanPersp<light, 10>(l, r); }   \
    void name##W128(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_SpanPersp<light, 9>(l, r); }   \
    void name##W256(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_SpanPersp<light, 8>(l, r); }

RENDFILLNOZ_PERSP_GROUP(rendFillNoZ_Span8PerspUnlit, RENDFILLNOZ_UNLIT)
RENDFILLNOZ_PERSP_GROUP(rendFillNoZ_Span8PerspFlat, RENDFILLNOZ_FLAT)
RENDFILLNOZ_PERSP_GROUP(rendFillNoZ_Span8PerspGouraud, RENDFILLNOZ_GOURAUD)

#define RENDFILLNOZ_PERSP_MEMBERS(name) {name, name##W8, name##W16, name##W32, name##W64, name##W128, name##W256}
const rendRasterNoZ_SpanFillFn rendFillNoZ_aPerspUnlit[7] = RENDFILLNOZ_PERSP_MEMBERS(rendFillNoZ_Span8PerspUnlit);
const rendRasterNoZ_SpanFillFn rendFillNoZ_aPerspFlat[7] = RENDFILLNOZ_PERSP_MEMBERS(rendFillNoZ_Span8PerspFlat);
const rendRasterNoZ_SpanFillFn rendFillNoZ_aPerspGouraud[7] = RENDFILLNOZ_PERSP_MEMBERS(rendFillNoZ_Span8PerspGouraud);

#define RENDFILLNOZ_PERSP_ROWS(light)                                                                          \
    {rendFillNoZ_RowsPersp<light, 0>,  rendFillNoZ_RowsPersp<light, 13>, rendFillNoZ_RowsPersp<light, 12>,     \
     rendFillNoZ_RowsPersp<light, 11>, rendFillNoZ_RowsPersp<light, 10>, rendFillNoZ_RowsPersp<light, 9>,      \
     rendFillNoZ_RowsPersp<light, 8>}
const rendRasterNoZ_RowListFn rendFillNoZ_aPerspUnlitRows[7] = RENDFILLNOZ_PERSP_ROWS(RENDFILLNOZ_UNLIT);
const rendRasterNoZ_RowListFn rendFillNoZ_aPerspFlatRows[7] = RENDFILLNOZ_PERSP_ROWS(RENDFILLNOZ_FLAT);
const rendRasterNoZ_RowListFn rendFillNoZ_aPerspGouraudRows[7] = RENDFILLNOZ_PERSP_ROWS(RENDFILLNOZ_GOURAUD);
