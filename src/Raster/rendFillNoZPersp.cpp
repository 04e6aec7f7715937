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

template <int kLight, int kShift>
void rendFillNoZ_SpanPersp(const rendWalkEdge* left, const rendWalkEdge* right)
{
    int32_t x0 = 0;
    int32_t count = 0;
    uint8_t* dst = rendRasterNoZ_RowStart(left, right, 1, &x0, &count);
    if (!dst)
        return;
    const rendNoZFaceState& fs = rendRasterNoZ_faceState;
    const rendPerspRow8_Face face = rendPerspRow8_MakeFace(
        fs.pTexels, fs.pLightRow, fs.uMask, fs.vMask, fs.texShift, fs.mipLevel, fs.uBias, fs.vBias, fs.dInvZdX,
        fs.dUOverZdX, fs.dVOverZdX, fs.dInvZdX16, fs.dUOverZdX16, fs.dVOverZdX16);
    const int32_t sub = (int32_t)(((int64_t)x0 << 16) - left->x); // side to first pixel, 1/65536 pixel
    uint32_t light = 0, dLight = 0;
    if constexpr (kLight == RENDFILLNOZ_GOURAUD) {
        const int32_t diff = (int32_t)((uint32_t)right->light - (uint32_t)left->light);
        int32_t dl = (int32_t)(((int64_t)diff * rendRasterNoZ_RowRecip16(left, right)) >> 16);
        if (dl < 0 && dl > -1310)
            dl = 0;
        dLight = (uint32_t)dl;
        light = (uint32_t)left->light + (uint32_t)(int32_t)(((int64_t)sub * dl) >> 16);
    }
    rendPerspRow8_Draw<kLight, kShift, true>(dst, rendFillNoZ_Plan(x0, count), sub,
                                             _mm_setr_ps(left->invZ, left->uOverZ, left->vOverZ, 0.0f), face, light,
                                             dLight);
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
