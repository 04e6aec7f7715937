// Music: track range clamps, the muted state that remembers its range, the
// keep-alive that waits for the player to leave the controls alone, and the
// volumes.
#include "Engine/drevMain.h"
#include "Engine/drevMusic.h"
#include "Gameplay/drevControl.h"
#include "Platform/platAudio.h"
#include "Platform/platCd.h"
#include "Platform/platClock.h"
#include "Win95/stdCdAudio.h"
#include "genWav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

uint32_t gTicks;
uint32_t Ticks() { return gTicks; }

constexpr int kTrackFrames = 2205; // 100 ms at 22050 Hz

struct MusicTest : ::testing::Test {
    void SetUp() override
    {
        gTicks = 0;
        platClock_SetSource(Ticks);
        std::string dir = genCore_TempDir("music");
        for (int track = 1; track <= 6; track++) {
            genWavSpec s;
            s.channels = 2;
            s.bits = 16;
            s.data = genBytes(kTrackFrames * 4, 0);
            char name[32];
            snprintf(name, sizeof name, "/music/track%02d.wav", track);
            ASSERT_TRUE(genWav_Write(dir + name, s));
        }
        platCd_SetMusicFolder((dir + "/music").c_str());
        ASSERT_TRUE(platAudio_Open(PLAT_AUDIO_HEADLESS, 22050));
        drevMusic_state = drevMusicState{0, 0, 0, 0, 0, 0, 0.0f, 1.0f, 1.0f};
        ASSERT_EQ(drevMusic_Startup(), 1);
        ASSERT_EQ(drevMusic_state.bOpen, 1);
        drevClock.totalSecs = 0.0f;
        drevControl_idleMs = 0;
    }
    void TearDown() override
    {
        drevMusic_Stop();
        drevMusic_Shutdown();
        platAudio_Close();
        platCd_SetMusicFolder(nullptr);
        platClock_SetSource(nullptr);
    }
    // Lets the disc play to the end of its range, track by track.
    static void PlayOut()
    {
        for (int i = 0; i < 8 && platCd_IsPlaying(); i++)
            platAudio_HeadlessAdvance(kTrackFrames * 2, nullptr);
    }
};

TEST_F(MusicTest, RangeClamps)
{
    struct {
        uint32_t first, last, start;
        uint32_t wantLast;
        int wantTrack;
    } cases[] = {
        {5, 3, 9, 5, 5}, // last below first, start above last
        {2, 4, 1, 4, 1}, // start below first: the intro track plays before the loop
        {2, 4, 3, 4, 3},
        {2, 4, 6, 4, 4},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(drevMusic_Play(c.first, c.last, c.start, 0), 1);
        EXPECT_EQ(drevMusic_state.lastTrack, c.wantLast);
        EXPECT_EQ(platCd_CurrentTrack(), c.wantTrack);
    }
    // A range beyond the disc fails and is not playing.
    EXPECT_EQ(drevMusic_Play(9, 9, 9, 1), 0);
    EXPECT_EQ(drevMusic_state.bPlaying, 0);
}

TEST_F(MusicTest, TheKeepAliveWaitsForIdleControlsUnlessForced)
{
    ASSERT_EQ(drevMusic_Play(1, 2, 1, 1), 1);
    EXPECT_FLOAT_EQ(drevMusic_state.nextCheckSecs, 5.0f);
    PlayOut();
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
    // The player keeps pressing keys: no restart even long after the check time.
    drevClock.totalSecs = 30.0f;
    drevControl_idleMs = 1999;
    drevMusic_Tick(0);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
    // Two seconds without input: restarted from the first track.
    drevControl_idleMs = 2000;
    drevMusic_Tick(0);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 1);
    EXPECT_EQ(platCd_CurrentTrack(), 1);
    EXPECT_FLOAT_EQ(drevMusic_state.nextCheckSecs, 35.0f);
    // Not again before the next check time; a forced check runs at once.
    PlayOut();
    drevClock.totalSecs = 34.0f;
    drevMusic_Tick(0);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
    drevMusic_Tick(1);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 1);
    // A range played once is never restarted.
    ASSERT_EQ(drevMusic_Play(3, 3, 3, 0), 1);
    PlayOut();
    drevMusic_Tick(1);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
}

TEST_F(MusicTest, MutedPlayRemembersItsRange)
{
    drevMusic_SetUserVolume(0.0f);
    EXPECT_EQ(drevMusic_Play(2, 3, 2, 1), 1);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
    EXPECT_EQ(drevMusic_state.bPlaying, 1);
    drevMusic_SetUserVolume(0.5f);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 1);
    EXPECT_EQ(platCd_CurrentTrack(), 2);
    // A range played once stays silent when the volume comes back.
    drevMusic_SetUserVolume(0.0f);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
    EXPECT_EQ(drevMusic_Play(4, 4, 4, 0), 1);
    drevMusic_SetUserVolume(1.0f);
    EXPECT_EQ(stdCdAudio_IsPlaying(), 0);
}

TEST_F(MusicTest, VolumesAreClampedAndMultiplied)
{
    drevMusic_SetScriptVolume(0.5f);
    drevMusic_SetUserVolume(2.0f);
    EXPECT_FLOAT_EQ(drevMusic_state.userVolume, 1.0f);
    drevMusic_SetScriptVolume(-1.0f);
    EXPECT_FLOAT_EQ(drevMusic_state.scriptFactor, 0.0f);
    drevMusic_SetScriptVolume(0.25f);
    drevMusic_SetUserVolume(0.0f);
    drevMusic_SetUserVolume(0.8f);
    EXPECT_FLOAT_EQ(drevMusic_state.scriptFactor, 0.25f); // survives the mute
    ASSERT_EQ(drevMusic_Play(1, 1, 1, 0), 1);
    EXPECT_FLOAT_EQ(drevMusic_state.scriptFactor, 1.0f); // a play resets it
}

// A volume from the settings, a script, a saved game or a peer that is no
// number is out of range like one below 0; none reaches the CD volume's
// integer halves.
TEST_F(MusicTest, VolumesThatAreNoNumberOrHugeAreHeldInRange)
{
    const struct {
        float user, factor;
        float wantUser, wantFactor;
        uint32_t wantAux;
    } cases[] = {
        {1.0f, NAN, 1.0f, 0.0f, 0u},
        {1.0f, INFINITY, 1.0f, 1.0f, 0xFFFFFFFFu},
        {1.0f, -INFINITY, 1.0f, 0.0f, 0u},
        {1.0f, 3e38f, 1.0f, 1.0f, 0xFFFFFFFFu},
        {NAN, 0.5f, 0.0f, 0.5f, 0u},
        {INFINITY, 0.5f, 1.0f, 0.5f, 0x7FFF7FFFu},
        {-3e38f, 0.5f, 0.0f, 0.5f, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << " x " << c.factor);
        drevMusic_SetScriptVolume(1.0f);
        drevMusic_SetUserVolume(c.user);
        drevMusic_SetScriptVolume(c.factor);
        EXPECT_EQ(drevMusic_state.userVolume, c.wantUser);
        EXPECT_EQ(drevMusic_state.scriptFactor, c.wantFactor);
        EXPECT_EQ(drevMusic_state.bMuted, c.wantUser == 0.0f ? 1 : 0);
        EXPECT_EQ(platCd_GetAuxVolume(), c.wantAux);
    }
}

} // namespace
