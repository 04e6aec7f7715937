// Compressed audio blocks and the looping-buffer driver on the headless
// sound device, whose play cursor the test advances by hand.
#include "Platform/platAudio.h"
#include "Video/VrellAudio.h"
#include "Video/VrellDS.h"
#include "videoTestUtil.h"

#include <cstring>
#include <vector>

namespace {

std::vector<int16_t> Tone(int seed)
{
    std::vector<int16_t> pcm(2 * VRELLAUDIO_PAIRS);
    for (size_t i = 0; i < pcm.size(); i++)
        pcm[i] = (int16_t)(((int)(i * 37 + seed * 101) % 255 - 127) * (i % 2 ? 8 : 16));
    pcm[10] = 0x1234; // needs an escape
    return pcm;
}

struct RingStore {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8 * VRELLAUDIO_BLOCK_OUT, 0xEE);
    VrellAudioRing ring{bytes.data(), 0, 0, (uint32_t)bytes.size(), nullptr, 0};
};

std::vector<uint8_t> DecodeParts(const std::vector<genBytes>& parts)
{
    RingStore r;
    VrellAudio_DecoderReset();
    for (const genBytes& p : parts)
        VrellAudio_Decode(&r.ring, p.data(), (uint32_t)p.size());
    return std::vector<uint8_t>(r.bytes.begin(), r.bytes.begin() + VrellAudio_decoder.writeOffset);
}

TEST(VrellAudioDecode, BlockSplitOverThreeChunksDecodesAsWhole)
{
    genBytes block = genSan_AudioBlock(Tone(1).data(), 4, 3);
    genBytes two = block;
    genBytes next = genSan_AudioBlock(Tone(2).data(), 5, 3);
    two.insert(two.end(), next.begin(), next.end());
    std::vector<uint8_t> whole = DecodeParts({two});
    ASSERT_EQ(whole.size(), 2u * VRELLAUDIO_BLOCK_OUT);
    // Cuts between the two length bytes, inside the data, and between blocks and inside the next length.
    const std::vector<std::vector<genBytes::difference_type>> cutSets = {
        {1, 700}, {1, 2}, {2, 3}, {(long)block.size() - 1, (long)block.size() + 1}, {(long)block.size(), 4000}};
    for (const auto& cuts : cutSets) {
        std::vector<genBytes> parts;
        long from = 0;
        for (long c : cuts) {
            parts.push_back(genBytes(two.begin() + from, two.begin() + c));
            from = c;
        }
        parts.push_back(genBytes(two.begin() + from, two.end()));
        EXPECT_EQ(DecodeParts(parts), whole) << "cut at " << cuts[0];
    }
    // And the samples are the tone.
    std::vector<int16_t> pcm = Tone(1);
    for (int i = 0; i < 2 * VRELLAUDIO_PAIRS; i++)
        ASSERT_EQ((int16_t)(whole[2 * i] | whole[2 * i + 1] << 8), pcm[(size_t)i]) << i;
}

TEST(VrellAudioDecode, EscapesAndShifts)
{
    // Left shift 4, right shift 0: 0x7F -> 0x07F0; 0x80 0x12 0x34 -> 0x1234; -1 -> -16; 5 -> 5.
    genBytes body{0x40, 0x7F, 0x80, 0x12, 0x34, 0xFF, 0x05};
    genBytes block{0, (uint8_t)body.size()};
    block.insert(block.end(), body.begin(), body.end());
    std::vector<uint8_t> out = DecodeParts({block});
    ASSERT_EQ(out.size(), (size_t)VRELLAUDIO_BLOCK_OUT);
    auto sample = [&](int i) { return (int16_t)(out[2 * i] | out[2 * i + 1] << 8); };
    EXPECT_EQ(sample(0), 0x07F0);
    EXPECT_EQ(sample(1), 0x1234);
    EXPECT_EQ(sample(2), -16);
    EXPECT_EQ(sample(3), 5);
    // A short block ends in silence, never reading past its own bytes.
    for (int i = 4; i < 2 * VRELLAUDIO_PAIRS; i++)
        ASSERT_EQ(sample(i), 0);
}

TEST(VrellAudioDecode, BlockLongerThanTheBlockBufferIsRefused)
{
    VideoLogCapture log;
    genBytes stream{0x13, 0x88}; // 5000 bytes follow
    stream.resize(2 + 5000, 0x11);
    genBytes good = genSan_AudioBlock(Tone(3).data(), 2, 2);
    stream.insert(stream.end(), good.begin(), good.end());
    std::vector<uint8_t> out = DecodeParts({genBytes(stream.begin(), stream.begin() + 3000),
                                            genBytes(stream.begin() + 3000, stream.end())});
    EXPECT_TRUE(Logged("longer than the block buffer"));
    EXPECT_EQ(out, DecodeParts({good})); // the refused block is passed over, the next one lands first
}

// --- the driver -------------------------------------------------------------

class VrellDSTest : public testing::Test {
protected:
    VideoLogCapture log;
    RingStore unused;
    VrellAudioRing ring{};
    int device = 1;

    void SetUp() override
    {
        gFakeNow = 5000;
        platClock_SetSource(FakeTicks);
        ASSERT_TRUE(platAudio_Open(PLAT_AUDIO_HEADLESS, 22050));
        VrellDS_SetDirectSound(&device);
        ring.size = VRELLAUDIO_RING_SIZE;
        ASSERT_EQ(VrellDS_Open(22050, 2, 16, &ring), 0);
    }
    void TearDown() override
    {
        VrellDS_Close(&ring);
        VrellDS_SetDirectSound(nullptr);
        platAudio_Close();
        platClock_SetSource(nullptr);
    }
    // Appends n bytes of a counting pattern to the ring.
    void Feed(uint32_t n)
    {
        for (uint32_t i = 0; i < n; i++, ring.writeOffset++)
            ring.buffer[ring.writeOffset % ring.size] = (uint8_t)(ring.writeOffset * 7 + ring.writeOffset / 256);
    }
    void Play(double seconds) { platAudio_HeadlessAdvance((uint32_t)(seconds * 22050 + 0.5), nullptr); }
};

TEST_F(VrellDSTest, StartsAfterASecondStopsShortAndRestartsFromTheSameCursor)
{
    Feed(88200 * 9 / 10);
    VrellDS_Update(&ring);
    EXPECT_TRUE(VrellDS_state.bWaiting); // less than a second written
    Play(0.5);
    EXPECT_EQ(VrellDS_GetPosition(&ring), 0u);
    Feed(88200 * 3 / 10);
    VrellDS_Update(&ring);
    EXPECT_FALSE(VrellDS_state.bWaiting);
    EXPECT_EQ(VrellDS_state.written, 105840u - 1024u);
    // The copied bytes are the ring's.
    uint8_t* data = platAudio_BufferData(VrellDS_state.pBuffer, nullptr);
    EXPECT_EQ(memcmp(data, ring.buffer, 1000), 0);
    Play(0.8); // 0.39 s left ahead of the cursor
    EXPECT_EQ(VrellDS_GetPosition(&ring), 800u);
    EXPECT_TRUE(VrellDS_state.bWaiting);
    Play(2.0);
    EXPECT_EQ(VrellDS_GetPosition(&ring), 800u); // stopped: the clock holds
    Feed(4410);
    VrellDS_Update(&ring);
    EXPECT_TRUE(VrellDS_state.bWaiting); // not yet half a second past the played point
    Feed(8820);
    VrellDS_Update(&ring);
    EXPECT_FALSE(VrellDS_state.bWaiting);
    Play(0.1);
    EXPECT_EQ(VrellDS_GetPosition(&ring), 900u); // on from the same cursor
}

TEST_F(VrellDSTest, PositionNeverGoesBackAcrossWrapsFailedReadingsAndPauses)
{
    uint32_t last = 0;
    Feed(88200 * 2);
    for (int step = 0; step < 90; step++) { // 9 seconds through a 5-second buffer
        VrellDS_Update(&ring);
        Play(0.1);
        Feed(8820);
        uint32_t pos = VrellDS_GetPosition(&ring);
        ASSERT_GE(pos, last) << step;
        last = pos;
        if (step == 40) {
            platAudioBuffer* b = VrellDS_state.pBuffer;
            VrellDS_state.pBuffer = nullptr; // a reading that fails
            EXPECT_EQ(VrellDS_GetPosition(&ring), last);
            VrellDS_state.pBuffer = b;
        }
    }
    EXPECT_GE(VrellDS_state.wraps, 1u);
    EXPECT_NEAR(last, 9000, 300);
    // Paused: the clock stands; resumed: it goes on.
    EXPECT_EQ(VrellDS_Pause(&ring), 0);
    Play(1.0);
    gFakeNow += 1000;
    EXPECT_EQ(VrellDS_GetPosition(&ring), last);
    EXPECT_EQ(VrellDS_Resume(&ring), 0);
    Play(0.5);
    EXPECT_GT(VrellDS_GetPosition(&ring), last);
}

TEST(VrellDSModule, InitialiseTwiceAndStartUpReport)
{
    VideoLogCapture log;
    VrellModuleTable table{};
    VrellDS_Shutdown();
    VrellDS_SysShutdown();
    EXPECT_EQ(VrellDS_SysStartup(), 1); // not initialised
    EXPECT_EQ(VrellDS_Initialize(nullptr, &table), 0);
    EXPECT_EQ(table.SysStartup, VrellDS_SysStartup);
    EXPECT_EQ(table.Pause, nullptr);
    EXPECT_EQ(VrellDS_Initialize(nullptr, nullptr), 1);
    EXPECT_TRUE(Logged("VrellDS_Initialize: Attempt to reinitialize VrellDS system\n"));
    EXPECT_EQ(VrellDS_SysStartup(), 0);
    EXPECT_EQ(VrellDS_SysStartup(), 1);
    EXPECT_TRUE(Logged("VrellDS_SysStartup: Attempt to restart Text system\n"));
    const VrellAudioDriver* d = VrellDS_GetDriver();
    EXPECT_EQ(d->Open, VrellDS_Open);
    EXPECT_EQ(d->GetPosition, VrellDS_GetPosition);
}

} // namespace
