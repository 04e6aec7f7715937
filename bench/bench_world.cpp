// One frame of the world renderer on a generated level of 500 rooms seen
// down a row (128 visible), 640 things and 32 lights, per software path
// (span-buffered world, or every pass z-buffered), at 640x480 and 1024x768,
// 8 and 16 bits. Beside each frame, a clear of the same colour and depth
// bytes; the ratio is frame time / clear time.
#include <benchmark/benchmark.h>

#include <string>

#include "Engine/drevCamera.h"
#include "Engine/drevMain.h"
#include "Engine/drevRender.h"
#include "Win95/stdDisplay.h"
#include "benchSupport.h"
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
    benchSupport_FrameBesideClear(state, target.color, target.zBuffer, h,
                                  [&] { genWorldFrame_Draw(&target, path.flags, 0); });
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
