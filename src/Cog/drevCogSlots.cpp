// The script system's engine slots, and harmless defaults of what it needs
// from modules not built yet.
#include "Cog/drevCog.h"
#include "Cog/drevCogVerbs.h"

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

uint32_t (*drevCogThing_GetSerial)(const drevThingRec*) = [](const drevThingRec*) -> uint32_t { return 0; };
drevCogRec* (*drevCogThing_GetCaptureCog)(const drevThingRec*) = [](const drevThingRec*) -> drevCogRec* {
    return nullptr;
};
int (*drevCogThing_IsLive)(const drevThingRec*) = [](const drevThingRec* thing) {
    return thing && thing->type != DREVTHING_FREE ? 1 : 0;
};
int (*drevCogThing_IsPathMoving)(const drevThingRec*) = [](const drevThingRec*) { return 0; };
int (*drevCogThing_GetTimes)(drevThingRec*, drevCogThingTimes*) = [](drevThingRec*, drevCogThingTimes*) { return 0; };

int32_t (*drevCogLevel_FindTemplate)(const char*) = [](const char*) { return -1; };
int32_t (*drevCogLevel_FindKeyframe)(const char*) = [](const char*) { return -1; };
int32_t (*drevCogLevel_FindSound)(const char*) = [](const char*) { return -1; };
int32_t (*drevCogLevel_FindAIClass)(const char*) = [](const char*) { return -1; };

void (*drevCogVerbsCore_Register)(drevCogSymbolTable*) = [](drevCogSymbolTable*) {};
void (*drevCogVerbsThing_Register)(drevCogSymbolTable*) = [](drevCogSymbolTable*) {};
void (*drevCogVerbsAI_Register)(drevCogSymbolTable*) = [](drevCogSymbolTable*) {};
void (*drevCogVerbsSurface_Register)(drevCogSymbolTable*) = [](drevCogSymbolTable*) {};
void (*drevCogVerbsSound_Register)(drevCogSymbolTable*) = [](drevCogSymbolTable*) {};
void (*drevCogVerbsSector_Register)(drevCogSymbolTable*) = [](drevCogSymbolTable*) {};
void (*drevCogVerbsPlayer_Register)(drevCogSymbolTable*) = [](drevCogSymbolTable*) {};
