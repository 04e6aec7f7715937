/*
 * Tests the sound layer's conversions from engine units to device units, the swap of engine
 * vectors into device axis order, the life of the primary buffer from Open to Close on the
 * headless device, how secondary buffers play, stop, lock and report, and the WAV header parser
 * against good, refused and clamped files. The fixture installs default hooks and headless mode
 * before each test and closes the sound layer after it. The close still runs when an ASSERT ends a
 * test early, so no test inherits an open device. Parse writes each byte image to a file of its
 * own and reads it back through the hook table's file calls, so the parser reads it the way any
 * opened file is read.
 */
#include "Win95/stdSound.h"

#include "General/stdCore.h"
#include "Platform/platAudio.h"
#include "Platform/platSystem.h"

#include "genWav.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The headless device plays only the frames a test runs: its clock stands still.
class stdSoundTest : public ::testing::Test {
protected:
    // Static so the hook table outlives every test; tests that swap printWarning edit this same
    // table, and SetUp fills it with defaults again before the next test.
    static stdPlatformHooks hs;
    FakeClock clock;
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        platSystem_SetHeadless(true);
        // Open applies this level to the device: the open test expects -199, the same device value
        // VolumeAndPanUnits lists for 0.8.
        stdSound_state.masterVolume = 0.8f;
    }
    // Runs even after a failed ASSERT, so a test that stops early still leaves the sound layer
    // closed.
    void TearDown() override { stdSound_Close(); }

    // Parses bytes written to a temporary file through the hook table.
    static uint32_t Parse(const genBytes& bytes, int* rate, int* bits, int* stereo, int* offset)
    {
        // Counts up across every call in the run, so each parse gets a fresh file name and never
        // reads bytes another case wrote.
        static int n;
        std::string path = genCore_TempDir("wav") + "/f" + std::to_string(n++) + ".wav";
        // EXPECT rather than ASSERT: gtest's ASSERT macros need a void function, and this helper
        // returns the parsed size.
        EXPECT_TRUE(genCore_WriteFile(path, bytes));
        stdFile_t f = stdPlatform_pHS->fileOpen(path.c_str(), "rb");
        EXPECT_NE(f, 0);
        // Any of the four outputs may be null; the refusal tests pass nullptr for the ones they do
        // not check.
        uint32_t size = stdSound_ParseWav(f, rate, bits, stereo, offset);
        stdPlatform_pHS->fileClose(f);
        return size;
    }
};
stdPlatformHooks stdSoundTest::hs;

// Pure conversions that need no device, so this is a plain TEST without the fixture.
TEST(stdSound, VolumeAndPanUnits)
{
    const struct {
        float v;
        int32_t want;
    } master[] = {{0.8f, -199}, {0.0f, -5000}, {1.0f, 0}, {0.5f, -1250}};
    for (auto c : master) {
        EXPECT_EQ(stdSound_MasterVolumeToDevice(c.v), c.want) << c.v;
    }
    const struct {
        float v;
        int b3D;
        int32_t want;
    } buffer[] = {{1.0f, 1, 0}, {1.0f, 0, -200}, {0.5f, 1, -625}, {0.5f, 0, -825},
                  {0.0f, 1, -2500}, {-3.0f, 1, -2500}, {4.0f, 0, -200},
                  // no number is out of range: silent, as below 0
                  {NAN, 1, -2500}, {-NAN, 0, -2700}, {INFINITY, 0, -200}, {-INFINITY, 1, -2500}};
    for (auto c : buffer) {
        EXPECT_EQ(stdSound_BufferVolumeToDevice(c.v, c.b3D), c.want) << c.v << " " << c.b3D;
    }
    const struct {
        float pan;
        int32_t want;
    } pans[] = {{-0.25f, -500}, {1.0f, 2000}, {-1.0f, -2000}, {0.0f, 0}, {0.3333f, 666},
                // beyond the int range, or no number: held, never converted out of range
                {3e38f, INT32_MAX}, {-INFINITY, INT32_MIN}, {NAN, 0}};
    for (auto c : pans) {
        EXPECT_EQ(stdSound_PanToDevice(c.pan), c.want) << c.pan;
    }
}

TEST(stdSound, EngineVectorsSwapYAndZ)
{
    const float engine[3] = {1.0f, 2.0f, 3.0f};
    float device[3];
    // Engine (x, y, z) = (1, 2, 3) arrives as (1, 3, 2): y and z trade places.
    stdSound_VectorToDevice(engine, device);
    EXPECT_EQ(device[0], 1.0f);
    EXPECT_EQ(device[1], 3.0f);
    EXPECT_EQ(device[2], 2.0f);
    // Value-initialised so the fields the setters do not touch start at zero.
    stdSound3DBuffer b3d{};
    // The 3D setters use the same swap, shown by position[1] and velocity[2] below.
    stdSound_3DBufferSetPosition(&b3d, engine);
    stdSound_3DBufferSetVelocity(&b3d, engine);
    EXPECT_EQ(b3d.position[1], 3.0f);
    EXPECT_EQ(b3d.velocity[2], 2.0f);
    stdSound_3DBufferSetMinDistance(&b3d, 99.0f, 20.0f);
    EXPECT_FLOAT_EQ(b3d.minDistance, 2.0f);
}

TEST_F(stdSoundTest, OpenSetsUpThePrimaryAndCloseRestoresIt)
{
    // A device volume set before Open, so the check after Close shows Close puts the earlier level
    // back instead of leaving the sound layer's level.
    platAudio_SetMasterVolume(-321);
    ASSERT_EQ(stdSound_Open(), 1);
    // A second Open while already open returns 0.
    EXPECT_EQ(stdSound_Open(), 0);
    EXPECT_EQ(stdSound_state.b3D, 0); // no vendor 3D class here
    EXPECT_EQ(platAudio_GetRate(), 22050u);
    // Open has replaced the -321 with the master level from SetUp.
    EXPECT_EQ(platAudio_GetMasterVolume(), -199);
    stdSound_SetMasterVolume(1.0f);
    EXPECT_EQ(platAudio_GetMasterVolume(), 0);
    EXPECT_EQ(stdSound_SetPrimaryFormat(16, 11025), 1);
    EXPECT_EQ(platAudio_GetRate(), 11025u);
    stdSound_Close();
    EXPECT_EQ(platAudio_GetMasterVolume(), -321);
    // Once closed, the primary format can no longer be changed.
    EXPECT_EQ(stdSound_SetPrimaryFormat(16, 22050), 0);
    // Puts the device volume back at 0 so later tests do not start from -321.
    platAudio_SetMasterVolume(0);
}

TEST_F(stdSoundTest, BuffersPlayStopAndReport)
{
    ASSERT_EQ(stdSound_Open(), 1);
    // 8 bytes at 16 bits and 22050 Hz: four 2-byte mono frames.
    stdSoundBuffer* b = stdSound_BufferCreate(0, 22050, 16, 8);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(stdSound_BufferQuery3D(b), nullptr);
    const uint8_t pcm[8] = {1, 0, 2, 0, 3, 0, 4, 0};
    EXPECT_EQ(stdSound_BufferFill(b, pcm, 8), 1);
    int locked = -1;
    // Asking for 9 bytes of an 8-byte buffer fails, and the locked count is still written, as 0.
    EXPECT_EQ(stdSound_BufferLock(b, 9, &locked), nullptr); // more than the buffer holds
    EXPECT_EQ(locked, 0);
    void* p = stdSound_BufferLock(b, 8, &locked);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(locked, 8);
    EXPECT_EQ(stdSound_BufferUnlock(b, p, 8), 1);

    stdSound_BufferSetVolume(b, 0.5f);
    // Matches the table above for 0.5 without 3D: -625 - 200 = -825.
    EXPECT_EQ(platAudio_BufferGetVolume(b), -825);
    stdSound_BufferSetPan(b, -0.25f);
    EXPECT_EQ(platAudio_BufferGetPan(b), -500);
    stdSound_BufferSetFrequency(b, 11025);
    EXPECT_EQ(platAudio_BufferGetFrequency(b), 11025u);
    // Frequency, volume and pan go back to 22050, 1.0 and 0 before the duplicate is made from b.
    stdSound_BufferSetFrequency(b, 22050);
    stdSound_BufferSetVolume(b, 1.0f);
    stdSound_BufferSetPan(b, 0.0f);

    stdSoundBuffer* d = stdSound_BufferDuplicate(b);
    ASSERT_NE(d, nullptr);
    // A play flag of 0 plays once; the second advance below runs the buffer to its end, after
    // which it is no longer playing.
    EXPECT_EQ(stdSound_BufferPlay(d, 0), 1);
    int pos = -1;
    EXPECT_EQ(stdSound_BufferIsPlaying(d, &pos), 1);
    EXPECT_EQ(pos, 0);
    // Room for the output of the two frames advanced next.
    int16_t out[4];  // levels are checked in the mixer tests
    platAudio_HeadlessAdvance(2, out);
    EXPECT_EQ(stdSound_BufferIsPlaying(d, &pos), 1);
    // Two frames of 2 bytes each moved the play position from 0 to 4 bytes.
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(stdSound_BufferStop(d), 1);
    EXPECT_EQ(stdSound_BufferIsPlaying(d, nullptr), 0);
    EXPECT_EQ(stdSound_BufferPlay(d, 0), 1); // rewinds
    EXPECT_EQ(stdSound_BufferIsPlaying(d, &pos), 1);
    EXPECT_EQ(pos, 0);
    // After the rewind, four frames take the buffer through all of its 8 bytes.
    platAudio_HeadlessAdvance(4, nullptr);
    EXPECT_EQ(stdSound_BufferIsPlaying(d, nullptr), 0);
    EXPECT_EQ(stdSound_BufferReset(d), 1);
    stdSound_BufferRelease(d);
    stdSound_BufferRelease(b);
    stdSound_Close();
    // After Close, the tested buffer calls report failure: -1 for the playing query, 0 for play
    // and stop, and null from create.
    EXPECT_EQ(stdSound_BufferIsPlaying(b, nullptr), -1);
    EXPECT_EQ(stdSound_BufferPlay(b, 0), 0);
    EXPECT_EQ(stdSound_BufferStop(b), 0);
    EXPECT_EQ(stdSound_BufferCreate(0, 22050, 16, 8), nullptr);
}

TEST_F(stdSoundTest, ParseWavAcceptsPlayableFiles)
{
    genWavSpec mono;
    mono.rate = 11025;
    // 101 bytes: an odd data size, with no pad byte after it because data is the last chunk.
    mono.data = genBytes(101, 0x80);
    genWavSpec stereo;
    stereo.channels = 2;
    stereo.bits = 16;
    stereo.rate = 44100;
    stereo.data = genBytes(64, 0);
    stereo.before.push_back({"LIST", genBytes(5, 'i')}); // odd: a pad byte follows
    stereo.before.push_back({"fact", genBytes(4, 0)});
    // Two extra bytes in the fmt chunk, making it 8 + 18 = 26 bytes long.
    stereo.fmtExtra = 2;
    const struct {
        const char* name;
        genBytes bytes;
        uint32_t size;
        int rate, bits, stereo, offset;
    } cases[] = {
        {"8-bit mono", genWav_Build(mono), 101, 11025, 8, 0, 44},
        {"16-bit stereo, LIST before data", genWav_Build(stereo), 64, 44100, 16, 1, 12 + 26 + 14 + 12 + 8},
    };
    for (const auto& c : cases) {
        // st starts at -1 so that a parser which never writes the stereo flag cannot pass on the
        // mono case.
        int rate = 0, bits = 0, st = -1, offset = 0;
        EXPECT_EQ(Parse(c.bytes, &rate, &bits, &st, &offset), c.size) << c.name;
        EXPECT_EQ(rate, c.rate) << c.name;
        EXPECT_EQ(bits, c.bits) << c.name;
        EXPECT_EQ(st, c.stereo) << c.name;
        EXPECT_EQ(offset, c.offset) << c.name;
    }
}

// Collects every warning line; each case clears it before it parses.
std::string gWarnings;

// Formats into a 512-byte line, so vsnprintf cuts anything longer, and appends it to gWarnings.
int CaptureWarning(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gWarnings += line;
    return 0;
}

// Mend: the header is checked strictly; anything else is not a WAV, said on
// a warning line of its own.
TEST_F(stdSoundTest, ParseWavRefusesMalformedFiles)
{
    // Points the fixture's hook table at CaptureWarning so the parser's warnings land in
    // gWarnings.
    hs.printWarning = CaptureWarning;
    for (const auto& f : genWav_AllFaults()) {
        int rate = -1;
        gWarnings.clear();
        EXPECT_EQ(Parse(genWav_BuildFault(f.first), &rate, nullptr, nullptr, nullptr), 0u) << f.second;
        // The rate keeps its -1: a refused file writes none of the outputs.
        EXPECT_EQ(rate, -1) << f.second;
        ASSERT_FALSE(gWarnings.empty()) << f.second;
        // The warning's last character is a newline, so it ends its own line.
        EXPECT_EQ(gWarnings.back(), '\n') << f.second;
    }
    // An empty file is refused too, with every output null.
    EXPECT_EQ(Parse(genBytes(), nullptr, nullptr, nullptr, nullptr), 0u);
}

// Mend: only a "RIFF" file of PCM data (format tag 1) is a WAV; an ADPCM or
// float file would play as noise. The sample size still comes from the block
// align, whatever the bits field says.
TEST_F(stdSoundTest, ParseWavWantsRiffAndPcm)
{
    hs.printWarning = CaptureWarning;
    const struct {
        genWavFault fault;
        const char* why;
    } refused[] = {{genWavFault::NotRiff, "no RIFF header"}, {genWavFault::Adpcm, "not PCM"}, {genWavFault::Float, "not PCM"}};
    for (const auto& c : refused) {
        gWarnings.clear();
        EXPECT_EQ(Parse(genWav_BuildFault(c.fault), nullptr, nullptr, nullptr, nullptr), 0u) << c.why;
        // Each refusal names its reason in the warning text.
        EXPECT_NE(gWarnings.find(c.why), std::string::npos) << gWarnings;
    }
    genWavSpec s;
    s.bits = 16;
    s.data = genBytes(8, 0);
    genBytes bytes = genWav_Build(s);
    // Offset 34 of the canonical 44-byte header is the low byte of the fmt chunk's bits-per-sample
    // field; block align is the 2 at offset 32.
    bytes[34] = 12; // bits per sample: 12, block align still 2
    int bits = 0;
    EXPECT_EQ(Parse(bytes, nullptr, &bits, nullptr, nullptr), 8u);
    // One mono channel with a block align of 2 gives 2 × 8 = 16 bits, whatever the bits field
    // claims.
    EXPECT_EQ(bits, 16);
}

// Mend: a data chunk claiming more than the file holds is cut to the file.
TEST_F(stdSoundTest, ParseWavClampsDataToTheFile)
{
    genWavSpec s;
    s.data = genBytes(10, 0x80);
    genBytes bytes = genWav_Build(s);
    // Offsets 40 to 43 hold the data chunk's size, little-endian, in the canonical header.
    bytes[40] = 0xFF; // data size 0xffffffff... low byte first
    bytes[41] = bytes[42] = bytes[43] = 0xFF;
    int offset = 0;
    // Only 10 data bytes follow the header, so the 0xFFFFFFFF claim is cut to 10 while the data
    // still starts at 44.
    EXPECT_EQ(Parse(bytes, nullptr, nullptr, nullptr, &offset), 10u);
    EXPECT_EQ(offset, 44);
}

} // namespace
