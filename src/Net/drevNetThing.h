// Thing messages to the other machines of a session, as the thing module's
// change queue sends them. Until the module lands, each operation below is a
// slot with a harmless default that the module or a test may replace.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevThingRec;
struct drevSoundRec;

extern void (*drevNetThing_SendFullThing)(drevThingRec* thing, int target, uint32_t outputs);
extern void (*drevNetThing_SendState)(drevThingRec* thing, int target, uint32_t outputs);
extern void (*drevNetThing_SendPos)(drevThingRec* thing, int target, int bReliable);
extern void (*drevNetThing_SendPlaySound)(drevThingRec* thing, const rendVector3* position, drevSoundRec* sound,
                                          float value1, float value2, uint32_t flags, uint32_t channelId, int target,
                                          uint32_t outputs);
extern void (*drevNetThing_SendDeath)(drevThingRec* thing, drevThingRec* source, int unused, int target,
                                      uint32_t outputs);
extern void (*drevNetThing_SendTakeItem)(drevThingRec* item, drevThingRec* taker, uint32_t outputs);
