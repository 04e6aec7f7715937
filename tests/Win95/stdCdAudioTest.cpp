#include "Win95/stdCdAudio.h"

#include "Platform/platAudio.h"
#include "Platform/platCd.h"

#include "genWav.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

enum { kTrackFrames = 100 };

// A disc of three short tracks; every sample of track n is n x 1000, so the
// output tells which track is playing. The sound device moves only by the
// frames each test runs: its clock stands still.
class stdCdAudioTest : public ::testing::Test {
protected:
    FakeClock clock;
    std::string dir;
    void SetUp() override
    {
        dir = genCore_TempDir("cd");
        for (int track = 1; track <= 3; track++) {
            genWavSpec s;
            s.channels = 2;
            s.bits = 16;
            s.data.clear();
            for (int i = 0; i < kTrackFrames * 2; i++) {
                s.data.push_back((uint8_t)(track * 1000));
                s.data.push_back((uint8_t)((track * 1000) >> 8));
            }
            char name[32];
            snprintf(name, sizeof name, "/music/track%02d.wav", track);
            ASSERT_TRUE(genWav_Write(dir + name, s));
        }
        platCd_SetMusicFolder((dir + "/music").c_str());
        ASSERT_TRUE(platAudio_Open(PLAT_AUDIO_HEADLESS, 22050));
    }
    void TearDown() override
    {
        stdCdAudio_Close();
        platAudio_Close();
        platCd_SetMusicFolder(nullptr);
        platCd_SetAuxVolume(0xFFFFFFFF);
    }
    // The left samples of the next frames.
    static std::vector<int> Run(int frames)
    {
        std::vector<int16_t> out((size_t)frames * 2);
        platAudio_HeadlessAdvance((uint32_t)frames, out.data());
        std::vector<int> left;
        for (int i = 0; i < frames; i++)
            left.push_back(out[2 * i]);
        return left;
    }
};

TEST_F(stdCdAudioTest, NoMusicFolderIsNoDisc)
{
    platCd_SetMusicFolder((dir + "/nothing").c_str());
    EXPECT_EQ(stdCdAudio_Open(), 0);
    EXPECT_EQ(stdCdAudio_PlayTracks(1, 1), 0);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
    EXPECT_EQ(stdCdAudio_GetTrackLength(1), 0.0f);
    stdCdAudio_SetVolume(0.5f);
    EXPECT_EQ(platCd_GetAuxVolume(), 0xFFFFFFFFu);
    stdCdAudio_Close();
}

TEST_F(stdCdAudioTest, PlayingTwoToTwoStopsAtTheStartOfThree)
{
    ASSERT_EQ(stdCdAudio_Open(), 1);
    ASSERT_EQ(stdCdAudio_PlayTracks(2, 2), 1);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 1);
    EXPECT_EQ(platCd_CurrentTrack(), 2);
    std::vector<int> left = Run(kTrackFrames + 10);
    EXPECT_EQ(left[0], 2000);
    EXPECT_EQ(left[kTrackFrames - 1], 2000);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
    EXPECT_EQ(platCd_CurrentTrack(), 0);
    EXPECT_EQ(Run(10)[0], 0); // track 3 never starts
}

TEST_F(stdCdAudioTest, ARangeMovesOnToItsNextTrack)
{
    ASSERT_EQ(stdCdAudio_Open(), 1);
    ASSERT_EQ(stdCdAudio_PlayTracks(1, 2), 1);
    Run(kTrackFrames);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 1);
    EXPECT_EQ(platCd_CurrentTrack(), 2);
    EXPECT_EQ(Run(1)[0], 2000);
    Run(kTrackFrames);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
}

// The headless device plays as far as its clock moves, and no further: a
// track of 100 frames at 22050 Hz lasts 4.5 ms.
TEST_F(stdCdAudioTest, TheDeviceClockMovesTheMusicOn)
{
    ASSERT_EQ(stdCdAudio_Open(), 1);
    ASSERT_EQ(stdCdAudio_PlayTracks(1, 2), 1);
    FakeClock::Advance(4);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 1);
    EXPECT_EQ(platCd_CurrentTrack(), 1);
    FakeClock::Advance(1);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 1);
    EXPECT_EQ(platCd_CurrentTrack(), 2);
    FakeClock::Advance(5);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
}

TEST_F(stdCdAudioTest, TheLastTrackPlaysToTheEnd)
{
    ASSERT_EQ(stdCdAudio_Open(), 1);
    EXPECT_EQ(platCd_TrackCount(), 3);
    EXPECT_FALSE(platCd_Play(3, 4)); // no track 4 to stop at
    ASSERT_EQ(stdCdAudio_PlayTracks(3, 3), 1);
    EXPECT_EQ(Run(1)[0], 3000);
    Run(kTrackFrames);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
    EXPECT_EQ(stdCdAudio_PlayTracks(4, 4), 0);
    stdCdAudio_Stop();
}

TEST_F(stdCdAudioTest, VolumeHalvesAndRestoreAtClose)
{
    platCd_SetAuxVolume(0x12345678);
    ASSERT_EQ(stdCdAudio_Open(), 1);
    stdCdAudio_SetVolume(0.5f);
    EXPECT_EQ(platCd_GetAuxVolume(), 0x7FFF7FFFu);
    stdCdAudio_SetVolume(1.0f);
    EXPECT_EQ(platCd_GetAuxVolume(), 0xFFFFFFFFu);
    stdCdAudio_SetVolume(0.0f);
    ASSERT_EQ(stdCdAudio_PlayTracks(1, 1), 1);
    EXPECT_EQ(Run(1)[0], 0); // the CD volume reaches the music
    stdCdAudio_Close();
    EXPECT_EQ(platCd_GetAuxVolume(), 0x12345678u);
}

// A volume outside 0..1 would spill into the other channel's half; one that
// is no number is out of range too and gives silence.
TEST_F(stdCdAudioTest, VolumesOutsideZeroToOneAreHeldAtTheirEnds)
{
    ASSERT_EQ(stdCdAudio_Open(), 1);
    const struct {
        float v;
        uint32_t want;
    } cases[] = {{NAN, 0u}, {-NAN, 0u}, {INFINITY, 0xFFFFFFFFu}, {-INFINITY, 0u}, {3e38f, 0xFFFFFFFFu},
                 {-3e38f, 0u}, {1.5f, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        platCd_SetAuxVolume(0x12345678);
        stdCdAudio_SetVolume(c.v);
        EXPECT_EQ(platCd_GetAuxVolume(), c.want) << c.v;
    }
}

TEST_F(stdCdAudioTest, TrackLengthInWholeSeconds)
{
    genWavSpec s;
    s.rate = 1000;
    s.data = genBytes(65500, 0x80); // 1 min 5.5 s of 8-bit mono
    ASSERT_TRUE(genWav_Write(dir + "/long/track01.wav", s));
    platCd_SetMusicFolder((dir + "/long").c_str());
    ASSERT_EQ(stdCdAudio_Open(), 1);
    EXPECT_EQ(stdCdAudio_GetTrackLength(1), 65.0f);
    EXPECT_EQ(stdCdAudio_GetTrackLength(2), 0.0f);
}

} // namespace

namespace {

// A range's end is the track after its last: a last track past any disc
// ends the range where the disc does, and a first track no disc holds plays
// nothing. The int ends reach here from scripts and saved games.
TEST_F(stdCdAudioTest, TrackNumbersPastTheDisc)
{
    ASSERT_EQ(stdCdAudio_Open(), 1);
    const struct {
        int first, last;
        int played; // 0: refused
        bool bOnToNext;
    } rows[] = {
        {1, INT32_MAX, 1, true},       {2, STDCDAUDIO_MAX_TRACK, 2, true}, {1, -1, 1, false},
        {2, INT32_MIN, 2, false},      {INT32_MAX, INT32_MAX, 0, false},   {INT32_MIN, 1, 0, false},
        {0, 3, 0, false},              {STDCDAUDIO_MAX_TRACK + 1, 3, 0, false},
    };
    for (const auto& r : rows) {
        stdCdAudio_Stop();
        EXPECT_EQ(stdCdAudio_PlayTracks(r.first, r.last), r.played ? 1 : 0) << r.first << " " << r.last;
        EXPECT_EQ(platCd_CurrentTrack(), r.played) << r.first << " " << r.last;
        if (!r.played)
            continue;
        Run(kTrackFrames);
        EXPECT_EQ(stdCdAudio_IsPlaying(), r.bOnToNext ? 1 : 0) << r.first << " " << r.last;
    }
    stdCdAudio_Stop();
}

} // namespace
