// The engine state every module reads: the game clock every module takes its
// time from, the static and the current world, the game state words and the
// frame and visit counters. drevMain, the conductor, sets them. Beside them
// the session words the world, the engine and the game read and the game
// modules above set: the local player, the host flag, the message outputs,
// the idle time, the session's name for the player and the last saved game.
#pragma once
#include <cstdint>

#include "General/stdCore.h"

struct drevThingRec;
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
// The same word's bits by the names of the console commands that read and
// flip them (drevDebugCmd); the AI reads them too.
enum : uint32_t {
    DREVDEBUG_AI_OFF = 0x1,
    DREVDEBUG_PUPPETS_OFF = 0x2,
    DREVDEBUG_TRACK_SHOTS = 0x40,
    DREVDEBUG_NO_AI_SHOTS = 0x80,
    DREVDEBUG_DEVELOPER = 0x100,
    DREVDEBUG_NO_TARGET = 0x200,
    DREVDEBUG_SLOW_MOTION = 0x400,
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

constexpr int DREVMAIN_NAME_SIZE = 32;

extern stdPlatformHooks* drevMain_pPlatform;
extern int drevMain_bLevelOpen;
extern drevWorldRec* drevMain_pStaticWorld;
extern drevWorldRec* drevMain_pCurrentWorld;
extern char drevMain_episodeName[DREVMAIN_NAME_SIZE];
extern uint32_t drevMain_frameCount;
extern uint32_t drevMain_visitStamp;
extern uint32_t drevGameState[DREVGAME_NUM_WORDS];
extern drevClockRec drevClock;

// Player slots taken from the world's player things, the local slot and its
// thing (drevPlayer sets them).
extern int drevPlayer_numPlayers;
extern int drevPlayer_localNum;
extern drevThingRec* drevPlayer_pLocalThing;
// Set while this machine hosts the session, and the session's game flags
// (drevMulti sets them).
extern int drevMulti_bHost;
extern uint32_t drevMulti_modeFlags;
// The local player's name in the session (the menus set it; drevMulti sends
// it and the local player slot takes it).
extern char16_t drevMulti_localName[32];
// File-name part of the game saved or loaded last, "" when none (drevSaveGame
// sets it; a player who dies alone goes back to it).
constexpr int DREVSAVEGAME_NAME_SIZE = 128;
extern char drevSaveGame_lastName[DREVSAVEGAME_NAME_SIZE];
// drevNetMsg_outputMask bits: the outputs a change is sent on (drevNetMsg sets them).
enum : uint32_t {
    DREVNETMSG_OUT_NETWORK = 0x1,
    DREVNETMSG_OUT_SAVEGAME = 0x4,
};
extern uint32_t drevNetMsg_outputMask;
// Game time since the player last pressed anything (drevControl counts it).
extern uint32_t drevControl_idleMs;

void drevMain_UpdateClock();
void drevMain_StepClock(uint32_t ms);
void drevMain_ResetClock();
void drevMain_SetGameTime(uint32_t totalMs);
void drevMain_PauseClock();
void drevMain_ResumeClock();
void drevMain_SetFrameTimeLimits(uint32_t minMs, uint32_t maxMs);
// The platform millisecond clock the game clock follows.
uint32_t drevMain_Now();
