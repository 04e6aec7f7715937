// Perspective span fillers of the span-buffer path: the span's 1/z, u/z and
// v/z at its first pixel, one division at each screen x multiple of 16 (and at
// the span's last pixel), u and v stepped in 16.16 in between. The 8-bit
// members compute the whole span under the chop word and truncate (the row the
// direct path's fillers draw, from the span's first pixel); the 16-bit members
// compute under the chop word only up to their first conversion, then under
// the default word, and every conversion floors.
#include "Raster/rendFillSpanBuf.h"
#include "Raster/rendPerspRow8.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendRasterTables.h"
#include "Win95/stdDisplay.h"

namespace {

enum rendFillSpanBuf_Light {
    RENDFILLSPANBUF_UNLIT = RENDPERSPROW8_UNLIT,
    RENDFILLSPANBUF_FLAT = RENDPERSPROW8_FLAT,
    RENDFILLSPANBUF_GOURAUD = RENDPERSPROW8_GOURAUD,
};

// Every float a span computes with lives here, so that a switch of the
// rounding word pins what is computed on either side of it.
struct rendFillSpanBuf_PerspFloats {
    float w, uz, vz;             // first pixel
    float dw, duz, dvz;          // per pixel
    float dw16, duz16, dvz16;    // per 16 pixels
    float u, v;                  // texels of level 0 at the run's first pixel
    float runW, runUz, runVz;    // running end sample: 16 columns past the next full run's start
    float endW, endUz, endVz;    // end sample of the run being started
    float uEnd, vEnd;
    float argDu;                 // the first conversion's argument
};

// What the pixels of a 16-bit run need; fixed for the whole span.
struct rendFillSpanBuf_PerspSpan {
    const uint8_t* texels;
    uint32_t uMask, vMask;
    int mipLevel;
    int32_t uBias, vBias;
    const uint16_t* lightRow16;
    uint32_t light; // gouraud accumulator, stepped across the whole span
    uint32_t dLight;
};

template <int kShift>
inline int rendFillSpanBuf_VShift()
{
    return kShift ? kShift : 16 - rendRasterSpanBuf_faceState.mipWidthShift;
}

// 16-bit runs write their rightmost pixel first; pixel i takes U + i dU.
template <int kLight, int kShift, uint32_t kUMask>
inline void rendFillSpanBuf_Run16(uint16_t* d, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                                  rendFillSpanBuf_PerspSpan& s)
{
    const uint32_t last = (uint32_t)(n - 1);
    u += last * (uint32_t)du;
    v += last * (uint32_t)dv;
    uint32_t light = s.light + last * s.dLight;
    for (int i = n - 1; i >= 0; i--) {
        const int vShift = rendFillSpanBuf_VShift<kShift>();
        const uint32_t uMask = kUMask ? kUMask : rendRasterSpanBuf_faceState.uMask;
        const uint32_t index = ((uint32_t)((int32_t)v >> vShift) & s.vMask) | ((u & uMask) >> 16);
        const uint8_t t = s.texels[index];
        if constexpr (kLight == RENDFILLSPANBUF_GOURAUD)
            d[i] = s.lightRow16[((light & 0x3f0000u) >> 8) + t];
        else
            d[i] = s.lightRow16[t];
        u -= (uint32_t)du;
        v -= (uint32_t)dv;
        light -= s.dLight;
    }
    s.light += (uint32_t)n * s.dLight;
}

// 16.16 start of a run from a float coordinate of level 0: to the mip level,
// biased (16-bit members: floored).
inline uint32_t rendFillSpanBuf_Start16(float c, int mipLevel, int32_t bias)
{
    const float scaled = c * 65536.0f; // exact: a power of two
    return (uint32_t)(rendFillSpanBuf_Floor(scaled) >> mipLevel) + (uint32_t)bias;
}

template <int kLight, int kShift>
void rendFillSpanBuf_Persp8(const rendSpan* span)
{
    const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    const tVBuffer* vb = rendCamera_pCurrent->canvas->colorBuffer;
    uint8_t* dst = vb->pixels + (intptr_t)span->y * vb->format.pitch + span->x;
    const rendPerspRow8_Face face = rendPerspRow8_MakeFace(fs.texels, fs.lightRow8, fs.uMask, fs.vMask,
                                                           fs.mipWidthShift, fs.mipLevel, fs.uBias, fs.vBias,
                                                           fs.dInvZdx, fs.dUZdx, fs.dVZdx, fs.invZdx16, fs.uZdx16,
                                                           fs.vZdx16);
    const uint32_t dLight = kLight == RENDFILLSPANBUF_GOURAUD ? (uint32_t)span->lightStep : 0u;
    rendPerspRow8_Draw<kLight, kShift, false>(dst, rendPerspRun_Plan(span->x, span->count), 0,
                                              _mm_setr_ps(span->invZ, span->uOverZ, span->vOverZ, 0.0f), face,
                                              (uint32_t)span->light, dLight);
}

template <int kLight, int kShift, uint32_t kUMask>
void rendFillSpanBuf_Persp16(const rendSpan* span)
{
    const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    const tVBuffer* vb = rendCamera_pCurrent->canvas->colorBuffer;
    const int32_t x0 = span->x;
    uint16_t* d16 = (uint16_t*)vb->pixels + (intptr_t)span->y * (vb->format.pitch / 2) + x0;

    rendFillSpanBuf_PerspSpan s;
    s.texels = fs.texels;
    s.uMask = fs.uMask;
    s.vMask = fs.vMask;
    s.mipLevel = fs.mipLevel;
    s.uBias = fs.uBias;
    s.vBias = fs.vBias;
    s.lightRow16 = fs.lightRow16;
    s.light = (uint32_t)span->light;
    s.dLight = kLight == RENDFILLSPANBUF_GOURAUD ? (uint32_t)span->lightStep : 0u;
    const int mip = s.mipLevel;
    const rendPerspRunPlan plan = rendPerspRun_Plan(x0, span->count);

    rendFillSpanBuf_PerspFloats f;
    f.w = span->invZ;
    f.uz = span->uOverZ;
    f.vz = span->vOverZ;
    f.dw = fs.dInvZdx;
    f.duz = fs.dUZdx;
    f.dvz = fs.dVZdx;
    f.dw16 = fs.invZdx16;
    f.duz16 = fs.uZdx16;
    f.dvz16 = fs.vZdx16;
    const rendPerspRun_CsrWords& words = rendPerspRun_Words();
    const uint32_t defaultCsr = words.defaultCsr;
    rendPerspRun_LoadCsrWith(words.chopCsr, f);
    bool chopped = true; // until the first conversion

    {
        const float z = 1.0f / f.w;
        f.u = z * f.uz;
        f.v = z * f.vz;
    }
    if (plan.first > 0) {
        const float n = (float)plan.first;
        f.endW = n * f.dw + f.w;
        f.endUz = n * f.duz + f.uz;
        f.endVz = n * f.dvz + f.vz;
        f.runW = f.endW + f.dw16;
        f.runUz = f.endUz + f.duz16;
        f.runVz = f.endVz + f.dvz16;
    } else {
        f.runW = f.w + f.dw16;
        f.runUz = f.uz + f.duz16;
        f.runVz = f.vz + f.dvz16;
    }

    // The start and steps of one run towards the end sample in f.end*; rScale
    // the reciprocal of the run's step count.
    uint32_t runU = 0, runV = 0;
    int32_t runDu = 0, runDv = 0;
    uint32_t handU = 0, handV = 0; // one step past the last drawn run's last pixel
    auto setupRun = [&](float rScale) {
        const float zEnd = 1.0f / f.endW;
        f.uEnd = zEnd * f.endUz;
        f.vEnd = zEnd * f.endVz;
        f.argDu = (f.uEnd - f.u) * rScale * 65536.0f;
        if (chopped) {
            rendPerspRun_LoadCsrWith(defaultCsr, f);
            chopped = false;
        }
        runDu = rendFillSpanBuf_Floor(f.argDu) >> mip;
        runDv = rendFillSpanBuf_Floor((f.vEnd - f.v) * rScale * 65536.0f) >> mip;
        runU = rendFillSpanBuf_Start16(f.u, mip, s.uBias);
        runV = rendFillSpanBuf_Start16(f.v, mip, s.vBias);
    };
    auto drawRun = [&](int n) {
        rendFillSpanBuf_Run16<kLight, kShift, kUMask>(d16, n, runU, runV, runDu, runDv, s);
        d16 += n;
        handU = runU + (uint32_t)n * (uint32_t)runDu;
        handV = runV + (uint32_t)n * (uint32_t)runDv;
        f.u = f.uEnd;
        f.v = f.vEnd;
    };

    bool haveRun = false;
    if (plan.first > 0) {
        setupRun(rendRasterTables_aRecip[plan.first]);
        drawRun(plan.first);
        haveRun = true;
    }
    for (int b = 0; b < plan.blocks; b++) {
        f.endW = f.runW;
        f.endUz = f.runUz;
        f.endVz = f.runVz;
        setupRun(0.0625f);
        drawRun(16);
        f.runW = f.runW + f.dw16;
        f.runUz = f.runUz + f.duz16;
        f.runVz = f.runVz + f.dvz16;
        haveRun = true;
    }
    if (plan.tail >= 2) {
        const int k = plan.tail - 1;
        const float fk = (float)k;
        f.endW = (fk * f.dw - f.dw16) + f.runW;
        f.endUz = (fk * f.duz - f.duz16) + f.runUz;
        f.endVz = (fk * f.dvz - f.dvz16) + f.runVz;
        setupRun(rendRasterTables_aRecip[k]);
        drawRun(plan.tail);
    } else if (plan.tail == 1) {
        // No division: the pixel continues the previous run's stepping.
        if (!haveRun) {
            handU = rendFillSpanBuf_Start16(f.u, mip, s.uBias);
            handV = rendFillSpanBuf_Start16(f.v, mip, s.vBias);
        }
        rendFillSpanBuf_Run16<kLight, kShift, kUMask>(d16, 1, handU, handV, 0, 0, s);
    }
    rendPerspRun_LoadCsr(defaultCsr);
}

} // namespace

#define RENDFILLSPANBUF_PERSP8(name, light)                                                                    \
    void name(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 0>(s); }                                      \
    void name##W8(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 13>(s); }                                 \
    void name##W16(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 12>(s); }                                \
    void name##W32(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 11>(s); }                                \
    void name##W64(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 10>(s); }                                \
    void name##W128(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 9>(s); }                                \
    void name##W256(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 8>(s); }

#define RENDFILLSPANBUF_PERSP16(name, light)                                                                   \
    void name(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 0, 0>(s); }                                  \
    void name##W8(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 13, 0x70000u>(s); }                      \
    void name##W16(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 12, 0xf0000u>(s); }                     \
    void name##W32(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 11, 0x1f0000u>(s); }                    \
    void name##W64(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 10, 0x3f0000u>(s); }                    \
    void name##W128(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 9, 0x7f0000u>(s); }                    \
    void name##W256(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 8, 0xff0000u>(s); }

RENDFILLSPANBUF_PERSP8(rendFillSpanBuf_Span8PerspUnlit, RENDFILLSPANBUF_UNLIT)
RENDFILLSPANBUF_PERSP8(rendFillSpanBuf_Span8PerspFlat, RENDFILLSPANBUF_FLAT)
RENDFILLSPANBUF_PERSP8(rendFillSpanBuf_Span8PerspGouraud, RENDFILLSPANBUF_GOURAUD)
// The 16-bit unlit and flat groups are one computation through the face's
// 16-bit light row (row 63 for unlit faces); each keeps its own names.
RENDFILLSPANBUF_PERSP16(rendFillSpanBuf_Span16PerspUnlit, RENDFILLSPANBUF_UNLIT)
RENDFILLSPANBUF_PERSP16(rendFillSpanBuf_Span16PerspFlat, RENDFILLSPANBUF_FLAT)
RENDFILLSPANBUF_PERSP16(rendFillSpanBuf_Span16PerspGouraud, RENDFILLSPANBUF_GOURAUD)

#define RENDFILLSPANBUF_MEMBERS(name) {name, name##W8, name##W16, name##W32, name##W64, name##W128, name##W256}
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8PerspUnlit = RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span8PerspUnlit);
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8PerspFlat = RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span8PerspFlat);
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8PerspGouraud =
    RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span8PerspGouraud);
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16PerspUnlit =
    RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span16PerspUnlit);
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16PerspFlat = RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span16PerspFlat);
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16PerspGouraud =
    RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span16PerspGouraud);
