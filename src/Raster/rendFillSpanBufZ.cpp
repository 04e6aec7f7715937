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

inline uint16_t rendFillSpanBuf_Cell(uint32_t depth, int shift) { return (uint16_t)(depth >> shift); }

// Eight cells from depth on, each the low 16 bits of its shifted depth, as
// the single cells below take them.
template <int kShift>
inline __m128i rendFillSpanBuf_EightCells(uint32_t depth, uint32_t step, __m128i count)
{
    const __m128i lo = _mm_add_epi32(_mm_set1_epi32((int)depth),
                                     _mm_setr_epi32(0, (int)step, (int)(2u * step), (int)(3u * step)));
    const __m128i hi = _mm_add_epi32(lo, _mm_set1_epi32((int)(4u * step)));
    const __m128i a0 = kShift ? _mm_srli_epi32(lo, kShift) : _mm_srl_epi32(lo, count);
    const __m128i a1 = kShift ? _mm_srli_epi32(hi, kShift) : _mm_srl_epi32(hi, count);
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a0, 16), 16), _mm_srai_epi32(_mm_slli_epi32(a1, 16), 16));
}

// The cells of one span from a, its first cell's depth and the step. Eight
// cells per store while they last; a span of eight or more ends with the
// eight cells that end it (those already stored get the same values again);
// a shorter one takes a lead cell to 4-byte alignment, pairs of cells per
// 32-bit store (the lower address in the low half) and a trailing cell.
template <int kShift>
inline void rendFillSpanBuf_WriteCells(uint8_t* a, uint32_t depth, uint32_t step, int32_t n, int shift)
{
    if (n <= 0)
        return;
    if (n >= 8) {
        const __m128i count = _mm_cvtsi32_si128(shift);
        const int32_t last = n - 8;
        for (int32_t i = 0; i < last; i += 8)
            _mm_storeu_si128((__m128i*)(a + 2 * i),
                             rendFillSpanBuf_EightCells<kShift>(depth + (uint32_t)i * step, step, count));
        _mm_storeu_si128((__m128i*)(a + 2 * last),
                         rendFillSpanBuf_EightCells<kShift>(depth + (uint32_t)last * step, step, count));
        return;
    }
    if (((uintptr_t)a & 3u) != 0) {
        const uint16_t cell = rendFillSpanBuf_Cell(depth, shift);
        std::memcpy(a, &cell, 2);
        a += 2;
        depth += step;
        n--;
    }
    for (; n >= 2; n -= 2) {
        const uint32_t lo = rendFillSpanBuf_Cell(depth, shift);
        depth += step;
        const uint32_t hi = rendFillSpanBuf_Cell(depth, shift);
        depth += step;
        const uint32_t pair = lo | (hi << 16);
        std::memcpy(a, &pair, 4);
        a += 4;
    }
    if (n == 1) {
        const uint16_t cell = rendFillSpanBuf_Cell(depth, shift);
        std::memcpy(a, &cell, 2);
    }
}

// floor(1/z x 65536) under the round-down word; the product is exact.
inline uint32_t rendFillSpanBuf_FirstDepth(const rendSpan* span)
{
    return (uint32_t)rendFillSpanBuf_Floor(span->invZ * 65536.0f);
}

template <int kShift>
inline void rendFillSpanBuf_WriteDepths(const rendSpan* span, int zShift)
{
    const tVBuffer* zb = rendCamera_pCurrent->canvas->zBuffer;
    uint8_t* a = zb->pixels + (intptr_t)span->y * zb->format.pitch + 2 * (intptr_t)span->x;
    rendFillSpanBuf_WriteCells<kShift>(a, rendFillSpanBuf_FirstDepth(span),
                                       (uint32_t)rendRasterSpanBuf_faceState.depthStep, span->count,
                                       kShift ? kShift : zShift);
}

template <int kShift>
inline void rendFillSpanBuf_WriteListDepths(const rendSpan* span, int zShift)
{
    const tVBuffer* zb = rendCamera_pCurrent->canvas->zBuffer;
    uint8_t* const pixels = zb->pixels;
    const intptr_t pitch = zb->format.pitch;
    const uint32_t step = (uint32_t)rendRasterSpanBuf_faceState.depthStep;
    for (; span; span = span->next)
        rendFillSpanBuf_WriteCells<kShift>(pixels + (intptr_t)span->y * pitch + 2 * (intptr_t)span->x,
                                           rendFillSpanBuf_FirstDepth(span), step, span->count,
                                           kShift ? kShift : zShift);
}

} // namespace

void rendFillSpanBuf_WriteSpanZ6(const rendSpan* span) { rendFillSpanBuf_WriteDepths<6>(span, 6); }

void rendFillSpanBuf_WriteSpanZ(const rendSpan* span)
{
    // The shift counts 0..31; a larger one from a canvas is taken modulo 32
    // the way the processor's shift takes its count.
    rendFillSpanBuf_WriteDepths<0>(span, rendCamera_pCurrent->canvas->zShift & 31);
}

void rendFillSpanBuf_WriteListZ(const rendSpan* head)
{
    const int zShift = rendCamera_pCurrent->canvas->zShift;
    if (zShift == 6)
        rendFillSpanBuf_WriteListDepths<6>(head, 6);
    else
        rendFillSpanBuf_WriteListDepths<0>(head, zShift & 31);
}
