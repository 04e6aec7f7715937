// Span fillers and depth writers of the span-buffer path: pixels per second of
// each group's W64 member and generic member, at 8 and 16 bits, affine and
// perspective, on spans of 16, 40 and 320 pixels, timed in the same run as a
// memset / uint16 fill of the same pixels, an indexed-gather loop (texel then
// light-row lookups over precomputed indices, the ceiling of a lookup-bound
// loop) and the generic member; the depth writers beside a uint16 fill of the
// same cells. Ratios are speeds: baseline time / filler time (the 8-bit
// perspective unlit W64 member aims at 0.5 or more of the gather loop at 40
// and 320 pixels and 0.3 at 16).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Raster/rendFillSpanBuf.h"
#include "benchSpanFill.h"

namespace {

constexpr int kRows = benchSpanTargets::kRows;

struct BenchWorld : benchSpanTargets {
    BenchWorld()
    {
        AttachDepth();
        rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
        benchSpanFill_TextureLevel(fs, texels.data());
        benchSpanFill_PerspSteps(fs, 0.0001f, 0.03f, -0.01f);
        fs.depthStep = -7;
    }
};

BenchWorld& World()
{
    static BenchWorld world;
    return world;
}

using Family = benchSpanFill_Light;
enum Mapping { AFFINE, PERSP };

struct Spans {
    std::vector<rendSpan> spans;
    std::vector<uint32_t> indices; // texel index of every pixel of every span
};

Spans MakeSpans(int length, Family family, Mapping mapping)
{
    BenchWorld& w = World();
    rendRasterSpanBuf_faceState.lightRow8 = family == BENCH_FLAT ? w.light8 + 256 * 40 : w.light8;
    rendRasterSpanBuf_faceState.lightRow16 = w.light16.data() + (family == BENCH_FLAT ? 256 * 40 : 0);
    const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    Spans s;
    for (int y = 0; y < kRows; y++) {
        rendSpan sp{};
        sp.x = 7 + (y & 15);
        sp.count = length;
        sp.y = y;
        sp.invZ = 0.05f + 0.001f * (float)y;
        if (mapping == PERSP) {
            sp.uOverZ = sp.invZ * (float)y * 3.0f;
            sp.vOverZ = sp.invZ * (float)y * 5.0f;
        } else {
            sp.u = y * 0x1234;
            sp.uStep = benchSpanFill_kUStep;
            sp.v = y * 0x8765;
            sp.vStep = benchSpanFill_kVStep;
        }
        sp.light = 50 << 16;
        sp.lightStep = -0x2000;
        s.spans.push_back(sp);
        benchSpanFill_AffineIndices(s.indices, y, length, fs.uMask, fs.vMask);
    }
    return s;
}

// The gather ceiling: the lookups the filler does, with the addressing precomputed.
void Gather(const Spans& s, int length, Family family, bool wide)
{
    BenchWorld& w = World();
    const uint8_t* tex = w.texels.data();
    const uint32_t* idx = s.indices.data();
    for (const rendSpan& sp : s.spans) {
        if (!wide) {
            const uint8_t* row = rendRasterSpanBuf_faceState.lightRow8;
            uint8_t* dest = w.Row8(sp.y, sp.x);
            for (int i = 0; i < length; i++, idx++) {
                const uint8_t t = tex[*idx];
                dest[i] = family == BENCH_UNLIT ? t : row[(family == BENCH_GOURAUD ? (i & 0x3f00) : 0) + t];
            }
        } else {
            const uint16_t* row = rendRasterSpanBuf_faceState.lightRow16;
            uint16_t* dest = w.Row16(sp.y, sp.x);
            for (int i = 0; i < length; i++, idx++)
                dest[i] = row[(family == BENCH_GOURAUD ? (i & 0x3f00) : 0) + tex[*idx]];
        }
    }
}

void Fill(const Spans& s, int length, bool wide)
{
    BenchWorld& w = World();
    for (const rendSpan& sp : s.spans) {
        if (!wide) {
            std::memset(w.Row8(sp.y, sp.x), sp.y, (size_t)length);
        } else {
            uint16_t* dest = w.Row16(sp.y, sp.x);
            std::fill(dest, dest + length, (uint16_t)(sp.y * 977));
        }
    }
}

const rendRasterSpanBuf_SpanFillFn* Group(Mapping m, Family f, bool wide)
{
    static const rendRasterSpanBuf_SpanFillFn* const table[2][2][3] = {
        {{rendFillSpanBuf_aSpan8AffineUnlit, rendFillSpanBuf_aSpan8AffineFlat, rendFillSpanBuf_aSpan8AffineGouraud},
         {rendFillSpanBuf_aSpan16AffineUnlit, rendFillSpanBuf_aSpan16AffineFlat,
          rendFillSpanBuf_aSpan16AffineGouraud}},
        {{rendFillSpanBuf_aSpan8PerspUnlit, rendFillSpanBuf_aSpan8PerspFlat, rendFillSpanBuf_aSpan8PerspGouraud},
         {rendFillSpanBuf_aSpan16PerspUnlit, rendFillSpanBuf_aSpan16PerspFlat, rendFillSpanBuf_aSpan16PerspGouraud}},
    };
    return table[m][wide ? 1 : 0][f];
}

// Runs `fn` over every span.
auto OverSpans(const Spans& s, rendRasterSpanBuf_SpanFillFn fn)
{
    return [&s, fn] {
        for (const rendSpan& sp : s.spans)
            fn(&sp);
    };
}

// member: 0 generic, 4 W64.
void BM_SpanBufFill(benchmark::State& state)
{
    const Mapping mapping = (Mapping)state.range(0);
    const int bpp = (int)state.range(1);
    const Family family = (Family)state.range(2);
    const int member = (int)state.range(3);
    const int length = (int)state.range(4);
    const bool wide = bpp == 16;
    rendCamera_pCurrent = World().Camera(wide);
    const Spans s = MakeSpans(length, family, mapping);
    const benchFillerTimes t = benchSpanFill_Time(
        state, nullptr, OverSpans(s, Group(mapping, family, wide)[member]), [&s, length, wide] { Fill(s, length, wide); },
        [&s, length, family, wide] { Gather(s, length, family, wide); }, OverSpans(s, Group(mapping, family, wide)[0]));
    benchSpanFill_ReportSpeeds(state, t, length);
    rendCamera_pCurrent = nullptr;
}

void FillArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"persp", "bpp", "family", "member", "length"});
    for (int mapping : {AFFINE, PERSP})
        for (int bpp : {8, 16})
            for (int family : {BENCH_UNLIT, BENCH_FLAT, BENCH_GOURAUD})
                for (int member : {4, 0})
                    for (int length : {16, 40, 320})
                        b->Args({mapping, bpp, family, member, length});
}
BENCHMARK(BM_SpanBufFill)->Apply(FillArgs);

// The depth writers beside a uint16 fill of the same cells.
void BM_SpanBufWriteZ(benchmark::State& state)
{
    const int shift = (int)state.range(0);
    const int length = (int)state.range(1);
    BenchWorld& w = World();
    w.canvas8.zShift = shift;
    rendCamera_pCurrent = &w.camera8;
    const Spans s = MakeSpans(length, BENCH_UNLIT, PERSP);
    const rendRasterSpanBuf_SpanFillFn fn = shift == 6 ? rendFillSpanBuf_WriteSpanZ6 : rendFillSpanBuf_WriteSpanZ;
    const benchFillerTimes t = benchSpanFill_Time(
        state, nullptr, OverSpans(s, fn),
        [&s, &w, length] {
            for (const rendSpan& sp : s.spans) {
                uint16_t* dest = w.DepthRow(sp.y, sp.x);
                std::fill(dest, dest + length, (uint16_t)(sp.y * 977));
            }
        },
        nullptr, nullptr);
    const double cells = (double)state.iterations() * kRows * length;
    state.counters["Mcells_per_s"] = t.filler > 0 ? cells / t.filler / 1e6 : 0;
    state.counters["speed_vs_fill"] = t.filler > 0 ? t.fill / t.filler : 0;
    state.SetItemsProcessed((int64_t)cells);
    w.canvas8.zShift = 6;
    rendCamera_pCurrent = nullptr;
}
BENCHMARK(BM_SpanBufWriteZ)->ArgNames({"zshift", "length"})->ArgsProduct({{6, 5}, {16, 40, 320}});

} // namespace
