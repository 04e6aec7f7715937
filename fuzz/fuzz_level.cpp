// The level loader over an in-memory level file, with the generator's
// colormap, materials, models and sprites beside it; a level that loads is
// walked to check what the loader promised about its indices and chains.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "genLevel.h"

#include <cstddef>
#include <cstdint>

namespace {

void CheckWorld(const drevWorldRec* world)
{
    for (int i = 0; i < world->numSurfaces; i++) {
        const drevSurfaceRec& s = world->aSurfaces[i];
        if (!s.sector || s.face.numVertices < 3 || s.face.numVertices > DREVSURFACE_MAX_VERTICES)
            __builtin_trap();
        for (int k = 0; k < s.face.numVertices; k++) {
            if (s.face.aVertIdx[k] < 0 || s.face.aVertIdx[k] >= world->numVertices)
                __builtin_trap();
            if (s.face.aTexIdx && (s.face.aTexIdx[k] < 0 || s.face.aTexIdx[k] >= world->numTexVertices))
                __builtin_trap();
        }
    }
    for (int i = 0; i < world->numSectors; i++) {
        int steps = 0;
        for (const drevAdjoinRec* a = world->aSectors[i].firstAdjoin; a; a = a->next)
            if (++steps > world->numAdjoins)
                __builtin_trap(); // the chain loops
    }
    // Every live thing is in its sector's list, once, and the free slots are
    // what the pool counts.
    int live = 0;
    for (int i = 0; i < world->numThings; i++) {
        const drevThingRec& t = world->aThings[i];
        if (t.index != i)
            __builtin_trap();
        if (t.type == DREVTHING_FREE)
            continue;
        live++;
        if (!t.sector || t.sector < world->aSectors || t.sector >= world->aSectors + world->numSectors)
            __builtin_trap();
        int found = 0, steps = 0;
        for (const drevThingRec* o = t.sector->firstThing; o; o = o->nextInSector) {
            found += o == &t;
            if (++steps > world->numThings)
                __builtin_trap();
        }
        if (found != 1 || i > world->lastThing)
            __builtin_trap();
    }
    if (live + drevThing_NumFree() != world->numThings)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::map<std::string, std::string> resources = (fuzzSupport_Start(), genLevel_Resources());
    static bool bStarted = drevMain_Startup(stdPlatform_pHS) == 1;
    if (!bStarted)
        __builtin_trap();
    fuzzSupport_PutInput("qxl\\fuzz.qxl", data, size);
    for (const auto& f : resources)
        genText_MemPut(f.first, f.second);
    if (drevMain_OpenLevel("fuzz.qxl")) {
        CheckWorld(drevMain_pCurrentWorld);
        drevMain_CloseLevel();
    }
    return 0;
}
