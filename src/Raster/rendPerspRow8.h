// The perspective row at 8 bits that the direct path's span fillers and the
// span-buffer path's 8-bit span fillers share: 1/z, u/z and v/z stepped along
// the row, the true u and v found by one division at each x multiple of 16 and
// at the row's last pixel, stepped in 16.16 in between, the whole row computed
// under the chop word (24-bit, toward zero) with every conversion truncating.
//
// The three stepped terms travel together as the lanes (1/z, u/z, v/z, 0) of
// one vector, so a run's division, its u and v, its 16.16 start and its steps
// each take one instruction for both coordinates. A run's texel offsets are
// worked out four pixels at a time and only for the pixels it draws.
#pragma once
#include <cstdint>
#include <emmintrin.h>

#include "Raster/rendPerspRun.h"
#include "Render/rendRasterTables.h"

// Every piece is inlined into each filler member: a row is short, and a call
// would pass the face through memory.
#define RENDPERSPROW8_INLINE inline __attribute__((always_inline))
#define RENDPERSPROW8_INLINE_LAMBDA __attribute__((always_inline))

enum rendPerspRow8_Light {
    RENDPERSPROW8_UNLIT,
    RENDPERSPROW8_FLAT,
    RENDPERSPROW8_GOURAUD,
};

// What the runs of a row need from the face, gathered once per row.
struct rendPerspRow8_Face {
    const uint8_t* texels;
    const uint8_t* lightRow; // flat: the face's row; gouraud: row 0
    __m128i uMask, vMask;
    __m128i vShift; // generic member: 16 - log2 of the level's width, as a shift count
    __m128i mip;    // the mip level as a shift count
    __m128i bias;   // (0, uBias, vBias, 0)
    __m128 d, d16;  // (1/z, u/z, v/z, 0) per pixel and per 16 pixels
};

RENDPERSPROW8_INLINE rendPerspRow8_Face rendPerspRow8_MakeFace(const uint8_t* texels, const uint8_t* lightRow,
                                                               uint32_t uMask, uint32_t vMask, int texShift,
                                                               int mipLevel, int32_t uBias, int32_t vBias, float dz,
                                                               float duz, float dvz, float dz16, float duz16,
                                                               float dvz16)
{
    rendPerspRow8_Face f;
    f.texels = texels;
    f.lightRow = lightRow;
    f.uMask = _mm_set1_epi32((int)uMask);
    f.vMask = _mm_set1_epi32((int)vMask);
    f.vShift = _mm_cvtsi32_si128(16 - texShift);
    f.mip = _mm_cvtsi32_si128(mipLevel);
    f.bias = _mm_setr_epi32(0, uBias, vBias, 0);
    f.d = _mm_setr_ps(dz, duz, dvz, 0.0f);
    f.d16 = _mm_setr_ps(dz16, duz16, dvz16, 0.0f);
    return f;
}

// One run: lanes 1 and 2 of start hold the 16.16 u and v of its first pixel,
// lanes 1 and 2 of step the per-pixel steps.
struct rendPerspRow8_Run {
    __m128i start, step;
};

// u and v of level 0 at a sample (1/z, u/z, v/z): lanes 1 and 2.
RENDPERSPROW8_INLINE __m128 rendPerspRow8_Texture(__m128 sample)
{
    const __m128 z = _mm_div_ps(_mm_set1_ps(1.0f), _mm_shuffle_ps(sample, sample, 0));
    return _mm_mul_ps(z, sample);
}

// The run from texture position uv to uvEnd over the steps whose reciprocal
// count is scale (already x 65536): start to the mip level and biased, steps
// to the mip level.
RENDPERSPROW8_INLINE rendPerspRow8_Run rendPerspRow8_Setup(__m128 uv, __m128 uvEnd, float scale,
                                                           const rendPerspRow8_Face& f)
{
    rendPerspRow8_Run r;
    const __m128i fixed = _mm_cvttps_epi32(_mm_mul_ps(uv, _mm_set1_ps(65536.0f)));
    r.start = _mm_add_epi32(_mm_sra_epi32(fixed, f.mip), f.bias);
    const __m128i steps = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(uvEnd, uv), _mm_set1_ps(scale)));
    r.step = _mm_sra_epi32(steps, f.mip);
    return r;
}

// A single pixel at position uv, without a step.
RENDPERSPROW8_INLINE rendPerspRow8_Run rendPerspRow8_Point(__m128 uv, const rendPerspRow8_Face& f)
{
    rendPerspRow8_Run r;
    const __m128i fixed = _mm_cvttps_epi32(_mm_mul_ps(uv, _mm_set1_ps(65536.0f)));
    r.start = _mm_add_epi32(_mm_sra_epi32(fixed, f.mip), f.bias);
    r.step = _mm_setzero_si128();
    return r;
}

// {0, d, 2d, 3d} of a vector of four equal d, wrapping like repeated adds.
RENDPERSPROW8_INLINE __m128i rendPerspRow8_Ramp(__m128i d)
{
    const __m128i a = _mm_and_si128(d, _mm_setr_epi32(0, -1, -1, -1));
    return _mm_add_epi32(_mm_add_epi32(a, _mm_slli_si128(a, 4)), _mm_slli_si128(a, 8));
}

// A run's u and v of its first four pixels (pixel i at U + i dU) and their
// steps over four pixels.
struct rendPerspRow8_Lanes {
    __m128i u, v, du4, dv4;
};
// Both coordinates are spread together: (U, U + dU, V, V + dV) and the same
// two pixels on, then the halves paired; the sums wrap as repeated adds do.
RENDPERSPROW8_INLINE rendPerspRow8_Lanes rendPerspRow8_Spread(const rendPerspRow8_Run& r)
{
    const __m128i d = _mm_shuffle_epi32(r.step, _MM_SHUFFLE(2, 2, 1, 1));   // dU dU dV dV
    const __m128i d2 = _mm_add_epi32(d, d);
    const __m128i d4 = _mm_add_epi32(d2, d2);
    const __m128i pair = _mm_add_epi32(_mm_shuffle_epi32(r.start, _MM_SHUFFLE(2, 2, 1, 1)),
                                       _mm_and_si128(d, _mm_setr_epi32(0, -1, 0, -1))); // pixels 0, 1
    const __m128i next = _mm_add_epi32(pair, d2);                                     // pixels 2, 3
    return {_mm_unpacklo_epi64(pair, next), _mm_unpackhi_epi64(pair, next), _mm_unpacklo_epi64(d4, d4),
            _mm_unpackhi_epi64(d4, d4)};
}

// Texel offsets ((v >> vShift) & vMask) + ((u & uMask) >> 16) of the first
// 4 x groups pixels of a run, pixel i at U + i dU.
template <int kShift>
RENDPERSPROW8_INLINE void rendPerspRow8_Offsets(uint32_t* out, int groups, rendPerspRow8_Run r,
                                                const rendPerspRow8_Face& f)
{
    rendPerspRow8_Lanes l = rendPerspRow8_Spread(r);
#pragma GCC unroll 4
    for (int k = 0; k < groups; k++) {
        const __m128i vs = kShift ? _mm_srli_epi32(l.v, kShift) : _mm_srl_epi32(l.v, f.vShift);
        const __m128i iu = _mm_srli_epi32(_mm_and_si128(l.u, f.uMask), 16);
        _mm_storeu_si128((__m128i*)out + k, _mm_add_epi32(_mm_and_si128(vs, f.vMask), iu));
        l.u = _mm_add_epi32(l.u, l.du4);
        l.v = _mm_add_epi32(l.v, l.dv4);
    }
}

// Light-row offsets ((light >> 16) & 63) * 256 of 4 x groups pixels: lane i
// of group k holds light + ramp[i] + k * step4.
RENDPERSPROW8_INLINE void rendPerspRow8_LightOffsets(uint32_t* out, int groups, uint32_t light, __m128i ramp,
                                                     uint32_t step4)
{
    __m128i l = _mm_add_epi32(_mm_set1_epi32((int)light), ramp);
    const __m128i d4 = _mm_set1_epi32((int)step4);
    const __m128i mask = _mm_set1_epi32(63 << 8);
#pragma GCC unroll 4
    for (int k = 0; k < groups; k++) {
        _mm_storeu_si128((__m128i*)out + k, _mm_and_si128(_mm_srli_epi32(l, 8), mask));
        l = _mm_add_epi32(l, d4);
    }
}

// Per-pixel light offsets of n pixels from light, which moves past them.
RENDPERSPROW8_INLINE void rendPerspRow8_PixelLights(uint32_t* out, int n, uint32_t* light, uint32_t dLight)
{
    rendPerspRow8_LightOffsets(out, (n + 3) >> 2, *light, rendPerspRow8_Ramp(_mm_set1_epi32((int)dLight)),
                               4u * dLight);
    *light += (uint32_t)n * dLight;
}

// The offsets are read back from memory one by one: the loads go to the load
// ports, where taking lanes out of a register would queue on one ALU port.
template <size_t n>
RENDPERSPROW8_INLINE void rendPerspRow8_FromMemory(uint32_t (&buffer)[n])
{
    __asm__("" : "+m"(buffer));
}

template <int kLight>
RENDPERSPROW8_INLINE void rendPerspRow8_Pixel(uint8_t* __restrict dst, int i, const uint32_t* offs,
                                              const uint32_t* lights, const rendPerspRow8_Face& f)
{
    const uint8_t t = f.texels[offs[i]];
    if constexpr (kLight == RENDPERSPROW8_UNLIT)
        dst[i] = t;
    else if constexpr (kLight == RENDPERSPROW8_FLAT)
        dst[i] = f.lightRow[t];
    else
        dst[i] = f.lightRow[lights[i] + t];
}

// Calls pixel(k, i) for pixel k + i, for every pixel below n (1..16), without
// a jump on the count: two runs of 8 (or 4, or single pixels), the second
// ending on the last pixel, overlap where n is short of twice their length,
// and the pixels they share are stored twice alike.
template <int kHalf, typename PixelAt>
RENDPERSPROW8_INLINE void rendPerspRow8_Halves(int n, PixelAt pixel)
{
#pragma GCC unroll 8
    for (int i = 0; i < kHalf; i++)
        pixel(0, i);
    const int k = n - kHalf;
#pragma GCC unroll 8
    for (int i = 0; i < kHalf; i++)
        pixel(k, i);
}
template <typename PixelAt>
RENDPERSPROW8_INLINE void rendPerspRow8_StoreEach(int n, PixelAt pixel)
{
    if (n >= 8) {
        rendPerspRow8_Halves<8>(n, pixel);
    } else if (n >= 4) {
        rendPerspRow8_Halves<4>(n, pixel);
    } else {
        pixel(0, 0);
        pixel(0, n >> 1);
        pixel(0, n - 1);
    }
}

// Stores n (1..16) pixels.
template <int kLight>
RENDPERSPROW8_INLINE void rendPerspRow8_Store(uint8_t* __restrict dst, int n, const uint32_t* offs,
                                              const uint32_t* lights, const rendPerspRow8_Face& f)
{
    rendPerspRow8_StoreEach(n, [&](int k, int i) RENDPERSPROW8_INLINE_LAMBDA {
        rendPerspRow8_Pixel<kLight>(dst + k, i, offs + k, lights + k, f);
    });
}

// A leading or last run of 1..16 pixels, the light (gouraud) taken pixel by pixel.
template <int kLight, int kShift>
RENDPERSPROW8_INLINE uint8_t* rendPerspRow8_PartRun(uint8_t* __restrict dst, int n, rendPerspRow8_Run r,
                                                    uint32_t* light, uint32_t dLight, const rendPerspRow8_Face& f)
{
    alignas(16) uint32_t offs[16];
    alignas(16) uint32_t lights[16];
    rendPerspRow8_Offsets<kShift>(offs, (n + 3) >> 2, r, f);
    if constexpr (kLight == RENDPERSPROW8_GOURAUD)
        rendPerspRow8_PixelLights(lights, n, light, dLight);
    rendPerspRow8_FromMemory(offs);
    rendPerspRow8_Store<kLight>(dst, n, offs, lights, f);
    return dst + n;
}

// A full run of 16 pixels; gouraud light rows are worked out per pair.
template <int kLight, int kShift>
RENDPERSPROW8_INLINE uint8_t* rendPerspRow8_FullRun(uint8_t* __restrict dst, rendPerspRow8_Run r, uint32_t* light,
                                                    uint32_t dLight, const rendPerspRow8_Face& f)
{
    alignas(16) uint32_t offs[16];
    alignas(16) uint32_t lights[16];
    rendPerspRow8_Offsets<kShift>(offs, 4, r, f);
    if constexpr (kLight == RENDPERSPROW8_GOURAUD) {
        const __m128i pairs = _mm_and_si128(_mm_set1_epi32((int)(2u * dLight)), _mm_setr_epi32(0, 0, -1, -1));
        rendPerspRow8_LightOffsets(lights, 4, *light, pairs, 4u * dLight);
        *light += 16u * dLight;
    }
    rendPerspRow8_FromMemory(offs);
#pragma GCC unroll 16
    for (int i = 0; i < 16; i++)
        rendPerspRow8_Pixel<kLight>(dst, i, offs, lights, f);
    return dst + 16;
}

// The switch to the chop word with the row's float inputs held in registers:
// the switch "rewrites" each of them, so nothing computed from them can be
// moved before it.
RENDPERSPROW8_INLINE void rendPerspRow8_LoadChop(uint32_t csr, int32_t& sub, __m128& s, __m128& d, __m128& d16)
{
    __asm__ __volatile__("ldmxcsr %4" : "+r"(sub), "+x"(s), "+x"(d), "+x"(d16) : "m"(csr) : "memory");
}

// The switch to the chop word for a list of spans: the face's steps are
// pinned; each span's terms are read from memory after it.
RENDPERSPROW8_INLINE void rendPerspRow8_LoadChopForFace(uint32_t csr, rendPerspRow8_Face& f)
{
    __asm__ __volatile__("ldmxcsr %2" : "+x"(f.d), "+x"(f.d16) : "m"(csr) : "memory");
}

// The leading run of first pixels from sample p (texture position uv); sets
// uvEnd to the position at its end and next to the sample 16 pixels past it.
RENDPERSPROW8_INLINE rendPerspRow8_Run rendPerspRow8_LeadRun(__m128 p, __m128 uv, int first,
                                                            const rendPerspRow8_Face& f, __m128* uvEnd, __m128* next)
{
    const __m128 pEnd = _mm_add_ps(_mm_mul_ps(_mm_set1_ps((float)first), f.d), p);
    *uvEnd = rendPerspRow8_Texture(pEnd);
    *next = _mm_add_ps(pEnd, f.d16);
    return rendPerspRow8_Setup(uv, *uvEnd, rendRasterTables_aRecip[first] * 65536.0f, f);
}

// The last run of tail (2..16) pixels from texture position uv, next being the
// sample 16 pixels past the previous run's end.
RENDPERSPROW8_INLINE rendPerspRow8_Run rendPerspRow8_LastRun(__m128 uv, __m128 next, int tail,
                                                            const rendPerspRow8_Face& f)
{
    const int t = tail - 1;
    const __m128 pEnd = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps((float)t), f.d), f.d16), next);
    return rendPerspRow8_Setup(uv, rendPerspRow8_Texture(pEnd), rendRasterTables_aRecip[t] * 65536.0f, f);
}

// A row of at most 16 pixels crossing at most one multiple of 16: both runs
// put their offsets in one buffer and the row is stored in one go.
template <int kLight, int kShift>
RENDPERSPROW8_INLINE void rendPerspRow8_Short(uint8_t* __restrict dst, int first, int tail, __m128 p, __m128 uv,
                                              uint32_t light, uint32_t dLight, const rendPerspRow8_Face& f)
{
    alignas(16) uint32_t offs[20];
    alignas(16) uint32_t lights[20];
    int count = first + tail;
    if (first > 0) {
        __m128 uvEnd, next;
        const rendPerspRow8_Run a = rendPerspRow8_LeadRun(p, uv, first, f, &uvEnd, &next);
        if (tail >= 2) {
            const rendPerspRow8_Run b = rendPerspRow8_LastRun(uvEnd, next, tail, f);
            rendPerspRow8_Offsets<kShift>(offs, (first + 3) >> 2, a, f);
            rendPerspRow8_Offsets<kShift>(offs + first, (tail + 3) >> 2, b, f);
        } else {
            // A one-pixel last run continues the leading run's stepping.
            rendPerspRow8_Offsets<kShift>(offs, (count + 3) >> 2, a, f);
        }
    } else if (tail >= 2) {
        const rendPerspRow8_Run b = rendPerspRow8_LastRun(uv, _mm_add_ps(p, f.d16), tail, f);
        rendPerspRow8_Offsets<kShift>(offs, (tail + 3) >> 2, b, f);
    } else {
        rendPerspRow8_Offsets<kShift>(offs, 1, rendPerspRow8_Point(uv, f), f);
    }
    if constexpr (kLight == RENDPERSPROW8_GOURAUD)
        rendPerspRow8_PixelLights(lights, count, &light, dLight);
    rendPerspRow8_FromMemory(offs);
    rendPerspRow8_Store<kLight>(dst, count, offs, lights, f);
}

// Draws a row of count pixels from x0 (at least 0; dst its first pixel)
// under the chop word, which the caller has loaded. kFromSide: s holds the
// terms at the side, sub/65536 pixels left of the first pixel (direct path);
// else the terms at the first pixel (span-buffer path).
template <int kLight, int kShift, bool kFromSide>
RENDPERSPROW8_INLINE void rendPerspRow8_Span(uint8_t* __restrict dst, int32_t x0, int32_t count, int32_t sub,
                                             __m128 s, const rendPerspRow8_Face& f, uint32_t light, uint32_t dLight)
{
    __m128 p = s;
    if constexpr (kFromSide) {
        const float along = (float)sub * (1.0f / 65536.0f);
        p = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(along), f.d), s);
    }
    __m128 uv = rendPerspRow8_Texture(p);

    if (count <= 16) {
        // No full run: a leading run up to the next multiple of 16 and a last run.
        const int a = x0 & 15;
        const int first = a == 0 ? 0 : (16 - a < count ? 16 - a : count);
        rendPerspRow8_Short<kLight, kShift>(dst, first, count - first, p, uv, light, dLight, f);
        return;
    }
    const rendPerspRunPlan plan = rendPerspRun_PlanInside(x0, count);

    __m128 next;
    if (plan.first > 0) {
        __m128 uvEnd;
        const rendPerspRow8_Run r = rendPerspRow8_LeadRun(p, uv, plan.first, f, &uvEnd, &next);
        dst = rendPerspRow8_PartRun<kLight, kShift>(dst, plan.first, r, &light, dLight, f);
        uv = uvEnd;
    } else {
        next = _mm_add_ps(p, f.d16);
    }

    rendPerspRow8_Run last{};
    for (int b = 0; b < plan.blocks; b++) {
        const __m128 uvEnd = rendPerspRow8_Texture(next);
        last = rendPerspRow8_Setup(uv, uvEnd, 4096.0f, f);
        next = _mm_add_ps(next, f.d16);
        dst = rendPerspRow8_FullRun<kLight, kShift>(dst, last, &light, dLight, f);
        uv = uvEnd;
    }

    if (plan.tail >= 2) {
        const rendPerspRow8_Run r = rendPerspRow8_LastRun(uv, next, plan.tail, f);
        rendPerspRow8_PartRun<kLight, kShift>(dst, plan.tail, r, &light, dLight, f);
    } else if (plan.tail == 1) {
        // No division: the pixel continues the last full run's stepping.
        rendPerspRow8_Run hand;
        hand.start = _mm_add_epi32(last.start, _mm_slli_epi32(last.step, 4));
        hand.step = _mm_setzero_si128();
        rendPerspRow8_PartRun<kLight, kShift>(dst, 1, hand, &light, dLight, f);
    }
}

// Draws one row (see rendPerspRow8_Span) with its own switch to the chop
// word; ends with the default word loaded.
template <int kLight, int kShift, bool kFromSide>
RENDPERSPROW8_INLINE void rendPerspRow8_Draw(uint8_t* __restrict dst, int32_t x0, int32_t count, int32_t sub,
                                             __m128 s, rendPerspRow8_Face f, uint32_t light, uint32_t dLight)
{
    const rendPerspRun_CsrWords& words = rendPerspRun_Words();
    const uint32_t defaultCsr = words.defaultCsr;
    rendPerspRow8_LoadChop(words.chopCsr, sub, s, f.d, f.d16);
    rendPerspRow8_Span<kLight, kShift, kFromSide>(dst, x0, count, sub, s, f, light, dLight);
    rendPerspRun_LoadCsr(defaultCsr);
}
