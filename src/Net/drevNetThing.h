// Thing messages: positions and states, whole things for a joining player
// and for saved games, path moves, attachments, item pickups, deaths,
// damage and the creation and destruction of things, copied from one
// machine to the others. Builders fill the shared message record and send
// it; handlers find things by network id and read the whole record into
// locals before they change anything.
#pragma once
#include <cstdint>

struct drevNetMsgRec;
struct drevSectorRec;
struct drevSoundRec;
struct drevThingRec;
struct rendKeyframe;
struct rendVector3;

// Largest backpack an item carries on the wire.
constexpr int DREVNETTHING_MAX_BACKPACK = 16;
constexpr int DREVNETTHING_NUM_BINS = 200;
constexpr int DREVNETTHING_MAX_SUBMODE = 44; // the puppets' 45 submodes

// The senders of the thing messages, in a table so that the tests of the
// modules that send them (things, weapons, scripts, players, sounds) can
// watch what goes out. Each entry starts as the real sender (drevNetThing.cpp,
// drevNetThingFull.cpp, drevNetThingPlay.cpp); tests replace entries and put
// back drevNetThing_defaultCalls. Each drevNetThing_ function below forwards
// to its entry.
struct drevNetThingCalls {
    void (*sendDeath)(drevThingRec* thing, drevThingRec* killer, int deathCode, int target, uint32_t outputs);
    void (*sendState)(drevThingRec* thing, int target, uint32_t outputs);
    void (*sendFullThing)(drevThingRec* thing, int target, uint32_t outputs);
    void (*sendPlayMode)(drevThingRec* thing, int submode, int trackId, int target, uint32_t outputs);
    void (*sendPlaySoundMode)(drevThingRec* thing, int mode, int channelId, float volume);
    void (*sendPos)(drevThingRec* thing, int target, int bReliable);
    void (*sendFire)(drevThingRec* shooter, drevThingRec* projectileTemplate, const rendVector3* direction,
                     const rendVector3* firePos, drevSoundRec* fireSound, int submode, float scale, uint32_t fireFlags,
                     float leadSecs, int projectileId, int target, uint32_t outputs, void* userData);
    void (*sendDamage)(drevThingRec* thing, drevThingRec* source, float amount, int damageClass, int target,
                       uint32_t outputs);
    void (*sendModel)(drevThingRec* thing, int target);
    void (*sendPlayKey)(drevThingRec* thing, rendKeyframe* keyframe, uint32_t flags, int priority, int trackId,
                        int target, uint32_t outputs);
    void (*sendPlaySound)(drevThingRec* thing, const rendVector3* position, drevSoundRec* sound, float minDistance,
                          float maxDistance, uint32_t playFlags, int channelId, int target, uint32_t outputs);
    void (*sendPathMove)(drevThingRec* thing, int frame, float speed, int mode, int target, uint32_t outputs);
    void (*sendAttach)(drevThingRec* thing, int target, uint32_t outputs, int bReliable);
    void (*requestTakeItem)(drevThingRec* item, drevThingRec* taker, uint32_t outputs);
    void (*sendStopKey)(drevThingRec* thing, int trackId, float fadeSecs, int target, uint32_t outputs);
    void (*sendStopSound)(void* channel, float fadeSecs, int target, uint32_t outputs);
    void (*sendCreateThing)(drevThingRec* thingTemplate, drevThingRec* created, drevThingRec* atThing,
                            drevSectorRec* sector, const rendVector3* position, const rendVector3* direction,
                            uint32_t outputs, int bReliable);
    void (*sendDestroy)(uint32_t thingId, int target);
    void (*sendCreateOwned)(drevThingRec* thingTemplate, drevThingRec* created, drevThingRec* atThing,
                            drevSectorRec* sector, const rendVector3* position, const rendVector3* direction,
                            uint32_t outputs, int bReliable, drevThingRec* creator);
};
extern drevNetThingCalls drevNetThing_calls;
extern const drevNetThingCalls drevNetThing_defaultCalls;

void drevNetThing_SendDeath(drevThingRec* thing, drevThingRec* killer, int deathCode, int target, uint32_t outputs);
void drevNetThing_SendState(drevThingRec* thing, int target, uint32_t outputs);
void drevNetThing_SendFullThing(drevThingRec* thing, int target, uint32_t outputs);
void drevNetThing_SendPlayMode(drevThingRec* thing, int submode, int trackId, int target, uint32_t outputs);
void drevNetThing_SendPlaySoundMode(drevThingRec* thing, int mode, int channelId, float volume);
void drevNetThing_SendPos(drevThingRec* thing, int target, int bReliable);
void drevNetThing_SendFire(drevThingRec* shooter, drevThingRec* projectileTemplate, const rendVector3* direction,
                           const rendVector3* firePos, drevSoundRec* fireSound, int submode, float scale,
                           uint32_t fireFlags, float leadSecs, int projectileId, int target, uint32_t outputs,
                           void* userData);
void drevNetThing_SendDamage(drevThingRec* thing, drevThingRec* source, float amount, int damageClass, int target,
                             uint32_t outputs);
void drevNetThing_SendModel(drevThingRec* thing, int target);
void drevNetThing_SendPlayKey(drevThingRec* thing, rendKeyframe* keyframe, uint32_t flags, int priority, int trackId,
                              int target, uint32_t outputs);
void drevNetThing_SendPlaySound(drevThingRec* thing, const rendVector3* position, drevSoundRec* sound,
                                float minDistance, float maxDistance, uint32_t playFlags, int channelId, int target,
                                uint32_t outputs);
void drevNetThing_SendPathMove(drevThingRec* thing, int frame, float speed, int mode, int target, uint32_t outputs);
void drevNetThing_SendAttach(drevThingRec* thing, int target, uint32_t outputs, int bReliable);
void drevNetThing_RequestTakeItem(drevThingRec* item, drevThingRec* taker, uint32_t outputs);
void drevNetThing_SendStopKey(drevThingRec* thing, int trackId, float fadeSecs, int target, uint32_t outputs);
void drevNetThing_SendStopSound(void* channel, float fadeSecs, int target, uint32_t outputs);
void drevNetThing_SendCreateThing(drevThingRec* thingTemplate, drevThingRec* created, drevThingRec* atThing,
                                  drevSectorRec* sector, const rendVector3* position, const rendVector3* direction,
                                  uint32_t outputs, int bReliable);
void drevNetThing_SendDestroy(uint32_t thingId, int target);
void drevNetThing_SendCreateOwned(drevThingRec* thingTemplate, drevThingRec* created, drevThingRec* atThing,
                                  drevSectorRec* sector, const rendVector3* position, const rendVector3* direction,
                                  uint32_t outputs, int bReliable, drevThingRec* creator);

// A shot from a weapon its player was not known to hold is refused, but kept
// a few seconds: the news that its player gained the weapon may come after
// it. Once it comes (the bin-state record), the shots kept for that player
// that its weapons can fire are made, led on by the time they waited.
void drevNetThing_FireHeldBack(drevThingRec* shooter);
// How long a refused shot waits for the news of its weapon: the reliable
// record's first two resends.
constexpr uint32_t DREVNETTHING_HELD_BACK_MS = 4000;

// The handlers (entries of drevNetMsgTable).
int drevNetThing_HandlePos(drevNetMsgRec* msg);
int drevNetThing_HandleFire(drevNetMsgRec* msg);
int drevNetThing_HandleDeath(drevNetMsgRec* msg);
int drevNetThing_HandleDamage(drevNetMsgRec* msg);
int drevNetThing_HandleModel(drevNetMsgRec* msg);
int drevNetThing_HandlePlayKey(drevNetMsgRec* msg);
int drevNetThing_HandlePlaySound(drevNetMsgRec* msg);
int drevNetThing_HandleState(drevNetMsgRec* msg);
int drevNetThing_HandleFullThing(drevNetMsgRec* msg);
int drevNetThing_HandleSubmode(drevNetMsgRec* msg);
int drevNetThing_HandlePathMove(drevNetMsgRec* msg);
int drevNetThing_HandleAttach(drevNetMsgRec* msg);
int drevNetThing_HandleTakeItem(drevNetMsgRec* msg);
int drevNetThing_HandleStopKey(drevNetMsgRec* msg);
int drevNetThing_HandleStopSound(drevNetMsgRec* msg);
int drevNetThing_HandleCreate(drevNetMsgRec* msg);
int drevNetThing_HandleDestroy(drevNetMsgRec* msg);
int drevNetThing_HandlePlaySoundMode(drevNetMsgRec* msg);
