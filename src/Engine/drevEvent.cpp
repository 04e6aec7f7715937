/*
 * Runs deferred work on the game clock. Each event kind has a slot holding its callback; one-shot
 * timers come from a fixed pool of records whose free indices sit on a stack, and taken timers are
 * linked into a list sorted by due time. Startup clears the slots and the pool once, while Close
 * resets only the timers. Tick first runs the periodic kinds, then every timer due strictly before
 * now, freeing each one before its callback runs.
 */
#include "Engine/drevEvent.h"

#include <cstring>

#include "Engine/drevState.h"

drevEventSlot drevEvent_aSlots[DREVEVENT_NUM_KINDS];
drevTimerRec drevEvent_aTimers[DREVEVENT_NUM_TIMERS];
drevTimerRec* drevEvent_pTimerList = nullptr;

static int drevEvent_aFreeStack[DREVEVENT_NUM_TIMERS];
static int drevEvent_numFree = 0;
// Makes Startup run once; a second call returns 0 and keeps the registered slots.
static int drevEvent_bStarted = 0;
// Close resets the timers only after Open has been called.
static int drevEvent_bOpen = 0;

// Pushes 511 down to 0, so the first timer taken is entry 0.
void drevEvent_Reset()
{
    drevEvent_pTimerList = nullptr;
    memset(drevEvent_aTimers, 0, sizeof drevEvent_aTimers);
    drevEvent_numFree = 0;
    for (int i = DREVEVENT_NUM_TIMERS - 1; i >= 0; i--)
        drevEvent_aFreeStack[drevEvent_numFree++] = i;
}

int drevEvent_Startup()
{
    if (drevEvent_bStarted)
        return 0;
    memset(drevEvent_aSlots, 0, sizeof drevEvent_aSlots);
    drevEvent_Reset();
    drevEvent_bStarted = 1;
    return 1;
}

// Only clears the flag; slots and timers stay as they were.
void drevEvent_Shutdown() { drevEvent_bStarted = 0; }

void drevEvent_Open() { drevEvent_bOpen = 1; }

void drevEvent_Close()
{
    if (!drevEvent_bOpen)
        return;
    drevEvent_Reset();
    drevEvent_bOpen = 0;
}

int drevEvent_RegisterType(int kind, drevEventFn callback, uint32_t periodMs, int mode)
{
    if (kind < 0 || kind >= DREVEVENT_NUM_KINDS)
        return 0;
    drevEventSlot* slot = &drevEvent_aSlots[kind];
    slot->callback = callback;
    slot->mode = mode;
    slot->periodMs = periodMs;
    // A periodic kind first runs only once a full period has passed after registration.
    slot->lastRunMs = drevClock.totalMs;
    slot->word = 0;
    return 1;
}

// The kind is not range-checked here. A timer with a bad kind is kept and then dropped when it
// falls due.
int drevEvent_SetTimer(int kind, const uint32_t* params, uint32_t delayMs)
{
    if (drevEvent_numFree == 0)
        return 0;
    drevTimerRec* timer = &drevEvent_aTimers[drevEvent_aFreeStack[--drevEvent_numFree]];
    // For example, at total 1000 ms with delay 250, the timer is due at 1250 and goes in after any
    // timers already due at 1250.
    timer->dueMs = drevClock.totalMs + delayMs;
    timer->kind = kind;
    // A null params gives four zero words; otherwise exactly four are read.
    for (int i = 0; i < 4; i++)
        timer->params[i] = params ? params[i] : 0;
    // After every timer due at the same time or earlier: equal times keep
    // the order they were set in.
    drevTimerRec** link = &drevEvent_pTimerList;
    while (*link && (*link)->dueMs <= timer->dueMs)
        link = &(*link)->next;
    timer->next = *link;
    *link = timer;
    return 1;
}

void drevEvent_FreeTimer(drevTimerRec* timer)
{
    // Only pool entries go back, and never more than the pool holds.
    if (!timer || timer < drevEvent_aTimers || timer >= drevEvent_aTimers + DREVEVENT_NUM_TIMERS ||
        drevEvent_numFree >= DREVEVENT_NUM_TIMERS)
        return;
    memset(timer, 0, sizeof *timer);
    drevEvent_aFreeStack[drevEvent_numFree++] = (int)(timer - drevEvent_aTimers);
}

namespace {

void drevEvent_RunPeriodic()
{
    // Kind 0 is never run as periodic work.
    for (int kind = 1; kind < DREVEVENT_NUM_KINDS; kind++) {
        drevEventSlot* slot = &drevEvent_aSlots[kind];
        if (slot->mode != DREVEVENT_PERIODIC || !slot->callback)
            continue;
        // Unsigned subtraction keeps elapsed correct when the ms clock wraps.
        uint32_t elapsed = drevClock.totalMs - slot->lastRunMs;
        // The elapsed time must exceed the period: with a period of 100, an elapsed 100 waits. The
        // last-run time advances only when the callback reports done, so a callback returning 0 is
        // tried again next tick with a larger elapsed.
        if (elapsed > slot->periodMs && slot->callback(elapsed, nullptr))
            slot->lastRunMs = drevClock.totalMs;
    }
}

void drevEvent_RunDueTimers()
{
    // A timer set during this pass with delay 0 is due at the current total
    // time, which is not strictly before it: it waits for the next tick.
    while (drevEvent_pTimerList && drevEvent_pTimerList->dueMs < drevClock.totalMs) {
        drevTimerRec* timer = drevEvent_pTimerList;
        drevEvent_pTimerList = timer->next;
        timer->next = nullptr;
        int kind = timer->kind;
        uint32_t params[4];
        // The words are copied and the record freed before the callback, so the callback can set
        // new timers and may reuse this very record.
        memcpy(params, timer->params, sizeof params);
        drevEvent_FreeTimer(timer);
        if (kind >= 0 && kind < DREVEVENT_NUM_KINDS && drevEvent_aSlots[kind].callback)
            drevEvent_aSlots[kind].callback(0, params);
    }
}

} // namespace

void drevEvent_Tick()
{
    drevEvent_RunPeriodic();
    drevEvent_RunDueTimers();
}

// Walks the whole list, so the cost grows with the number of pending timers.
int drevEvent_NumTimers()
{
    int n = 0;
    for (drevTimerRec* t = drevEvent_pTimerList; t; t = t->next)
        n++;
    return n;
}
