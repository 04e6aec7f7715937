// Particle things: each gets a particle cloud, copied from a cloud file or
// scattered at creation from the thing's particle parameters. While the
// thing lives the cloud grows and its particles' cels age; at the end of its
// lifetime the cloud may shed particles in steps. Also the registry of cloud
// files of a world.
#pragma once
#include <cstdint>

struct drevWorldRec;
struct drevThingRec;
struct rendParticle;
struct stdTextFileArg;

// Particle type flags.
enum : uint32_t {
    DREVPARTICLE_GROW = 0x1,
    DREVPARTICLE_RANDOM_CEL = 0x4,
    DREVPARTICLE_SHED = 0x8,
    DREVPARTICLE_UNLIT = 0x10,
    DREVPARTICLE_AGE_CELS = 0x20,
};

enum { DREVPARTICLE_MAX_CLOUDS = 64 };

// Where the particles of a new cloud go.
struct drevParticleSpread {
    uint32_t flags;
    float minDist;
    float range;
    float pitchRange;
    float yawRange;
};

int drevParticle_Startup();
void drevParticle_Shutdown();
int drevParticle_AllocClouds(drevWorldRec* world, int count);
// Slot the world calls when it is freed (tests may replace it).
void drevParticle_FreeWorld(drevWorldRec* world);

// The cloud loader and a thing's expiry, in a table so that the thing
// module's tests can watch them. Each entry starts as the module's own
// operation; tests replace entries and put back drevParticle_defaultCalls.
// drevParticle_Load and drevParticle_Expire forward to their entries.
struct drevParticleCalls {
    rendParticle* (*load)(const char* fileName);
    void (*expire)(drevThingRec* thing);
};
extern drevParticleCalls drevParticle_calls;
extern const drevParticleCalls drevParticle_defaultCalls;

// Per-thing operations (drevParticleThing.cpp); the loader and the expiry go
// through drevParticle_calls.
rendParticle* drevParticle_Load(const char* fileName);
void drevParticle_Create(drevThingRec* thing);
void drevParticle_Free(drevThingRec* thing);
void drevParticle_Expire(drevThingRec* thing);
void drevParticle_Tick(drevThingRec* thing, float frameSecs);
int drevParticle_ParseParam(const stdTextFileArg* token, drevThingRec* thing, int paramId);

// A random number 0..1 inclusive from the program's generator.
float drevParticle_Random();
// Scatters a cloud's particles by the spread (and picks random cels).
void drevParticle_Scatter(rendParticle* cloud, const drevParticleSpread& spread);
