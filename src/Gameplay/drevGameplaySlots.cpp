// Harmless defaults of the gameplay modules' slots that other modules call
// before those modules exist.
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevMapView.h"
#include "Gameplay/drevOverlayMap.h"
#include "Gameplay/drevWeapon.h"

// Each slot is a plain function pointer initialised with a captureless lambda, which converts to
// the pointer type; until a real function is assigned, a call is harmless and does nothing.
void (*drevInventory_LevelReset)(drevThingRec*) = [](drevThingRec*) {};
void (*drevInventory_DeathReset)(drevThingRec*) = [](drevThingRec*) {};
void (*drevInventory_SendKilled)(drevThingRec*, drevThingRec*) = [](drevThingRec*, drevThingRec*) {};
void (*drevInventory_Tick)(drevThingRec*, float) = [](drevThingRec*, float) {};
// The default input handler returns 0 and reads no input, so nothing is used or selected from the
// inventory.
int (*drevInventory_InputHandler)(drevThingRec*, float) = [](drevThingRec*, float) { return 0; };

// The default level reset of the weapons does nothing, so no weapon state is cleared at a level
// start.
void (*drevWeapon_ResetLevel)() = [] {};
void (*drevWeapon_PlayerTick)(drevThingRec*, float) = [](drevThingRec*, float) {};
void (*drevWeapon_DeactivateCurMode)(drevThingRec*) = [](drevThingRec*) {};
int (*drevWeapon_InputHandler)(drevThingRec*, float) = [](drevThingRec*, float) { return 0; };

// The three map-overlay defaults ignore the toggle and zoom keys.
void (*drevOverlayMap_Toggle)() = [] {};
void (*drevOverlayMap_ZoomIn)() = [] {};
void (*drevOverlayMap_ZoomOut)() = [] {};

void (*drevWeapon_Tick)(drevThingRec*, float) = [](drevThingRec*, float) {};
void (*drevWeapon_Expire)(drevThingRec*) = [](drevThingRec*) {};
// Damage reported to the default weapon hook changes nothing.
void (*drevWeapon_Damaged)(drevThingRec*, drevThingRec*, float) = [](drevThingRec*, drevThingRec*, float) {};
// The default filter returns the damage it was given, so every hit lands in full and no bin script
// is asked.
float (*drevInventory_FilterDamage)(drevThingRec*, int, int, int, uint32_t, float, int, int,
                                    int) = [](drevThingRec*, int, int, int, uint32_t, float damage, int, int, int) {
    return damage;
};
void (*drevInventory_SetActivated)(drevThingRec*, int, int) = [](drevThingRec*, int, int) {};
void (*drevInventory_SetAvailable)(drevThingRec*, int, int) = [](drevThingRec*, int, int) {};
// The availability and activation queries answer 0, so every bin reads as neither usable nor in
// use.
int (*drevInventory_IsActivated)(drevThingRec*, int) = [](drevThingRec*, int) { return 0; };
int (*drevInventory_IsAvailable)(drevThingRec*, int) = [](drevThingRec*, int) { return 0; };
// Amount reads and writes both answer 0.0 and store nothing.
float (*drevInventory_GetBinAmount)(drevThingRec*, int) = [](drevThingRec*, int) { return 0.0f; };
float (*drevInventory_SetBinAmount)(drevThingRec*, int, float) = [](drevThingRec*, int, float) { return 0.0f; };
void (*drevInventory_PickupBackpack)(drevThingRec*, drevThingRec*) = [](drevThingRec*, drevThingRec*) {};
// The default creates no backpack, so a caller must cope with a null result.
drevThingRec* (*drevInventory_CreateBackpack)(drevThingRec*) = [](drevThingRec*) -> drevThingRec* { return nullptr; };
// With no backpack, the Nth-entry queries answer -1 and the count is 0, so a loop over the entries
// runs zero times.
int (*drevInventory_NthBackpackBin)(drevThingRec*, int) = [](drevThingRec*, int) { return -1; };
float (*drevInventory_NthBackpackValue)(drevThingRec*, int) = [](drevThingRec*, int) { return -1.0f; };
int (*drevInventory_NumBackpackItems)(drevThingRec*) = [](drevThingRec*) { return 0; };
int (*drevInventory_ActivateBin)(drevThingRec*, drevCogRec*, float, int) = [](drevThingRec*, drevCogRec*, float,
                                                                              int) { return 0; };
void (*drevInventory_DefineBin)(int, drevCogRec*, const char*, float, float,
                                uint32_t) = [](int, drevCogRec*, const char*, float, float, uint32_t) {};
// Both definition lookups return null, so a caller that reads a bin definition must test the
// pointer first.
drevBinDef* (*drevInventory_BinDef)(int) = [](int) -> drevBinDef* { return nullptr; };
drevBinDef* (*drevInventory_GetBinDef)(drevThingRec*, int) = [](drevThingRec*, int) -> drevBinDef* { return nullptr; };
// No state record exists, so the answer is null.
drevBinState* (*drevInventory_GetBinState)(drevThingRec*, int) = [](drevThingRec*, int) -> drevBinState* {
    return nullptr;
};
float (*drevInventory_ChangeBinAmount)(drevThingRec*, int, float) = [](drevThingRec*, int, float) { return 0.0f; };
float (*drevInventory_GetBinMin)(drevThingRec*, int) = [](drevThingRec*, int) { return 0.0f; };
float (*drevInventory_GetBinMax)(drevThingRec*, int) = [](drevThingRec*, int) { return 0.0f; };
// Deactivation reports 0.0 seconds held.
float (*drevInventory_DeactivateBin)(drevThingRec*, drevCogRec*, int) = [](drevThingRec*, drevCogRec*, int) {
    return 0.0f;
};
void (*drevInventory_SetBinWait)(drevThingRec*, int, float) = [](drevThingRec*, int, float) {};
// Without bin definitions, there is no weapon-to-bin mapping in either direction, and both answer
// -1.
int (*drevInventory_WeaponToBin)(int) = [](int) { return -1; };
int (*drevInventory_BinToWeapon)(int) = [](int) { return -1; };
void (*drevInventory_SetCurWeapon)(drevThingRec*, int) = [](drevThingRec*, int) {};
// The default answers -1 for the current weapon. This is not the 0 the inventory's own getter
// returns for a thing with no player.
int (*drevInventory_GetCurWeapon)(drevThingRec*) = [](drevThingRec*) { return -1; };
void (*drevInventory_AddBinFlags)(drevThingRec*, int, uint32_t) = [](drevThingRec*, int, uint32_t) {};

// A zero-initialised table of two rows of three settings.
int32_t drevWeapon_aAutoSettings[2][3] = {};
// Firing makes no projectile and returns null, so callers that use the projectile must test it.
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
// Selection reports 0 and leaves the current weapon as it is.
int (*drevWeapon_Select)(drevThingRec*, int, int) = [](drevThingRec*, int, int) { return 0; };
// Auto-selection finds nothing (-1), and the priority of any weapon is -1.
int (*drevWeapon_AutoSelect)(drevThingRec*, float) = [](drevThingRec*, float) { return -1; };
float (*drevWeapon_GetPriority)(drevThingRec*, int, float) = [](drevThingRec*, int, float) { return -1.0f; };
// With no weapon module, the current firing mode is -1.
int (*drevWeapon_GetCurMode)() = [] { return -1; };

// Both group walks answer 0 here, while the inventory's own walks answer -1 when nothing
// qualifies.
int (*drevInventory_NextInGroup)(drevThingRec*, int, uint32_t) = [](drevThingRec*, int, uint32_t) { return 0; };
int (*drevInventory_PrevInGroup)(drevThingRec*, int, uint32_t) = [](drevThingRec*, int, uint32_t) { return 0; };
void (*drevInventory_SelectItem)(drevThingRec*, int) = [](drevThingRec*, int) {};
void (*drevInventory_SelectSkill)(drevThingRec*, int) = [](drevThingRec*, int) {};
void (*drevInventory_NextSkill)(drevThingRec*) = [](drevThingRec*) {};
void (*drevInventory_PrevSkill)(drevThingRec*) = [](drevThingRec*) {};
// The current item and skill read as 0.
int (*drevInventory_GetCurItem)(drevThingRec*) = [](drevThingRec*) { return 0; };
int (*drevInventory_GetCurSkill)(drevThingRec*) = [](drevThingRec*) { return 0; };
// The default builds no hotkeys and reports a count of 0.
int (*drevInventory_BuildHotkeys)() = []() { return 0; };

// The hit handlers report 0 for a thing or surface struck.
int (*drevWeapon_HitThing)(drevThingRec*, drevThingRec*, drevCollideHit*, int) = [](drevThingRec*, drevThingRec*,
                                                                                    drevCollideHit*, int) { return 0; };
int (*drevWeapon_HitSurface)(drevThingRec*, drevSurfaceRec*, drevCollideHit*) = [](drevThingRec*, drevSurfaceRec*,
                                                                                   drevCollideHit*) { return 0; };
// Neither creation path makes a projectile, and each returns null.
drevThingRec* (*drevWeapon_CreateProjectile)(drevThingRec*, drevThingRec*, const rendVector3*, const rendVector3*,
                                             drevSoundRec*, int, float, uint32_t, float, void*) =
    [](drevThingRec*, drevThingRec*, const rendVector3*, const rendVector3*, drevSoundRec*, int, float, uint32_t, float,
       void*) -> drevThingRec* { return nullptr; };
drevThingRec* (*drevWeapon_FireSimple)(drevThingRec*, drevThingRec*, const rendVector3*, const rendVector3*,
                                       drevSoundRec*, int, float, uint32_t, float) =
    [](drevThingRec*, drevThingRec*, const rendVector3*, const rendVector3*, drevSoundRec*, int, float, uint32_t,
       float) -> drevThingRec* { return nullptr; };
// Auto-aim returns null rather than the matrix it was handed, so a caller must not use the result
// unchecked.
rendMatrix34* (*drevWeapon_AutoAim)(rendMatrix34*, drevThingRec*, const rendMatrix34*, const rendVector3*, float,
                                    float) = [](rendMatrix34*, drevThingRec*, const rendMatrix34*, const rendVector3*,
                                                float, float) -> rendMatrix34* { return nullptr; };
void (*drevWeapon_SetDefaults)() = []() {};
// Settings writes and reads both report 0.
int (*drevWeapon_WriteSettings)() = []() { return 0; };
int (*drevWeapon_ReadSettings)() = []() { return 0; };
void (*drevWeapon_NextWeapon)(drevThingRec*) = [](drevThingRec*) {};

// Opening the overlay map reports 0. Closing and drawing it do nothing.
int (*drevOverlayMap_Open)(const void*) = [](const void*) { return 0; };
void (*drevOverlayMap_Close)() = []() {};
void (*drevOverlayMap_Draw)(rendCanvas*) = [](rendCanvas*) {};

// Map-view startup reports 0, and shutdown and drawing are empty.
int (*drevMapView_Startup)(const void*) = [](const void*) { return 0; };
void (*drevMapView_Shutdown)() = []() {};
void (*drevMapView_Draw)(rendCamera*, const rendMatrix34*) = [](rendCamera*, const rendMatrix34*) {};
