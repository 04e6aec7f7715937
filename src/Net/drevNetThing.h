// Thing messages sent to the other machines and into saved games. Until the
// module lands, each operation below is a slot with a harmless default that
// the module or a test may replace.
#pragma once
#include <cstdint>

struct drevThingRec;

extern void (*drevNetThing_SendDeath)(drevThingRec* thing, drevThingRec* killer, int deathCode, int target,
                                      uint32_t outputs);
extern void (*drevNetThing_SendState)(drevThingRec* thing, int target, uint32_t outputs);
extern void (*drevNetThing_SendFullThing)(drevThingRec* thing, int target, uint32_t outputs);
extern void (*drevNetThing_SendPlayMode)(drevThingRec* thing, int submode, int trackId, int target, uint32_t outputs);
extern void (*drevNetThing_SendPlaySoundMode)(drevThingRec* thing, int mode, int channelId, float volume);
