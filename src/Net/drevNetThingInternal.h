// Helpers the thing-message sources share.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevSectorRec;
struct drevSoundRec;
struct drevThingRec;
struct rendKeyframe;
struct rendFace;

// A thing that position and state messages carry: typed, in a sector, not marked never to be synchronised.
bool drevNetThing_Syncable(const drevThingRec* thing);
uint16_t drevNetThing_SectorIndex(const drevSectorRec* sector);
rendVector3 drevNetThing_Angles(const drevThingRec* thing);
// Types whose type part carries type flags on the wire.
bool drevNetThing_HasTypeFlags(int type);
// The thing's puppet modes (0 without a puppet state).
int drevNetThing_ArmedMode(const drevThingRec* thing);
int drevNetThing_WaterMode(const drevThingRec* thing);
// Moves the thing to pos and into sector.
void drevNetThing_Place(drevThingRec* thing, const rendVector3& pos, drevSectorRec* sector);
// Faces of a thing's model numbered through the meshes of its first geoset; null / -1 when none.
rendFace* drevNetThing_ModelFace(const drevThingRec* thing, int number);
int drevNetThing_ModelFaceNumber(const drevThingRec* thing, const rendFace* face);

// The senders drevNetThing_calls starts with that live in the other sources
// (drevNetThingFull.cpp, drevNetThingPlay.cpp).
void drevNetThing_DoSendFullThing(drevThingRec* thing, int target, uint32_t outputs);
void drevNetThing_DoSendPlayMode(drevThingRec* thing, int submode, int trackId, int target, uint32_t outputs);
void drevNetThing_DoSendPlaySoundMode(drevThingRec* thing, int mode, int channelId, float volume);
void drevNetThing_DoSendFire(drevThingRec* shooter, drevThingRec* projectileTemplate, const rendVector3* direction,
                             const rendVector3* firePos, drevSoundRec* fireSound, int submode, float scale,
                             uint32_t fireFlags, float leadSecs, int projectileId, int target, uint32_t outputs,
                             void* userData);
void drevNetThing_DoSendPlayKey(drevThingRec* thing, rendKeyframe* keyframe, uint32_t flags, int priority,
                                int trackId, int target, uint32_t outputs);
void drevNetThing_DoSendPlaySound(drevThingRec* thing, const rendVector3* position, drevSoundRec* sound,
                                  float minDistance, float maxDistance, uint32_t playFlags, int channelId, int target,
                                  uint32_t outputs);
void drevNetThing_DoSendStopKey(drevThingRec* thing, int trackId, float fadeSecs, int target, uint32_t outputs);
void drevNetThing_DoSendStopSound(void* channel, float fadeSecs, int target, uint32_t outputs);
