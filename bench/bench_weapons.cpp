// A weapon frame: one ray of range 200 with element size 0.5 laying its 400
// trail things (of the 640 slots), beside making the same 400 things with
// drevThing_Create alone; and the thing tick of 64 projectiles in flight
// along a corridor of 101 generated rooms.
#include "Engine/drevMain.h"
#include "Gameplay/drevWeapon.h"
#include "General/stdCore.h"
#include "Render/rendMatrix.h"
#include "World/drevSector.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genLevel.h"
#include "genText.h"
#include "genWeapons.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Every print slot points here, so the engine's messages stay out of the benchmark output; it
// prints nothing and returns 0.
int Quiet(const char*, ...) { return 0; }

constexpr int kRooms = 101;
constexpr int kProjectiles = 64;

drevWorldRec* OpenRange()
{
    // The hooks are static because the core keeps using them after start-up; bStarted makes the
    // whole start-up run once per process, though each benchmark calls OpenRange.
    static stdPlatformHooks hooks;
    static bool bStarted = false;
    if (!bStarted) {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = Quiet;
        stdCore_Startup(&hooks);
        drevMain_Startup(&hooks);
        genLevel_MemPut("range.qxl", genLevel_Text(genWeapons_Range(kRooms)));
        bStarted = true;
    }
    // The generated level is opened afresh on each call and given DREVTHING_MAX thing slots; on
    // failure the caller gets nullptr and skips the benchmark.
    if (!drevMain_OpenLevel("range.qxl") || !drevThing_AllocWorldThings(DREVTHING_MAX))
        return nullptr;
    return drevMain_pCurrentWorld;
}

// Orientation looking down +x with its position at the origin; the real position is passed to
// drevThing_Create separately.
rendMatrix34 AlongX()
{
    rendMatrix34 m;
    rendVector3 look = {1.0f, 0.0f, 0.0f};
    rendMatrix_BuildFromLook(&m, &look);
    m.pos = {0.0f, 0.0f, 0.0f};
    return m;
}

// Removes every slot that is not free, up to world->numThings, so the next iteration starts from
// an empty pool.
void RemoveAll(drevWorldRec* world)
{
    for (int i = 0; i < world->numThings; i++)
        if (world->aThings[i].type != DREVTHING_FREE)
            drevThing_Remove(&world->aThings[i]);
}

void BM_RayFrame(benchmark::State& state)
{
    drevWorldRec* world = OpenRange();
    if (!world) {
        state.SkipWithError("level");
        return;
    }
    // The template is edited in place: range 200 with element size 0.5 gives 200 / 0.5 = 400 trail
    // elements.
    drevThingRec* templ = drevTemplate_LoadByName("+ray");
    templ->weapon.range = 200.0f;
    templ->weapon.elementSize = 0.5f;
    templ->weapon.typeFlags &= ~DREVWEAPON_DECAYS;
    rendMatrix34 orient = AlongX();
    rendVector3 at = {0.1f, 1.0f, 1.0f};
    size_t trail = 0;
    // Only the create and the single 20 ms weapon tick are timed; counting and removal run paused.
    for (auto _ : state) {
        drevThingRec* ray = drevThing_Create(templ, &at, &orient, &world->aSectors[0], nullptr);
        drevWeapon_Tick(ray, 0.02f);
        state.PauseTiming();
        trail = 0;
        // Ghost things are counted as the trail; the counter reports the last iteration's count.
        for (int i = 0; i < world->numThings; i++)
            if (world->aThings[i].type == DREVTHING_GHOST)
                trail++;
        RemoveAll(world);
        state.ResumeTiming();
    }
    state.counters["trail things"] = (double)trail;
    drevMain_CloseLevel();
}
BENCHMARK(BM_RayFrame)->Unit(benchmark::kMicrosecond);

void BM_CreateAlone(benchmark::State& state)
{
    drevWorldRec* world = OpenRange();
    if (!world) {
        state.SkipWithError("level");
        return;
    }
    drevThingRec* templ = drevTemplate_LoadByName("+trail");
    rendMatrix34 orient = AlongX();
    for (auto _ : state) {
        // x runs from 0.6 to 199.6 in steps of 0.5, and each thing goes into room x / 2: x = 3.1
        // falls in sector 1.
        for (int i = 1; i < 400; i++) {
            float x = 0.1f + 0.5f * (float)i;
            rendVector3 at = {x, 1.0f, 1.0f};
            drevThing_Create(templ, &at, &orient, &world->aSectors[(int)(x / 2.0f)], nullptr);
        }
        state.PauseTiming();
        RemoveAll(world);
        state.ResumeTiming();
    }
    drevMain_CloseLevel();
}
BENCHMARK(BM_CreateAlone)->Unit(benchmark::kMicrosecond);

// 64 projectiles flying down the corridor (no gravity), each frame one thing
// tick of 20 ms: physics, the collision move and the weapon tick.
void BM_ProjectileTicks(benchmark::State& state)
{
    drevWorldRec* world = OpenRange();
    if (!world) {
        state.SkipWithError("level");
        return;
    }
    drevThingRec* templ = drevTemplate_LoadByName("+sticky");
    // The type flags are replaced outright, not added to.
    templ->weapon.typeFlags = DREVWEAPON_DECAYS | DREVWEAPON_NOISY;
    templ->weapon.rate = 1.0f;
    templ->collideType = 1;
    templ->collideSize = templ->moveSize = 0.05f;
    rendMatrix34 orient = AlongX();
    // Clears the pool and launches the shots again, so each sampled second starts from the same
    // state.
    auto launch = [&] {
        RemoveAll(world);
        for (int i = 0; i < kProjectiles; i++) {
            // 3 and 101 share no factor, so the 64 shots land in 64 different rooms: i = 40 gives
            // 120 % 101 = 19, so x = 38.2.
            int room = (i * 3) % kRooms;
            rendVector3 at = {2.0f * (float)room + 0.2f, 0.3f + 0.02f * (float)i, 0.3f + 0.02f * (float)(i % 50)};
            drevThingRec* shot = drevThing_Create(templ, &at, &orient, &world->aSectors[room], nullptr);
            // A shot that could not be created is left out; it is not counted.
            if (!shot)
                continue;
            shot->physics.physflags = 0;
            // At 4 units a second, one sampled second moves a shot 4 units, which is two rooms.
            shot->physics.vel = {4.0f, 0.0f, 0.0f};
            shot->physics.maxvel = 10.0f;
        }
    };
    launch();
    int frames = 0;
    double flying = 0.0, moved = 0.0;
    for (auto _ : state) {
        drevThing_Tick(0.02f, 20);
        // 50 frames of 0.02 s make one simulated second; the sampling and relaunch run with timing
        // paused.
        if (++frames % 50 == 0) {
            state.PauseTiming();
            for (int i = 0; i < world->numThings; i++) {
                const drevThingRec& t = world->aThings[i];
                // Only weapons not yet flagged removed count as still flying.
                if (t.type == DREVTHING_WEAPON && !(t.flags & DREVTHING_REMOVED)) {
                    flying += 1.0;
                    moved += t.position.x;
                }
            }
            launch();
            state.ResumeTiming();
        }
    }
    // Both counters are averages over the frames / 50 sampled seconds, and the mean x is guarded
    // against no shot flying.
    if (frames >= 50) {
        state.counters["flying after 1 s"] = flying / (double)(frames / 50);
        state.counters["mean x after 1 s"] = flying > 0.0 ? moved / flying : 0.0;
    }
    drevMain_CloseLevel();
}
BENCHMARK(BM_ProjectileTicks)->Unit(benchmark::kMicrosecond);

} // namespace
