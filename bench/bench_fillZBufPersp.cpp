// Perspective span fillers of the z-buffer path: pixels per second of each
// family (8 and 16 bits, unlit, flat, gouraud), W64 and generic member, over a
// z-buffer every pixel passes (cleared before each pass, untimed) and one every
// pixel fails, on spans of 40 and 320 pixels. Timed in the same run: a uint16
// fill of the same colour and depth entries, and an indexed-gather loop (texel,
// light-row lookup and depth store over precomputed indices). Ratios are
// filler time / baseline time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Raster/rendFillZBuf.h"
#include "Raster/rendRasterZBuf.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendRasterTables.h"
#include "Win95/stdDisplay.h"
#include "benchSupport.h"

namespace {

constexpr int kRows = 64;
constexpr int kWidth = 400;

struct BenchWorld : benchTextureAndLight {
    std::vector<uint8_t> pixels8, pixels16, zpixels;
    tVBuffer buffer8{}, buffer16{}, zbuffer{};
    rendCanvas canvas8{}, canvas16{};
    rendCamera camera8{}, camera16{};

    BenchWorld()
    {
        rendRasterTables_Build();
        pixels8.assign((size_t)kWidth * kRows, 0);
        pixels16.assign((size_t)kWidth * 2 * kRows, 0);
        zpixels.assign((size_t)kWidth * 2 * kRows, 0);
        Init(&buffer8, pixels8.data(), 8, kWidth);
        Init(&buffer16, pixels16.data(), 16, kWidth * 2);
        Init(&zbuffer, zpixels.data(), 16, kWidth * 2);
        for (rendCanvas* c : {&canvas8, &canvas16}) {
            c->zBuffer = &zbuffer;
            c->zShift = 6;
            c->clipX1 = kWidth - 1;
            c->clipY1 = kRows - 1;
        }
        canvas8.colorBuffer = &buffer8;
        canvas16.colorBuffer = &buffer16;
        camera8.canvas = &canvas8;
        camera16.canvas = &canvas16;
        rendZBufFaceState& fs = rendRasterZBuf_faceState;
        fs.pTexels = texels.data();
        fs.texPitch = 64;
        fs.texShift = 6;
        fs.uMask = 63u << 16;
        fs.vMask = 63u << 6;
        fs.mipLevel = 0;
        fs.uBias = 0x8000;
        fs.vBias = 0x8000;
        fs.zShift = 6;
        fs.dInvZdX = 0.0004f;
        fs.dUOverZdX = 0.011f;
        fs.dVOverZdX = -0.007f;
        fs.dInvZdX16 = 16.0f * fs.dInvZdX;
        fs.dUOverZdX16 = 16.0f * fs.dUOverZdX;
        fs.dVOverZdX16 = 16.0f * fs.dVOverZdX;
        fs.dInvZdXFixed = (int32_t)(fs.dInvZdX * 65536.0f);
    }
    static void Init(tVBuffer* b, uint8_t* pixels, int bpp, int pitch)
    {
        benchSupport_MemoryBuffer(b, pixels, kWidth, kRows, bpp, pitch);
    }
    void SetZ(uint16_t value)
    {
        uint16_t* z = (uint16_t*)zpixels.data();
        std::fill(z, z + (size_t)kWidth * kRows, value);
    }
};

BenchWorld& World()
{
    static BenchWorld world;
    return world;
}

enum Family { UNLIT8, FLAT8, GOURAUD8, UNLIT16, FLAT16, GOURAUD16 };

const rendRasterZBuf_SpanFillFn* Group(Family f)
{
    switch (f) {
    case UNLIT8: return rendFillZBuf_aSpan8PerspUnlit;
    case FLAT8: return rendFillZBuf_aSpan8PerspFlat;
    case GOURAUD8: return rendFillZBuf_aSpan8PerspGouraud;
    case UNLIT16: return rendFillZBuf_aSpan16PerspUnlit;
    case FLAT16: return rendFillZBuf_aSpan16PerspFlat;
    default: return rendFillZBuf_aSpan16PerspGouraud;
    }
}

struct Spans {
    std::vector<rendWalkEdge> left, right;
    std::vector<uint32_t> indices; // texel index of every pixel of every row
};

Spans MakeSpans(int length, Family family)
{
    BenchWorld& w = World();
    const bool flat = family == FLAT8 || family == FLAT16;
    rendRasterZBuf_faceState.pLightRow = flat ? w.light8 + 256 * 40 : w.light8;
    rendRasterZBuf_faceState.pLightRow16 = w.light16.data() + (flat ? 256 * 40 : family == UNLIT16 ? 256 * 63 : 0);
    const rendZBufFaceState& fs = rendRasterZBuf_faceState;
    Spans s;
    for (int y = 0; y < kRows; y++) {
        rendWalkEdge l{}, r{};
        l.x = (7 << 16) + 0x3000 + y * 0x100;
        r.x = l.x + (length << 16);
        l.invZ = 0.3f + 0.001f * (float)y;
        l.uOverZ = 3.0f * l.invZ;
        l.vOverZ = (float)y * l.invZ;
        l.light = 50 << 16;
        r.light = 10 << 16;
        l.y = r.y = y;
        s.left.push_back(l);
        s.right.push_back(r);
        // The texel addresses of the row, from the exact perspective position.
        for (int i = 0; i < length; i++) {
            const float d = (float)i + 1.0f;
            const float iz = l.invZ + d * fs.dInvZdX;
            const uint32_t u = (uint32_t)(int32_t)((l.uOverZ + d * fs.dUOverZdX) / iz * 65536.0f) + 0x8000u;
            const uint32_t v = (uint32_t)(int32_t)((l.vOverZ + d * fs.dVOverZdX) / iz * 65536.0f) + 0x8000u;
            s.indices.push_back(((v >> 10) & fs.vMask) + ((u & fs.uMask) >> 16));
        }
    }
    return s;
}

bool Wide(Family f) { return f >= UNLIT16; }

// The gather ceiling: texel, light and depth store per pixel, addresses precomputed.
void GatherRows(const Spans& s, int length, Family family)
{
    BenchWorld& w = World();
    const uint8_t* tex = w.texels.data();
    const uint32_t* idx = s.indices.data();
    const bool gouraud = family == GOURAUD8 || family == GOURAUD16;
    for (int y = 0; y < kRows; y++) {
        uint16_t* z = (uint16_t*)w.zpixels.data() + (size_t)y * kWidth + 8;
        if (Wide(family)) {
            const uint16_t* row = rendRasterZBuf_faceState.pLightRow16;
            uint16_t* dest = (uint16_t*)w.pixels16.data() + (size_t)y * kWidth + 8;
            for (int i = 0; i < length; i++, idx++) {
                dest[i] = row[(gouraud ? (i & 0x3f00) : 0) + tex[*idx]];
                z[i] = (uint16_t)(y + i);
            }
        } else {
            const uint8_t* row = rendRasterZBuf_faceState.pLightRow;
            uint8_t* dest = w.pixels8.data() + (size_t)y * kWidth + 8;
            for (int i = 0; i < length; i++, idx++) {
                const uint8_t t = tex[*idx];
                dest[i] = family == UNLIT8 ? t : row[(gouraud ? (i & 0x3f00) : 0) + t];
                z[i] = (uint16_t)(y + i);
            }
        }
    }
}

// The same colour and depth entries written with a plain uint16 fill.
void FillRows(int length, Family family)
{
    BenchWorld& w = World();
    for (int y = 0; y < kRows; y++) {
        uint16_t* z = (uint16_t*)w.zpixels.data() + (size_t)y * kWidth + 8;
        std::fill(z, z + length, (uint16_t)(y * 31));
        if (Wide(family)) {
            uint16_t* dest = (uint16_t*)w.pixels16.data() + (size_t)y * kWidth + 8;
            std::fill(dest, dest + length, (uint16_t)(y * 977));
        } else {
            std::memset(w.pixels8.data() + (size_t)y * kWidth + 8, y, (size_t)length);
        }
    }
}

// args: family, member (0 generic, 4 W64), length, pass (1 every pixel passes, 0 every pixel fails)
void BM_PerspZFill(benchmark::State& state)
{
    const Family family = (Family)state.range(0);
    const int member = (int)state.range(1);
    const int length = (int)state.range(2);
    const bool pass = state.range(3) != 0;
    BenchWorld& w = World();
    rendCamera_pCurrent = Wide(family) ? &w.camera16 : &w.camera8;
    Spans s = MakeSpans(length, family);
    const rendRasterZBuf_SpanFillFn fn = Group(family)[member];
    double filler = 0, fill = 0, gather = 0;
    for (auto _ : state) {
        w.SetZ(pass ? 0 : 0xffff);
        benchmark::ClobberMemory();
        auto t0 = benchClock::now();
        for (int y = 0; y < kRows; y++)
            fn(&s.left[y], &s.right[y]);
        benchmark::ClobberMemory();
        auto t1 = benchClock::now();
        FillRows(length, family);
        benchmark::ClobberMemory();
        auto t2 = benchClock::now();
        GatherRows(s, length, family);
        benchmark::ClobberMemory();
        auto t3 = benchClock::now();
        filler += benchSupport_Seconds(t0, t1);
        fill += benchSupport_Seconds(t1, t2);
        gather += benchSupport_Seconds(t2, t3);
    }
    const double pixels = (double)state.iterations() * kRows * length;
    state.counters["Mpix_per_s"] = filler > 0 ? pixels / filler / 1e6 : 0;
    state.counters["vs_fill"] = fill > 0 ? filler / fill : 0;
    state.counters["vs_gather"] = gather > 0 ? filler / gather : 0;
    state.SetItemsProcessed((int64_t)pixels);
    rendCamera_pCurrent = nullptr;
}

void Args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"family", "member", "length", "pass"});
    for (int family : {UNLIT8, FLAT8, GOURAUD8, UNLIT16, FLAT16, GOURAUD16})
        for (int member : {4, 0})
            for (int length : {40, 320})
                for (int pass : {1, 0})
                    b->Args({family, member, length, pass});
}
BENCHMARK(BM_PerspZFill)->Apply(Args);

} // namespace
