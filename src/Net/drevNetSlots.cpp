// Harmless defaults of the session modules' slots that the engine calls
// before those modules exist.
#include "Net/drevMulti.h"
#include "Net/drevNetCog.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"
#include "Net/drevSaveGame.h"

uint32_t drevNetMsg_outputMask = 0;
int drevNetMsg_bSessionOpen = 0;
void (*drevNetMsg_ProcessIncoming)() = [] {};

void (*drevMulti_SetupLevel)() = [] {};
void (*drevMulti_Tick)(uint32_t) = [](uint32_t) {};
void (*drevMulti_SendPlayerInfo)(int, int, int) = [](int, int, int) {};
void (*drevMulti_CountDeath)(drevPlayerRec*, drevThingRec*, drevThingRec*) = [](drevPlayerRec*, drevThingRec*,
                                                                                drevThingRec*) {};
uint32_t drevMulti_gameFlags = 0;
char16_t drevMulti_localName[32];

void (*drevNetThing_SendDeath)(drevThingRec*, drevThingRec*, int, int, uint32_t) = [](drevThingRec*, drevThingRec*, int,
                                                                                      int, uint32_t) {};
void (*drevNetThing_SendState)(drevThingRec*, int, uint32_t) = [](drevThingRec*, int, uint32_t) {};
void (*drevNetThing_SendFullThing)(drevThingRec*, int, uint32_t) = [](drevThingRec*, int, uint32_t) {};
void (*drevNetThing_SendPlayMode)(drevThingRec*, int, int, int, uint32_t) = [](drevThingRec*, int, int, int,
                                                                               uint32_t) {};
void (*drevNetThing_SendPlaySoundMode)(drevThingRec*, int, int, float) = [](drevThingRec*, int, int, float) {};

void (*drevNetWorld_SendSector)(drevSectorRec*, int, uint32_t) = [](drevSectorRec*, int, uint32_t) {};
void (*drevNetWorld_SendSectorFlags)(drevSectorRec*, int, uint32_t) = [](drevSectorRec*, int, uint32_t) {};
void (*drevNetWorld_SendSurface)(drevSurfaceRec*, int, uint32_t) = [](drevSurfaceRec*, int, uint32_t) {};

void (*drevNetCog_SendMessage)(drevCogRec*, int, int, int, int, int, int, float, float, float,
                               float) = [](drevCogRec*, int, int, int, int, int, int, float, float, float, float) {};

char drevSaveGame_lastName[DREVSAVEGAME_NAME_SIZE];
void (*drevSaveGame_ProcessPending)() = [] {};
int (*drevSaveGame_RequestLoad)(const char*, int, int) = [](const char*, int, int) { return 0; };
int (*drevSaveGame_RequestSave)(const char*, int, int, const char16_t*) = [](const char*, int, int,
                                                                            const char16_t*) { return 0; };
