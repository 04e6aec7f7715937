// The AI tick of 256 actors of a typical class (listen, lookfortarget,
// primaryfire, follow, roam, talk) in a generated level of 500 rooms and
// 1000 things (the actors within a few rooms of the player), one engine
// frame (50 ms) per iteration: the instincts due and the actors' motion,
// beside the same frame with "disableai" set. The
// counter sightPerActorFrame is the share of actors whose target sight was
// taken in a frame (at most one each by the frame stamp). Target: under
// 2 ms per tick.
#include "Ai/drevAI.h"
#include "Ai/drevAIClass.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "Platform/platRandom.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genAI.h"
#include "genLevel.h"
#include "genText.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

int Quiet(const char*, ...) { return 0; }

constexpr int kCols = 25, kRows = 20, kActors = 256, kThings = 1000;

float Rand01() { return (float)platRandom_Rand() / 32767.0f; }

struct AILevel {
    drevWorldRec* world = nullptr;
    std::vector<drevThingRec*> actors;
};

drevThingRec* Place(drevWorldRec* world, int type, int sector)
{
    drevSectorRec* s = &world->aSectors[sector];
    drevThingRec* t = drevThing_AllocIndex(type);
    if (!t)
        return nullptr;
    t->position = {s->boundBoxMin.x + 0.5f + Rand01(), s->boundBoxMin.y + 0.5f + Rand01(), s->boundBoxMin.z + 0.2f};
    t->collideType = 1;
    t->collideSize = t->moveSize = 0.2f;
    drevThing_LinkToSector(t, s, 1, 1);
    return t;
}

AILevel* Open()
{
    static stdPlatformHooks hooks;
    static AILevel level;
    if (level.world)
        return &level;
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = Quiet;
    stdCore_Startup(&hooks);
    drevMain_Startup(&hooks);
    genAIClass c;
    c.instincts = {"listen 0.5 1",           "lookfortarget 500 10000", "primaryfire 1000 0.3 10 0.2 1 0 0.2 0 2 150",
                   "follow 2 6 0 0",         "roam 3000 -4",            "talk 4000 0.1"};
    genAI_MemPutClass("bench.ai", genAI_ClassText(c));
    genLevel gen = genLevel_Grid(kCols, kRows);
    gen.aiClasses = genAI_SectionText({"bench.ai"});
    genLevel_MemPut("aigrid.qxl", genLevel_Text(gen));
    if (!drevMain_OpenLevel("aigrid.qxl") || !drevThing_AllocWorldThings(DREVTHING_MAX))
        return nullptr;
    drevWorldRec* world = drevMain_pCurrentWorld;
    drevAIClassRec* cls = drevAIClass_Load("bench.ai");
    if (!cls)
        return nullptr;
    platRandom_Seed(256);
    drevThingRec* player = Place(world, DREVTHING_PLAYER, 0);
    drevPlayer_pLocalThing = player;
    for (int i = 0; i < kActors; i++) {
        // Within a few rooms of the player, so that many see it and engage.
        drevThingRec* t = Place(world, DREVTHING_ACTOR, (i * 7) % 125);
        if (!t)
            return nullptr;
        t->moveType = DREVTHING_MOVE_PHYSICS;
        t->controlType = DREVTHING_CONTROL_AI;
        t->aiClass = cls;
        t->actor.health = t->actor.maxHealth = 40.0f;
        t->actor.maxThrust = 1.0f;
        t->actor.maxRotThrust = 90.0f;
        t->orient = rendMatrix34{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
        drevAI_NewActor(t);
        if (t->aiActor)
            t->aiActor->mode &= ~DREVAI_MODE_ASLEEP;
        level.actors.push_back(t);
    }
    for (int i = kActors + 1; i < kThings; i++)
        Place(world, DREVTHING_ITEM, i % world->numSectors);
    level.world = world;
    return &level;
}

void Frame(const AILevel& level)
{
    drevClock.totalMs += 50;
    drevClock.totalSecs = (float)drevClock.totalMs / 1000.0f;
    drevClock.frameSecs = 0.05f;
    drevMain_frameCount++;
    if (drevGameState[DREVGAME_DEBUG] & DREVGAME_AI_OFF)
        return;
    drevAI_Tick(0.05f);
    for (drevThingRec* t : level.actors)
        drevAI_MotionTick(t, 0.05f);
}

void BM_AITick(benchmark::State& state, bool bDisabled)
{
    AILevel* level = Open();
    if (!level) {
        state.SkipWithError("level did not load");
        return;
    }
    const uint32_t savedDebug = drevGameState[DREVGAME_DEBUG];
    if (bDisabled)
        drevGameState[DREVGAME_DEBUG] |= DREVGAME_AI_OFF;
    double sighted = 0.0, frames = 0.0;
    for (auto _ : state) {
        Frame(*level);
        for (drevThingRec* t : level->actors)
            sighted += t->aiActor && t->aiActor->targetSightFrame == drevMain_frameCount;
        frames += 1.0;
    }
    drevGameState[DREVGAME_DEBUG] = savedDebug;
    state.counters["sightPerActorFrame"] = frames > 0.0 ? sighted / (frames * kActors) : 0.0;
}
BENCHMARK_CAPTURE(BM_AITick, ai, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AITick, disableai, true)->Unit(benchmark::kMillisecond);

} // namespace
