// Puppets and keyframes. A puppet class, read from a text file, maps each
// (mode row, submode) of a thing to a keyframe with play flags and
// priorities; the per-thing puppet state remembers the current row, submode
// and tracks. Each thing tick picks the submode from the thing's movement
// and plays it on the thing's four-track puppet mixer, follows walk cycles by
// the distance moved, plays idle fidgets, drives path things by root motion
// and turns keyframe markers into footsteps and gameplay events. The module
// also keeps the keyframes of a world (the "animclass" and "keyframes"
// sections, and loading a keyframe by name once per world).
#pragma once
#include <cstdint>

struct drevWorldRec;
struct drevThingRec;
struct rendKeyframe;
struct rendPuppet;

enum {
    DREVPUPPET_NUM_SUBMODES = 45,
    DREVPUPPET_NUM_ROWS = 6,
    DREVPUPPET_NUM_JOINTS = 10,
    DREVPUPPET_NAME_SIZE = 32,
};

// Submode indices the engine itself picks.
enum {
    DREVPUPPET_STAND = 1,
    DREVPUPPET_WALK = 2,
    DREVPUPPET_RUN = 3,
    DREVPUPPET_WALKBACK = 4,
    DREVPUPPET_STRAFELEFT = 5,
    DREVPUPPET_STRAFERIGHT = 6,
    DREVPUPPET_RISING = 14,
    DREVPUPPET_DROP = 17,
    DREVPUPPET_FALL = 19,
    DREVPUPPET_CROUCHFORWARD = 21,
    DREVPUPPET_CROUCHBACK = 22,
    DREVPUPPET_LEAP = 26,
    DREVPUPPET_TURNLEFT = 31,
    DREVPUPPET_TURNRIGHT = 32,
    DREVPUPPET_FIDGET = 33,
    DREVPUPPET_FIDGET2 = 34,
};

// drevPuppetSubmode::flags
enum : uint32_t {
    DREVPUPPET_BY_DISTANCE = 0x1,
    DREVPUPPET_HOLD_END = 0x2,
    DREVPUPPET_STOP_END = 0x4,
    DREVPUPPET_RESTART = 0x8,
    DREVPUPPET_FULL_WEIGHT = 0x10,
    DREVPUPPET_FADE_END = 0x20,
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
    int32_t deathTrack; // the track of the death animation, -1 when none plays
};

typedef void (*drevPuppet_MarkerFn)(void* owner, int track, int markerType);

// The submode names, by index ("--RESERVED--" at 0 never matches).
extern const char* const drevPuppet_aSubmodeNames[DREVPUPPET_NUM_SUBMODES];

int drevPuppet_Startup();
void drevPuppet_Shutdown();
// Slots the world calls while loading and freeing (tests may replace them).
int drevPuppet_ParseAnimClassSection(drevWorldRec* world, int mode);
int drevPuppet_ParseKeyframesSection(drevWorldRec* world, int mode);
void drevPuppet_FreeKeyframes(drevWorldRec* world);
void drevPuppet_FreeClasses(drevWorldRec* world);

// The index of a submode name, 0 when it names none.
int drevPuppet_FindSubmode(const char* name);
int drevPuppet_ReadClass(drevPuppetClass* puppetClass, const char* path);
int drevPuppet_AllocClasses(drevWorldRec* world, int count);
int drevPuppet_AllocKeyframes(drevWorldRec* world, int count);
rendKeyframe* drevPuppet_LoadKeyframe(const char* fileName);
rendKeyframe* drevPuppet_GetKeyframeByIndex(int index);

int drevPuppet_PlayKey(rendPuppet* puppet, rendKeyframe* keyframe, int lowPriority, int highPriority, uint32_t flags,
                       drevPuppet_MarkerFn callback);
int drevPuppet_StopKey(rendPuppet* puppet, int track, float fadeTime);

// What the thing module, the actors and the AI call of the puppets, in a
// table so that their tests can watch it: the class loader, the mode player,
// the tick and the joint lookup. Each entry starts as the module's own
// operation; tests replace entries and put back drevPuppet_defaultCalls.
// Each drevPuppet_ function of these names forwards to its entry.
struct drevPuppetCalls {
    drevPuppetClass* (*loadClass)(const char* fileName);
    int (*playMode)(drevThingRec* thing, int submode, void* markerCallback);
    void (*tick)(drevThingRec* thing, float frameSecs);
    int (*getJointNode)(const drevThingRec* thing, int joint);
};
extern drevPuppetCalls drevPuppet_calls;
extern const drevPuppetCalls drevPuppet_defaultCalls;

// What the thing module calls (through drevPuppet_calls where it names
// them). The marker callback of PlayMode is a drevPuppet_MarkerFn, or null.
drevPuppetClass* drevPuppet_LoadClass(const char* fileName);
void drevPuppet_New(drevThingRec* thing);
void drevPuppet_Free(drevThingRec* thing);
void drevPuppet_SetWaterMode(drevThingRec* thing, int water);
int drevPuppet_PlayMode(drevThingRec* thing, int submode, void* markerCallback);
void drevPuppet_Tick(drevThingRec* thing, float frameSecs);

// Per-thing operations (drevPuppetThing.cpp).
void drevPuppet_Reset(drevThingRec* thing);
void drevPuppet_SetArmedMode(drevThingRec* thing, int armed);
float drevPuppet_ChooseSubmode(drevThingRec* thing);
void drevPuppet_SetSubmode(drevThingRec* thing, drevPuppetSubmode* entry);
void drevPuppet_MarkerCallback(void* owner, int track, int markerType);
// The model node a joint slot (0..9) of the thing's puppet names, or -1.
int drevPuppet_GetJointNode(const drevThingRec* thing, int joint);
