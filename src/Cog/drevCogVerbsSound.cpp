// Sound verbs: sounds without a position, at a position or on a thing,
// sound-class modes, stopping and fading channels, sector ambience, loading
// by name and the disc music.
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsCore.h"
#include "Engine/drevMusic.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "Net/drevNetThing.h"
#include "Platform/platFpu.h"

namespace {

// Every script distance is multiplied by this. A negative distance is replaced by kDefaultMin or
// kDefaultMax instead, and those are already in world units.
constexpr float kDistanceScale = 0.1f;
constexpr float kDefaultMin = 0.5f;
constexpr float kDefaultMax = 2.5f;
// This is the upper bound for each volume that the play verbs and changesoundvol accept; the lower
// bound is 0.
constexpr float kMaxVolume = 1.5f;
// These are mixer flag bits that the verbs force. kFlagPos is set when the mixer is given a
// position. kFlagThing picks the thing-following call in PlayOnThing, which keeps at most one of
// the two bits set.
constexpr uint32_t kFlagPos = 0x40;
constexpr uint32_t kFlagThing = 0x80;
// Passed as the outputs argument of each send in this file except the sound-mode one, which takes
// none.
constexpr uint32_t kOutputsAll = 255;

struct Distances {
    float min;
    float max;
};

// Script distances are tenths of a world unit.
Distances ConvertDistances(float minDist, float maxDist)
{
    Distances d;
    // A negative distance takes the default unscaled. For example, min -1 and max 40 become 0.5
    // and 4.0.
    d.min = minDist < 0.0f ? kDefaultMin : minDist * kDistanceScale;
    d.max = maxDist < 0.0f ? kDefaultMax : maxDist * kDistanceScale;
    // Keeps the range ordered. Min 30 with max 10 becomes 3.0 and 3.0, and min 40 with a negative
    // max becomes 4.0 and 4.0, since the 2.5 default is raised to the minimum.
    if (d.max < d.min)
        d.max = d.min;
    return d;
}

// Scripts see mixer channels only by id. A play that gave no channel becomes -1, which is the
// value each play verb pushes on failure.
int IdOf(const drevSoundChannel* channel) { return channel ? drevSoundMixer_GetChannelId(channel) : -1; }

void PlaySong(drevCogRec* cog)
{
    // Values come off in the reverse of their push order, so start is popped last. A start of 0 or
    // below stops the music, and the other two values are then unused.
    int32_t loopFrom = drevCogInterp_PopInt(cog);
    int32_t last = drevCogInterp_PopInt(cog);
    int32_t start = drevCogInterp_PopInt(cog);
    if (start <= 0)
        drevMusic_Stop();
    else
        drevMusic_Play((uint32_t)loopFrom, (uint32_t)last, (uint32_t)start, 1);
}

void PlayOnThing(drevCogRec* cog, bool echo)
{
    // Flags were pushed last and the sound first. Every path below pushes exactly one int, the
    // channel id or -1, so the script's stack stays balanced.
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    float maxDist = drevCogInterp_PopFlex(cog);
    float minDist = drevCogInterp_PopFlex(cog);
    float volume = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    drevSoundRec* sound = drevCogInterp_PopSound(cog);
    if (!sound) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    Distances d = ConvertDistances(minDist, maxDist);
    volume = platFpu_Clamp(volume, 0.0f, kMaxVolume);
    drevSoundChannel* channel;
    if (thing) {
        rendVector3 pos;
        // The position is read even when the sound follows the thing, because it also goes into
        // the message to the other machines.
        drevCogThing_GetPos(thing, &pos);
        // With kFlagThing the channel is tied to the thing and kFlagPos is cleared. Otherwise the
        // sound is placed at the thing's current position and sector, with kFlagPos set.
        if (flags & kFlagThing) {
            flags &= ~kFlagPos;
            channel = drevSoundMixer_PlaySoundThing(sound, thing, volume, d.min, d.max, flags);
        } else {
            flags |= kFlagPos;
            channel = drevSoundMixer_PlaySoundPos(sound, &pos, thing->sector, volume, d.min, d.max, flags);
        }
        int id = IdOf(channel);
        drevCogInterp_PushInt(cog, id);
        // The message is sent after the local play, carrying the local channel id. Unlike
        // PlayFlat, it is not skipped when that id is -1.
        if (echo && drevCogVerbs_MaySync(cog))
            drevNetThing_SendPlaySound(thing, &pos, sound, d.min, d.max, flags, id, -1, kOutputsAll);
    } else {
        // Without a thing, both position bits are cleared and the sound plays flat at pan 0.
        flags &= ~(kFlagPos | kFlagThing);
        channel = drevSoundMixer_PlaySound(sound, volume, 0.0f, flags);
        int id = IdOf(channel);
        drevCogInterp_PushInt(cog, id);
        if (echo && drevCogVerbs_MaySync(cog))
            drevNetThing_SendPlaySound(nullptr, nullptr, sound, volume, 0.0f, flags, id, -1, kOutputsAll);
    }
}

// The echo flag separates the networked verb from its local twin. The position and flat verbs
// split the same way.
void PlaySoundThing(drevCogRec* cog) { PlayOnThing(cog, true); }
void PlaySoundThingLocal(drevCogRec* cog) { PlayOnThing(cog, false); }

void PlayAtPos(drevCogRec* cog, bool echo)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    float maxDist = drevCogInterp_PopFlex(cog);
    float minDist = drevCogInterp_PopFlex(cog);
    float volume = drevCogInterp_PopFlex(cog);
    rendVector3 pos;
    // The vector is popped even when it is not one, so the sound beneath it comes off the right
    // slot. In that case the verb then fails with -1.
    bool isVector = drevCogVerbs_PopVec(cog, &pos);
    drevSoundRec* sound = drevCogInterp_PopSound(cog);
    if (!sound || !isVector) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    Distances d = ConvertDistances(minDist, maxDist);
    volume = platFpu_Clamp(volume, 0.0f, kMaxVolume);
    // kFlagPos is forced on and no sector is given, so the mixer receives only the point.
    flags |= kFlagPos;
    int id = IdOf(drevSoundMixer_PlaySoundPos(sound, &pos, nullptr, volume, d.min, d.max, flags));
    if (echo && drevCogVerbs_MaySync(cog))
        drevNetThing_SendPlaySound(nullptr, &pos, sound, d.min, d.max, flags, id, -1, kOutputsAll);
    drevCogInterp_PushInt(cog, id);
}

void PlaySoundPos(drevCogRec* cog) { PlayAtPos(cog, true); }
void PlaySoundPosLocal(drevCogRec* cog) { PlayAtPos(cog, false); }

void PlayFlat(drevCogRec* cog, bool echo)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    float pan = drevCogInterp_PopFlex(cog);
    float volume = drevCogInterp_PopFlex(cog);
    drevSoundRec* sound = drevCogInterp_PopSound(cog);
    if (!sound) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    // Pan runs from -1 to 1; a script pan of 3 plays as 1.
    pan = platFpu_Clamp(pan, -1.0f, 1.0f);
    volume = platFpu_Clamp(volume, 0.0f, kMaxVolume);
    flags &= ~(kFlagPos | kFlagThing);
    int id = IdOf(drevSoundMixer_PlaySound(sound, volume, pan, flags));
    // Only a play that produced a channel is sent on.
    if (echo && id != -1 && drevCogVerbs_MaySync(cog))
        drevNetThing_SendPlaySound(nullptr, nullptr, sound, volume, pan, flags, id, -1, kOutputsAll);
    drevCogInterp_PushInt(cog, id);
}

void PlaySoundLocal(drevCogRec* cog) { PlayFlat(cog, false); }
void PlaySoundGlobal(drevCogRec* cog) { PlayFlat(cog, true); }

void StopSound(drevCogRec* cog)
{
    // The script's signed id is looked up as unsigned. When no channel has that id, the verb
    // returns with no effect and pushes nothing.
    float seconds = drevCogInterp_PopFlex(cog);
    int32_t id = drevCogInterp_PopInt(cog);
    drevSoundChannel* channel = drevSoundMixer_GetChannelById((uint32_t)id);
    if (!channel)
        return;
    if (drevCogVerbs_MaySync(cog))
        drevNetThing_SendStopSound(channel, seconds, -1, kOutputsAll);
    // Zero or negative seconds stop the channel at once. Otherwise the volume fades to 0 over that
    // many seconds, and the channel is set to stop when the fade ends.
    if (seconds <= 0.0f) {
        drevSoundMixer_StopChannel(channel);
    } else {
        drevSoundMixer_ChangeVolume(channel, 0.0f, seconds);
        drevSoundMixer_StopAtFadeEnd(channel);
    }
}

void LoadSound(drevCogRec* cog)
{
    const char* name = drevCogInterp_PopString(cog);
    // A null name loads nothing. The script receives the sound's index, or -1 when no sound was
    // loaded.
    drevSoundRec* sound = name ? drevSound_Load(name, 0) : nullptr;
    drevCogInterp_PushInt(cog, sound ? drevSound_GetIndex(sound) : -1);
}

void PlaySoundClass(drevCogRec* cog)
{
    int32_t mode = drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // The mode player returns an untyped channel, which is cast only to read its id. Without a
    // thing the id is -1 and nothing is sent.
    void* channel = thing ? drevSoundClass_PlayModeRandom(thing, mode) : nullptr;
    int id = IdOf((const drevSoundChannel*)channel);
    if (id != -1 && drevCogVerbs_MaySync(cog))
        drevNetThing_SendPlaySoundMode(thing, mode, id, -1.0f);
    drevCogInterp_PushInt(cog, id);
}

void ChangeSoundVol(drevCogRec* cog)
{
    float seconds = drevCogInterp_PopFlex(cog);
    float volume = drevCogInterp_PopFlex(cog);
    drevSoundChannel* channel = drevSoundMixer_GetChannelById((uint32_t)drevCogInterp_PopInt(cog));
    // Zero or negative seconds leave the channel unchanged, so this verb only ramps and never sets
    // the volume at once. The target is clamped to 0..kMaxVolume.
    if (channel && seconds > 0.0f)
        drevSoundMixer_ChangeVolume(channel, platFpu_Clamp(volume, 0.0f, kMaxVolume), seconds);
}

void ChangeSoundPitch(drevCogRec* cog)
{
    float seconds = drevCogInterp_PopFlex(cog);
    float pitch = drevCogInterp_PopFlex(cog);
    drevSoundChannel* channel = drevSoundMixer_GetChannelById((uint32_t)drevCogInterp_PopInt(cog));
    // The pitch must be positive as well; pitch 0 over 2 seconds does nothing.
    if (channel && pitch > 0.0f && seconds > 0.0f)
        drevSoundMixer_ChangePitch(channel, pitch, seconds);
}

void SectorSound(drevCogRec* cog)
{
    float volume = drevCogInterp_PopFlex(cog);
    drevSoundRec* sound = drevCogInterp_PopSound(cog);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    // Only a missing sector skips the call; the sound and volume are passed on as popped.
    if (sector)
        drevSoundMixer_SetSectorAmbient(sector, sound, volume);
}

// Music volume is clamped to 0..1, unlike sound volumes, which may reach kMaxVolume.
void SetMusicVol(drevCogRec* cog) { drevMusic_SetScriptVolume(platFpu_Clamp(drevCogInterp_PopFlex(cog), 0.0f, 1.0f)); }

void GetSoundLen(drevCogRec* cog)
{
    drevSoundRec* sound = drevCogInterp_PopSound(cog);
    // Milliseconds become seconds, so 2500 ms is pushed as 2.5. A missing sound gives 0.
    drevCogInterp_PushFlex(cog, sound ? (float)drevSound_GetLengthMs(sound) * 0.001f : 0.0f);
}

// The voice names reuse the sound handlers, so they take exactly the same arguments and echo the
// same way.
const drevCogVerbEntry kSoundVerbs[] = {
    {"playsong", PlaySong},
    {"playsoundthing", PlaySoundThing},
    {"playsoundthinglocal", PlaySoundThingLocal},
    {"playsoundpos", PlaySoundPos},
    {"playsoundposlocal", PlaySoundPosLocal},
    {"playsoundlocal", PlaySoundLocal},
    {"playsoundglobal", PlaySoundGlobal},
    {"playvoicething", PlaySoundThing},
    {"playvoicepos", PlaySoundPos},
    {"playvoicelocal", PlaySoundLocal},
    {"playvoiceglobal", PlaySoundGlobal},
    {"stopsound", StopSound},
    {"loadsound", LoadSound},
    {"playsoundclass", PlaySoundClass},
    {"changesoundvol", ChangeSoundVol},
    {"changesoundpitch", ChangeSoundPitch},
    {"sectorsound", SectorSound},
    {"setmusicvol", SetMusicVol},
    {"getsoundlen", GetSoundLen},
};

} // namespace

void drevCogVerbsSound_RegisterAll(drevCogSymbolTable* table)
{
    // The count is taken from the array's size, so an entry added to kSoundVerbs is registered
    // with no other change.
    drevCogVerbs_RegisterTable(table, kSoundVerbs, (int)(sizeof(kSoundVerbs) / sizeof(kSoundVerbs[0])));
}
