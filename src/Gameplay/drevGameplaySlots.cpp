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
drevBinDef* (*drevInventory_GetBinDef)(drevThingRec*, int) = [](drevThingRec*, int) -> drevBinDef* { return nullptr; };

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

void (*drevPlayer_AddDynamicTint)(float, float, float) = [](float, float, float) {};
void (*drevPlayer_Killed)(drevThingRec*, drevThingRec*) = [](drevThingRec*, drevThingRec*) {};
int (*drevPlayer_SameTeam)(const drevThingRec*, const drevThingRec*) = [](const drevThingRec*, const drevThingRec*) {
    return 0;
};
float (*drevInventory_FilterDamage)(drevThingRec*, int, int, int, int, float, uint32_t, int,
                                    int) = [](drevThingRec*, int, int, int, int, float amount, uint32_t, int, int) {
    return amount;
};
void (*drevInventory_SetActivated)(drevThingRec*, int, int) = [](drevThingRec*, int, int) {};
void (*drevInventory_SetAvailable)(drevThingRec*, int, int) = [](drevThingRec*, int, int) {};
int (*drevInventory_IsActivated)(drevThingRec*, int) = [](drevThingRec*, int) { return 0; };
int (*drevInventory_IsAvailable)(drevThingRec*, int) = [](drevThingRec*, int) { return 0; };
float (*drevInventory_GetBinAmount)(drevThingRec*, int) = [](drevThingRec*, int) { return 0.0f; };
float (*drevInventory_SetBinAmount)(drevThingRec*, int, float) = [](drevThingRec*, int, float) { return 0.0f; };
void (*drevInventory_PickupBackpack)(drevThingRec*, drevThingRec*) = [](drevThingRec*, drevThingRec*) {};
drevThingRec* (*drevInventory_CreateBackpack)(drevThingRec*) = [](drevThingRec*) -> drevThingRec* { return nullptr; };
int (*drevInventory_NthBackpackBin)(drevThingRec*, int) = [](drevThingRec*, int) { return -1; };
float (*drevInventory_NthBackpackValue)(drevThingRec*, int) = [](drevThingRec*, int) { return -1.0f; };
int (*drevInventory_NumBackpackItems)(drevThingRec*) = [](drevThingRec*) { return 0; };
int (*drevInventory_ActivateBin)(drevThingRec*, drevCogRec*, float, int) = [](drevThingRec*, drevCogRec*, float,
                                                                              int) { return 0; };
float (*drevInventory_DeactivateBin)(drevThingRec*, drevCogRec*, int) = [](drevThingRec*, drevCogRec*, int) {
    return 0.0f;
};
void (*drevInventory_SetBinWait)(drevThingRec*, int, float) = [](drevThingRec*, int, float) {};
int (*drevInventory_WeaponToBin)(int) = [](int) { return -1; };
int (*drevInventory_BinToWeapon)(int) = [](int) { return -1; };
void (*drevInventory_SetCurWeapon)(drevThingRec*, int) = [](drevThingRec*, int) {};
int (*drevInventory_GetCurWeapon)(drevThingRec*) = [](drevThingRec*) { return -1; };
void (*drevInventory_AddBinFlags)(drevThingRec*, int, uint32_t) = [](drevThingRec*, int, uint32_t) {};

int32_t drevWeapon_aAutoSettings[2][3] = {};
drevThingRec* (*drevWeapon_FireProjectile)(drevThingRec*, drevThingRec*, drevSoundRec*, int, const rendVector3*,
                                           const rendVector3*, float, uint32_t, float, float, void*) =
    [](drevThingRec*, drevThingRec*, drevSoundRec*, int, const rendVector3*, const rendVector3*, float, uint32_t, float,
       float, void*) -> drevThingRec* { return nullptr; };
void (*drevWeapon_Activate)(drevThingRec*, drevCogRec*, float, int) = [](drevThingRec*, drevCogRec*, float, int) {};
float (*drevWeapon_Deactivate)(drevThingRec*, drevCogRec*, int) = [](drevThingRec*, drevCogRec*, int) {
    return 0.0f;
};
void (*drevWeapon_SetMountWait)(drevThingRec*, float) = [](drevThingRec*, float) {};
void (*drevWeapon_SetFireWait)(drevThingRec*, float) = [](drevThingRec*, float) {};
void (*drevWeapon_SetFireRate)(drevThingRec*, float) = [](drevThingRec*, float) {};
int (*drevWeapon_Select)(drevThingRec*, int, int) = [](drevThingRec*, int, int) { return 0; };
int (*drevWeapon_AutoSelect)(drevThingRec*, float) = [](drevThingRec*, float) { return -1; };
float (*drevWeapon_GetPriority)(drevThingRec*, int, float) = [](drevThingRec*, int, float) { return -1.0f; };
int (*drevWeapon_GetCurMode)() = [] { return -1; };

void (*drevPlayer_AddDynamicAdd)(uint32_t, uint32_t, uint32_t) = [](uint32_t, uint32_t, uint32_t) {};
void (*drevPlayerAction_Jump)(drevThingRec*, float) = [](drevThingRec*, float) {};
