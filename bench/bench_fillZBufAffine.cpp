// The affine z-buffered span fillers beside two baselines in the same run: a
// plain fill of the same rows' colours and depths (memset / uint16 fill), and
// a gather of the same texels through the same light rows without depth. Each
// family (8 and 16 bits x unlit, flat, gouraud), member (W64 and generic) and
// z-buffer (every pixel passes / every pixel fails) reports "vs_fill" and
// "vs_gather" = filler time / baseline time, and the filler's ns per pixel.
#include "Raster/rendFillZBuf.h"
#include "benchSpanFill.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each batch draws kRows spans of kSpan pixels from x = 20 to 620, which fits inside a row kWidth
// pixels wide.
constexpr int kWidth = 640, kRows = 64, kSpan = 600;

struct Target {
    // The colour and depth stores hold two bytes per cell, so one allocation serves both 8- and
    // 16-bit colour.
    std::vector<uint8_t> color, depth, texels, light8Store;
    // The baselines write here so they never touch the depth values the filler compares against.
    std::vector<uint8_t> scratchColor, scratchDepth; // the baselines' own rows
    std::vector<uint16_t> light16;
    tVBuffer colorBuf{}, zBuf{};
    rendCanvas canvas{};
    rendCamera camera{};
    int bpp = 8;

    // Must run before any filler call: it builds the raster tables, wraps the stores as buffers
    // and points the current camera and the z-buffer face state at this Target.
    void Init(int bitsPerPixel)
    {
        benchSupport_StartCore();
        rendRasterTables_Build();
        bpp = bitsPerPixel;
        color.assign((size_t)kWidth * kRows * 2, 0);
        depth.assign((size_t)kWidth * kRows * 2, 0);
        scratchColor = color;
        scratchDepth = depth;
        colorBuf = tVBuffer{};
        // The pitch is in bytes: 640 at 8 bits, 1280 at 16, matching the kWidth-element row stride
        // the baselines use.
        benchSupport_MemoryBuffer(&colorBuf, color.data(), kWidth, kRows, bpp, kWidth * bpp / 8);
        zBuf = tVBuffer{};
        benchSupport_MemoryBuffer(&zBuf, depth.data(), kWidth, kRows, 16, kWidth * 2);
        canvas = rendCanvas{};
        benchSpanFill_DepthCanvas(&canvas, &colorBuf, &zBuf, kWidth, kRows);
        camera.canvas = &canvas;
        // The fillers reach the canvas only through this global, so it is left pointing at this
        // Target.
        rendCamera_pCurrent = &camera;
        texels.resize(64 * 64); // the level benchSpanFill_TextureLevel describes
        for (size_t i = 0; i < texels.size(); i++)
            texels[i] = (uint8_t)(i * 37 + (i >> 6) * 11);
        uint8_t* l8 = benchSupport_LightRows8(light8Store);
        // 64 light rows of 256 entries each, the layout the gouraud index below selects from.
        light16.resize(64 * 256);
        for (int i = 0; i < 64 * 256; i++)
            light16[i] = (uint16_t)(i * 13);
        rendZBufFaceState& fs = rendRasterZBuf_faceState;
        benchSpanFill_TextureLevel(fs, texels.data());
        fs.pLightRow = l8;
        fs.pLightRow16 = light16.data();
    }
};

// Converts whole-pixel coordinates to 16.16 fixed point, e.g. x = 20 becomes 0x140000; invZ passes
// through unchanged.
rendWalkEdge Edge(int x, float w, int u, int v, int light, int y)
{
    rendWalkEdge e{};
    e.x = x << 16;
    e.invZ = w;
    e.u = u << 16;
    e.v = v << 16;
    e.light = light << 16;
    e.y = y;
    return e;
}

enum Light { UNLIT, FLAT, GOURAUD };

struct Family {
    int bpp;
    Light light;
    // Indexed by member: 0 is the generic filler, 4 the W64 one.
    const rendRasterZBuf_SpanFillFn* members;
    const char* name;
};

const Family kFamilies[] = {
    {8, UNLIT, rendFillZBuf_aSpan8AffineUnlit, "8Unlit"},
    {8, FLAT, rendFillZBuf_aSpan8AffineFlat, "8Flat"},
    {8, GOURAUD, rendFillZBuf_aSpan8AffineGouraud, "8Gouraud"},
    {16, UNLIT, rendFillZBuf_aSpan16AffineUnlit, "16Unlit"},
    {16, FLAT, rendFillZBuf_aSpan16AffineFlat, "16Flat"},
    {16, GOURAUD, rendFillZBuf_aSpan16AffineGouraud, "16Gouraud"},
};

// Colour and depth of every row filled with constants.
void FillBaseline(Target& t)
{
    // Rows advance kWidth elements at either width; at 16 bits the last row ends at 63 * 640 + 600
    // = 40920 cells, within the 40960 allocated.
    for (int y = 0; y < kRows; y++) {
        if (t.bpp == 8)
            std::memset(t.scratchColor.data() + (size_t)y * kWidth, 0x5a, kSpan);
        else
            std::fill_n((uint16_t*)t.scratchColor.data() + (size_t)y * kWidth, kSpan, (uint16_t)0x5a5a);
        std::fill_n((uint16_t*)t.scratchDepth.data() + (size_t)y * kWidth, kSpan, (uint16_t)0x1234);
    }
    benchmark::DoNotOptimize(t.scratchColor.data());
    benchmark::DoNotOptimize(t.scratchDepth.data());
}

// The same texels through the same light rows, without depth.
void GatherBaseline(Target& t, Light light)
{
    const rendZBufFaceState& fs = rendRasterZBuf_faceState;
    // Steps per pixel in 16.16: u moves 0x1b000 (1.6875 texels), v 0x9000, light 0x1000.
    const uint32_t du = 0x1b000, dv = 0x9000, dl = 0x1000;
    for (int y = 0; y < kRows; y++) {
        uint32_t u = (uint32_t)y << 16, v = 0, l = 0;
        if (t.bpp == 8) {
            uint8_t* d = t.scratchColor.data() + (size_t)y * kWidth;
            for (int i = 0; i < kSpan; i++, u += du, v += dv, l += dl) {
                uint8_t tx = fs.pTexels[((v >> 10) & fs.vMask) + ((u & fs.uMask) >> 16)];
                // Gouraud takes the light's integer part times 256 as a row offset; after 100
                // pixels l = 0x64000, (l >> 8) & 0x3f00 = 0x600, which is row 6.
                d[i] = light == UNLIT ? tx : light == FLAT ? fs.pLightRow[tx] : fs.pLightRow[((l >> 8) & 0x3f00) + tx];
            }
        } else {
            uint16_t* d = (uint16_t*)t.scratchColor.data() + (size_t)y * kWidth;
            for (int i = 0; i < kSpan; i++, u += du, v += dv, l += dl) {
                uint8_t tx = fs.pTexels[((v >> 10) & fs.vMask) + ((u & fs.uMask) >> 16)];
                d[i] = fs.pLightRow16[(light == GOURAUD ? ((l >> 8) & 0x3f00) : 0) + tx];
            }
        }
    }
    benchmark::DoNotOptimize(t.scratchColor.data());
}

void BM_FillZBufAffine(benchmark::State& state, const Family* fam, int member, bool pass)
{
    // A fresh Target per run, so each registered variant starts from zeroed buffers.
    Target t;
    t.Init(fam->bpp);
    rendRasterZBuf_SpanFillFn fn = fam->members[member];
    // The fail case fills depth with the maximum value and draws every batch at a fixed 0.5.
    if (!pass)
        std::fill_n((uint16_t*)t.depth.data(), t.depth.size() / 2, (uint16_t)0xffff);
    // Every pixel passes: each batch is drawn one depth step nearer than the last.
    int step = 1;
    auto engine = [&] {
        // Before step leaves the 16-bit range the depth buffer is zeroed and step restarts, so the
        // next batch still lies nearer than what is stored.
        if (pass && ++step >= 65000) {
            std::fill_n((uint16_t*)t.depth.data(), t.depth.size() / 2, (uint16_t)0);
            step = 1;
        }
        float w = pass ? (float)step / 1024.0f : 0.5f;
        for (int y = 0; y < kRows; y++) {
            // Both edges share one invZ, so depth is constant along each span while u, v and light
            // vary.
            rendWalkEdge l = Edge(20, w, y, 0, 5, y), r = Edge(20 + kSpan, w, y + 1000, 300, 60, y);
            fn(&l, &r);
        }
        benchmark::DoNotOptimize(t.color.data());
    };
    double engineNs = 0, fillNs = 0, gatherNs = 0;
    // All three timings come from the same clock in the same iteration, so their sums can be
    // divided directly.
    for (auto _ : state) {
        auto t0 = benchClock::now();
        engine();
        auto t1 = benchClock::now();
        FillBaseline(t);
        auto t2 = benchClock::now();
        GatherBaseline(t, fam->light);
        auto t3 = benchClock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        fillNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        gatherNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
    }
    // Values above 1 mean the filler is slower than the baseline.
    state.counters["vs_fill"] = engineNs / fillNs;
    state.counters["vs_gather"] = engineNs / gatherNs;
    // Total filler time divided by iterations and by the 64 * 600 = 38400 pixels of one batch.
    state.counters["ns_per_px"] = engineNs / (double)state.iterations() / (kRows * kSpan);
    state.SetItemsProcessed((int64_t)state.iterations() * kRows * kSpan);
}

// Constructed during static initialisation, it registers 6 families x 2 members x 2 depth cases =
// 24 benchmarks, e.g. BM_FillZBuf_Span8UnlitW64/AllPass.
struct Registrar {
    Registrar()
    {
        for (const Family& f : kFamilies) {
            for (int member : {4, 0}) { // W64, generic
                for (bool pass : {true, false}) {
                    std::string name = std::string("BM_FillZBuf_Span") + f.name + (member ? "W64" : "Generic") +
                                       (pass ? "/AllPass" : "/AllFail");
                    // &f points into the static kFamilies array, so it stays valid for every later
                    // run.
                    benchmark::RegisterBenchmark(name.c_str(), BM_FillZBufAffine, &f, member, pass);
                }
            }
        }
    }
} registrar;

} // namespace
