// Thing messages that play things: projectiles, keyframes, puppet
// submodes and sounds. Their handlers check every field against what it
// indexes before anything plays; a stop of a channel that is not found is
// no error (it may have ended here already).
#include "Engine/drevPuppet.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "Engine/drevState.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevWeapon.h"
#include "Net/drevNetCodec.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetThingInternal.h"
#include "Render/rendKeyframe.h"
#include "Render/rendPuppet.h"
#include "World/drevSector.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"

#include <algorithm>
#include <cmath>

namespace {

// Messages sent with this mask go both to the network and into saved games.
constexpr uint32_t kAllOutputs = DREVNETMSG_OUT_NETWORK | DREVNETMSG_OUT_SAVEGAME;
// The highest sound-class mode a PLAYSOUNDMODE message may name; the handler refuses any mode
// above it.
constexpr int kMaxSoundMode = DREVSOUNDCLASS_NUM_MODES - 1;
// Placement bits of a sound's play flags. When both are set, the sender and the handler both treat
// the sound as on a thing and ignore the position.
constexpr uint32_t kSoundOnThing = DREVSOUND_THING;
constexpr uint32_t kSoundAtPos = DREVSOUND_POS;
// The 16-bit "none" marker for sound and template indexes; LookUpSound and LookUpTemplate read it
// as no object rather than as an unknown one.
constexpr uint16_t kNone16 = 0xFFFF;
// A shot is moved on by its lead in physics steps; the catch-up of rapid
// fire never leads by more than one fire wait, far below this.
constexpr float kMaxLeadSecs = 60.0f;

// A null sound is written as kNone16, so the receiver's LookUpSound gives back a null sound and
// accepts it.
uint16_t SoundIndex16(const drevSoundRec* sound) { return sound ? (uint16_t)drevSound_GetIndex(sound) : kNone16; }

} // namespace

// Sends nothing without a shooter. A non-null userData selects CREATEPROJECTILE, which appends one
// float; otherwise the message is FIREPROJECTILE. The field order here (shooter id, flags,
// template, sound, submode, position, direction, scale, lead, projectile id) must stay in step
// with ReadShot, which reads the same fields in the same order.
void drevNetThing_DoSendFire(drevThingRec* shooter, drevThingRec* projectile, const rendVector3* direction,
                             const rendVector3* firePos, drevSoundRec* fireSound, int submode, float scale,
                             uint32_t fireFlags, float leadSecs, int projectileId, int target, uint32_t outputs,
                             void* userData)
{
    if (!shooter)
        return;
    drevNetWriter w(userData ? DREVNETMSG_CREATEPROJECTILE : DREVNETMSG_FIREPROJECTILE);
    w.U32(shooter->netId);
    // Only the low 16 bits of the fire flags travel.
    w.U16((uint16_t)fireFlags);
    // A null template goes out as 0xFFFF, which the handler reads as "no template" rather than
    // refusing it.
    w.U16((uint16_t)(projectile ? projectile->index : 0xFFFF));
    w.U16(SoundIndex16(fireSound));
    w.S16((int16_t)submode);
    // A missing position or direction is sent as the zero vector.
    w.Vec(firePos ? *firePos : rendVector3{0, 0, 0});
    w.Vec(direction ? *direction : rendVector3{0, 0, 0});
    w.F32(scale);
    w.F32(leadSecs);
    w.U32((uint32_t)projectileId);
    // userData must point at a float; only that one value is copied into the message.
    if (userData)
        w.F32(*static_cast<const float*>(userData)); // the projectile's user data value
    drevNetMsg_Send(w.msg, target, outputs, 0);
}

// Layout: thing id, track id, submode. The handler reads the submode unsigned and refuses anything
// above DREVNETTHING_MAX_SUBMODE.
void drevNetThing_DoSendPlayMode(drevThingRec* thing, int submode, int trackId, int target, uint32_t outputs)
{
    if (!thing)
        return;
    drevNetWriter w(DREVNETMSG_PUPPETSUBMODE);
    w.U32(thing->netId);
    w.U32((uint32_t)trackId);
    w.U16((uint16_t)submode);
    drevNetMsg_Send(w.msg, target, outputs, 0);
}

// The track id is the one sent in PLAYKEY or PUPPETSUBMODE; receivers stop the track whose hostId
// matches it.
void drevNetThing_DoSendStopKey(drevThingRec* thing, int trackId, float fadeSecs, int target, uint32_t outputs)
{
    if (!thing)
        return;
    drevNetWriter w(DREVNETMSG_STOPKEY);
    w.U32(thing->netId);
    w.U32((uint32_t)trackId);
    w.F32(fadeSecs);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

// The caller cannot choose a target: the message always goes to everyone, on both outputs. A
// negative volume makes receivers play a random variant of the mode instead of a scaled one.
void drevNetThing_DoSendPlaySoundMode(drevThingRec* thing, int mode, int channelId, float volume)
{
    if (!thing)
        return;
    drevNetWriter w(DREVNETMSG_PLAYSOUNDMODE);
    w.U32(thing->netId);
    w.U32((uint32_t)channelId);
    w.F32(volume);
    w.U16((uint16_t)mode);
    drevNetMsg_Send(w.msg, DREVNETMSG_TO_ALL, kAllOutputs, 0);
}

// Needs both a thing and a keyframe. The keyframe travels as its index, and the handler refuses
// any index above 0xFFFF or one that names no keyframe.
void drevNetThing_DoSendPlayKey(drevThingRec* thing, rendKeyframe* keyframe, uint32_t flags, int priority,
                                int trackId, int target, uint32_t outputs)
{
    if (!thing || !keyframe)
        return;
    drevNetWriter w(DREVNETMSG_PLAYKEY);
    w.U32(thing->netId);
    w.U32((uint32_t)keyframe->index);
    w.S16((int16_t)priority);
    w.U32(flags);
    w.U32((uint32_t)trackId);
    drevNetMsg_Send(w.msg, target, outputs, 0);
}

// Sends nothing without a sound, for an on-thing sound without a thing, or for an at-position
// sound without a position. The flags go first because they decide what follows: a thing id, a
// position, or nothing. For placed sounds the two values act as minimum and maximum distance, and
// for plain sounds as volume and pan; the handler clamps them under those meanings.
void drevNetThing_DoSendPlaySound(drevThingRec* thing, const rendVector3* position, drevSoundRec* sound,
                                  float value1, float value2, uint32_t flags, int channelId, int target,
                                  uint32_t outputs)
{
    if (!sound || ((flags & kSoundOnThing) && !thing) || (!(flags & kSoundOnThing) && (flags & kSoundAtPos) && !position))
        return;
    drevNetWriter w(DREVNETMSG_PLAYSOUND);
    w.U32(flags);
    w.F32(value1);
    w.F32(value2);
    w.U16(SoundIndex16(sound));
    if (flags & kSoundOnThing)
        w.U32(thing->netId);
    else if (flags & kSoundAtPos)
        w.Vec(*position);
    // On each receiver this id becomes the id of the channel started there, which lets a later
    // STOPSOUND find that channel.
    w.U32((uint32_t)channelId);
    drevNetMsg_Send(w.msg, target, outputs, 0);
}

// channel must be a drevSoundChannel. Its id is the one that TakePlayId gave the matching channels
// on the receivers.
void drevNetThing_DoSendStopSound(void* channel, float fadeSecs, int target, uint32_t outputs)
{
    if (!channel)
        return;
    drevNetWriter w(DREVNETMSG_STOPSOUND);
    w.U32(static_cast<const drevSoundChannel*>(channel)->id);
    w.F32(fadeSecs);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

namespace {

// A sound named by a 16-bit index, 0xFFFF none; false when the index names no sound.
bool LookUpSound(uint16_t index, drevSoundRec** out)
{
    *out = index == kNone16 ? nullptr : drevSound_GetByIndex(index);
    // Only a real index that finds no sound fails. kNone16 succeeds and gives a null sound.
    return index == kNone16 || *out != nullptr;
}

// The mixer turns volumes and pans into device units: a peer's values are
// held to the ranges the local script verbs allow (the reader refused
// non-finite ones).
constexpr float kMaxVolume = 1.5f;

// A sound that did not start gives a null channel, and no id is recorded for it.
void TakePlayId(drevSoundChannel* channel, uint32_t playId)
{
    if (channel)
        channel->id = playId;
}

// A shot's record, read whole before anything is looked up.
struct ShotRecord {
    // The message id is kept so that the warning for a held-back shot can name it.
    uint16_t msgId;
    uint32_t shooterId;
    uint16_t fireFlags, templateIndex, soundIndex;
    int16_t submode;
    rendVector3 firePos, direction;
    float scale, leadSecs;
    uint32_t projectileId;
    // 0 for FIREPROJECTILE, which carries no user-data value.
    float userData;
};

// Reads every field before reporting, then returns the reader's state once. The message id decides
// whether the trailing user-data float is read, just as userData decided whether DoSendFire wrote
// it.
bool ReadShot(const drevNetMsgRec* msg, drevNetReader& r, ShotRecord* s)
{
    s->msgId = msg->id;
    s->shooterId = r.U32();
    s->fireFlags = r.U16();
    s->templateIndex = r.U16();
    s->soundIndex = r.U16();
    s->submode = r.S16();
    s->firePos = r.Pos();
    s->direction = r.Vec();
    s->scale = r.F32();
    s->leadSecs = r.F32();
    s->projectileId = r.U32();
    s->userData = msg->id == DREVNETMSG_CREATEPROJECTILE ? r.F32() : 0.0f;
    return r.Ok();
}

// kNone16 gives null without a lookup. Callers that need to tell "none" from "not found" compare
// the index themselves.
drevThingRec* LookUpTemplate(uint16_t index)
{
    return index == kNone16 ? nullptr : drevTemplate_GetByIndex(index);
}

// The lead comes in apart from the record so that a held-back shot can pass its lead plus the time
// it waited. If creation fails, nothing is numbered or marked. Otherwise the shot takes the
// sender's projectile id as its net id and is flagged remote.
void MakeShot(const ShotRecord& s, drevThingRec* shooter, drevThingRec* templ, drevSoundRec* sound, float leadSecs)
{
    drevThingRec* shot = drevWeapon_CreateProjectile(shooter, templ, &s.direction, &s.firePos, sound, s.submode,
                                                     s.scale, s.fireFlags, leadSecs, s.userData);
    if (shot) {
        shot->netId = s.projectileId;
        shot->flags |= DREVTHING_REMOTE;
    }
}

// The shots kept while the news of their weapons may be on the way.
constexpr int kHeldBackShots = 16;
// One kept shot: who sent it, the clock value when it was kept, and the level that was current
// then.
struct HeldBackShot {
    bool bInUse;
    int sender;
    uint32_t atMs;
    const drevWorldRec* world;
    ShotRecord shot;
};
// A fixed table that HandleFire fills and drevNet_FireHeldBack drains. When every slot is busy,
// the oldest shot is overwritten.
HeldBackShot gHeldBack[kHeldBackShots];

uint32_t NowMs() { return drevClock.totalMs; }

// Kept for this level and not past its wait (a clock that went back belongs to another level).
bool StillWaits(const HeldBackShot& h)
{
    const uint32_t now = NowMs();
    // now >= atMs is tested before the unsigned subtraction, so a clock that restarted cannot wrap
    // the difference into a huge number. Example: kept at 5000 ms, now 5300 ms, gives 300 ms
    // against the held-back limit. A clock now at 100 ms counts as expired.
    return h.world == drevMain_pCurrentWorld && now >= h.atMs && now - h.atMs <= DREVNETTHING_HELD_BACK_MS;
}

// Frees expired slots during the scan. The last free slot found wins. With no free slot, the
// choice starts at slot 0 and moves to any in-use slot with an earlier atMs, so the oldest kept
// shot is the one replaced.
void HoldBack(const drevNetMsgRec* msg, const ShotRecord& s)
{
    HeldBackShot* slot = &gHeldBack[0];
    for (HeldBackShot& h : gHeldBack) {
        if (h.bInUse && !StillWaits(h))
            h.bInUse = false;
        if (!h.bInUse)
            slot = &h;
        else if (slot->bInUse && h.atMs < slot->atMs)
            slot = &h;
    }
    *slot = HeldBackShot{true, msg->sender, NowMs(), drevMain_pCurrentWorld, s};
}

} // namespace

// Retries the shots kept for this shooter, firing each one the shooter's inventory now accepts.
// Expired entries are cleared on every call, even one with a null shooter. A shot stays kept while
// its sender does not own the shooter or the weapon is still not held.
void drevNetThing_FireHeldBack(drevThingRec* shooter)
{
    for (HeldBackShot& h : gHeldBack) {
        if (!h.bInUse)
            continue;
        if (!StillWaits(h)) {
            h.bInUse = false;
            continue;
        }
        if (!shooter || h.shot.shooterId != shooter->netId || drevNet_OwnerOf(shooter) != h.sender)
            continue;
        drevThingRec* templ = LookUpTemplate(h.shot.templateIndex);
        if (drevInventory_WhoseShot(shooter, templ) == DREVINVENTORY_SHOT_UNHELD_WEAPON)
            continue;
        // The slot is freed before the sound and id checks, so a shot that fails them is dropped
        // for good rather than retried.
        h.bInUse = false;
        drevSoundRec* sound;
        // A thing that already has this projectile id means the shot exists, so it is not created
        // twice.
        if (!LookUpSound(h.shot.soundIndex, &sound) || drevThing_GetById(h.shot.projectileId))
            continue;
        // Example: kept at 10000 ms and fired at 10250 ms adds 0.25 s to the shot's lead.
        const float waited = (float)(NowMs() - h.atMs) / 1000.0f;
        STD_WARNING("message %d from player %d: a shot kept for news of its weapon is fired %.2f s late\n",
                    h.shot.msgId, h.sender, (double)waited);
        MakeShot(h.shot, shooter, templ, sound, std::min(h.shot.leadSecs + waited, kMaxLeadSecs));
    }
}

// The checks run in this order: record, shooter, ownership, id numbering, start position (skipped
// for host messages), lead, submode, template, sound. Only a shot that passes all of them can be
// held back for its weapon. A held shot still returns the refusal, while its record waits in
// gHeldBack. Saved-game messages are never held.
int drevNetThing_HandleFire(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    ShotRecord s;
    if (!ReadShot(msg, r, &s))
        return drevNet_RefuseRead(msg, r, "short record");
    drevThingRec* shooter = drevThing_GetById(s.shooterId);
    if (!shooter)
        return drevNet_Refuse(msg, "no such shooter");
    if (!drevNet_SenderOwns(msg, shooter))
        return drevNet_Refuse(msg, "a shot from a thing its sender does not own");
    if (!drevNet_SenderNumbers(msg, s.projectileId))
        return drevNet_Refuse(msg, "a shot's id is not in its sender's numbering");
    if (!drevNet_FromHost(msg) && !drevNet_Reaches(shooter, s.firePos, s.firePos, shooter->collideSize))
        return drevNet_Refuse(msg, "a shot that does not start at its shooter");
    // The check is written as a negated range so that a NaN lead, which fails both comparisons, is
    // refused.
    if (!(s.leadSecs >= 0.0f && s.leadSecs <= kMaxLeadSecs))
        return drevNet_Refuse(msg, "lead time out of range");
    // -1 is accepted as a submode.
    if (s.submode < -1 || s.submode > DREVNETTHING_MAX_SUBMODE)
        return drevNet_Refuse(msg, "submode out of range");
    drevThingRec* templ = LookUpTemplate(s.templateIndex);
    // An index of 0xFFFF means no template. Any other index must find one.
    if (s.templateIndex != kNone16 && !templ)
        return drevNet_Refuse(msg, "no such projectile template");
    drevSoundRec* sound;
    if (!LookUpSound(s.soundIndex, &sound))
        return drevNet_Refuse(msg, "no such sound");
    if (!drevNet_FromSavedGame(msg) &&
        drevInventory_WhoseShot(shooter, templ) == DREVINVENTORY_SHOT_UNHELD_WEAPON) {
        HoldBack(msg, s);
        return drevNet_Refuse(msg, "a shot from a weapon its player does not hold");
    }
    // drevNet_CreationRefusal returns a reason when the shot may not be created, and null when it
    // may.
    if (const char* why = drevNet_CreationRefusal(msg, templ, nullptr, shooter, s.firePos))
        return drevNet_Refuse(msg, why);
    MakeShot(s, shooter, templ, sound, s.leadSecs);
    return 1;
}

// The thing is looked up while the record is read, but a missing thing is refused only after the
// read is known to be whole.
int drevNetThing_HandlePlayKey(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint32_t keyIndex = r.U32();
    const int16_t priority = r.S16();
    const uint32_t flags = r.U32();
    const uint32_t trackId = r.U32();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    if (!thing || !thing->renderObj.puppet)
        return drevNet_Refuse(msg, "no such thing with a puppet");
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "a puppet track of a thing its sender does not run");
    // Indexes above 0xFFFF are refused without a lookup.
    rendKeyframe* keyframe = keyIndex > 0xFFFF ? nullptr : drevPuppet_GetKeyframeByIndex((int)keyIndex);
    if (!keyframe)
        return drevNet_Refuse(msg, "no such keyframe");
    rendPuppet* puppet = thing->renderObj.puppet;
    // The key plays with the sent priority as its low priority and that value plus 2 as its high
    // one.
    const int track = drevPuppet_PlayKey(puppet, keyframe, priority, priority + 2, flags, nullptr);
    // A failed play gives a negative track, and no host id is recorded for it.
    if (track >= 0 && track < RENDPUPPET_MAX_TRACKS)
        puppet->aTracks[track].hostId = trackId;
    return 1;
}

// Uses the same sender and puppet checks as PLAYKEY. The puppet module picks the track, and its
// index is checked before the host id is stored.
int drevNetThing_HandleSubmode(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint32_t trackId = r.U32();
    const uint16_t submode = r.U16();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    if (!thing || !thing->renderObj.puppet)
        return drevNet_Refuse(msg, "no such thing with a puppet");
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "a puppet track of a thing its sender does not run");
    if (submode > DREVNETTHING_MAX_SUBMODE)
        return drevNet_Refuse(msg, "submode out of range");
    const int track = drevPuppet_PlayMode(thing, submode, nullptr);
    if (track >= 0 && track < RENDPUPPET_MAX_TRACKS)
        thing->renderObj.puppet->aTracks[track].hostId = trackId;
    return 1;
}

int drevNetThing_HandleStopKey(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint32_t trackId = r.U32();
    const float fade = r.F32();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    if (!thing || !thing->renderObj.puppet)
        return drevNet_Refuse(msg, "no such thing with a puppet");
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "a puppet track of a thing its sender does not run");
    rendPuppet* puppet = thing->renderObj.puppet;
    // Only the first in-use track with a matching host id is stopped. No match still counts as
    // success, since the track may have ended here already.
    for (int i = 0; i < RENDPUPPET_MAX_TRACKS; i++)
        if ((puppet->aTracks[i].flags & RENDPUPPET_TRACK_IN_USE) && puppet->aTracks[i].hostId == trackId) {
            drevPuppet_StopKey(puppet, i, fade);
            break;
        }
    return 1;
}

// The optional thing id or position is read under the same flag rule the sender wrote with. All
// fields are read before the sound is looked up.
int drevNetThing_HandlePlaySound(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    const uint32_t flags = r.U32();
    float value1 = r.F32();
    float value2 = r.F32();
    const uint16_t soundIndex = r.U16();
    uint32_t thingId = 0;
    rendVector3 pos{0, 0, 0};
    if (flags & kSoundOnThing)
        thingId = r.U32();
    else if (flags & kSoundAtPos)
        pos = r.Vec();
    const uint32_t playId = r.U32();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    drevSoundRec* sound = drevSound_GetByIndex(soundIndex);
    if (!sound)
        return drevNet_Refuse(msg, "no such sound");
    // Placed sounds: the minimum distance is at least 0, and the maximum is at least the minimum
    // (5 and 2 become 5 and 5). Plain sounds: volume is held to 0..kMaxVolume and pan to -1..1 (a
    // volume of 2.0 becomes 1.5).
    if (flags & (kSoundOnThing | kSoundAtPos)) {
        value1 = std::max(value1, 0.0f);
        value2 = std::max(value2, value1);
    } else {
        value1 = std::clamp(value1, 0.0f, kMaxVolume);
        value2 = std::clamp(value2, -1.0f, 1.0f);
    }
    drevSoundChannel* channel;
    if (flags & kSoundOnThing) {
        drevThingRec* thing = drevThing_GetById(thingId);
        if (!thing)
            return drevNet_Refuse(msg, "no such thing");
        channel = drevSoundMixer_PlaySoundThing(sound, thing, 1.0f, value1, value2, flags);
    } else if (flags & kSoundAtPos) {
        channel = drevSoundMixer_PlaySoundPos(sound, &pos, nullptr, 1.0f, value1, value2, flags);
    } else {
        channel = drevSoundMixer_PlaySound(sound, value1, value2, flags);
    }
    // A sound that did not start leaves nothing to number.
    TakePlayId(channel, playId);
    return 1;
}

int drevNetThing_HandleStopSound(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    const uint32_t playId = r.U32();
    const float fadeSecs = r.F32();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    // An unknown id is not an error: the sound may already have ended here.
    drevSoundChannel* channel = drevSoundMixer_GetChannelById(playId);
    if (!channel)
        return 1;
    // A fade of zero or less stops the channel at once. Otherwise the volume ramps to 0 over
    // fadeSecs, and the channel stops when the ramp ends.
    if (fadeSecs <= 0.0f) {
        drevSoundMixer_StopChannel(channel);
    } else {
        drevSoundMixer_ChangeVolume(channel, 0.0f, fadeSecs);
        drevSoundMixer_StopAtFadeEnd(channel);
    }
    return 1;
}

int drevNetThing_HandlePlaySoundMode(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint32_t playId = r.U32();
    const float volume = r.F32();
    const uint16_t mode = r.U16();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    if (!thing)
        return drevNet_Refuse(msg, "no such thing");
    if (mode > kMaxSoundMode)
        return drevNet_Refuse(msg, "sound-class mode out of range");
    // A negative volume plays a random variant of the mode. Any other volume scales the mode,
    // capped at kMaxVolume.
    TakePlayId(volume < 0.0f ? drevSoundClass_PlayModeRandom(thing, mode)
                             : drevSoundClass_PlayModeScaled(thing, mode, std::min(volume, kMaxVolume)),
               playId);
    return 1;
}

