// Harmless defaults of the gameplay modules' slots that the engine calls
// before those modules exist.
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"

void (*drevControl_Open)() = [] {};
void (*drevControl_Close)() = [] {};
void (*drevControl_Tick)(float, uint32_t) = [](float, uint32_t) {};
uint32_t drevControl_idleMs = 0;
int (*drevControl_ReadKey)(int, int*) = [](int, int* pressCount) {
    if (pressCount)
        *pressCount = 0;
    return 0;
};
void (*drevControl_SetKeyFunction)(int) = [](int) {};

void (*drevConsole_CatchUp)() = [] {};
void (*drevConsole_Print)(const char*) = [](const char*) {};


// Owned by the players module once it lands.
drevPlayerRec drevPlayer_aPlayers[DREVPLAYER_MAX];
int drevPlayer_numPlayers = 0;
int drevPlayer_localNum = 0;
drevThingRec* drevPlayer_pLocalThing = nullptr;

void (*drevPlayer_InitFromWorld)(drevWorldRec*) = [](drevWorldRec*) {};
void (*drevPlayer_Close)() = [] {};
void (*drevPlayer_FreeSlot)(int) = [](int) {};
void (*drevPlayer_MakeLocal)(int) = [](int) {};
void (*drevPlayer_ResetPaletteEffects)() = [] {};
void (*drevPlayer_Respawn)(drevThingRec*) = [](drevThingRec*) {};

void (*drevPlayer_Tick)(drevPlayerRec*, float) = [](drevPlayerRec*, float) {};

void (*drevPlayer_AddDynamicTint)(float, float, float) = [](float, float, float) {};
void (*drevPlayer_Killed)(drevThingRec*, drevThingRec*) = [](drevThingRec*, drevThingRec*) {};
int (*drevPlayer_SameTeam)(const drevThingRec*, const drevThingRec*) = [](const drevThingRec*, const drevThingRec*) {
    return 0;
};
void (*drevPlayer_AddDynamicAdd)(uint32_t, uint32_t, uint32_t) = [](uint32_t, uint32_t, uint32_t) {};
void (*drevPlayerAction_Jump)(drevThingRec*, float) = [](drevThingRec*, float) {};

int (*drevConsole_RegisterCommand)(drevConsoleCmdFn, const char*, int) = [](drevConsoleCmdFn, const char*, int) {
    return 0;
};
void (*drevConsole_PrintWide)(const char16_t*) = [](const char16_t*) {};
int (*drevConsole_Help)(drevConsoleCmd*, char*) = [](drevConsoleCmd*, char*) { return 1; };

int (*drevPlayer_GetSlotInfo)(int, const char16_t**, uint32_t*, int*) = [](int, const char16_t**, uint32_t*, int*) {
    return 0;
};
int (*drevPlayer_FindByName)(const char16_t*) = [](const char16_t*) { return -1; };
void (*drevPlayerAction_WarpToStart)(drevThingRec*, int) = [](drevThingRec*, int) {};
