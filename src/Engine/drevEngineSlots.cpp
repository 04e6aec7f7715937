// Harmless defaults of the engine modules' slots that the world and the
// engine main call before those modules exist.
#include "Engine/drevCollide.h"
#include "Engine/drevActor.h"
#include "Engine/drevExplosion.h"
#include "Engine/drevItem.h"
#include "Engine/drevMusic.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "Render/rendVector.h"

void (*drevSoundMixer_Open)(int) = [](int) {};
void (*drevSoundMixer_Close)() = [] {};
void (*drevSoundMixer_Tick)(float) = [](float) {};

void (*drevMusic_Stop)() = [] {};
void (*drevMusic_Tick)(int) = [](int) {};

drevSoundRec* (*drevSound_Load)(const char*, int) = [](const char*, int) -> drevSoundRec* { return nullptr; };
int (*drevSound_LoadSoundsSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
void (*drevSound_FreeWorldSounds)(drevWorldRec*) = [](drevWorldRec*) {};

int (*drevSoundClass_LoadSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
void (*drevSoundClass_FreeWorldClasses)(drevWorldRec*) = [](drevWorldRec*) {};

int (*drevPhysics_FindFloor)(drevThingRec*, int) = [](drevThingRec*, int) { return 0; };

void (*drevActor_ScaleHealthForDifficulty)(drevThingRec*) = [](drevThingRec*) {};

// What the thing module calls; the parameter readers' defaults live with the
// thing module (drevThingParts.cpp), since they fill its records.

void (*drevPhysics_Tick)(drevThingRec*, float) = [](drevThingRec*, float) {};

float (*drevActor_Damage)(drevThingRec*, drevThingRec*, float, uint32_t) = [](drevThingRec*, drevThingRec*, float,
                                                                              uint32_t) { return 0.0f; };
void (*drevActor_TickDrowning)(drevThingRec*, uint32_t) = [](drevThingRec*, uint32_t) {};
void (*drevActor_BecomeCorpse)(drevThingRec*) = [](drevThingRec*) {};
void (*drevActor_CorpseExpire)(drevThingRec*) = [](drevThingRec*) {};

void (*drevItem_Init)(drevThingRec*) = [](drevThingRec*) {};
void (*drevItem_Respawn)(drevThingRec*) = [](drevThingRec*) {};
void (*drevExplosion_Init)(drevThingRec*) = [](drevThingRec*) {};
void (*drevExplosion_Tick)(drevThingRec*) = [](drevThingRec*) {};

void (*drevPathMove_Tick)(drevThingRec*, float) = [](drevThingRec*, float) {};
void (*drevPathMove_CopyFramesOffset)(drevThingRec*, const drevThingRec*,
                                      const rendVector3*) = [](drevThingRec*, const drevThingRec*, const rendVector3*) {
};

drevSectorRec* (*drevCollide_TraceSector)(drevSectorRec*, const rendVector3*, rendVector3*,
                                          float) = [](drevSectorRec* sector, const rendVector3*, rendVector3*, float) {
    return sector;
};
float (*drevCollide_MoveThing)(drevThingRec*, const rendVector3*, float, int) = [](drevThingRec*, const rendVector3*,
                                                                                   float, int) { return 0.0f; };
void (*drevCollide_FallDamage)(drevThingRec*, float) = [](drevThingRec*, float) {};

drevSoundClassRec* (*drevSoundClass_Load)(const char*) = [](const char*) -> drevSoundClassRec* { return nullptr; };
void* (*drevSoundClass_PlayModeRandom)(drevThingRec*, int) = [](drevThingRec*, int) -> void* { return nullptr; };
void (*drevSoundMixer_StopThing)(drevThingRec*) = [](drevThingRec*) {};
void (*drevActor_Kill)(drevThingRec*, drevThingRec*, int) = [](drevThingRec*, drevThingRec*, int) {};

int (*drevMusic_Play)(int, int, int, int) = [](int, int, int, int) { return 0; };
void (*drevMusic_SetScriptVolume)(float) = [](float) {};

int32_t (*drevSound_GetIndex)(const drevSoundRec*) = [](const drevSoundRec*) -> int32_t { return -1; };
uint32_t (*drevSound_GetLengthMs)(const drevSoundRec*) = [](const drevSoundRec*) -> uint32_t { return 0; };

int (*drevSoundMixer_PlaySound)(drevSoundRec*, float, float, uint32_t) = [](drevSoundRec*, float, float, uint32_t) {
    return -1;
};
int (*drevSoundMixer_PlaySoundThing)(drevSoundRec*, drevThingRec*, float, float, float,
                                     uint32_t) = [](drevSoundRec*, drevThingRec*, float, float, float, uint32_t) {
    return -1;
};
int (*drevSoundMixer_PlaySoundPos)(drevSoundRec*, const rendVector3*, drevSectorRec*, float, float, float,
                                   uint32_t) = [](drevSoundRec*, const rendVector3*, drevSectorRec*, float, float,
                                                  float, uint32_t) { return -1; };
drevSoundChannel* (*drevSoundMixer_GetChannelById)(int) = [](int) -> drevSoundChannel* { return nullptr; };
void (*drevSoundMixer_StopChannel)(drevSoundChannel*) = [](drevSoundChannel*) {};
void (*drevSoundMixer_ChangeVolume)(drevSoundChannel*, float, float) = [](drevSoundChannel*, float, float) {};
void (*drevSoundMixer_ChangePitch)(drevSoundChannel*, float, float) = [](drevSoundChannel*, float, float) {};
int (*drevSoundMixer_GetChannelId)(const drevSoundChannel*) = [](const drevSoundChannel*) { return -1; };
void (*drevSoundMixer_StopAtFadeEnd)(drevSoundChannel*) = [](drevSoundChannel*) {};
void (*drevSoundMixer_SetSectorAmbient)(drevSectorRec*, drevSoundRec*, float) = [](drevSectorRec*, drevSoundRec*,
                                                                                 float) {};

