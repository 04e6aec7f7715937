// Affine span fillers of the no-z path: pixels per second of each family's W64
// member and generic member (and the 16-bit rows of the opaque heads) on spans
// of 16, 40 and 320 pixels, timed in the same run as a memset / uint16 fill of
// the same pixels and an indexed-gather loop (texel then light-row lookups over
// precomputed indices, the ceiling of a lookup-bound loop). Ratios are
// filler time / baseline time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Raster/rendFillNoZ.h"
#include "Raster/rendRasterNoZ.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendRasterTables.h"
#include "Win95/stdDisplay.h"
#include "benchSupport.h"

namespace {

constexpr int kRows = 64;
constexpr int kWidth = 400;

struct BenchWorld : benchTextureAndLight {
    std::vector<uint8_t> pixels8, pixels16;
    tVBuffer buffer8{}, buffer16{};
    rendCanvas canvas8{}, canvas16{};
    rendCamera camera8{}, camera16{};

    BenchWorld()
    {
        rendRasterTables_Build();
        pixels8.assign((size_t)kWidth * kRows, 0);
        pixels16.assign((size_t)kWidth * 2 * kRows, 0);
        Init(&buffer8, pixels8.data(), 8, kWidth);
        Init(&buffer16, pixels16.data(), 16, kWidth * 2);
        canvas8.colorBuffer = &buffer8;
        canvas16.colorBuffer = &buffer16;
        camera8.canvas = &canvas8;
        camera16.canvas = &canvas16;
        rendNoZFaceState& fs = rendRasterNoZ_faceState;
        fs.pTexels = texels.data();
        fs.texPitch = 64;
        fs.texShift = 6;
        fs.uMask = 63u << 16;
        fs.vMask = 63u << 6;
        fs.mipLevel = 0;
        fs.uBias = 0x8000;
        fs.vBias = 0x8000;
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

struct Spans {
    std::vector<rendWalkEdge> left, right;
    std::vector<uint32_t> indices; // texel index of every pixel of every row
};

Spans MakeSpans(int length, Family family)
{
    BenchWorld& w = World();
    rendRasterNoZ_faceState.pLightRow = family == FLAT ? w.light8 + 256 * 40 : w.light8;
    rendRasterNoZ_faceState.pLightRow16 = w.light16.data() + (family == FLAT ? 256 * 40 : 0);
    Spans s;
    for (int y = 0; y < kRows; y++) {
        rendWalkEdge l{}, r{};
        l.x = (7 << 16) + 0x3000 + y * 0x100;
        r.x = l.x + (length << 16);
        l.u = y * 0x1234;
        r.u = l.u + length * 0x9000;
        l.v = y * 0x8765;
        r.v = l.v - length * 0x3400;
        l.light = (50 << 16);
        r.light = (10 << 16);
        l.y = r.y = y;
        s.left.push_back(l);
        s.right.push_back(r);
        const rendNoZFaceState& fs = rendRasterNoZ_faceState;
        uint32_t u = (uint32_t)l.u, v = (uint32_t)l.v;
        for (int i = 0; i < length; i++, u += 0x9000, v -= 0x3400)
            s.indices.push_back(((v >> 10) & fs.vMask) + ((u & fs.uMask) >> 16));
    }
    return s;
}

// The gather ceiling: the lookups the filler does, with the addressing precomputed.
void GatherRows(const Spans& s, int length, Family family)
{
    BenchWorld& w = World();
    const uint8_t* tex = w.texels.data();
    const uint8_t* row = rendRasterNoZ_faceState.pLightRow;
    const uint32_t* idx = s.indices.data();
    for (int y = 0; y < kRows; y++) {
        uint8_t* dest = w.pixels8.data() + (size_t)y * kWidth + 8;
        for (int i = 0; i < length; i++, idx++) {
            uint8_t t = tex[*idx];
            dest[i] = family == UNLIT ? t : row[(family == GOURAUD ? (i & 0x3f00) : 0) + t];
        }
    }
}

void GatherRows16(const Spans& s, int length)
{
    BenchWorld& w = World();
    const uint8_t* tex = w.texels.data();
    const uint16_t* row = rendRasterNoZ_faceState.pLightRow16;
    const uint32_t* idx = s.indices.data();
    for (int y = 0; y < kRows; y++) {
        uint16_t* dest = (uint16_t*)w.pixels16.data() + (size_t)y * kWidth + 8;
        for (int i = 0; i < length; i++, idx++)
            dest[i] = row[tex[*idx]];
    }
}

void FillRows(int length, int bytesPerPixel)
{
    BenchWorld& w = World();
    for (int y = 0; y < kRows; y++) {
        if (bytesPerPixel == 1) {
            std::memset(w.pixels8.data() + (size_t)y * kWidth + 8, y, (size_t)length);
        } else {
            uint16_t* dest = (uint16_t*)w.pixels16.data() + (size_t)y * kWidth + 8;
            std::fill(dest, dest + length, (uint16_t)(y * 977));
        }
    }
}

const rendRasterNoZ_SpanFillFn* Group(Family f)
{
    return f == UNLIT ? rendFillNoZ_aAffineUnlit : f == FLAT ? rendFillNoZ_aAffineFlat : rendFillNoZ_aAffineGouraud;
}

rendRasterNoZ_SpanFillFn Row16(Family f)
{
    return f == UNLIT ? rendRasterNoZ_AffineUnlitSpan16
                      : f == FLAT ? rendRasterNoZ_AffineFlatSpan16 : rendRasterNoZ_AffineGouraudSpan16;
}

// member: 0 generic, 4 W64, -1 the 16-bit row.
void BM_AffineFill(benchmark::State& state)
{
    const Family family = (Family)state.range(0);
    const int member = (int)state.range(1);
    const int length = (int)state.range(2);
    const bool wide = member < 0;
    BenchWorld& w = World();
    rendCamera_pCurrent = wide ? &w.camera16 : &w.camera8;
    Spans s = MakeSpans(length, family);
    rendRasterNoZ_SpanFillFn fn = wide ? Row16(family) : Group(family)[member];
    double filler = 0, fill = 0, gather = 0;
    for (auto _ : state) {
        auto t0 = benchClock::now();
        for (int y = 0; y < kRows; y++)
            fn(&s.left[y], &s.right[y]);
        benchmark::ClobberMemory();
        auto t1 = benchClock::now();
        FillRows(length, wide ? 2 : 1);
        benchmark::ClobberMemory();
        auto t2 = benchClock::now();
        if (wide)
            GatherRows16(s, length);
        else
            GatherRows(s, length, family);
        benchmark::ClobberMemory();
        auto t3 = benchClock::now();
        filler += benchSupport_Seconds(t0, t1);
        fill += benchSupport_Seconds(t1, t2);
        gather += benchSupport_Seconds(t2, t3);
    }
    double pixels = (double)state.iterations() * kRows * length;
    state.counters["Mpix_per_s"] = filler > 0 ? pixels / filler / 1e6 : 0;
    state.counters["vs_fill"] = fill > 0 ? filler / fill : 0;
    state.counters["vs_gather"] = gather > 0 ? filler / gather : 0;
    state.SetItemsProcessed((int64_t)pixels);
    rendCamera_pCurrent = nullptr;
}

void Args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"family", "member", "length"});
    for (int family : {UNLIT, FLAT, GOURAUD})
        for (int member : {4, 0, -1})
            for (int length : {16, 40, 320})
                b->Args({family, member, length});
}
BENCHMARK(BM_AffineFill)->Apply(Args);

} // namespace
