/*
 * Checks the platAudio mixer on its headless device, where a fake tick source stands in for the
 * clock so that play positions follow a time the test sets, and once more through SDL's disk
 * driver. Mono16 and Stereo8 build buffers from raw samples, and TwoSounds works out the stereo
 * mix that the headless run and the written file must both hold. The fixture installs the clock
 * before it opens the headless device at 22050 Hz, then closes the device and puts the clock back.
 * Run steps the headless mixer by a count of frames and returns interleaved left and right
 * samples.
 */
#include "Platform/platAudio.h"

#include "Platform/platClock.h"

#include "genCore.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// The fake time in ms that FakeTicks hands to platClock. SetUp starts it at 5000, and the clock
// test moves it forward.
uint32_t gNow;
uint32_t FakeTicks() { return gNow; }

// Saturates a summed mix to 16 bits. For example, frame 2 of TwoSounds sums 30000 with
// (200-128)*256 = 18432 on the left, giving 48432, which becomes 32767.
int16_t Clamp16(int32_t v) { return (int16_t)std::clamp(v, -32768, 32767); }

// Gain applied the mixer's way, from the volume rule 10^(v/2000).
int32_t Scaled(int32_t sample, double gain) { return (int32_t)(((int64_t)sample * std::lround(gain * 65536.0)) >> 16); }

// Stores each sample little-endian at two bytes a frame, low byte first. For example, -2000
// (0xF830) is stored as 0x30 then 0xF8.
platAudioBuffer* Mono16(const std::vector<int16_t>& samples, uint32_t rate)
{
    platAudioBuffer* b = platAudio_BufferCreate(1, rate, 16, (uint32_t)samples.size() * 2);
    uint8_t* p = platAudio_BufferData(b, nullptr);
    for (size_t i = 0; i < samples.size(); i++) {
        p[2 * i] = (uint8_t)samples[i];
        p[2 * i + 1] = (uint8_t)((uint16_t)samples[i] >> 8);
    }
    return b;
}

// The bytes are copied as given: unsigned 8-bit, interleaved left then right, with 128 as silence.
// Ten bytes therefore make five frames.
platAudioBuffer* Stereo8(const std::vector<uint8_t>& bytes, uint32_t rate)
{
    platAudioBuffer* b = platAudio_BufferCreate(2, rate, 8, (uint32_t)bytes.size());
    memcpy(platAudio_BufferData(b, nullptr), bytes.data(), bytes.size());
    return b;
}

// The two test sounds and the mix expected from them at unit gain.
struct TwoSounds {
    std::vector<int16_t> a{1000, -2000, 30000, 30000, -32000, 5, 0, 77};
    std::vector<uint8_t> b{128, 128, 255, 0, 200, 10, 192, 64, 0, 0}; // 5 stereo frames
    // Puts sound a on both channels and adds b, centred on 128 and scaled by 256. Frame 2's right
    // channel is 30000 + (10-128)*256 = -208. Frames past the end of both sounds stay 0.
    std::vector<int16_t> Expected(size_t frames) const
    {
        std::vector<int16_t> out;
        for (size_t i = 0; i < frames; i++) {
            int32_t l = i < a.size() ? a[i] : 0, r = l;
            if (i < b.size() / 2) {
                l += (b[2 * i] - 128) * 256;
                r += (b[2 * i + 1] - 128) * 256;
            }
            out.push_back(Clamp16(l));
            out.push_back(Clamp16(r));
        }
        return out;
    }
};

class platAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source has to be in place before Open so that the headless device reads the fake
        // time from its first tick.
        platClock_SetSource(FakeTicks);
        gNow = 5000;
        ASSERT_TRUE(platAudio_Open(PLAT_AUDIO_HEADLESS, 22050));
    }
    void TearDown() override
    {
        platAudio_Close();
        platClock_SetSource(nullptr);
    }
    static std::vector<int16_t> Run(uint32_t frames)
    {
        // Twice the frame count, because the output is interleaved stereo.
        std::vector<int16_t> out(frames * 2);
        platAudio_HeadlessAdvance(frames, out.data());
        return out;
    }
};

TEST_F(platAudioTest, TwoBuffersMixSampleExactly)
{
    TwoSounds s;
    platAudioBuffer* a = Mono16(s.a, 22050);
    platAudioBuffer* b = Stereo8(s.b, 22050);
    ASSERT_TRUE(platAudio_BufferPlay(a, false));
    ASSERT_TRUE(platAudio_BufferPlay(b, false));
    EXPECT_EQ(platAudio_BufferStatus(a, nullptr), 1);
    // Twelve frames run past both sounds (8 and 5 frames), so the tail must be silence and both
    // buffers must have stopped.
    EXPECT_EQ(Run(12), s.Expected(12));
    EXPECT_EQ(platAudio_BufferStatus(a, nullptr), 0); // one-shots end
    EXPECT_EQ(platAudio_BufferStatus(b, nullptr), 0);
    platAudio_BufferRelease(a);
    platAudio_BufferRelease(b);
}

TEST_F(platAudioTest, VolumePanAndMasterGains)
{
    platAudioBuffer* a = Mono16({10000, -20000, 32767}, 22050);
    platAudio_BufferSetVolume(a, -600);
    platAudio_BufferSetPan(a, 1000); // right side louder: left loses 10 dB
    platAudio_SetMasterVolume(-200);
    platAudio_BufferPlay(a, false);
    std::vector<int16_t> out = Run(3);
    // Buffer and master volumes multiply: -600 and -200 give 10^(-0.4), about 0.398. The left
    // channel also takes the pan's 10^(-0.5), about 0.316.
    const double g = std::pow(10.0, -600 / 2000.0) * std::pow(10.0, -200 / 2000.0);
    for (int i = 0; i < 3; i++) {
        int32_t s = i == 0 ? 10000 : i == 1 ? -20000 : 32767;
        EXPECT_EQ(out[2 * i], Scaled(s, g * std::pow(10.0, -1000 / 2000.0))) << i;
        EXPECT_EQ(out[2 * i + 1], Scaled(s, g)) << i;
    }
    platAudio_SetMasterVolume(0);
    platAudio_BufferSetVolume(a, 500); // clamped to 0 dB
    EXPECT_EQ(platAudio_BufferGetVolume(a), 0);
    platAudio_BufferSetPan(a, -20000);
    EXPECT_EQ(platAudio_BufferGetPan(a), -10000);
    platAudio_BufferRelease(a);
}

TEST_F(platAudioTest, ResamplesByLinearInterpolation)
{
    platAudioBuffer* a = Mono16({0, 1000, -1000, 3000}, 11025);
    platAudio_BufferPlay(a, false);
    std::vector<int16_t> out = Run(9);
    // At 11025 Hz against 22050 Hz output, each source frame spans two output frames, and the odd
    // ones fall halfway. Between 1000 and -1000 that gives 0. The last frame, 3000, is held for
    // its second output frame, followed by silence.
    const int16_t want[] = {0, 500, 1000, 0, -1000, 1000, 3000, 3000, 0};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(out[2 * i], want[i]) << i;
    }
    platAudio_BufferSetFrequency(a, 44100);
    EXPECT_EQ(platAudio_BufferGetFrequency(a), 44100u);
    platAudio_BufferSetPosition(a, 0);
    platAudio_BufferPlay(a, false);
    // At 44100 Hz each output frame steps over two source frames, giving 0, then -1000, then
    // silence past the end.
    out = Run(3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], -1000);
    EXPECT_EQ(out[4], 0);
    platAudio_BufferRelease(a);
}

TEST_F(platAudioTest, LoopStopInPlaceAndPosition)
{
    platAudioBuffer* a = Mono16({1, 2, 3, 4}, 22050);
    platAudio_BufferPlay(a, true);
    std::vector<int16_t> out = Run(6);
    // With looping on, output frames 4 and 5 (left samples at indexes 8 and 10) are source frames
    // 0 and 1 again.
    EXPECT_EQ(out[8], 1);
    EXPECT_EQ(out[10], 2);
    uint32_t pos = 0;
    EXPECT_EQ(platAudio_BufferStatus(a, &pos), 1);
    EXPECT_EQ(pos, 4u); // frame 2, two bytes a frame
    platAudio_BufferStop(a);
    // Stopping keeps the position, so playing again resumes at frame 2, whose value is 3.
    Run(3);
    EXPECT_EQ(platAudio_BufferStatus(a, &pos), 0);
    EXPECT_EQ(pos, 4u);
    platAudio_BufferPlay(a, true);
    EXPECT_EQ(Run(1)[0], 3);
    platAudio_BufferRelease(a);
}

TEST_F(platAudioTest, DuplicateSharesTheData)
{
    platAudioBuffer* a = Mono16({0, 0}, 22050);
    platAudioBuffer* d = platAudio_BufferDuplicate(a);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(platAudio_BufferData(a, nullptr), platAudio_BufferData(d, nullptr));
    platAudio_BufferData(a, nullptr)[0] = 42;
    // The byte written through a before its release must still be heard through d.
    platAudio_BufferRelease(a); // the duplicate keeps the data alive
    platAudio_BufferPlay(d, false);
    EXPECT_EQ(Run(1)[0], 42);
    platAudio_BufferRelease(d);
    EXPECT_EQ(platAudio_BufferStatus(d, nullptr), -1);
}

TEST_F(platAudioTest, HeadlessDeviceFollowsTheClock)
{
    // 22050 frames at 22050 Hz last one second. At 500 ms the position is 11025 frames, or 22050
    // bytes. At 1001 ms the sound has ended.
    platAudioBuffer* a = Mono16(std::vector<int16_t>(22050, 1), 22050); // one second
    platAudio_BufferPlay(a, false);
    gNow += 500;
    uint32_t pos = 0;
    EXPECT_EQ(platAudio_BufferStatus(a, &pos), 1);
    EXPECT_EQ(pos, 11025u * 2);
    gNow += 501;
    EXPECT_EQ(platAudio_BufferStatus(a, &pos), 0);
    platAudio_BufferRelease(a);
}

// The real SDL path on SDL's file-writing driver: the written samples hold
// the mix of two buffers.
TEST(platAudioSdl, DiskDriverWritesTheMix)
{
    std::string dir = genCore_TempDir("diskaudio");
    ASSERT_FALSE(dir.empty());
    std::string file = dir + "/out.raw";
    // The variables are set before Open so that SDL chooses the disk driver and writes its output
    // to this file.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    if (!platAudio_Open(PLAT_AUDIO_SDL, 22050))
        GTEST_SKIP() << "no SDL disk audio: " << SDL_GetError();
    TwoSounds s;
    platAudioBuffer* a = Mono16(s.a, 22050);
    platAudioBuffer* b = Stereo8(s.b, 22050);
    // Holding the mixer lock makes both buffers start in the same pass of SDL's thread.
    platAudio_LockMixer();
    platAudio_BufferPlay(a, false);
    platAudio_BufferPlay(b, false);
    EXPECT_EQ(platAudio_BufferStatus(a, nullptr), 1);
    platAudio_UnlockMixer();
    // SDL's thread plays at its own pace; wait for the state, never for a time.
    // The block holding the end is written before the thread looks for the
    // close, and closing joins it.
    while (platAudio_BufferStatus(a, nullptr) == 1 || platAudio_BufferStatus(b, nullptr) == 1)
        std::this_thread::yield();
    platAudio_Close();
    platAudio_BufferRelease(a);
    platAudio_BufferRelease(b);
    unsetenv("SDL_AUDIODRIVER");

    std::ifstream in(file, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is read as native 16-bit samples. The mix's offset within it is not known, so the
    // search steps two samples at a time to stay aligned to whole frames.
    std::vector<int16_t> written(raw.size() / 2);
    memcpy(written.data(), raw.data(), written.size() * 2);
    std::vector<int16_t> want = s.Expected(s.a.size());
    bool found = false;
    for (size_t at = 0; at + want.size() <= written.size() && !found; at += 2)
        found = std::equal(want.begin(), want.end(), written.begin() + (long)at);
    EXPECT_TRUE(found) << written.size() << " samples written";
}

TEST(platAudio, ClosedDeviceAndBadFormats)
{
    EXPECT_FALSE(platAudio_IsOpen());
    // A buffer is refused for 3 channels, for 24 bits, and for a size of 0 bytes.
    EXPECT_EQ(platAudio_BufferCreate(3, 22050, 16, 100), nullptr);
    EXPECT_EQ(platAudio_BufferCreate(1, 22050, 24, 100), nullptr);
    EXPECT_EQ(platAudio_BufferCreate(1, 22050, 16, 0), nullptr);
    platAudioBuffer* a = platAudio_BufferCreate(1, 22050, 16, 4);
    EXPECT_FALSE(platAudio_BufferPlay(a, false)); // no device
    EXPECT_EQ(platAudio_BufferStatus(nullptr, nullptr), -1);
    platAudio_BufferRelease(a);
    // A rate of 999 Hz is refused.
    EXPECT_FALSE(platAudio_Open(PLAT_AUDIO_HEADLESS, 999));
}

} // namespace
