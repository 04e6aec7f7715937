// Harmless defaults of the engine modules' slots that the world and the
// engine main call before those modules exist.
#include "Engine/drevAnim.h"
#include "Engine/drevCamera.h"
#include "Engine/drevParticle.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevRender.h"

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

int (*drevPhysics_FindFloor)(drevThingRec*, int) = [](drevThingRec*, int) { return 0; };

drevCameraRec drevCamera_aCameras[DREVCAMERA_NUM_SLOTS];
drevCameraRec* drevCamera_pCurrent = nullptr;
int (*drevCamera_SetCurrent)(drevCameraRec*) = [](drevCameraRec*) { return 0; };
