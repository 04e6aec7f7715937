#include "Platform/platClock.h"

#include <chrono>
#include <thread>

static platClockFn platClock_source = nullptr;

static uint32_t platClock_RealTicks()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now() - start).count();
}

uint32_t platClock_GetTicks()
{
    return platClock_source ? platClock_source() : platClock_RealTicks();
}

void platClock_SetSource(platClockFn fn) { platClock_source = fn; }

void platClock_Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
