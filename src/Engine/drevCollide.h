// Collision: the sector reached along a line, the collision move and fall
// damage, as the thing module uses them. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevThingRec;
struct drevSectorRec;

extern drevSectorRec* (*drevCollide_TraceSector)(drevSectorRec* sector, const rendVector3* from, rendVector3* to,
                                                 float radius);
extern float (*drevCollide_MoveThing)(drevThingRec* thing, const rendVector3* dir, float dist, int moveFlags);
extern void (*drevCollide_FallDamage)(drevThingRec* thing, float impact);

struct drevSurfaceRec;
struct rendFace;

// One hit of a collision search.
enum : uint32_t {
    DREVCOLLIDE_HIT_THING = 0x1,
    DREVCOLLIDE_HIT_SURFACE = 0x2,
};
struct drevCollideHit {
    uint32_t flags;
    drevThingRec* thing;
    drevSurfaceRec* surface;
    rendFace* face;
    void* mesh;
    rendVector3 normal; // from the obstacle toward the sphere
    float distance;
    int32_t bUsed;
};

// The search, sight and default responses the actors, explosions and items
// use. The collision module's start-up registers drevActor_CollideThing
// (actor-actor, actor-player, actor-cog), drevActor_CollideSurface (the
// actors' surface handler) and drevItem_Touched (item-player) in its tables.
extern float (*drevCollide_Search)(drevSectorRec* sector, drevThingRec* mover, const rendVector3* start,
                                   const rendVector3* dir, float dist, float radius, int flags);
extern drevCollideHit* (*drevCollide_NextHit)();
extern void (*drevCollide_EndSearch)();
extern int (*drevCollide_HasLineOfSight)(drevThingRec* a, drevThingRec* b, int bMovement);
extern int (*drevCollide_DefaultThingResponse)(drevThingRec* a, drevThingRec* b, drevCollideHit* hit, int bReversed);
extern int (*drevCollide_DefaultSurfaceResponse)(drevThingRec* thing, drevSurfaceRec* surface, drevCollideHit* hit);
