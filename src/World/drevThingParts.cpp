// The parameter readers of the type and move parts (actors and players,
// weapons, items, explosions, particle clouds, physics, paths). Each is the
// slot its owning module declares; these defaults fill the thing record as
// the parameter table says, so templates load whole before those modules
// exist. A module that lands takes its slot over and drops the default here.
#include <cstdio>
#include <cstring>

#include "Engine/drevActor.h"
#include "Engine/drevExplosion.h"
#include "Engine/drevItem.h"
#include "Engine/drevParticle.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPhysics.h"
#include "Gameplay/drevWeapon.h"
#include "General/stdCore.h"
#include "General/stdTextFile.h"
#include "World/drevMaterial.h"
#include "World/drevThing.h"

using Token = const stdTextFileArg*;

static int drevThingParts_SetFlag(int taken, drevThingRec* thing, uint32_t flag)
{
    if (taken)
        thing->flags |= flag;
    return taken;
}

static int drevThingParts_Actor(Token t, drevThingRec* thing, int id)
{
    drevThingActor* a = &thing->actor;
    switch (id) {
    case DREVPARAM_TYPEFLAGS:
        return drevThing_ParamHex(t, &a->typeFlags);
    case DREVPARAM_HEALTH:
        if (!drevThing_ParamNonNegative(t, &a->health))
            return 0;
        if (a->maxHealth < a->health)
            a->maxHealth = a->health;
        return 1;
    case DREVPARAM_MAXTHRUST:
        return drevThing_ParamNonNegative(t, &a->maxThrust);
    case DREVPARAM_MAXROTTHRUST:
        return drevThing_ParamNonNegative(t, &a->maxRotThrust);
    case DREVPARAM_JUMPSPEED:
        return drevThing_ParamNonNegative(t, &a->jumpSpeed);
    case DREVPARAM_WEAPON:
        return drevThing_ParamTemplate(t, &a->weapon);
    case DREVPARAM_WEAPON2:
        return drevThing_ParamTemplate(t, &a->weapon2);
    case DREVPARAM_EXPLODE:
        return drevThing_ParamTemplate(t, &a->explode);
    case DREVPARAM_MAXHEALTH:
        return drevThing_ParamNonNegative(t, &a->maxHealth);
    case DREVPARAM_EYEOFFSET:
        return drevThing_ParamVector(t, &a->eyeOffset);
    case DREVPARAM_MINHEADPITCH:
        return drevThing_ParamFloat(t, &a->minHeadPitch);
    case DREVPARAM_MAXHEADPITCH:
        return drevThing_ParamFloat(t, &a->maxHeadPitch);
    case DREVPARAM_FIREOFFSET:
        return drevThing_ParamVector(t, &a->fireOffset);
    case DREVPARAM_LIGHTOFFSET:
        return drevThingParts_SetFlag(drevThing_ParamVector(t, &a->lightOffset), thing, DREVTHING_LIGHT);
    case DREVPARAM_LIGHTINTENSITY:
        return drevThingParts_SetFlag(drevThing_ParamFloat(t, &a->lightIntensity), thing, DREVTHING_LIGHT);
    case DREVPARAM_ERROR:
        return drevThing_ParamFloat(t, &a->deflectError);
    case DREVPARAM_FOV:
        return drevThing_ParamFloat(t, &a->deflectCone);
    case DREVPARAM_CHANCE:
        return drevThing_ParamFloat(t, &a->deflectChance);
    default:
        return 0;
    }
}

// Weapons take their hexadecimal words even when the value does not scan.
static int drevThingParts_WeaponHex(Token t, uint32_t* out)
{
    drevThing_ParamHex(t, out);
    return 1;
}

static int drevThingParts_Weapon(Token t, drevThingRec* thing, int id)
{
    drevThingWeapon* w = &thing->weapon;
    switch (id) {
    case DREVPARAM_TYPEFLAGS:
        return drevThingParts_WeaponHex(t, &w->typeFlags);
    case DREVPARAM_DAMAGECLASS:
        return drevThingParts_WeaponHex(t, &w->damageClass);
    case DREVPARAM_DAMAGE:
        return drevThing_ParamFloat(t, &w->damage);
    case DREVPARAM_MINDAMAGE:
        return drevThing_ParamFloat(t, &w->minDamage);
    case DREVPARAM_EXPLODE:
        return drevThing_ParamTemplate(t, &w->explode);
    case DREVPARAM_FORCE:
        return drevThing_ParamFloat(t, &w->force);
    case DREVPARAM_RANGE:
        return drevThing_ParamFloat(t, &w->range);
    case DREVPARAM_RATE:
        return drevThing_ParamFloat(t, &w->rate);
    case DREVPARAM_ELEMENTSIZE:
        return drevThing_ParamFloat(t, &w->elementSize);
    case DREVPARAM_TRAILTHING:
        return drevThing_ParamTemplate(t, &w->trail);
    case DREVPARAM_TRAILCYLRADIUS:
        return drevThing_ParamFloat(t, &w->trailCylRadius);
    case DREVPARAM_TRAILRANDANGLE:
        return drevThing_ParamFloat(t, &w->trailRandAngle);
    case DREVPARAM_FLESHHIT:
        return drevThing_ParamTemplate(t, &w->fleshHit);
    default:
        return 0;
    }
}

static int drevThingParts_Item(Token t, drevThingRec* thing, int id)
{
    drevThingItem* item = &thing->item;
    switch (id) {
    case DREVPARAM_TYPEFLAGS:
        return drevThing_ParamHex(t, &item->typeFlags);
    case DREVPARAM_RESPAWN:
        return drevThing_ParamFloat(t, &item->respawn);
    case DREVPARAM_RESPAWNFACTOR:
        return drevThing_ParamFloat(t, &item->respawnFactor);
    default:
        return 0;
    }
}

// Explosion type flags the parameters set.
enum : uint32_t {
    DREVEXPLOSION_BLAST = 0x2,
    DREVEXPLOSION_DAMAGES = 0x4,
    DREVEXPLOSION_LIGHT_RAMP = 0x10,
};

static int drevThingParts_ExplosionFloat(Token t, drevThingRec* thing, float* out, uint32_t flags)
{
    if (!drevThing_ParamFloat(t, out))
        return 0;
    thing->explosion.typeFlags |= flags;
    return 1;
}

static int drevThingParts_BlastTime(Token t, drevThingRec* thing)
{
    float secs = 0.0f;
    if (!drevThing_ParamNonNegative(t, &secs))
        return 0;
    double ms = (double)secs * 1000.0;
    if (ms > 4294967295.0) {
        return drevThing_ParamRefused(t);
    }
    thing->explosion.blastTime = (uint32_t)ms;
    thing->explosion.typeFlags |= DREVEXPLOSION_BLAST;
    return 1;
}

static int drevThingParts_FlashRGB(Token t, drevThingRec* thing)
{
    int rgb[3];
    int n = -1;
    if (sscanf(t->value, "(%d/%d/%d)%n", &rgb[0], &rgb[1], &rgb[2], &n) != 3 || n < 0 || t->value[n]) {
        return drevThing_ParamRefused(t);
    }
    memcpy(thing->explosion.flashRGB, rgb, sizeof rgb);
    return 1;
}

static int drevThingParts_Debris(Token t, drevThingRec* thing)
{
    drevThingRec* debris = nullptr;
    drevThing_ParamTemplate(t, &debris);
    for (drevThingRec*& slot : thing->explosion.aDebris) {
        if (!slot) {
            slot = debris;
            break;
        }
    }
    return 1;
}

static int drevThingParts_Explosion(Token t, drevThingRec* thing, int id)
{
    drevThingExplosion* e = &thing->explosion;
    switch (id) {
    case DREVPARAM_TYPEFLAGS:
        return drevThing_ParamHex(t, &e->typeFlags);
    case DREVPARAM_DAMAGE:
        return drevThingParts_ExplosionFloat(t, thing, &e->damage, DREVEXPLOSION_BLAST | DREVEXPLOSION_DAMAGES);
    case DREVPARAM_DAMAGECLASS:
        return drevThing_ParamHex(t, &e->damageClass);
    case DREVPARAM_BLASTTIME:
        return drevThingParts_BlastTime(t, thing);
    case DREVPARAM_FORCE:
        return drevThingParts_ExplosionFloat(t, thing, &e->force, DREVEXPLOSION_BLAST);
    case DREVPARAM_MAXLIGHT:
        return drevThingParts_ExplosionFloat(t, thing, &e->maxLight, DREVEXPLOSION_LIGHT_RAMP);
    case DREVPARAM_RANGE:
        return drevThingParts_ExplosionFloat(t, thing, &e->range, DREVEXPLOSION_BLAST);
    case DREVPARAM_FLASHRGB:
        return drevThingParts_FlashRGB(t, thing);
    case DREVPARAM_DEBRIS:
        return drevThingParts_Debris(t, thing);
    default:
        return 0;
    }
}

static int drevThingParts_Particle(Token t, drevThingRec* thing, int id)
{
    drevThingParticle* p = &thing->particle;
    switch (id) {
    case DREVPARAM_TYPEFLAGS:
        return drevThing_ParamHex(t, &p->typeFlags);
    case DREVPARAM_MAXTHRUST:
        return drevThing_ParamFloat(t, &p->growthSpeed);
    case DREVPARAM_RANGE:
        return drevThing_ParamFloat(t, &p->range);
    case DREVPARAM_MATERIAL:
        p->material = drevMaterial_Load(t->value, 0, 0);
        return 1;
    case DREVPARAM_RATE:
        return drevThing_ParamFloat(t, &p->rate);
    case DREVPARAM_COUNT:
        return drevThing_ParamInt(t, &p->count);
    case DREVPARAM_ELEMENTSIZE:
        return drevThing_ParamFloat(t, &p->elementSize);
    case DREVPARAM_MINSIZE:
        return drevThing_ParamFloat(t, &p->minSize);
    case DREVPARAM_PITCHRANGE:
        return drevThing_ParamFloat(t, &p->pitchRange);
    case DREVPARAM_YAWRANGE:
        return drevThing_ParamFloat(t, &p->yawRange);
    default:
        return 0;
    }
}

static int drevThingParts_Physics(Token t, drevThingRec* thing, int id)
{
    drevThingPhysics* p = &thing->physics;
    switch (id) {
    case DREVPARAM_SURFDRAG:
        return drevThing_ParamNonNegative(t, &p->surfdrag);
    case DREVPARAM_AIRDRAG:
        return drevThing_ParamNonNegative(t, &p->airdrag);
    case DREVPARAM_STATICDRAG:
        return drevThing_ParamNonNegative(t, &p->staticdrag);
    case DREVPARAM_MASS:
        return drevThing_ParamNonNegative(t, &p->mass);
    case DREVPARAM_HEIGHT:
        return drevThing_ParamNonNegative(t, &p->height);
    case DREVPARAM_PHYSFLAGS:
        return drevThing_ParamHex(t, &p->physflags);
    case DREVPARAM_MAXROTVEL:
        return drevThing_ParamNonNegative(t, &p->maxrotvel);
    case DREVPARAM_MAXVEL:
        return drevThing_ParamNonNegative(t, &p->maxvel);
    case DREVPARAM_VEL:
        return drevThing_ParamVector(t, &p->vel);
    case DREVPARAM_ANGVEL:
        return drevThing_ParamVector(t, &p->angvel);
    case DREVPARAM_ORIENTSPEED:
        return drevThing_ParamNonNegative(t, &p->orientspeed);
    case DREVPARAM_BUOYANCY:
        return drevThing_ParamFloat(t, &p->buoyancy);
    default:
        return 0;
    }
}

// A path holds at most this many frames.
static constexpr int32_t DREVTHINGPARTS_MAX_FRAMES = 0x10000;

static int drevThingParts_NumFrames(Token t, drevThingRec* thing)
{
    drevThingPathMove* path = &thing->path;
    int32_t n = 0;
    if (path->aFrames || !drevThing_ParamInt(t, &n))
        return 0;
    if (n <= 0 || n > DREVTHINGPARTS_MAX_FRAMES) {
        return drevThing_ParamRefused(t);
    }
    size_t size = (size_t)n * sizeof(drevPathFrame);
    path->aFrames = (drevPathFrame*)stdPlatform_pHS->alloc(size);
    if (!path->aFrames)
        return 0;
    memset(path->aFrames, 0, size);
    path->capacity = (uint32_t)n;
    path->numFrames = 0;
    return 1;
}

static int drevThingParts_Frame(Token t, drevThingRec* thing)
{
    drevPathFrame frame{};
    int n = -1;
    if (sscanf(t->value, "(%f/%f/%f:%f/%f/%f)%n", &frame.pos.x, &frame.pos.y, &frame.pos.z, &frame.angles.x,
               &frame.angles.y, &frame.angles.z, &n) != 6 ||
        n < 0 || t->value[n]) {
        return drevThing_ParamRefused(t);
    }
    drevThingPathMove* path = &thing->path;
    if (path->aFrames && path->numFrames < path->capacity)
        path->aFrames[path->numFrames++] = frame;
    return 1;
}

static int drevThingParts_Path(Token t, drevThingRec* thing, int id)
{
    if (id == DREVPARAM_NUMFRAMES)
        return drevThingParts_NumFrames(t, thing);
    if (id == DREVPARAM_FRAME)
        return drevThingParts_Frame(t, thing);
    return 0;
}

int (*drevActor_ParseParam)(const stdTextFileArg*, drevThingRec*, int) = drevThingParts_Actor;
int (*drevWeapon_ParseParam)(const stdTextFileArg*, drevThingRec*, int) = drevThingParts_Weapon;
int (*drevItem_ParseParam)(const stdTextFileArg*, drevThingRec*, int) = drevThingParts_Item;
int (*drevExplosion_ParseParam)(const stdTextFileArg*, drevThingRec*, int) = drevThingParts_Explosion;
int (*drevParticle_ParseParam)(const stdTextFileArg*, drevThingRec*, int) = drevThingParts_Particle;
int (*drevPhysics_ParseParam)(const stdTextFileArg*, drevThingRec*, int) = drevThingParts_Physics;
int (*drevPathMove_ParseParam)(const stdTextFileArg*, drevThingRec*, int) = drevThingParts_Path;
