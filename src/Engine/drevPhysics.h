// Physics: things whose move type is physics move by velocity, thrust, drag
// and gravity. The per-tick integration leaves the distance to travel in the
// thing's pending move for the collision move; the floor search attaches a
// thing to what it stands on; impulses, drag, the up axis turned toward a
// floor and the physics parameters of things and templates.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevThingRec;
struct stdTextFileArg;

// drevThingPhysics::physflags
enum : uint32_t {
    DREVPHYS_GRAVITY = 0x1,
    DREVPHYS_THRUST = 0x2,
    DREVPHYS_ALIGN_FLOOR = 0x10,
    DREVPHYS_BOUNCY = 0x20,
    DREVPHYS_FLOOR_AFTER_MOVE = 0x40,
    DREVPHYS_FLOOR_OWN_DOWN = 0x80,
    DREVPHYS_UP_ALIGNED = 0x100,
    DREVPHYS_UPRIGHT = 0x800,
    DREVPHYS_ANGULAR = 0x1000,
    DREVPHYS_VEL_TURNS = 0x2000,
    DREVPHYS_BLAST_PUSH = 0x4000,
    DREVPHYS_IMPULSE = 0x8000,
    DREVPHYS_CROUCHED = 0x10000,
    DREVPHYS_HALF_GRAVITY = 0x40000,
    DREVPHYS_FLOATING = 0x100000,
    DREVPHYS_PLAYER_MARK = 0x200000,
    DREVPHYS_NO_SECTOR_THRUST = 0x400000,
};

constexpr float DREVPHYS_PLAYER_STEP = 0.02f;

// The per-tick integration the thing tick calls, in a table so that its
// tests can stand in for it. The entry starts as the real integration;
// tests replace it. drevPhysics_Tick forwards to it.
struct drevPhysicsCalls {
    void (*tick)(drevThingRec* thing, float dt);
};
extern drevPhysicsCalls drevPhysics_calls;
extern const drevPhysicsCalls drevPhysics_defaultCalls;

// The per-tick integration (through drevPhysics_calls).
void drevPhysics_Tick(drevThingRec* thing, float dt);
void drevPhysics_TickAttached(drevThingRec* thing, float dt);
void drevPhysics_TickInWater(drevThingRec* thing, float dt);
void drevPhysics_TickPlayer(drevThingRec* thing, float dt);
void drevPhysics_TickFree(drevThingRec* thing, float dt);
// bAttach: 1 when the thing is being placed or teleported, 0 after a move.
int drevPhysics_FindFloor(drevThingRec* thing, int bAttach);
void drevPhysics_FindWaterSurface(drevThingRec* thing);
void drevPhysics_ApplyImpulse(drevThingRec* thing, const rendVector3* impulse);
void drevPhysics_AlignUpVector(drevThingRec* thing, const rendVector3* target, float rate);
void drevPhysics_ApplyDrag(rendVector3* v, float drag, float staticThreshold, float dt);
float drevPhysics_GetHeight(const drevThingRec* thing);
void drevPhysics_ResetMotion(drevThingRec* thing);
int drevPhysics_ParseParam(const stdTextFileArg* token, drevThingRec* thing, int paramId);
