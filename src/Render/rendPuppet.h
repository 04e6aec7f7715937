// The puppet track mixer: up to four keyframes played at once on a model's
// hierarchy, each track with its speed, fading weight, two priorities and
// end-of-keyframe behaviour, reporting markers and its end to the host; and
// the per-draw mix of the tracks into the render thing's node matrices.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"

struct rendKeyframe;
struct rendThing;

enum {
    RENDPUPPET_MAX_TRACKS = 4,
    RENDPUPPET_MAX_NODES = 64, // the entry-position tables hold this many nodes
};

// rendPuppetTrack::flags
enum {
    RENDPUPPET_TRACK_IN_USE = 0x1,
    RENDPUPPET_TRACK_PLAYING = 0x2,
    RENDPUPPET_TRACK_FADING_IN = 0x4,
    RENDPUPPET_TRACK_FADING_OUT = 0x8,
    RENDPUPPET_TRACK_HELD = 0x10,
    RENDPUPPET_TRACK_END_STOP = 0x20,
    RENDPUPPET_TRACK_END_HOLD = 0x40,
    RENDPUPPET_TRACK_END_FADE = 0x80,
    RENDPUPPET_TRACK_FADE_HOLDS = 0x100,
    RENDPUPPET_TRACK_NO_UPDATE = 0x200,
    RENDPUPPET_TRACK_HAS_VALUE = 0x1000,
};

// Called with (owner of the render thing, track index, value): value 0 when
// the track ends or is taken over, a marker's type when a marker is passed.
typedef void (*rendPuppet_TrackCallback)(void* owner, int track, int value);

struct rendPuppetTrack {
    uint32_t flags;
    int32_t lowPriority;
    int32_t highPriority;
    float speed;
    float trackValue;
    float weight;
    float fadeRate;
    int32_t aEntryPos[RENDPUPPET_MAX_NODES];
    float curFrame;
    float prevFrame;
    rendKeyframe* keyframe;
    rendPuppet_TrackCallback callback;
    uint32_t hostId;
};

struct rendPuppet {
    int32_t paused;
    rendThing* thing;
    rendPuppetTrack aTracks[RENDPUPPET_MAX_TRACKS];
};

rendPuppet* rendPuppet_New(rendThing* thing);
int rendPuppet_Reset(rendPuppet* puppet, rendThing* thing);
void rendPuppet_Free(rendPuppet* puppet);
void rendPuppet_SetPaused(rendPuppet* puppet, int paused);
int rendPuppet_StartTrack(rendPuppet* puppet, rendKeyframe* keyframe, int lowPriority, int highPriority);
int rendPuppet_StopTrack(rendPuppet* puppet, int track);
void rendPuppet_RewindTrack(rendPuppet* puppet, int track);
int rendPuppet_SetTrackFlags(rendPuppet* puppet, int track, uint32_t bits);
void rendPuppet_SetTrackCallback(rendPuppet* puppet, int track, rendPuppet_TrackCallback callback);
int rendPuppet_PlayTrack(rendPuppet* puppet, int track);
int rendPuppet_FadeInTrack(rendPuppet* puppet, int track, float seconds);
int rendPuppet_FadeOutTrack(rendPuppet* puppet, int track, float seconds);
void rendPuppet_SetTrackSpeed(rendPuppet* puppet, int track, float framesPerSecond);
void rendPuppet_SetTrackPriorities(rendPuppet* puppet, int track, int lowPriority, int highPriority);
void rendPuppet_SetTrackValue(rendPuppet* puppet, int track, float value);
void rendPuppet_AdvanceTrack(rendPuppet* puppet, int track, float frames);
int rendPuppet_Update(rendPuppet* puppet, float seconds);
void rendPuppet_BuildNodeMatrices(rendThing* thing, const rendMatrix34* world);
