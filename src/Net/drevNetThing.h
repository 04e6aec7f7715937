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

// What the script verbs send.
struct drevSoundRec;
struct rendVector3;

// Message 28, reliable.
extern void (*drevNetThing_SendStopSound)(void* channel, float seconds, int target, uint32_t outputs);
// Message 37: a negative selector lets the receivers choose at random.
extern void (*drevNetThing_SendPlaySoundMode)(drevThingRec* thing, int mode, int channelId, float selector);

// Thing messages the thing verbs send (numbers as the message layer knows them).
struct drevSectorRec;
struct rendVector3;
struct rendKeyframe;
// 29: a thing made from a template at a position with a look.
extern void (*drevNetThing_SendCreateThing)(drevThingRec* templateThing, drevThingRec* thing, drevSectorRec* sector,
                                            const rendVector3* pos, const rendVector3* look, int bReliable);
// 44: as 29 with the creator thing, reliable.
extern void (*drevNetThing_SendCreateOwned)(drevThingRec* templateThing, drevThingRec* thing, drevSectorRec* sector,
                                            const rendVector3* pos, const rendVector3* look, drevThingRec* creator);
// 35: by network id.
extern void (*drevNetThing_SendDestroy)(uint32_t netId, int bReliable);
// 6.
extern void (*drevNetThing_SendDamage)(drevThingRec* thing, drevThingRec* source, float damage, uint32_t damageClass);
// 20: mode 0 move to frame, 1 skip to frame, 2 stop.
extern void (*drevNetThing_SendPathMove)(drevThingRec* thing, int frame, float speed, int mode);
// 22.
extern void (*drevNetThing_SendAttach)(drevThingRec* thing, int bReliable);
// 9.
extern void (*drevNetThing_SendPlayKey)(drevThingRec* thing, rendKeyframe* keyframe, uint32_t flags, int priority,
                                        uint32_t trackId);
// 27.
extern void (*drevNetThing_SendStopKey)(drevThingRec* thing, uint32_t trackId, float fadeTime);
// 19.
extern void (*drevNetThing_SendPlayMode)(drevThingRec* thing, int submode, int trackId, int target, uint32_t outputs);
// 7: the model by its file name.
extern void (*drevNetThing_SendModel)(drevThingRec* thing, const char* modelName);
// 12: a shot, for the other machines to make the projectile too.
extern void (*drevNetThing_SendFire)(drevThingRec* shooter, drevThingRec* projectileTemplate,
                                     const rendVector3* direction, const rendVector3* firePos, drevSoundRec* fireSound,
                                     int submode, float scale, uint32_t fireFlags, float leadSecs, int projectileId,
                                     int target, uint32_t outputs, void* userData);
extern void (*drevNetThing_RequestTakeItem)(drevThingRec* item, drevThingRec* taker, uint32_t outputs);
