// Harmless defaults of the engine modules' slots that the world, the things
// and the engine main call before those modules exist.
#include "Engine/drevActor.h"
#include "Engine/drevCollide.h"
#include "Engine/drevExplosion.h"
#include "Engine/drevItem.h"
#include "Engine/drevMusic.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "Render/rendVector.h"

// Each slot is a function pointer set to a captureless lambda that does nothing, so callers need
// no null check. A module replaces the slot by assigning its own function.
void (*drevSoundMixer_Open)(int) = [](int) {};
void (*drevSoundMixer_Close)() = [] {};
void (*drevSoundMixer_Tick)(float) = [](float) {};

void (*drevMusic_Stop)() = [] {};
void (*drevMusic_Tick)(int) = [](int) {};

// With no sound module loaded, every load gives no sound.
drevSoundRec* (*drevSound_Load)(const char*, int) = [](const char*, int) -> drevSoundRec* { return nullptr; };
// The section loaders report success, so loading a world goes on without sound data.
int (*drevSound_LoadSoundsSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
void (*drevSound_FreeWorldSounds)(drevWorldRec*) = [](drevWorldRec*) {};

int (*drevSoundClass_LoadSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
void (*drevSoundClass_FreeWorldClasses)(drevWorldRec*) = [](drevWorldRec*) {};

// Health is left as the template gave it.
void (*drevActor_ScaleHealthForDifficulty)(drevThingRec*) = [](drevThingRec*) {};

// What the thing module calls; the parameter readers' defaults live with the
// thing module (drevThingParts.cpp), since they fill its records.

float (*drevActor_Damage)(drevThingRec*, drevThingRec*, float, uint32_t) = [](drevThingRec*, drevThingRec*, float,
                                                                              uint32_t) { return 0.0f; };
void (*drevActor_TickDrowning)(drevThingRec*, uint32_t) = [](drevThingRec*, uint32_t) {};
void (*drevActor_BecomeCorpse)(drevThingRec*) = [](drevThingRec*) {};
void (*drevActor_CorpseExpire)(drevThingRec*) = [](drevThingRec*) {};

// Items and explosions get no set-up or tick until their modules fill these slots.
void (*drevItem_Init)(drevThingRec*) = [](drevThingRec*) {};
void (*drevItem_Respawn)(drevThingRec*) = [](drevThingRec*) {};
void (*drevExplosion_Init)(drevThingRec*) = [](drevThingRec*) {};
void (*drevExplosion_Tick)(drevThingRec*) = [](drevThingRec*) {};

drevSoundClassRec* (*drevSoundClass_Load)(const char*) = [](const char*) -> drevSoundClassRec* { return nullptr; };
// The play slots return null, the same as a sound that failed to start.
void* (*drevSoundClass_PlayModeRandom)(drevThingRec*, int) = [](drevThingRec*, int) -> void* { return nullptr; };
void* (*drevSoundClass_PlayModeFirst)(drevThingRec*, int) = [](drevThingRec*, int) -> void* { return nullptr; };
void* (*drevSoundClass_PlayModeScaled)(drevThingRec*, int, float) = [](drevThingRec*, int, float) -> void* {
    return nullptr;
};
void (*drevSoundClass_StopMode)(drevThingRec*, int) = [](drevThingRec*, int) {};
// Stopping a thing's sounds does nothing while no mixer is present.
void (*drevSoundMixer_StopThing)(drevThingRec*) = [](drevThingRec*) {};

