// 640 physics things (falling, bouncing, sliding, knocking into each other)
// in a generated level of 200 rooms for 10 s of 20 ms engine ticks, through
// the real thing tick: microseconds per tick and per collision move. In the
// same run the same moves are swept against every surface and every thing of
// the world by brute force (no sectors, no adjoins, no pre-tests), the cost a
// search without the sector walk would pay.
#include "Engine/drevCollide.h"
#include "Engine/drevIntersect.h"
#include "Engine/drevMain.h"
#include "Engine/drevPhysics.h"
#include "General/stdCore.h"
#include "Platform/platRandom.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "benchSupport.h"
#include "genLevel.h"
#include "genText.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

int Quiet(const char*, ...) { return 0; }

// A 20 by 10 grid gives 200 rooms. The thing count is the engine's thing limit.
constexpr int kCols = 20, kRows = 10, kThings = DREVTHING_MAX;
// 500 ticks * 20 ms = 10 s.
constexpr int kTicks = 500; // 10 s of 20 ms ticks
constexpr float kTickSecs = 0.02f;

// Scales platRandom_Rand by 1/32767.
float Rand01() { return (float)platRandom_Rand() / 32767.0f; }

// Engine startup and the level text happen on the first call only. Every call reopens the level
// and allocates the thing slots, so each benchmark iteration starts fresh, and the function
// returns null if either step fails.
drevWorldRec* OpenGrid()
{
    static stdPlatformHooks hooks;
    static bool bStarted = false;
    if (!bStarted) {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = Quiet;
        stdCore_Startup(&hooks);
        drevMain_Startup(&hooks);
        genLevel_MemPut("grid.qxl", genLevel_Text(genLevel_Grid(kCols, kRows)));
        bStarted = true;
    }
    if (!drevMain_OpenLevel("grid.qxl") || !drevThing_AllocWorldThings(kThings))
        return nullptr;
    return drevMain_pCurrentWorld;
}

// The fixed seed gives the same layout in every iteration. Thing i goes to sector i % numSectors,
// so with 200 sectors, thing 205 lands in sector 5. If allocation fails, the function stops early
// and fewer things take part.
void Populate(drevWorldRec* world)
{
    platRandom_Seed(640);
    for (int i = 0; i < kThings; i++) {
        int s = i % world->numSectors;
        drevSectorRec* sector = &world->aSectors[s];
        drevThingRec* t = drevThing_AllocIndex(DREVTHING_DEBRIS);
        if (!t)
            return;
        t->moveType = DREVTHING_MOVE_PHYSICS;
        t->collideType = 1;
        t->collideSize = t->moveSize = 0.15f;
        // Each thing starts 0.3 + 1.4 * Rand01 from the sector's box minimum in x and y, and 0.5 +
        // 2 * Rand01 up.
        t->position = {sector->boundBoxMin.x + 0.3f + 1.4f * Rand01(), sector->boundBoxMin.y + 0.3f + 1.4f * Rand01(),
                       0.5f + 2.0f * Rand01()};
        drevThingPhysics& ph = t->physics;
        // Odd-numbered things bounce and even ones do not.
        ph.physflags = DREVPHYS_GRAVITY | DREVPHYS_FLOOR_AFTER_MOVE | ((i & 1) ? (uint32_t)DREVPHYS_BOUNCY : 0u);
        ph.mass = 1.0f;
        ph.surfdrag = 0.5f;
        ph.airdrag = 0.05f;
        ph.buoyancy = 1.0f;
        ph.height = 0.16f;
        ph.vel = {6.0f * (Rand01() - 0.5f), 6.0f * (Rand01() - 0.5f), 2.0f * Rand01()};
        drevThing_LinkToSector(t, sector, 1, 1);
    }
}

// The brute-force sweep of one move: every surface of the world, every thing.
float BruteSweep(drevWorldRec* world, drevThingRec* mover, const rendVector3& dir, float dist)
{
    float best = dist;
    for (int i = 0; i < world->numSurfaces; i++) {
        const drevSurfaceRec& s = world->aSurfaces[i];
        float t;
        if ((s.flags & DREVSURFACE_SOLID) &&
            drevIntersect_SweepSphereFace(&mover->position, &dir, best, mover->moveSize, &s.face, world->aVertices, &t,
                                          nullptr, 0) &&
            t < best)
            best = t;
    }
    for (int i = 0; i <= world->lastThing; i++) {
        drevThingRec* other = &world->aThings[i];
        float t;
        if (other == mover || other->type == DREVTHING_FREE)
            continue;
        if (drevIntersect_SweepSphereSphere(&mover->position, &dir, best, mover->moveSize, &other->position,
                                            other->collideSize, &t, 0, 0) &&
            t < best)
            best = t;
    }
    return best;
}

void BM_drevPhysics_640ThingsIn200Rooms(benchmark::State& state)
{
    double tickSecs = 0.0, bruteSecs = 0.0;
    long moves = 0, ticks = 0, bruteMoves = 0, attached = 0, outside = 0;
    for (auto _ : state) {
        drevWorldRec* world = OpenGrid();
        if (!world) {
            state.SkipWithError("level did not open");
            return;
        }
        Populate(world);
        drevClock.frameSecs = kTickSecs;
        drevClock.frameMs = 20;
        for (int tick = 0; tick < kTicks; tick++) {
            // Baseline first, on the moves this tick's physics will make.
            auto b0 = benchClock::now();
            float sink = 0.0f;
            for (int i = 0; i <= world->lastThing; i++) {
                drevThingRec* t = &world->aThings[i];
                if (t->type == DREVTHING_FREE || !t->sector)
                    continue;
                rendVector3 dir = t->physics.vel;
                // The normalize returns the speed, and times the tick length this gives the
                // distance for this tick. Things standing still are not swept.
                float len = rendVector_Normalize3InPlace(&dir) * kTickSecs;
                if (len > 0.0f) {
                    sink += BruteSweep(world, t, dir, len);
                    bruteMoves++;
                }
            }
            benchmark::DoNotOptimize(sink);
            auto t0 = benchClock::now();
            drevThing_Tick(kTickSecs, 20);
            auto t1 = benchClock::now();
            drevMain_frameCount++;
            bruteSecs += benchSupport_Seconds(b0, t0);
            tickSecs += benchSupport_Seconds(t0, t1);
            ticks++;
            // A thing counts as one move for this tick when its pendingMove is nonzero after the
            // tick.
            for (int i = 0; i <= world->lastThing; i++) {
                const rendVector3& m = world->aThings[i].physics.pendingMove;
                if (world->aThings[i].type != DREVTHING_FREE && (m.x != 0.0f || m.y != 0.0f || m.z != 0.0f))
                    moves++;
            }
        }
        // Counted once after the last tick, so only the final state is reported.
        attached = outside = 0;
        for (int i = 0; i <= world->lastThing; i++) {
            drevThingRec* t = &world->aThings[i];
            if (t->type == DREVTHING_FREE)
                continue;
            attached += t->attach.flags != 0;
            outside += !t->sector || !drevIntersect_IsSphereInSector(&t->position, 0.0f, t->sector);
        }
        // Closing the level lets the next iteration's OpenGrid reopen it clean.
        drevMain_CloseLevel();
    }
    state.counters["us_per_tick"] = tickSecs * 1e6 / (double)ticks;
    state.counters["us_per_move"] = moves ? tickSecs * 1e6 / (double)moves : 0.0;
    state.counters["brute_us_per_move"] = bruteMoves ? bruteSecs * 1e6 / (double)bruteMoves : 0.0;
    state.counters["moves_per_tick"] = (double)moves / (double)ticks;
    // At the end: things standing on a floor, and any that left their sector.
    state.counters["attached_at_end"] = (double)attached;
    state.counters["outside_at_end"] = (double)outside;
}
// One iteration is one full 500-tick run.
BENCHMARK(BM_drevPhysics_640ThingsIn200Rooms)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
