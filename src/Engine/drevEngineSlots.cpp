// Harmless defaults of the engine modules' slots that the world and the
// engine main call before those modules exist.
#include "Engine/drevActor.h"
#include "Engine/drevMusic.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"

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
