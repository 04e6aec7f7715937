// Perspective span fillers of the z-buffer path: the true u and v found by one
// division at each x multiple of 16 (and at the row's end), stepped in 16.16 in
// between, every pixel tested against the 16-bit depth (shift 6). The 8-bit
// members test a whole run's depths before any texel; the 16-bit ones test and
// draw pixel by pixel. The pre-step runs under the chop word, the rest under
// the default word, which is in force again when a member returns.
#include <emmintrin.h>
#include <xmmintrin.h>

#include "Raster/rendFillZBuf.h"
#include "Raster/rendPerspRun.h"
#include "Render/rendRasterTables.h"

namespace {

// The run plan of a span from column x0, which a row clipped at the buffer's
// left edge may put left of column 0: runs stay on screen multiples of 16.
rendPerspRunPlan rendFillZBuf_PerspPlan(int32_t x0, int32_t n)
{
    return rendPerspRun_Plan(x0 & 15, n);
}

enum rendFillZBuf_PerspLight {
    RENDFILLZBUF_UNLIT,
    RENDFILLZBUF_FLAT,
    RENDFILLZBUF_GOURAUD,
};

const rendZBufFaceState& zfs = rendRasterZBuf_faceState;

// The floats of a row, pinned across the rounding switches (see
// rendPerspRun_LoadCsrWith): the left side's terms become the terms at the
// row's first column under the chop word.
struct rendFillZBuf_PerspFloats {
    float pre; // 1/65536 pixels from the side to the first column
    float iz, uz, vz;
    float giz, guz, gvz;
    float Giz, Guz, Gvz;
};

// Conversions under the word in force (cvtss2si): NaN or out of range gives
// 0x80000000, as the FPU's store does, never undefined behaviour.
inline int32_t rendFillZBuf_CurrentF(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }
inline int32_t rendFillZBuf_CurrentD(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }

// Pixel range, the pre-step to the first column under the chop word and the
// first column's 16.16 depth. False (and MXCSR untouched) when the row draws
// nothing; otherwise the default word is in force on return.
bool rendFillZBuf_PerspBegin(const rendWalkEdge* left, const rendWalkEdge* right, int bytesPerPixel,
                             rendZBufSpan* s, rendFillZBuf_PerspFloats* f, int32_t* pD0)
{
    if (!rendRasterZBuf_RowStart(left, right, bytesPerPixel, s))
        return false;
    f->pre = (float)s->pre;
    f->iz = left->invZ;
    f->uz = left->uOverZ;
    f->vz = left->vOverZ;
    f->giz = zfs.dInvZdX;
    f->guz = zfs.dUOverZdX;
    f->gvz = zfs.dVOverZdX;
    f->Giz = zfs.dInvZdX16;
    f->Guz = zfs.dUOverZdX16;
    f->Gvz = zfs.dVOverZdX16;
    const uint32_t chop = rendPerspRun_Csr(stdFpuChop);
    const uint32_t dflt = rendPerspRun_Csr(stdFpuDefault);
    rendPerspRun_LoadCsrWith(chop, *f);
    const float p = f->pre * (1.0f / 65536.0f);
    f->iz = p * f->giz + f->iz;
    f->uz = p * f->guz + f->uz;
    f->vz = p * f->gvz + f->vz;
    rendPerspRun_LoadCsrWith(dflt, *f);
    *pD0 = rendPerspRun_Floor(f->iz * 65536.0f);
    return true;
}

inline void rendFillZBuf_PerspEnd() { rendPerspRun_LoadCsr(rendPerspRun_Csr(stdFpuDefault)); }

// Depth of the 16.16 accumulator as stored: bits 6..21.
inline uint16_t rendFillZBuf_Z(uint32_t d) { return (uint16_t)((d >> 6) & 0xffffu); }

// The E (end-of-run) terms of a row: 1/z, u/z, v/z.
struct rendFillZBuf_Ends {
    float iz, uz, vz;
};

// End terms of the row's first run: after the lead-in of first pixels, or
// after a whole run of 16 when the row starts on a multiple of 16.
inline rendFillZBuf_Ends rendFillZBuf_FirstEnds(const rendFillZBuf_PerspFloats& f, int first)
{
    if (first > 0) {
        const float fl = (float)first;
        return {fl * f.giz + f.iz, fl * f.guz + f.uz, fl * f.gvz + f.vz};
    }
    return {f.iz + f.Giz, f.uz + f.Guz, f.vz + f.Gvz};
}

// End terms one run of 16 further on.
inline rendFillZBuf_Ends rendFillZBuf_NextEnds(const rendFillZBuf_Ends& E, const rendFillZBuf_PerspFloats& f)
{
    return {E.iz + f.Giz, E.uz + f.Guz, E.vz + f.Gvz};
}

// ---------------------------------------------------------------------------
// 8 bits per pixel: per run a depth pass that builds a pass mask, then the
// colour pass by the mask; u, v and their steps converted under the default
// word (round to nearest).

template <int kLight, int kVShift>
struct rendFillZBuf_Row8 {
    const uint8_t* texels;
    const uint8_t* lightRow;
    uint32_t uMask, vMask;
    int vShift;
    int mip;
    uint32_t uBias, vBias;
    uint8_t* pColor; // column lo
    uint16_t* pZ;
    int32_t lo, hi;  // columns (from x0) inside the buffers
    uint32_t D, dD;  // 16.16 depth at the current run's first column
    uint32_t light, dl;

    uint8_t Texel(uint32_t u, uint32_t v) const
    {
        const int vs = kVShift ? kVShift : vShift;
        return texels[((v >> vs) & vMask) + ((u & uMask) >> 16)];
    }

    // Depth pass of the run's columns [c0, c0 + k): bit j for column c0 + j.
    uint32_t DepthPass(int32_t c0, int k)
    {
        const int32_t a = c0 > lo ? c0 : lo;
        const int32_t b = c0 + k < hi ? c0 + k : hi;
        uint32_t mask = 0;
        for (int32_t c = a; c < b; c++) {
            const int j = c - c0;
            const uint16_t z = rendFillZBuf_Z(D + (uint32_t)j * dD);
            uint16_t* pz = pZ + (c - lo);
            if (z > *pz) {
                *pz = z;
                mask |= 1u << j;
            }
        }
        D += (uint32_t)k * dD;
        return mask;
    }

    uint8_t Colour(uint8_t t, uint32_t l) const
    {
        if constexpr (kLight == RENDFILLZBUF_UNLIT)
            return t;
        else if constexpr (kLight == RENDFILLZBUF_FLAT)
            return lightRow[t];
        else
            return lightRow[((l >> 16) & 63u) * 256u + t];
    }

    // Colour pass by the mask; a full run samples the gouraud light per pair.
    void ColourPass(int32_t c0, int k, uint32_t mask, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, bool full)
    {
        // Only columns inside [lo, hi) carry a mask bit.
        const int32_t base = c0 - lo;
        const uint32_t all = (1u << k) - 1u;
        if (full && kLight == RENDFILLZBUF_GOURAUD) {
            const uint8_t* rows[8];
            for (int j = 0; j < 8; j++)
                rows[j] = lightRow + (((light + (uint32_t)j * 2u * dl) >> 16) & 63u) * 256u;
            for (int j = 0; j < 16; j++, u += du, v += dv) {
                if (mask & (1u << j))
                    pColor[base + j] = rows[j >> 1][Texel(u, v)];
            }
            return;
        }
        if (mask == all) {
            uint32_t l = light;
            for (int j = 0; j < k; j++, u += du, v += dv, l += dl)
                pColor[base + j] = Colour(Texel(u, v), l);
            return;
        }
        uint32_t l = light;
        for (int j = 0; j < k; j++, u += du, v += dv, l += dl) {
            if (mask & (1u << j))
                pColor[base + j] = Colour(Texel(u, v), l);
        }
    }
};

template <int kLight, int kVShift>
void rendFillZBuf_SpanPersp8(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendZBufSpan s;
    rendFillZBuf_PerspFloats f;
    int32_t D0;
    if (!rendFillZBuf_PerspBegin(left, right, 1, &s, &f, &D0))
        return;
    rendFillZBuf_Row8<kLight, kVShift> row;
    row.texels = zfs.pTexels;
    row.lightRow = zfs.pLightRow;
    row.uMask = zfs.uMask;
    row.vMask = zfs.vMask;
    row.vShift = 16 - zfs.texShift;
    row.mip = zfs.mipLevel;
    row.uBias = (uint32_t)zfs.uBias;
    row.vBias = (uint32_t)zfs.vBias;
    row.pColor = s.pColor;
    row.pZ = s.pZ;
    row.lo = s.skip;
    row.hi = s.skip + s.count;
    row.D = (uint32_t)D0;
    row.dD = (uint32_t)zfs.dInvZdXFixed;
    row.light = 0;
    row.dl = 0;
    if constexpr (kLight == RENDFILLZBUF_GOURAUD)
        rendRasterZBuf_RowLight(left, right, &s, &row.light, &row.dl);
    const int m = row.mip;

    // True u and v at the first column.
    const float z0 = 1.0f / f.iz;
    float U = f.uz * z0;
    float V = f.vz * z0;
    const rendPerspRunPlan plan = rendFillZBuf_PerspPlan(s.x0, s.n);
    rendFillZBuf_Ends E = rendFillZBuf_FirstEnds(f, plan.first);

    // One run of k pixels from column c0 whose end terms are in E, stepped
    // over its k - 1 (tail) or k (lead-in, full) pixels with scale K.
    int32_t c0 = 0;
    auto run = [&](int k, float K, bool full) {
        const uint32_t mask = row.DepthPass(c0, k);
        const float zE = 1.0f / E.iz;
        const float Ue = E.uz * zE;
        const float Ve = E.vz * zE;
        if (mask != 0) {
            const uint32_t u = (uint32_t)(rendFillZBuf_CurrentF(U * 65536.0f) >> m) + row.uBias;
            const uint32_t v = (uint32_t)(rendFillZBuf_CurrentF(V * 65536.0f) >> m) + row.vBias;
            const uint32_t du = (uint32_t)(rendFillZBuf_CurrentD(((double)Ue - (double)U) * (double)K) >> m);
            const uint32_t dv = (uint32_t)(rendFillZBuf_CurrentD(((double)Ve - (double)V) * (double)K) >> m);
            row.ColourPass(c0, k, mask, u, v, du, dv, full);
        }
        row.light += (uint32_t)k * row.dl;
        U = Ue;
        V = Ve;
        c0 += k;
    };

    if (plan.first > 0) {
        run(plan.first, rendRasterTables_aRecip[plan.first] * 65536.0f, false);
        E = rendFillZBuf_NextEnds(E, f);
    }
    for (int b = 0; b < plan.blocks; b++) {
        run(16, 4096.0f, true);
        E = rendFillZBuf_NextEnds(E, f);
    }
    if (plan.tail >= 2) {
        const float t = (float)(plan.tail - 1);
        E = {(t * f.giz - f.Giz) + E.iz, (t * f.guz - f.Guz) + E.uz, (t * f.gvz - f.Gvz) + E.vz};
        run(plan.tail, rendRasterTables_aRecip[plan.tail - 1] * 65536.0f, false);
    } else if (plan.tail == 1) {
        // No end terms: the texel of the true u and v carried to this column.
        const uint32_t mask = row.DepthPass(c0, 1);
        if (mask) {
            const uint32_t u = (uint32_t)(rendFillZBuf_CurrentF(U * 65536.0f) >> m) + row.uBias;
            const uint32_t v = (uint32_t)(rendFillZBuf_CurrentF(V * 65536.0f) >> m) + row.vBias;
            row.ColourPass(c0, 1, mask, u, v, 0, 0, false);
        }
    }
    rendFillZBuf_PerspEnd();
}

// ---------------------------------------------------------------------------
// 16 bits per pixel: every pixel tested and drawn on its own, each run from
// its last pixel back to its first; u, v and their steps rounded down.

template <int kLight, int kLog2W>
void rendFillZBuf_SpanPersp16(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendZBufSpan s;
    rendFillZBuf_PerspFloats f;
    int32_t D0;
    if (!rendFillZBuf_PerspBegin(left, right, 2, &s, &f, &D0))
        return;
    const uint8_t* texels = zfs.pTexels;
    const uint16_t* lightRow = zfs.pLightRow16;
    const int vShift = kLog2W ? 16 - kLog2W : 16 - zfs.texShift;
    const int32_t uMask = kLog2W ? (int32_t)(((1u << kLog2W) - 1u) << 16) : (int32_t)zfs.uMask;
    const int32_t vMask = (int32_t)zfs.vMask;
    const int m = zfs.mipLevel;
    const uint32_t uBias = (uint32_t)zfs.uBias;
    const uint32_t vBias = (uint32_t)zfs.vBias;
    const uint32_t dD = (uint32_t)zfs.dInvZdXFixed;
    uint16_t* const pColor = (uint16_t*)s.pColor;
    uint16_t* const pZ = s.pZ;
    const int32_t lo = s.skip;
    const int32_t hi = s.skip + s.count;
    uint32_t light = 0, dl = 0;
    if constexpr (kLight == RENDFILLZBUF_GOURAUD)
        rendRasterZBuf_RowLight(left, right, &s, &light, &dl);
    uint32_t D = (uint32_t)D0;

    const double z0 = 1.0 / (double)f.iz;
    float U = (float)((double)f.uz * z0);
    float V = (float)((double)f.vz * z0);
    const rendPerspRunPlan plan = rendFillZBuf_PerspPlan(s.x0, s.n);
    rendFillZBuf_Ends E = rendFillZBuf_FirstEnds(f, plan.first);

    uint32_t u = 0, v = 0, du = 0, dv = 0;
    int32_t c0 = 0;
    auto pixels = [&](int k) {
        const int32_t a = c0 > lo ? c0 : lo;
        const int32_t b = c0 + k < hi ? c0 + k : hi;
        for (int32_t c = b - 1; c >= a; c--) {
            const uint32_t j = (uint32_t)(c - c0);
            const uint16_t z = rendFillZBuf_Z(D + j * dD);
            uint16_t* pz = pZ + (c - lo);
            if (z > *pz) {
                *pz = z;
                const int32_t uj = (int32_t)(u + j * du);
                const int32_t vj = (int32_t)(v + j * dv);
                const uint8_t t = texels[((vj >> vShift) & vMask) | ((uj & uMask) >> 16)];
                if constexpr (kLight == RENDFILLZBUF_GOURAUD)
                    pColor[c - lo] = lightRow[(((light + j * dl) & 0x3f0000u) >> 8) + t];
                else
                    pColor[c - lo] = lightRow[t];
            }
        }
        D += (uint32_t)k * dD;
        u += (uint32_t)k * du;
        v += (uint32_t)k * dv;
        light += (uint32_t)k * dl;
        c0 += k;
    };
    auto start = [&](float recip, float Ue, float Ve) {
        u = (uint32_t)(rendPerspRun_Floor(U * 65536.0f) >> m) + uBias;
        v = (uint32_t)(rendPerspRun_Floor(V * 65536.0f) >> m) + vBias;
        const float pu = (Ue - U) * recip;
        const float pv = (Ve - V) * recip;
        du = (uint32_t)(rendPerspRun_Floor(pu * 65536.0f) >> m);
        dv = (uint32_t)(rendPerspRun_Floor(pv * 65536.0f) >> m);
        U = Ue;
        V = Ve;
    };
    auto ends = [&](float recip) {
        const double ze = 1.0 / (double)E.iz;
        start(recip, (float)((double)E.uz * ze), (float)((double)E.vz * ze));
    };

    if (plan.first > 0) {
        ends(rendRasterTables_aRecip[plan.first]);
        pixels(plan.first);
        E = rendFillZBuf_NextEnds(E, f);
    }
    for (int b = 0; b < plan.blocks; b++) {
        ends(0.0625f);
        pixels(16);
        E = rendFillZBuf_NextEnds(E, f);
    }
    if (plan.tail >= 2) {
        // The tail's end terms are used at once, unrounded.
        const double t = (double)(plan.tail - 1);
        const double iz = (t * f.giz - f.Giz) + E.iz;
        const double uz = (t * f.guz - f.Guz) + E.uz;
        const double vz = (t * f.gvz - f.Gvz) + E.vz;
        const double ze = 1.0 / iz;
        start(rendRasterTables_aRecip[plan.tail - 1], (float)(uz * ze), (float)(vz * ze));
        pixels(plan.tail);
    } else if (plan.tail == 1) {
        // No division: the run before carried u and v here; a lone pixel
        // starts at the true u and v of its column.
        if (c0 == 0) {
            u = (uint32_t)(rendPerspRun_Floor(U * 65536.0f) >> m) + uBias;
            v = (uint32_t)(rendPerspRun_Floor(V * 65536.0f) >> m) + vBias;
        }
        pixels(1);
    }
    rendFillZBuf_PerspEnd();
}

} // namespace

#define RENDFILLZBUF_PERSP8_GROUP(name, light)                                                                 \
    void name(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp8<light, 0>(l, r); }         \
    void name##W8(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp8<light, 13>(l, r); }    \
    void name##W16(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp8<light, 12>(l, r); }   \
    void name##W32(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp8<light, 11>(l, r); }   \
    void name##W64(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp8<light, 10>(l, r); }   \
    void name##W128(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp8<light, 9>(l, r); }   \
    void name##W256(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp8<light, 8>(l, r); }

#define RENDFILLZBUF_PERSP16_GROUP(name, light)                                                                \
    void name(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp16<light, 0>(l, r); }        \
    void name##W8(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp16<light, 3>(l, r); }    \
    void name##W16(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp16<light, 4>(l, r); }   \
    void name##W32(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp16<light, 5>(l, r); }   \
    void name##W64(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp16<light, 6>(l, r); }   \
    void name##W128(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp16<light, 7>(l, r); }  \
    void name##W256(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillZBuf_SpanPersp16<light, 8>(l, r); }

RENDFILLZBUF_PERSP8_GROUP(rendFillZBuf_Span8PerspUnlit, RENDFILLZBUF_UNLIT)
RENDFILLZBUF_PERSP8_GROUP(rendFillZBuf_Span8PerspFlat, RENDFILLZBUF_FLAT)
RENDFILLZBUF_PERSP8_GROUP(rendFillZBuf_Span8PerspGouraud, RENDFILLZBUF_GOURAUD)
// At 16 bits the unlit members are the flat ones: the head's 16-bit row
// (63 for unlit faces) holds the whole lighting.
RENDFILLZBUF_PERSP16_GROUP(rendFillZBuf_Span16PerspUnlit, RENDFILLZBUF_FLAT)
RENDFILLZBUF_PERSP16_GROUP(rendFillZBuf_Span16PerspFlat, RENDFILLZBUF_FLAT)
RENDFILLZBUF_PERSP16_GROUP(rendFillZBuf_Span16PerspGouraud, RENDFILLZBUF_GOURAUD)

#define RENDFILLZBUF_PERSP_MEMBERS(name) {name, name##W8, name##W16, name##W32, name##W64, name##W128, name##W256}
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8PerspUnlit[7] = RENDFILLZBUF_PERSP_MEMBERS(rendFillZBuf_Span8PerspUnlit);
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8PerspFlat[7] = RENDFILLZBUF_PERSP_MEMBERS(rendFillZBuf_Span8PerspFlat);
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan8PerspGouraud[7] =
    RENDFILLZBUF_PERSP_MEMBERS(rendFillZBuf_Span8PerspGouraud);
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16PerspUnlit[7] =
    RENDFILLZBUF_PERSP_MEMBERS(rendFillZBuf_Span16PerspUnlit);
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16PerspFlat[7] =
    RENDFILLZBUF_PERSP_MEMBERS(rendFillZBuf_Span16PerspFlat);
const rendRasterZBuf_SpanFillFn rendFillZBuf_aSpan16PerspGouraud[7] =
    RENDFILLZBUF_PERSP_MEMBERS(rendFillZBuf_Span16PerspGouraud);
