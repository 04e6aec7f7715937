// Puppet classes and keyframes of a world. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevWorldRec;

extern int (*drevPuppet_ParseAnimClassSection)(drevWorldRec* world, int mode);
extern int (*drevPuppet_ParseKeyframesSection)(drevWorldRec* world, int mode);
extern void (*drevPuppet_FreeKeyframes)(drevWorldRec* world);
extern void (*drevPuppet_FreeClasses)(drevWorldRec* world);

struct drevThingRec;
struct drevPuppetClass;

// What the thing module asks of puppets.
extern drevPuppetClass* (*drevPuppet_LoadClass)(const char* fileName);
extern void (*drevPuppet_New)(drevThingRec* thing);
extern void (*drevPuppet_Free)(drevThingRec* thing);
extern void (*drevPuppet_SetWaterMode)(drevThingRec* thing, int bWater);
extern int (*drevPuppet_PlayMode)(drevThingRec* thing, int submode, void* markerCallback);
extern void (*drevPuppet_Tick)(drevThingRec* thing, float frameSecs);

#include <cstdint>
struct rendKeyframe;
struct rendPuppet;

enum {
    DREVPUPPET_NUM_SUBMODES = 45,
    DREVPUPPET_NUM_ROWS = 6,
    DREVPUPPET_NUM_JOINTS = 10,
    DREVPUPPET_NAME_SIZE = 32,
};

struct drevPuppetSubmode {
    rendKeyframe* keyframe;
    uint32_t flags;
    int32_t lowPriority;
    int32_t highPriority;
};

struct drevPuppetClass {
    char name[DREVPUPPET_NAME_SIZE];
    drevPuppetSubmode modes[DREVPUPPET_NUM_ROWS][DREVPUPPET_NUM_SUBMODES];
    int32_t joints[DREVPUPPET_NUM_JOINTS];
};

struct drevPuppetState {
    int32_t armedMode;
    int32_t water;
    int32_t modeRow;
    int32_t submode;
    drevPuppetSubmode* current;
    int32_t mainTrack;
    int32_t spareTrack;
    int32_t fidgetTrack;
    uint32_t fidgetMs;
};

typedef void (*drevPuppet_MarkerFn)(void* owner, int track, int markerType);

// What the thing verbs ask of puppets: a keyframe on a free track (its
// index, -1 when none), a track stopped with a fade (non-zero when one was),
// and the armed mode 0..2.
extern int (*drevPuppet_PlayKey)(rendPuppet* puppet, rendKeyframe* keyframe, int lowPriority, int highPriority,
                                 uint32_t flags, drevPuppet_MarkerFn callback);
extern int (*drevPuppet_StopKey)(rendPuppet* puppet, int track, float fadeTime);
extern void (*drevPuppet_SetArmedMode)(drevThingRec* thing, int armed);
