// Explosions: short-lived things that blast everything in range they can
// see at their blast time, throw out debris, and ramp their light up to the
// blast and down after it. The explosion part of the thing record
// (drevThingExplosion) is declared with the record.
#pragma once
#include <cstdint>

struct drevThingRec;
struct stdTextFileArg;

// drevThingExplosion::typeFlags
enum : uint32_t {
    DREVEXPLOSION_ANIMATE = 0x1,
    DREVEXPLOSION_BLAST = 0x2, // pending
    DREVEXPLOSION_DAMAGES = 0x4,
    DREVEXPLOSION_LIGHT_RAMP = 0x10,
    DREVEXPLOSION_RANDOM_ROLL = 0x20,
    DREVEXPLOSION_SPARE_CREATOR = 0x40,
    DREVEXPLOSION_FLASH = 0x100,
};

// The blast's search: no crossings, spheres only, blast mode.
constexpr int DREVEXPLOSION_SEARCH_FLAGS = 0x482;

void drevExplosion_Init(drevThingRec* thing);
void drevExplosion_Tick(drevThingRec* thing);
void drevExplosion_Blast(drevThingRec* thing);
int drevExplosion_ParseParam(const stdTextFileArg* token, drevThingRec* thing, int paramId);
// The share of the damage and force at a distance h of a blast of the range.
float drevExplosion_Falloff(float h, float range);
