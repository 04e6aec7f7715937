/*
 * Runs an explosion thing through its lifetime. Init stores the starting lifetime as the blast
 * clock, plays a sprite's cels once across that lifetime and can give it a random roll. Tick fires
 * the blast once, when the remaining lifetime drops to the blast time, and ramps the light around
 * that moment. Blast searches a sphere of the explosion's range around its position; it damages
 * surfaces, and damages or pushes things, scaled by distance, then spawns the debris templates.
 * ParseParam fills these fields from template text, and setting damage, force, range or blast time
 * turns the blast on.
 */
#include "Engine/drevExplosion.h"

#include <cstdio>
#include <cstring>

#include "Engine/drevAnim.h"
#include "Engine/drevCollide.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevPhysics.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Platform/platFpu.h"
#include "Platform/platRandom.h"
#include "Render/rendMaterial.h"
#include "Render/rendMatrix.h"
#include "Render/rendSprite.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"

constexpr uint32_t ANIM_ONCE_OVER_LIFETIME = 0x200000;
constexpr float BLAST_NOISE = 3.0f;
// The least share of damage and force a hit inside the range receives.
constexpr float FALLOFF_FLOOR = 0.25f;


namespace {

// A uniform angle in [0, 360).
float drevExplosion_RandomAngle() { return (float)platRandom_Rand() * (360.0f / 32768.0f); }

} // namespace

void drevExplosion_Init(drevThingRec* thing)
{
    if (!thing)
        return;
    drevThingExplosion* e = &thing->explosion;
    // The lifetime at start; the light ramp rises from this point.
    e->blastClock = thing->lifetimeMs;
    if (e->typeFlags & DREVEXPLOSION_ANIMATE) {
        const rendThing* r = &thing->renderObj;
        const rendMaterial* material = r->type == RENDTHING_SPRITE && r->sprite ? r->sprite->face.material : nullptr;
        // Without a lifetime there is no span to run the cels over.
        if (material && material->numCels >= 2 && thing->lifetimeMs > 0)
            drevAnim_StartThingAnim(thing, (float)material->numCels * 1000.0f / (float)thing->lifetimeMs,
                                    ANIM_ONCE_OVER_LIFETIME);
        else
            e->typeFlags &= ~DREVEXPLOSION_ANIMATE;
    }
    if (e->typeFlags & DREVEXPLOSION_RANDOM_ROLL) {
        const rendVector3 roll = {0.0f, 0.0f, drevExplosion_RandomAngle()};
        // Rolls about the thing's own z axis before its current orientation.
        rendMatrix_PreRotate(&thing->orient, &roll);
    }
}

namespace {

// The light ramp's share of the peak: rising to 1 at the blast and falling
// back to 0 at the end of the lifetime.
float drevExplosion_LightRatio(uint32_t remaining, uint32_t blastTime, uint32_t blastClock)
{
    // The lifetime counts down. For example, with blast clock 1000 and blast time 400: remaining
    // 700 gives 300 / 600 = 0.5 while rising, and remaining 200 gives 200 / 400 = 0.5 while
    // falling.
    if (remaining > blastTime) {
        // A blast clock at or below the blast time leaves no rise to divide.
        if (blastClock <= blastTime)
            return 0.0f;
        return (float)(blastClock - remaining) / (float)(blastClock - blastTime);
    }
    // A blast time of 0 means the peak is the end.
    return blastTime == 0 ? 0.0f : (float)remaining / (float)blastTime;
}

} // namespace

void drevExplosion_Tick(drevThingRec* thing)
{
    if (!thing)
        return;
    drevThingExplosion* e = &thing->explosion;
    // The flag is cleared after the blast so it fires only once.
    if ((e->typeFlags & DREVEXPLOSION_BLAST) && thing->lifetimeMs <= e->blastTime) {
        drevExplosion_Blast(thing);
        e->typeFlags &= ~DREVEXPLOSION_BLAST;
    }
    if ((e->typeFlags & DREVEXPLOSION_LIGHT_RAMP) && (thing->flags & DREVTHING_LIGHT))
        thing->curLight = drevExplosion_LightRatio(thing->lifetimeMs, e->blastTime, e->blastClock) * e->maxLight +
                          thing->lightIntensity;
}

// Falls off with the square of the relative distance: at half the range, q = 0.5 gives 0.75. From
// about 0.87 of the range outward, the floor of 0.25 applies. The range must be non-zero, which
// Blast checks.
float drevExplosion_Falloff(float h, float range)
{
    float q = h / range;
    float f = 1.0f - q * q;
    return platFpu_Clamp(f, FALLOFF_FLOOR, 1.0f);
}

namespace {

bool drevExplosion_IsCreator(const drevThingRec* explosion, const drevThingRec* thing)
{
    return explosion->creator == thing && explosion->creatorSerial == thing->serial;
}

void drevExplosion_HitThing(drevThingRec* explosion, drevCollideHit* hit, float f)
{
    const drevThingExplosion* e = &explosion->explosion;
    drevThingRec* thing = hit->thing;
    if (!thing || ((e->typeFlags & DREVEXPLOSION_SPARE_CREATOR) && drevExplosion_IsCreator(explosion, thing)))
        return;
    // Things out of the explosion's line of sight take neither push nor damage.
    if (!drevCollide_HasLineOfSight(explosion, thing, 1))
        return;
    if (e->force != 0.0f && thing->moveType == DREVTHING_MOVE_PHYSICS && (thing->physics.physflags & 0x4000)) {
        rendVector3 push;
        // The push runs along the reversed hit normal, scaled by falloff and force.
        rendVector_Scale3(&push, &hit->normal, -(f * e->force));
        drevPhysics_ApplyImpulse(thing, &push);
    }
    if (e->damage != 0.0f)
        drevThing_Damage(thing, explosion, f * e->damage, e->damageClass);
}

void drevExplosion_ThrowDebris(drevThingRec* explosion)
{
    // Each filled debris slot spawns one thing at the explosion's position and sector with a fresh
    // random orientation.
    for (drevThingRec* debris : explosion->explosion.aDebris) {
        if (!debris)
            continue;
        rendVector3 angles = {drevExplosion_RandomAngle(), drevExplosion_RandomAngle(), drevExplosion_RandomAngle()};
        rendMatrix34 orient;
        rendMatrix_BuildRotate(&orient, &angles);
        drevThing_Create(debris, &explosion->position, &orient, explosion->sector, nullptr);
    }
}

} // namespace

void drevExplosion_Blast(drevThingRec* thing)
{
    if (!thing)
        return;
    const drevThingExplosion* e = &thing->explosion;
    // A blast needs a positive range and something to deal; the debris below is thrown either way.
    if (e->range > 0.0f && (e->damage > 0.0f || e->force > 0.0f)) {
        drevGameHooks_calls.aiBlast(thing->sector, &thing->position, BLAST_NOISE, thing);
        const rendVector3 none = {0.0f, 0.0f, 0.0f};
        // A zero direction and distance make the search a static sphere of radius range, and each
        // hit's distance becomes the falloff input.
        drevCollide_Search(thing->sector, nullptr, &thing->position, &none, 0.0f, e->range, DREVEXPLOSION_SEARCH_FLAGS);
        while (drevCollideHit* hit = drevCollide_NextHit()) {
            float f = drevExplosion_Falloff(hit->distance, e->range);
            if (hit->flags & DREVHIT_SURFACE)
                drevSurface_Damage(hit->surface, thing, f * e->damage, (int)e->damageClass);
            else if (hit->flags & DREVHIT_THING)
                drevExplosion_HitThing(thing, hit, f);
        }
        drevCollide_EndSearch();
    }
    drevExplosion_ThrowDebris(thing);
}

// ---- Parameters -------------------------------------------------------------------

namespace {

// The flags are set only when the value parses.
int drevExplosion_Float(const stdTextFileArg* t, drevThingRec* thing, float* out, uint32_t flags)
{
    if (!drevThing_ParamFloat(t, out))
        return 0;
    thing->explosion.typeFlags |= flags;
    return 1;
}

int drevExplosion_BlastTime(const stdTextFileArg* t, drevThingRec* thing)
{
    if (!drevThing_ParamMs(t, &thing->explosion.blastTime))
        return 0;
    thing->explosion.typeFlags |= DREVEXPLOSION_BLAST;
    return 1;
}

int drevExplosion_FlashRGB(const stdTextFileArg* t, drevThingRec* thing)
{
    int rgb[3];
    int n = -1;
    // %n records how much the format consumed, and the value must end there: "(255/128/0)" is
    // accepted, while "(255/128/0)x" or a short "(255/128)" is refused.
    if (stdScan_Format(t->value, "(%d/%d/%d)%n", &rgb[0], &rgb[1], &rgb[2], &n) != 3 || n < 0 || t->value[n])
        return drevThing_ParamRefused(t);
    memcpy(thing->explosion.flashRGB, rgb, sizeof rgb);
    return 1;
}

// Into the first empty debris slot; ignored when all are set.
int drevExplosion_Debris(const stdTextFileArg* t, drevThingRec* thing)
{
    drevThingRec* debris = nullptr;
    // If the template cannot be read, debris stays null and an empty slot stays empty; the call
    // still returns 1.
    drevThing_ParamTemplate(t, &debris);
    for (drevThingRec*& slot : thing->explosion.aDebris) {
        if (!slot) {
            slot = debris;
            break;
        }
    }
    return 1;
}

} // namespace

// Returns 0 for null arguments or an id that is not an explosion parameter.
int drevExplosion_ParseParam(const stdTextFileArg* t, drevThingRec* thing, int id)
{
    if (!t || !thing)
        return 0;
    drevThingExplosion* e = &thing->explosion;
    switch (id) {
    case DREVPARAM_TYPEFLAGS:
        return drevThing_ParamHex(t, &e->typeFlags);
    case DREVPARAM_DAMAGE:
        return drevExplosion_Float(t, thing, &e->damage, DREVEXPLOSION_BLAST | DREVEXPLOSION_DAMAGES);
    case DREVPARAM_DAMAGECLASS:
        return drevThing_ParamHex(t, &e->damageClass);
    case DREVPARAM_BLASTTIME:
        return drevExplosion_BlastTime(t, thing);
    case DREVPARAM_FORCE:
        return drevExplosion_Float(t, thing, &e->force, DREVEXPLOSION_BLAST);
    case DREVPARAM_MAXLIGHT:
        return drevExplosion_Float(t, thing, &e->maxLight, DREVEXPLOSION_LIGHT_RAMP);
    case DREVPARAM_RANGE:
        return drevExplosion_Float(t, thing, &e->range, DREVEXPLOSION_BLAST);
    case DREVPARAM_FLASHRGB:
        return drevExplosion_FlashRGB(t, thing);
    case DREVPARAM_DEBRIS:
        return drevExplosion_Debris(t, thing);
    default:
        return 0;
    }
}
