// Thing messages to the other machines of a session, as the thing module's
// change queue sends them. Until the module lands, each operation below is a
// slot with a harmless default that the module or a test may replace.
#pragma once
#include <cstdint>

struct drevThingRec;

extern void (*drevNetThing_SendFullThing)(drevThingRec* thing, int target, uint32_t outputs);
extern void (*drevNetThing_SendState)(drevThingRec* thing, int target, uint32_t outputs);
extern void (*drevNetThing_SendPos)(drevThingRec* thing, int target, int bReliable);
