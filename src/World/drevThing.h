// Things: every object of a world (actors, items, weapons, cameras ...) and,
// in the same layout, the templates they are made from. The thing module
// gives the record the rest of its fields; the world, its sectors and the
// engine main read only the ones below.
#pragma once
#include <cstdint>

#include "Engine/drevActor.h"
#include "Engine/drevExplosion.h"
#include "Engine/drevItem.h"
#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct drevCogRec;
struct drevSectorRec;
struct drevSoundClassRec;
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
enum : uint32_t {
    DREVTHING_LIGHT = 0x1,
    DREVTHING_REMOVED = 0x2,
    DREVTHING_HIDDEN = 0x10,
    DREVTHING_REMOTE = 0x100,
    DREVTHING_DEAD = 0x200,
    DREVTHING_SCRIPTS = 0x400,
    DREVTHING_DISABLED = 0x80000,
    DREVTHING_IN_WATER = 0x2000000,
};

// Physics flags that ask to start standing on the floor.
enum : uint32_t { DREVTHING_PHYS_FLOOR_STICK = 0x40 | 0x80 };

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

    // Fields the sound, actor, explosion and item modules read and write.
    uint32_t lifetimeMs; // 0 unlimited
    int32_t collideType;
    uint32_t serial;
    drevThingRec* templ;
    drevThingRec* creator;
    uint32_t creatorSerial;
    rendMatrix34 orientation;
    rendVector3 position;
    float lightIntensity; // the base light
    float light;
    int32_t lastDrawn; // the engine tick that last drew it
    drevSoundClassRec* soundClass;
    void* puppetState; // null without a puppet
    void* aiActor;     // null unless AI-controlled
    union {
        uint32_t typeFlags;
        drevThingActor actor;
        drevThingExplosion explosion;
        drevThingItem item;
    };
    rendVector3 vel;
    float buoyancy;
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
