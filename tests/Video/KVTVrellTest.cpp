// The player core on a fake clock and a fake audio driver, over small
// generated videos: frames due, skipped draws, pause, fades, doubling,
// the default frame rate, videos without sound, ends and failures.
#include "Video/KVTVrell.h"
#include "Video/VrellReader.h"
#include "videoTestUtil.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// --- the fake driver -------------------------------------------------------
uint32_t gAudioMs;
// SetUp resets these counters; a nonzero gOpenFails makes FakeOpen report failure.
int gPauses, gResumes, gUpdates, gOpenFails;
// The player must ask for 22050 Hz, 16-bit stereo; on success the ring buffer is zero-filled at
// the size the player already set, and FakeClose frees it.
int FakeOpen(int rate, int channels, int bits, VrellAudioRing* ring)
{
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 16);
    if (gOpenFails)
        return 1;
    ring->buffer = static_cast<uint8_t*>(calloc(ring->size, 1));
    return 0;
}
int FakeClose(VrellAudioRing* ring)
{
    free(ring->buffer);
    ring->buffer = nullptr;
    return 0;
}
int FakePause(VrellAudioRing*) { return gPauses++, 0; }
int FakeResume(VrellAudioRing*) { return gResumes++, 0; }
void FakeUpdate(VrellAudioRing*) { gUpdates++; }
// The audio clock in milliseconds is whatever the test puts in gAudioMs, so sound time moves
// independently of gFakeNow.
uint32_t FakePosition(VrellAudioRing*) { return gAudioMs; }
// Aggregate order follows the member order of VrellAudioDriver: open, close, pause, resume,
// update, position.
const VrellAudioDriver kFakeDriver = {FakeOpen, FakeClose, FakePause, FakeResume, FakeUpdate, FakePosition};

// A single-colour codec-47 picture, so screen[0] tells which frame was drawn last.
genSanChunk Flat(int w, int h, uint8_t colour)
{
    genSan47Header hd;
    hd.type = 0;
    return {"FOBJ", genSan_Object(47, 0, 0, (uint16_t)w, (uint16_t)h,
                                  genSan_Codec47(hd, nullptr, genBytes((size_t)w * h, colour)))};
}

// Frame f of a plain video shows colour 10 + f.
genSanSpec Plain(int frames, int w = 64, int h = 48)
{
    genSanSpec spec;
    // 768 bytes of 7 make every palette entry 0x070707, as checked in the first test.
    spec.palette.assign(768, 7);
    for (int f = 0; f < frames; f++)
        spec.frames.push_back({Flat(w, h, (uint8_t)(10 + f))});
    return spec;
}

// subtitle starts at -1, so the checks for 0 show that the player wrote it.
struct Out {
    int ready = 0, finished = 0, subtitle = -1, paletteMode = 0;
    uint32_t palette[256] = {};
};

class PlayerTest : public testing::Test {
protected:
    VideoLogCapture log;
    // The screen has the 64×48 size passed to KVTVrell_Open and a pitch of 64.
    std::vector<uint8_t> screen = std::vector<uint8_t>(64 * 48, 0);
    VrellBlitTarget target{screen.data(), 64};
    VrellBlitRect rect{0, 0, 64, 48};

    // Clock and sleep hooks go in before Open; with no driver each test starts on the system
    // clock, and tests that want the fake driver set it before Play.
    void SetUp() override
    {
        gFakeNow = 1000;
        gAudioMs = 0;
        gPauses = gResumes = gUpdates = gOpenFails = 0;
        platClock_SetSource(FakeTicks);
        KVTVrell_SetSleep(FakeSleep);
        KVTVrell_SetAudioDriver(nullptr);
        ASSERT_TRUE(KVTVrell_Open(400000, 64, 48));
    }
    // Stop comes before Close, and the hooks are removed so later tests see the real clock.
    void TearDown() override
    {
        KVTVrell_Stop();
        KVTVrell_Close();
        KVTVrell_SetSleep(nullptr);
        platClock_SetSource(nullptr);
    }
    void Play(const genSanSpec& spec, uint32_t flags = 0) { Play(genSan_Build(spec), flags); }
    void Play(const genBytes& file, uint32_t flags = 0)
    {
        std::string path = WriteVideo("player.san", file);
        ASSERT_EQ(KVTVrell_Play(path.c_str(), flags), 0);
    }
    Out Step()
    {
        Out o;
        KVTVrell_Step(&o.ready, &o.finished, &o.subtitle, &o.paletteMode, o.palette);
        return o;
    }
    // One game frame: step, and blit when a picture is ready.
    Out Frame()
    {
        Out o = Step();
        if (o.ready)
            KVTVrell_Blit(&target, &rect);
        return o;
    }
};

TEST_F(PlayerTest, FramesComeWhenDueOnTheSystemClockWithoutADriver)
{
    Play(Plain(5));
    Out o = Frame();
    EXPECT_EQ(o.ready, 1);
    EXPECT_EQ(o.paletteMode, KVTVRELL_PALETTE_BEFORE); // the header palette
    EXPECT_EQ(o.palette[0], 0x070707u);
    EXPECT_EQ(screen[0], 10);
    EXPECT_EQ(KVTVrell_state.frameRate, 12); // the header's 12
    // Frame 2 is due at 2/12 s after the first.
    gFakeNow += 100;
    EXPECT_EQ(Frame().ready, 0);
    // 100 + 67 = 167 ms passes the 2/12 s ≈ 166.7 ms due time, so the next picture (colour 11)
    // arrives with palette mode 0, no new palette.
    gFakeNow += 67;
    o = Frame();
    EXPECT_EQ(o.ready, 1);
    EXPECT_EQ(o.paletteMode, 0);
    EXPECT_EQ(screen[0], 11);
    // Without a driver the ring's read offset trails the write offset.
    EXPECT_EQ(KVTVrell_state.ring.readOffset, 0u);
}

TEST_F(PlayerTest, DefaultRateIsTwelveWhenTheHeaderGivesNone)
{
    // Variant 0 is version 2 with rate 0, variant 1 is version 1 with a rate of 20 that must be
    // ignored, and only variant 2 uses the header's 20.
    for (int variant = 0; variant < 3; variant++) {
        genSanSpec spec = Plain(3);
        spec.fps = variant == 0 ? 0 : 20;
        spec.version = variant == 1 ? 1 : 2; // version 1 has no rate field
        Play(spec);
        Frame();
        EXPECT_EQ(KVTVrell_state.frameRate, variant == 2 ? 20 : 12) << variant;
        KVTVrell_Stop();
    }
}

TEST_F(PlayerTest, TwoDrawsAreSkippedWhenLateThenOneIsDrawn)
{
    KVTVrell_SetAudioDriver(&kFakeDriver);
    Play(Plain(8));
    Frame();
    ASSERT_EQ(screen[0], 10);
    gAudioMs += 1000; // the audio clock runs 12 frames ahead of the picture
    std::vector<uint8_t> seen;
    // Every step reports ready, but the two skipped draws leave colour 10 on screen and the third
    // shows colour 13.
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(Frame().ready, 1);
        seen.push_back(screen[0]);
    }
    EXPECT_EQ(seen, (std::vector<uint8_t>{10, 10, 13}));
    EXPECT_TRUE(KVTVrell_state.bLate);
    EXPECT_EQ(gPauses, 1); // more than half a second behind: the sound waits for the picture
    // Always-draw never skips.
    KVTVrell_Stop();
    // With always-draw the same 1000 ms jump still draws the very next frame, colour 11.
    Play(Plain(8), KVTVRELL_PLAY_ALWAYS_DRAW);
    gAudioMs = 0;
    Frame();
    gAudioMs += 1000;
    Frame();
    EXPECT_EQ(screen[0], 11);
}

TEST_F(PlayerTest, PauseHoldsEverythingUntilResumed)
{
    KVTVrell_SetAudioDriver(&kFakeDriver);
    Play(Plain(6));
    Frame();
    EXPECT_EQ(KVTVrell_Pause(), 0);
    EXPECT_EQ(gPauses, 1);
    // 170 ms is two frame times at 12 fps, yet nothing comes while paused, and after resuming the
    // next picture is colour 11 with none skipped.
    gAudioMs += 170;
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Frame().ready, 0);
    EXPECT_EQ(screen[0], 10);
    EXPECT_EQ(KVTVrell_Resume(), 0);
    EXPECT_EQ(gResumes, 1);
    EXPECT_EQ(Frame().ready, 1);
    EXPECT_EQ(screen[0], 11);
}

TEST_F(PlayerTest, FadeOfSubCodeTwoLastsTenFramesAndEndsOnItsTarget)
{
    genSanSpec spec = Plain(14);
    spec.fps = 10;
    genBytes target(768);
    for (int i = 0; i < 768; i++)
        target[i] = (uint8_t)(i % 3 == 0 ? 207 : 57);
    // The sub-code 2 chunk in frame 1 carries a 768-byte target palette whose red bytes are 207
    // and green and blue 57.
    spec.frames[1].push_back({"IACT", genSan_Iact(2, target)});
    Play(spec);
    std::vector<int> modes;
    std::vector<uint32_t> red;
    for (int f = 0; f < 13; f++) {
        Out o = Frame();
        ASSERT_EQ(o.ready, 1) << f;
        modes.push_back(o.paletteMode);
        red.push_back(o.palette[5] & 0xFF);
        gFakeNow += f == 0 ? 200 : 100; // frame n is due n / rate seconds after the first
    }
    // Frame 0 brings the header palette (mode 2), then ten frames of mode 1 carry the fade, then
    // mode 0.
    EXPECT_EQ(modes, (std::vector<int>{2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(red[1], (207u * 1 + 7 * 9) / 10);
    // Red of entry 5 goes from the header's 7 to 207 in tenths: after step 5, (1035 + 35) / 10 =
    // 107.
    EXPECT_EQ(red[5], (207u * 5 + 7 * 5) / 10);
    EXPECT_EQ(red[10], 207u);
    Out last = Frame();
    // Entry 5 takes target bytes 15, 16 and 17; 15 % 3 == 0 gives red 207, the others 57, packed
    // red low, green at bit 8, blue at bit 16.
    EXPECT_EQ(last.palette[5], 207u | 57u << 8 | 57u << 16);
}

TEST_F(PlayerTest, DoublingFollowsTheRegionAndTheRectangle)
{
    struct Case {
        int w, h;
        int sx, sy;
    };
    // Each case gives the picture size and the expected scales: 32×24 doubles both ways to fill
    // the screen, 64×24 doubles only its rows, 64×48 is drawn as it is, and 32×48 doubles both
    // ways with its lower half cut off by the 48-row rectangle.
    for (const Case& c : {Case{32, 24, 2, 2}, Case{64, 24, 1, 2}, Case{64, 48, 1, 1}, Case{32, 48, 2, 2}}) {
        SCOPED_TRACE(c.w * 100 + c.h);
        genSanSpec spec;
        genSan47Header hd;
        hd.type = 0;
        genBytes pic((size_t)c.w * c.h);
        for (size_t i = 0; i < pic.size(); i++)
            pic[i] = (uint8_t)(i % c.w + (i / c.w) * 3);
        spec.frames.push_back(
            {{"FOBJ", genSan_Object(47, 0, 0, (uint16_t)c.w, (uint16_t)c.h, genSan_Codec47(hd, nullptr, pic))}});
        std::fill(screen.begin(), screen.end(), 0xEE);
        Play(spec, KVTVRELL_PLAY_DOUBLE);
        ASSERT_EQ(Frame().ready, 1);
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 64; x++) {
                int sx = x / c.sx, sy = y / c.sy;
                // Pixels beyond the scaled picture must keep the 0xEE fill, showing that the blit
                // writes nothing outside it.
                uint8_t want = sx < c.w && sy < c.h ? pic[(size_t)sy * c.w + sx] : 0xEE;
                ASSERT_EQ(screen[(size_t)y * 64 + x], want) << x << "," << y;
            }
        KVTVrell_Stop();
    }
}

TEST_F(PlayerTest, VideoWithoutSoundFollowsTheSystemClockBesideTheDriver)
{
    KVTVrell_SetAudioDriver(&kFakeDriver);
    Play(Plain(10));
    ASSERT_EQ(Frame().ready, 1);
    for (int f = 0; f < 2; f++) {
        gAudioMs += 170;
        gFakeNow += 170;
        ASSERT_EQ(Frame().ready, 1) << f;
    }
    // From frame 3 on, with no sound seen, the clock is the system time based on the frames decoded.
    EXPECT_TRUE(KVTVrell_state.bClockBase);
    // At 84 ms per step, just over the 83.3 ms frame time, five steps must give at least four
    // pictures although gAudioMs stands; gUpdates shows the driver is still pumped.
    int frames = 0;
    for (int i = 0; i < 5; i++) {
        gFakeNow += 84; // the driver's clock stands: no sound is playing
        frames += Frame().ready;
    }
    EXPECT_GE(frames, 4);
    EXPECT_GT(gUpdates, 0);
}

TEST_F(PlayerTest, SoundBlocksReachTheRingAndSubtitlesTheCaller)
{
    genSanSpec spec = Plain(4);
    std::vector<int16_t> silence(2048, 0);
    // The 2048 silent samples decode to 4096 bytes, split so the block's first 100 bytes come in
    // frame 0 and the rest in frame 1.
    genBytes block = genSan_AudioBlock(silence.data(), 0, 0);
    spec.frames[0].push_back({"IACT", genSan_Iact(0, genBytes(block.begin(), block.begin() + 100))});
    spec.frames[1].push_back({"IACT", genSan_Iact(0, genBytes(block.begin() + 100, block.end()))});
    spec.frames[1].push_back({"TRES", genSan_Tres(5)});
    // The fade chunk sub-code 3 is too short to hold a palette, so it is logged and no fade starts
    // (fade.remaining stays 0).
    spec.frames[1].push_back({"IACT", genSan_Iact(3, genBytes(700, 1))}); // a fade without its whole palette
    Play(spec);
    Out o = Frame();
    EXPECT_EQ(o.subtitle, 0);
    EXPECT_EQ(KVTVrell_state.ring.writeOffset, 0u);
    gFakeNow += 170;
    o = Frame();
    EXPECT_EQ(o.subtitle, 5);
    EXPECT_EQ(KVTVrell_state.ring.writeOffset, 4096u);
    // Without a driver the read offset sits 1024 bytes behind the write offset.
    EXPECT_EQ(KVTVrell_state.ring.readOffset, 4096u - 1024u);
    EXPECT_EQ(KVTVrell_state.audioFrame, 1);
    EXPECT_EQ(KVTVrell_state.fade.remaining, 0);
    EXPECT_TRUE(Logged("fade chunk of 718 bytes is too short"));
    gFakeNow += 90;
    // The subtitle from frame 1 is not carried into the next frame.
    o = Frame();
    EXPECT_EQ(o.subtitle, 0);
}

TEST_F(PlayerTest, EndsAfterTheLastFrameAndOnBrokenOrShortFiles)
{
    Play(Plain(3));
    Out o;
    int frames = 0;
    for (int i = 0; i < 20 && !o.finished; i++, gFakeNow += 100)
        frames += (o = Frame()).ready;
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(o.finished);
    KVTVrell_Stop();

    // More frames promised than present, and a file cut inside a frame.
    genSanSpec more = Plain(3);
    // The header promises ten frames while only three are present.
    more.frameCount = 10;
    genBytes cut = genSan_Build(Plain(3));
    cut.resize(cut.size() - 100);
    // An empty file and one cut inside its first chunk's header end at once,
    // without waiting for data that never comes.
    const genBytes empty, headerless = {'A', 'N', 'I'};
    // Each broken file must finish within ten 100 ms steps with bStopped set, and without the
    // data-wait message, so its end is found rather than timed out.
    for (const genBytes& file : {genSan_Build(more), cut, empty, headerless}) {
        SCOPED_TRACE(file.size());
        Play(file);
        o = Out{};
        const uint32_t start = gFakeNow;
        for (int i = 0; i < 20 && !o.finished; i++, gFakeNow += 100)
            o = Frame();
        EXPECT_TRUE(o.finished);
        EXPECT_TRUE(KVTVrell_state.bStopped);
        EXPECT_LT(gFakeNow - start, 1000u);
        EXPECT_FALSE(Logged("video data did not arrive"));
        KVTVrell_Stop();
    }
}

TEST_F(PlayerTest, WaitForDataHasATimeLimit)
{
    // A video bigger than the first fill, with no streamer thread to bring the rest.
    genSanSpec big = Plain(80);
    Play(big);
    // With the streamer thread stopped, only the data read up front is there; the player must give
    // up on its own within 30 s of fake time and log why.
    VrellStreamer_StopThread();
    Out o;
    uint32_t before = gFakeNow;
    for (int i = 0; i < 100 && !o.finished; i++, gFakeNow += 100)
        o = Frame();
    EXPECT_TRUE(o.finished);
    EXPECT_TRUE(Logged("video data did not arrive"));
    EXPECT_LE(gFakeNow - before, 30000u);
}

TEST_F(PlayerTest, PlayFailsForAMissingFileOrSound)
{
    // Play returns 1 both for a file that cannot be opened and for a valid file whose sound driver
    // fails to open.
    EXPECT_EQ(KVTVrell_Play("/nonexistent/intro.san", 0), 1);
    KVTVrell_SetAudioDriver(&kFakeDriver);
    gOpenFails = 1;
    std::string path = WriteVideo("player.san", genSan_Build(Plain(2)));
    EXPECT_EQ(KVTVrell_Play(path.c_str(), 0), 1);
}

TEST(KVTVrellModule, SecondInitialiseAndStartUpAreReported)
{
    VideoLogCapture log;
    // Both shutdowns run first so that the module starts uninitialised whatever ran before; a
    // second Initialize or SysStartup returns 1 and logs.
    KVTVrell_Shutdown();
    KVTVrell_SysShutdown();
    VrellModuleTable table{};
    EXPECT_EQ(KVTVrell_Initialize(nullptr, &table), 0);
    EXPECT_EQ(table.Pause, KVTVrell_Pause);
    EXPECT_EQ(table.Resume, KVTVrell_Resume);
    EXPECT_EQ(KVTVrell_Initialize(nullptr, &table), 1);
    EXPECT_TRUE(Logged("KVTVrell_Initialize: Attempt to reinitialize KVTVrell system\n"));
    EXPECT_EQ(KVTVrell_SysStartup(), 0);
    EXPECT_EQ(KVTVrell_SysStartup(), 1);
    EXPECT_TRUE(Logged("KVTVrell_SysStartup: Attempt to restart Text system\n"));
}

TEST(KVTVrellDemo, IntroPlaysEveryFrameWithItsSound)
{
    VideoLogCapture log;
    gFakeNow = 0;
    platClock_SetSource(FakeTicks);
    KVTVrell_SetSleep(FakeSleep);
    KVTVrell_SetAudioDriver(nullptr);
    ASSERT_TRUE(KVTVrell_Open(1000000, 640, 480));
    std::string path = WriteVideo("intro.san", genSan_Build(genSan_DemoIntro()));
    ASSERT_EQ(KVTVrell_Play(path.c_str(), 0), 0);
    std::vector<uint8_t> screen(640 * 480, 0);
    VrellBlitTarget target{screen.data(), 640};
    VrellBlitRect rect{0, 0, 640, 480};
    int frames = 0, finished = 0, subtitle = 0, mode = 0, ready = 0, fades = 0;
    // The picture fills the screen and keeps off colour 0, the screen's
    // black: a black pixel on a shown frame is a hole in the picture.
    int framesWithBlack = 0;
    uint32_t palette[256];
    // At 20 ms per step, 400 steps allow 8 s of fake time, no driver.
    for (int i = 0; i < 400 && !finished; i++, gFakeNow += 20) {
        KVTVrell_Step(&ready, &finished, &subtitle, &mode, palette);
        if (ready) {
            frames++;
            fades += mode == KVTVRELL_PALETTE_AFTER;
            // The screen is cleared to 0 before each blit, so any pixel the blit misses stays
            // black and counts.
            std::fill(screen.begin(), screen.end(), 0);
            KVTVrell_Blit(&target, &rect);
            framesWithBlack += std::count(screen.begin(), screen.end(), 0) > 0;
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(frames, 36);
    EXPECT_EQ(fades, 10);
    EXPECT_FALSE(KVTVrell_state.bStopped); // ended, not broken
    // 36 frames at 12 fps last 3 s, and at 88200 bytes a second (22050 Hz, two channels, two
    // bytes) that is 264600 bytes of sound.
    EXPECT_GT(KVTVrell_state.ring.writeOffset, 36u * 88200 / 12);
    EXPECT_EQ(framesWithBlack, 0);
    // The last picture: the bands and the first square at its last place.
    EXPECT_EQ(screen[0], 1);
    EXPECT_EQ(screen[(size_t)230 * 640 + 610], 230);
    EXPECT_EQ(screen[(size_t)100 * 640 + 100], 1 + (100 / 16 + 100 / 16) % 127);
    // No warning or error was logged during the whole demo.
    EXPECT_TRUE(gLog.empty());
    KVTVrell_Stop();
    KVTVrell_Close();
    KVTVrell_SetSleep(nullptr);
    platClock_SetSource(nullptr);
}

} // namespace
