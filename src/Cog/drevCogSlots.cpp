// The script system's engine slots: the calls the engine and the world make
// into the script system, bound to its message and level modules.
#include "Cog/drevCog.h"
#include "Cog/drevCogVerbsThing.h"
#include "Cog/drevCogVerbs.h"
#include "Cog/drevCogVerbsCore.h"
#include "Engine/drevGameHooks.h"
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
int drevCog_ReadScriptsSection(drevWorldRec* world, int mode) { return drevCogLevel_ReadScriptsSection(world, mode); }
int drevCog_ReadCogsSection(drevWorldRec* world, int mode) { return drevCogLevel_ReadCogsSection(world, mode); }
void drevCog_FreeWorld(drevWorldRec* world) { drevCogLevel_FreeWorld(world); }

void (*drevCog_SendToThing)(drevThingRec*, drevThingRec*, int) = drevCogMessage_SendToThing;
float (*drevCog_SendToThingEx)(drevThingRec*, drevThingRec*, int, float, float, float,
                               float) = drevCogMessage_SendToThingEx;
void (*drevCog_SendToSector)(drevSectorRec*, drevThingRec*, int) = drevCogMessage_SendToSector;
void (*drevCog_SendToSurface)(drevSurfaceRec*, drevThingRec*, int) = drevCogMessage_SendToSurface;
void (*drevCog_ThingTick)(drevThingRec*) = drevCogMessage_ThingTick;
drevCogRec* (*drevCog_CreateFromScript)(const char*) = drevCogLevel_CreateFromScript;

// Value texts of the named kinds: the record loaded by that name, -1 for none.
int32_t drevCogLevel_FindKeyframe(const char* name)
{
    const rendKeyframe* keyframe = drevPuppet_LoadKeyframe(name);
    return keyframe ? keyframe->index : -1;
}
int32_t drevCogLevel_FindSound(const char* name)
{
    const drevSoundRec* sound = drevSound_Load(name, 0);
    return sound ? (int32_t)sound->index : -1;
}
int32_t drevCogLevel_FindAIClass(const char* name)
{
    return drevGameHooks_calls.aiClassIndex(name);
}

void drevCogVerbsCore_Register(drevCogSymbolTable* table) { drevCogVerbsCore_RegisterAll(table); }
void drevCogVerbsThing_Register(drevCogSymbolTable* table) { drevCogVerbsThing_RegisterAll(table); }
void drevCogVerbsAI_Register(drevCogSymbolTable* table) { drevCogVerbsAI_RegisterAll(table); }
void drevCogVerbsSurface_Register(drevCogSymbolTable* table) { drevCogVerbsSurface_RegisterAll(table); }
void drevCogVerbsSound_Register(drevCogSymbolTable* table) { drevCogVerbsSound_RegisterAll(table); }
void drevCogVerbsSector_Register(drevCogSymbolTable* table) { drevCogVerbsSector_RegisterAll(table); }
void drevCogVerbsPlayer_Register(drevCogSymbolTable* table) { drevCogVerbsPlayer_RegisterAll(table); }
