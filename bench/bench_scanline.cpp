// Span-buffer engine: a whole flush (edges, row walk, span emission) for 300
// and 1024 overlapping faces on a 640x480 screen, beside a clear of the same
// screen; and the per-face acceptance and edge set-up rate for 1024 small faces.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Raster/rendScanline.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendRasterTables.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// Sum of span lengths over every flush since the benchmark began.
int64_t gSpans = 0;

// Span drawer that writes no pixels; it adds each span's count to gSpans.
void rendBench_DrawSpans(rendSpanFace* sf)
{
    for (const rendSpan* s = sf->spanHead; s; s = s->next)
        gSpans += s->count;
}

// Setup hook for solid unlit faces: it stores 1/z per vertex, colour 1, the library's solid unlit
// edge set-up and the counting span drawer.
void rendBench_Setup(rendSpanFace* sf, rendCel*)
{
    for (unsigned i = 0; i < sf->face->numVertices; i++)
        sf->invZ[i] = 1.0f / sf->face->aVertices[i].z;
    sf->colour = 1;
    sf->setupEdge = rendRasterSpanBuf_EdgeSetupSolidUnlit;
    sf->drawSpans = rendBench_DrawSpans;
}

// Fills the draw list's first n face slots. The faces point into verts, so the scene must outlive
// every flush that reads them.
struct rendBench_Scene {
    rendMaterial material{};
    rendCel cel{};
    std::vector<rendVector3> verts;

    // Quads counter-clockwise on screen, each on its own slightly tilted plane.
    rendBench_Scene(int n, float size)
    {
        // The raster tables, mode caps and z mode are all set before any face is drawn.
        rendRasterTables_Build();
        rendCore_maxGeometryMode = 4;
        rendCore_maxLightingMode = 3;
        rendCore_maxTextureMode = 2;
        rendCore_zMode = RENDCORE_Z_WRITE;
        // Every face is then prepared by rendBench_Setup.
        rendScanline_cellSetups.solidUnlit = rendBench_Setup;
        cel.color = 1;
        material.numCels = 1;
        material.apCels[0] = &cel;
        verts.resize((size_t)n * 4);
        uint32_t state = 2024u;
        // next(range) returns ((state >> 8) % 100000) / 100000 * range, a value in [0, range). For
        // range 100 and a remainder of 25000 it gives 25.
        auto next = [&](float range) {
            state = state * 1103515245u + 12345u;
            return (float)((state >> 8) % 100000u) / 100000.0f * range;
        };
        for (int i = 0; i < n; i++) {
            // x and y leave room for size. With size 160, x stays below 480 and the right edge, at
            // most x + 160, stays inside 640. Width and height each fall between half of size and
            // all of it.
            const float x = next(kW - size), y = next(kH - size), z = 5.0f + next(100.0f);
            const float w = size * (0.5f + next(0.5f)), h = size * (0.5f + next(0.5f));
            rendVector3* v = &verts[(size_t)i * 4];
            // Corners are jittered by a few pixels, and their z differs by up to 1, so each quad
            // lies on its own plane.
            v[0] = {x + next(4.0f), y, z};
            v[1] = {x, y + h, z + 0.5f};
            v[2] = {x + w, y + h - next(4.0f), z + 1.0f};
            v[3] = {x + w - next(4.0f), y + next(3.0f), z + 0.5f};
        }
        for (int i = 0; i < n; i++) {
            rendDrawFace* f = &rendDrawList_aFaces[i];
            *f = rendDrawFace{};
            f->geometryMode = 3;
            f->numVertices = 4;
            f->aVertices = &verts[(size_t)i * 4];
            f->material = &material;
            f->celNum = 0;
            f->topVertex = 0;
            f->bottomVertex = 2;
        }
        // The face count tells the flush how many slots to read.
        rendDrawList_numFaces = n;
    }
};

void BM_ScanlineFlush(benchmark::State& state)
{
    // Face count from the argument (300 or 1024), each up to 160 pixels across.
    rendBench_Scene scene((int)state.range(0), 160.0f);
    gSpans = 0;
    for (auto _ : state) {
        // Scanline state is reset before each flush.
        rendScanline_Reset();
        rendScanline_DrawFaces();
    }
    benchmark::DoNotOptimize(gSpans);
    state.counters["faces"] = (double)state.range(0);
    // Pixels per flush is the total span length over iterations; 3,000,000 over 100 iterations
    // gives 30,000.
    state.counters["pixels/flush"] = (double)gSpans / (double)state.iterations();
}
BENCHMARK(BM_ScanlineFlush)->Arg(300)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Baseline: clearing the 8-bit screen the flush covers.
void BM_ScreenClearBaseline(benchmark::State& state)
{
    std::vector<uint8_t> screen((size_t)kW * kH);
    for (auto _ : state) {
        std::memset(screen.data(), (int)state.iterations() & 255, screen.size());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScreenClearBaseline)->Unit(benchmark::kMicrosecond);

// Face acceptance and edge building only, for 1024 small faces.
void BM_ScanlineFaceSetup(benchmark::State& state)
{
    // Small 12-pixel faces filling every scanline face slot.
    rendBench_Scene scene(RENDSCANLINE_MAX_FACES, 12.0f);
    for (auto _ : state) {
        rendScanline_Reset();
        // Builds only the edges: no row walk and no span emission.
        rendScanline_BuildEdges();
        benchmark::DoNotOptimize(rendScanline_numEdges);
    }
    state.SetItemsProcessed(state.iterations() * RENDSCANLINE_MAX_FACES);
}
BENCHMARK(BM_ScanlineFaceSetup)->Unit(benchmark::kMicrosecond);

} // namespace
