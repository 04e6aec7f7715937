// Pieces shared by the perspective rows of the no-z path (the span fillers and
// the perspective heads' own rows): the split of a row into runs aligned on x
// multiples of 16, the rounding-mode switches with the values that must be
// computed on either side of a switch pinned, and the texel and conversions.
#pragma once
#include <cmath>
#include <cstdint>
#include <xmmintrin.h>

#include "General/stdCore.h"
#include "Platform/platFpu.h"

// A row of count pixels from x0: a leading run up to the next multiple of 16,
// blocks runs of 16, and a last run of 1..16 pixels ending on the row's last
// pixel. 16 pixels from a multiple of 16 is one last run, not one block.
struct rendPerspRunPlan {
    int first;
    int blocks;
    int tail;
};

inline rendPerspRunPlan rendPerspRun_Plan(int32_t x0, int32_t count)
{
    rendPerspRunPlan plan;
    const int32_t a = x0 % 16;
    plan.first = a == 0 ? 0 : (16 - a < count ? 16 - a : count);
    const int32_t rest = count - plan.first;
    plan.blocks = rest / 16;
    plan.tail = rest % 16;
    if (rest > 0 && plan.tail == 0) {
        plan.blocks--;
        plan.tail = 16;
    }
    return plan;
}

// rendPerspRun_Plan for a row that starts inside the buffer (x0 >= 0, count >= 1).
inline rendPerspRunPlan rendPerspRun_PlanInside(int32_t x0, int32_t count)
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

// MXCSR value with the rounding of a control word (the rest of MXCSR kept).
inline uint32_t rendPerspRun_Csr(uint16_t word)
{
    return (_mm_getcsr() & ~(3u << 13)) | ((uint32_t)platFpu_RoundingOf(word) << 13);
}

// The compiler does not know that float arithmetic depends on MXCSR. Every
// float a row computes with lives in one record that the switch "rewrites":
// whatever is computed from it before the switch is finished and stored first,
// and whatever is computed from it afterwards is computed afterwards. Memory is
// clobbered too, so the pixel stores stay before the switch that ends a row.
template <typename T>
inline void rendPerspRun_LoadCsrWith(uint32_t csr, T& state)
{
    __asm__ __volatile__("ldmxcsr %1" : "+m"(state) : "m"(csr) : "memory");
}
inline void rendPerspRun_LoadCsr(uint32_t csr) { __asm__ __volatile__("ldmxcsr %0" : : "m"(csr) : "memory"); }

// The MXCSR values of the chop and default words, worked out on a row's first
// use and again only when stdCore loads other words, so that a row switches
// rounding without reading MXCSR. The exception flags are left out.
struct rendPerspRun_CsrWords {
    uint16_t chopWord, defaultWord;
    uint32_t chopCsr, defaultCsr; // 0 until worked out
};
inline rendPerspRun_CsrWords rendPerspRun_csrWords;

inline const rendPerspRun_CsrWords& rendPerspRun_Words()
{
    rendPerspRun_CsrWords& w = rendPerspRun_csrWords;
    if (w.chopCsr == 0 || w.chopWord != stdFpuChop || w.defaultWord != stdFpuDefault) [[unlikely]] {
        const uint32_t base = _mm_getcsr() & ~((3u << 13) | 0x3fu);
        w.chopWord = stdFpuChop;
        w.defaultWord = stdFpuDefault;
        w.chopCsr = base | ((uint32_t)platFpu_RoundingOf(stdFpuChop) << 13);
        w.defaultCsr = base | ((uint32_t)platFpu_RoundingOf(stdFpuDefault) << 13);
    }
    return w;
}

// MXCSR with its rounding field cleared, and the rounding field of a word, for
// rows that read MXCSR once and build both of their words from it.
inline uint32_t rendPerspRun_CsrBase() { return _mm_getcsr() & ~(3u << 13); }
inline uint32_t rendPerspRun_CsrOf(uint32_t base, uint16_t word)
{
    return base | ((uint32_t)platFpu_RoundingOf(word) << 13);
}

// The switch to a row's rounding with the row's float inputs held in
// registers: the switch "rewrites" each of them, so nothing computed from them
// can be moved before it, and none of them is spilled to memory to be pinned.
inline void rendPerspRun_LoadCsrWithFloats(uint32_t csr, int32_t& sub, float& a, float& b, float& c, float& d,
                                           float& e, float& f, float& g, float& h, float& i)
{
    __asm__ __volatile__("ldmxcsr %10"
                         : "+r"(sub), "+x"(a), "+x"(b), "+x"(c), "+x"(d), "+x"(e), "+x"(f), "+x"(g), "+x"(h), "+x"(i)
                         : "m"(csr)
                         : "memory");
}

// Conversions as fistp gives them: out of range or NaN is 0x80000000.
inline int32_t rendPerspRun_Trunc(float value) { return _mm_cvtt_ss2si(_mm_set_ss(value)); }
inline int32_t rendPerspRun_Floor(float value) { return _mm_cvtt_ss2si(_mm_set_ss(std::floor(value))); }

// Texel of 16.16 u and v on a level of the face state (vShift 16 - log2 width).
inline uint8_t rendPerspRun_Texel(const uint8_t* texels, uint32_t u, uint32_t v, int vShift, uint32_t uMask,
                                  uint32_t vMask)
{
    return texels[((v >> vShift) & vMask) + ((u & uMask) >> 16)];
}
