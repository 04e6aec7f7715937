// Explosions: short-lived things that blast everything in range they can
// see at their blast time, throw out debris, and ramp their light up to the
// blast and down after it.
#pragma once
#include <cstdint>

struct drevThingRec;
struct stdTextFileArg;

// drevThingExplosion::typeFlags
enum : uint32_t {
    DREVEXPLOSION_ANIMATE = 0x1,
    DREVEXPLOSION_BLAST_PENDING = 0x2,
    DREVEXPLOSION_HAS_DAMAGE = 0x4,
    DREVEXPLOSION_LIGHT_RAMP = 0x10,
    DREVEXPLOSION_RANDOM_ROLL = 0x20,
    DREVEXPLOSION_SPARE_CREATOR = 0x40,
    DREVEXPLOSION_FLASH = 0x100,
};

constexpr int DREVEXPLOSION_NUM_DEBRIS = 4;

struct drevThingExplosion {
    uint32_t typeFlags;
    uint32_t blastClockMs; // the lifetime at creation
    float range;
    float force;
    uint32_t blastTimeMs;
    float maxLight;
    uint32_t unused;
    float damage;
    uint32_t damageClass;
    int32_t flashRgb[3];
    drevThingRec* aDebris[DREVEXPLOSION_NUM_DEBRIS];
};

void drevExplosion_Init(drevThingRec* thing);
void drevExplosion_Tick(drevThingRec* thing);
void drevExplosion_Blast(drevThingRec* thing);
int drevExplosion_ParseParam(const stdTextFileArg* param, drevThingRec* thing, int paramId);
