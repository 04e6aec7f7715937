// The engine's spine: it starts and stops the engine modules in their fixed
// order, loads the static world, opens, starts and closes levels and runs the
// per-frame engine tick. What every module reads of it (the clock, the worlds,
// the game state words) is drevState's.
#pragma once
#include <cstdint>

#include "Engine/drevState.h"
#include "General/stdCore.h"

// One engine module as start-up sees it; an entry without routines (the
// weapons) counts as started.
struct drevMainModule {
    const char* name;
    int (*startup)();
    void (*shutdown)();
};

constexpr int DREVMAIN_NUM_MODULES = 19;
constexpr int DREVMAIN_NUM_UNCHECKED = 3;

// In start-up order; shut-down runs them backwards (the unchecked ones first).
extern drevMainModule drevMain_aModules[DREVMAIN_NUM_MODULES];
extern drevMainModule drevMain_aUncheckedModules[DREVMAIN_NUM_UNCHECKED];

extern int drevMain_bQuitRequested;
extern int drevMain_bStarted;

int drevMain_Startup(stdPlatformHooks* platform);
// Registers what the engine's parts of a thing, the AI, weapons, players,
// inventory, console and message layer do for the world and the engine
// (drevThing's calls, its type and control calls, drevGameHooks);
// drevMain_Startup does it first.
void drevMain_RegisterGameHooks();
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
void drevMain_SetEpisodeName(const char* name);
