// Harmless defaults of the engine services the gameplay modules call before
// their owners exist: no camera, no hit, nothing played.
#include "Gameplay/drevServiceSlots.h"

#include "World/drevThing.h"

drevCameraRec* (*drevCamera_GetByType)(int) = [](int) -> drevCameraRec* { return nullptr; };
drevCameraRec* (*drevCamera_GetCurrent)() = []() -> drevCameraRec* { return nullptr; };
int (*drevCamera_GetType)(const drevCameraRec*) = [](const drevCameraRec*) { return 0; };
float (*drevCamera_GetFov)(const drevCameraRec*) = [](const drevCameraRec*) { return 90.0f; };
int (*drevCamera_SetCurrent)(drevCameraRec*) = [](drevCameraRec*) { return 0; };
void (*drevCamera_RestoreCurrent)() = [] {};
void (*drevCamera_SetFocus)(drevCameraRec*, drevThingRec*, drevThingRec*) = [](drevCameraRec*, drevThingRec*,
                                                                               drevThingRec*) {};
void (*drevCamera_Update)(drevCameraRec*) = [](drevCameraRec*) {};
uint32_t (*drevCamera_GetStateFlags)() = [] { return 0u; };
void (*drevCamera_SetFixedFrame)(const rendMatrix34*) = [](const rendMatrix34*) {};

void (*drevCollide_Search)(drevSectorRec*, drevThingRec*, const rendVector3*, const rendVector3*, float, float,
                           uint32_t) = [](drevSectorRec*, drevThingRec*, const rendVector3*, const rendVector3*, float,
                                          float, uint32_t) {};
drevCollideHit* (*drevCollide_NextHit)() = []() -> drevCollideHit* { return nullptr; };
void (*drevCollide_EndSearch)() = [] {};
drevSectorRec* (*drevCollide_TraceSector)(drevSectorRec*, const rendVector3*, const rendVector3*,
                                          uint32_t) = [](drevSectorRec* sector, const rendVector3*,
                                                         const rendVector3*, uint32_t) { return sector; };

void (*drevThing_Detach)(drevThingRec*) = [](drevThingRec* thing) {
    if (thing)
        thing->attach.flags = 0;
};
void (*drevThing_DetachChildren)(drevThingRec*) = [](drevThingRec*) {};
void (*drevThing_EnterSector)(drevThingRec*, drevSectorRec*, int) = [](drevThingRec*, drevSectorRec*, int) {};
void (*drevThing_LeaveSector)(drevThingRec*) = [](drevThingRec*) {};
void (*drevThing_LinkToSector)(drevThingRec*, drevSectorRec*, int, int) = [](drevThingRec* thing, drevSectorRec* sector,
                                                                            int, int) {
    if (thing)
        thing->sector = sector;
};
void (*drevThing_QueueSync)(drevThingRec*, uint32_t) = [](drevThingRec*, uint32_t) {};
int (*drevThing_SetModel)(drevThingRec*, rendModel*) = [](drevThingRec*, rendModel*) { return 0; };

// Until physics and actors land, the motion and head angles are the record's own fields.
void (*drevPhysics_ResetMotion)(drevThingRec*) = [](drevThingRec* thing) {
    if (thing) {
        thing->physics.vel = thing->physics.angvel = thing->physics.thrust = rendVector3{0.0f, 0.0f, 0.0f};
    }
};
void (*drevPhysics_AlignUpVector)(drevThingRec*, const rendVector3*, float) = [](drevThingRec*, const rendVector3*,
                                                                                 float) {};
void (*drevActor_SetHeadPitch)(drevThingRec*, const rendVector3*) = [](drevThingRec* thing, const rendVector3* angles) {
    if (thing && angles)
        thing->actor.headAngles = *angles;
};
void (*drevActor_Damage)(drevThingRec*, drevThingRec*, float, int) = [](drevThingRec*, drevThingRec*, float, int) {};

int (*drevPuppet_PlayMode)(drevThingRec*, int, void*) = [](drevThingRec*, int, void*) { return -1; };
int (*drevSoundClass_PlayModeRandom)(drevThingRec*, int) = [](drevThingRec*, int) { return 0; };
void (*drevSoundMixer_StopThingSounds)(drevThingRec*, void*) = [](drevThingRec*, void*) {};

void* (*drevSoundMixer_PlaySound)(drevSoundRec*, float, float, uint32_t) = [](drevSoundRec*, float, float,
                                                                              uint32_t) -> void* { return nullptr; };
void (*drevSoundMixer_StopChannel)(void*) = [](void*) {};
