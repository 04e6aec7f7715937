// The streamer: chunks handed out whole across the ring's end, refused
// sizes, repositioning, and the thread reading while the main thread takes
// chunks, then stopping. Self-contained so that ./test.sh can also build it
// alone under ThreadSanitizer (VK_TSAN_STANDALONE).
#include "General/stdCore.h"
#include "Video/VrellLog.h"
#include "Video/VrellStreamer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef VK_TSAN_STANDALONE
stdPlatformHooks* stdPlatform_pHS = nullptr;
#endif

namespace {

std::vector<std::string> gErrors;
int KeepError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[512];
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gErrors.push_back(line);
    return 0;
}

uint8_t FileByte(size_t i) { return (uint8_t)(i * 7 + i / 251); }

std::string MakeFile(size_t size)
{
    static int n = 0;
    std::string path = "/tmp/vk_streamer_" + std::to_string(getpid()) + "_" + std::to_string(n++) + ".bin";
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = FileByte(i);
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_TRUE(f);
    if (f) {
        if (size)
            fwrite(bytes.data(), 1, size, f);
        fclose(f);
    }
    return path;
}

bool MatchesFile(const uint8_t* p, size_t offset, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (p[i] != FileByte(offset + i))
            return false;
    return true;
}

constexpr uint32_t kFrameArea = 8192, kRing = 16384;

class StreamerTest : public testing::Test {
protected:
    stdPlatformHooks hooks{};
    std::vector<std::string> files;

    void SetUp() override
    {
        gErrors.clear();
        hooks.printError = KeepError;
        VrellLog_pHooks = &hooks;
        ASSERT_EQ(VrellStreamer_Open(kFrameArea, kFrameArea + kRing + 100), 0);
        ASSERT_EQ(VrellStreamer_state.ringSize, kRing);
    }
    void TearDown() override
    {
        VrellStreamer_Close();
        VrellLog_pHooks = nullptr;
        for (const std::string& f : files)
            unlink(f.c_str());
    }
    void Start(size_t size, uint32_t offset)
    {
        files.push_back(MakeFile(size));
        VrellStreamer_Reset();
        VrellStreamer_RequestReposition(files.back().c_str(), offset);
        VrellStreamer_FillStep(VRELLSTREAMER_THREAD_STEP);
        const uint8_t* p = nullptr;
        ASSERT_EQ(VrellStreamer_GetChunk(8, &p), VRELLCHUNK_RESTART);
    }
    // Asks for a chunk, running fill steps on this thread while it is not there.
    int Take(uint32_t size, const uint8_t** p)
    {
        for (int i = 0; i < 100; i++) {
            int answer = VrellStreamer_GetChunk(size, p);
            if (answer != VRELLCHUNK_NOT_YET)
                return answer;
            VrellStreamer_FillStep(VRELLSTREAMER_THREAD_STEP);
        }
        return VRELLCHUNK_NOT_YET;
    }
};

TEST_F(StreamerTest, ChunksAreWholeAtAndAcrossTheRingEnd)
{
    const size_t fileSize = 100000;
    Start(fileSize, 0);
    size_t offset = 0;
    int exactEnds = 0, crossings = 0;
    for (int k = 0; offset < fileSize; k++) {
        uint32_t ringPos = (uint32_t)(offset % kRing), toEnd = kRing - ringPos;
        uint32_t size = (k % 3 == 0 && toEnd <= 6000) ? toEnd : 1000 + (uint32_t)(k * 1237) % 5000;
        size = (uint32_t)std::min<size_t>(size, fileSize - offset);
        uint8_t* frameArea = VrellStreamer_state.pRingEnd;
        frameArea[0] = 0xA5;
        const uint8_t* p = nullptr;
        ASSERT_EQ(Take(size, &p), VRELLCHUNK_OK) << "chunk " << k;
        ASSERT_EQ(p, VrellStreamer_state.pRingBase + ringPos);
        ASSERT_TRUE(MatchesFile(p, offset, size)) << "chunk " << k << " at " << offset;
        if (size == toEnd) {
            exactEnds++;
            EXPECT_EQ(frameArea[0], 0xA5); // nothing copied
        } else if (size > toEnd) {
            crossings++;
        }
        offset += size;
    }
    EXPECT_GT(exactEnds, 0);
    EXPECT_GT(crossings, 0);
    // The file is read; the next chunk reports the cut instead of waiting.
    const uint8_t* p = nullptr;
    EXPECT_EQ(Take(8, &p), VRELLCHUNK_CUT);
}

// A file with no bytes, or fewer than asked for, reports the cut on the
// first request after the fill instead of waiting.
TEST_F(StreamerTest, EmptyAndShortFilesEndAtOnce)
{
    for (size_t size : {0, 5}) {
        SCOPED_TRACE(size);
        Start(size, 0);
        const uint8_t* p = nullptr;
        EXPECT_EQ(VrellStreamer_GetChunk(8, &p), VRELLCHUNK_CUT);
    }
}

TEST_F(StreamerTest, RefusesChunksThatCouldNeverBeHandedOut)
{
    Start(50000, 0);
    const uint8_t* p = nullptr;
    EXPECT_EQ(VrellStreamer_GetChunk(kFrameArea + 1, &p), VRELLCHUNK_TOO_LARGE);
    ASSERT_FALSE(gErrors.empty());
    EXPECT_EQ(gErrors.back(), "File Streamer:  Invalid frame size 8193\n");
    // Not larger than the frame area, but more than the ring can ever hold.
    VrellStreamer_Close();
    ASSERT_EQ(VrellStreamer_Open(12288, 12288 + 8192), 0);
    Start(50000, 0);
    EXPECT_EQ(VrellStreamer_GetChunk(6200, &p), VRELLCHUNK_TOO_LARGE);
    EXPECT_EQ(Take(4096, &p), VRELLCHUNK_OK);
}

TEST_F(StreamerTest, RepositionRestartsAndSkipsIntoTheFirstSector)
{
    Start(30000, 8);
    const uint8_t* p = nullptr;
    ASSERT_EQ(Take(100, &p), VRELLCHUNK_OK);
    EXPECT_TRUE(MatchesFile(p, 8, 100)); // 8 bytes into the first sector
    ASSERT_EQ(Take(5000, &p), VRELLCHUNK_OK);
    EXPECT_TRUE(MatchesFile(p, 108, 5000));
    // Back to offset 5000 of the same file.
    VrellStreamer_RequestReposition(nullptr, 5000);
    EXPECT_EQ(VrellStreamer_GetChunk(8, &p), VRELLCHUNK_NOT_YET); // the thread has not moved yet
    VrellStreamer_FillStep(VRELLSTREAMER_THREAD_STEP);
    EXPECT_TRUE(VrellStreamer_JustRepositioned());
    EXPECT_EQ(VrellStreamer_GetChunk(8, &p), VRELLCHUNK_RESTART);
    ASSERT_EQ(Take(3000, &p), VRELLCHUNK_OK);
    EXPECT_TRUE(MatchesFile(p, 5000, 3000));
    // A missing file leaves the old one in place.
    VrellStreamer_RequestReposition("/nonexistent/video.san", 8);
    VrellStreamer_FillStep(VRELLSTREAMER_THREAD_STEP);
    EXPECT_FALSE(VrellStreamer_JustRepositioned());
    ASSERT_EQ(Take(100, &p), VRELLCHUNK_OK);
    EXPECT_TRUE(MatchesFile(p, 8000, 100));
}

TEST_F(StreamerTest, ThreadStreamsWhileTheMainThreadTakesChunksAndStopsOnRequest)
{
    // A larger ring: the thread sleeps whenever the ring is full.
    VrellStreamer_Close();
    ASSERT_EQ(VrellStreamer_Open(kFrameArea, kFrameArea + 8 * kRing), 0);
    const size_t fileSize = 300000;
    files.push_back(MakeFile(fileSize));
    VrellStreamer_Reset();
    VrellStreamer_RequestReposition(files.back().c_str(), 8);
    VrellStreamer_FillStep(VRELLSTREAMER_THREAD_STEP);
    ASSERT_TRUE(VrellStreamer_StartThread());
    EXPECT_TRUE(VrellStreamer_ThreadRuns());
    size_t offset = 8;
    bool restarted = false;
    long spins = 0;
    for (int k = 0; offset < fileSize && spins < 50000000; k++) {
        uint32_t size = (uint32_t)std::min<size_t>(500 + (uint32_t)(k * 977) % 7000, fileSize - offset);
        const uint8_t* p = nullptr;
        int answer;
        while ((answer = VrellStreamer_GetChunk(size, &p)) == VRELLCHUNK_NOT_YET && ++spins < 50000000)
            std::this_thread::yield();
        if (answer == VRELLCHUNK_RESTART) {
            restarted = true;
            k--;
            continue;
        }
        ASSERT_EQ(answer, VRELLCHUNK_OK) << "chunk " << k;
        ASSERT_TRUE(MatchesFile(p, offset, size)) << "chunk " << k << " at " << offset;
        offset += size;
    }
    EXPECT_TRUE(restarted);
    EXPECT_EQ(offset, fileSize);
    // The file is read: the thread idles until it is asked to stop, then ends.
    VrellStreamer_StopThread();
    EXPECT_FALSE(VrellStreamer_ThreadRuns());
    uint32_t steps = VrellStreamer_state.fillSteps.load();
    EXPECT_EQ(VrellStreamer_state.bStop.load(), 1);
    EXPECT_EQ(VrellStreamer_state.fillSteps.load(), steps);
    VrellStreamer_StopThread(); // a second stop finds no thread and returns at once
    EXPECT_TRUE(gErrors.empty());
}

} // namespace
