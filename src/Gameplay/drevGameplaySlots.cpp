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

void (*drevConsole_CatchUp)() = [] {};
void (*drevConsole_Print)(const char*) = [](const char*) {};

void (*drevInventory_LevelReset)(drevThingRec*) = [](drevThingRec*) {};

void (*drevWeapon_ResetLevel)() = [] {};

int drevPlayer_numPlayers = 0;
int drevPlayer_localNum = 0;
drevThingRec* drevPlayer_pLocalThing = nullptr;

void (*drevPlayer_InitFromWorld)(drevWorldRec*) = [](drevWorldRec*) {};
void (*drevPlayer_Close)() = [] {};
void (*drevPlayer_FreeSlot)(int) = [](int) {};
void (*drevPlayer_MakeLocal)(int) = [](int) {};
void (*drevPlayer_ResetPaletteEffects)() = [] {};
void (*drevPlayer_Respawn)(drevThingRec*) = [](drevThingRec*) {};

void (*drevWeapon_Tick)(drevThingRec*, float) = [](drevThingRec*, float) {};
void (*drevWeapon_Expire)(drevThingRec*) = [](drevThingRec*) {};
void (*drevWeapon_Damaged)(drevThingRec*, drevThingRec*, float) = [](drevThingRec*, drevThingRec*, float) {};
void (*drevPlayer_Tick)(drevPlayerRec*, float) = [](drevPlayerRec*, float) {};

void (*drevPlayer_AddDynamicTint)(float, float, float) = [](float, float, float) {};
void (*drevPlayer_Killed)(drevThingRec*, drevThingRec*) = [](drevThingRec*, drevThingRec*) {};
int (*drevPlayer_SameTeam)(const drevThingRec*, const drevThingRec*) = [](const drevThingRec*, const drevThingRec*) {
    return 0;
};
float (*drevInventory_FilterDamage)(drevThingRec*, int, int, int, int, float, uint32_t, int,
                                    int) = [](drevThingRec*, int, int, int, int, float amount, uint32_t, int, int) {
    return amount;
};
