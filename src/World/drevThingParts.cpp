// The parameter readers of the type parts of weapons and particle clouds. Each is the
// slot its owning module declares; these defaults fill the thing record as
// the parameter table says, so templates load whole before those modules
// exist. A module that lands takes its slot over and drops the default here.
#include <cstdio>
#include <cstring>

#include "Engine/drevParticle.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPhysics.h"
#include "Gameplay/drevWeapon.h"
#include "General/stdCore.h"
#include "General/stdTextFile.h"
#include "World/drevMaterial.h"
#include "World/drevThing.h"

using Token = const stdTextFileArg*;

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

int (*drevWeapon_ParseParam)(const stdTextFileArg*, drevThingRec*, int) = drevThingParts_Weapon;
int (*drevParticle_ParseParam)(const stdTextFileArg*, drevThingRec*, int) = drevThingParts_Particle;
