// What several test programs share: a log that keeps each line the modules
// print through the hook table's print slots, and a count of the asserts
// they raise, so a test can say which message a fault was reported with;
// and a clock that moves only when the test moves it.
#pragma once

#include "Platform/platClock.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

inline std::vector<std::string> gLog;
inline int gAsserts;

// A print slot: keeps the formatted line.
inline int CaptureLog(const char* format, ...)
{
    char buf[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    gLog.push_back(buf);
    return 0;
}

// The assert slot: keeps the message and counts it.
inline void CountAssert(const char* message, const char*, int)
{
    gLog.push_back(message);
    gAsserts++;
}

// Whether any kept line contains text.
inline bool Logged(const std::string& text)
{
    for (const std::string& line : gLog)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

inline void ClearLog()
{
    gLog.clear();
    gAsserts = 0;
}

// Installs a millisecond clock that stands still until Advance, for the life
// of the scope, so that nothing a test checks depends on how fast it runs
// (the headless sound device, input stamps and waits all read this clock).
class FakeClock {
public:
    explicit FakeClock(uint32_t start = 1000)
    {
        now = start;
        platClock_SetSource(Read);
    }
    ~FakeClock() { platClock_SetSource(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;
    static void Advance(uint32_t ms) { now += ms; }
    static uint32_t Now() { return now; }

private:
    static uint32_t Read() { return now; }
    static inline uint32_t now;
};
