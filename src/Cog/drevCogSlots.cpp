// The script system's engine slots: the calls the engine and the world make
// into the script system, bound to its message and level modules.
#include "Ai/drevAIClass.h"
#include "Cog/drevCog.h"
#include "Cog/drevCogVerbsThing.h"
#include "Cog/drevCogVerbs.h"
#include "Cog/drevCogVerbsCore.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSound.h"
#include "Render/rendKeyframe.h"

void (*drevCog_StartLevel)() = [] { drevCogLevel_Start(); };
void (*drevCog_EndLevel)() = drevCogLevel_End;
void (*drevCog_TickAll)() = drevCogMessage_TickAll;
void (*drevCog_SendToAll)(int, int, int, int, int) = drevCogMessage_SendToAll;
void (*drevCog_SendMessage)(drevCogRec*, int, int, int, int, int, int) = drevCogMessage_Send;
int (*drevCog_SendPlayerAction)(int, int, float) = drevCogMessage_SendPlayerAction;
float (*drevCog_SendToSurfaceEx)(drevSurfaceRec*, drevThingRec*, int, float, float, float,
                                 float) = drevCogMessage_SendToSurfaceEx;
int (*drevCog_ReadScriptsSection)(drevWorldRec*, int) = drevCogLevel_ReadScriptsSection;
int (*drevCog_ReadCogsSection)(drevWorldRec*, int) = drevCogLevel_ReadCogsSection;
void (*drevCog_FreeWorld)(drevWorldRec*) = drevCogLevel_FreeWorld;

void (*drevCog_SendToThing)(drevThingRec*, drevThingRec*, int) = drevCogMessage_SendToThing;
float (*drevCog_SendToThingEx)(drevThingRec*, drevThingRec*, int, float, float, float,
                               float) = drevCogMessage_SendToThingEx;
void (*drevCog_SendToSector)(drevSectorRec*, drevThingRec*, int) = drevCogMessage_SendToSector;
void (*drevCog_SendToSurface)(drevSurfaceRec*, drevThingRec*, int) = drevCogMessage_SendToSurface;
void (*drevCog_ThingTick)(drevThingRec*) = drevCogMessage_ThingTick;
drevCogRec* (*drevCog_CreateFromScript)(const char*) = drevCogLevel_CreateFromScript;

// Value texts of the named kinds: the record loaded by that name, -1 for none.
int32_t (*drevCogLevel_FindKeyframe)(const char*) = [](const char* name) -> int32_t {
    const rendKeyframe* keyframe = drevPuppet_LoadKeyframe(name);
    return keyframe ? keyframe->index : -1;
};
int32_t (*drevCogLevel_FindSound)(const char*) = [](const char* name) -> int32_t {
    const drevSoundRec* sound = drevSound_Load(name, 0);
    return sound ? (int32_t)sound->index : -1;
};
int32_t (*drevCogLevel_FindAIClass)(const char*) = [](const char* name) -> int32_t {
    const drevAIClassRec* aiClass = drevAIClass_Load(name);
    return aiClass ? (int32_t)aiClass->index : -1;
};

void (*drevCogVerbsCore_Register)(drevCogSymbolTable*) = drevCogVerbsCore_RegisterAll;
void (*drevCogVerbsThing_Register)(drevCogSymbolTable*) = [](drevCogSymbolTable* table) { drevCogVerbsThing_RegisterAll(table); };
void (*drevCogVerbsAI_Register)(drevCogSymbolTable*) = drevCogVerbsAI_RegisterAll;
void (*drevCogVerbsSurface_Register)(drevCogSymbolTable*) = drevCogVerbsSurface_RegisterAll;
void (*drevCogVerbsSound_Register)(drevCogSymbolTable*) = drevCogVerbsSound_RegisterAll;
void (*drevCogVerbsSector_Register)(drevCogSymbolTable*) = drevCogVerbsSector_RegisterAll;
void (*drevCogVerbsPlayer_Register)(drevCogSymbolTable*) = drevCogVerbsPlayer_RegisterAll;
