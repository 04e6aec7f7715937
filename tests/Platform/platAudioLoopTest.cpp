// Two-region locks of a looping sound buffer.
#include "Platform/platAudioLoop.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(platAudioLoop, LockWrapsIntoASecondRegionAtTheEnd)
{
    platAudioBuffer* b = platAudio_BufferCreate(2, 22050, 16, 4000);
    ASSERT_TRUE(b);
    uint32_t size = 0;
    uint8_t* data = platAudio_BufferData(b, &size);
    struct Case {
        uint32_t offset, bytes;
        uint32_t first, second;
    };
    const Case cases[] = {
        {0, 1000, 1000, 0},      // inside
        {3000, 1000, 1000, 0},   // ends exactly at the end
        {3500, 1000, 500, 500},  // wraps
        {7500, 1000, 500, 500},  // offsets are taken modulo the size
        {100, 9999, 3900, 100},  // at most the whole buffer
    };
    for (const Case& c : cases) {
        platAudioRegions r;
        ASSERT_TRUE(platAudio_BufferLock(b, c.offset, c.bytes, &r)) << c.offset;
        EXPECT_EQ(r.first, data + c.offset % size);
        EXPECT_EQ(r.firstSize, c.first);
        EXPECT_EQ(r.secondSize, c.second);
        EXPECT_EQ(r.second, c.second ? data : nullptr);
        platAudio_BufferUnlock(b);
    }
    platAudioRegions r;
    EXPECT_FALSE(platAudio_BufferLock(b, 0, 0, &r));
    EXPECT_FALSE(platAudio_BufferLock(nullptr, 0, 10, &r));
    // Written through the regions, the bytes land at the tail and the start.
    ASSERT_TRUE(platAudio_BufferLock(b, 3998, 4, &r));
    memset(r.first, 1, r.firstSize);
    memset(r.second, 2, r.secondSize);
    platAudio_BufferUnlock(b);
    EXPECT_EQ(data[3999], 1);
    EXPECT_EQ(data[0], 2);
    EXPECT_EQ(data[1], 2);
    platAudio_BufferRelease(b);
}

} // namespace
