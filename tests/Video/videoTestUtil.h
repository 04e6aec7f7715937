// What the video tests share: a fake millisecond clock, a captured error
// channel, and videos written to a temporary folder and streamed into the
// ring on the test's own thread (no streamer thread, no waits).
#pragma once
#include "General/stdCore.h"
#include "Platform/platClock.h"
#include "Video/VrellLog.h"
#include "Video/VrellReader.h"
#include "Video/VrellStreamer.h"
#include "genVideo.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

inline uint32_t gFakeNow;
inline uint32_t FakeTicks() { return gFakeNow; }
inline void FakeSleep(uint32_t ms) { gFakeNow += ms; }

// The error channel of the video modules, kept in gLog.
struct VideoLogCapture {
    stdPlatformHooks hooks{};
    VideoLogCapture()
    {
        hooks.printError = CaptureLog;
        VrellLog_pHooks = &hooks;
        ClearLog();
    }
    ~VideoLogCapture() { VrellLog_pHooks = nullptr; }
};

inline std::string WriteVideo(const std::string& name, const genBytes& bytes)
{
    static std::string dir = genCore_TempDir("video");
    std::string path = dir + "/" + name;
    EXPECT_TRUE(genCore_WriteFile(path, bytes));
    return path;
}

// Runs fill steps until the whole file is in the ring or the ring is full.
inline void PumpStreamer()
{
    for (int i = 0; i < 1000; i++) {
        uint32_t before = VrellStreamer_state.writePos.load();
        VrellStreamer_FillStep(VRELLSTREAMER_THREAD_STEP);
        if (VrellStreamer_state.bAtEnd.load() || VrellStreamer_state.writePos.load() == before)
            break;
    }
}

// The picture (w x h) a codec registered for the blit.
inline std::vector<uint8_t> ShownPicture(int w, int h)
{
    std::vector<uint8_t> p((size_t)w * h);
    const VrellDisplayRegion& r = VrellReader_display;
    EXPECT_TRUE(r.pixels);
    if (r.pixels)
        for (int y = 0; y < h; y++)
            memcpy(&p[(size_t)y * w], r.pixels + (size_t)y * r.rowDistance, (size_t)w);
    return p;
}
