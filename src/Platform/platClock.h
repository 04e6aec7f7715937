// Millisecond clock of the platform stand-in: wrap-safe 32-bit ticks that
// tests can replace with a clock of their own, the main thread's delays, and
// the idle wait's next due time.
#pragma once
#include <cstdint>

typedef uint32_t (*platClockFn)();

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t platClock_GetTicks();
// Installs a replacement clock (null restores the real one).
void platClock_SetSource(platClockFn fn);
bool platClock_IsReplaced();
// Milliseconds from `earlier` to `later`, correct across one wrap.
inline uint32_t platClock_Elapsed(uint32_t earlier, uint32_t later) { return later - earlier; }
// Sleeps the calling thread (a worker thread's wait: always real time).
void platClock_Sleep(uint32_t ms);
// A wait of the main thread that gives the processor back: a real sleep on
// the real clock; with a replacement clock nothing sleeps and the clock reads
// `ms` later from now on, so a test's run moves on at once.
void platClock_Delay(uint32_t ms);

// The idle wait: whatever polls the clock for a time to come (the next game
// tick, the next video frame) notes that time here; the main loop, when no
// message waits, waits until the earliest noted time, at most `cap` ms.
void platClock_WakeBy(uint32_t ticks);
// Milliseconds from now to the earliest noted time (0 when it has come),
// `cap` when none is noted or it lies further; forgets the noted time.
uint32_t platClock_TakeIdleWait(uint32_t cap);
