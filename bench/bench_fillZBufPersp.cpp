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
#include "benchSpanFill.h"

namespace {

constexpr int kRows = benchSpanTargets::kRows;

struct BenchWorld : benchSpanTargets {
    BenchWorld()
    {
        AttachDepth();
        rendZBufFaceState& fs = rendRasterZBuf_faceState;
        benchSpanFill_TextureLevel(fs, texels.data());
        fs.zShift = 6;
        benchSpanFill_PerspSteps(fs, 0.0004f, 0.011f, -0.007f);
        fs.dInvZdXFixed = (int32_t)(fs.dInvZdX * 65536.0f);
    }
    void SetZ(uint16_t value)
    {
        uint16_t* z = DepthRow(0, 0);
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
        uint16_t* z = w.DepthRow(y, 8);
        if (Wide(family)) {
            const uint16_t* row = rendRasterZBuf_faceState.pLightRow16;
            uint16_t* dest = w.Row16(y, 8);
            for (int i = 0; i < length; i++, idx++) {
                dest[i] = row[(gouraud ? (i & 0x3f00) : 0) + tex[*idx]];
                z[i] = (uint16_t)(y + i);
            }
        } else {
            const uint8_t* row = rendRasterZBuf_faceState.pLightRow;
            uint8_t* dest = w.Row8(y, 8);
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
        uint16_t* z = w.DepthRow(y, 8);
        std::fill(z, z + length, (uint16_t)(y * 31));
        if (Wide(family)) {
            uint16_t* dest = w.Row16(y, 8);
            std::fill(dest, dest + length, (uint16_t)(y * 977));
        } else {
            std::memset(w.Row8(y, 8), y, (size_t)length);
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
    rendCamera_pCurrent = w.Camera(Wide(family));
    const Spans s = MakeSpans(length, family);
    const rendRasterZBuf_SpanFillFn fn = Group(family)[member];
    const benchFillerTimes t = benchSpanFill_Time(
        state,
        [&w, pass] {
            w.SetZ(pass ? 0 : 0xffff);
            benchmark::ClobberMemory();
        },
        [&s, fn] {
            for (int y = 0; y < kRows; y++)
                fn(&s.left[y], &s.right[y]);
        },
        [length, family] { FillRows(length, family); }, [&s, length, family] { GatherRows(s, length, family); },
        nullptr);
    benchSpanFill_ReportRatios(state, t, length);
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
