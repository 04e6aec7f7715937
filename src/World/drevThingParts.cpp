// The parameter reader of the type part of particle clouds. It is the
// slot its owning module declares; these defaults fill the thing record as
// the parameter table says, so templates load whole before those modules
// exist. A module that lands takes its slot over and drops the default here.
#include <cstdio>
#include <cstring>

#include "Engine/drevParticle.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPhysics.h"
#include "General/stdCore.h"
#include "General/stdTextFile.h"
#include "Render/rendParticle.h"
#include "World/drevMaterial.h"
#include "World/drevThing.h"

using Token = const stdTextFileArg*;

int drevParticle_ParseParam(Token t, drevThingRec* thing, int id)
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
    case DREVPARAM_COUNT: {
        int32_t count = 0;
        if (!drevThing_ParamInt(t, &count))
            return 0;
        if (count < 0 || count > RENDPARTICLE_MAX_PARTICLES)
            return drevThing_ParamRefused(t);
        p->count = count;
        return 1;
    }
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
