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
char16_t drevMulti_localName[32];

void (*drevNetThing_SendDeath)(drevThingRec*, drevThingRec*, int, int, uint32_t) = [](drevThingRec*, drevThingRec*, int,
                                                                                      int, uint32_t) {};
void (*drevNetThing_SendState)(drevThingRec*, int, uint32_t) = [](drevThingRec*, int, uint32_t) {};
void (*drevNetThing_SendFullThing)(drevThingRec*, int, uint32_t) = [](drevThingRec*, int, uint32_t) {};
void (*drevNetThing_SendPlayMode)(drevThingRec*, int, int, int, uint32_t) = [](drevThingRec*, int, int, int, uint32_t) {
};
void (*drevNetThing_SendPlaySoundMode)(drevThingRec*, int, int, float) = [](drevThingRec*, int, int, float) {};

void (*drevNetWorld_SendSector)(drevSectorRec*, int, uint32_t) = [](drevSectorRec*, int, uint32_t) {};
void (*drevNetWorld_SendSectorFlags)(drevSectorRec*, int, uint32_t) = [](drevSectorRec*, int, uint32_t) {};
void (*drevNetWorld_SendSurface)(drevSurfaceRec*, int, uint32_t) = [](drevSurfaceRec*, int, uint32_t) {};

void (*drevNetCog_SendMessage)(drevCogRec*, int, int, int, int, int, int, float, float, float, float,
                               int) = [](drevCogRec*, int, int, int, int, int, int, float, float, float, float, int) {};

char drevSaveGame_lastName[DREVSAVEGAME_NAME_SIZE];
void (*drevSaveGame_ProcessPending)() = [] {};
int (*drevSaveGame_RequestSave)(const char*, int, int, const char16_t*) = [](const char*, int, int,
                                                                            const char16_t*) { return 0; };

void (*drevNetThing_SendPlaySound)(drevThingRec*, const rendVector3*, drevSoundRec*, float, float, uint32_t, uint32_t,
                                   int, uint32_t) = [](drevThingRec*, const rendVector3*, drevSoundRec*, float, float,
                                                       uint32_t, uint32_t, int, uint32_t) {};
void (*drevNetThing_SendTakeItem)(drevThingRec*, drevThingRec*, uint32_t) = [](drevThingRec*, drevThingRec*,
                                                                              uint32_t) {};
int drevMulti_bHost = 0;
void (*drevMulti_AddRemovedThing)(uint32_t) = [](uint32_t) {};
void (*drevNetThing_SendPos)(drevThingRec*, int, int) = [](drevThingRec*, int, int) {};
#include "Net/drevNetThing.h"

uint32_t drevMulti_modeFlags = 0;
int32_t drevMulti_scoreLimit = 0;
int32_t drevMulti_aTeamScores[5] = {};
uint32_t drevMulti_timeLimitMs = 0;
void (*drevMulti_RequestPlayerList)() = [] {};

void (*drevNetWorld_SendAnim)(drevAnimSlot*, int, uint32_t) = [](drevAnimSlot*, int, uint32_t) {};

void (*drevNetThing_SendStopSound)(void*, float, int, uint32_t) = [](void*, float, int, uint32_t) {};
int (*drevSaveGame_RequestLoad)(const char*, int, int) = [](const char*, int, int) { return 0; };

int (*drevNetMsg_Startup)() = []() { return 0; };
void (*drevNetMsg_Shutdown)() = []() {};
void (*drevNetMsg_SetHandler)(int, drevNetMsgHandler) = [](int, drevNetMsgHandler) {};
int (*drevNetMsg_Send)(drevNetMsgRec*, int, uint32_t, int) = [](drevNetMsgRec*, int, uint32_t, int) { return 1; };
int (*drevNetMsg_Dispatch)(drevNetMsgRec*) = [](drevNetMsgRec*) { return 1; };
void (*drevNetMsg_StopProcessing)() = []() {};
void (*drevNetMsg_ClearQueues)() = []() {};
void (*drevNetMsg_Resend)(void*, int) = [](void*, int) {};
int (*drevNetMsg_HandleAck)(drevNetMsgRec*) = [](drevNetMsgRec*) { return 0; };

void (*drevNetThing_SendFire)(drevThingRec*, drevThingRec*, const rendVector3*, const rendVector3*, drevSoundRec*, int,
                              float, uint32_t, float, int, int, uint32_t,
                              void*) = [](drevThingRec*, drevThingRec*, const rendVector3*, const rendVector3*,
                                          drevSoundRec*, int, float, uint32_t, float, int, int, uint32_t, void*) {};
void (*drevNetThing_RequestTakeItem)(drevThingRec*, drevThingRec*, uint32_t) = [](drevThingRec*, drevThingRec*,
                                                                                  uint32_t) {};
void (*drevNetWorld_SendAIState)(drevAIActor*, int, uint32_t) = [](drevAIActor*, int, uint32_t) {};
void (*drevNetWorld_SendBin)(drevThingRec*, int, int, uint32_t) = [](drevThingRec*, int, int, uint32_t) {};
void (*drevNetWorld_SendPuppetState)(drevThingRec*, int, uint32_t) = [](drevThingRec*, int, uint32_t) {};
void (*drevNetWorld_SendTimer)(void*, int, uint32_t) = [](void*, int, uint32_t) {};
void (*drevNetWorld_SendCameraState)(int, uint32_t) = [](int, uint32_t) {};
void (*drevNetWorld_SendPalEffects)(int, uint32_t) = [](int, uint32_t) {};
void (*drevNetWorld_SendMusicState)(int, uint32_t) = [](int, uint32_t) {};

int (*drevMulti_Startup)() = []() { return 0; };
void (*drevMulti_Shutdown)() = []() {};
int (*drevMulti_InitConnection)(int) = [](int) { return 0; };
void (*drevMulti_CloseConnection)() = []() {};
void (*drevMulti_CloseSession)() = []() {};
int (*drevMulti_EnumSessions)(int, const char16_t*) = [](int, const char16_t*) { return 0; };
void (*drevMulti_StopEnumSessions)() = []() {};
int (*drevMulti_JoinSession)(int, const char16_t*) = [](int, const char16_t*) { return 0; };
int (*drevMulti_CreateSession)(void*) = [](void*) { return 0; };
int (*drevMulti_UpdateSession)(void*) = [](void*) { return 0; };
int (*drevMulti_HostGame)(const char16_t*, const char16_t*, const char*, const char*, int, uint32_t, uint32_t, uint32_t,
                          int) = [](const char16_t*, const char16_t*, const char*, const char*, int, uint32_t, uint32_t,
                                    uint32_t, int) { return 0; };
void (*drevMulti_StartClient)(uint32_t) = [](uint32_t) {};
int (*drevMulti_LobbyConnect)() = []() { return 0; };
void (*drevMulti_StartGame)() = []() {};
void (*drevMulti_LeaveGame)() = []() {};
void (*drevMulti_ReportResults)() = []() {};
void (*drevMulti_DrainMessages)() = []() {};
void (*drevMulti_SendChat)(const char*, int, int) = [](const char*, int, int) {};
void (*drevMulti_SendChatList)(const char*, int, const int*, int) = [](const char*, int, const int*, int) {};
void (*drevMulti_SendPing)(int) = [](int) {};
void (*drevMulti_SendKick)(int) = [](int) {};
void (*drevMulti_SendPlayerList)(int, int) = [](int, int) {};
void (*drevMulti_SetJoinHook)(drevMultiJoinHook) = [](drevMultiJoinHook) {};
void (*drevMulti_ScheduleEnd)(uint32_t, int) = [](uint32_t, int) {};
void (*drevMulti_UpdateScores)() = []() {};
int (*drevMulti_FindPlayerByNetId)(int) = [](int) { return -1; };
void (*drevMulti_PlayerLeft)(int) = [](int) {};
int (*drevMulti_SendRaw)(drevNetMsgRec*, int) = [](drevNetMsgRec*, int) { return 0; };
int (*drevMulti_ReceiveRaw)(drevNetMsgRec*) = [](drevNetMsgRec*) { return 0; };
int (*drevMulti_SendJoinRequest)(int) = [](int) { return 0; };
void (*drevMulti_SendPlayerIds)(int) = [](int) {};

void (*drevSaveGame_MakePath)(char*, int, const char*) = [](char*, int, const char*) {};
void (*drevSaveGame_SetHooks)(drevSaveGameHook, drevSaveGameHook, drevSaveGameHook, drevSaveGameHook,
                              drevSaveGameHook) = [](drevSaveGameHook, drevSaveGameHook, drevSaveGameHook,
                                                     drevSaveGameHook, drevSaveGameHook) {};
int (*drevSaveGame_WriteState)(uint32_t) = [](uint32_t) { return 0; };
int (*drevSaveGame_Load)(const char*) = [](const char*) { return 0; };
