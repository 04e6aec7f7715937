// The engine's spine: it starts and stops the engine modules in their fixed
// order, owns the static and the current world, opens, starts and closes
// levels, runs the per-frame engine tick and keeps the game clock every
// module takes its time from.
#pragma once
#include <cstdint>

#include "General/stdCore.h"

struct drevWorldRec;

// drevGameState words.
enum {
    DREVGAME_STATE = 0,
    DREVGAME_SESSION = 1,
    DREVGAME_LOAD_OPTIONS = 2,
    DREVGAME_DEBUG = 3,
    DREVGAME_DIFFICULTY = 4,
    DREVGAME_MAP = 5,
    DREVGAME_NUM_WORDS = 6,
};
// drevGameState[DREVGAME_STATE]
enum : uint32_t {
    DREVGAME_NO_LEVEL = 0,
    DREVGAME_RUNNING = 1,
    DREVGAME_NO_CONTROLS = 2,
    DREVGAME_ENDED = 5,
};
// drevGameState[DREVGAME_SESSION]
enum : uint32_t {
    DREVGAME_MULTIPLAYER = 0x1,
    DREVGAME_JOINING = 0x8,
};
// drevGameState[DREVGAME_LOAD_OPTIONS]
enum : uint32_t { DREVGAME_KEEP_FACE_4 = 0x1 };
// drevGameState[DREVGAME_DEBUG]
enum : uint32_t {
    DREVGAME_AI_OFF = 0x1,
    DREVGAME_SLOW_MOTION = 0x400,
};

struct drevClockRec {
    uint32_t frameMs;
    float frameSecs;
    float invFrameSecs; // 0 while the frame time is 0
    uint32_t totalMs;
    float totalSecs;
    uint32_t lastUpdateMs;
    uint32_t pauseStartMs;
    int bPaused;
    uint32_t minFrameMs;
    uint32_t maxFrameMs;
};

constexpr uint32_t DREVCLOCK_MIN_FRAME_MS = 10;
constexpr uint32_t DREVCLOCK_MAX_FRAME_MS = 500;

// One engine module as start-up sees it; an entry without routines (the
// weapons) counts as started.
struct drevMainModule {
    const char* name;
    int (*startup)();
    void (*shutdown)();
};

constexpr int DREVMAIN_NUM_MODULES = 19;
constexpr int DREVMAIN_NUM_UNCHECKED = 3;
constexpr int DREVMAIN_NAME_SIZE = 32;

// In start-up order; shut-down runs them backwards (the unchecked ones first).
extern drevMainModule drevMain_aModules[DREVMAIN_NUM_MODULES];
extern drevMainModule drevMain_aUncheckedModules[DREVMAIN_NUM_UNCHECKED];

extern stdPlatformHooks* drevMain_pPlatform;
extern int drevMain_bQuitRequested;
extern int drevMain_bStarted;
extern int drevMain_bLevelOpen;
extern drevWorldRec* drevMain_pStaticWorld;
extern drevWorldRec* drevMain_pCurrentWorld;
extern char drevMain_episodeName[DREVMAIN_NAME_SIZE];
extern uint32_t drevMain_frameCount;
extern uint32_t drevMain_visitStamp;
extern uint32_t drevGameState[DREVGAME_NUM_WORDS];
extern drevClockRec drevClock;

int drevMain_Startup(stdPlatformHooks* platform);
void drevMain_Shutdown();
int drevMain_LoadStaticWorld(const char* fileName);
void drevMain_FreeStaticWorld();
int drevMain_OpenLevel(const char* fileName);
int drevMain_OpenLevelFromSave(const char* fileName);
int drevMain_OpenMultiplayerLevel(const char* fileName);
void drevMain_StartLevel();
void drevMain_CloseLevel();
int drevMain_Tick();
void drevMain_RequestQuit();
void drevMain_EndLevel();
void drevMain_NextVisitStamp();
void drevMain_SetEpisodeName(const char* name);
void drevMain_UpdateClock();
void drevMain_StepClock(uint32_t ms);
void drevMain_ResetClock();
void drevMain_SetGameTime(uint32_t totalMs);
void drevMain_PauseClock();
void drevMain_ResumeClock();
void drevMain_SetFrameTimeLimits(uint32_t minMs, uint32_t maxMs);
// The platform millisecond clock the game clock follows.
uint32_t drevMain_Now();
