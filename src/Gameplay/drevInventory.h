// The inventory: its start-of-level reset. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevThingRec;

extern void (*drevInventory_LevelReset)(drevThingRec* playerThing);

#include <cstdint>
struct drevCogRec;

// Bins 0..199 of a player thing's record; every call does nothing (or gives
// 0, -1 or null) for a thing without a player record or an undefined bin.
extern float (*drevInventory_GetBinAmount)(drevThingRec* thing, int bin);
extern float (*drevInventory_SetBinAmount)(drevThingRec* thing, int bin, float amount);
extern float (*drevInventory_ChangeBinAmount)(drevThingRec* thing, int bin, float delta);
extern float (*drevInventory_GetBinMin)(drevThingRec* thing, int bin);
extern float (*drevInventory_GetBinMax)(drevThingRec* thing, int bin);
extern drevCogRec* (*drevInventory_GetBinCog)(drevThingRec* thing, int bin);
extern int (*drevInventory_WeaponToBin)(int weapon);
extern int (*drevInventory_BinToWeapon)(int bin);
extern void (*drevInventory_SetCurWeapon)(drevThingRec* thing, int bin);
extern int (*drevInventory_GetCurWeapon)(drevThingRec* thing);
