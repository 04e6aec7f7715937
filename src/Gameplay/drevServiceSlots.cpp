// Harmless defaults of the engine services the gameplay modules call before
// their owners exist: no hit; motion and head angles kept in the record.
#include "Gameplay/drevServiceSlots.h"

#include "World/drevThing.h"

void (*drevCollide_Search)(drevSectorRec*, drevThingRec*, const rendVector3*, const rendVector3*, float, float,
                           uint32_t) = [](drevSectorRec*, drevThingRec*, const rendVector3*, const rendVector3*, float,
                                          float, uint32_t) {};
drevCollideHit* (*drevCollide_NextHit)() = []() -> drevCollideHit* { return nullptr; };
void (*drevCollide_EndSearch)() = [] {};

void (*drevPhysics_ResetMotion)(drevThingRec*) = [](drevThingRec* thing) {
    if (thing)
        thing->physics.vel = thing->physics.angvel = thing->physics.thrust = rendVector3{0.0f, 0.0f, 0.0f};
};
void (*drevPhysics_AlignUpVector)(drevThingRec*, const rendVector3*, float) = [](drevThingRec*, const rendVector3*,
                                                                                 float) {};
void (*drevActor_SetHeadPitch)(drevThingRec*, const rendVector3*) = [](drevThingRec* thing, const rendVector3* angles) {
    if (thing && angles)
        thing->actor.headAngles = *angles;
};
