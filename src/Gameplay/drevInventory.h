// The inventory: its start-of-level reset. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevThingRec;

extern void (*drevInventory_LevelReset)(drevThingRec* playerThing);
