// The cutscene screen on the headless display and sound device: the demo
// intro played with a fake clock, its subtitles, the pause key and Escape.
#include "Main/qxCutscene.h"
#include "Main/qxMain.h"
#include "Main/qxStrings.h"
#include "Main/qxVideo.h"
#include "Main/qxWin.h"
#include "Platform/platAudio.h"
#include "Platform/platClock.h"
#include "Platform/platDisplay.h"
#include "Video/KVTVrell.h"
#include "Video/VrellReader.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdSound.h"
#include "Win95/stdWinApp.h"
#include "genCore.h"
#include "genFont.h"
#include "genText.h"
#include "genVideo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

// Plays a generated demo intro through the cutscene screen on the headless display and sound
// device, checking the front buffer, the presented frame and the player state as it goes. SetUp
// loads a subtitle font and a string table into in-memory files before qxCutscene_Startup, writes
// the intro to a temp file, and points both the platform clock and the player's sleep at gNow, so
// time passes only when a test moves it. Tests Open the file, step with TickUntil or their own
// loops of 10 ms ticks, and send messages through Key. The free test checks the mapping from
// subtitle ids to string keys on its own.
std::atomic<uint32_t> gNow;
uint32_t Ticks() { return gNow.load(); }
// The player sleeps through this, which advances gNow instead of waiting, so playback costs no
// real time.
void Sleep(uint32_t ms) { gNow += ms; }

TEST(QxCutsceneKeyTest, SubtitleIdsNameTheirStringKeys)
{
    struct Case {
        int32_t id;
        const char* key;
    };
    // An id with its top bit set names the same key as without it; 0, with or without that bit,
    // names none, and the call returns false.
    const Case cases[] = {
        {10166, "COG_70166"}, {30166, "COG_50166"}, {20012, "COG_90012"}, {(int32_t)(0x80000000u | 10166), "COG_70166"},
        {30148, "COG_50148"}, {30147, "COG_80147"}, {40166, "COG_50166"}, {5, "COG_80005"},
        {0, nullptr},         {(int32_t)0x80000000u, nullptr},
    };
    for (const Case& c : cases) {
        // Only read when a key is expected.
        char key[32] = "";
        EXPECT_EQ(qxCutscene_SubtitleKey(c.id, key, sizeof key), c.key != nullptr) << c.id;
        if (c.key) {
            EXPECT_STREQ(key, c.key) << c.id;
        }
    }
}

struct QxCutsceneTest : ::testing::Test {
    stdPlatformHooks hooks{};
    std::string video;
    // Saved at construction and restored in TearDown, since SetUp and some tests change
    // fullsubtitles.
    qxPlayerOptions savedOptions = qxMain_playerOptions;

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        stdCore_Startup(&hooks);
        genText_MemClear();
        const genBytes font = genFont_Build(genFont_TestFont(8, 12));
        genText_MemPut("ui\\sft\\subtitlefont.sft", std::string(font.begin(), font.end()));
        // Texts starting with "|" are always shown; COG_90012 lacks it and shows only with full
        // subtitles, as the intro test checks.
        genText_MemPut("ui\\qxstrings.uni", genText_StrTable({{"GUI_PAUSED", 0, "Paused"},
                                                               {"COG_70166", 0, "|Always shown"},
                                                               {"COG_90012", 0, "Shown with full subtitles"},
                                                               {"COG_50148", 0, "|Shown as well"}}));
        qxStrings_Startup();
        // The subtitle font is loaded here, not at Open, so the missing-font test has to restart
        // the screen after clearing the store.
        qxCutscene_Startup();
        ASSERT_NE(qxCutscene_state.subtitleFont, nullptr);
        gNow = 1000;
        platClock_SetSource(Ticks);
        KVTVrell_SetSleep(Sleep);
        platDisplay_SetDriverList(nullptr, 0);
        ASSERT_EQ(stdDisplay_Startup(), 1);
        stdWinApp_state.foreground = 1;
        // By default only texts marked with "|" show.
        qxMain_playerOptions.fullsubtitles = 0;
        ASSERT_EQ(stdSound_Open(), 1);
        // Each test gets a fresh copy of the demo intro.
        video = genCore_TempDir("cutscene") + "/intro.san";
        ASSERT_TRUE(genSan_Write(video, genSan_DemoIntro()));
    }
    void TearDown() override
    {
        qxCutscene_Close();
        qxCutscene_Shutdown();
        qxStrings_Shutdown();
        stdDisplay_ReleaseAll();
        platDisplay_Shutdown();
        stdSound_Close();
        // Reset because the low-rate test sets it, and it outlives stdSound_Close.
        stdSound_state.bLowRate = 0;
        KVTVrell_SetSleep(nullptr);
        platClock_SetSource(nullptr);
        qxMain_playerOptions = savedOptions;
        genText_MemClear();
        stdCore_Shutdown();
    }
    static bool AnyInk(const stdRect& r)
    {
        tVBuffer* front = &stdDisplay_frontBuffer;
        stdDisplay_VBufferLock(front);
        bool ink = false;
        // Stops at the first nonzero pixel; colour 0 counts as no ink.
        for (int y = r.y; y < r.y + r.height && !ink; y++)
            for (int x = r.x; x < r.x + r.width && !ink; x++)
                ink = front->pixels[(size_t)y * front->format.pitch + x] != 0;
        stdDisplay_VBufferUnlock(front);
        return ink;
    }
    // Ticks with the clock moving on until a condition holds (at most 3000 ticks).
    template <class F>
    bool TickUntil(F done)
    {
        // At most 3000 ticks of 10 ms, which is 30 s of fake time; done is checked before each
        // tick and once more after the tick that ends the video.
        for (int i = 0; i < 3000; i++) {
            if (done())
                return true;
            gNow += 10;
            if (qxCutscene_Tick())
                return done();
        }
        return false;
    }
    static platLResult Key(uint32_t message, uintptr_t key)
    {
        platLResult result = 0;
        // Returns the handler's own result, 1 for messages it takes.
        return qxCutscene_KeyHandler(0, message, key, 0, &result);
    }
};

TEST_F(QxCutsceneTest, OpenSetsThePageFlippedModeAndThePictureLandsBelowTheTopBand)
{
    ASSERT_EQ(qxCutscene_Open(video.c_str()), 1);
    EXPECT_EQ(qxCutscene_Open(video.c_str()), 0) << "one video at a time";
    EXPECT_TRUE(stdDisplay_bModeSet);
    EXPECT_TRUE(stdDisplay_bPageFlip);
    EXPECT_EQ(stdDisplay_curVideoMode.format.width, 640);
    EXPECT_EQ(stdDisplay_curVideoMode.format.height, 480);
    EXPECT_EQ(stdDisplay_curVideoMode.format.colorFormat.bpp, 8);
    ASSERT_TRUE(TickUntil([] { return KVTVrell_state.shownFrame >= 3; }));
    // The picture's first 350 rows at (0, 25); nothing above it.
    const VrellDisplayRegion& shown = VrellReader_display;
    ASSERT_NE(shown.pixels, nullptr);
    tVBuffer* front = &stdDisplay_frontBuffer;
    stdDisplay_VBufferLock(front);
    int mismatches = 0;
    // Samples every 7th row and 5th column of the first 350 picture rows, comparing front-buffer
    // row 25+y with the decoder's region at its own row distance.
    for (int y = 0; y < 350; y += 7)
        for (int x = 0; x < 640; x += 5)
            mismatches += front->pixels[(size_t)(25 + y) * front->format.pitch + x] !=
                          shown.pixels[(size_t)y * shown.rowDistance + x];
    stdDisplay_VBufferUnlock(front);
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(AnyInk({0, 0, 640, 25}));
    EXPECT_TRUE(AnyInk({0, 25, 640, 350}));
}

// The full-screen page the player looks at is the presented one: each new
// frame of the video shows as it comes, between black bands (the demo
// intro's colour 0), from the first frame on.
TEST_F(QxCutsceneTest, EachFrameShowsOnTheFullScreenPageBetweenBlackBands)
{
    ASSERT_EQ(qxCutscene_Open(video.c_str()), 1);
    int checked = 0, lastShown = 0;
    // Stops after frame 12 or 3000 ticks; ticks that bring no new frame are skipped.
    for (int i = 0; i < 3000 && KVTVrell_state.shownFrame < 12; i++) {
        gNow += 10;
        ASSERT_EQ(qxCutscene_Tick(), 0);
        if (KVTVrell_state.shownFrame == lastShown)
            continue;
        lastShown = KVTVrell_state.shownFrame;
        int width = 0, height = 0;
        const uint32_t* seen = platDisplay_GetLastFrame(&width, &height);
        ASSERT_NE(seen, nullptr);
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);
        tVBuffer* front = &stdDisplay_frontBuffer;
        stdDisplay_VBufferLock(front);
        int mismatches = 0;
        for (int y = 25; y < 375; y += 9)
            for (int x = 0; x < 640; x += 7) {
                // The front buffer holds palette indices, so each sample is turned through the
                // video's palette into the opaque 0xFFRRGGBB value the presented frame uses.
                const uint8_t* rgb = &qxVideo_state.palette[3 * front->pixels[(size_t)y * front->format.pitch + x]];
                const uint32_t want = 0xFF000000u | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
                mismatches += seen[(size_t)y * width + x] != want;
            }
        stdDisplay_VBufferUnlock(front);
        EXPECT_EQ(mismatches, 0) << "frame " << lastShown << " is not what the screen shows";
        // Rows 0 and 24 lie above the picture and row 479 below it; each must be opaque black.
        for (int y : {0, 24, 479})
            EXPECT_EQ(seen[(size_t)y * width + 320], 0xFF000000u) << "band row " << y << " of frame " << lastShown;
        checked++;
    }
    // At least 10 of the first 12 frames must have been compared.
    EXPECT_GE(checked, 10);
}

TEST_F(QxCutsceneTest, TheIntroPlaysToItsEndWithOnlyItsMarkedSubtitles)
{
    ASSERT_EQ(qxCutscene_Open(video.c_str()), 1);
    const stdRect subtitles = qxCutscene_state.subtitleRect;
    std::vector<int32_t> shown;
    bool inkFor[3] = {};
    // Runs until the screen closes or 3000 ticks pass, recording each change of shownId once.
    for (int i = 0; i < 3000 && qxCutscene_state.bOpen; i++) {
        gNow += 10;
        if (qxCutscene_Tick())
            break;
        const int32_t id = qxCutscene_state.shownId;
        if (shown.empty() || shown.back() != id)
            shown.push_back(id);
        // The ten-thousands give the group: 10166 is 0, 20012 is 1 and 30148 is 2, while 0 falls
        // outside and is ignored.
        const int group = id / 10000 - 1;
        if (group >= 0 && group < 3)
            inkFor[group] |= AnyInk(subtitles);
    }
    EXPECT_FALSE(qxCutscene_state.bOpen) << "the end closes the screen";
    EXPECT_FALSE(qxVideo_state.bOpen);
    // The intro starts and ends with no subtitle.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 10166, 20012, 30148, 0}));
    EXPECT_TRUE(inkFor[0]) << "a \"|\" text is always shown";
    EXPECT_FALSE(inkFor[1]) << "other texts only with full subtitles";
    EXPECT_TRUE(inkFor[2]);
}

TEST_F(QxCutsceneTest, WithoutASoundDeviceTheVideoPlaysSilentToItsEnd)
{
    // Closed here so that Open finds no sound device.
    stdSound_Close();
    ASSERT_EQ(qxCutscene_Open(video.c_str()), 1);
    EXPECT_TRUE(TickUntil([] { return !qxCutscene_state.bOpen; }));
    // The whole intro ran, at least 35 frames of it.
    EXPECT_GE(KVTVrell_state.shownFrame, 35);
}

TEST_F(QxCutsceneTest, FullSubtitlesShowTheOtherTexts)
{
    qxMain_playerOptions.fullsubtitles = 1;
    ASSERT_EQ(qxCutscene_Open(video.c_str()), 1);
    ASSERT_TRUE(TickUntil([] { return qxCutscene_state.shownId == 20012; }));
    EXPECT_TRUE(AnyInk(qxCutscene_state.subtitleRect));
}

TEST_F(QxCutsceneTest, SpacePausesPictureAndSoundBehindTheBannerAndResumes)
{
    ASSERT_EQ(qxCutscene_Open(video.c_str()), 1);
    ASSERT_TRUE(TickUntil([] { return KVTVrell_state.shownFrame >= 2; }));
    // Kept so the banner can be blanked by hand and checked after resuming.
    const stdRect banner = qxCutscene_state.bannerRect;
    // The banner's band starts above the picture: its top rows show the text.
    const stdRect aboveThePicture{0, 10, 640, 15};
    EXPECT_FALSE(AnyInk(aboveThePicture));
    EXPECT_EQ(Key(QXWIN_MSG_CHAR, ' '), 0);
    EXPECT_TRUE(qxCutscene_state.bPaused);
    EXPECT_TRUE(KVTVrell_state.bPaused);
    EXPECT_TRUE(KVTVrell_state.bAudioPaused);
    EXPECT_TRUE(AnyInk(aboveThePicture));
    const int frame = KVTVrell_state.shownFrame;
    // 50 ticks of 100 ms, five seconds of fake time, must leave the frame unchanged.
    for (int i = 0; i < 50; i++, gNow += 100)
        EXPECT_EQ(qxCutscene_Tick(), 0);
    EXPECT_EQ(KVTVrell_state.shownFrame, frame);
    // The window came back: the banner is drawn again.
    stdDisplay_VBufferFillSync(&stdDisplay_frontBuffer, 0, &banner);
    // Refresh draws the banner again over the blanked area while still paused.
    qxCutscene_Refresh();
    EXPECT_TRUE(AnyInk(aboveThePicture));
    EXPECT_EQ(Key(QXWIN_MSG_CHAR, ' '), 0);
    EXPECT_FALSE(qxCutscene_state.bPaused);
    EXPECT_FALSE(KVTVrell_state.bPaused);
    // Resuming clears the banner band.
    EXPECT_FALSE(AnyInk(banner));
    ASSERT_TRUE(TickUntil([&] { return KVTVrell_state.shownFrame > frame; }));
}

TEST_F(QxCutsceneTest, EscapeEndsTheVideoAndOtherMessagesAreLeftAlone)
{
    ASSERT_EQ(qxCutscene_Open(video.c_str()), 1);
    ASSERT_TRUE(TickUntil([] { return KVTVrell_state.shownFrame >= 1; }));
    // Only Escape as a character ends the video; Escape as a keydown and other characters are left
    // with 0.
    EXPECT_EQ(Key(QXWIN_MSG_SETCURSOR, 0), 1);
    EXPECT_EQ(Key(QXWIN_MSG_CHAR, 'a'), 0);
    EXPECT_EQ(Key(QXWIN_MSG_KEYDOWN, QXWIN_VK_ESCAPE), 0);
    EXPECT_TRUE(qxCutscene_state.bOpen);
    EXPECT_EQ(Key(QXWIN_MSG_CHAR, QXWIN_VK_ESCAPE), 1);
    EXPECT_FALSE(qxCutscene_state.bOpen);
    // The tick reports the end, and Close finds nothing left to close.
    EXPECT_EQ(qxCutscene_Tick(), 1);
    EXPECT_EQ(qxCutscene_Close(), 0);
}

TEST_F(QxCutsceneTest, TheLowRateSettingPlaysAt22050AndCloseRestores11025)
{
    stdSound_Close();
    // With the low-rate setting the device opens at 11025.
    stdSound_state.bLowRate = 1;
    ASSERT_EQ(stdSound_Open(), 1);
    ASSERT_EQ(platAudio_GetRate(), 11025u);
    ASSERT_EQ(qxCutscene_Open(video.c_str()), 1);
    // Open raises the device to 22050 and 16 bits, and Close puts it back at 11025.
    EXPECT_EQ(platAudio_GetRate(), 22050u);
    EXPECT_EQ(platAudio_GetFormatBits(), 16);
    qxCutscene_Close();
    EXPECT_EQ(platAudio_GetRate(), 11025u);
}

TEST_F(QxCutsceneTest, AMissingVideoOrFontFailsOrDrawsNothing)
{
    // A file that does not exist fails Open and leaves neither the cutscene nor the video open.
    EXPECT_EQ(qxCutscene_Open((video + ".missing").c_str()), 0);
    EXPECT_FALSE(qxCutscene_state.bOpen);
    EXPECT_FALSE(qxVideo_state.bOpen);
    // Without the font the video plays without subtitles.
    qxCutscene_Shutdown();
    // Clearing the store removes the font file, so the restarted screen loads none.
    genText_MemClear();
    qxCutscene_Startup();
    ASSERT_EQ(qxCutscene_state.subtitleFont, nullptr);
    ASSERT_EQ(qxCutscene_Open(video.c_str()), 1);
    ASSERT_TRUE(TickUntil([] { return qxCutscene_state.shownId == 10166; }));
    // Subtitle 10166 comes up with nothing drawn.
    EXPECT_FALSE(AnyInk(qxCutscene_state.subtitleRect));
    // Pausing still works without a font.
    EXPECT_EQ(Key(QXWIN_MSG_CHAR, ' '), 0);
    EXPECT_TRUE(qxCutscene_state.bPaused);
}

} // namespace
