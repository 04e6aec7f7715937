// Engine services the players, the controls and the player actions call
// whose owning modules (the collision search, physics, the actor's head) are
// not in the program yet. Each is a slot under the owner's name with a
// harmless default; when the owner lands, its own declaration replaces the
// slot here.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"

struct drevSectorRec;
struct drevSurfaceRec;
struct drevThingRec;

// One hit of a collision search.
enum : uint32_t {
    DREVCOLLIDE_HIT_THING = 0x1,
    DREVCOLLIDE_HIT_SURFACE = 0x2,
    DREVCOLLIDE_HIT_ADJOIN = 0x20,
};
struct drevCollideHit {
    uint32_t kind;
    drevThingRec* thing;
    drevSurfaceRec* surface;
    float distance;
};

// Collision searches.
extern void (*drevCollide_Search)(drevSectorRec* sector, drevThingRec* thing, const rendVector3* from,
                                  const rendVector3* direction, float distance, float radius, uint32_t flags);
extern drevCollideHit* (*drevCollide_NextHit)();
extern void (*drevCollide_EndSearch)();

// Physics and actors.
extern void (*drevPhysics_ResetMotion)(drevThingRec* thing);
extern void (*drevPhysics_AlignUpVector)(drevThingRec* thing, const rendVector3* normal, float rate);
extern void (*drevActor_SetHeadPitch)(drevThingRec* thing, const rendVector3* angles);
