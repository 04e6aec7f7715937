// rendModel_Draw of 100 three-node models into the draw list per frame,
// beside a baseline that copies the same number of screen-vertex bytes; the
// faces are counted, never rasterised (the flush runs in a draw-nothing mode).
#include "General/stdCore.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendModelDraw.h"
#include "Render/rendThing.h"
#include "Win95/stdDisplay.h"
#include "genRender.h"
#include "genText.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

const int kModels = 100;

// Load hook that answers every material name with one static material of one cel, so drawing needs
// no material files.
rendMaterial* BenchMaterial(const char*, int, int)
{
    static rendMaterial material;
    material.numCels = 1;
    return &material;
}

// Built once through TheScene. ok stays false if the model, buffer, canvas or camera cannot be
// made, and both benchmarks then skip.
struct Scene {
    rendModel* model = nullptr;
    std::vector<rendThing> things;
    std::vector<rendMatrix34> worlds;
    bool ok = false;

    Scene()
    {
        // Static so the hooks handed to startup outlive the constructor.
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        genText_MemInstall(&hs);
        stdCore_Startup(&hs);
        rendCore_Startup(&hs);
        rendCore_Open(0);
        rendCore_SetZMode(RENDCORE_Z_WRITE); // the flush counts faces and draws none
        // The hook is set before the model load, so the model's material comes through it.
        rendMaterial_SetLoadHook(BenchMaterial);
        genText_MemPut("bench.3do", genModel_Text(genModel_ThreeNode("bench.mat")));
        model = rendModel_Load("bench.3do");
        if (!model)
            return;
        stdVBufferFormat format = {};
        format.width = 640;
        format.height = 480;
        format.colorFormat = stdColor_cfIndexed8;
        // A 640x480 indexed 8-bit buffer behind the canvas the camera draws to.
        tVBuffer* buffer = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
        rendCanvas* canvas = rendCanvas_New(0, buffer, nullptr, 0, 0, 0, 0, 6);
        rendCamera* camera = rendCamera_New(90.0f, 0, 1.0f, 1000.0f, 1.0f);
        if (!buffer || !canvas || !camera)
            return;
        rendCamera_SetCanvas(camera, canvas);
        rendCamera_SetCurrent(camera);
        rendCamera_SetEyeMatrix(&rendMatrix_identity34);
        // All 100 things share the one model; only their world matrices differ.
        things.resize(kModels);
        worlds.resize(kModels);
        for (int i = 0; i < kModels; i++) {
            rendThing_Init(&things[i], nullptr);
            rendThing_SetModel(&things[i], model);
            rendVector3 angles = {(float)(i * 7), (float)(i * 13), 0.0f};
            // The models form a 10 by 10 grid: x from -4.5 to 4.5, y from 12 to 21, and z of -1, 0
            // or 1. For example, i = 37 gives (2.5, 15, 0).
            rendVector3 pos = {(float)(i % 10) - 4.5f, 12.0f + (float)(i / 10), (float)(i % 3) - 1.0f};
            rendMatrix_BuildRotateTranslate(&worlds[i], &angles, &pos);
        }
        ok = true;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_ModelDraw(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("scene set-up failed");
        return;
    }
    int64_t faces = 0;
    for (auto _ : state) {
        // Each iteration is a fresh frame: the list is emptied and the frame number advanced
        // before any drawing.
        rendDrawList_Reset();
        rendCore_frameNumber++;
        for (int i = 0; i < kModels; i++)
            rendModel_Draw(&s.things[i], &s.worlds[i]);
        faces += rendDrawList_numFaces;
        benchmark::DoNotOptimize(rendDrawList_numFaces);
    }
    state.SetItemsProcessed(faces);
    // faces/frame is the mean number of committed faces per iteration.
    state.counters["faces/frame"] = benchmark::Counter((double)faces / (double)state.iterations());
}
BENCHMARK(BM_ModelDraw)->Name("rendModel_Draw_100_models");

// Baseline: copying the screen-vertex bytes that one frame of drawing commits.
void BM_CopyVertices(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("scene set-up failed");
        return;
    }
    // One untimed frame is drawn only to learn how many vertex bytes and faces a frame commits.
    rendDrawList_Reset();
    rendCore_frameNumber++;
    for (int i = 0; i < kModels; i++)
        rendModel_Draw(&s.things[i], &s.worlds[i]);
    size_t bytes = sizeof(rendVector3) * (size_t)rendDrawList_numVertices;
    int faces = rendDrawList_numFaces;
    // The spare byte keeps the buffer non-empty when the frame commits no vertices.
    std::vector<uint8_t> dest(bytes + 1);
    for (auto _ : state) {
        memcpy(dest.data(), rendDrawList_aVertexPool, bytes);
        benchmark::DoNotOptimize(dest.data());
    }
    // Counts a frame's faces per copy, so the items rate lines up with the drawing benchmark's.
    state.SetItemsProcessed((int64_t)state.iterations() * faces);
}
BENCHMARK(BM_CopyVertices)->Name("memcpy_same_vertex_bytes");

} // namespace
