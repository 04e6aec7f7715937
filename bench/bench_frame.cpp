// One whole 640x480 frame of the generated scene (two textured rooms, a keyed
// grating, models, a sprite, a held model) per software path and depth: the
// game's combination (world span-buffered, things z-buffered, held model
// direct) and each path alone. Beside each frame, a clear of the same colour
// and depth bytes; the ratio is frame time / clear time.
#include <benchmark/benchmark.h>

#include "General/stdCore.h"
#include "Render/rendCore.h"
#include "Win95/stdDisplay.h"
#include "benchSupport.h"
#include "genScene.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

struct rendBench_FrameScene {
    genScene scene;
    genSceneTarget targets[2]; // 8 and 16 bits
    bool ok = false;

    rendBench_FrameScene()
    {
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        rendCore_Startup(&hs);
        rendCore_Open(0);
        ok = genScene_Load(&scene) && genScene_NewTarget(&targets[0], kW, kH, 8) &&
             genScene_NewTarget(&targets[1], kW, kH, 16);
    }
};

rendBench_FrameScene& rendBench_TheScene()
{
    static rendBench_FrameScene scene;
    return scene;
}

const char* const kPathNames[] = {"combined", "spanbuf", "zbuf", "direct"};

void BM_Frame(benchmark::State& state)
{
    rendBench_FrameScene& s = rendBench_TheScene();
    if (!s.ok) {
        state.SkipWithError("scene set-up failed");
        return;
    }
    const int path = (int)state.range(0);
    const int bpp = (int)state.range(1);
    genSceneTarget& t = s.targets[bpp == 8 ? 0 : 1];
    const genSceneView& view = genScene_Views()[0];
    benchSupport_FrameBesideClear(state, t.color, t.zBuffer, kH,
                                  [&] { genScene_RenderFrame(&s.scene, &t, view, path); });
    state.SetLabel(std::string(kPathNames[path]) + " " + std::to_string(bpp) + "-bit");
}

BENCHMARK(BM_Frame)
    ->ArgsProduct({{GENSCENE_PATH_COMBINED, GENSCENE_PATH_SPANBUF, GENSCENE_PATH_ZBUF, GENSCENE_PATH_DIRECT}, {8, 16}})
    ->Unit(benchmark::kMillisecond);

} // namespace
