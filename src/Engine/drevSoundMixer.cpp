/*
 * Mixes sounds through a fixed table of channels with a stack of free slot numbers. Non-positional
 * sounds take a buffer and start at once. Positional ones, fixed or following a thing, are only
 * reserved when played; each Tick measures their distance from the current camera, takes or gives
 * back buffers as they enter or leave range, sets pan and volume, and starts them. A cap on
 * playing channels is kept by cutting one-shot channels in round-robin order. Tick also keeps a
 * looping ambient sound for the camera's sector, fading between sounds, and switches the
 * underwater effect. Open must come before playing; Close stops every channel.
 */
#include "Engine/drevSoundMixer.h"

#include <cmath>
#include <cstring>

#include "Engine/drevCamera.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevSound.h"
#include "Engine/drevState.h"
#include "Platform/platFpu.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

// A channel is in use exactly while its sound is non-null; each slot keeps its own index in slot
// across frees.
drevSoundChannel drevSoundMixer_aChannels[DREVSOUNDMIXER_NUM_CHANNELS];
int drevSoundMixer_bOpen = 0;
// Counts channels with DREVSOUND_PLAYING set and is checked against drevSoundMixer_limit when
// starting.
int drevSoundMixer_numPlaying = 0;
// Where drevSoundMixer_MakeRoom starts its search for a channel to cut, so cuts rotate through the
// table.
int drevSoundMixer_cutPos = 0;
int drevSoundMixer_limit = DREVSOUNDMIXER_DEFAULT_LIMIT;
uint32_t drevSoundMixer_sequence = 0;
// The thing whose sounds are played as the listener's own; Tick sets it each frame.
drevThingRec* drevSoundMixer_pListener = nullptr;
// The camera sector seen on the last Tick; clearing it forces the next Tick to enter the sector
// again and refresh the ambient sound.
drevSectorRec* drevSoundMixer_pLastSector = nullptr;
drevSoundChannel* drevSoundMixer_pAmbient = nullptr;
int drevSoundMixer_bUnderwater = 0;

// Stack of free slot numbers; drevSoundMixer_freeTop is its height.
static int drevSoundMixer_aFree[DREVSOUNDMIXER_NUM_CHANNELS];
static int drevSoundMixer_freeTop = 0;

constexpr float VOLUME_MAX = 1.5f;
// Factor applied to a channel's volume before it reaches a buffer.
constexpr float BUFFER_VOLUME = 0.75f;
// Scale from world units to the positions and velocities given to the 3D device and listener.
constexpr float WORLD_TO_DEVICE = 10.0f;
// Distance factor for a sound heard across the water surface.
constexpr float UNDERWATER_DISTANCE = 1.5f;
// Most of the volume lost by a sound straight behind the camera.
constexpr float BEHIND_FACTOR = 0.3f;
// Distance recorded for a new looping thing sound, which skips measuring; the next Tick measures
// it.
constexpr float LOOPING_START_DISTANCE = 50.0f;
// Time a new ambient sound takes to fade in from silence.
constexpr float AMBIENT_FADE_SECS = 0.5f;

namespace {

// The listener's own sounds count as not positional even when they belong to a thing.
bool drevSoundMixer_IsPositional(const drevSoundChannel* c)
{
    return (c->flags & (DREVSOUND_POS | DREVSOUND_THING)) && !(c->flags & DREVSOUND_OWN);
}

// The approximate distance from the camera, and the direction divided by it;
// a sound at the listener's own place has no direction rather than one of
// infinities.
float drevSoundMixer_NormalizeApprox(rendVector3* direction)
{
    if (direction->x == 0.0f && direction->y == 0.0f && direction->z == 0.0f)
        return 0.0f;
    return rendVector_NormalizeApprox3InPlace(direction);
}

// Writes the unit direction from the camera to position and returns the approximate distance.
float drevSoundMixer_Direction(const rendVector3* position, const drevCameraRec* camera, rendVector3* direction)
{
    rendVector_Sub3(direction, position, &camera->position);
    return drevSoundMixer_NormalizeApprox(direction);
}

// ---- Channels and buffers -----------------------------------------------------

drevSoundChannel* drevSoundMixer_TakeChannel(drevSoundRec* sound, uint32_t flags)
{
    if (drevSoundMixer_freeTop <= 0)
        return nullptr;
    // Pops a free slot. The channel's other fields are zero from drevSoundMixer_ClearTable or
    // drevSoundMixer_FreeChannel.
    drevSoundChannel* c = &drevSoundMixer_aChannels[drevSoundMixer_aFree[--drevSoundMixer_freeTop]];
    c->sound = sound;
    c->flags = flags;
    c->fadeRate = 1.0f;
    c->pitch = 1.0f;
    // A 16-bit sequence that skips 0 on wrap, so the low half of an id is never 0. Example: local
    // player 0 and sequence 5 give id 0x10005.
    drevSoundMixer_sequence = (drevSoundMixer_sequence + 1) & 0xFFFF;
    if (drevSoundMixer_sequence == 0)
        drevSoundMixer_sequence = 1;
    c->id = ((uint32_t)(drevPlayer_localNum + 1) << 16) | drevSoundMixer_sequence;
    return c;
}

// Clears everything but the slot number and pushes the slot back. It does not release a buffer, so
// a channel holding one must go through drevSoundMixer_StopPlaying first.
void drevSoundMixer_FreeChannel(drevSoundChannel* c)
{
    int32_t slot = c->slot;
    memset(c, 0, sizeof *c);
    c->slot = slot;
    if (drevSoundMixer_freeTop < DREVSOUNDMIXER_NUM_CHANNELS)
        drevSoundMixer_aFree[drevSoundMixer_freeTop++] = slot;
    // A freed ambient channel may be taken by another sound; the next
    // sector change must not fade that one.
    if (drevSoundMixer_pAmbient == c)
        drevSoundMixer_pAmbient = nullptr;
}

void drevSoundMixer_ApplyVolume(drevSoundChannel* c, float v)
{
    if (c->buffer)
        stdSound_BufferSetVolume(c->buffer, v * BUFFER_VOLUME);
}

bool drevSoundMixer_TakeBuffer(drevSoundChannel* c)
{
    // Each buffer taken raises the sound's useCount, and drevSoundMixer_GiveBuffer lowers it
    // again.
    c->buffer = drevSound_GetPlayBuffer(c->sound);
    if (!c->buffer)
        return false;
    c->sound->useCount++;
    stdSound_BufferSetVolume(c->buffer, c->volume * BUFFER_VOLUME);
    if (stdSound_state.b3D) {
        c->buffer3D = stdSound_BufferQuery3D(c->buffer);
        // A buffer with a 3D interface gets the unscaled volume instead of the scaled one set
        // above.
        if (c->buffer3D)
            stdSound_BufferSetVolume(c->buffer, c->volume);
    }
    return true;
}

void drevSoundMixer_GiveBuffer(drevSoundChannel* c)
{
    if (c->buffer3D)
        stdSound_3DBufferRelease(c->buffer3D);
    if (c->buffer) {
        stdSound_BufferRelease(c->buffer);
        c->sound->useCount--;
    }
    c->buffer3D = nullptr;
    c->buffer = nullptr;
}

// The channel stays allocated, so an out-of-range loop can keep its slot without a buffer.
void drevSoundMixer_StopPlaying(drevSoundChannel* c)
{
    if (c->flags & DREVSOUND_PLAYING) {
        stdSound_BufferReset(c->buffer);
        c->flags &= ~DREVSOUND_PLAYING;
        drevSoundMixer_numPlaying--;
    }
    drevSoundMixer_GiveBuffer(c);
}

} // namespace

void drevSoundMixer_StopChannel(drevSoundChannel* channel)
{
    // A free channel has no sound, so stopping it again does nothing; drevSoundMixer_StopAll
    // relies on this for the whole table.
    if (!channel || !channel->sound)
        return;
    drevSoundMixer_StopPlaying(channel);
    drevSoundMixer_FreeChannel(channel);
}

namespace {

// Cuts the next one-shot channel from the cut position on, wrapping once.
void drevSoundMixer_MakeRoom()
{
    // Acts only at the cap. Channels that loop or carry DREVSOUND_NO_CUT are never cut; if every
    // playing channel is one of those, nothing is cut and the following drevSoundMixer_Start
    // refuses.
    if (drevSoundMixer_numPlaying < drevSoundMixer_limit)
        return;
    for (int n = 0; n < DREVSOUNDMIXER_NUM_CHANNELS; n++) {
        int i = (drevSoundMixer_cutPos + n) % DREVSOUNDMIXER_NUM_CHANNELS;
        drevSoundChannel* c = &drevSoundMixer_aChannels[i];
        if ((c->flags & DREVSOUND_PLAYING) && !(c->flags & (DREVSOUND_LOOP | DREVSOUND_NO_CUT))) {
            drevSoundMixer_StopChannel(c);
            // May equal the table size; the modulo above wraps it on the next search.
            drevSoundMixer_cutPos = i + 1;
            return;
        }
    }
}

bool drevSoundMixer_Start(drevSoundChannel* c)
{
    if (drevSoundMixer_numPlaying >= drevSoundMixer_limit)
        return false;
    if (stdSound_state.b3D)
        stdSound_CommitDeferred();
    stdSound_BufferPlay(c->buffer, (c->flags & DREVSOUND_LOOP) != 0);
    c->flags |= DREVSOUND_PLAYING;
    drevSoundMixer_numPlaying++;
    return true;
}

void drevSoundMixer_Disable3D(drevSoundChannel* c)
{
    if (c->buffer3D)
        stdSound_3DBufferSetMode(c->buffer3D, STDSOUND_3D_DISABLED);
}

// ---- Open and close ------------------------------------------------------------

void drevSoundMixer_ClearTable()
{
    for (int i = 0; i < DREVSOUNDMIXER_NUM_CHANNELS; i++) {
        memset(&drevSoundMixer_aChannels[i], 0, sizeof drevSoundMixer_aChannels[i]);
        drevSoundMixer_aChannels[i].slot = i;
        // The free stack is filled in reverse so that slot 0 is on top and is taken first, then
        // slot 1, and so on.
        drevSoundMixer_aFree[i] = DREVSOUNDMIXER_NUM_CHANNELS - 1 - i;
    }
    drevSoundMixer_freeTop = DREVSOUNDMIXER_NUM_CHANNELS;
    drevSoundMixer_numPlaying = 0;
}

} // namespace

int drevSoundMixer_Open(int)
{
    // The argument is ignored. Opening fails when already open or when the sound module has not
    // started.
    if (drevSoundMixer_bOpen || !drevSound_bStarted)
        return 0;
    drevSoundMixer_ClearTable();
    drevSoundMixer_pLastSector = nullptr;
    drevSoundMixer_pAmbient = nullptr;
    drevSoundMixer_bOpen = 1;
    return 1;
}

void drevSoundMixer_StopAll()
{
    for (drevSoundChannel& c : drevSoundMixer_aChannels)
        drevSoundMixer_StopChannel(&c);
    drevSoundMixer_pAmbient = nullptr;
    // With no last sector, the next Tick re-enters the camera's sector and starts its ambient
    // sound again.
    drevSoundMixer_pLastSector = nullptr;
}

void drevSoundMixer_Close()
{
    drevSoundMixer_StopAll();
    // Also turns off the underwater setting that drevSoundMixer_EnterSector may have switched on.
    stdSound_SetExtensionFloat(0.0f);
    drevSoundMixer_bUnderwater = 0;
    drevSoundMixer_bOpen = 0;
}

namespace {

bool drevSoundMixer_IsSinglePlayer() { return !(drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER); }

} // namespace

void drevSoundMixer_PauseAll()
{
    // Pausing and resuming happen only in single player.
    if (!drevSoundMixer_IsSinglePlayer())
        return;
    for (drevSoundChannel& c : drevSoundMixer_aChannels) {
        if (!(c.flags & DREVSOUND_PLAYING))
            continue;
        stdSound_BufferStop(c.buffer);
        // DREVSOUND_PLAYING stays set, so drevSoundMixer_numPlaying still counts paused channels.
        c.flags |= DREVSOUND_PAUSED;
    }
}

void drevSoundMixer_ResumeAll()
{
    if (!drevSoundMixer_IsSinglePlayer())
        return;
    for (drevSoundChannel& c : drevSoundMixer_aChannels) {
        if (!(c.flags & DREVSOUND_PAUSED) || !c.buffer)
            continue;
        stdSound_BufferPlay(c.buffer, (c.flags & DREVSOUND_LOOP) != 0);
        c.flags &= ~DREVSOUND_PAUSED;
    }
}

// ---- Playing -------------------------------------------------------------------

drevSoundChannel* drevSoundMixer_PlaySound(drevSoundRec* sound, float volume, float pan, uint32_t flags)
{
    if (!drevSoundMixer_bOpen || !sound)
        return nullptr;
    // Clearing the placement flags makes the channel non-positional, so Tick never places or
    // attenuates it.
    flags &= ~(DREVSOUND_POS | DREVSOUND_THING | DREVSOUND_PLAYING);
    drevSoundChannel* c = drevSoundMixer_TakeChannel(sound, flags);
    if (!c)
        return nullptr;
    if (!drevSoundMixer_TakeBuffer(c)) {
        drevSoundMixer_FreeChannel(c);
        return nullptr;
    }
    drevSoundMixer_Disable3D(c);
    // Volume is kept in 0 to 1.5.
    c->volume = platFpu_Clamp(volume, 0.0f, VOLUME_MAX);
    drevSoundMixer_ApplyVolume(c, c->volume);
    c->pan = pan;
    stdSound_BufferSetPan(c->buffer, pan);
    drevSoundMixer_MakeRoom();
    // When no room can be made, the channel and its buffer are released at once.
    if (!drevSoundMixer_Start(c)) {
        drevSoundMixer_StopChannel(c);
        return nullptr;
    }
    return c;
}

namespace {

void drevSoundMixer_SetRange(drevSoundChannel* c, float volume, float minDist, float maxDist)
{
    c->volume = volume;
    c->minDist = minDist;
    c->maxDist = maxDist;
    // The reciprocal of the fade range, used by drevSoundMixer_Place; equal distances give 0 and
    // no distance fade. Example: min 0.5 and max 2.5 give 0.5.
    c->distScale = maxDist == minDist ? 0.0f : 1.0f / (maxDist - minDist);
}

bool drevSoundMixer_SectorUnderwater(const drevSectorRec* sector)
{
    return sector && (sector->flags & DREVSECTOR_UNDERWATER);
}

} // namespace

drevSoundChannel* drevSoundMixer_PlaySoundPos(drevSoundRec* sound, const rendVector3* position, drevSectorRec* sector,
                                              float volume, float minDist, float maxDist, uint32_t flags)
{
    if (!drevSoundMixer_bOpen || !sound || !position)
        return nullptr;
    flags &= ~DREVSOUND_PLAYING;
    volume = platFpu_Clamp(volume, 0.0f, VOLUME_MAX);
    flags |= DREVSOUND_POS;
    if (drevSoundMixer_SectorUnderwater(sector))
        flags |= DREVSOUND_UNDERWATER;
    const drevCameraRec* camera = drevCamera_pCurrent;
    if (!camera)
        return nullptr;
    rendVector3 direction;
    float distance = drevSoundMixer_Direction(position, camera, &direction);
    // A one-shot already out of range is never reserved. A loop is reserved anyway and starts when
    // the listener comes within range.
    if (!(flags & DREVSOUND_LOOP) && distance > maxDist)
        return nullptr;
    // No buffer is taken and nothing starts here; the next Tick places and starts the channel.
    drevSoundChannel* c = drevSoundMixer_TakeChannel(sound, flags);
    if (!c)
        return nullptr;
    c->position = *position;
    drevSoundMixer_SetRange(c, volume, minDist, maxDist);
    c->direction = direction;
    c->distance = distance;
    return c;
}

namespace {

bool drevSoundMixer_IsActorOrPlayer(const drevThingRec* thing)
{
    return thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER;
}

// One voice sound at a time per actor or player: false while it still speaks.
bool drevSoundMixer_VoiceAllowed(drevThingRec* thing, const drevSoundRec* sound, uint32_t flags)
{
    // Only voice sounds of actors and players are limited, and DREVSOUND_NO_CUT exempts them.
    if (!drevSoundMixer_IsActorOrPlayer(thing) || !(flags & DREVSOUND_VOICE) || (flags & DREVSOUND_NO_CUT))
        return true;
    if (thing->actor.nextVoiceMs > drevClock.totalMs)
        return false;
    // Example: at 1000 ms a voice 800 ms long blocks further voices until 1800 ms, when the check
    // above lets the next one through.
    thing->actor.nextVoiceMs = drevClock.totalMs + sound->lengthMs;
    return true;
}

// The listener's own sound: started at once, neither attenuated nor panned.
drevSoundChannel* drevSoundMixer_StartOwn(drevSoundChannel* c)
{
    if (!drevSoundMixer_TakeBuffer(c)) {
        drevSoundMixer_FreeChannel(c);
        return nullptr;
    }
    c->flags |= DREVSOUND_OWN;
    drevSoundMixer_Disable3D(c);
    drevSoundMixer_MakeRoom();
    // A looping own sound is kept even when drevSoundMixer_Start refuses it.
    if (drevSoundMixer_Start(c) || (c->flags & DREVSOUND_LOOP))
        return c;
    drevSoundMixer_StopChannel(c);
    return nullptr;
}

} // namespace

drevSoundChannel* drevSoundMixer_PlaySoundThing(drevSoundRec* sound, drevThingRec* thing, float volume, float minDist,
                                                float maxDist, uint32_t flags)
{
    if (!drevSoundMixer_bOpen || !sound || !thing)
        return nullptr;
    flags &= ~DREVSOUND_PLAYING;
    volume = platFpu_Clamp(volume, 0.0f, VOLUME_MAX);
    flags |= DREVSOUND_THING;
    rendVector3 direction = {0.0f, 0.0f, 0.0f};
    float distance = LOOPING_START_DISTANCE;
    // Loops skip the camera and the range check; the next Tick measures their distance.
    if (!(flags & DREVSOUND_LOOP)) {
        const drevCameraRec* camera = drevCamera_pCurrent;
        if (!camera)
            return nullptr;
        distance = drevSoundMixer_Direction(&thing->position, camera, &direction);
        if (distance > maxDist)
            return nullptr;
    }
    // Checked before the AI noise, so a blocked voice makes no noise either.
    if (!drevSoundMixer_VoiceAllowed(thing, sound, flags))
        return nullptr;
    // The noise is heard by the AI even when the sound finds no channel.
    if (thing == drevPlayer_pLocalThing || thing->moveType == DREVTHING_MOVE_PATH)
        drevGameHooks_calls.aiNoise(thing->sector, &thing->position, maxDist * 0.6f, thing);
    drevSoundChannel* c = drevSoundMixer_TakeChannel(sound, flags);
    if (!c)
        return nullptr;
    c->thing = thing;
    drevSoundMixer_SetRange(c, volume, minDist, maxDist);
    c->position = thing->position;
    c->direction = direction;
    c->distance = distance;
    // The listener's own sound starts now with no distance or pan; other thing sounds wait for
    // Tick.
    if (thing == drevSoundMixer_pListener)
        return drevSoundMixer_StartOwn(c);
    return c;
}

// ---- Volume and pitch -------------------------------------------------------------

namespace {

// Positional channels get their volume from drevSoundMixer_Place each Tick; the others need it on
// the buffer now.
bool drevSoundMixer_AppliesAtOnce(const drevSoundChannel* c) { return !drevSoundMixer_IsPositional(c); }

void drevSoundMixer_StoreVolume(drevSoundChannel* c, float v)
{
    c->volume = platFpu_Clamp(v, 0.0f, VOLUME_MAX);
    if (drevSoundMixer_AppliesAtOnce(c))
        drevSoundMixer_ApplyVolume(c, c->volume);
}

} // namespace

void drevSoundMixer_SetVolume(drevSoundChannel* channel, float volume)
{
    if (channel)
        drevSoundMixer_StoreVolume(channel, volume);
}

void drevSoundMixer_ChangeVolume(drevSoundChannel* channel, float target, float secs)
{
    if (!channel)
        return;
    target = platFpu_Clamp(target, 0.0f, VOLUME_MAX);
    // Returns before clearing the flags, so a fade already under way continues.
    if (target == channel->volume)
        return;
    // Also clears DREVSOUND_STOP_AT_FADE, so drevSoundMixer_StopAtFadeEnd must be called after
    // this, not before.
    channel->flags &= ~(DREVSOUND_STOP_AT_FADE | DREVSOUND_FADE_UP | DREVSOUND_FADE_DOWN);
    if (secs == 0.0f) {
        drevSoundMixer_StoreVolume(channel, target);
        return;
    }
    // The rate covers the whole difference in secs. Example: from 0.2 to 1.0 in 0.5 s gives 1.6
    // per second, fading up.
    channel->fadeRate = std::fabs(target - channel->volume) / secs;
    channel->fadeTarget = target;
    channel->flags |= target > channel->volume ? DREVSOUND_FADE_UP : DREVSOUND_FADE_DOWN;
}

namespace {

void drevSoundMixer_SetPitchNow(drevSoundChannel* c, float pitch)
{
    if (!drevSoundMixer_bOpen)
        return;
    c->pitch = pitch;
    if (c->sound && c->buffer)
        stdSound_BufferSetFrequency(c->buffer, platFpu_TruncateHeld((double)c->sound->sampleRate * pitch));
}

} // namespace

void drevSoundMixer_ChangePitch(drevSoundChannel* channel, float target, float secs)
{
    if (!channel)
        return;
    // A time of zero or less sets the pitch at once.
    if (secs <= 0.0f) {
        drevSoundMixer_SetPitchNow(channel, target);
        return;
    }
    float rate = (target - channel->pitch) / secs;
    if (rate == 0.0f)
        return;
    channel->pitchRate = rate;
    channel->pitchTarget = target;
    channel->flags |= DREVSOUND_PITCH_FADE;
}

// ---- The ambient sound of the listener's sector --------------------------------------

namespace {

// Leaves DREVSOUND_STOP_AT_FADE as it is.
void drevSoundMixer_FadeTo(drevSoundChannel* c, float target, float rate)
{
    c->flags &= ~(DREVSOUND_FADE_UP | DREVSOUND_FADE_DOWN);
    c->fadeTarget = target;
    c->fadeRate = rate;
    c->flags |= target > c->volume ? DREVSOUND_FADE_UP : DREVSOUND_FADE_DOWN;
}

// The rate is twice the volume, so the fade takes half a second at any volume; the channel then
// stops when it reaches 0. Example: volume 0.8 fades at 1.6 per second. Clearing
// drevSoundMixer_pAmbient lets a new ambient start while the old one fades. Requires
// drevSoundMixer_pAmbient to be non-null.
void drevSoundMixer_FadeOutAmbient()
{
    drevSoundChannel* c = drevSoundMixer_pAmbient;
    drevSoundMixer_FadeTo(c, 0.0f, 2.0f * c->volume);
    c->flags |= DREVSOUND_STOP_AT_FADE;
    drevSoundMixer_pAmbient = nullptr;
}

void drevSoundMixer_StartAmbient(drevSoundRec* sound, float volume)
{
    // Looping and without placement flags, so it is never placed, never cut and never stopped at
    // the end of its sample.
    drevSoundChannel* c = drevSoundMixer_TakeChannel(sound, DREVSOUND_LOOP);
    if (!c)
        return;
    if (!drevSoundMixer_TakeBuffer(c)) {
        drevSoundMixer_FreeChannel(c);
        return;
    }
    drevSoundMixer_Disable3D(c);
    drevSoundMixer_StoreVolume(c, 0.0f);
    c->pan = 0.0f;
    stdSound_BufferSetPan(c->buffer, 0.0f);
    drevSoundMixer_MakeRoom();
    if (!drevSoundMixer_Start(c)) {
        drevSoundMixer_StopChannel(c);
        return;
    }
    // Set before drevSoundMixer_ChangeVolume, which clamps the sector's volume and fades up from 0
    // over half a second.
    drevSoundMixer_pAmbient = c;
    drevSoundMixer_ChangeVolume(c, volume, AMBIENT_FADE_SECS);
}

void drevSoundMixer_UpdateAmbient(const drevSectorRec* sector)
{
    // A sector with volume 0 counts as having no ambient sound.
    drevSoundRec* sound = sector && sector->soundVolume != 0.0f ? sector->sound : nullptr;
    float volume = sector ? sector->soundVolume : 0.0f;
    drevSoundChannel* c = drevSoundMixer_pAmbient;
    if (!sound) {
        if (c)
            drevSoundMixer_FadeOutAmbient();
        return;
    }
    if (!c) {
        drevSoundMixer_StartAmbient(sound, volume);
        return;
    }
    // The same sound only changes volume, again over half a second.
    if (c->sound == sound) {
        float target = platFpu_Clamp(volume, 0.0f, VOLUME_MAX);
        if (target != c->volume)
            drevSoundMixer_FadeTo(c, target, 2.0f * std::fabs(target - c->volume));
        return;
    }
    drevSoundMixer_FadeOutAmbient();
    drevSoundMixer_StartAmbient(sound, volume);
}

void drevSoundMixer_EnterSector(drevSectorRec* sector)
{
    drevSoundMixer_pLastSector = sector;
    bool underwater = drevSoundMixer_SectorUnderwater(sector);
    // Switches the effect only on a change between water and air.
    if (underwater && !drevSoundMixer_bUnderwater) {
        stdSound_SetExtensionFloat(2.0f);
        drevSoundMixer_bUnderwater = 1;
    } else if (!underwater && drevSoundMixer_bUnderwater) {
        stdSound_SetExtensionFloat(1.0f);
        drevSoundMixer_bUnderwater = 0;
    }
    drevSoundMixer_UpdateAmbient(sector);
}

} // namespace

void drevSoundMixer_SetSectorAmbient(drevSectorRec* sector, drevSoundRec* sound, float volume)
{
    if (!sector)
        return;
    sector->sound = sound;
    sector->soundVolume = volume;
    // The next Tick re-enters the sector and applies the new sound if the listener is in it.
    if (sector == drevSoundMixer_pLastSector)
        drevSoundMixer_pLastSector = nullptr;
}

// ---- The update ------------------------------------------------------------------

namespace {

// Volume fades; false when the channel was stopped at the end of one.
bool drevSoundMixer_StepFade(drevSoundChannel* c, float dt)
{
    // Fading down is stepped before fading up; a fade down that reaches 0 with
    // DREVSOUND_STOP_AT_FADE set stops and frees the channel.
    if (c->flags & DREVSOUND_FADE_DOWN) {
        float v = c->volume - c->fadeRate * dt;
        if (v <= c->fadeTarget) {
            v = c->fadeTarget;
            c->flags &= ~DREVSOUND_FADE_DOWN;
        }
        drevSoundMixer_StoreVolume(c, v);
        if ((c->flags & DREVSOUND_STOP_AT_FADE) && v <= 0.0f) {
            drevSoundMixer_StopChannel(c);
            return false;
        }
    }
    if (c->flags & DREVSOUND_FADE_UP) {
        float v = c->volume + c->fadeRate * dt;
        if (v >= c->fadeTarget) {
            v = c->fadeTarget;
            c->flags &= ~DREVSOUND_FADE_UP;
        }
        drevSoundMixer_StoreVolume(c, v);
    }
    return true;
}

void drevSoundMixer_StepPitch(drevSoundChannel* c, float dt)
{
    if (!(c->flags & DREVSOUND_PITCH_FADE))
        return;
    float p = c->pitch + c->pitchRate * dt;
    // A step that passes the target is clamped to it and ends the pitch fade.
    if ((c->pitchRate > 0.0f && p > c->pitchTarget) || (c->pitchRate < 0.0f && p < c->pitchTarget)) {
        p = c->pitchTarget;
        c->flags &= ~DREVSOUND_PITCH_FADE;
    }
    drevSoundMixer_SetPitchNow(c, p);
}

void drevSoundMixer_MeasureDistance(drevSoundChannel* c, const drevCameraRec* camera)
{
    // A thing sound moves with its thing and takes the water state of the thing's sector.
    if ((c->flags & DREVSOUND_THING) && c->thing) {
        c->position = c->thing->position;
        if (drevSoundMixer_SectorUnderwater(c->thing->sector))
            c->flags |= DREVSOUND_UNDERWATER;
        else
            c->flags &= ~DREVSOUND_UNDERWATER;
    }
    rendVector_Sub3(&c->direction, &c->position, &camera->position);
    float m = c->maxDist;
    // A quick test on each axis: anything farther than maxDist along one axis is marked out of
    // range as maxDist + 1 without normalizing, leaving direction unnormalized.
    if (std::fabs(c->direction.x) > m || std::fabs(c->direction.y) > m || std::fabs(c->direction.z) > m) {
        c->distance = m + 1.0f;
        return;
    }
    float length = drevSoundMixer_NormalizeApprox(&c->direction);
    bool sourceWet = (c->flags & DREVSOUND_UNDERWATER) != 0;
    // Between water and air the distance counts 1.5 times. Example: 2.0 away with maxDist 2.5
    // becomes 3.0 and is out of range.
    if (length < m && sourceWet != drevSoundMixer_SectorUnderwater(camera->sector))
        length *= UNDERWATER_DISTANCE;
    c->distance = length;
}

void drevSoundMixer_Place(drevSoundChannel* c, const drevCameraRec* camera)
{
    float v = c->volume;
    // Pan and the behind cut are only for buffers without a 3D interface and without
    // DREVSOUND_NO_PAN.
    if (!c->buffer3D && !(c->flags & DREVSOUND_NO_PAN)) {
        stdSound_BufferSetPan(c->buffer, rendVector_Dot3(&camera->eyeMatrix.right, &c->direction));
        float front = rendVector_Dot3(&camera->eyeMatrix.look, &c->direction);
        // Example: a sound straight behind has front -1 and keeps 0.7 of its volume.
        if (front < 0.0f)
            v = c->volume * (1.0f - BEHIND_FACTOR * std::fabs(front));
    }
    // A linear fade from minDist to maxDist. Example: min 0.5, max 2.5 and distance 1.5 give (1.5
    // - 0.5) * 0.5 = 0.5, halving the volume.
    if (c->distance > c->minDist)
        v *= 1.0f - platFpu_Clamp((c->distance - c->minDist) * c->distScale, 0.0f, 1.0f);
    v = platFpu_Clamp(v, 0.0f, VOLUME_MAX);
    stdSound_BufferSetVolume(c->buffer, v * BUFFER_VOLUME);
    if (c->buffer3D) {
        rendVector3 p;
        rendVector_Scale3(&p, &c->position, WORLD_TO_DEVICE);
        stdSound_3DBufferSetPosition(c->buffer3D, &p.x);
    }
    if (c->flags & DREVSOUND_VELOCITY) {
        // The thing was detached by drevSoundMixer_StopThing, so the velocity flag is dropped.
        if (!c->thing) {
            c->flags &= ~DREVSOUND_VELOCITY;
        } else if (c->buffer3D && c->thing->moveType == DREVTHING_MOVE_PHYSICS) {
            rendVector3 vel;
            rendVector_Scale3(&vel, &c->thing->physics.vel, WORLD_TO_DEVICE);
            stdSound_3DBufferSetVelocity(c->buffer3D, &vel.x);
        }
    }
}

void drevSoundMixer_UpdateChannel(drevSoundChannel* c, const drevCameraRec* camera, float dt)
{
    // A channel stopped at the end of its fade is free and must not be touched further.
    if (!drevSoundMixer_StepFade(c, dt))
        return;
    drevSoundMixer_StepPitch(c, dt);
    // A failed status query (-1) counts as still playing.
    if ((c->flags & DREVSOUND_PLAYING) && !(c->flags & DREVSOUND_LOOP) &&
        stdSound_BufferIsPlaying(c->buffer, nullptr) == 0) {
        drevSoundMixer_StopChannel(c);
        return;
    }
    // Non-positional channels need nothing more.
    if (!drevSoundMixer_IsPositional(c))
        return;
    drevSoundMixer_MeasureDistance(c, camera);
    if (c->distance > c->maxDist) {
        // Out of range a loop keeps its channel without a buffer and comes back when in range; a
        // one-shot is freed.
        drevSoundMixer_StopPlaying(c);
        if (!(c->flags & DREVSOUND_LOOP))
            drevSoundMixer_FreeChannel(c);
        return;
    }
    if (!c->buffer) {
        if (!drevSoundMixer_TakeBuffer(c)) {
            drevSoundMixer_FreeChannel(c);
            return;
        }
        // A buffer taken here plays in normal 3D mode, unlike the non-positional channels, which
        // disable it.
        if (c->buffer3D)
            stdSound_3DBufferSetMode(c->buffer3D, STDSOUND_3D_NORMAL);
    }
    drevSoundMixer_Place(c, camera);
    if (!(c->flags & DREVSOUND_PLAYING)) {
        drevSoundMixer_MakeRoom();
        // If this start is refused, the channel keeps its buffer and tries again next Tick.
        drevSoundMixer_Start(c);
    }
}

} // namespace

void drevSoundMixer_Tick(float frameSecs)
{
    const drevCameraRec* camera = drevCamera_pCurrent;
    // Nothing to hear without a camera; and a closed mixer holds no
    // channels, so it takes none for an ambient sound either.
    if (!camera || !drevSoundMixer_bOpen)
        return;
    drevWorldRec* world = drevMain_pCurrentWorld;
    // The view thing is the listener only for camera types below DREVCAMERA_CHASE.
    drevSoundMixer_pListener = camera->type < DREVCAMERA_CHASE && world ? world->viewThing : nullptr;
    // The sector is entered before channels update, so a new ambient fade steps in this same Tick.
    if (camera->sector != drevSoundMixer_pLastSector)
        drevSoundMixer_EnterSector(camera->sector);
    for (drevSoundChannel& c : drevSoundMixer_aChannels)
        if (c.sound)
            drevSoundMixer_UpdateChannel(&c, camera, frameSecs);
    rendVector3 position;
    rendVector_Scale3(&position, &camera->position, WORLD_TO_DEVICE);
    // The listener goes to the device after every channel is placed.
    stdSound_SetListener(&position.x, &camera->eyeMatrix.look.x, &camera->eyeMatrix.up.x);
}

// ---- Things and lookups -------------------------------------------------------------

void drevSoundMixer_StopThing(drevThingRec* thing)
{
    if (!thing)
        return;
    for (drevSoundChannel& c : drevSoundMixer_aChannels) {
        if (!c.sound || c.thing != thing)
            continue;
        // Loops stop with their thing. One-shots are detached and finish at the thing's last
        // position as fixed sounds.
        if (c.flags & DREVSOUND_LOOP) {
            drevSoundMixer_StopChannel(&c);
            continue;
        }
        c.position = thing->position;
        c.thing = nullptr;
        c.flags = (c.flags & ~(DREVSOUND_THING | DREVSOUND_VELOCITY)) | DREVSOUND_POS;
    }
}

void drevSoundMixer_StopThingSounds(drevThingRec* thing, drevSoundRec* sound)
{
    if (!thing)
        return;
    // A null sound stops every sound of the thing.
    for (drevSoundChannel& c : drevSoundMixer_aChannels)
        if (c.sound && c.thing == thing && (!sound || c.sound == sound))
            drevSoundMixer_StopChannel(&c);
    // A player's voice block is always cleared; an actor's only when all its sounds were stopped.
    if ((!sound && thing->type == DREVTHING_ACTOR) || thing->type == DREVTHING_PLAYER)
        thing->actor.nextVoiceMs = 0;
}

int drevSoundMixer_FindChannel(const drevThingRec* thing, const drevSoundRec* sound)
{
    // A null thing matches any thing. Returns the slot of the first match, -1 for none or for a
    // null sound.
    for (const drevSoundChannel& c : drevSoundMixer_aChannels)
        if (c.sound && c.sound == sound && (!thing || c.thing == thing))
            return c.slot;
    return -1;
}

drevSoundChannel* drevSoundMixer_GetChannelById(uint32_t id)
{
    // Ids are never 0, so 0 always means no channel.
    if (id == 0)
        return nullptr;
    for (drevSoundChannel& c : drevSoundMixer_aChannels)
        if (c.sound && c.id == id)
            return &c;
    return nullptr;
}

namespace {

// The sector's ambient sound is left out: the listener's sector starts it again.
void drevSoundMixer_SendChannels(bool bLoopsOnly, uint32_t outputs, uint32_t flagMask)
{
    for (drevSoundChannel& c : drevSoundMixer_aChannels) {
        if (!c.sound || (bLoopsOnly && !(c.flags & DREVSOUND_LOOP)) || &c == drevSoundMixer_pAmbient)
            continue;
        bool placed = (c.flags & (DREVSOUND_POS | DREVSOUND_THING)) != 0;
        // For placed channels the two number arguments carry minDist and maxDist; for others they
        // carry volume and pan.
        drevGameHooks_calls.sendPlaySound(c.thing, &c.position, c.sound, placed ? c.minDist : c.volume,
                                          placed ? c.maxDist : c.pan, c.flags & flagMask, c.id, -1, outputs);
    }
}

} // namespace

// Sends every looping channel with all flags, to outputs 255.
void drevSoundMixer_SendLoopingSounds() { drevSoundMixer_SendChannels(true, 255, ~0u); }

void drevSoundMixer_SendAllChannels(uint32_t outputs)
{
    // A restarted channel begins without the mixer's own running state (a fade, a pause, the listener's sound).
    constexpr uint32_t kRunning = DREVSOUND_PLAYING | DREVSOUND_PAUSED | DREVSOUND_OWN | DREVSOUND_UNDERWATER |
                                  DREVSOUND_FADE_UP | DREVSOUND_FADE_DOWN | DREVSOUND_PITCH_FADE |
                                  DREVSOUND_STOP_AT_FADE;
    drevSoundMixer_SendChannels(false, outputs, ~kRunning);
}

// Returns -1 for a null channel.
int drevSoundMixer_GetChannelId(const drevSoundChannel* channel) { return channel ? (int)channel->id : -1; }

void drevSoundMixer_StopAtFadeEnd(drevSoundChannel* channel)
{
    // drevSoundMixer_ChangeVolume clears this flag, so set it after starting the fade;
    // drevSoundMixer_StepFade acts on it only when a fade down reaches 0.
    if (channel)
        channel->flags |= DREVSOUND_STOP_AT_FADE;
}
