// What the fuzz targets check of a world: its thing pool while it runs, and
// of a world that loaded the indices and chains the loader promised, and that
// no player slot points outside it.
#pragma once
#include "Gameplay/drevPlayer.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

inline bool fuzzWorld_HoldsThing(const drevWorldRec* world, const drevThingRec* thing)
{
    return thing >= world->aThings && thing < world->aThings + world->numThings;
}

// The thing pool of a world that runs: every slot knows its index, a live
// thing's sector (when it has one) belongs to the world, a path thing has
// its frames, and the free slots are what the pool counts.
inline void fuzzWorld_CheckThingPool(const drevWorldRec* world)
{
    int live = 0;
    for (int i = 0; i < world->numThings; i++) {
        const drevThingRec& t = world->aThings[i];
        if (t.index != i)
            __builtin_trap();
        if (t.type == DREVTHING_FREE)
            continue;
        live++;
        if (t.sector && (t.sector < world->aSectors || t.sector >= world->aSectors + world->numSectors))
            __builtin_trap();
        if (t.moveType == DREVTHING_MOVE_PATH && t.path.numFrames && !t.path.aFrames)
            __builtin_trap();
    }
    if (live + drevThing_NumFree() != world->numThings)
        __builtin_trap();
}

inline void fuzzWorld_Check(const drevWorldRec* world)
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
    // Every live thing is in its sector's list, once.
    fuzzWorld_CheckThingPool(world);
    for (int i = 0; i < world->numThings; i++) {
        const drevThingRec& t = world->aThings[i];
        if (t.type == DREVTHING_FREE)
            continue;
        if (!t.sector)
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
    // Every player slot holds one of this world's things or none.
    for (const drevPlayerRec& p : drevPlayer_aPlayers)
        if (p.thing && !fuzzWorld_HoldsThing(world, p.thing))
            __builtin_trap();
    if (drevPlayer_pLocalThing && !fuzzWorld_HoldsThing(world, drevPlayer_pLocalThing))
        __builtin_trap();
}
