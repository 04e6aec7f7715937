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
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendRasterTables.h"
#include "Win95/stdDisplay.h"
#include "benchSupport.h"

namespace {

constexpr int kRows = 64;
constexpr int kWidth = 400;

struct BenchWorld : benchTextureAndLight {
    std::vector<uint8_t> pixels8, pixels16, depths;
    tVBuffer buffer8{}, buffer16{}, zbuffer{};
    rendCanvas canvas8{}, canvas16{};
    rendCamera camera8{}, camera16{};

    BenchWorld()
    {
        rendRasterTables_Build();
        pixels8.assign((size_t)kWidth * kRows, 0);
        pixels16.assign((size_t)kWidth * 2 * kRows, 0);
        depths.assign((size_t)kWidth * 2 * kRows, 0);
        Init(&buffer8, pixels8.data(), 8, kWidth);
        Init(&buffer16, pixels16.data(), 16, kWidth * 2);
        Init(&zbuffer, depths.data(), 16, kWidth * 2);
        for (rendCanvas* c : {&canvas8, &canvas16}) {
            c->zBuffer = &zbuffer;
            c->zShift = 6;
        }
        canvas8.colorBuffer = &buffer8;
        canvas16.colorBuffer = &buffer16;
        camera8.canvas = &canvas8;
        camera16.canvas = &canvas16;
        rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
        fs.texels = texels.data();
        fs.mipRowLength = 64;
        fs.mipWidthShift = 6;
        fs.uMask = 63u << 16;
        fs.vMask = 63u << 6;
        fs.mipLevel = 0;
        fs.uBias = 0x8000;
        fs.vBias = 0x8000;
        fs.depthStep = -7;
        fs.dInvZdx = 0.0001f;
        fs.dUZdx = 0.03f;
        fs.dVZdx = -0.01f;
        fs.invZdx16 = 16.0f * fs.dInvZdx;
        fs.uZdx16 = 16.0f * fs.dUZdx;
        fs.vZdx16 = 16.0f * fs.dVZdx;
    }
    static void Init(tVBuffer* b, uint8_t* pixels, int bpp, int pitch)
    {
        benchSupport_MemoryBuffer(b, pixels, kWidth, kRows, bpp, pitch);
    }
};

BenchWorld& World()
{
    static BenchWorld world;
    return world;
}

enum Family { UNLIT, FLAT, GOURAUD };
enum Mapping { AFFINE, PERSP };

struct Spans {
    std::vector<rendSpan> spans;
    std::vector<uint32_t> indices; // texel index of every pixel of every span
};

Spans MakeSpans(int length, Family family, Mapping mapping)
{
    BenchWorld& w = World();
    rendRasterSpanBuf_faceState.lightRow8 = family == FLAT ? w.light8 + 256 * 40 : w.light8;
    rendRasterSpanBuf_faceState.lightRow16 = w.light16.data() + (family == FLAT ? 256 * 40 : 0);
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
            sp.uStep = 0x9000;
            sp.v = y * 0x8765;
            sp.vStep = -0x3400;
        }
        sp.light = 50 << 16;
        sp.lightStep = -0x2000;
        s.spans.push_back(sp);
        const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
        uint32_t u = (uint32_t)y * 0x1234u, v = (uint32_t)y * 0x8765u;
        for (int i = 0; i < length; i++, u += 0x9000, v -= 0x3400)
            s.indices.push_back(((v >> 10) & fs.vMask) + ((u & fs.uMask) >> 16));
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
            uint8_t* dest = w.pixels8.data() + (size_t)sp.y * kWidth + sp.x;
            for (int i = 0; i < length; i++, idx++) {
                const uint8_t t = tex[*idx];
                dest[i] = family == UNLIT ? t : row[(family == GOURAUD ? (i & 0x3f00) : 0) + t];
            }
        } else {
            const uint16_t* row = rendRasterSpanBuf_faceState.lightRow16;
            uint16_t* dest = (uint16_t*)w.pixels16.data() + (size_t)sp.y * kWidth + sp.x;
            for (int i = 0; i < length; i++, idx++)
                dest[i] = row[(family == GOURAUD ? (i & 0x3f00) : 0) + tex[*idx]];
        }
    }
}

void Fill(const Spans& s, int length, bool wide)
{
    BenchWorld& w = World();
    for (const rendSpan& sp : s.spans) {
        if (!wide) {
            std::memset(w.pixels8.data() + (size_t)sp.y * kWidth + sp.x, sp.y, (size_t)length);
        } else {
            uint16_t* dest = (uint16_t*)w.pixels16.data() + (size_t)sp.y * kWidth + sp.x;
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

// member: 0 generic, 4 W64.
void BM_SpanBufFill(benchmark::State& state)
{
    const Mapping mapping = (Mapping)state.range(0);
    const int bpp = (int)state.range(1);
    const Family family = (Family)state.range(2);
    const int member = (int)state.range(3);
    const int length = (int)state.range(4);
    const bool wide = bpp == 16;
    BenchWorld& w = World();
    rendCamera_pCurrent = wide ? &w.camera16 : &w.camera8;
    Spans s = MakeSpans(length, family, mapping);
    const rendRasterSpanBuf_SpanFillFn fn = Group(mapping, family, wide)[member];
    const rendRasterSpanBuf_SpanFillFn generic = Group(mapping, family, wide)[0];
    double filler = 0, fill = 0, gather = 0, genericTime = 0;
    for (auto _ : state) {
        auto t0 = benchClock::now();
        for (const rendSpan& sp : s.spans)
            fn(&sp);
        benchmark::ClobberMemory();
        auto t1 = benchClock::now();
        Fill(s, length, wide);
        benchmark::ClobberMemory();
        auto t2 = benchClock::now();
        Gather(s, length, family, wide);
        benchmark::ClobberMemory();
        auto t3 = benchClock::now();
        for (const rendSpan& sp : s.spans)
            generic(&sp);
        benchmark::ClobberMemory();
        genericTime += benchSupport_Seconds(t3, benchClock::now());
        filler += benchSupport_Seconds(t0, t1);
        fill += benchSupport_Seconds(t1, t2);
        gather += benchSupport_Seconds(t2, t3);
    }
    const double pixels = (double)state.iterations() * kRows * length;
    state.counters["Mpix_per_s"] = filler > 0 ? pixels / filler / 1e6 : 0;
    state.counters["speed_vs_fill"] = filler > 0 ? fill / filler : 0;
    state.counters["speed_vs_gather"] = filler > 0 ? gather / filler : 0;
    state.counters["speed_vs_generic"] = filler > 0 ? genericTime / filler : 0;
    state.SetItemsProcessed((int64_t)pixels);
    rendCamera_pCurrent = nullptr;
}

void FillArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"persp", "bpp", "family", "member", "length"});
    for (int mapping : {AFFINE, PERSP})
        for (int bpp : {8, 16})
            for (int family : {UNLIT, FLAT, GOURAUD})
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
    Spans s = MakeSpans(length, UNLIT, PERSP);
    const rendRasterSpanBuf_SpanFillFn fn = shift == 6 ? rendFillSpanBuf_WriteSpanZ6 : rendFillSpanBuf_WriteSpanZ;
    double writer = 0, fill = 0;
    for (auto _ : state) {
        auto t0 = benchClock::now();
        for (const rendSpan& sp : s.spans)
            fn(&sp);
        benchmark::ClobberMemory();
        auto t1 = benchClock::now();
        for (const rendSpan& sp : s.spans) {
            uint16_t* dest = (uint16_t*)w.depths.data() + (size_t)sp.y * kWidth + sp.x;
            std::fill(dest, dest + length, (uint16_t)(sp.y * 977));
        }
        benchmark::ClobberMemory();
        fill += benchSupport_Seconds(t1, benchClock::now());
        writer += benchSupport_Seconds(t0, t1);
    }
    const double cells = (double)state.iterations() * kRows * length;
    state.counters["Mcells_per_s"] = writer > 0 ? cells / writer / 1e6 : 0;
    state.counters["speed_vs_fill"] = writer > 0 ? fill / writer : 0;
    state.SetItemsProcessed((int64_t)cells);
    w.canvas8.zShift = 6;
    rendCamera_pCurrent = nullptr;
}
BENCHMARK(BM_SpanBufWriteZ)->ArgNames({"zshift", "length"})->ArgsProduct({{6, 5}, {16, 40, 320}});

} // namespace
