// Span depth writers of the span-buffer path, which store every visible span's
// depth after its face's spans are coloured so the z-buffered things drawn
// later test against them; the choice of a filler group's width member; and
// the span-fill parameters the span-draw callbacks publish to all of them.
#include <cstring>
#include <emmintrin.h>

#include "Raster/rendFillSpanBuf.h"
#include "Raster/rendPerspRun.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Win95/stdDisplay.h"

// Published by each span-draw callback for the face whose spans it draws.
rendSpanBufFaceState rendRasterSpanBuf_faceState;
rendRasterSpanBuf_SpanFillFn rendRasterSpanBuf_pSpanFill;

int rendFillSpanBuf_MemberIndex(int mipRowLength)
{
    switch (mipRowLength) {
    case 8:
        return 1;
    case 16:
        return 2;
    case 32:
        return 3;
    case 64:
        return 4;
    case 128:
        return 5;
    case 256:
        return 6;
    default:
        return 0;
    }
}

rendRasterSpanBuf_SpanFillFn rendFillSpanBuf_ChooseMember(const rendFillSpanBuf_Group members, int mipRowLength)
{
    return members[rendFillSpanBuf_MemberIndex(mipRowLength)];
}

namespace {

// The depth offsets of eight cells, (0, 1, 2, 3) and (4, 5, 6, 7) steps,
// worked out once for a face's step.
struct rendFillSpanBuf_CellRamp {
    __m128i lo, hi;
    __m128i count; // the shift, as a shift count
};

inline rendFillSpanBuf_CellRamp rendFillSpanBuf_MakeRamp(uint32_t step, int shift)
{
    rendFillSpanBuf_CellRamp r;
    r.lo = _mm_setr_epi32(0, (int)step, (int)(2u * step), (int)(3u * step));
    r.hi = _mm_add_epi32(r.lo, _mm_set1_epi32((int)(4u * step)));
    r.count = _mm_cvtsi32_si128(shift);
    return r;
}

// Eight cells from depth on, each the low 16 bits of its depth shifted right.
template <int kShift>
inline __m128i rendFillSpanBuf_EightCells(uint32_t depth, const rendFillSpanBuf_CellRamp& ramp)
{
    const __m128i base = _mm_set1_epi32((int)depth);
    const __m128i lo = _mm_add_epi32(base, ramp.lo), hi = _mm_add_epi32(base, ramp.hi);
    const __m128i a0 = kShift ? _mm_srli_epi32(lo, kShift) : _mm_srl_epi32(lo, ramp.count);
    const __m128i a1 = kShift ? _mm_srli_epi32(hi, kShift) : _mm_srl_epi32(hi, ramp.count);
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a0, 16), 16), _mm_srai_epi32(_mm_slli_epi32(a1, 16), 16));
}

// The n cells of one span from a, its first cell's depth and the step. Eight
// cells per store while they last, and a span of eight or more ends with the
// eight cells that end it; a shorter span takes its first and its last four
// (or two) cells, or its one cell. Cells stored twice get the same value.
template <int kShift>
inline void rendFillSpanBuf_WriteCells(uint8_t* a, uint32_t depth, uint32_t step, int32_t n,
                                       const rendFillSpanBuf_CellRamp& ramp)
{
    if (n >= 8) {
        const int32_t last = n - 8;
        for (int32_t i = 0; i < last; i += 8)
            _mm_storeu_si128((__m128i*)(a + 2 * i), rendFillSpanBuf_EightCells<kShift>(depth + (uint32_t)i * step, ramp));
        _mm_storeu_si128((__m128i*)(a + 2 * last),
                         rendFillSpanBuf_EightCells<kShift>(depth + (uint32_t)last * step, ramp));
        return;
    }
    if (n >= 4) {
        const int32_t end = n - 4;
        _mm_storel_epi64((__m128i*)a, rendFillSpanBuf_EightCells<kShift>(depth, ramp));
        _mm_storel_epi64((__m128i*)(a + 2 * end),
                         rendFillSpanBuf_EightCells<kShift>(depth + (uint32_t)end * step, ramp));
        return;
    }
    if (n >= 2) {
        const int32_t end = n - 2;
        const uint32_t first = (uint32_t)_mm_cvtsi128_si32(rendFillSpanBuf_EightCells<kShift>(depth, ramp));
        const uint32_t lastPair =
            (uint32_t)_mm_cvtsi128_si32(rendFillSpanBuf_EightCells<kShift>(depth + (uint32_t)end * step, ramp));
        std::memcpy(a, &first, 4);
        std::memcpy(a + 2 * end, &lastPair, 4);
        return;
    }
    if (n == 1) {
        const uint16_t cell = (uint16_t)_mm_cvtsi128_si32(rendFillSpanBuf_EightCells<kShift>(depth, ramp));
        std::memcpy(a, &cell, 2);
    }
}

// floor(1/z x 65536) under the round-down word; the product is exact.
inline uint32_t rendFillSpanBuf_FirstDepth(const rendSpan* span)
{
    return (uint32_t)rendFillSpanBuf_Floor(span->invZ * 65536.0f);
}

// The spans from span on: one span, or with kList its whole list.
template <int kShift, bool kList>
inline void rendFillSpanBuf_WriteDepths(const rendSpan* span, int zShift)
{
    const tVBuffer* zb = rendCamera_pCurrent->canvas->zBuffer;
    uint8_t* const pixels = zb->pixels;
    const intptr_t pitch = zb->format.pitch;
    const uint32_t step = (uint32_t)rendRasterSpanBuf_faceState.depthStep;
    const rendFillSpanBuf_CellRamp ramp = rendFillSpanBuf_MakeRamp(step, kShift ? kShift : zShift);
    for (; span; span = kList ? span->next : nullptr)
        rendFillSpanBuf_WriteCells<kShift>(pixels + (intptr_t)span->y * pitch + 2 * (intptr_t)span->x,
                                           rendFillSpanBuf_FirstDepth(span), step, span->count, ramp);
}

} // namespace

void rendFillSpanBuf_WriteSpanZ6(const rendSpan* span) { rendFillSpanBuf_WriteDepths<6, false>(span, 6); }

void rendFillSpanBuf_WriteSpanZ(const rendSpan* span)
{
    // The shift counts 0..31; a larger one from a canvas is taken modulo 32
    // the way the processor's shift takes its count.
    rendFillSpanBuf_WriteDepths<0, false>(span, rendCamera_pCurrent->canvas->zShift & 31);
}

void rendFillSpanBuf_WriteListZ(const rendSpan* head)
{
    const int zShift = rendCamera_pCurrent->canvas->zShift;
    if (zShift == 6)
        rendFillSpanBuf_WriteDepths<6, true>(head, 6);
    else
        rendFillSpanBuf_WriteDepths<0, true>(head, zShift & 31);
}
