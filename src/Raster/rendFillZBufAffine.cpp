// The affine members of the z-buffered span fillers: unlit, flat and gouraud
// rows of opaque affinely textured faces with the depth test and write at
// depth shift 6, 8 and 16 bits per pixel. Depths are tested and stored in
// blocks of 16 (eight at a time in SSE2) before any texel of the block is read,
// then the block's colours are written by the pass mask.
#include "Raster/rendFillZBuf.h"

#include <emmintrin.h>

namespace {

enum rendFillZBuf_Light { UNLIT, FLAT, GOURAUD };

constexpr int RENDFILLZBUF_ZSHIFT = 6;

inline uint16_t rendFillZBuf_Depth(uint32_t z) { return (uint16_t)((uint32_t)((int32_t)z >> RENDFILLZBUF_ZSHIFT) & 0xffffu); }
inline uint32_t rendFillZBuf_LevelOffset(uint32_t light) { return ((uint32_t)((int32_t)light >> 16) & 63u) << 8; }

// Start values of a span at its first drawn pixel.
struct rendFillZBuf_Span {
    rendZBufSpan s;
    uint32_t z, dz;
    uint32_t u, v, du, dv;
    uint32_t light, dl;
};

template <bool gouraud>
inline bool rendFillZBuf_Setup(const rendWalkEdge* left, const rendWalkEdge* right, int bytesPerPixel,
                               rendFillZBuf_Span* sp)
{
    if (!rendRasterZBuf_RowStart(left, right, bytesPerPixel, &sp->s))
        return false;
    int32_t z, dz;
    rendRasterZBuf_AffineDepth(left, right, &sp->s, &z, &dz);
    rendRasterZBuf_AffineTex(left, right, &sp->s, &sp->u, &sp->v, &sp->du, &sp->dv);
    uint32_t skip = (uint32_t)sp->s.skip;
    sp->dz = (uint32_t)dz;
    sp->z = (uint32_t)z + skip * sp->dz;
    sp->u += skip * sp->du;
    sp->v += skip * sp->dv;
    if constexpr (gouraud) {
        rendRasterZBuf_RowLight(left, right, &sp->s, &sp->light, &sp->dl);
        sp->light += skip * sp->dl;
    } else {
        sp->light = 0;
        sp->dl = 0;
    }
    return true;
}

// Depth pass over up to 16 pixels: tests, stores the passing depths and
// returns their mask (bit 0 the leftmost).
inline uint32_t rendFillZBuf_DepthPass(uint16_t* pz, int n, uint32_t* pZ, uint32_t dz)
{
    uint32_t z = *pZ;
    uint32_t mask = 0;
    for (int k = 0; k < n; k++, z += dz) {
        uint16_t d = rendFillZBuf_Depth(z);
        if (d > pz[k]) {
            pz[k] = d;
            mask |= 1u << k;
        }
    }
    *pZ = z;
    return mask;
}

// Depth pass over a whole block of 16 pixels, eight at a time: the stored
// form of each depth, biased by 0x8000 so that a signed compare orders the
// unsigned values; passing depths are stored. Returns the pass mask.
inline uint32_t rendFillZBuf_DepthPass16(uint16_t* pz, uint32_t* pZ, uint32_t dz)
{
    const uint32_t z = *pZ;
    const __m128i step4 = _mm_set1_epi32((int32_t)(4 * dz));
    const __m128i low16 = _mm_set1_epi32(0xffff);
    const __m128i half32 = _mm_set1_epi32(0x8000);
    const __m128i flip = _mm_set1_epi16((int16_t)0x8000);
    __m128i d = _mm_setr_epi32((int32_t)z, (int32_t)(z + dz), (int32_t)(z + 2 * dz), (int32_t)(z + 3 * dz));
    __m128i q[4];
    for (int i = 0; i < 4; i++, d = _mm_add_epi32(d, step4))
        q[i] = _mm_sub_epi32(_mm_and_si128(_mm_srai_epi32(d, RENDFILLZBUF_ZSHIFT), low16), half32);
    const __m128i n0 = _mm_packs_epi32(q[0], q[1]);
    const __m128i n1 = _mm_packs_epi32(q[2], q[3]);
    const __m128i s0 = _mm_xor_si128(_mm_loadu_si128((const __m128i*)pz), flip);
    const __m128i s1 = _mm_xor_si128(_mm_loadu_si128((const __m128i*)(pz + 8)), flip);
    const __m128i gt0 = _mm_cmpgt_epi16(n0, s0);
    const __m128i gt1 = _mm_cmpgt_epi16(n1, s1);
    const uint32_t mask = (uint32_t)_mm_movemask_epi8(_mm_packs_epi16(gt0, gt1));
    if (mask) {
        const __m128i r0 = _mm_or_si128(_mm_and_si128(gt0, n0), _mm_andnot_si128(gt0, s0));
        const __m128i r1 = _mm_or_si128(_mm_and_si128(gt1, n1), _mm_andnot_si128(gt1, s1));
        _mm_storeu_si128((__m128i*)pz, _mm_xor_si128(r0, flip));
        _mm_storeu_si128((__m128i*)(pz + 8), _mm_xor_si128(r1, flip));
    }
    *pZ = z + 16 * dz;
    return mask;
}

// 8 bits per pixel. vShift 0: the generic member (16 - texShift at run time).
template <int vShiftC, rendFillZBuf_Light kind>
void rendFillZBuf_Affine8(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendFillZBuf_Span sp;
    if (!rendFillZBuf_Setup<kind == GOURAUD>(left, right, 1, &sp))
        return;
    const rendZBufFaceState& fs = rendRasterZBuf_faceState;
    const int vShift = vShiftC ? vShiftC : 16 - fs.texShift;
    const uint8_t* const texels = fs.pTexels;
    const uint8_t* const lightRow = fs.pLightRow;
    const uint32_t uMask = fs.uMask;
    const uint32_t vMask = fs.vMask;
    const uint32_t du = sp.du, dv = sp.dv, dl = sp.dl, dz = sp.dz;
    uint32_t u = sp.u, v = sp.v, light = sp.light, z = sp.z;
    uint8_t* dst = sp.s.pColor;
    uint16_t* pz = sp.s.pZ;
    auto texel = [&](uint32_t uu, uint32_t vv) { return texels[((vv >> vShift) & vMask) + ((uu & uMask) >> 16)]; };
    for (int32_t blocks = sp.s.count >> 4; blocks > 0; blocks--, dst += 16, pz += 16) {
        uint32_t mask = rendFillZBuf_DepthPass16(pz, &z, dz);
        if (mask == 0) {
            u += 16 * du;
            v += 16 * dv;
            light += 16 * dl;
            continue;
        }
        // The block's light is sampled once per pair of pixels.
        const uint8_t* rows[8];
        if constexpr (kind == GOURAUD) {
            for (int j = 0; j < 8; j++)
                rows[j] = lightRow + rendFillZBuf_LevelOffset(light + (uint32_t)(2 * j) * dl);
            light += 16 * dl;
        }
        auto colour = [&](int k, uint8_t t) -> uint8_t {
            if constexpr (kind == UNLIT)
                return t;
            else if constexpr (kind == FLAT)
                return lightRow[t];
            else
                return rows[k >> 1][t];
        };
        if (mask == 0xffffu) {
#pragma GCC unroll 16
            for (int k = 0; k < 16; k++) {
                dst[k] = colour(k, texel(u, v));
                u += du;
                v += dv;
            }
        } else {
            for (int k = 0; k < 16; k++) {
                if (mask & (1u << k))
                    dst[k] = colour(k, texel(u, v));
                u += du;
                v += dv;
            }
        }
    }
    int rest = sp.s.count & 15;
    if (rest == 0)
        return;
    uint32_t mask = rendFillZBuf_DepthPass(pz, rest, &z, dz);
    if (mask == 0)
        return;
    for (int k = 0; k < rest; k++) {
        if (mask & (1u << k)) {
            uint8_t t = texel(u, v);
            if constexpr (kind == UNLIT)
                dst[k] = t;
            else if constexpr (kind == FLAT)
                dst[k] = lightRow[t];
            else
                dst[k] = lightRow[rendFillZBuf_LevelOffset(light) + t];
        }
        u += du;
        v += dv;
        light += dl;
    }
}

// 16 bits per pixel, each pixel tested and drawn on its own; the depths are
// compared 16 at a time first (the same values and order of results as one
// by one). vShift 0: the generic member, taking the v shift and the u mask
// from the face state.
template <int vShiftC, rendFillZBuf_Light kind>
void rendFillZBuf_Affine16(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendFillZBuf_Span sp;
    if (!rendFillZBuf_Setup<kind == GOURAUD>(left, right, 2, &sp))
        return;
    const rendZBufFaceState& fs = rendRasterZBuf_faceState;
    const int vShift = vShiftC ? vShiftC : 16 - fs.texShift;
    const uint32_t uMask = vShiftC ? (((1u << (16 - vShiftC)) - 1u) << 16) : fs.uMask;
    const uint8_t* const texels = fs.pTexels;
    const uint16_t* const lightRow = fs.pLightRow16;
    const uint32_t vMask = fs.vMask;
    const uint32_t du = sp.du, dv = sp.dv, dl = sp.dl, dz = sp.dz;
    uint32_t u = sp.u, v = sp.v, light = sp.light, z = sp.z;
    uint16_t* dst = (uint16_t*)sp.s.pColor;
    uint16_t* pz = sp.s.pZ;
    auto colour = [&](uint32_t uu, uint32_t vv, uint32_t ll) -> uint16_t {
        uint8_t t = texels[((vv >> vShift) & vMask) | ((uu & uMask) >> 16)];
        if constexpr (kind == GOURAUD)
            return lightRow[rendFillZBuf_LevelOffset(ll) + t];
        else
            return lightRow[t];
    };
    int32_t count = sp.s.count;
    for (; count >= 16; count -= 16, dst += 16, pz += 16) {
        uint32_t mask = rendFillZBuf_DepthPass16(pz, &z, dz);
        if (mask == 0) {
            u += 16 * du;
            v += 16 * dv;
            light += 16 * dl;
            continue;
        }
        if (mask == 0xffffu) {
#pragma GCC unroll 16
            for (int k = 0; k < 16; k++, u += du, v += dv, light += dl)
                dst[k] = colour(u, v, light);
        } else {
            for (int k = 0; k < 16; k++, u += du, v += dv, light += dl) {
                if (mask & (1u << k))
                    dst[k] = colour(u, v, light);
            }
        }
    }
    for (int32_t k = 0; k < count; k++, z += dz, u += du, v += dv, light += dl) {
        uint16_t d = rendFillZBuf_Depth(z);
        if (d > pz[k]) {
            pz[k] = d;
            dst[k] = colour(u, v, light);
        }
    }
}

} // namespace

#define RENDFILLZBUF_DEFINE_GROUP(name, fn, kind)                                                         \
    void name(const rendWalkEdge* l, const rendWalkEdge* r) { fn<0, kind>(l, r); }                       \
    void name##W8(const rendWalkEdge* l, const rendWalkEdge* r) { fn<13, kind>(l, r); }                  \
    void name##W16(const rendWalkEdge* l, const rendWalkEdge* r) { fn<12, kind>(l, r); }                 \
    void name##W32(const rendWalkEdge* l, const rendWalkEdge* r) { fn<11, kind>(l, r); }                 \
    void name##W64(const rendWalkEdge* l, const rendWalkEdge* r) { fn<10, kind>(l, r); }                 \
    void name##W128(const rendWalkEdge* l, const rendWalkEdge* r) { fn<9, kind>(l, r); }                 \
    void name##W256(const rendWalkEdge* l, const rendWalkEdge* r) { fn<8, kind>(l, r); }

RENDFILLZBUF_DEFINE_GROUP(rendFillZBuf_Span8AffineUnlit, rendFillZBuf_Affine8, UNLIT)
RENDFILLZBUF_DEFINE_GROUP(rendFillZBuf_Span8AffineFlat, rendFillZBuf_Affine8, FLAT)
RENDFILLZBUF_DEFINE_GROUP(rendFillZBuf_Span8AffineGouraud, rendFillZBuf_Affine8, GOURAUD)
// In 16 bits the unlit and flat members are one routine: the head's choice of
// the 16-bit light row (63 or the face's) makes the difference.
RENDFILLZBUF_DEFINE_GROUP(rendFillZBuf_Span16AffineUnlit, rendFillZBuf_Affine16, FLAT)
RENDFILLZBUF_DEFINE_GROUP(rendFillZBuf_Span16AffineFlat, rendFillZBuf_Affine16, FLAT)
RENDFILLZBUF_DEFINE_GROUP(rendFillZBuf_Span16AffineGouraud, rendFillZBuf_Affine16, GOURAUD)
#undef RENDFILLZBUF_DEFINE_GROUP

#define RENDFILLZBUF_MEMBERS(name) {name, name##W8, name##W16, name##W32, name##W64, name##W128, name##W256}
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8AffineUnlit[7] = RENDFILLZBUF_MEMBERS(rendFillZBuf_Span8AffineUnlit);
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8AffineFlat[7] = RENDFILLZBUF_MEMBERS(rendFillZBuf_Span8AffineFlat);
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8AffineGouraud[7] =
    RENDFILLZBUF_MEMBERS(rendFillZBuf_Span8AffineGouraud);
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16AffineUnlit[7] =
    RENDFILLZBUF_MEMBERS(rendFillZBuf_Span16AffineUnlit);
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16AffineFlat[7] = RENDFILLZBUF_MEMBERS(rendFillZBuf_Span16AffineFlat);
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16AffineGouraud[7] =
    RENDFILLZBUF_MEMBERS(rendFillZBuf_Span16AffineGouraud);
#undef RENDFILLZBUF_MEMBERS
