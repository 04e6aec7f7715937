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

void (*drevConsole_CatchUp)() = [] {};
void (*drevConsole_Print)(const char*) = [](const char*) {};

void (*drevInventory_LevelReset)(drevThingRec*) = [](drevThingRec*) {};
drevBinDef* (*drevInventory_GetBinDef)(drevThingRec*, int) = [](drevThingRec*, int) -> drevBinDef* { return nullptr; };
int (*drevInventory_IsAvailable)(drevThingRec*, int) = [](drevThingRec*, int) { return 0; };

void (*drevWeapon_ResetLevel)() = [] {};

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

void (*drevWeapon_Tick)(drevThingRec*, float) = [](drevThingRec*, float) {};
void (*drevWeapon_Expire)(drevThingRec*) = [](drevThingRec*) {};
void (*drevWeapon_Damaged)(drevThingRec*, drevThingRec*, float) = [](drevThingRec*, drevThingRec*, float) {};
void (*drevPlayer_Tick)(drevPlayerRec*, float) = [](drevPlayerRec*, float) {};
