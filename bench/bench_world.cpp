// One frame of the world renderer on a generated level of 500 rooms seen
// down a row (128 visible), 640 things and 32 lights, per software path
// (span-buffered world, or every pass z-buffered), at 640x480 and 1024x768,
// 8 and 16 bits. Beside each frame, a clear of the same colour and depth
// bytes; the ratio is frame time / clear time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "Engine/drevCamera.h"
#include "Engine/drevMain.h"
#include "Engine/drevRender.h"
#include "Win95/stdDisplay.h"
#include "genLevel.h"
#include "genWorldFrame.h"

namespace {

struct drevBench_World {
    bool ok = false;
    drevBench_World()
    {
        ok = genWorldFrame_StartEngine() && genWorldFrame_OpenLevel(genLevel_WorldBench(), "bench.qxl");
    }
};

drevBench_World& drevBench_TheWorld()
{
    static drevBench_World world;
    return world;
}

const genWorldPath kPaths[] = {
    {"span", DREVRENDER_VERTEX_LIGHT},
    {"zbuf", DREVRENDER_VERTEX_LIGHT | DREVRENDER_NO_SPANBUF},
};

void BM_WorldFrame(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    if (!drevBench_TheWorld().ok) {
        state.SkipWithError("level set-up failed");
        return;
    }
    const genWorldPath& path = kPaths[state.range(0)];
    const int w = (int)state.range(1), h = w == 640 ? 480 : 768, bpp = (int)state.range(2);
    genSceneTarget target;
    if (!genScene_NewTarget(&target, w, h, bpp)) {
        state.SkipWithError("no target");
        return;
    }
    genWorldFrame_Attach(&target);
    genWorldFrame_Place({"row", 0, {0.05f, 1.0f, 1.0f}, {0.0f, -90.0f, 0.0f}});
    const size_t colorBytes = (size_t)target.color->format.pitch * (size_t)h;
    const size_t depthBytes = (size_t)target.zBuffer->format.pitch * (size_t)h;
    double frame = 0.0, clear = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        genWorldFrame_Draw(&target, path.flags, 0);
        const auto t1 = Clock::now();
        memset(target.color->pixels, 0, colorBytes);
        memset(target.zBuffer->pixels, 0, depthBytes);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        frame += std::chrono::duration<double>(t1 - t0).count();
        clear += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = (double)state.iterations();
    state.counters["ms_per_frame"] = frame / n * 1000.0;
    state.counters["ms_clear"] = clear / n * 1000.0;
    state.counters["x_clear"] = clear > 0.0 ? frame / clear : 0.0;
    state.counters["visible"] = drevRender_numVisibleSectors;
    state.counters["lights"] = drevRender_numLights;
    state.counters["things"] = drevRender_numThingsDrawn + drevRender_numSectorThingsDrawn;
    state.SetLabel(std::string(path.name) + " " + std::to_string(w) + "x" + std::to_string(h) + " " +
                   std::to_string(bpp) + "-bit");
    drevCamera_Close();
    genScene_FreeTarget(&target);
}

BENCHMARK(BM_WorldFrame)->ArgsProduct({{0, 1}, {640, 1024}, {8, 16}})->Unit(benchmark::kMillisecond);

} // namespace
