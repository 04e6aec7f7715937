// The inventory: its start-of-level reset. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevThingRec;

extern void (*drevInventory_LevelReset)(drevThingRec* playerThing);

#include <cstdint>
// The damage left after the player's protective inventory bins.
extern float (*drevInventory_FilterDamage)(drevThingRec* player, int group, int sourceIndex, int bin1, int bin2,
                                           float amount, uint32_t type, int unused1, int unused2);
struct drevCogRec;

// Bins 0..199 of a player thing's record; every call does nothing (or gives
// 0, -1 or null) for a thing without a player record or an undefined bin.
extern void (*drevInventory_SetActivated)(drevThingRec* thing, int bin, int bOn);
extern void (*drevInventory_SetAvailable)(drevThingRec* thing, int bin, int bOn);
extern int (*drevInventory_IsActivated)(drevThingRec* thing, int bin);
extern int (*drevInventory_IsAvailable)(drevThingRec* thing, int bin);
extern float (*drevInventory_GetBinAmount)(drevThingRec* thing, int bin);
extern float (*drevInventory_SetBinAmount)(drevThingRec* thing, int bin, float amount);
extern void (*drevInventory_PickupBackpack)(drevThingRec* player, drevThingRec* backpack);
extern drevThingRec* (*drevInventory_CreateBackpack)(drevThingRec* player);
extern int (*drevInventory_NthBackpackBin)(drevThingRec* backpack, int n);
extern float (*drevInventory_NthBackpackValue)(drevThingRec* backpack, int n);
extern int (*drevInventory_NumBackpackItems)(drevThingRec* backpack);
extern int (*drevInventory_ActivateBin)(drevThingRec* thing, drevCogRec* cog, float delay, int bin);
extern float (*drevInventory_DeactivateBin)(drevThingRec* thing, drevCogRec* cog, int bin);
extern void (*drevInventory_SetBinWait)(drevThingRec* thing, int bin, float delay);
extern int (*drevInventory_WeaponToBin)(int weapon);
extern int (*drevInventory_BinToWeapon)(int bin);
extern void (*drevInventory_SetCurWeapon)(drevThingRec* thing, int bin);
extern int (*drevInventory_GetCurWeapon)(drevThingRec* thing);
extern void (*drevInventory_AddBinFlags)(drevThingRec* thing, int bin, uint32_t flags);
