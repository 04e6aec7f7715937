// Weapons: the per-level reset. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevWeapon_ResetLevel)();

struct drevThingRec;
struct stdTextFileArg;

// What the thing module asks of weapons.
extern void (*drevWeapon_Tick)(drevThingRec* thing, float frameSecs);
extern void (*drevWeapon_Expire)(drevThingRec* thing);
extern void (*drevWeapon_Damaged)(drevThingRec* thing, drevThingRec* source, float damage);
extern int (*drevWeapon_ParseParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId);
