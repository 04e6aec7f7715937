// Harmless defaults of the session modules' slots that the engine calls
// before those modules exist.
#include "Net/drevMulti.h"
#include "Net/drevNetCog.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"

// Each slot starts as a lambda that does nothing or returns a fixed value, so the engine can call
// any slot without a null check. A module can assign its own function to a slot; every caller then
// reaches that function instead.
void (*drevMulti_SetupLevel)() = [] {};
void (*drevMulti_Tick)(uint32_t) = [](uint32_t) {};
void (*drevMulti_SendPlayerInfo)(int, int, int) = [](int, int, int) {};
void (*drevMulti_CountDeath)(drevPlayerRec*, drevThingRec*, drevThingRec*) = [](drevPlayerRec*, drevThingRec*,
                                                                                drevThingRec*) {};
// A fixed buffer of 32 UTF-16 units for the local player's name. Its size caps the length of a
// name stored here, terminator included.
char16_t drevMulti_localName[32];


int drevMulti_bHost = 0;
void (*drevMulti_AddRemovedThing)(uint32_t) = [](uint32_t) {};

uint32_t drevMulti_modeFlags = 0;
int32_t drevMulti_scoreLimit = 0;
// One score for each of five teams, all starting at zero.
int32_t drevMulti_aTeamScores[5] = {};
uint32_t drevMulti_timeLimitMs = 0;
void (*drevMulti_RequestPlayerList)() = [] {};

// Until a module assigns Startup, the session and connection slots below return 0.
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
void (*drevMulti_SendChat)(const char16_t*, int, int) = [](const char16_t*, int, int) {};
void (*drevMulti_SendChatList)(const char*, int, const int*, int) = [](const char*, int, const int*, int) {};
void (*drevMulti_SendPing)(int) = [](int) {};
void (*drevMulti_SetJoinHook)(drevMultiJoinHook) = [](drevMultiJoinHook) {};
void (*drevMulti_ScheduleEnd)(uint32_t, int) = [](uint32_t, int) {};
void (*drevMulti_UpdateScores)() = []() {};
// Without a module, no network id maps to a player, so every lookup gives -1.
int (*drevMulti_FindPlayerByNetId)(int) = [](int) { return -1; };
int (*drevMulti_SendJoinRequest)(int) = [](int) { return 0; };
void (*drevMulti_SendPlayerIds)(int) = [](int) {};

uint32_t drevMulti_tickRateMs = 0;
// The default keep-alive reports 1 and does not write through the out-pointer. A caller must not
// rely on that value being set.
int (*drevMulti_KeepAlive)(uint32_t, uint32_t*) = [](uint32_t, uint32_t*) { return 1; };
