// Harmless defaults of the engine modules' slots that the world, the things
// and the engine main call before those modules exist.
#include "Engine/drevAnim.h"
#include "Engine/drevCamera.h"
#include "Engine/drevCollide.h"
#include "Engine/drevParticle.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevRender.h"
#include "Render/rendVector.h"

void (*drevRender_Open)() = [] {};
void (*drevRender_Close)() = [] {};

void (*drevAnim_Open)() = [] {};
void (*drevAnim_Close)() = [] {};
void (*drevAnim_Tick)(float) = [](float) {};

int (*drevPuppet_ParseAnimClassSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
int (*drevPuppet_ParseKeyframesSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
void (*drevPuppet_FreeKeyframes)(drevWorldRec*) = [](drevWorldRec*) {};
void (*drevPuppet_FreeClasses)(drevWorldRec*) = [](drevWorldRec*) {};

void (*drevParticle_FreeWorld)(drevWorldRec*) = [](drevWorldRec*) {};

drevCameraRec drevCamera_aCameras[DREVCAMERA_NUM_SLOTS];
drevCameraRec* drevCamera_pCurrent = nullptr;
int (*drevCamera_SetCurrent)(drevCameraRec*) = [](drevCameraRec*) { return 0; };

// What the thing module calls; the parameter readers' defaults live with the
// thing module (drevThingParts.cpp), since they fill its records.

rendParticle* (*drevParticle_Load)(const char*) = [](const char*) -> rendParticle* { return nullptr; };
void (*drevParticle_Create)(drevThingRec*) = [](drevThingRec*) {};
void (*drevParticle_Free)(drevThingRec*) = [](drevThingRec*) {};
void (*drevParticle_Expire)(drevThingRec*) = [](drevThingRec*) {};
void (*drevParticle_Tick)(drevThingRec*, float) = [](drevThingRec*, float) {};

drevPuppetClass* (*drevPuppet_LoadClass)(const char*) = [](const char*) -> drevPuppetClass* { return nullptr; };
void (*drevPuppet_New)(drevThingRec*) = [](drevThingRec*) {};
void (*drevPuppet_Free)(drevThingRec*) = [](drevThingRec*) {};
void (*drevPuppet_SetWaterMode)(drevThingRec*, int) = [](drevThingRec*, int) {};
int (*drevPuppet_PlayMode)(drevThingRec*, int, void*) = [](drevThingRec*, int, void*) { return -1; };
void (*drevPuppet_Tick)(drevThingRec*, float) = [](drevThingRec*, float) {};

void (*drevAnim_GetSurfaceSlide)(const drevSurfaceRec*, rendVector3* out) = [](const drevSurfaceRec*,
                                                                               rendVector3* out) {
    if (out)
        *out = rendVector3{0.0f, 0.0f, 0.0f};
};

void (*drevPuppet_Reset)(drevThingRec*) = [](drevThingRec*) {};
int (*drevPuppet_GetJointNode)(const drevThingRec*, int) = [](const drevThingRec*, int) { return -1; };
int (*drevAnim_StartThingAnim)(drevThingRec*, float, uint32_t) = [](drevThingRec*, float, uint32_t) { return 0; };
