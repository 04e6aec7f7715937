// Keyframes: reading ".key" files with and without markers, the marker and
// frame-count limits, node numbers against the joint count, and the hooks.
#include "General/stdCore.h"
#include "Render/rendKeyframe.h"
#include "genRender.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Swallows warnings and errors so the files refused on purpose print nothing, and returns 0 like a
// print of no characters.
int QuietPrint(const char*, ...) { return 0; }

struct KeyframeFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    rendKeyframe key{};
    void SetUp() override
    {
        // The hooks are filled in, including the in-memory text files and the quiet printers,
        // before stdCore_Startup receives them.
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printWarning = hooks.printError = QuietPrint;
        stdCore_Startup(&hooks);
        genText_MemClear();
    }
    void TearDown() override
    {
        // Frees what the last read left and clears both hooks so one test's hooks do not reach the
        // next. The check then requires every file a read opened to have been closed, even on
        // refusal.
        rendKeyframe_FreeContents(&key);
        rendKeyframe_SetLoadHook(nullptr);
        rendKeyframe_SetFreeHook(nullptr);
        EXPECT_EQ(genText_MemOpenCount(), 0);
        genText_MemClear();
        stdCore_Shutdown();
    }
    // Stores the generated text under a path and frees the previous contents first, so one test
    // can read several specs into the same key. Returns rendKeyframe_Read's result: 1 when read, 0
    // when refused.
    int ReadSpec(const genKeyframeSpec& spec)
    {
        genText_MemPut("3do\\key\\k.key", genKeyframe_Text(spec));
        rendKeyframe_FreeContents(&key);
        return rendKeyframe_Read("3do\\key\\k.key", &key);
    }
};

TEST_F(KeyframeFixture, ReadsHeaderNodesAndEntries)
{
    genKeyframeSpec spec = genKeyframe_Wave(3, 0);
    spec.flags = 20;
    spec.typeMask = 0xabc;
    spec.fps = 15.0f;
    ASSERT_EQ(ReadSpec(spec), 1);
    // Only the file part of the path is kept as the name.
    EXPECT_STREQ(key.name, "k.key");
    EXPECT_EQ(key.flags, 20u);
    EXPECT_EQ(key.typeMask, 0xabcu);
    // The frame count of 20 comes from the wave spec, not from the fields set above.
    EXPECT_EQ(key.numFrames, 20u);
    EXPECT_EQ(key.fps, 15.0f);
    EXPECT_EQ(key.numJoints, 3);
    EXPECT_EQ(key.numNodes, 3);
    EXPECT_EQ(key.numMarkers, 0);
    const rendKeyframeNode& n = key.aNodes[2];
    EXPECT_EQ(n.nodeNum, 2);
    ASSERT_EQ(n.numEntries, 2);
    EXPECT_EQ(n.aEntries[0].flags, 1u);
    EXPECT_FLOAT_EQ(n.aEntries[0].dPosition.z, 0.05f);
    EXPECT_EQ(n.aEntries[1].frame, 10.0f);
    EXPECT_EQ(n.aEntries[1].flags, 2u);
    EXPECT_EQ(n.aEntries[1].position.z, 0.5f);
    EXPECT_EQ(n.aEntries[1].dAngles.y, 27.0f);
}

// Marker i of the wave spec sits at frame 2*i+1 with type i+1, so with 8 markers the last one is
// at frame 15 with type 8. Nine markers are refused.
TEST_F(KeyframeFixture, MarkersUpToEight)
{
    for (int count : {1, 8, 9}) {
        SCOPED_TRACE(count);
        genKeyframeSpec spec = genKeyframe_Wave(2, count);
        const int ok = ReadSpec(spec);
        EXPECT_EQ(ok, count <= 8 ? 1 : 0);
        if (ok) {
            ASSERT_EQ(key.numMarkers, count);
            EXPECT_EQ(key.aMarkerFrames[count - 1], 2.0f * (float)(count - 1) + 1.0f);
            EXPECT_EQ(key.aMarkerTypes[count - 1], count);
            EXPECT_EQ(key.aNodes[1].numEntries, 2);
        }
    }
    // A claimed count of 9 fails even before the marker lines.
    genKeyframeSpec spec = genKeyframe_Wave(2, 8);
    // The header claims 9 markers while only 8 lines follow, and the claim alone is enough to
    // refuse the file.
    spec.markerCountOverride = 9;
    EXPECT_EQ(ReadSpec(spec), 0);
}

// A wave spec with no markers puts another section second, and the nodes are still read after it.
TEST_F(KeyframeFixture, OtherSecondSectionMeansNoMarkers)
{
    genKeyframeSpec spec = genKeyframe_Wave(2, 0);
    ASSERT_EQ(ReadSpec(spec), 1);
    EXPECT_EQ(key.numMarkers, 0);
    EXPECT_EQ(key.aNodes[0].numEntries, 2);
}

// With 5 joints and the second listed node numbered 4, the node array is sized by the joint count
// (5), not by the two listed nodes. Nodes 1 to 3 keep no entries and a null entry list.
TEST_F(KeyframeFixture, UnlistedNodesStayEmpty)
{
    genKeyframeSpec spec = genKeyframe_Wave(2, 0);
    spec.joints = 5;
    spec.nodes[1].number = 4;
    ASSERT_EQ(ReadSpec(spec), 1);
    EXPECT_EQ(key.numNodes, 5);
    EXPECT_EQ(key.aNodes[4].numEntries, 2);
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(key.aNodes[i].numEntries, 0);
        EXPECT_EQ(key.aNodes[i].aEntries, nullptr);
    }
}

// Each case breaks one rule: node numbers must lie in 0 to joints-1 and appear once, the frame
// count must be positive, and the joint count must be non-negative and at least the number of
// listed nodes.
TEST_F(KeyframeFixture, RefusedFiles)
{
    struct Case {
        const char* name;
        void (*damage)(genKeyframeSpec&);
    };
    const Case cases[] = {
        {"node at the joint count", [](genKeyframeSpec& s) { s.nodes[1].number = 2; }},
        {"negative node", [](genKeyframeSpec& s) { s.nodes[1].number = -1; }},
        {"same node twice", [](genKeyframeSpec& s) { s.nodes[1].number = 0; }},
        {"frame count 0", [](genKeyframeSpec& s) { s.frames = 0; }},
        {"frame count -3", [](genKeyframeSpec& s) { s.frames = -3; }},
        {"negative joints", [](genKeyframeSpec& s) { s.joints = -1; }},
        {"more nodes than joints", [](genKeyframeSpec& s) { s.joints = 1; }},
        {"negative marker count", [](genKeyframeSpec& s) {
             // The spec cannot hold a negative count, so this case only makes a markers section
             // with count 0. The text edit below turns "MARKERS 0", nine characters, into "MARKERS
             // -1".
             s.markersSection = true;
             s.markerCountOverride = 0;
             s.markers.clear();
             s.fps = 1.0f;
             s.markerCountOverride = 0;
         }},
    };
    // Captures warnings so the loop can check that each refusal logs a line naming the file.
    hooks.printWarning = CaptureLog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        genKeyframeSpec spec = genKeyframe_Wave(2, 0);
        c.damage(spec);
        std::string text = genKeyframe_Text(spec);
        if (std::string(c.name) == "negative marker count")
            text.replace(text.find("MARKERS 0"), 9, "MARKERS -1");
        genText_MemPut("bad.key", text);
        rendKeyframe_FreeContents(&key);
        ClearLog();
        EXPECT_EQ(rendKeyframe_Read("bad.key", &key), 0);
        EXPECT_TRUE(Logged("Keyframe 'bad.key' refused: line ")); // every refusal names the file
    }
    // A cut entry line fails too.
    std::string text = genKeyframe_Text(genKeyframe_Wave(2, 0));
    // Dropping the last 20 characters cuts off the end of the final entry line.
    text.resize(text.size() - 20);
    genText_MemPut("cut.key", text);
    rendKeyframe_FreeContents(&key);
    EXPECT_EQ(rendKeyframe_Read("cut.key", &key), 0);
}

// Mend: a nan or an infinity in the rate, a marker frame, an entry's frame or
// its pose refuses the file, with a log line.
TEST_F(KeyframeFixture, NonFiniteNumbersAreRefused)
{
    struct Case {
        const char* name;
        void (*damage)(genKeyframeSpec&);
    };
    const Case cases[] = {
        {"rate nan", [](genKeyframeSpec& s) { s.fps = NAN; }},
        {"rate inf", [](genKeyframeSpec& s) { s.fps = INFINITY; }},
        {"marker frame inf", [](genKeyframeSpec& s) {
             s.markersSection = true;
             s.markers = {{1.0f, 0}, {INFINITY, 1}};
         }},
        {"entry frame nan", [](genKeyframeSpec& s) { s.nodes[1].entries[1].frame = NAN; }},
        {"entry position -inf", [](genKeyframeSpec& s) { s.nodes[0].entries[0].position[2] = -INFINITY; }},
        {"entry angle nan", [](genKeyframeSpec& s) { s.nodes[0].entries[1].angles[1] = NAN; }},
        {"entry speed inf", [](genKeyframeSpec& s) { s.nodes[1].entries[0].dPosition[0] = INFINITY; }},
        {"entry turn nan", [](genKeyframeSpec& s) { s.nodes[1].entries[0].dAngles[2] = NAN; }},
    };
    hooks.printWarning = CaptureLog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        genKeyframeSpec spec = genKeyframe_Wave(2, 0);
        c.damage(spec);
        ClearLog();
        EXPECT_EQ(ReadSpec(spec), 0);
        EXPECT_TRUE(Logged("not a finite number"));
    }
    // An undamaged spec still reads after all the refusals, so a refused read leaves nothing
    // behind that spoils the next one.
    EXPECT_EQ(ReadSpec(genKeyframe_Wave(2, 0)), 1);
}

// These globals carry data in and out of the hooks, since the hooks are plain function pointers
// and cannot capture.
rendKeyframe* gHookKey;
std::string gHookName;
rendKeyframe* RecordingLoad(const char* name)
{
    gHookName = name;
    return gHookKey;
}
int gFreed;
// Counts calls, then releases the keyframe: first its contents, then the record itself through the
// platform free hook.
void RecordingFree(rendKeyframe* k)
{
    gFreed++;
    rendKeyframe_FreeContents(k);
    stdPlatform_pHS->free(k);
}

TEST_F(KeyframeFixture, HooksInitAndFreeing)
{
    // After Init, the name is "UNKNOWN".
    rendKeyframe_Init(&key);
    EXPECT_STREQ(key.name, "UNKNOWN");
    rendKeyframe fake{};
    gHookKey = &fake;
    rendKeyframe_SetLoadHook(RecordingLoad);
    // With a load hook set, Load returns whatever the hook gives, here a keyframe that was never
    // read from a file.
    EXPECT_EQ(rendKeyframe_Load("w.key"), &fake);
    EXPECT_EQ(gHookName, "w.key");
    // Setting a hook returns the one it replaces.
    EXPECT_EQ(rendKeyframe_SetLoadHook(nullptr), RecordingLoad);

    gFreed = 0;
    rendKeyframe_SetFreeHook(RecordingFree);
    genKeyframeSpec bad = genKeyframe_Wave(2, 9);
    genText_MemPut("bad.key", genKeyframe_Text(bad));
    // The file with 9 markers fails, and the partly built keyframe goes to the free hook exactly
    // once.
    EXPECT_EQ(rendKeyframe_Load("bad.key"), nullptr);
    EXPECT_EQ(gFreed, 1);
    rendKeyframe_SetFreeHook(nullptr);

    genText_MemPut("good.key", genKeyframe_Text(genKeyframe_Wave(3, 2)));
    rendKeyframe* k = rendKeyframe_Load("good.key");
    ASSERT_NE(k, nullptr);
    // FreeContents nulls the node list and zeroes its count, so the later Free does not release
    // them a second time.
    rendKeyframe_FreeContents(k);
    EXPECT_EQ(k->aNodes, nullptr);
    EXPECT_EQ(k->numNodes, 0);
    rendKeyframe_Free(k);
    rendKeyframe_Free(nullptr);
}

TEST_F(KeyframeFixture, PreviewHookReturnsNullOnFailure)
{
    // LoadPreview takes a bare name and finds the file under "3do\\key\\". A missing file and a
    // refused file both give null.
    EXPECT_EQ(rendKeyframe_LoadPreview("none.key"), nullptr);
    genText_MemPut("3do\\key\\bad.key", genKeyframe_Text(genKeyframe_Wave(2, 9)));
    EXPECT_EQ(rendKeyframe_LoadPreview("bad.key"), nullptr);
    genText_MemPut("3do\\key\\good.key", genKeyframe_Text(genKeyframe_Wave(2, 1)));
    rendKeyframe* k = rendKeyframe_LoadPreview("good.key");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->numMarkers, 1);
    rendKeyframe_Free(k);
}

} // namespace
