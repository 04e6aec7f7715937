// Thing messages to the other machines of a session, as the thing module's
// change queue sends them. Until the module lands, each operation below is a
// slot with a harmless default that the module or a test may replace.
#pragma once
#include <cstdint>

struct drevThingRec;

extern void (*drevNetThing_SendFullThing)(drevThingRec* thing, int target, uint32_t outputs);
extern void (*drevNetThing_SendState)(drevThingRec* thing, int target, uint32_t outputs);
extern void (*drevNetThing_SendPos)(drevThingRec* thing, int target, int bReliable);

// What the script verbs send.
struct drevSoundRec;
struct rendVector3;

// Message 10: flags 0x80 carry the thing, 0x40 the position.
extern void (*drevNetThing_SendPlaySound)(drevThingRec* thing, const rendVector3* pos, drevSoundRec* sound,
                                          float value1, float value2, uint32_t flags, int channelId, int target,
                                          uint32_t outputs);
// Message 28, reliable.
extern void (*drevNetThing_SendStopSound)(int channelId, float seconds, int target, uint32_t outputs);
// Message 37: a negative selector lets the receivers choose at random.
extern void (*drevNetThing_SendPlaySoundClass)(drevThingRec* thing, int mode, int channelId, float selector);
// The other builders of thing messages, for the other machines and saved games.
struct drevKeyframeRec;
struct drevSectorRec;

extern void (*drevNetThing_SendDeath)(drevThingRec* thing, drevThingRec* killer, int deathCode, int target,
                                      uint32_t outputs);
extern void (*drevNetThing_SendPlayMode)(drevThingRec* thing, int submode, int trackId, int target, uint32_t outputs);
extern void (*drevNetThing_SendPlaySoundMode)(drevThingRec* thing, int mode, int channelId, float volume);
extern void (*drevNetThing_SendFire)(drevThingRec* shooter, drevThingRec* projectileTemplate,
                                     const rendVector3* direction, const rendVector3* firePos, drevSoundRec* fireSound,
                                     int submode, float scale, uint32_t fireFlags, float leadSecs, int projectileId,
                                     int target, uint32_t outputs, void* userData);
extern void (*drevNetThing_SendDamage)(drevThingRec* thing, drevThingRec* source, float amount, int damageClass,
                                       int target, uint32_t outputs);
extern void (*drevNetThing_SendModel)(drevThingRec* thing, int target);
extern void (*drevNetThing_SendPlayKey)(drevThingRec* thing, drevKeyframeRec* keyframe, uint32_t flags, int priority,
                                        int trackId, int target, uint32_t outputs);
extern void (*drevNetThing_SendPathMove)(drevThingRec* thing, int frame, float speed, int mode, int target,
                                         uint32_t outputs);
extern void (*drevNetThing_SendAttach)(drevThingRec* thing, int target, uint32_t outputs, int bReliable);
extern void (*drevNetThing_RequestTakeItem)(drevThingRec* item, drevThingRec* taker, uint32_t outputs);
extern void (*drevNetThing_SendStopKey)(drevThingRec* thing, int trackId, float fadeSecs, int target, uint32_t outputs);
extern void (*drevNetThing_SendCreateThing)(drevThingRec* thingTemplate, drevThingRec* created, drevThingRec* atThing,
                                            drevSectorRec* sector, const rendVector3* position,
                                            const rendVector3* direction, uint32_t outputs, int bReliable);
extern void (*drevNetThing_SendDestroy)(uint32_t thingId, int target);
extern void (*drevNetThing_SendCreateOwned)(drevThingRec* thingTemplate, drevThingRec* created, drevThingRec* atThing,
                                            drevSectorRec* sector, const rendVector3* position,
                                            const rendVector3* direction, uint32_t outputs, int bReliable,
                                            drevThingRec* creator);
