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
