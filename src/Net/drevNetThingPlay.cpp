// Thing messages that play things: projectiles, keyframes, puppet
// submodes and sounds. Their handlers check every field against what it
// indexes. Keyframes and submodes play through the puppets; sounds and
// projectiles belong to the sound and weapon modules, so until those land a
// valid record of theirs is refused as not playable here (a stop of a
// channel that is not found is no error).
#include "Engine/drevPuppet.h"
#include "Net/drevNetCodec.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetThingInternal.h"
#include "Render/rendKeyframe.h"
#include "Render/rendPuppet.h"
#include "World/drevSector.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"

namespace {

constexpr uint32_t kAllOutputs = DREVNETMSG_OUT_NETWORK | DREVNETMSG_OUT_SAVEGAME;
constexpr int kMaxSoundMode = 95;
constexpr uint32_t kSoundOnThing = 0x80;
constexpr uint32_t kSoundAtPos = 0x40;

void SendFire(drevThingRec* shooter, drevThingRec* projectile, const rendVector3* direction, const rendVector3* firePos,
              drevSoundRec*, int submode, float scale, uint32_t fireFlags, float leadSecs, int projectileId, int target,
              uint32_t outputs, void* userData)
{
    if (!shooter)
        return;
    drevNetWriter w(userData ? DREVNETTHING_CREATEPROJECTILE : DREVNETTHING_FIRE);
    w.U32(shooter->netId);
    w.U16((uint16_t)fireFlags);
    w.U16((uint16_t)(projectile ? projectile->index : 0xFFFF));
    w.U16(0xFFFF); // the fire sound's index belongs to the sound module
    w.S16((int16_t)submode);
    w.Vec(firePos ? *firePos : rendVector3{0, 0, 0});
    w.Vec(direction ? *direction : rendVector3{0, 0, 0});
    w.F32(scale);
    w.F32(leadSecs);
    w.U32((uint32_t)projectileId);
    if (userData)
        w.F32(*static_cast<const float*>(userData)); // the projectile's user data value
    drevNetMsg_Send(w.msg, target, outputs, 0);
}

void SendPlayMode(drevThingRec* thing, int submode, int trackId, int target, uint32_t outputs)
{
    if (!thing)
        return;
    drevNetWriter w(DREVNETTHING_SUBMODE);
    w.U32(thing->netId);
    w.U32((uint32_t)trackId);
    w.U16((uint16_t)submode);
    drevNetMsg_Send(w.msg, target, outputs, 0);
}

void SendStopKey(drevThingRec* thing, int trackId, float fadeSecs, int target, uint32_t outputs)
{
    if (!thing)
        return;
    drevNetWriter w(DREVNETTHING_STOPKEY);
    w.U32(thing->netId);
    w.U32((uint32_t)trackId);
    w.F32(fadeSecs);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

void SendPlaySoundMode(drevThingRec* thing, int mode, int channelId, float volume)
{
    if (!thing)
        return;
    drevNetWriter w(DREVNETTHING_PLAYSOUNDMODE);
    w.U32(thing->netId);
    w.U32((uint32_t)channelId);
    w.F32(volume);
    w.U16((uint16_t)mode);
    drevNetMsg_Send(w.msg, DREVNETMSG_TO_ALL, kAllOutputs, 0);
}

void SendPlayKey(drevThingRec* thing, rendKeyframe* keyframe, uint32_t flags, int priority, int trackId, int target,
                 uint32_t outputs)
{
    if (!thing || !keyframe)
        return;
    drevNetWriter w(DREVNETTHING_PLAYKEY);
    w.U32(thing->netId);
    w.U32((uint32_t)keyframe->index);
    w.S16((int16_t)priority);
    w.U32(flags);
    w.U32((uint32_t)trackId);
    drevNetMsg_Send(w.msg, target, outputs, 0);
}

int NotPlayable(const drevNetMsgRec* msg) { return drevNet_Refuse(msg, "nothing here can play it yet"); }

} // namespace

int drevNetThing_HandleFire(drevNetMsgRec* msg)
{
    stdByteReader r = drevNet_Reader(msg);
    drevThingRec* shooter = drevThing_GetById(r.U32());
    r.U16();
    const uint16_t projectile = r.U16();
    r.U16();
    const int16_t submode = r.S16();
    r.Skip(12 + 12 + 4 + 4 + 4);
    if (msg->id == DREVNETTHING_CREATEPROJECTILE)
        r.U32();
    if (!r.Ok())
        return drevNet_Refuse(msg, "short record");
    if (!shooter)
        return drevNet_Refuse(msg, "no such shooter");
    if (submode < -1 || submode > DREVNETTHING_MAX_SUBMODE)
        return drevNet_Refuse(msg, "submode out of range");
    if (projectile != 0xFFFF && !drevTemplate_GetByIndex(projectile))
        return drevNet_Refuse(msg, "no such projectile template");
    return NotPlayable(msg);
}

int drevNetThing_HandlePlayKey(drevNetMsgRec* msg)
{
    stdByteReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint32_t keyIndex = r.U32();
    const int16_t priority = r.S16();
    const uint32_t flags = r.U32();
    const uint32_t trackId = r.U32();
    if (!r.Ok())
        return drevNet_Refuse(msg, "short record");
    if (!thing || !thing->renderObj.puppet)
        return drevNet_Refuse(msg, "no such thing with a puppet");
    rendKeyframe* keyframe = keyIndex > 0xFFFF ? nullptr : drevPuppet_GetKeyframeByIndex((int)keyIndex);
    if (!keyframe)
        return drevNet_Refuse(msg, "no such keyframe");
    rendPuppet* puppet = thing->renderObj.puppet;
    const int track = drevPuppet_PlayKey(puppet, keyframe, priority, priority + 2, flags, nullptr);
    if (track >= 0 && track < RENDPUPPET_MAX_TRACKS)
        puppet->aTracks[track].hostId = trackId;
    return 1;
}

int drevNetThing_HandleSubmode(drevNetMsgRec* msg)
{
    stdByteReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint32_t trackId = r.U32();
    const uint16_t submode = r.U16();
    if (!r.Ok())
        return drevNet_Refuse(msg, "short record");
    if (!thing || !thing->renderObj.puppet)
        return drevNet_Refuse(msg, "no such thing with a puppet");
    if (submode > DREVNETTHING_MAX_SUBMODE)
        return drevNet_Refuse(msg, "submode out of range");
    const int track = drevPuppet_PlayMode(thing, submode, nullptr);
    if (track >= 0 && track < RENDPUPPET_MAX_TRACKS)
        thing->renderObj.puppet->aTracks[track].hostId = trackId;
    return 1;
}

int drevNetThing_HandleStopKey(drevNetMsgRec* msg)
{
    stdByteReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint32_t trackId = r.U32();
    const float fade = r.F32();
    if (!r.Ok())
        return drevNet_Refuse(msg, "short record");
    if (!thing || !thing->renderObj.puppet)
        return drevNet_Refuse(msg, "no such thing with a puppet");
    rendPuppet* puppet = thing->renderObj.puppet;
    for (int i = 0; i < RENDPUPPET_MAX_TRACKS; i++)
        if ((puppet->aTracks[i].flags & RENDPUPPET_TRACK_IN_USE) && puppet->aTracks[i].hostId == trackId) {
            drevPuppet_StopKey(puppet, i, fade);
            break;
        }
    return 1;
}

int drevNetThing_HandlePlaySound(drevNetMsgRec* msg)
{
    stdByteReader r = drevNet_Reader(msg);
    const uint32_t flags = r.U32();
    r.Skip(8 + 2);
    drevThingRec* thing = nullptr;
    if (flags & kSoundOnThing) {
        thing = drevThing_GetById(r.U32());
        if (r.Ok() && !thing)
            return drevNet_Refuse(msg, "no such thing");
    } else if (flags & kSoundAtPos) {
        r.Skip(12);
    }
    r.U32();
    if (!r.Ok())
        return drevNet_Refuse(msg, "short record");
    return NotPlayable(msg);
}

int drevNetThing_HandleStopSound(drevNetMsgRec* msg)
{
    stdByteReader r = drevNet_Reader(msg);
    r.Skip(8);
    if (!r.Ok())
        return drevNet_Refuse(msg, "short record");
    return 1; // no channel plays here, and a missing channel is no error
}

int drevNetThing_HandlePlaySoundMode(drevNetMsgRec* msg)
{
    stdByteReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    r.Skip(8);
    const uint16_t mode = r.U16();
    if (!r.Ok())
        return drevNet_Refuse(msg, "short record");
    if (!thing)
        return drevNet_Refuse(msg, "no such thing");
    if (mode > kMaxSoundMode)
        return drevNet_Refuse(msg, "sound-class mode out of range");
    return NotPlayable(msg);
}

void (*drevNetThing_SendFire)(drevThingRec*, drevThingRec*, const rendVector3*, const rendVector3*, drevSoundRec*, int,
                              float, uint32_t, float, int, int, uint32_t, void*) = SendFire;
void (*drevNetThing_SendPlayMode)(drevThingRec*, int, int, int, uint32_t) = SendPlayMode;
void (*drevNetThing_SendStopKey)(drevThingRec*, int, float, int, uint32_t) = SendStopKey;
void (*drevNetThing_SendPlaySoundMode)(drevThingRec*, int, int, float) = SendPlaySoundMode;
// The sound and channel records these carry belong to a module not built yet.
void (*drevNetThing_SendPlayKey)(drevThingRec*, rendKeyframe*, uint32_t, int, int, int, uint32_t) = SendPlayKey;
void (*drevNetThing_SendPlaySound)(drevThingRec*, const rendVector3*, drevSoundRec*, float, float, uint32_t, int, int,
                                   uint32_t) = [](drevThingRec*, const rendVector3*, drevSoundRec*, float, float,
                                                  uint32_t, int, int, uint32_t) {};
void (*drevNetThing_SendStopSound)(void*, float, int, uint32_t) = [](void*, float, int, uint32_t) {};
