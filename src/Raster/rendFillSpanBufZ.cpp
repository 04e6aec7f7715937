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

// Lead cell to reach 4-byte alignment, pairs of cells per 32-bit store (the
// lower address in the low half), then a trailing cell.
template <int kShift>
inline void rendFillSpanBuf_WriteDepths(const rendSpan* span, int zShift)
{
    const int shift = kShift ? kShift : zShift;
    const tVBuffer* zb = rendCamera_pCurrent->canvas->zBuffer;
    uint8_t* a = zb->pixels + (intptr_t)span->y * zb->format.pitch + 2 * (intptr_t)span->x;
    // floor(1/z x 65536) under the round-down word; the product is exact.
    uint32_t depth = (uint32_t)rendFillSpanBuf_Floor(span->invZ * 65536.0f);
    const uint32_t step = (uint32_t)rendRasterSpanBuf_faceState.depthStep;
    int32_t n = span->count;
    if (n <= 0)
        return;
    // Eight cells per store while they last: each the low 16 bits of its
    // shifted depth, as the single cells below take them.
    if (n >= 8) {
        const __m128i count = _mm_cvtsi32_si128(shift);
        __m128i lo = _mm_add_epi32(_mm_set1_epi32((int)depth),
                                   _mm_setr_epi32(0, (int)step, (int)(2u * step), (int)(3u * step)));
        __m128i hi = _mm_add_epi32(lo, _mm_set1_epi32((int)(4u * step)));
        const __m128i step8 = _mm_set1_epi32((int)(8u * step));
        for (; n >= 8; n -= 8) {
            const __m128i a0 = kShift ? _mm_srli_epi32(lo, kShift) : _mm_srl_epi32(lo, count);
            const __m128i a1 = kShift ? _mm_srli_epi32(hi, kShift) : _mm_srl_epi32(hi, count);
            const __m128i cells = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a0, 16), 16),
                                                  _mm_srai_epi32(_mm_slli_epi32(a1, 16), 16));
            _mm_storeu_si128((__m128i*)a, cells);
            a += 16;
            lo = _mm_add_epi32(lo, step8);
            hi = _mm_add_epi32(hi, step8);
            depth += 8u * step;
        }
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

} // namespace

void rendFillSpanBuf_WriteSpanZ6(const rendSpan* span) { rendFillSpanBuf_WriteDepths<6>(span, 6); }

void rendFillSpanBuf_WriteSpanZ(const rendSpan* span)
{
    // The shift counts 0..31; a larger one from a canvas is taken modulo 32
    // the way the processor's shift takes its count.
    rendFillSpanBuf_WriteDepths<0>(span, rendCamera_pCurrent->canvas->zShift & 31);
}
