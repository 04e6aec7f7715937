// The sound mixer: a level's sounds on 32 channels, each without a position,
// at a fixed place or on a thing it follows, attenuated and panned from the
// current camera, with fades, the ambient sound of the listener's sector, a
// limit on channels playing at once and ids that survive channel reuse.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"
#include "Win95/stdSound.h"

struct drevSoundRec;
struct drevSectorRec;
struct drevThingRec;

constexpr int DREVSOUNDMIXER_NUM_CHANNELS = 32;
constexpr int DREVSOUNDMIXER_DEFAULT_LIMIT = 16;

// drevSoundChannel::flags. The caller's bits are kept; the mixer adds and
// removes its own.
enum : uint32_t {
    DREVSOUND_LOOP = 0x1,           // loop
    DREVSOUND_STOP_AT_FADE = 0x2,   // stop when a fade down reaches 0
    DREVSOUND_NO_PAN = 0x4,         // no pan and no front/back rule without a 3-D buffer
    DREVSOUND_VELOCITY = 0x8,       // the thing's velocity goes to the 3-D buffer
    DREVSOUND_FADE_UP = 0x10,       //
    DREVSOUND_FADE_DOWN = 0x20,     //
    DREVSOUND_POS = 0x40,           // at a fixed position
    DREVSOUND_THING = 0x80,         // on a thing
    DREVSOUND_NO_CUT = 0x100 | 0x200, // never cut; exempt from the voice rule
    DREVSOUND_PITCH_FADE = 0x1000,  //
    DREVSOUND_UNDERWATER = 0x2000,  // the source's sector is underwater
    DREVSOUND_VOICE = 0x10000,      // one voice sound at a time per actor or player
    DREVSOUND_PLAYING = 0x20000,    // started; counts against the limit
    DREVSOUND_PAUSED = 0x40000,     //
    DREVSOUND_OWN = 0x80000,        // on the listener's thing: neither attenuated nor panned
};

struct drevSoundChannel {
    stdSoundBuffer* buffer;
    stdSound3DBuffer* buffer3D;
    drevSoundRec* sound; // null: free
    uint32_t flags;
    int32_t slot;
    float volume;
    float pan;
    float minDist;
    float maxDist;
    float distScale;
    float fadeRate;
    float fadeTarget;
    float pitch;
    float pitchRate;
    float pitchTarget;
    float distance;
    rendVector3 direction;
    drevThingRec* thing;
    rendVector3 position;
    uint32_t id;
};

// Module state, readable by tests and the saved-game writer.
extern drevSoundChannel drevSoundMixer_aChannels[DREVSOUNDMIXER_NUM_CHANNELS];
extern int drevSoundMixer_bOpen;
extern int drevSoundMixer_numPlaying;
extern int drevSoundMixer_cutPos;
extern int drevSoundMixer_limit; // the sound options' "numChannels"
extern uint32_t drevSoundMixer_sequence;
extern drevThingRec* drevSoundMixer_pListener;
extern drevSectorRec* drevSoundMixer_pLastSector;
extern drevSoundChannel* drevSoundMixer_pAmbient;
extern int drevSoundMixer_bUnderwater;

int drevSoundMixer_Open(int unused);
void drevSoundMixer_Close();
void drevSoundMixer_StopAll();
void drevSoundMixer_PauseAll();
void drevSoundMixer_ResumeAll();
drevSoundChannel* drevSoundMixer_PlaySound(drevSoundRec* sound, float volume, float pan, uint32_t flags);
drevSoundChannel* drevSoundMixer_PlaySoundPos(drevSoundRec* sound, const rendVector3* position, drevSectorRec* sector,
                                              float volume, float minDist, float maxDist, uint32_t flags);
drevSoundChannel* drevSoundMixer_PlaySoundThing(drevSoundRec* sound, drevThingRec* thing, float volume, float minDist,
                                                float maxDist, uint32_t flags);
void drevSoundMixer_ChangeVolume(drevSoundChannel* channel, float target, float secs);
void drevSoundMixer_SetVolume(drevSoundChannel* channel, float volume);
void drevSoundMixer_ChangePitch(drevSoundChannel* channel, float target, float secs);
void drevSoundMixer_Tick(float frameSecs);
void drevSoundMixer_StopChannel(drevSoundChannel* channel);
void drevSoundMixer_StopThing(drevThingRec* thing);
void drevSoundMixer_StopThingSounds(drevThingRec* thing, drevSoundRec* sound);
int drevSoundMixer_FindChannel(const drevThingRec* thing, const drevSoundRec* sound);
drevSoundChannel* drevSoundMixer_GetChannelById(uint32_t id);
void drevSoundMixer_SetSectorAmbient(drevSectorRec* sector, drevSoundRec* sound, float volume);
void drevSoundMixer_SendLoopingSounds();
// One play-sound record per channel in use on the given outputs (a saved game).
void drevSoundMixer_SendAllChannels(uint32_t outputs);

// The id a script keeps for a channel; -1 for none.
int drevSoundMixer_GetChannelId(const drevSoundChannel* channel);
// The channel stops when a fade down reaches volume 0.
void drevSoundMixer_StopAtFadeEnd(drevSoundChannel* channel);
