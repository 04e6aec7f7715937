// What the affine and perspective no-z filler benchmarks share: the rows they
// fill, the plain fill and gather baselines of the same pixels, their
// arguments, and the run of one member against those baselines.
#pragma once
#include "Raster/rendFillNoZ.h"
#include "Raster/rendRasterNoZ.h"
#include "benchSpanFill.h"

#include <algorithm>
#include <cstring>

// The filler groups of the three light families (unlit, flat, gouraud) and
// their 16-bit rows.
struct benchNoZFillers {
    const rendRasterNoZ_SpanFillFn* groups[3];
    rendRasterNoZ_SpanFillFn rows16[3];
};

struct benchNoZSpans {
    std::vector<rendWalkEdge> left, right;
    std::vector<uint32_t> indices; // texel index of every pixel of every row
};

// Every row's sides at `length` pixels apart, texture coordinates set for the
// affine or the perspective fillers, with the family's light rows.
inline benchNoZSpans benchNoZFill_MakeSpans(benchSpanTargets& w, int length, benchSpanFill_Light family, bool persp)
{
    rendNoZFaceState& fs = rendRasterNoZ_faceState;
    fs.pLightRow = family == BENCH_FLAT ? w.light8 + 256 * 40 : w.light8;
    fs.pLightRow16 = w.light16.data() + (family == BENCH_FLAT ? 256 * 40 : 0);
    benchNoZSpans s;
    for (int y = 0; y < benchSpanTargets::kRows; y++) {
        rendWalkEdge l{}, r{};
        l.x = (7 << 16) + 0x3000 + y * 0x100;
        r.x = l.x + (length << 16);
        if (persp) {
            l.invZ = 0.05f + 0.001f * (float)y;
            l.uOverZ = l.invZ * (float)y * 3.0f;
            l.vOverZ = l.invZ * (float)y * 5.0f;
        } else {
            l.u = y * 0x1234;
            r.u = l.u + length * benchSpanFill_kUStep;
            l.v = y * 0x8765;
            r.v = l.v + length * benchSpanFill_kVStep;
        }
        l.light = (50 << 16);
        r.light = (10 << 16);
        l.y = r.y = y;
        s.left.push_back(l);
        s.right.push_back(r);
        benchSpanFill_AffineIndices(s.indices, y, length, fs.uMask, fs.vMask);
    }
    return s;
}

// The gather ceiling: the lookups the filler does, with the addressing precomputed.
inline void benchNoZFill_GatherRows(benchSpanTargets& w, const benchNoZSpans& s, int length,
                                    benchSpanFill_Light family)
{
    const uint8_t* tex = w.texels.data();
    const uint8_t* row = rendRasterNoZ_faceState.pLightRow;
    const uint32_t* idx = s.indices.data();
    for (int y = 0; y < benchSpanTargets::kRows; y++) {
        uint8_t* dest = w.Row8(y, 8);
        for (int i = 0; i < length; i++, idx++) {
            uint8_t t = tex[*idx];
            dest[i] = family == BENCH_UNLIT ? t : row[(family == BENCH_GOURAUD ? (i & 0x3f00) : 0) + t];
        }
    }
}

inline void benchNoZFill_GatherRows16(benchSpanTargets& w, const benchNoZSpans& s, int length)
{
    const uint8_t* tex = w.texels.data();
    const uint16_t* row = rendRasterNoZ_faceState.pLightRow16;
    const uint32_t* idx = s.indices.data();
    for (int y = 0; y < benchSpanTargets::kRows; y++) {
        uint16_t* dest = w.Row16(y, 8);
        for (int i = 0; i < length; i++, idx++)
            dest[i] = row[tex[*idx]];
    }
}

inline void benchNoZFill_FillRows(benchSpanTargets& w, int length, bool wide)
{
    for (int y = 0; y < benchSpanTargets::kRows; y++) {
        if (!wide) {
            std::memset(w.Row8(y, 8), y, (size_t)length);
        } else {
            uint16_t* dest = w.Row16(y, 8);
            std::fill(dest, dest + length, (uint16_t)(y * 977));
        }
    }
}

// args: family, member (0 generic, 4 W64, -1 the 16-bit row), length.
inline void benchNoZFill_Args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"family", "member", "length"});
    for (int family : {BENCH_UNLIT, BENCH_FLAT, BENCH_GOURAUD})
        for (int member : {4, 0, -1})
            for (int length : {16, 40, 320})
                b->Args({family, member, length});
}

// The member the arguments name over every row, against the fill and the
// gather of the same pixels and, with timeGeneric, the family's generic
// member (for a 16-bit row, the row itself).
inline benchFillerTimes benchNoZFill_Time(benchmark::State& state, benchSpanTargets& w,
                                          const benchNoZFillers& fillers, bool persp, bool timeGeneric)
{
    const benchSpanFill_Light family = (benchSpanFill_Light)state.range(0);
    const int member = (int)state.range(1);
    const int length = (int)state.range(2);
    const bool wide = member < 0;
    rendCamera_pCurrent = w.Camera(wide);
    const benchNoZSpans s = benchNoZFill_MakeSpans(w, length, family, persp);
    const rendRasterNoZ_SpanFillFn fn = wide ? fillers.rows16[family] : fillers.groups[family][member];
    const rendRasterNoZ_SpanFillFn generic = wide ? fn : fillers.groups[family][0];
    auto rows = [&s](rendRasterNoZ_SpanFillFn f) {
        for (int y = 0; y < benchSpanTargets::kRows; y++)
            f(&s.left[y], &s.right[y]);
    };
    auto filler = [&rows, fn] { rows(fn); };
    auto fill = [&w, length, wide] { benchNoZFill_FillRows(w, length, wide); };
    auto gather = [&w, &s, length, family, wide] {
        if (wide)
            benchNoZFill_GatherRows16(w, s, length);
        else
            benchNoZFill_GatherRows(w, s, length, family);
    };
    const benchFillerTimes t = timeGeneric
                                   ? benchSpanFill_Time(state, nullptr, filler, fill, gather, [&rows, generic] { rows(generic); })
                                   : benchSpanFill_Time(state, nullptr, filler, fill, gather, nullptr);
    rendCamera_pCurrent = nullptr;
    return t;
}
