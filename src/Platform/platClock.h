// Millisecond clock of the platform stand-in: wrap-safe 32-bit ticks that
// tests can replace with a clock of their own.
#pragma once
#include <cstdint>

typedef uint32_t (*platClockFn)();

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t platClock_GetTicks();
// Installs a replacement clock (null restores the real one).
void platClock_SetSource(platClockFn fn);
// Milliseconds from `earlier` to `later`, correct across one wrap.
inline uint32_t platClock_Elapsed(uint32_t earlier, uint32_t later) { return later - earlier; }
// Sleeps the calling thread.
void platClock_Sleep(uint32_t ms);
