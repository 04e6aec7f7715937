// Things: every object of a world (actors, items, weapons, cameras ...) and,
// in the same layout, the templates they are made from. The thing module
// gives the record the rest of its fields; the world, its sectors and the
// engine main read only the ones below.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"
#include "Render/rendThing.h"

struct drevCogRec;
struct drevPlayerRec;
struct drevSurfaceRec;
struct drevThingRec;
struct drevSectorRec;
struct drevWorldRec;

// drevThingRec::type
enum : int32_t {
    DREVTHING_FREE = 0,
    DREVTHING_CAMERA = 1,
    DREVTHING_ACTOR = 2,
    DREVTHING_WEAPON = 3,
    DREVTHING_DEBRIS = 4,
    DREVTHING_ITEM = 5,
    DREVTHING_EXPLOSION = 6,
    DREVTHING_COG = 7,
    DREVTHING_GHOST = 8,
    DREVTHING_CORPSE = 9,
    DREVTHING_PLAYER = 10,
    DREVTHING_PARTICLE = 11,
};

// drevThingRec::moveType
enum : int32_t {
    DREVTHING_MOVE_NONE = 0,
    DREVTHING_MOVE_PHYSICS = 1,
    DREVTHING_MOVE_PATH = 2,
};

// drevThingRec::flags the world reads.
enum : uint32_t { DREVTHING_REMOTE = 0x100 };

// Physics flags that ask to start standing on the floor.
enum : uint32_t { DREVTHING_PHYS_FLOOR_STICK = 0x40 | 0x80 };

// What a thing stands on (attach flags 1 surface, 2 model face, 4 thing, 8 rigid).
struct drevThingAttach {
    uint32_t flags;
    drevSurfaceRec* surface;
    drevThingRec* parent;
};

// The actor part, shared by actors and players.
struct drevThingActor {
    uint32_t typeFlags;
    float health;
    float maxHealth;
    uint32_t breathMs;
    float jumpSpeed;
    uint32_t gameplayWord; // a player's extra speed (a float)
    float maxThrust;
    float maxRotThrust; // the turn rate the controls give at full deflection, degrees per second
    rendVector3 headAngles;
    rendVector3 eyeOffset;
    float minHeadPitch;
    float maxHeadPitch;
    drevPlayerRec* player;
};

// The physics part.
struct drevThingPhysics {
    uint32_t physflags;
    rendVector3 vel;
    rendVector3 angvel; // pitch, yaw, roll; yaw is the turn rate
    rendVector3 thrust; // x right, y look, z up
};

struct drevThingRec {
    uint32_t index;
    int32_t type;
    int32_t moveType;
    uint32_t flags;
    drevSectorRec* sector;
    drevThingRec* nextInSector;
    drevThingRec* prevInSector;
    drevCogRec* classCog;
    uint32_t physicsFlags;
    // The parts the players, the controls and the player actions read and write.
    uint32_t lifetimeMs;
    float moveSize;
    float collideSize;
    drevThingAttach attach;
    drevThingRec* templateThing;
    rendMatrix34 orient;
    rendVector3 position;
    rendThing renderObj;
    drevThingActor actor;
    drevThingPhysics physics;
};

// The thing module's operations the world and the engine main call. Until
// that module lands each is a slot with a harmless default (a parser that
// reads nothing and succeeds, a free or tick that does nothing, a checksum
// that leaves the seed), which the module or a test may replace.
extern int (*drevThing_LoadThingsSection)(drevWorldRec* world, int mode);
extern void (*drevThing_FreeWorldThings)(drevWorldRec* world);
extern void (*drevThing_Tick)(float frameSecs, uint32_t frameMs);
extern uint32_t (*drevThing_Checksum)(const drevThingRec* thing, uint32_t seed);

extern int (*drevTemplate_LoadTemplatesSection)(drevWorldRec* world, int mode);
extern void (*drevTemplate_FreeWorldTemplates)(drevWorldRec* world);
