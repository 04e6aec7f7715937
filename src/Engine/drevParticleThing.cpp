// The particle part of a thing: its parameters, its cloud, tick and expiry.
#include "Engine/drevParticle.h"

int drevParticle_ParseParam(const stdTextFileArg*, drevThingRec*, int) { return 0; }
void drevParticle_Create(drevThingRec*) {}
void drevParticle_Tick(drevThingRec*, float) {}
void drevParticle_Expire(drevThingRec*) {}
void drevParticle_Free(drevThingRec*) {}
