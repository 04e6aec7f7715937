// The puppet track mixer: the track-state table (start, takeover, fades, end
// behaviours, flag bits, one end callback per track, markers) and the node
// mix (weights, priorities, type masks, interpolation, extra angles).
#include <gtest/gtest.h>

#include <vector>

#include "Render/rendCore.h"
#include "Render/rendPuppet.h"
#include "rendThingTestUtil.h"

namespace {

// Records each callback with its owner, track and value. Ends report value 0, which CountEnds
// counts per track. Markers report their own values, which Values lists in call order.
struct CallbackLog {
    struct Call {
        void* owner;
        int track;
        int value;
    };
    std::vector<Call> calls;
    int CountEnds(int track) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.track == track && c.value == 0;
        return n;
    }
    std::vector<int> Values() const
    {
        std::vector<int> v;
        for (const auto& c : calls)
            v.push_back(c.value);
        return v;
    }
};
// A global because the callback is a plain function pointer. SetUp and each looping case clear it.
CallbackLog gLog;

void LogCallback(void* owner, int track, int value) { gLog.calls.push_back({owner, track, value}); }

// Fixture: a one-node model on a thing whose owner is ownerTag's address, so tests can check that
// callbacks carry that owner. The puppet is created after the model is set.
class PuppetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rendTest_StartHooks();
        gLog.calls.clear();
        rendThing_Init(&thing, &ownerTag);
        ASSERT_EQ(rendThing_SetModel(&thing, &model.model), 1);
        puppet = rendPuppet_New(&thing);
        ASSERT_NE(puppet, nullptr);
    }
    void TearDown() override { rendThing_FreeContents(&thing); }

    // Starts a track and, only on success, installs LogCallback. Returns -1 when no track is free.
    int Start(rendKeyframe* kf, int low = 1, int high = 1)
    {
        int t = rendPuppet_StartTrack(puppet, kf, low, high);
        if (t >= 0)
            rendPuppet_SetTrackCallback(puppet, t, LogCallback);
        return t;
    }
    rendPuppetTrack& Track(int i) { return puppet->aTracks[i]; }

    int ownerTag = 0;
    rendTestModel model{{-1}};
    // Used as a 10-frame keyframe at 10 frames a second: 0.2 s of Update advances to frame 2.
    rendTestKeyframe key{1, 10, 10.0f};
    rendThing thing;
    rendPuppet* puppet = nullptr;
};

TEST_F(PuppetTest, NewBindsToTheThing)
{
    EXPECT_EQ(thing.puppet, puppet);
    EXPECT_EQ(puppet->thing, &thing);
    EXPECT_EQ(puppet->paused, 0);
    for (const auto& t : puppet->aTracks)
        EXPECT_EQ(t.flags, 0u);
}

// Tracks fill in order 0 to 3, and a hostId already on track 0 does not block it. Each starts with
// flags 0x3, weight 0 and speed taken from the keyframe's fps. A fifth start fails, and starting
// never calls a callback.
TEST_F(PuppetTest, StartFillsFreeTracksThenRefuses)
{
    Track(0).hostId = 77;
    for (int i = 0; i < 4; i++) {
        key.kf.fps = 10.0f + (float)i;
        EXPECT_EQ(Start(&key.kf, i, 10 + i), i);
        EXPECT_EQ(Track(i).flags, 0x3u);
        EXPECT_EQ(Track(i).speed, 10.0f + (float)i);
        EXPECT_EQ(Track(i).weight, 0.0f);
        EXPECT_EQ(Track(i).lowPriority, i);
        EXPECT_EQ(Track(i).highPriority, 10 + i);
        EXPECT_EQ(Track(i).keyframe, &key.kf);
    }
    EXPECT_EQ(rendPuppet_StartTrack(puppet, &key.kf, 0, 0), -1);
    EXPECT_TRUE(gLog.calls.empty());
}

TEST_F(PuppetTest, TakeoverOfAFadingOutTrack)
{
    struct Case {
        uint32_t extra; // flags added to track 2 besides fading out
        int expected;
    };
    // A fading-out track 2 is taken over with no extra flag or with 0x10|0x20, but 0x40 or 0x100
    // block the takeover. A takeover calls the old callback once with value 0 and the thing's
    // owner, then restarts the track with flags 0x3 and no callback.
    const Case cases[] = {{0, 2}, {0x40, -1}, {0x100, -1}, {0x10 | 0x20, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        // Resetting between cases frees all four tracks so each case starts from empty.
        rendPuppet_Reset(puppet, &thing);
        gLog.calls.clear();
        for (int i = 0; i < 4; i++)
            Start(&key.kf);
        rendPuppet_FadeOutTrack(puppet, 2, 1.0f);
        rendPuppet_SetTrackFlags(puppet, 2, c.extra);
        int t = rendPuppet_StartTrack(puppet, &key.kf, 5, 6);
        EXPECT_EQ(t, c.expected);
        if (c.expected == 2) {
            ASSERT_EQ(gLog.calls.size(), 1u);
            EXPECT_EQ(gLog.calls[0].owner, &ownerTag);
            EXPECT_EQ(gLog.calls[0].track, 2);
            EXPECT_EQ(gLog.calls[0].value, 0);
            EXPECT_EQ(Track(2).flags, 0x3u);
            EXPECT_EQ(Track(2).callback, nullptr); // starting does not set it
        } else {
            EXPECT_TRUE(gLog.calls.empty());
        }
    }
}

// PlayTrack replaces the flags, so 0x10 is dropped, and sets weight 1. A non-zero track value sets
// 0x1000 and zero clears it. A fade time of 0.5 gives rate 2, while 0 or negative gives rate 1.
// Fade-in 0x4 and fade-out 0x8 replace each other.
TEST_F(PuppetTest, FlagSetters)
{
    int t = Start(&key.kf);
    rendPuppet_SetTrackFlags(puppet, t, 0x10);
    rendPuppet_PlayTrack(puppet, t);
    EXPECT_EQ(Track(t).flags, 0x3u);
    EXPECT_EQ(Track(t).weight, 1.0f);
    rendPuppet_SetTrackValue(puppet, t, 2.5f);
    EXPECT_EQ(Track(t).flags & 0x1000u, 0x1000u);
    EXPECT_EQ(Track(t).trackValue, 2.5f);
    rendPuppet_SetTrackValue(puppet, t, 0.0f);
    EXPECT_EQ(Track(t).flags & 0x1000u, 0u);
    rendPuppet_FadeInTrack(puppet, t, 0.5f);
    EXPECT_EQ(Track(t).flags, 0x7u);
    EXPECT_EQ(Track(t).fadeRate, 2.0f);
    rendPuppet_FadeOutTrack(puppet, t, 0.0f);
    EXPECT_EQ(Track(t).flags, 0xbu);
    EXPECT_EQ(Track(t).fadeRate, 1.0f);
    rendPuppet_FadeInTrack(puppet, t, -3.0f);
    EXPECT_EQ(Track(t).flags, 0x7u);
    EXPECT_EQ(Track(t).fadeRate, 1.0f);
    rendPuppet_SetTrackSpeed(puppet, t, 33.0f);
    rendPuppet_SetTrackPriorities(puppet, t, -4, 9);
    EXPECT_EQ(Track(t).speed, 33.0f);
    EXPECT_EQ(Track(t).lowPriority, -4);
    EXPECT_EQ(Track(t).highPriority, 9);
    // Indices outside the four tracks are ignored.
    EXPECT_EQ(rendPuppet_SetTrackFlags(puppet, 4, 1), 0);
    EXPECT_EQ(rendPuppet_StopTrack(puppet, -1), 0);
}

// Hold flag 0x10 keeps curFrame at 0 while the fade runs. Rate 2 over 0.25 s gives 0.5, and
// another 0.3 s would reach 1.1 but stops at 1 and clears 0x4. Fading out at rate 1 reaches 0
// after two 0.5 s updates and frees the track with exactly one end callback. Later updates and
// StopTrack do not call it again.
TEST_F(PuppetTest, FadesInAndOut)
{
    int t = Start(&key.kf);
    rendPuppet_SetTrackFlags(puppet, t, 0x10); // held: fades still run
    rendPuppet_FadeInTrack(puppet, t, 0.5f);
    EXPECT_EQ(rendPuppet_Update(puppet, 0.25f), 1);
    EXPECT_FLOAT_EQ(Track(t).weight, 0.5f);
    EXPECT_EQ(Track(t).curFrame, 0.0f);
    rendPuppet_Update(puppet, 0.3f);
    EXPECT_EQ(Track(t).weight, 1.0f);
    EXPECT_EQ(Track(t).flags & 0x4u, 0u);

    rendPuppet_FadeOutTrack(puppet, t, 0.0f); // within one second
    rendPuppet_Update(puppet, 0.5f);
    EXPECT_FLOAT_EQ(Track(t).weight, 0.5f);
    EXPECT_TRUE(gLog.calls.empty());
    rendPuppet_Update(puppet, 0.5f);
    EXPECT_EQ(Track(t).flags, 0u);
    EXPECT_EQ(Track(t).keyframe, nullptr);
    EXPECT_EQ(gLog.CountEnds(t), 1);
    rendPuppet_Update(puppet, 0.5f);
    rendPuppet_StopTrack(puppet, t);
    EXPECT_EQ(gLog.CountEnds(t), 1);
}

// With 0x100, reaching weight 0 keeps the track: the fade-out bit goes, hold 0x10 is added (0x113
// = 0x100|0x10|0x3), and no end is reported.
TEST_F(PuppetTest, FadeOutThatHolds)
{
    int t = Start(&key.kf);
    rendPuppet_PlayTrack(puppet, t);
    rendPuppet_SetTrackFlags(puppet, t, 0x100);
    rendPuppet_FadeOutTrack(puppet, t, 0.5f);
    rendPuppet_Update(puppet, 0.6f);
    EXPECT_EQ(Track(t).flags, 0x113u);
    EXPECT_EQ(Track(t).weight, 0.0f);
    EXPECT_TRUE(gLog.calls.empty());
}

// Advancing 15 frames runs past the end of the 10-frame keyframe. 0x20 frees the track in that
// same advance. 0x40 holds at frame 10 and adds 0x10. 0x80 also holds, adds fade-out 0x8 at rate
// 4. With no flag the frame loops: 15 becomes 5.
TEST_F(PuppetTest, EndOfKeyframeBehaviours)
{
    struct Case {
        uint32_t flags;
        float expectFrame;
        uint32_t expectFlags;
        int ends;
    };
    const Case cases[] = {
        {0x20, 10.0f, 0x0, 1},           // stop: ended in the same update
        {0x40, 10.0f, 0x53, 0},          // hold the last frame
        {0x80, 10.0f, 0x9b, 0},          // hold and fade out
        {0x0, 5.0f, 0x3, 0},             // loop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        rendPuppet_Reset(puppet, &thing);
        gLog.calls.clear();
        int t = Start(&key.kf);
        rendPuppet_SetTrackFlags(puppet, t, c.flags);
        rendPuppet_AdvanceTrack(puppet, t, 15.0f); // past the end of a 10-frame keyframe
        EXPECT_EQ(Track(t).flags, c.expectFlags);
        EXPECT_EQ(gLog.CountEnds(t), c.ends);
        if (!c.ends) {
            EXPECT_FLOAT_EQ(Track(t).curFrame, c.expectFrame);
        }
        if (c.flags == 0x80) {
            EXPECT_EQ(Track(t).fadeRate, 4.0f);
        }
    }
}

// Track b has 0x200, so it neither advances nor fades, despite the fade-in. Track a advances 0.2 s
// × 10 fps to frame 2. A paused puppet returns 0 and leaves frames as they were.
TEST_F(PuppetTest, UpdateSkipsPausedAndUnupdatedTracks)
{
    int a = Start(&key.kf);
    int b = Start(&key.kf);
    rendPuppet_SetTrackFlags(puppet, b, 0x200);
    rendPuppet_FadeInTrack(puppet, b, 1.0f);
    EXPECT_EQ(rendPuppet_Update(puppet, 0.2f), 2);
    EXPECT_FLOAT_EQ(Track(a).curFrame, 2.0f);
    EXPECT_EQ(Track(b).curFrame, 0.0f);
    EXPECT_EQ(Track(b).weight, 0.0f);
    rendPuppet_SetPaused(puppet, 1);
    EXPECT_EQ(rendPuppet_Update(puppet, 0.2f), 0);
    EXPECT_FLOAT_EQ(Track(a).curFrame, 2.0f);
}

// Markers sit at frames 2, 5 and 9 with values 102, 105 and 109.
TEST_F(PuppetTest, MarkersOnAdvance)
{
    key.Marker(2.0f, 102);
    key.Marker(5.0f, 105);
    key.Marker(9.0f, 109);
    struct Case {
        float from;
        float by;
        float expectFrame;
        std::vector<int> expectValues;
    };
    const std::vector<Case> cases = {
        {0.0f, 3.0f, 3.0f, {102}},              // from 0: every marker up to the frame
        {2.0f, 4.0f, 6.0f, {105}},              // after the previous frame only
        {8.0f, 5.0f, 3.0f, {102, 109}},         // one wrap: after 8, and at or before 3
        {1.0f, 25.0f, 6.0f, {102, 105, 109}},   // more than one wrap: each once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        rendPuppet_Reset(puppet, &thing);
        gLog.calls.clear();
        int t = Start(&key.kf);
        // The expected frames show the advance starts from prevFrame: 2 + 4 = 6, 8 + 5 = 13 wraps
        // to 3, and 1 + 25 = 26 wraps to 6. prevFrame then follows curFrame. Wrapped markers are
        // listed in keyframe order (102 before 109), and each fires at most once per advance.
        Track(t).prevFrame = c.from;
        rendPuppet_AdvanceTrack(puppet, t, c.by);
        EXPECT_FLOAT_EQ(Track(t).curFrame, c.expectFrame);
        EXPECT_FLOAT_EQ(Track(t).prevFrame, c.expectFrame);
        EXPECT_EQ(gLog.Values(), c.expectValues);
    }
}

// Rewinding zeroes both frames and the entry positions but keeps the flags. Resetting to another
// thing rebinds and unpauses the puppet, and ends both started tracks with one callback each,
// clearing their callbacks and keyframes.
TEST_F(PuppetTest, ResetAndRewind)
{
    int t = Start(&key.kf);
    rendPuppet_AdvanceTrack(puppet, t, 4.0f);
    Track(t).aEntryPos[0] = 3;
    rendPuppet_RewindTrack(puppet, t);
    EXPECT_EQ(Track(t).curFrame, 0.0f);
    EXPECT_EQ(Track(t).prevFrame, 0.0f);
    EXPECT_EQ(Track(t).aEntryPos[0], 0);
    EXPECT_EQ(Track(t).flags, 0x3u);
    Start(&key.kf);
    rendPuppet_SetPaused(puppet, 1);
    rendThing other;
    rendThing_Init(&other, nullptr);
    EXPECT_EQ(rendPuppet_Reset(puppet, &other), 1);
    EXPECT_EQ(puppet->thing, &other);
    EXPECT_EQ(puppet->paused, 0);
    EXPECT_EQ(gLog.calls.size(), 2u);
    for (const auto& tr : puppet->aTracks) {
        EXPECT_EQ(tr.flags, 0u);
        EXPECT_EQ(tr.callback, nullptr);
        EXPECT_EQ(tr.keyframe, nullptr);
    }
}

TEST(PuppetLimits, ModelAbove64NodesIsRefused)
{
    rendTest_StartHooks();
    // Every node but the root is parented to node 0. rendPuppet_New accepts 64 nodes and returns
    // null for 65.
    for (int nodes : {64, 65}) {
        std::vector<int> parents(nodes, 0);
        parents[0] = -1;
        rendTestModel model(parents);
        rendThing thing;
        rendThing_Init(&thing, nullptr);
        ASSERT_EQ(rendThing_SetModel(&thing, &model.model), 1);
        rendPuppet* puppet = rendPuppet_New(&thing);
        EXPECT_EQ(puppet != nullptr, nodes <= 64) << nodes;
        if (puppet) {
            EXPECT_EQ(rendPuppet_Reset(puppet, &thing), 1);
        }
        rendThing_FreeContents(&thing);
    }
}

// ---- Mixing ----------------------------------------------------------------

class PuppetMixTest : public PuppetTest {
protected:
    rendMatrix34 Pose(rendVector3 pos, rendVector3 angles)
    {
        rendMatrix34 m;
        rendMatrix_BuildRotateTranslate(&m, &angles, &pos);
        return m;
    }
    // Clears thing.frame before building; FrozenThingKeepsItsMatrices shows that a build stamps it
    // with rendCore_frameNumber. Returns node 0's matrix.
    const rendMatrix34& Built()
    {
        thing.frame = 0;
        rendPuppet_BuildNodeMatrices(&thing, &rendMatrix_identity34);
        return thing.aNodeMatrices[0];
    }
    // PlayTrack sets weight 1, so the chosen weight is written over it afterwards.
    void Play(int t, float weight)
    {
        rendPuppet_PlayTrack(puppet, t);
        Track(t).weight = weight;
    }
    rendTestKeyframe a{1, 10, 10.0f};
    rendTestKeyframe b{1, 10, 10.0f};
    rendTestKeyframe c{1, 10, 10.0f};
};

// The node rests at (1,0,0), (0,10,0). Poses mix as offsets from that rest pose. For example, for
// "quarter best": a adds 0.25×(2,0,0) and b fills the remaining 0.75 with 0.75×(0,4,0), giving
// (1.5,3,0). Angles come to 10 + 0.25×40 − 0.75×20 = 5. The track order does not change the
// result.
TEST_F(PuppetMixTest, WeightedAndPrioritisedTracks)
{
    model.nodes[0].position = {1, 0, 0};
    model.nodes[0].angles = {0, 10, 0};
    a.Pose(0, {3, 0, 0}, {0, 50, 0}); // offset (2,0,0), (0,40,0)
    b.Pose(0, {1, 4, 0}, {0, -10, 0}); // offset (0,4,0), (0,-20,0)
    c.Pose(0, {1, 0, 8}, {20, 10, 0}); // offset (0,0,8), (20,0,0)
    struct Track {
        rendKeyframe* kf;
        int priority;
        float weight;
    };
    struct Case {
        const char* name;
        std::vector<Track> tracks;
        rendVector3 pos;
        rendVector3 angles;
    };
    const std::vector<Case> cases = {
        {"half weight alone", {{&a.kf, 1, 0.5f}}, {2, 0, 0}, {0, 30, 0}},
        {"equal priorities average", {{&a.kf, 1, 1}, {&b.kf, 1, 1}}, {2, 2, 0}, {0, 20, 0}},
        {"lower third ignored", {{&a.kf, 2, 1}, {&b.kf, 2, 1}, {&c.kf, 1, 1}}, {2, 2, 0}, {0, 20, 0}},
        {"quarter best, full second", {{&a.kf, 3, 0.25f}, {&b.kf, 1, 1}}, {1.5f, 3, 0}, {0, 5, 0}},
        {"second added after best", {{&b.kf, 1, 1}, {&a.kf, 3, 0.25f}}, {1.5f, 3, 0}, {0, 5, 0}},
        {"negative priority never", {{&a.kf, -1, 1}}, {1, 0, 0}, {0, 10, 0}},
        {"full best hides lower", {{&a.kf, 5, 1}, {&c.kf, 4, 1}}, {3, 0, 0}, {0, 50, 0}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        rendPuppet_Reset(puppet, &thing);
        for (const Track& tr : cs.tracks) {
            int t = rendPuppet_StartTrack(puppet, tr.kf, tr.priority, tr.priority);
            ASSERT_GE(t, 0);
            Play(t, tr.weight);
        }
        rendTest_ExpectMatrixNear(Built(), Pose(cs.pos, cs.angles));
    }
}

// A keyframe whose mask shares bits with the node's mask plays at its high priority, otherwise at
// its low one. At first a plays at 1 and beats b at 0. With node mask 5, a plays at 9, beating b
// at 6 but losing to b at 10.
TEST_F(PuppetMixTest, TypeMaskPicksHighPriority)
{
    a.Pose(0, {2, 0, 0}, {});
    b.Pose(0, {0, 2, 0}, {});
    a.kf.typeMask = 0x4; // shares nothing with the node's mask 1: low priority 1
    b.kf.typeMask = 0x1; // shares bit 0: high priority 0
    int ta = rendPuppet_StartTrack(puppet, &a.kf, 1, 9);
    int tb = rendPuppet_StartTrack(puppet, &b.kf, 5, 0);
    Play(ta, 1);
    Play(tb, 1);
    rendTest_ExpectMatrixNear(Built(), Pose({2, 0, 0}, {}));
    model.nodes[0].typeMask = 0x5; // now a plays at 9
    rendPuppet_SetTrackPriorities(puppet, tb, 5, 6);
    rendTest_ExpectMatrixNear(Built(), Pose({2, 0, 0}, {}));
    rendPuppet_SetTrackPriorities(puppet, tb, 5, 10);
    rendTest_ExpectMatrixNear(Built(), Pose({0, 2, 0}, {}));
}

// The expected poses match each entry's last vector times the frames since that entry: 2.5×(1,0,0)
// at frame 2.5, and 350 + 2×5 = 360, shown as 0, at frame 6. Moving back to frame 2 leaves
// aEntryPos at entry 1.
TEST_F(PuppetMixTest, EntriesInterpolateAndWrapAngles)
{
    a.Entries(0, {rendTestKeyframe::MakeEntry(0, {0, 0, 0}, {0, 0, 0}, 0x1, {1, 0, 0}),
                  rendTestKeyframe::MakeEntry(4, {0, 0, 1}, {0, 350, 0}, 0x2, {}, {0, 5, 0})});
    int t = rendPuppet_StartTrack(puppet, &a.kf, 1, 1);
    Play(t, 1);
    rendPuppet_AdvanceTrack(puppet, t, 2.5f);
    rendTest_ExpectMatrixNear(Built(), Pose({2.5f, 0, 0}, {}));
    rendPuppet_AdvanceTrack(puppet, t, 3.5f); // frame 6: 350 + 10 = 360 -> 0
    rendTest_ExpectMatrixNear(Built(), Pose({0, 0, 1}, {0, 0, 0}));
    EXPECT_EQ(Track(t).aEntryPos[0], 1);
    rendPuppet_AdvanceTrack(puppet, t, -4.0f); // the entry never moves backward
    Built();
    EXPECT_EQ(Track(t).aEntryPos[0], 1);
}

// While paused, the node gets its base matrix with no extra angles. Unpaused with no playing
// track, it gets the rest pose post-rotated by the extra angles.
TEST_F(PuppetMixTest, RestPoseWhenPausedOrUnreached)
{
    model.nodes[0].position = {0, 1, 0};
    model.nodes[0].angles = {0, 0, 30};
    rendThing_SetModel(&thing, &model.model);
    a.Pose(0, {5, 5, 5}, {});
    int t = rendPuppet_StartTrack(puppet, &a.kf, 1, 1);
    Play(t, 1);
    thing.aNodeExtraAngles[0] = {0, 90, 0};
    rendPuppet_SetPaused(puppet, 1);
    rendTest_ExpectMatrixNear(Built(), model.nodes[0].baseMatrix); // extra angles not applied either
    rendPuppet_SetPaused(puppet, 0);
    rendPuppet_StopTrack(puppet, t);
    rendMatrix34 expected = Pose({0, 1, 0}, {0, 0, 30});
    rendVector3 extra = {0, 90, 0};
    rendMatrix_PostRotate(&expected, &extra);
    rendTest_ExpectMatrixNear(Built(), expected);
}

// A build stamps frame 7. Once the thing is frozen, a build at frame 8 keeps frame 7 and the old
// matrix, even though the track was stopped.
TEST_F(PuppetMixTest, FrozenThingKeepsItsMatrices)
{
    a.Pose(0, {5, 0, 0}, {});
    int t = rendPuppet_StartTrack(puppet, &a.kf, 1, 1);
    Play(t, 1);
    rendCore_frameNumber = 7;
    rendPuppet_BuildNodeMatrices(&thing, &rendMatrix_identity34);
    EXPECT_EQ(thing.frame, 7);
    thing.frozen = 1;
    rendPuppet_StopTrack(puppet, t);
    rendCore_frameNumber = 8;
    rendPuppet_BuildNodeMatrices(&thing, &rendMatrix_identity34);
    EXPECT_EQ(thing.frame, 7);
    rendTest_ExpectMatrixNear(thing.aNodeMatrices[0], Pose({5, 0, 0}, {}));
}

} // namespace
