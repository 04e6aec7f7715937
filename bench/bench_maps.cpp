// Both maps of a generated 1000-sector level (40 x 25 rooms in rows joined
// at their first rooms, corners shared, every sector seen) on a 640x480
// canvas, the player in the middle row's first room: ms per frame of the
// overlay map and the 3-D map view, each beside drawing the same lines with
// rendPrim2D_DrawLine alone.
#include "Engine/drevCamera.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevMapView.h"
#include "Gameplay/drevOverlayMap.h"
#include "General/stdCore.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendCore.h"
#include "Render/rendMatrix.h"
#include "Render/rendPrim2D.h"
#include "Win95/stdDisplay.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genMapLevel.h"
#include "genText.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Swallows every printf-style message from the engine hooks and returns 0, so that setup logging
// does not reach the benchmark output.
int Quiet(const char*, ...) { return 0; }

// One drawLine call as the map code made it, with its arguments in call order.
struct Line {
    int x0, y0, x1, y1;
    uint32_t color, pattern;
};
// Filled by RecordLine while Setup draws each map once; Setup swaps it into the scene after each
// pass, which leaves it empty for the next pass.
std::vector<Line> gLines;

// Has the signature of rendPrim2D_DrawLine so it can stand in drevMap_draw.drawLine. It records
// the call and still draws it, so the recorded pass produces the same canvas output as a timed
// pass.
int RecordLine(rendCanvas* canvas, int x0, int y0, int x1, int y1, uint32_t color, uint32_t pattern)
{
    gLines.push_back({x0, y0, x1, y1, color, pattern});
    return rendPrim2D_DrawLine(canvas, x0, y0, x1, y1, color, pattern);
}

// Each array has five entries, matching the count of 5 that both map configs pass beside them.
const float kLimits[5] = {0.2f, 0.4f, 0.8f, 1.0f, 2.0f};
const uint32_t kColors[5] = {10, 11, 12, 13, 14};

// Built once and shared by all four benchmarks. overlayLines and viewLines hold the lines that one
// pass of each map drew, and the SameLinesOnly benchmarks replay them.
struct Scene {
    rendCanvas* canvas = nullptr;
    rendCamera* camera = nullptr;
    rendMatrix34 placement = rendMatrix_identity34;
    drevCameraRec viewCamera{};
    std::vector<Line> overlayLines, viewLines;
};

// Only the first call builds the scene; every later call returns the same pointer, and the scene
// is never freed. The line recording at the end has to come after both maps are opened and the
// camera is current.
Scene* Setup()
{
    static Scene* scene = nullptr;
    if (scene)
        return scene;
    scene = new Scene;
    static stdPlatformHooks hooks;
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = Quiet;
    stdCore_Startup(&hooks);
    drevMain_Startup(&hooks);
    rendCore_Startup(&hooks);
    // A 40 by 25 comb gives 40 * 25 = 1000 sectors. Its level text is stored in memory under the
    // name that drevMain_OpenLevel then loads.
    genLevel_MemPut("maps.qxl", genLevel_Text(genMapLevel_Comb(40, 25)));
    drevMain_OpenLevel("maps.qxl");
    drevWorldRec* world = drevMain_pCurrentWorld;
    for (int i = 0; i < world->numSectors; i++)
        world->aSectors[i].flags |= DREVSECTOR_SEEN;
    drevThing_AllocWorldThings(16);
    drevThingRec* focus = drevThing_AllocIndex(DREVTHING_PLAYER);
    focus->moveSize = 0.2f;
    focus->position = {1.0f, 25.0f, 0.5f};
    focus->orient = rendMatrix_identity34;
    // Sector 12 * 40 = 480 is the first room of row 12, the middle of rows 0 to 24.
    drevThing_LinkToSector(focus, &world->aSectors[12 * 40], 1, 1);
    world->viewThing = world->controlThing = focus;
    // The map code reads the current camera through drevCamera_pCurrent, so it is pointed at the
    // scene's record, which stays alive for the whole run.
    drevCamera_pCurrent = &scene->viewCamera;

    stdVBufferFormat format = {};
    format.width = 640;
    format.height = 480;
    format.colorFormat = stdColor_cfIndexed8;
    // The canvas is drawn onto a 640x480 8-bit indexed buffer.
    scene->canvas = rendCanvas_New(0, stdDisplay_VBufferNew(&format, 0, 0, nullptr), nullptr, 0, 0, 0, 0, 6);
    scene->camera = rendCamera_New(90.0f, 0, 1.0f, 1000.0f, 1.0f);
    rendCamera_SetCanvas(scene->camera, scene->canvas);
    rendCamera_SetCurrent(scene->camera);
    rendMatrix34 eye;
    const rendVector3 angles = {-90.0f, 0.0f, 0.0f}, pos = {20.0f, 25.0f, 45.0f};
    rendMatrix_BuildRotateTranslate(&eye, &angles, &pos);
    // The camera's view matrix is the inverse of the eye placement, which is built from the angles
    // and position above.
    rendMatrix_InvertOrtho(&scene->camera->viewMatrix, &eye);

    drevOverlayMapConfig overlay = {5, kLimits, kColors, 1, 2, 3, 4, 5, 6, 7, 0, {20, 21, 22, 23, 24}};
    drevOverlayMap_Open(&overlay);
    drevOverlayMap_Toggle();
    drevOverlayMap_scale = 10.0f;
    drevMapViewConfig view = {5, kLimits, kColors, 1, 3, 5, 6, 7, {20, 21, 22, 23, 24}};
    drevMapView_Startup(&view);

    // The hooks are saved, drawLine is replaced for exactly one pass of each map, and the hooks
    // are then restored. Because of this, the timed benchmarks draw through the original hooks and
    // never append to gLines.
    const drevMapDrawHooks saved = drevMap_draw;
    drevMap_draw.drawLine = RecordLine;
    drevOverlayMap_Draw(scene->canvas);
    scene->overlayLines.swap(gLines);
    drevMapView_Draw(scene->camera, &scene->placement);
    scene->viewLines.swap(gLines);
    drevMap_draw = saved;
    return scene;
}

// Replays the recorded lines with the primitive alone. DoNotOptimize keeps each call's result
// alive.
void DrawLines(rendCanvas* canvas, const std::vector<Line>& lines)
{
    for (const Line& l : lines)
        benchmark::DoNotOptimize(rendPrim2D_DrawLine(canvas, l.x0, l.y0, l.x1, l.y1, l.color, l.pattern));
}

void BM_drevOverlayMap_Draw1000Sectors(benchmark::State& state)
{
    Scene* scene = Setup();
    for (auto _ : state)
        drevOverlayMap_Draw(scene->canvas);
    // The count comes from the recording pass in Setup, not from the timed loop.
    state.counters["lines"] = (double)scene->overlayLines.size();
}
BENCHMARK(BM_drevOverlayMap_Draw1000Sectors)->Unit(benchmark::kMillisecond);

void BM_drevOverlayMap_SameLinesOnly(benchmark::State& state)
{
    Scene* scene = Setup();
    for (auto _ : state)
        DrawLines(scene->canvas, scene->overlayLines);
}
BENCHMARK(BM_drevOverlayMap_SameLinesOnly)->Unit(benchmark::kMillisecond);

void BM_drevMapView_Draw1000Sectors(benchmark::State& state)
{
    Scene* scene = Setup();
    for (auto _ : state)
        drevMapView_Draw(scene->camera, &scene->placement);
    state.counters["lines"] = (double)scene->viewLines.size();
}
BENCHMARK(BM_drevMapView_Draw1000Sectors)->Unit(benchmark::kMillisecond);

void BM_drevMapView_SameLinesOnly(benchmark::State& state)
{
    Scene* scene = Setup();
    for (auto _ : state)
        DrawLines(scene->canvas, scene->viewLines);
}
BENCHMARK(BM_drevMapView_SameLinesOnly)->Unit(benchmark::kMillisecond);

} // namespace
