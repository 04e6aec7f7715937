// Perspective span fillers of the no-z path on 8-bit colour buffers: 1/z, u/z
// and v/z stepped along the row, the true u and v found by one division at each
// x multiple of 16 and at the row's last pixel, stepped in 16.16 in between.
// The whole row computes under the chop word (24-bit, toward zero).
#include "Raster/rendFillNoZ.h"
#include "Raster/rendPerspRun.h"
#include "Render/rendRasterTables.h"

namespace {

enum rendFillNoZ_PerspLight {
    RENDFILLNOZ_UNLIT,
    RENDFILLNOZ_FLAT,
    RENDFILLNOZ_GOURAUD,
};

// What a run needs besides its start and steps; fixed for the whole row.
struct rendFillNoZ_PerspRow {
    const uint8_t* pTexels;
    const uint8_t* pLightRow;
    uint32_t uMask;
    uint32_t vMask;
    int vShift;
    int32_t dLight;
};

// A leading or last run: the light (gouraud) is taken pixel by pixel.
template <int kLight, int kShift>
inline uint8_t* rendFillNoZ_PartRun(uint8_t* dst, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                                    uint32_t* pLight, const rendFillNoZ_PerspRow& row)
{
    const int vShift = kShift ? kShift : row.vShift;
    uint32_t light = *pLight;
    for (int i = 0; i < n; i++) {
        const uint8_t t = rendPerspRun_Texel(row.pTexels, u, v, vShift, row.uMask, row.vMask);
        if constexpr (kLight == RENDFILLNOZ_UNLIT)
            dst[i] = t;
        else if constexpr (kLight == RENDFILLNOZ_FLAT)
            dst[i] = row.pLightRow[t];
        else
            dst[i] = row.pLightRow[((light >> 16) & 63) * 256 + t];
        u += (uint32_t)du;
        v += (uint32_t)dv;
        light += (uint32_t)row.dLight;
    }
    *pLight = light;
    return dst + n;
}

// A full run of 16 pixels; gouraud light rows are worked out per pair first.
template <int kLight, int kShift>
inline uint8_t* rendFillNoZ_FullRun(uint8_t* dst, uint32_t u, uint32_t v, int32_t du, int32_t dv, uint32_t* pLight,
                                    const rendFillNoZ_PerspRow& row)
{
    const int vShift = kShift ? kShift : row.vShift;
    const uint8_t* aRows[8];
    if constexpr (kLight == RENDFILLNOZ_GOURAUD) {
        const uint32_t light = *pLight;
        for (int j = 0; j < 8; j++)
            aRows[j] = row.pLightRow + (((light + (uint32_t)j * 2u * (uint32_t)row.dLight) >> 16) & 63) * 256;
        *pLight = light + 16u * (uint32_t)row.dLight;
    }
#pragma GCC unroll 16
    for (int i = 0; i < 16; i++) {
        const uint8_t t = rendPerspRun_Texel(row.pTexels, u, v, vShift, row.uMask, row.vMask);
        if constexpr (kLight == RENDFILLNOZ_UNLIT)
            dst[i] = t;
        else if constexpr (kLight == RENDFILLNOZ_FLAT)
            dst[i] = row.pLightRow[t];
        else
            dst[i] = aRows[i >> 1][t];
        u += (uint32_t)du;
        v += (uint32_t)dv;
    }
    return dst + 16;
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
    rendFillNoZ_PerspRow row;
    row.pTexels = fs.pTexels;
    row.pLightRow = fs.pLightRow;
    row.uMask = fs.uMask;
    row.vMask = fs.vMask;
    row.vShift = 16 - fs.texShift;
    row.dLight = 0;
    // The inputs of the float work, read before the chop word is loaded and
    // computed with only after it (see rendPerspRun_LoadCsrWith).
    struct {
        int32_t sub; // distance from the side to the first pixel, 1/65536 pixel
        float invZ, uOverZ, vOverZ;
        float dz, duz, dvz, dz16, duz16, dvz16;
    } in = {(int32_t)(((int64_t)x0 << 16) - left->x),
            left->invZ,
            left->uOverZ,
            left->vOverZ,
            fs.dInvZdX,
            fs.dUOverZdX,
            fs.dVOverZdX,
            fs.dInvZdX16,
            fs.dUOverZdX16,
            fs.dVOverZdX16};
    uint32_t light = 0;
    if constexpr (kLight == RENDFILLNOZ_GOURAUD) {
        const int32_t diff = (int32_t)((uint32_t)right->light - (uint32_t)left->light);
        int32_t dl = (int32_t)(((int64_t)diff * rendRasterNoZ_RowRecip16(left, right)) >> 16);
        if (dl < 0 && dl > -1310)
            dl = 0;
        row.dLight = dl;
        light = (uint32_t)left->light + (uint32_t)(int32_t)(((int64_t)in.sub * dl) >> 16);
    }
    const rendPerspRunPlan plan = rendPerspRun_Plan(x0, count);

    rendPerspRun_LoadCsrWith(rendPerspRun_Csr(stdFpuChop), in);
    const float dz = in.dz, duz = in.duz, dvz = in.dvz;
    const float dz16 = in.dz16, duz16 = in.duz16, dvz16 = in.dvz16;
    const float f = (float)in.sub * (1.0f / 65536.0f);
    const float oz = f * dz + in.invZ;
    const float uz = f * duz + in.uOverZ;
    const float vz = f * dvz + in.vOverZ;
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
        const uint32_t U = rendFillNoZ_Start(u, mip, fs.uBias);
        const uint32_t V = rendFillNoZ_Start(v, mip, fs.vBias);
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
        const uint32_t U = rendFillNoZ_Start(u, mip, fs.uBias);
        const uint32_t V = rendFillNoZ_Start(v, mip, fs.vBias);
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
        const uint32_t U = rendFillNoZ_Start(u, mip, fs.uBias);
        const uint32_t V = rendFillNoZ_Start(v, mip, fs.vBias);
        const int32_t du = rendFillNoZ_Step(u, uEnd, scale, mip);
        const int32_t dv = rendFillNoZ_Step(v, vEnd, scale, mip);
        rendFillNoZ_PartRun<kLight, kShift>(dst, plan.tail, U, V, du, dv, &light, row);
    } else if (plan.tail == 1) {
        if (!haveRun) {
            lastU = rendFillNoZ_Start(u, mip, fs.uBias);
            lastV = rendFillNoZ_Start(v, mip, fs.vBias);
        }
        rendFillNoZ_PartRun<kLight, kShift>(dst, 1, lastU, lastV, 0, 0, &light, row);
    }
    rendPerspRun_LoadCsr(rendPerspRun_Csr(stdFpuDefault));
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
