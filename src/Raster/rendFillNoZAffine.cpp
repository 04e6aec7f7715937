// The affine members of the no-z span fillers: unlit, flat and gouraud rows
// of opaque affinely textured faces at 8 bits per pixel, a generic member per
// group and members with the v shift of widths 8..256 built in.
#include "Raster/rendFillNoZ.h"

namespace {

// The lighting kind is a template argument, so each member's `if constexpr` keeps only one pixel
// store and the loop has no per-pixel branch on it.
enum rendFillNoZ_Light { UNLIT, FLAT, GOURAUD };

// vShift 0: the generic member, taking 16 - log2 width from the face state.
template <int vShift, rendFillNoZ_Light kind>
void rendFillNoZ_Affine(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendFillNoZ_AffineSpan s;
    // The destination is 1 byte per pixel, and the light and its step are set up only for gouraud
    // faces. A false return means the row gives no destination, so nothing is drawn.
    if (!rendFillNoZ_SetupAffine(left, right, 1, kind == GOURAUD, &s))
        return;
    const rendNoZFaceState& fs = rendRasterNoZ_faceState;
    // The generic member derives the shift from the face's texShift as 16 - log2 width. For
    // example, texShift 6 (width 64) gives 10, the same constant the W64 member has built in.
    const int shift = vShift ? vShift : 16 - fs.texShift;
    const uint8_t* const texels = fs.pTexels;
    const uint8_t* const lightRow = fs.pLightRow;
    const uint32_t uMask = fs.uMask;
    const uint32_t vMask = fs.vMask;
    const uint32_t du = s.du, dv = s.dv, dl = s.dl;
    uint32_t u = s.u, v = s.v, light = s.light;
    uint8_t* dest = s.pDest;
    uint8_t* const end = dest + s.count;
    for (; dest != end; dest++) {
        // u and v are 16.16. Shifting v right by the v shift and masking with vMask gives the
        // row's offset; masking u with uMask before dropping its fraction gives the column. The
        // masks make coordinates wrap inside the level.
        uint8_t t = texels[((v >> shift) & vMask) + ((u & uMask) >> 16)];
        if constexpr (kind == UNLIT) {
            *dest = t;
        } else if constexpr (kind == FLAT) {
            *dest = lightRow[t];
        } else {
            *dest = lightRow[rendFillNoZ_LightRowOffset(light) + t];
            // The light is stepped only after its pixel is stored. Its row offset takes bits
            // 16..21, so stepping past level 63 wraps to row 0.
            light += dl;
        }
        // The coordinates are unsigned, so negative steps simply wrap modulo 2^32. The masks above
        // keep the index in range.
        u += du;
        v += dv;
    }
}

} // namespace

// Each width member's constant shift is 16 - log2 width: 13 for 8 down to 8 for 256. The generic
// member passes 0 to read it from the face.
#define RENDFILLNOZ_DEFINE_GROUP(name, kind)                                                                    \
    void name(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_Affine<0, kind>(l, r); }              \
    void name##W8(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_Affine<13, kind>(l, r); }         \
    void name##W16(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_Affine<12, kind>(l, r); }        \
    void name##W32(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_Affine<11, kind>(l, r); }        \
    void name##W64(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_Affine<10, kind>(l, r); }        \
    void name##W128(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_Affine<9, kind>(l, r); }        \
    void name##W256(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_Affine<8, kind>(l, r); }

RENDFILLNOZ_DEFINE_GROUP(rendFillNoZ_Span8AffineUnlit, UNLIT)
RENDFILLNOZ_DEFINE_GROUP(rendFillNoZ_Span8AffineFlat, FLAT)
RENDFILLNOZ_DEFINE_GROUP(rendFillNoZ_Span8AffineGouraud, GOURAUD)
#undef RENDFILLNOZ_DEFINE_GROUP

#define RENDFILLNOZ_MEMBERS(name) {name, name##W8, name##W16, name##W32, name##W64, name##W128, name##W256}
const rendRasterNoZ_SpanFillFn rendFillNoZ_aAffineUnlit[7] = RENDFILLNOZ_MEMBERS(rendFillNoZ_Span8AffineUnlit);
// The table order must match the order rendRasterNoZ_ChooseFiller indexes: the generic member
// first, then widths 8 to 256.
const rendRasterNoZ_SpanFillFn rendFillNoZ_aAffineFlat[7] = RENDFILLNOZ_MEMBERS(rendFillNoZ_Span8AffineFlat);
const rendRasterNoZ_SpanFillFn rendFillNoZ_aAffineGouraud[7] = RENDFILLNOZ_MEMBERS(rendFillNoZ_Span8AffineGouraud);
#undef RENDFILLNOZ_MEMBERS
