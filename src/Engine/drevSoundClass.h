// Sound classes: a thing's repertoire of sounds, one list of entries per
// sound mode (footsteps, landing, being hurt, dying, firing, moods ...),
// read once per world from small text files, and played on the thing as
// the mode's first, a random or a chosen entry.
#pragma once
#include <cstdint>

struct drevSoundRec;
struct drevSoundChannel;
struct drevThingRec;
struct drevWorldRec;

constexpr int DREVSOUNDCLASS_NAME_SIZE = 32;
constexpr int DREVSOUNDCLASS_NUM_MODES = 96;
constexpr int DREVSOUNDCLASS_HASH_SIZE = 64;
constexpr int DREVSOUNDCLASS_MODE_HASH_SIZE = 192;
// Room for the classes of joining players' things in a multiplayer level.
constexpr int DREVSOUNDCLASS_MULTI_EXTRA = 32;

// Class bits of drevSoundClassEntry::flags; the others are the mixer's.
enum : uint32_t {
    DREVSOUNDCLASS_ONE_ANYWHERE = 0x400,
    DREVSOUNDCLASS_ONE_PER_THING = 0x800,
    DREVSOUNDCLASS_PRELOAD = 0x4000,
};

struct drevSoundClassEntry {
    drevSoundRec* sound; // null for "none"
    uint32_t flags;
    float volume;
    float minDist;
    float maxDist;
    uint32_t count; // in a list's first entry: the entries in the list
    drevSoundClassEntry* next;
};

struct drevSoundClassRec {
    char name[DREVSOUNDCLASS_NAME_SIZE];
    drevSoundClassEntry* aModes[DREVSOUNDCLASS_NUM_MODES];
};

// The mode names by number; 0 is "--reserved--" and never a mode.
extern const char* const drevSoundClass_aModeNames[DREVSOUNDCLASS_NUM_MODES];

// The random sound of a mode that actors, players and the AI play, in a
// table so that their tests can watch it. The entry starts as the real
// playback; tests replace it and put it back.
// drevSoundClass_PlayModeRandom forwards to it.
struct drevSoundClassCalls {
    drevSoundChannel* (*playModeRandom)(drevThingRec* thing, int mode);
};
extern drevSoundClassCalls drevSoundClass_calls;
extern const drevSoundClassCalls drevSoundClass_defaultCalls;

int drevSoundClass_Startup();
void drevSoundClass_Shutdown();
int drevSoundClass_LoadSection(drevWorldRec* world, int mode);
drevSoundClassRec* drevSoundClass_Load(const char* fileName);
void drevSoundClass_FreeWorldClasses(drevWorldRec* world);
int drevSoundClass_SetThingClass(drevThingRec* thing, drevSoundClassRec* soundClass);
drevSoundChannel* drevSoundClass_PlayModeFirst(drevThingRec* thing, int mode);
drevSoundChannel* drevSoundClass_PlayModeScaled(drevThingRec* thing, int mode, float factor);
// Through drevSoundClass_calls.
drevSoundChannel* drevSoundClass_PlayModeRandom(drevThingRec* thing, int mode);
drevSoundChannel* drevSoundClass_PlayModeIndexed(drevThingRec* thing, int mode, float selector);
void drevSoundClass_StopMode(drevThingRec* thing, int mode);
drevSoundChannel* drevSoundClass_PlayEntry(drevThingRec* thing, const drevSoundClassEntry* entry, float factor);
// The entry a choice rule picks from a mode's list of n entries.
int drevSoundClass_RandomIndex(int n, int r);
int drevSoundClass_IndexedIndex(int n, float selector);
