// Perspective span fillers of the no-z path: pixels per second of each family's
// W64 member and generic member (and the 16-bit rows of the opaque heads) on
// spans of 16, 40 and 320 pixels, timed in the same run as a memset / uint16
// fill of the same pixels, an indexed-gather loop (texel then light-row lookups
// over precomputed indices, the ceiling of a lookup-bound loop) and the generic
// member. Ratios are speeds: baseline time / filler time (the 8-bit unlit W64
// member aims at 0.5 or more of the gather loop at 40 and 320 pixels and 0.3
// at 16, and at least 1.0 of the generic member).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Raster/rendFillNoZ.h"
#include "Raster/rendRasterNoZ.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendRasterTables.h"
#include "Win95/stdDisplay.h"

namespace {

constexpr int kRows = 64;
constexpr int kWidth = 400;

struct BenchWorld {
    std::vector<uint8_t> pixels8, pixels16, texels, lightStore;
    std::vector<uint16_t> light16;
    tVBuffer buffer8{}, buffer16{};
    rendCanvas canvas8{}, canvas16{};
    rendCamera camera8{}, camera16{};
    uint8_t* light8 = nullptr;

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
        texels.resize(64 * 64);
        uint32_t x = 1;
        for (auto& t : texels) {
            x = x * 1103515245u + 12345u;
            t = (uint8_t)(x >> 16);
        }
        lightStore.assign(64 * 256 + 256, 0);
        light8 = (uint8_t*)(((uintptr_t)lightStore.data() + 255) & ~(uintptr_t)255);
        for (int i = 0; i < 64 * 256; i++)
            light8[i] = (uint8_t)(i * 7);
        light16.resize(64 * 256);
        for (int i = 0; i < 64 * 256; i++)
            light16[i] = (uint16_t)(i * 3);
        rendNoZFaceState& fs = rendRasterNoZ_faceState;
        fs.pTexels = texels.data();
        fs.texPitch = 64;
        fs.texShift = 6;
        fs.uMask = 63u << 16;
        fs.vMask = 63u << 6;
        fs.mipLevel = 0;
        fs.uBias = 0x8000;
        fs.vBias = 0x8000;
        fs.dInvZdX = 0.0001f;
        fs.dUOverZdX = 0.03f;
        fs.dVOverZdX = -0.01f;
        fs.dInvZdX16 = 16.0f * fs.dInvZdX;
        fs.dUOverZdX16 = 16.0f * fs.dUOverZdX;
        fs.dVOverZdX16 = 16.0f * fs.dVOverZdX;
    }
    static void Init(tVBuffer* b, uint8_t* pixels, int bpp, int pitch)
    {
        b->kind = STDVBUFFER_MEMORY;
        b->format.width = kWidth;
        b->format.height = kRows;
        b->format.pitch = pitch;
        b->format.colorFormat.bpp = bpp;
        b->pixels = pixels;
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
        l.invZ = 0.05f + 0.001f * (float)y;
        l.uOverZ = l.invZ * (float)y * 3.0f;
        l.vOverZ = l.invZ * (float)y * 5.0f;
        l.light = (50 << 16);
        r.light = (10 << 16);
        l.y = r.y = y;
        s.left.push_back(l);
        s.right.push_back(r);
        const rendNoZFaceState& fs = rendRasterNoZ_faceState;
        uint32_t u = (uint32_t)y * 0x1234u, v = (uint32_t)y * 0x8765u;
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
    return f == UNLIT ? rendFillNoZ_aPerspUnlit : f == FLAT ? rendFillNoZ_aPerspFlat : rendFillNoZ_aPerspGouraud;
}

rendRasterNoZ_SpanFillFn Row16(Family f)
{
    return f == UNLIT ? rendRasterNoZ_PerspUnlitSpan16
                      : f == FLAT ? rendRasterNoZ_PerspFlatSpan16 : rendRasterNoZ_PerspGouraudSpan16;
}

// member: 0 generic, 4 W64, -1 the 16-bit row.
void BM_PerspFill(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Family family = (Family)state.range(0);
    const int member = (int)state.range(1);
    const int length = (int)state.range(2);
    const bool wide = member < 0;
    BenchWorld& w = World();
    rendCamera_pCurrent = wide ? &w.camera16 : &w.camera8;
    Spans s = MakeSpans(length, family);
    rendRasterNoZ_SpanFillFn fn = wide ? Row16(family) : Group(family)[member];
    rendRasterNoZ_SpanFillFn generic = wide ? fn : Group(family)[0];
    double filler = 0, fill = 0, gather = 0, generic_s = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int y = 0; y < kRows; y++)
            fn(&s.left[y], &s.right[y]);
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        FillRows(length, wide ? 2 : 1);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        if (wide)
            GatherRows16(s, length);
        else
            GatherRows(s, length, family);
        benchmark::ClobberMemory();
        auto t3 = Clock::now();
        for (int y = 0; y < kRows; y++)
            generic(&s.left[y], &s.right[y]);
        benchmark::ClobberMemory();
        generic_s += std::chrono::duration<double>(Clock::now() - t3).count();
        filler += std::chrono::duration<double>(t1 - t0).count();
        fill += std::chrono::duration<double>(t2 - t1).count();
        gather += std::chrono::duration<double>(t3 - t2).count();
    }
    double pixels = (double)state.iterations() * kRows * length;
    state.counters["Mpix_per_s"] = filler > 0 ? pixels / filler / 1e6 : 0;
    state.counters["speed_vs_fill"] = filler > 0 ? fill / filler : 0;
    state.counters["speed_vs_gather"] = filler > 0 ? gather / filler : 0;
    state.counters["speed_vs_generic"] = filler > 0 ? generic_s / filler : 0;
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
BENCHMARK(BM_PerspFill)->Apply(Args);

} // namespace
