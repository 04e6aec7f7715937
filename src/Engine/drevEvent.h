// Deferred work on the game clock: periodic callbacks of up to five event
// kinds, and one-shot timers that carry four words to their kind's
// callback. Times are the clock's total game ms, so a paused clock holds
// them too.
#pragma once
#include <cstdint>

// Returns non-zero when it has done its periodic work; timers pass elapsed 0
// and their four words, periodic runs the elapsed ms and null.
typedef int (*drevEventFn)(uint32_t elapsedMs, uint32_t* params);

enum : int32_t {
    DREVEVENT_OFF = 0,
    DREVEVENT_PERIODIC = 1,
    DREVEVENT_TIMERS_ONLY = 2,
};

struct drevEventSlot {
    drevEventFn callback;
    int32_t mode;
    uint32_t periodMs;
    uint32_t lastRunMs;
    uint32_t word;
};

struct drevTimerRec {
    uint32_t dueMs;
    int32_t kind;
    uint32_t params[4];
    drevTimerRec* next;
};

constexpr int DREVEVENT_NUM_KINDS = 6;
constexpr int DREVEVENT_NUM_TIMERS = 512;

extern drevEventSlot drevEvent_aSlots[DREVEVENT_NUM_KINDS];
extern drevTimerRec drevEvent_aTimers[DREVEVENT_NUM_TIMERS];
extern drevTimerRec* drevEvent_pTimerList;

int drevEvent_Startup();
void drevEvent_Shutdown();
void drevEvent_Open();
void drevEvent_Close();
void drevEvent_Reset();
int drevEvent_RegisterType(int kind, drevEventFn callback, uint32_t periodMs, int mode);
int drevEvent_SetTimer(int kind, const uint32_t* params, uint32_t delayMs);
void drevEvent_FreeTimer(drevTimerRec* timer);
void drevEvent_Tick();
// Timers waiting in the list.
int drevEvent_NumTimers();
