// Harmless defaults of the gameplay modules' slots that other modules call
// before those modules exist.
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevOverlayMap.h"
#include "Gameplay/drevWeapon.h"

void (*drevInventory_LevelReset)(drevThingRec*) = [](drevThingRec*) {};
void (*drevInventory_DeathReset)(drevThingRec*) = [](drevThingRec*) {};
void (*drevInventory_SendKilled)(drevThingRec*, drevThingRec*) = [](drevThingRec*, drevThingRec*) {};
void (*drevInventory_Tick)(drevThingRec*, float) = [](drevThingRec*, float) {};
int (*drevInventory_InputHandler)(drevThingRec*, float) = [](drevThingRec*, float) { return 0; };

void (*drevWeapon_ResetLevel)() = [] {};
void (*drevWeapon_PlayerTick)(drevThingRec*, float) = [](drevThingRec*, float) {};
void (*drevWeapon_DeactivateCurMode)(drevThingRec*) = [](drevThingRec*) {};
int (*drevWeapon_InputHandler)(drevThingRec*, float) = [](drevThingRec*, float) { return 0; };

void (*drevOverlayMap_Toggle)() = [] {};
void (*drevOverlayMap_ZoomIn)() = [] {};
void (*drevOverlayMap_ZoomOut)() = [] {};
