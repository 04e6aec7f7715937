// The blade sweep's worst tick: 32 players and 64 actors in a generated
// arena of 8 x 8 rooms, each with two armed, lit, colliding blades, at a
// 500 ms frame (ten sweep steps per blade), hit lists reset every tick;
// beside the engine's thing tick alone over the same things. The game
// layer's part should stay under 5 ms of the 20 ms frame budget.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstring>
#include <vector>

#include "Engine/drevCollide.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxBlade.h"
#include "Main/qxBubble.h"
#include "Main/qxPlayer.h"
#include "Render/rendModel.h"
#include "World/drevThing.h"
#include "World/drevSector.h"
#include "World/drevWorld.h"
#include "Engine/drevPuppet.h"
#include "genLevel.h"
#include "genWorldFrame.h"

namespace {

// The arena is 8 x 8 = 64 rooms.
constexpr int kCols = 8;
// With kActors, this makes 96 wielders.
constexpr int kPlayers = 32;
constexpr int kActors = 64;

// Built once through TheArena. ok stays false if the engine, the level or any allocation fails,
// and every benchmark then skips.
struct Arena {
    bool ok = false;
    rendModel model{};
    drevPuppetClass cls{};
    std::vector<drevThingRec*> wielders;
    std::vector<std::vector<rendMatrix34>> poses;

    Arena()
    {
        ok = genWorldFrame_StartEngine() && genWorldFrame_OpenLevel(genLevel_Grid(kCols, kCols), "arena.qxl");
        if (!ok)
            return;
        drevThing_AllocWorldThings(DREVTHING_MAX);
        // A two-node model whose two blade joints map to nodes 0 and 1. All other joints are -1.
        model.numNodes = 2;
        for (int& j : cls.joints)
            j = -1;
        cls.joints[QXBLADE_JOINT_FIRST] = 0;
        cls.joints[QXBLADE_JOINT_SECOND] = 1;
        drevWorldRec* world = drevMain_pCurrentWorld;
        // Two pose matrices per wielder, written by Swing and read through aNodeMatrices.
        poses.resize(kPlayers + kActors, std::vector<rendMatrix34>(2));
        for (int i = 0; i < kPlayers + kActors; i++) {
            const bool player = i < kPlayers;
            drevThingRec* t = drevThing_AllocIndex(player ? DREVTHING_PLAYER : DREVTHING_ACTOR);
            if (!t) {
                ok = false;
                return;
            }
            // Wielders 0 to 63 take one room each, and 64 to 95 go into rooms 0 to 31, shifted 0.8
            // in x. For example, i = 70 gives room 6, x = 2 * 6 + 0.5 + 0.8 = 13.3 and y = 1.0.
            const int room = i % (kCols * kCols);
            const float x = 2.0f * (float)(room % kCols) + 0.5f + 0.8f * (float)(i / (kCols * kCols));
            const float y = 2.0f * (float)(room / kCols) + 1.0f;
            t->type = player ? DREVTHING_PLAYER : DREVTHING_ACTOR;
            t->collideType = 1;
            t->moveType = DREVTHING_MOVE_PHYSICS;
            t->physics.maxvel = 10.0f;
            t->physics.maxrotvel = 200.0f;
            t->physics.mass = 100.0f;
            t->collideSize = t->moveSize = 0.2f;
            t->position = {x, y, 1.0f};
            t->orient = rendMatrix_identity34;
            t->puppetClass = &cls;
            t->renderObj.type = RENDTHING_MODEL;
            t->renderObj.model = &model;
            t->renderObj.aNodeMatrices = poses[(size_t)i].data();
            t->renderObj.frame = INT_MAX;
            drevThing_LinkToSector(t, &world->aSectors[room], 1, 1);
            // Players fill aPlayers 0 to 31, and actors fill aBladeActors 0 to 63.
            qxPlayerInfo* info = player ? &qxPlayer_aPlayers[i] : &qxPlayer_aBladeActors[i - kPlayers];
            info->thing = t;
            t->playerInfo = info;
            info->fullBladeLength = 0.12f;
            info->bladePolyline.length = 0.12f;
            t->hookWord = 0x1 | 0x2 | 0x10;
            qxBlade_EnableCollision(t, 1.0f, 1.5f, 0.0f);
            wielders.push_back(t);
        }
    }
    // Swings every hand between two poses, so each tick sweeps between them.
    void Swing(int tick)
    {
        for (size_t i = 0; i < wielders.size(); i++) {
            // The sign flips every tick, so each hand alternates between two look directions.
            const float s = (tick & 1) ? 1.0f : -1.0f;
            for (int b = 0; b < 2; b++) {
                rendMatrix34& m = poses[i][(size_t)b];
                m = rendMatrix_identity34;
                m.pos = {wielders[i]->position.x, wielders[i]->position.y, 1.2f};
                m.look = {0.7f * s, 0.7f, b ? 0.1f : -0.1f};
            }
            wielders[i]->hookWord |= 0x40;
        }
    }
};

// Counts the calls made through the traceSector slot while the sweep benchmark runs.
int64_t gSteps = 0;
decltype(drevCollide_calls.traceSector) gTrace = nullptr;
drevSectorRec* CountingTrace(drevSectorRec* sector, const rendVector3* from, rendVector3* to, float radius)
{
    gSteps++;
    // Forwards to the saved function, so gTrace must be set before this is installed.
    return gTrace(sector, from, to, radius);
}

Arena& TheArena()
{
    static Arena arena;
    return arena;
}

void BM_BladeSweepWorstTick(benchmark::State& state)
{
    Arena& a = TheArena();
    if (!a.ok) {
        state.SkipWithError("arena set-up failed");
        return;
    }
    int tick = 0;
    // The previous function is saved and put back after the loop. steps/tick is the number of
    // calls divided by the iterations.
    gTrace = drevCollide_calls.traceSector;
    drevCollide_calls.traceSector = CountingTrace;
    gSteps = 0;
    for (auto _ : state) {
        // Each iteration moves every hand to the other pose before the hooks run.
        a.Swing(tick++);
        for (drevThingRec* t : a.wielders)
            qxBubble_ThingHook(t, 0.5f);
    }
    drevCollide_calls.traceSector = gTrace;
    state.counters["steps/tick"] = (double)gSteps / (double)state.iterations();
    // One item per wielder per tick.
    state.SetItemsProcessed(state.iterations() * (int64_t)a.wielders.size());
}
BENCHMARK(BM_BladeSweepWorstTick)->Unit(benchmark::kMillisecond);

void BM_EngineThingTickAlone(benchmark::State& state)
{
    Arena& a = TheArena();
    if (!a.ok) {
        state.SkipWithError("arena set-up failed");
        return;
    }
    // The thing hook is cleared and stays cleared, so this times the engine's tick without the
    // game layer.
    drevThing_SetHook(nullptr);
    for (auto _ : state)
        drevThing_Tick(0.5f, 500);
    state.SetItemsProcessed(state.iterations() * (int64_t)a.wielders.size());
}
BENCHMARK(BM_EngineThingTickAlone)->Unit(benchmark::kMillisecond);

} // namespace
