// The sounds a world uses: one record per WAV file, found by name through
// one table shared by the static and the level world, its samples loaded on
// demand into a master buffer that the mixer plays through duplicates, and
// unloaded again when the loaded bytes would pass a fixed budget.
#pragma once
#include <cstdint>

#include "Win95/stdSound.h"

struct drevWorldRec;

constexpr int DREVSOUND_NAME_SIZE = 32;
constexpr int DREVSOUND_HASH_SIZE = 256;
constexpr uint32_t DREVSOUND_BUDGET = 4194304;
constexpr uint32_t DREVSOUND_SWEEP_EXTRA = 102400;

// drevSoundRec::flags
enum : uint32_t { DREVSOUND_LOADED = 0x1 };

struct drevSoundRec {
    char name[DREVSOUND_NAME_SIZE];
    uint32_t index; // bit 15 for the static world's records
    uint32_t flags;
    uint32_t dataSize;
    uint32_t sampleRate;
    uint32_t bitsPerSample;
    int32_t bStereo;
    uint32_t lengthMs;
    uint32_t dataOffset;
    int32_t useCount; // mixer channels holding a duplicate
    int32_t bRecentlyUsed;
    stdSoundBuffer* buffer;
};

// Module state, readable by tests and the memory report.
extern int drevSound_bStarted;
extern uint32_t drevSound_loadedBytes;
extern int32_t drevSound_sweepIndex;
extern int32_t drevSound_sweepWorld; // 0 the level world, 1 the static world

int drevSound_Startup();
int drevSound_Shutdown();
int drevSound_LoadSoundsSection(drevWorldRec* world, int mode);
void drevSound_FreeWorldSounds(drevWorldRec* world);
drevSoundRec* drevSound_Load(const char* name, int bPreload);
drevSoundRec* drevSound_LoadScratch(const char* name);
drevSoundRec* drevSound_GetByIndex(int index);
int drevSound_LoadBuffer(drevSoundRec* sound);
stdSoundBuffer* drevSound_GetPlayBuffer(drevSoundRec* sound);
void drevSound_FreeBufferMemory(uint32_t bytesWanted);
stdSoundBuffer* drevSound_LoadStandalone(const char* fileName);
