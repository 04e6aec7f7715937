// Weapons: selection, firing state and the per-level reset. Until the module
// lands, each operation below is a slot with a harmless default that the
// module or a test may replace.
#pragma once

struct drevThingRec;

extern void (*drevWeapon_ResetLevel)();
extern void (*drevWeapon_PlayerTick)(drevThingRec* playerThing, float frameSecs);
extern void (*drevWeapon_DeactivateCurMode)(drevThingRec* playerThing);
extern int (*drevWeapon_InputHandler)(drevThingRec* thing, float frameSecs);
