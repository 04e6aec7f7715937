/*
 * Supplies the millisecond clock: either the real steady clock counted from its first read, or an
 * installed replacement function plus the delays added since it was installed, so tests can move
 * time without sleeping. Delay sleeps on the real clock but only adds to the count on a
 * replacement. WakeBy keeps the earliest wake-up time noted, and TakeIdleWait turns it into a wait
 * capped by its argument, clearing the note.
 */
#include "Platform/platClock.h"

#include <atomic>
#include <chrono>
#include <thread>

static platClockFn platClock_source = nullptr;
// What delays added to a replacement clock since it was installed (worker
// threads read the clock too).
static std::atomic<uint32_t> platClock_delayed;
static bool platClock_wakeNoted;
static uint32_t platClock_wakeAt;

namespace {

uint32_t platClock_RealTicks()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now() - start).count();
}

} // namespace

uint32_t platClock_GetTicks()
{
    return platClock_source ? platClock_source() + platClock_delayed : platClock_RealTicks();
}

void platClock_SetSource(platClockFn fn)
{
    platClock_source = fn;
    platClock_delayed = 0;
    platClock_wakeNoted = false;
}

bool platClock_IsReplaced() { return platClock_source != nullptr; }

void platClock_Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void platClock_Delay(uint32_t ms)
{
    if (platClock_source)
        platClock_delayed += ms;
    else if (ms > 0)
        platClock_Sleep(ms);
}

void platClock_WakeBy(uint32_t ticks)
{
    // The signed difference compares across the 32-bit wrap: with wakeAt 0xFFFFFFF0 and ticks 5
    // the difference is +21, so the earlier 0xFFFFFFF0 is kept.
    if (!platClock_wakeNoted || (int32_t)(ticks - platClock_wakeAt) < 0)
        platClock_wakeAt = ticks;
    platClock_wakeNoted = true;
}

uint32_t platClock_TakeIdleWait(uint32_t cap)
{
    if (!platClock_wakeNoted)
        return cap;
    platClock_wakeNoted = false;
    const int32_t left = (int32_t)(platClock_wakeAt - platClock_GetTicks());
    if (left <= 0)
        return 0;
    return (uint32_t)left < cap ? (uint32_t)left : cap;
}
