// The frame reader over generated videos streamed into the ring: the pad
// rule, unknown and broken tags, top-level chunks, palette changes and
// steps, the frame-count edges and cut files.
#include "Video/VrellReader.h"
#include "videoTestUtil.h"

#include <cstring>
#include <vector>

namespace {

struct CodecCallRecord {
    int x, y;
    uint32_t flags;
    genBytes object;
};
std::vector<CodecCallRecord> gCalls;
std::vector<std::pair<int, int>> gDone; // (changed, before drawing)
std::vector<int> gRates, gSubtitles;
std::vector<genBytes> gIacts;

int RecordingCodec(int command, const VrellCodecCall* call)
{
    if (command == VRELLCODEC_DECODE)
        gCalls.push_back({call->x, call->y, call->flags, genBytes(call->object, call->object + call->size)});
    return 0;
}
void OnDone(int changed, int before) { gDone.push_back({changed, before}); }
void OnRate(int fps) { gRates.push_back(fps); }
void OnSubtitle(int id) { gSubtitles.push_back(id); }
void OnIact(const uint8_t* p, uint32_t size, uint32_t) { gIacts.push_back(genBytes(p, p + size)); }

genSanChunk Object(int16_t x, int16_t y, uint8_t codec = 47)
{
    return {"FOBJ", genSan_Object(codec, x, y, 16, 8, genBytes{1, 2, 3})};
}

class ReaderTest : public testing::Test {
protected:
    VideoLogCapture log;

    void SetUp() override
    {
        gCalls.clear();
        gDone.clear();
        gRates.clear();
        gSubtitles.clear();
        gIacts.clear();
        ASSERT_EQ(VrellStreamer_Open(64 * 1024, 256 * 1024), 0);
        ASSERT_EQ(VrellReader_Open(64, 48, nullptr, nullptr), 0);
        ASSERT_EQ(VrellReader_OpenObjects(OnIact, 0, 0), 0);
        VrellReader_SetFrameDone(OnDone);
        VrellReader_SetHeaderCallbacks(OnRate, OnSubtitle);
        const VrellCodecFn fns[] = {RecordingCodec};
        const int numbers[] = {47};
        VrellReader_RegisterCodecs(1, fns, numbers, 64, 48);
    }
    void TearDown() override
    {
        VrellReader_CloseCodecs();
        VrellReader_CloseObjects();
        VrellReader_Close();
        VrellStreamer_Close();
    }
    void Load(const genBytes& file)
    {
        std::string path = WriteVideo("reader.san", file);
        VrellStreamer_Reset();
        VrellReader_Reset();
        VrellReader_Start(path.c_str());
        PumpStreamer();
    }
    void Load(const genSanSpec& spec) { Load(genSan_Build(spec)); }
    // Statuses until the end or an error (at most 50 reads).
    std::vector<int> ReadAll()
    {
        std::vector<int> statuses;
        for (int i = 0; i < 50; i++) {
            int s = VrellReader_ReadNext(0);
            statuses.push_back(s);
            if (s == VRELLREAD_END || (s & VRELLREAD_ERROR_BIT) || s == VRELLREAD_NOT_YET)
                break;
        }
        return statuses;
    }
};

TEST_F(ReaderTest, PadByteBeforeAnOddStartAndNoneWhenTheByteIsNotZero)
{
    genSanSpec spec;
    // An odd-sized chunk leaves the next one at an odd offset: first with a
    // pad byte, then without one (read at the odd offset itself).
    genSanChunk unpadded = Object(5, 6);
    unpadded.bPad = false;
    spec.frames.push_back({{"TEXT", genBytes{9, 9, 9}}, Object(1, 2), {"TEXT", genBytes{9}}, unpadded});
    genBytes file = genSan_Build(spec);
    Load(file);
    EXPECT_EQ(ReadAll(), (std::vector<int>{VRELLREAD_EARLY_FRAME, VRELLREAD_END}));
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].x, 1);
    EXPECT_EQ(gCalls[0].y, 2);
    EXPECT_EQ(gCalls[1].x, 5);
    EXPECT_EQ(gCalls[1].object, Object(5, 6).payload);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(ReaderTest, UnknownWellFormedTagIsIgnoredAndABrokenOneFailsTheNextRead)
{
    genSanSpec spec;
    spec.frames.push_back({{"ZQ12", genBytes(6, 7)}, Object(3, 0), {"TEXT", {}}, {"VMSK", {}}, {"PSAD", {}}});
    spec.frames.push_back({Object(4, 0), {"zq!2", genBytes(4, 0)}, Object(8, 0)});
    spec.frames.push_back({Object(9, 0)});
    Load(spec);
    EXPECT_EQ(VrellReader_ReadNext(0), VRELLREAD_EARLY_FRAME);
    EXPECT_TRUE(gLog.empty());
    // The frame with the broken tag is still reported as read; the error comes at the next read.
    EXPECT_EQ(VrellReader_ReadNext(0), VRELLREAD_EARLY_FRAME);
    EXPECT_TRUE(Logged("Bad IFF Header found 7a712132"));
    EXPECT_EQ(VrellReader_ReadNext(0), VRELLREAD_ERROR_PARSE);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[1].x, 4);
}

TEST_F(ReaderTest, TopChunkThatIsNeitherHeaderNorFrameEndsTheStream)
{
    genSanSpec spec;
    spec.frames.push_back({Object(0, 0)});
    genBytes file = genSan_Build(spec);
    file[8 + 8 + 778] = 'X'; // the frame's tag
    Load(file);
    EXPECT_EQ(VrellReader_ReadNext(0), VRELLREAD_ERROR_STREAM);
    EXPECT_TRUE(Logged("Read invalid frame header -- CD may be dirty or damaged."));
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ReaderTest, PaletteReplacedDeltasPreparedThenStepped)
{
    genSanSpec spec;
    spec.palette.assign(768, 100);
    std::vector<int16_t> deltas(768);
    for (int i = 0; i < 768; i++)
        deltas[i] = (int16_t)(i % 3 == 0 ? 64 : -128); // +0.5 and -1 per step
    genBytes npal(768, 50);
    spec.frames.push_back({});
    spec.frames.push_back({{"XPAL", genSan_Xpal(0, deltas, {})}});
    spec.frames.push_back({{"XPAL", genSan_Xpal(1, {}, {})}});
    spec.frames.push_back({{"XPAL", genSan_Xpal(1, {}, {})}});
    spec.frames.push_back({{"NPAL", npal}});
    Load(spec);
    ReadAll();
    using P = std::pair<int, int>;
    EXPECT_EQ(gDone, (std::vector<P>{{1, 1}, {0, 0}, {1, 0}, {1, 0}, {1, 1}}));
    // Two steps: 100 + 2 x 0.5 = 101 and 100 - 2 = 98; then the new palette.
    Load(spec);
    for (int i = 0; i < 4; i++)
        VrellReader_ReadNext(0);
    const uint8_t* pal = VrellReader_GetPalette();
    EXPECT_EQ(pal[0], 101);
    EXPECT_EQ(pal[1], 98);
    EXPECT_EQ(pal[767], 98);
    VrellReader_ReadNext(0);
    EXPECT_EQ(pal[0], 50);
}

TEST_F(ReaderTest, FrameCountEdges)
{
    struct Case {
        int frameCount;
        std::vector<int> statuses;
        const char* log;
    };
    const int F = VRELLREAD_EARLY_FRAME;
    const Case cases[] = {
        {-1, {F, F, F, VRELLREAD_END}, nullptr},                       // frames + 1: every frame plays
        {1, {F, VRELLREAD_END}, nullptr},                              // ends after the first frame
        {2, {F, VRELLREAD_END}, nullptr},                              // the frame numbered count - 1 is the last
        {9, {F, F, F, VRELLREAD_ERROR_STREAM}, "ends inside a chunk"}, // more frames promised than present
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameCount);
        ClearLog();
        genSanSpec spec;
        spec.frameCount = c.frameCount;
        for (int f = 0; f < 3; f++)
            spec.frames.push_back({Object((int16_t)f, 0)});
        Load(spec);
        EXPECT_EQ(ReadAll(), c.statuses);
        if (c.log) {
            EXPECT_TRUE(Logged(c.log));
        }
        if (c.statuses.back() == VRELLREAD_END) {
            EXPECT_EQ(VrellReader_ReadNext(0), VRELLREAD_END);
        }
    }
}

TEST_F(ReaderTest, CutFileReportsAnErrorInsteadOfWaiting)
{
    genSanSpec spec;
    for (int f = 0; f < 3; f++)
        spec.frames.push_back({Object((int16_t)f, 0), {"TEXT", genBytes(100, 1)}});
    genBytes file = genSan_Build(spec);
    for (size_t cut : {file.size() - 50, file.size() - 130, (size_t)12, (size_t)400}) {
        SCOPED_TRACE(cut);
        Load(genBytes(file.begin(), file.begin() + (long)cut));
        std::vector<int> statuses = ReadAll();
        EXPECT_EQ(statuses.back(), VRELLREAD_ERROR_STREAM);
    }
}

TEST_F(ReaderTest, SizesAreCheckedAgainstTheirChunk)
{
    genSanSpec spec;
    spec.palette.assign(768, 10);
    // A palette, a fade set-up and a subtitle that are too short change nothing.
    spec.frames.push_back({{"NPAL", genBytes(767, 1)}, {"XPAL", genBytes(100, 0)}, {"TRES", genBytes(17, 1)}});
    // A sub-chunk that claims more than its frame holds breaks the stream.
    genSanFrame bad{Object(0, 0), {"TEXT", genBytes(8, 0)}};
    spec.frames.push_back(bad);
    genBytes file = genSan_Build(spec);
    size_t textSize = file.size() - 8 - 4;
    file[textSize + 2] = 0x10; // TEXT claims 4 KB
    Load(file);
    EXPECT_EQ(VrellReader_ReadNext(0), VRELLREAD_EARLY_FRAME);
    EXPECT_EQ(VrellReader_GetPalette()[0], 10);
    EXPECT_TRUE(gSubtitles.empty());
    EXPECT_TRUE(Logged("palette chunk of 767 bytes is too short"));
    EXPECT_EQ(VrellReader_ReadNext(0), VRELLREAD_EARLY_FRAME);
    EXPECT_TRUE(Logged("runs past its frame"));
    EXPECT_EQ(VrellReader_ReadNext(0), VRELLREAD_ERROR_PARSE);
}

TEST_F(ReaderTest, ObjectsGhostsSubtitlesAudioAndHeaderRate)
{
    genSanSpec spec;
    spec.fps = 15;
    genBytes gost{1, 0, 10, 0, 20, 0}; // mode 1, +10, +20
    spec.frames.push_back({Object(3, 4), {"GOST", gost}, Object(0, 0, 3), {"TRES", genSan_Tres(42)},
                           {"STOR", {}}, Object(7, 7), {"FTCH", genBytes(12, 0)},
                           {"IACT", genSan_Iact(0, genBytes{1, 2})}});
    Load(spec);
    EXPECT_EQ(ReadAll(), (std::vector<int>{VRELLREAD_EARLY_FRAME, VRELLREAD_END}));
    EXPECT_EQ(gRates, std::vector<int>{15});
    EXPECT_EQ(gSubtitles, std::vector<int>{42});
    ASSERT_EQ(gCalls.size(), 3u); // codec 3 has no slot; no overlay buffer, so "STOR" and "FTCH" do nothing
    EXPECT_EQ(gCalls[1].x, 13);
    EXPECT_EQ(gCalls[1].y, 24);
    EXPECT_EQ(gCalls[1].flags, 0x4000u);
    EXPECT_EQ(gCalls[2].x, 7);
    ASSERT_EQ(gIacts.size(), 1u);
    EXPECT_EQ(gIacts[0].size(), 20u);

    genSanSpec old;
    old.version = 1;
    old.fps = 15;
    old.frames.push_back({});
    Load(old);
    ReadAll();
    EXPECT_EQ(gRates, std::vector<int>{15}); // a version-1 header has no rate
}

TEST_F(ReaderTest, OverlayBufferKeepsAStoredObjectForFetches)
{
    // The player opens no overlay buffer; with one, "STOR" keeps the next
    // object (decoding it at once) and "FTCH" decodes it again, moved.
    VrellReader_CloseObjects();
    ASSERT_EQ(VrellReader_OpenObjects(OnIact, 256, 0), 0);
    genSanSpec spec;
    genBytes ftchBig{0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 6}; // size 12: big-endian offsets at +6 and +10
    genBytes ftchSmall{0, 0, 0xFD, 0xFF, 2, 0};          // other sizes: little-endian at +2 and +4
    spec.frames.push_back({{"STOR", {}}, Object(1, 1), {"FTCH", ftchBig}, {"FTCH", ftchSmall}});
    Load(spec);
    ReadAll();
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[0].x, 1);
    EXPECT_EQ(gCalls[1].x, 6);
    EXPECT_EQ(gCalls[1].y, 7);
    EXPECT_EQ(gCalls[2].x, -2);
    EXPECT_EQ(gCalls[2].y, 3);
    EXPECT_EQ(gCalls[2].object, gCalls[0].object);
}

} // namespace
