// The engine state every module reads: the game clock, the static and the
// current world, the game state words and the frame and visit counters.
#include "Engine/drevState.h"

#include <cmath>

// Holds the engine-wide globals and drives the game clock from drevMain_Now. UpdateClock measures
// the milliseconds since lastUpdateMs, clamps them to the frame limits, shortens them in slow
// motion and hands them to AdvanceClock, which sets the frame and total times. StepClock advances
// by a given step instead, ResetClock and SetGameTime zero the frame, and the pause pair moves
// lastUpdateMs past the paused span.
stdPlatformHooks* drevMain_pPlatform = nullptr;
int drevMain_bLevelOpen = 0;
drevWorldRec* drevMain_pStaticWorld = nullptr;
drevWorldRec* drevMain_pCurrentWorld = nullptr;
char drevMain_episodeName[DREVMAIN_NAME_SIZE];
uint32_t drevMain_frameCount = 0;
uint32_t drevMain_visitStamp = 0;
uint32_t drevGameState[DREVGAME_NUM_WORDS];
drevClockRec drevClock = {0, 0.0f, 0.0f, 0, 0.0f, 0, 0, 0, DREVCLOCK_MIN_FRAME_MS, DREVCLOCK_MAX_FRAME_MS};

int drevPlayer_numPlayers = 0;
int drevPlayer_localNum = 0;
drevThingRec* drevPlayer_pLocalThing = nullptr;
int drevMulti_bHost = 0;
uint32_t drevMulti_modeFlags = 0;
char16_t drevMulti_localName[32];
char drevSaveGame_lastName[DREVSAVEGAME_NAME_SIZE];
uint32_t drevNetMsg_outputMask = 0;
uint32_t drevControl_idleMs = 0;

uint32_t drevMain_Now()
{
    // With neither hook set, or no getTicks, the clock reads 0, so every UpdateClock measures 0 ms
    // and clamps it up to minFrameMs.
    stdPlatformHooks* hooks = drevMain_pPlatform ? drevMain_pPlatform : stdPlatform_pHS;
    return hooks && hooks->getTicks ? hooks->getTicks() : 0;
}

// ---- The game clock --------------------------------------------------------

namespace {

// With the default limits of 10 and 500, a 3 ms gap counts as 10 ms and a 2000 ms hitch as 500 ms.
uint32_t drevMain_ClampFrame(uint32_t ms)
{
    if (ms < drevClock.minFrameMs)
        return drevClock.minFrameMs;
    if (ms > drevClock.maxFrameMs)
        return drevClock.maxFrameMs;
    return ms;
}

void drevMain_AdvanceClock(uint32_t ms)
{
    drevClock.frameMs = ms;
    drevClock.totalMs += ms;
    drevClock.frameSecs = (float)(ms * 0.001);
    // Limits of 0 ms can give an empty frame; its rate stays 0 rather than
    // an infinity that would spread through every per-second step.
    drevClock.invFrameSecs = drevClock.frameSecs > 0.0f ? 1.0f / drevClock.frameSecs : 0.0f;
    // Recomputed from the integer total every frame, so float rounding does not build up over a
    // long session.
    drevClock.totalSecs = (float)(drevClock.totalMs * 0.001);
}

} // namespace

void drevMain_UpdateClock()
{
    uint32_t now = drevMain_Now();
    // Unsigned subtraction keeps the gap right when the tick counter wraps.
    uint32_t elapsed = drevMain_ClampFrame(now - drevClock.lastUpdateMs);
    drevClock.lastUpdateMs = now;
    if (drevGameState[DREVGAME_DEBUG] & DREVGAME_SLOW_MOTION)
        elapsed = (uint32_t)std::floor(elapsed * 0.2);
    drevMain_AdvanceClock(elapsed);
}

void drevMain_StepClock(uint32_t ms)
{
    // Re-stamped so the next UpdateClock measures only from now and does not count again the time
    // this step replaced.
    drevClock.lastUpdateMs = drevMain_Now();
    drevMain_AdvanceClock(drevMain_ClampFrame(ms));
}

void drevMain_ResetClock()
{
    drevClock.frameMs = 0;
    drevClock.frameSecs = 0.0f;
    drevClock.invFrameSecs = 0.0f;
    drevClock.totalMs = 0;
    drevClock.totalSecs = 0.0f;
    drevClock.pauseStartMs = 0;
    drevClock.lastUpdateMs = drevMain_Now();
}

void drevMain_SetGameTime(uint32_t totalMs)
{
    drevClock.frameMs = 0;
    drevClock.frameSecs = 0.0f;
    drevClock.invFrameSecs = 0.0f;
    drevClock.totalMs = totalMs;
    drevClock.totalSecs = (float)(totalMs * 0.001);
    drevClock.lastUpdateMs = drevMain_Now();
}

void drevMain_PauseClock()
{
    if (drevClock.bPaused)
        return;
    drevClock.pauseStartMs = drevMain_Now();
    drevClock.bPaused = 1;
}

void drevMain_ResumeClock()
{
    if (!drevClock.bPaused)
        return;
    // Paused at 1000 and resumed at 4000, a lastUpdateMs of 990 becomes 3990, so the next frame
    // measures 10 ms plus the time since resume.
    drevClock.lastUpdateMs += drevMain_Now() - drevClock.pauseStartMs;
    drevClock.bPaused = 0;
}

void drevMain_SetFrameTimeLimits(uint32_t minMs, uint32_t maxMs)
{
    // An inverted pair is ignored and the old limits stay; equal limits give every frame the same
    // length.
    if (maxMs < minMs)
        return;
    drevClock.minFrameMs = minMs;
    drevClock.maxFrameMs = maxMs;
}
