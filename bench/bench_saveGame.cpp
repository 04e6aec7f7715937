// Saving and loading a level of 3000 surfaces, 64 AI actors and as many
// items as the thing pool holds, up to 1000 things (the level parsed once,
// outside the timing),
// each beside plain writes and reads of the same bytes through the same
// memory files; and the host's session tick with 32 players beside the tick
// of a machine without a session.
#include "Ai/drevAI.h"
#include "Engine/drevCamera.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "Net/drevSaveGame.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genAI.h"
#include "genLevel.h"
#include "genText.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Print hooks: Quiet drops the message and Loud writes it to stderr.
int Quiet(const char*, ...) { return 0; }
int Loud(const char* f, ...)
{
    va_list a;
    va_start(a, f);
    vfprintf(stderr, f, a);
    va_end(a);
    return 0;
}
constexpr int kSurfaces = 3000;
constexpr int kThings = 1000;
constexpr int kActors = 64;
const char* const kPath = "player\\bench\\b.qxs";

// Number of things actually created, reported as the things counter.
int gThings = 0;

// Sets up the engine, level and things once. state is 0 before the first call, -1 once set-up has
// begun and 1 after success. So a failed set-up returns false on every later call without
// retrying.
bool Start()
{
    static int state = 0;
    if (state)
        return state > 0;
    state = -1;
    static stdPlatformHooks hooks;
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    // Errors and warnings print only when BENCH_LOUD is set; status, verbose and message output is
    // always silenced.
    hooks.printError = hooks.printWarning = getenv("BENCH_LOUD") ? Loud : Quiet;
    hooks.printStatus = hooks.printVerbose = hooks.printMessage = Quiet;
    stdCore_Startup(&hooks);
    drevMain_Startup(&hooks);
    // The level takes 3000 generated surfaces plus the demo's templates, models and sprites. A
    // soldier actor template and its AI class are added, and everything is stored as memory files.
    genLevel level = genLevel_Surfaces(kSurfaces);
    const genLevel demo = genLevel_Demo();
    level.templates = demo.templates;
    level.templates.push_back("soldier none type=actor move=physics collide=1 size=0.2 health=40 aiclass=soldier.ai");
    genAI_MemPutClass("soldier.ai", genAI_ClassText(genAI_Soldier()));
    level.aiClasses = genAI_SectionText({"soldier.ai"});
    level.models = demo.models;
    level.sprites = demo.sprites;
    genLevel_MemPut("bench.qxl", genLevel_Text(level));
    if (!drevMain_OpenLevel("bench.qxl"))
        return false;
    // Asks for 1024 thing slots and, if that fails, for DREVTHING_MAX.
    if (!drevThing_AllocWorldThings(kThings + 24) && !drevThing_AllocWorldThings(DREVTHING_MAX))
        return false;
    drevWorldRec* world = drevMain_pCurrentWorld;
    drevThingRec* item = nullptr;
    drevThingRec* soldier = nullptr;
    // Scanning from index 1, item keeps the first item template. soldier is overwritten at each
    // match, so it ends on the last actor template.
    for (int i = 1; i < world->numTemplates; i++) {
        if (!item && world->aTemplates[i].type == DREVTHING_ITEM)
            item = &world->aTemplates[i];
        if (world->aTemplates[i].type == DREVTHING_ACTOR)
            soldier = &world->aTemplates[i];
    }
    // Thing i goes to sector i % numSectors, at the middle of the sector's bounding box in x and y
    // and 0.2 above its lowest z. The first 64 things are soldiers and the rest items. The loop
    // stops at the first failed create, so gThings holds the number made.
    for (gThings = 0; gThings < kThings; gThings++) {
        drevSectorRec* sector = &world->aSectors[gThings % world->numSectors];
        const rendVector3 at = {(sector->boundBoxMin.x + sector->boundBoxMax.x) / 2,
                                (sector->boundBoxMin.y + sector->boundBoxMax.y) / 2, sector->boundBoxMin.z + 0.2f};
        // Identity axes, with the position as the translation.
        const rendMatrix34 orient = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, at};
        drevThingRec* kind = gThings < kActors ? soldier : item;
        if (!kind || !drevThing_Create(kind, &at, &orient, sector, nullptr))
            break;
    }
    // When camera startup returns 1, the first camera that becomes current is kept.
    if (drevCamera_Startup() == 1)
        for (drevCameraRec* camera : drevCamera_aCameras)
            if (camera && drevCamera_SetCurrent(camera))
                break;
    const char16_t name[] = u"bench";
    // Copies the UTF-16 name with its terminator: six char16_t, or 12 bytes.
    memcpy(drevPlayer_aPlayers[drevPlayer_localNum].name, name, sizeof name);
    // Commit hook: it copies the temporary memory file to the final path only when the write
    // succeeded and the temporary exists. It always removes the temporary and returns 1 on
    // success.
    drevSaveGame_calls.commitFile = [](const char* temp, const char* path, int bWritten) {
        std::string bytes;
        const bool ok = bWritten && genText_MemGet(temp, &bytes);
        if (ok)
            genText_MemPut(path, bytes);
        genText_MemRemove(temp);
        return ok ? 1 : 0;
    };
    // Every folder counts as made.
    drevSaveGame_calls.makeFolder = [](const char*) { return 1; };
    state = 1;
    return true;
}

// Requests a save and processes it at once. It returns false only when the request is refused;
// callers read the written file from kPath.
bool SaveOnce()
{
    if (!drevSaveGame_RequestSave("b.qxs", 1, 0, nullptr))
        return false;
    drevSaveGame_ProcessPending();
    return true;
}

void BM_SaveGame(benchmark::State& state)
{
    // The untimed first save checks that saving works before any timing starts.
    if (!Start() || !SaveOnce()) {
        state.SkipWithError("level or save failed");
        return;
    }
    for (auto _ : state)
        SaveOnce();
    std::string bytes;
    genText_MemGet(kPath, &bytes);
    state.counters["bytes"] = (double)bytes.size();
    state.counters["things"] = gThings;
    // The highest actor index plus one gives the actor count.
    state.counters["actors"] = drevAI_highestActor + 1;
    state.counters["surfaces"] = drevMain_pCurrentWorld->numSurfaces;
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

// The same bytes written in one go through the same file layer.
void BM_SaveGame_PlainWrite(benchmark::State& state)
{
    std::string bytes;
    if (!Start() || !SaveOnce() || !genText_MemGet(kPath, &bytes)) {
        state.SkipWithError("level or save failed");
        return;
    }
    for (auto _ : state) {
        // Each iteration writes the whole save to plain.bin in one call through the platform
        // hooks.
        stdFile_t f = stdPlatform_pHS->fileOpen("plain.bin", "wb");
        stdPlatform_pHS->fileWrite(f, bytes.data(), bytes.size());
        stdPlatform_pHS->fileClose(f);
    }
}
BENCHMARK(BM_SaveGame_PlainWrite)->Unit(benchmark::kMillisecond);

// The host with 31 other players and the level's AI actors: the session
// tick, the keep-alive and the AI tick, every datagram handed to a transport
// that drops it. The baseline runs the same frame without session and AI.
void HostTick(bool bSession)
{
    // Without a session nothing runs here. The baseline then times only the loop's clock step, the
    // timestamp refresh and the player-list request.
    if (!bSession)
        return;
    drevMulti_Tick(20);
    drevMulti_KeepAlive(20, nullptr);
    drevAI_Tick(0.02f);
}

void BM_HostTick(benchmark::State& state)
{
    if (!Start()) {
        state.SkipWithError("level failed");
        return;
    }
    // Argument 1 runs the session and 0 runs the baseline.
    const bool bSession = state.range(0) != 0;
    // Every send reports success, and the datagram goes nowhere.
    drevMulti_calls.sendRaw = [](drevNetMsgRec*, int) { return 1; };
    // Kept so the player count can be put back after the run.
    const int players = drevPlayer_numPlayers;
    if (bSession) {
        // Fills every player slot as an in-use, connected player with netId 100 + n, so slot 0
        // gets 100.
        drevPlayer_numPlayers = DREVPLAYER_MAX;
        for (int n = 0; n < DREVPLAYER_MAX; n++) {
            drevPlayer_aPlayers[n].netId = 100 + n;
            drevPlayer_aPlayers[n].flags |= DREVPLAYER_IN_USE | DREVPLAYER_CONNECTED;
            drevPlayer_aPlayers[n].lastMessageMs = drevClock.totalMs;
        }
        drevMulti_bHost = 1;
        drevMulti_StartClient(100); // active; the host flag is set again below
        drevMulti_bHost = 1;
        // Every actor awake, as if each had been seen.
        for (int i = 0; i <= drevAI_highestActor; i++)
            drevAI_aActors[i].mode &= ~DREVAI_MODE_ASLEEP;
        // Sets message output to the network and opens the session for the session run.
        drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
        drevNetMsg_bSessionOpen = 1;
    }
    for (auto _ : state) {
        // A 20 ms frame in which every player was heard from.
        drevMain_SetGameTime(drevClock.totalMs + 20);
        for (int n = 0; n < drevPlayer_numPlayers; n++)
            drevPlayer_aPlayers[n].lastMessageMs = drevClock.totalMs;
        HostTick(bSession);
        // The player-list request runs in both modes.
        drevMulti_RequestPlayerList();
        benchmark::ClobberMemory();
    }
    state.counters["actors"] = drevAI_highestActor + 1;
    // Clears the host and session flags and puts back the saved player count, so later benchmarks
    // run without a session.
    drevMulti_bHost = 0;
    drevNetMsg_outputMask = 0;
    drevNetMsg_bSessionOpen = 0;
    drevPlayer_numPlayers = players;
}
// The session run comes first, then the baseline, both in microseconds.
BENCHMARK(BM_HostTick)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_LoadGame(benchmark::State& state)
{
    if (!Start() || !SaveOnce()) {
        state.SkipWithError("level or save failed");
        return;
    }
    for (auto _ : state)
        if (!drevSaveGame_Load(kPath)) {
            state.SkipWithError("load failed");
            return;
        }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame_PlainRead(benchmark::State& state)
{
    std::string bytes;
    if (!Start() || !SaveOnce() || !genText_MemGet(kPath, &bytes)) {
        state.SkipWithError("level or save failed");
        return;
    }
    // Sized once to the saved file; each iteration reads the whole file back into it.
    std::string into(bytes.size(), '\0');
    for (auto _ : state) {
        stdFile_t f = stdPlatform_pHS->fileOpen(kPath, "rb");
        stdPlatform_pHS->fileRead(f, into.data(), into.size());
        stdPlatform_pHS->fileClose(f);
        benchmark::DoNotOptimize(into.data());
    }
}
BENCHMARK(BM_LoadGame_PlainRead)->Unit(benchmark::kMillisecond);

} // namespace
