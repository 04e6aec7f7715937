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

// The two coordinates of a 16-bit run travel as lanes 1 and 2 of a vector:
// start the 16.16 u and v of its first pixel, step their per-pixel steps.
using rendFillSpanBuf_Run16 = rendPerspRow8_Run;

// Texel offsets (((int32_t)v >> vShift) & vMask) | ((u & uMask) >> 16) of the
// first 4 x groups pixels of a run, pixel i at U + i dU.
template <int kShift, uint32_t kUMask>
RENDPERSPROW8_INLINE void rendFillSpanBuf_Offsets16(uint32_t* out, int groups, const rendFillSpanBuf_Run16& r,
                                                    const rendFillSpanBuf_PerspSpan& s)
{
    rendPerspRow8_Lanes l = rendPerspRow8_Spread(r);
    const __m128i uMask = _mm_set1_epi32((int)(kUMask ? kUMask : s.uMask));
    const __m128i vMask = _mm_set1_epi32((int)s.vMask);
    const __m128i vShift = _mm_cvtsi32_si128(rendFillSpanBuf_VShift<kShift>());
#pragma GCC unroll 4
    for (int k = 0; k < groups; k++) {
        const __m128i vs = kShift ? _mm_srai_epi32(l.v, kShift) : _mm_sra_epi32(l.v, vShift);
        const __m128i iu = _mm_srli_epi32(_mm_and_si128(l.u, uMask), 16);
        _mm_storeu_si128((__m128i*)out + k, _mm_or_si128(_mm_and_si128(vs, vMask), iu));
        l.u = _mm_add_epi32(l.u, l.du4);
        l.v = _mm_add_epi32(l.v, l.dv4);
    }
}

template <int kLight>
RENDPERSPROW8_INLINE void rendFillSpanBuf_Pixel16(uint16_t* __restrict d, int i, const uint32_t* offs,
                                                  const uint32_t* lights, const uint8_t* texels, const uint16_t* row)
{
    const uint8_t t = texels[offs[i]];
    if constexpr (kLight == RENDFILLSPANBUF_GOURAUD)
        d[i] = row[lights[i] + t];
    else
        d[i] = row[t];
}

// Stores n (1..16) pixels as rendPerspRow8_Store does.
template <int kLight>
RENDPERSPROW8_INLINE void rendFillSpanBuf_Store16(uint16_t* __restrict d, int n, const uint32_t* offs,
                                                  const uint32_t* lights, const uint8_t* texels, const uint16_t* row)
{
    rendPerspRow8_StoreEach(n, [&](int k, int i) RENDPERSPROW8_INLINE_LAMBDA {
        rendFillSpanBuf_Pixel16<kLight>(d + k, i, offs + k, lights + k, texels, row);
    });
}

// n (1..16) pixels of a run; the gouraud light moves on across them.
template <int kLight, int kShift, uint32_t kUMask>
RENDPERSPROW8_INLINE void rendFillSpanBuf_DrawRun16(uint16_t* __restrict d, int n, const rendFillSpanBuf_Run16& r,
                                                    rendFillSpanBuf_PerspSpan& s)
{
    uint32_t offs[16];
    uint32_t lights[16];
    rendFillSpanBuf_Offsets16<kShift, kUMask>(offs, (n + 3) >> 2, r, s);
    rendPerspRow8_FromMemory(offs);
    if constexpr (kLight == RENDFILLSPANBUF_GOURAUD) {
        rendPerspRow8_PixelLights(lights, n, &s.light, s.dLight);
        rendPerspRow8_FromMemory(lights);
    }
    rendFillSpanBuf_Store16<kLight>(d, n, offs, lights, s.texels, s.lightRow16);
}

// Two runs of a span of at most 16 pixels, n of the first and m of the
// second: their offsets go into one buffer, the second's from where the
// first's pixels end, and the pixels are stored in straight-line code entered
// at their count.
template <int kLight, int kShift, uint32_t kUMask>
RENDPERSPROW8_INLINE void rendFillSpanBuf_DrawRuns16(uint16_t* __restrict d, int n, const rendFillSpanBuf_Run16& a,
                                                     int m, const rendFillSpanBuf_Run16& b,
                                                     rendFillSpanBuf_PerspSpan& s)
{
    uint32_t offs[32];
    uint32_t lights[16];
    const int count = n + m;
    rendFillSpanBuf_Offsets16<kShift, kUMask>(offs, (n + 3) >> 2, a, s);
    rendFillSpanBuf_Offsets16<kShift, kUMask>(offs + n, (m + 3) >> 2, b, s);
    rendPerspRow8_FromMemory(offs);
    if constexpr (kLight == RENDFILLSPANBUF_GOURAUD) {
        rendPerspRow8_PixelLights(lights, count, &s.light, s.dLight);
        rendPerspRow8_FromMemory(lights);
    }
    rendFillSpanBuf_Store16<kLight>(d, count, offs, lights, s.texels, s.lightRow16);
}

inline rendFillSpanBuf_Run16 rendFillSpanBuf_MakeRun16(uint32_t u, uint32_t v, int32_t du, int32_t dv)
{
    return {_mm_setr_epi32(0, (int)u, (int)v, 0), _mm_setr_epi32(0, du, dv, 0)};
}

// floor() of each lane as rendFillSpanBuf_Floor gives it.
RENDPERSPROW8_INLINE __m128i rendFillSpanBuf_Floor4(__m128 value)
{
    const __m128i t = _mm_cvttps_epi32(value);
    const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), value));
    const __m128i inRange = _mm_andnot_si128(_mm_cmpeq_epi32(t, _mm_set1_epi32(INT32_MIN)), above);
    return _mm_add_epi32(t, inRange);
}

// 16.16 starts of a run at texture position uv (lanes 1, 2 of level 0): to
// the mip level, floored, biased.
RENDPERSPROW8_INLINE __m128i rendFillSpanBuf_Start16(__m128 uv, __m128i mip, __m128i bias)
{
    return _mm_add_epi32(_mm_sra_epi32(rendFillSpanBuf_Floor4(_mm_mul_ps(uv, _mm_set1_ps(65536.0f))), mip), bias);
}

// The argument of a run's 16.16 steps: (end - start) x scale x 65536.
RENDPERSPROW8_INLINE __m128 rendFillSpanBuf_StepArg(__m128 uvEnd, __m128 uv, float scale)
{
    return _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(uvEnd, uv), _mm_set1_ps(scale)), _mm_set1_ps(65536.0f));
}

// A run after the first, all under the default word: from texture position
// uv (lanes 1, 2) to the end sample (1/z, u/z, v/z) over the steps whose
// reciprocal count is scale. uv moves to the run's end.
RENDPERSPROW8_INLINE rendFillSpanBuf_Run16 rendFillSpanBuf_Setup16(__m128& uv, __m128 end, float scale, __m128i mip,
                                                                   __m128i bias)
{
    const __m128 uvEnd = rendPerspRow8_Texture(end);
    rendFillSpanBuf_Run16 r;
    r.step = _mm_sra_epi32(rendFillSpanBuf_Floor4(rendFillSpanBuf_StepArg(uvEnd, uv, scale)), mip);
    r.start = rendFillSpanBuf_Start16(uv, mip, bias);
    uv = uvEnd;
    return r;
}

// One step past the last pixel of a run of n pixels, as a run of no step.
inline rendFillSpanBuf_Run16 rendFillSpanBuf_Past16(const rendFillSpanBuf_Run16& r, int n)
{
    const uint32_t u = (uint32_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(r.start, 0x55)) +
                       (uint32_t)n * (uint32_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(r.step, 0x55));
    const uint32_t v = (uint32_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(r.start, 0xaa)) +
                       (uint32_t)n * (uint32_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(r.step, 0xaa));
    return rendFillSpanBuf_MakeRun16(u, v, 0, 0);
}

// A switch of the rounding word with a span's float terms held in registers:
// the switch "rewrites" each of them, so whatever is computed from them comes
// after it and whatever they were computed from comes before.
RENDPERSPROW8_INLINE void rendFillSpanBuf_Switch16(uint32_t csr, __m128& a, __m128& b, __m128& c, __m128& d,
                                                   __m128& e, __m128& f)
{
    __asm__ __volatile__("ldmxcsr %6"
                         : "+x"(a), "+x"(b), "+x"(c), "+x"(d), "+x"(e), "+x"(f)
                         : "m"(csr)
                         : "memory");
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
    rendPerspRow8_Draw<kLight, kShift, false>(dst, span->x, span->count, 0,
                                              _mm_setr_ps(span->invZ, span->uOverZ, span->vOverZ, 0.0f), face,
                                              (uint32_t)span->light, dLight);
}

// A face's span list through the same rows as rendFillSpanBuf_Persp8, with
// the face's values gathered and the chop word loaded once for all of them.
template <int kLight, int kShift>
void rendFillSpanBuf_Persp8List(const rendSpan* span)
{
    if (!span)
        return;
    const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    const tVBuffer* vb = rendCamera_pCurrent->canvas->colorBuffer;
    uint8_t* const pixels = vb->pixels;
    const intptr_t pitch = vb->format.pitch;
    rendPerspRow8_Face face = rendPerspRow8_MakeFace(fs.texels, fs.lightRow8, fs.uMask, fs.vMask, fs.mipWidthShift,
                                                     fs.mipLevel, fs.uBias, fs.vBias, fs.dInvZdx, fs.dUZdx, fs.dVZdx,
                                                     fs.invZdx16, fs.uZdx16, fs.vZdx16);
    const rendPerspRun_CsrWords& words = rendPerspRun_Words();
    const uint32_t defaultCsr = words.defaultCsr;
    rendPerspRow8_LoadChopForFace(words.chopCsr, face);
    for (; span; span = span->next) {
        uint8_t* dst = pixels + (intptr_t)span->y * pitch + span->x;
        const uint32_t dLight = kLight == RENDFILLSPANBUF_GOURAUD ? (uint32_t)span->lightStep : 0u;
        rendPerspRow8_Span<kLight, kShift, false>(dst, span->x, span->count, 0,
                                                  _mm_setr_ps(span->invZ, span->uOverZ, span->vOverZ, 0.0f), face,
                                                  (uint32_t)span->light, dLight);
    }
    rendPerspRun_LoadCsr(defaultCsr);
}

// What every 16-bit span of a face reads, gathered once.
struct rendFillSpanBuf_Persp16Face {
    rendFillSpanBuf_PerspSpan s; // light and its step set per span
    uint16_t* pixels;
    intptr_t pitch; // in pixels
    __m128 d, d16; // (1/z, u/z, v/z, 0) per pixel and per 16 pixels
    uint32_t chopCsr, defaultCsr;
};

inline rendFillSpanBuf_Persp16Face rendFillSpanBuf_MakeFace16()
{
    const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    const tVBuffer* vb = rendCamera_pCurrent->canvas->colorBuffer;
    rendFillSpanBuf_Persp16Face face;
    face.s.texels = fs.texels;
    face.s.uMask = fs.uMask;
    face.s.vMask = fs.vMask;
    face.s.mipLevel = fs.mipLevel;
    face.s.uBias = fs.uBias;
    face.s.vBias = fs.vBias;
    face.s.lightRow16 = fs.lightRow16;
    face.pixels = (uint16_t*)vb->pixels;
    face.pitch = vb->format.pitch / 2;
    face.d = _mm_setr_ps(fs.dInvZdx, fs.dUZdx, fs.dVZdx, 0.0f);
    face.d16 = _mm_setr_ps(fs.invZdx16, fs.uZdx16, fs.vZdx16, 0.0f);
    const rendPerspRun_CsrWords& words = rendPerspRun_Words();
    face.chopCsr = words.chopCsr;
    face.defaultCsr = words.defaultCsr;
    return face;
}

// One 16-bit span of the face; ends with the default word loaded.
template <int kLight, int kShift, uint32_t kUMask>
RENDPERSPROW8_INLINE void rendFillSpanBuf_Span16(const rendSpan* span, const rendFillSpanBuf_Persp16Face& face)
{
    const int32_t x0 = span->x;
    uint16_t* d16Dst = face.pixels + (intptr_t)span->y * face.pitch + x0;

    rendFillSpanBuf_PerspSpan s = face.s;
    s.light = (uint32_t)span->light;
    s.dLight = kLight == RENDFILLSPANBUF_GOURAUD ? (uint32_t)span->lightStep : 0u;
    const int mip = s.mipLevel;
    const rendPerspRunPlan plan = rendPerspRun_PlanInside(x0, span->count);

    const __m128i mipCount = _mm_cvtsi32_si128(mip);
    const __m128i bias = _mm_setr_epi32(0, s.uBias, s.vBias, 0);
    __m128 d = face.d, d16 = face.d16;
    __m128 p = _mm_setr_ps(span->invZ, span->uOverZ, span->vOverZ, 0.0f);
    __m128 spare = _mm_setzero_ps();
    rendFillSpanBuf_Switch16(face.chopCsr, p, d, d16, spare, spare, spare);

    // The first run: its end sample, its division and its u step are
    // computed under the chop word, the rest under the default word.
    __m128 uv = rendPerspRow8_Texture(p);
    __m128 sample, end;
    int n0 = 0;
    bool firstIsBlock = false;
    float scale0 = 0.0f;
    int blocks = plan.blocks;
    bool lastIsTail = plan.tail >= 2;
    if (plan.first > 0) {
        end = _mm_add_ps(_mm_mul_ps(_mm_set1_ps((float)plan.first), d), p);
        sample = _mm_add_ps(end, d16);
        n0 = plan.first;
        scale0 = rendRasterTables_aRecip[plan.first];
    } else {
        sample = _mm_add_ps(p, d16);
        if (blocks > 0) {
            end = sample;
            n0 = 16;
            scale0 = 0.0625f;
            firstIsBlock = true;
            blocks--;
        } else if (lastIsTail) {
            const float fk = (float)(plan.tail - 1);
            end = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(fk), d), d16), sample);
            n0 = plan.tail;
            scale0 = rendRasterTables_aRecip[plan.tail - 1];
            lastIsTail = false;
        } else {
            // A single pixel and no division.
            const rendFillSpanBuf_Run16 r = {rendFillSpanBuf_Start16(uv, mipCount, bias), _mm_setzero_si128()};
            rendFillSpanBuf_DrawRun16<kLight, kShift, kUMask>(d16Dst, 1, r, s);
            rendPerspRun_LoadCsr(face.defaultCsr);
            return;
        }
    }
    __m128 uvEnd = rendPerspRow8_Texture(end);
    __m128 argU = rendFillSpanBuf_StepArg(uvEnd, uv, scale0);
    rendFillSpanBuf_Switch16(face.defaultCsr, uv, uvEnd, sample, argU, d, d16);
    // Lane 1 (u) as the chop word left it, lane 2 (v) anew under the default word.
    const __m128 arg = _mm_shuffle_ps(argU, rendFillSpanBuf_StepArg(uvEnd, uv, scale0), _MM_SHUFFLE(3, 2, 1, 0));
    rendFillSpanBuf_Run16 run = {rendFillSpanBuf_Start16(uv, mipCount, bias),
                                 _mm_sra_epi32(rendFillSpanBuf_Floor4(arg), mipCount)};
    uv = uvEnd;
    if (firstIsBlock)
        sample = _mm_add_ps(sample, d16);

    // The later runs: each run's division is issued before the pixels of the
    // run before it are drawn.
    if (span->count <= 16) {
        // No full run: the first run and a last one (or its one pixel) in one go.
        if (lastIsTail) {
            const int k = plan.tail - 1;
            const __m128 end = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps((float)k), d), d16), sample);
            const rendFillSpanBuf_Run16 last =
                rendFillSpanBuf_Setup16(uv, end, rendRasterTables_aRecip[k], mipCount, bias);
            rendFillSpanBuf_DrawRuns16<kLight, kShift, kUMask>(d16Dst, n0, run, plan.tail, last, s);
        } else {
            rendFillSpanBuf_DrawRuns16<kLight, kShift, kUMask>(d16Dst, n0, run, plan.tail == 1 ? 1 : 0,
                                                               rendFillSpanBuf_Past16(run, n0), s);
        }
        return;
    }
    int n = n0;
    for (int b = 0; b < blocks; b++) {
        const rendFillSpanBuf_Run16 next = rendFillSpanBuf_Setup16(uv, sample, 0.0625f, mipCount, bias);
        sample = _mm_add_ps(sample, d16);
        rendFillSpanBuf_DrawRun16<kLight, kShift, kUMask>(d16Dst, n, run, s);
        d16Dst += n;
        run = next;
        n = 16;
    }
    if (lastIsTail) {
        const int k = plan.tail - 1;
        const __m128 end = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps((float)k), d), d16), sample);
        const rendFillSpanBuf_Run16 next =
            rendFillSpanBuf_Setup16(uv, end, rendRasterTables_aRecip[k], mipCount, bias);
        rendFillSpanBuf_DrawRun16<kLight, kShift, kUMask>(d16Dst, n, run, s);
        d16Dst += n;
        run = next;
        n = plan.tail;
    }
    rendFillSpanBuf_DrawRun16<kLight, kShift, kUMask>(d16Dst, n, run, s);
    if (plan.tail == 1) {
        // No division: the pixel continues the previous run's stepping.
        d16Dst += n;
        rendFillSpanBuf_DrawRun16<kLight, kShift, kUMask>(d16Dst, 1, rendFillSpanBuf_Past16(run, n), s);
    }
    // The default word has been in force since the first run's division.
}

template <int kLight, int kShift, uint32_t kUMask>
void rendFillSpanBuf_Persp16(const rendSpan* span)
{
    rendFillSpanBuf_Span16<kLight, kShift, kUMask>(span, rendFillSpanBuf_MakeFace16());
}

// A face's span list through the same spans as rendFillSpanBuf_Persp16, with
// the face's values gathered once.
template <int kLight, int kShift, uint32_t kUMask>
void rendFillSpanBuf_Persp16List(const rendSpan* span)
{
    if (!span)
        return;
    const rendFillSpanBuf_Persp16Face face = rendFillSpanBuf_MakeFace16();
    for (; span; span = span->next)
        rendFillSpanBuf_Span16<kLight, kShift, kUMask>(span, face);
}

} // namespace

#define RENDFILLSPANBUF_PERSP8(name, light)                                                                    \
    void name(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 0>(s); }                                      \
    void name##W8(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 13>(s); }                                 \
    void name##W16(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 12>(s); }                                \
    void name##W32(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 11>(s); }                                \
    void name##W64(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 10>(s); }                                \
    void name##W128(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 9>(s); }                                \
    void name##W256(const rendSpan* s) { rendFillSpanBuf_Persp8<light, 8>(s); }                                \
    const rendFillSpanBuf_ListGroup name##List = {                                                             \
        rendFillSpanBuf_Persp8List<light, 0>,  rendFillSpanBuf_Persp8List<light, 13>,                          \
        rendFillSpanBuf_Persp8List<light, 12>, rendFillSpanBuf_Persp8List<light, 11>,                          \
        rendFillSpanBuf_Persp8List<light, 10>, rendFillSpanBuf_Persp8List<light, 9>,                           \
        rendFillSpanBuf_Persp8List<light, 8>};

#define RENDFILLSPANBUF_PERSP16(name, light)                                                                   \
    void name(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 0, 0>(s); }                                  \
    void name##W8(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 13, 0x70000u>(s); }                      \
    void name##W16(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 12, 0xf0000u>(s); }                     \
    void name##W32(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 11, 0x1f0000u>(s); }                    \
    void name##W64(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 10, 0x3f0000u>(s); }                    \
    void name##W128(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 9, 0x7f0000u>(s); }                    \
    void name##W256(const rendSpan* s) { rendFillSpanBuf_Persp16<light, 8, 0xff0000u>(s); }                    \
    const rendFillSpanBuf_ListGroup name##List = {                                                             \
        rendFillSpanBuf_Persp16List<light, 0, 0>,         rendFillSpanBuf_Persp16List<light, 13, 0x70000u>,    \
        rendFillSpanBuf_Persp16List<light, 12, 0xf0000u>, rendFillSpanBuf_Persp16List<light, 11, 0x1f0000u>,   \
        rendFillSpanBuf_Persp16List<light, 10, 0x3f0000u>, rendFillSpanBuf_Persp16List<light, 9, 0x7f0000u>,   \
        rendFillSpanBuf_Persp16List<light, 8, 0xff0000u>};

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
