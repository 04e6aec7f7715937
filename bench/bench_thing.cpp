// The per-thing tick over a full pool of 640 physics things (the other
// modules' steps are their empty defaults, so this is the tick's own walk
// and dispatch), beside a walk that reads each record's type and makes one
// indirect call; and a full pool made from a template and removed again.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

int Quiet(const char*, ...) { return 0; }

drevSectorRec gSector;
drevThingRec gTemplate;

drevWorldRec* Setup()
{
    static drevWorldRec* world = nullptr;
    if (world)
        return world;
    static stdPlatformHooks hooks;
    stdCore_InitDefaultHooks(&hooks);
    hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = Quiet;
    stdCore_Startup(&hooks);
    drevMain_Startup(&hooks);
    world = drevWorld_New();
    drevMain_pCurrentWorld = world;
    drevThing_AllocWorldThings(DREVTHING_MAX);
    memset((void*)&gTemplate, 0, sizeof gTemplate);
    drevThing_Reset(&gTemplate);
    gTemplate.type = DREVTHING_DEBRIS;
    gTemplate.moveType = DREVTHING_MOVE_PHYSICS;
    gTemplate.physics.physflags = DREVTHING_PHYS_VEL_IN_WORLD;
    return world;
}

void Fill()
{
    rendVector3 pos{0.0f, 0.0f, 0.0f};
    while (drevThing_Create(&gTemplate, &pos, &rendMatrix_identity34, &gSector, nullptr)) {
    }
}

void BM_drevThing_Tick640(benchmark::State& state)
{
    drevWorldRec* world = Setup();
    Fill();
    for (auto _ : state)
        drevThing_Tick(0.02f, 20);
    benchmark::DoNotOptimize(world->lastThing);
    state.SetItemsProcessed(state.iterations() * DREVTHING_MAX);
    drevThing_RemoveAll(world);
}
BENCHMARK(BM_drevThing_Tick640);

void Nothing(drevThingRec* thing, float secs)
{
    benchmark::DoNotOptimize(thing);
    benchmark::DoNotOptimize(secs);
}

void BM_Baseline_Walk640(benchmark::State& state)
{
    drevWorldRec* world = Setup();
    Fill();
    void (*volatile step)(drevThingRec*, float) = Nothing;
    for (auto _ : state) {
        for (int i = 0; i <= world->lastThing; i++) {
            drevThingRec* t = &world->aThings[i];
            if (t->type != DREVTHING_FREE)
                step(t, 0.02f);
        }
    }
    state.SetItemsProcessed(state.iterations() * DREVTHING_MAX);
    drevThing_RemoveAll(world);
}
BENCHMARK(BM_Baseline_Walk640);

void BM_drevThing_CreateAndRemove640(benchmark::State& state)
{
    drevWorldRec* world = Setup();
    for (auto _ : state) {
        Fill();
        drevThing_RemoveAll(world);
    }
    state.SetItemsProcessed(state.iterations() * DREVTHING_MAX);
}
BENCHMARK(BM_drevThing_CreateAndRemove640);

} // namespace
