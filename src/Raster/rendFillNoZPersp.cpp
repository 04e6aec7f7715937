// Perspective span fillers of the no-z path on 8-bit colour buffers: 1/z, u/z
// and v/z stepped along the row, the true u and v found by one division at each
// x multiple of 16 and at the row's last pixel, stepped in 16.16 in between.
// The whole row computes under the chop word (24-bit, toward zero).
#include <emmintrin.h>

#include "Raster/rendFillNoZ.h"
#include "Raster/rendPerspRun.h"
#include "Render/rendRasterTables.h"

namespace {

enum rendFillNoZ_PerspLight {
    RENDFILLNOZ_UNLIT,
    RENDFILLNOZ_FLAT,
    RENDFILLNOZ_GOURAUD,
};

// What a run needs besides its start and steps; fixed for the whole row and
// held in locals so that the byte stores (which may alias anything) do not
// force it to be read again from the face state.
struct rendFillNoZ_PerspRow {
    const uint8_t* pTexels;
    const uint8_t* pLightRow;
    __m128i uMask;
    __m128i vMask;
    __m128i vShift; // generic member: the v shift as a shift count
    uint32_t dLight;
    uint32_t uMaskN, vMaskN;
    int vShiftN;
};

// {0, d, 2d, 3d}, wrapping like repeated 32-bit adds.
inline __m128i rendFillNoZ_Ramp(uint32_t d)
{
    const __m128i a = _mm_and_si128(_mm_set1_epi32((int)d), _mm_set_epi32(-1, -1, -1, 0));
    return _mm_add_epi32(_mm_add_epi32(a, _mm_slli_si128(a, 4)), _mm_slli_si128(a, 8));
}

// Texel offsets of the 16 pixels from 16.16 u and v stepped by du and dv: the
// lanes hold U + i * du as the scalar stepping reaches it, then the texel is
// ((v >> vShift) & vMask) + ((u & uMask) >> 16) as rendPerspRun_Texel gives it.
template <int kShift>
inline void rendFillNoZ_Offsets(uint32_t* out, uint32_t U, uint32_t V, int32_t du, int32_t dv,
                                const rendFillNoZ_PerspRow& row)
{
    __m128i u = _mm_add_epi32(_mm_set1_epi32((int)U), rendFillNoZ_Ramp((uint32_t)du));
    __m128i v = _mm_add_epi32(_mm_set1_epi32((int)V), rendFillNoZ_Ramp((uint32_t)dv));
    const __m128i du4 = _mm_set1_epi32((int)(4u * (uint32_t)du));
    const __m128i dv4 = _mm_set1_epi32((int)(4u * (uint32_t)dv));
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) {
        const __m128i vs = kShift ? _mm_srli_epi32(v, kShift) : _mm_srl_epi32(v, row.vShift);
        const __m128i iv = _mm_and_si128(vs, row.vMask);
        const __m128i iu = _mm_srli_epi32(_mm_and_si128(u, row.uMask), 16);
        _mm_store_si128((__m128i*)out + k, _mm_add_epi32(iv, iu));
        u = _mm_add_epi32(u, du4);
        v = _mm_add_epi32(v, dv4);
    }
}

// Light-row offsets ((light >> 16) & 63) * 256 of 16 pixels: lane i of group k
// holds light + ramp[i] + k * step4.
inline void rendFillNoZ_LightOffsets(uint32_t* out, uint32_t light, __m128i ramp, uint32_t step4)
{
    __m128i l = _mm_add_epi32(_mm_set1_epi32((int)light), ramp);
    const __m128i d4 = _mm_set1_epi32((int)step4);
    const __m128i mask = _mm_set1_epi32(63 << 8);
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) {
        _mm_store_si128((__m128i*)out + k, _mm_and_si128(_mm_srli_epi32(l, 8), mask));
        l = _mm_add_epi32(l, d4);
    }
}

template <int kLight>
inline void rendFillNoZ_Pixel(uint8_t* __restrict dst, int i, const uint32_t* offs, const uint32_t* lights,
                              const rendFillNoZ_PerspRow& row)
{
    const uint8_t t = row.pTexels[offs[i]];
    if constexpr (kLight == RENDFILLNOZ_UNLIT)
        dst[i] = t;
    else if constexpr (kLight == RENDFILLNOZ_FLAT)
        dst[i] = row.pLightRow[t];
    else
        dst[i] = row.pLightRow[lights[i] + t];
}

// A run of a few pixels, stepped one by one.
template <int kLight, int kShift>
inline uint8_t* rendFillNoZ_ShortRun(uint8_t* __restrict dst, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                                    uint32_t* pLight, const rendFillNoZ_PerspRow& row)
{
    const int vShift = kShift ? kShift : row.vShiftN; // short runs stay scalar: no lane set-up to pay for
    const uint32_t uMask = row.uMaskN, vMask = row.vMaskN;
    uint32_t light = *pLight;
    for (int i = 0; i < n; i++) {
        const uint8_t t = row.pTexels[((v >> vShift) & vMask) + ((u & uMask) >> 16)];
        if constexpr (kLight == RENDFILLNOZ_UNLIT)
            dst[i] = t;
        else if constexpr (kLight == RENDFILLNOZ_FLAT)
            dst[i] = row.pLightRow[t];
        else
            dst[i] = row.pLightRow[((light >> 16) & 63) * 256 + t];
        u += (uint32_t)du;
        v += (uint32_t)dv;
        light += row.dLight;
    }
    *pLight = light;
    return dst + n;
}

// A leading or last run of 1..16 pixels, the light (gouraud) taken pixel by
// pixel. A short row is mostly such runs: all but the shortest take their
// offsets from the lanes and jump into straight-line code for their count.
template <int kLight, int kShift>
inline uint8_t* rendFillNoZ_PartRun(uint8_t* __restrict dst, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                                    uint32_t* pLight, const rendFillNoZ_PerspRow& row)
{
    if (n <= 2)
        return rendFillNoZ_ShortRun<kLight, kShift>(dst, n, u, v, du, dv, pLight, row);
    alignas(16) uint32_t offs[16];
    alignas(16) uint32_t lights[16];
    rendFillNoZ_Offsets<kShift>(offs, u, v, du, dv, row);
    if constexpr (kLight == RENDFILLNOZ_GOURAUD) {
        rendFillNoZ_LightOffsets(lights, *pLight, rendFillNoZ_Ramp(row.dLight), 4u * row.dLight);
        *pLight += (uint32_t)n * row.dLight;
    }
    switch (n) {
#define RENDFILLNOZ_PIXEL_CASE(i)                                                                              \
    case i + 1:                                                                                                \
        rendFillNoZ_Pixel<kLight>(dst, i, offs, lights, row);                                                  \
        [[fallthrough]];
        RENDFILLNOZ_PIXEL_CASE(15)
        RENDFILLNOZ_PIXEL_CASE(14)
        RENDFILLNOZ_PIXEL_CASE(13)
        RENDFILLNOZ_PIXEL_CASE(12)
        RENDFILLNOZ_PIXEL_CASE(11)
        RENDFILLNOZ_PIXEL_CASE(10)
        RENDFILLNOZ_PIXEL_CASE(9)
        RENDFILLNOZ_PIXEL_CASE(8)
        RENDFILLNOZ_PIXEL_CASE(7)
        RENDFILLNOZ_PIXEL_CASE(6)
        RENDFILLNOZ_PIXEL_CASE(5)
        RENDFILLNOZ_PIXEL_CASE(4)
        RENDFILLNOZ_PIXEL_CASE(3)
        RENDFILLNOZ_PIXEL_CASE(2)
        RENDFILLNOZ_PIXEL_CASE(1)
        RENDFILLNOZ_PIXEL_CASE(0)
#undef RENDFILLNOZ_PIXEL_CASE
    default:
        break;
    }
    return dst + n;
}

// A full run of 16 pixels; gouraud light rows are worked out per pair.
template <int kLight, int kShift>
inline uint8_t* rendFillNoZ_FullRun(uint8_t* __restrict dst, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                                    uint32_t* pLight, const rendFillNoZ_PerspRow& row)
{
    alignas(16) uint32_t offs[16];
    alignas(16) uint32_t lights[16];
    rendFillNoZ_Offsets<kShift>(offs, u, v, du, dv, row);
    if constexpr (kLight == RENDFILLNOZ_GOURAUD) {
        const __m128i pairs = _mm_and_si128(_mm_set1_epi32((int)(2u * row.dLight)), _mm_set_epi32(-1, -1, 0, 0));
        rendFillNoZ_LightOffsets(lights, *pLight, pairs, 4u * row.dLight);
        *pLight += 16u * row.dLight;
    }
#pragma GCC unroll 16
    for (int i = 0; i < 16; i++)
        rendFillNoZ_Pixel<kLight>(dst, i, offs, lights, row);
    return dst + 16;
}

// rendPerspRun_Plan for a row that starts inside the buffer (x0 >= 0, count >= 1).
inline rendPerspRunPlan rendFillNoZ_Plan(int32_t x0, int32_t count)
{
    const uint32_t a = (uint32_t)x0 & 15u;
    const uint32_t n = (uint32_t)count;
    rendPerspRunPlan plan;
    plan.first = (int)(a == 0 ? 0u : (16u - a < n ? 16u - a : n));
    const uint32_t rest = n - (uint32_t)plan.first;
    plan.blocks = rest == 0 ? 0 : (int)((rest - 1) / 16);
    plan.tail = (int)(rest - (uint32_t)plan.blocks * 16);
    return plan;
}

// 16.16 start of a run from its float u (level 0): to the mip level, biased.
inline uint32_t rendFillNoZ_Start(float u, int mipLevel, int32_t bias)
{
    return (uint32_t)(rendPerspRun_Trunc(u * 65536.0f) >> mipLevel) + (uint32_t)bias;
}

inline int32_t rendFillNoZ_Step(float from, float to, float scale, int mipLevel)
{
    return rendPerspRun_Trunc((to - from) * scale) >> mipLevel;
}

template <int kLight, int kShift>
void rendFillNoZ_SpanPersp(const rendWalkEdge* left, const rendWalkEdge* right)
{
    int32_t x0 = 0;
    int32_t count = 0;
    uint8_t* dst = rendRasterNoZ_RowStart(left, right, 1, &x0, &count);
    if (!dst)
        return;
    const rendNoZFaceState& fs = rendRasterNoZ_faceState;
    const int mip = fs.mipLevel;
    const int32_t uBias = fs.uBias;
    const int32_t vBias = fs.vBias;
    rendFillNoZ_PerspRow row;
    row.pTexels = fs.pTexels;
    row.pLightRow = fs.pLightRow;
    row.uMask = _mm_set1_epi32((int)fs.uMask);
    row.vMask = _mm_set1_epi32((int)fs.vMask);
    row.vShift = _mm_cvtsi32_si128(kShift ? kShift : 16 - fs.texShift);
    row.dLight = 0;
    row.uMaskN = fs.uMask;
    row.vMaskN = fs.vMask;
    row.vShiftN = 16 - fs.texShift;
    // The inputs of the float work: read before the chop word is loaded and
    // computed with only after it (see rendPerspRun_LoadCsrWithFloats).
    int32_t sub = (int32_t)(((int64_t)x0 << 16) - left->x); // side to first pixel, 1/65536 pixel
    float invZ = left->invZ, uOverZ = left->uOverZ, vOverZ = left->vOverZ;
    float dz = fs.dInvZdX, duz = fs.dUOverZdX, dvz = fs.dVOverZdX;
    float dz16 = fs.dInvZdX16, duz16 = fs.dUOverZdX16, dvz16 = fs.dVOverZdX16;
    uint32_t light = 0;
    if constexpr (kLight == RENDFILLNOZ_GOURAUD) {
        const int32_t diff = (int32_t)((uint32_t)right->light - (uint32_t)left->light);
        int32_t dl = (int32_t)(((int64_t)diff * rendRasterNoZ_RowRecip16(left, right)) >> 16);
        if (dl < 0 && dl > -1310)
            dl = 0;
        row.dLight = (uint32_t)dl;
        light = (uint32_t)left->light + (uint32_t)(int32_t)(((int64_t)sub * dl) >> 16);
    }
    const rendPerspRunPlan plan = rendFillNoZ_Plan(x0, count);
    const uint32_t csrBase = rendPerspRun_CsrBase();

    rendPerspRun_LoadCsrWithFloats(rendPerspRun_CsrOf(csrBase, stdFpuChop), sub, invZ, uOverZ, vOverZ, dz, duz, dvz,
                                   dz16, duz16, dvz16);
    const float f = (float)sub * (1.0f / 65536.0f);
    const float oz = f * dz + invZ;
    const float uz = f * duz + uOverZ;
    const float vz = f * dvz + vOverZ;
    const float z = 1.0f / oz;
    float u = z * uz;
    float v = z * vz;

    // The 16.16 position the last run's stepping reached (a one-pixel last run).
    uint32_t lastU = 0, lastV = 0;
    int haveRun = 0;
    float ozNext, uzNext, vzNext;
    if (plan.first > 0) {
        const float fn = (float)plan.first;
        const float scale = rendRasterTables_aRecip[plan.first] * 65536.0f;
        const float ozEnd = fn * dz + oz;
        const float uzEnd = fn * duz + uz;
        const float vzEnd = fn * dvz + vz;
        const float zEnd = 1.0f / ozEnd;
        const float uEnd = uzEnd * zEnd;
        const float vEnd = vzEnd * zEnd;
        const uint32_t U = rendFillNoZ_Start(u, mip, uBias);
        const uint32_t V = rendFillNoZ_Start(v, mip, vBias);
        const int32_t du = rendFillNoZ_Step(u, uEnd, scale, mip);
        const int32_t dv = rendFillNoZ_Step(v, vEnd, scale, mip);
        dst = rendFillNoZ_PartRun<kLight, kShift>(dst, plan.first, U, V, du, dv, &light, row);
        lastU = U + (uint32_t)plan.first * (uint32_t)du;
        lastV = V + (uint32_t)plan.first * (uint32_t)dv;
        haveRun = 1;
        u = uEnd;
        v = vEnd;
        ozNext = ozEnd + dz16;
        uzNext = uzEnd + duz16;
        vzNext = vzEnd + dvz16;
    } else {
        ozNext = oz + dz16;
        uzNext = uz + duz16;
        vzNext = vz + dvz16;
    }

    for (int b = 0; b < plan.blocks; b++) {
        const float zEnd = 1.0f / ozNext;
        const float uEnd = uzNext * zEnd;
        const float vEnd = vzNext * zEnd;
        const uint32_t U = rendFillNoZ_Start(u, mip, uBias);
        const uint32_t V = rendFillNoZ_Start(v, mip, vBias);
        const int32_t du = rendFillNoZ_Step(u, uEnd, 4096.0f, mip);
        const int32_t dv = rendFillNoZ_Step(v, vEnd, 4096.0f, mip);
        ozNext = ozNext + dz16;
        dst = rendFillNoZ_FullRun<kLight, kShift>(dst, U, V, du, dv, &light, row);
        lastU = U + 16u * (uint32_t)du;
        lastV = V + 16u * (uint32_t)dv;
        haveRun = 1;
        u = uEnd;
        v = vEnd;
        uzNext = uzNext + duz16;
        vzNext = vzNext + dvz16;
    }

    if (plan.tail >= 2) {
        const int t = plan.tail - 1;
        const float ft = (float)t;
        const float scale = rendRasterTables_aRecip[t] * 65536.0f;
        const float ozEnd = (ft * dz - dz16) + ozNext;
        const float uzEnd = (ft * duz - duz16) + uzNext;
        const float vzEnd = (ft * dvz - dvz16) + vzNext;
        const float zEnd = 1.0f / ozEnd;
        const float uEnd = uzEnd * zEnd;
        const float vEnd = vzEnd * zEnd;
        const uint32_t U = rendFillNoZ_Start(u, mip, uBias);
        const uint32_t V = rendFillNoZ_Start(v, mip, vBias);
        const int32_t du = rendFillNoZ_Step(u, uEnd, scale, mip);
        const int32_t dv = rendFillNoZ_Step(v, vEnd, scale, mip);
        rendFillNoZ_PartRun<kLight, kShift>(dst, plan.tail, U, V, du, dv, &light, row);
    } else if (plan.tail == 1) {
        if (!haveRun) {
            lastU = rendFillNoZ_Start(u, mip, uBias);
            lastV = rendFillNoZ_Start(v, mip, vBias);
        }
        rendFillNoZ_PartRun<kLight, kShift>(dst, 1, lastU, lastV, 0, 0, &light, row);
    }
    rendPerspRun_LoadCsr(rendPerspRun_CsrOf(csrBase, stdFpuDefault));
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
