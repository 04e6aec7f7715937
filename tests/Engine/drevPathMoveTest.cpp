// Path movement: a frame-by-frame move over two legs traced tick by tick,
// arrival at once, ignored frame indices, rotation timing and small turns,
// pause and resume, and the path parameters with their checked sizes.
#include "collideTestUtil.h"

#include "Engine/drevPathMove.h"
#include "General/stdTextFile.h"

#include <cmath>
#include <string>

namespace {

struct PathMoveTest : CollideFixture {
    drevPathFrame aFrames[3] = {
        {V3(1, 1, 1), V3(0, 0, 0)}, {V3(1.5f, 1, 1), V3(0, 0, 0)}, {V3(1.5f, 1.5f, 1), V3(0, 90, 0)}};

    // A door that passes through everything, standing at frame 0.
    drevThingRec* Door()
    {
        drevThingRec* door = Spawn(DREVTHING_COG, DREVTHING_MOVE_PATH, V3(1, 1, 1), 0);
        door->collideType = 0;
        door->flags |= DREVTHING_HAS_SCRIPTS;
        door->path.aFrames = aFrames;
        door->path.capacity = door->path.numFrames = 3;
        return door;
    }
    void TearDown() override
    {
        if (world) {
            for (int i = 0; i < world->numThings; i++)
                if (world->aThings[i].path.aFrames == aFrames)
                    world->aThings[i].path.aFrames = nullptr;
        }
        CollideFixture::TearDown();
    }
};

void ExpectOrient(const rendMatrix34& o, const rendVector3& angles)
{
    rendMatrix34 want;
    rendMatrix_BuildRotate(&want, &angles);
    const float* a = &o.right.x;
    const float* b = &want.right.x;
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(a[i], b[i], 1e-3f) << "element " << i;
}

TEST_F(PathMoveTest, MoveToFrameTravelsLegByLegAndTurnsOnTheWay)
{
    Open(genLevel_BoxRoom());
    drevThingRec* door = Door();
    ASSERT_EQ(drevPathMove_MoveToFrame(door, 2, 1.0f), 1);
    EXPECT_EQ(SoundModes(), (std::vector<int>{3, 5}));
    std::string trace;
    int arrivedAt = -1;
    for (int tick = 1; tick <= 20; tick++) {
        drevPathMove_Tick(door, 0.1f);
        if (tick == 5 || tick == 10)
            trace += "t" + std::to_string(tick) + " frame " + std::to_string(door->path.curFrame) + " at " +
                     std::to_string((int)std::lround(door->position.x * 10)) + "," +
                     std::to_string((int)std::lround(door->position.y * 10)) + "; ";
        if (arrivedAt < 0 && CountEvents(door, 11))
            arrivedAt = tick;
    }
    // The first leg does not turn; the second turns to 90 over a second while
    // its straight half takes 0.5 s.
    EXPECT_EQ(trace, "t5 frame 1 at 15,10; t10 frame 1 at 15,15; ");
    EXPECT_GE(arrivedAt, 15);
    EXPECT_LE(arrivedAt, 16);
    EXPECT_EQ(CountEvents(door, 11), 1);
    EXPECT_EQ(door->path.curFrame, 2);
    EXPECT_EQ(door->path.pathFlags, 0u);
    ExpectOrient(door->orient, V3(0, 90, 0));
    EXPECT_EQ(SoundModes().back(), 4);
}

TEST_F(PathMoveTest, ArrivalAtOnceAndIgnoredFrameIndices)
{
    Open(genLevel_BoxRoom());
    drevThingRec* door = Door();
    door->path.curFrame = 0;
    EXPECT_EQ(drevPathMove_MoveToFrame(door, 3, 1.0f), 0);
    EXPECT_EQ(drevPathMove_MoveToFrame(door, -1, 1.0f), 0);
    EXPECT_EQ(drevPathMove_SkipToFrame(door, 3, 1.0f), 0);
    EXPECT_EQ(door->path.pathFlags, 0u);
    EXPECT_EQ(CountEvents(door, 11), 0);
    // Already there: arrives in the call.
    EXPECT_EQ(drevPathMove_MoveToFrame(door, 0, 1.0f), 1);
    EXPECT_EQ(CountEvents(door, 11), 1);
    EXPECT_EQ(door->path.pathFlags, 0u);
    // Skipping goes straight without turning.
    EXPECT_EQ(drevPathMove_SkipToFrame(door, 2, 1.0f), 1);
    for (int i = 0; i < 10; i++)
        drevPathMove_Tick(door, 0.1f);
    EXPECT_NEAR(door->position.x, 1.5f, 1e-4f);
    EXPECT_NEAR(door->position.y, 1.5f, 1e-4f);
    ExpectOrient(door->orient, V3(0, 0, 0));
    EXPECT_EQ(door->path.curFrame, 2);
}

TEST_F(PathMoveTest, RotationTimingSmallTurnsPauseAndResume)
{
    Open(genLevel_BoxRoom());
    drevThingRec* door = Door();
    rendVector3 speeds = V3(0, 90, 45);
    drevPathMove_Rotate(door, &speeds);
    EXPECT_FLOAT_EQ(door->path.rotRate, 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(door->path.rotAngles.y, 720.0f);
    EXPECT_FLOAT_EQ(door->path.rotAngles.z, 360.0f);
    for (int i = 0; i < 10; i++)
        drevPathMove_Tick(door, 0.1f);
    ExpectOrient(door->orient, V3(0, 90, 45));

    // Paused, the turn holds; resumed, it goes on from there.
    EXPECT_EQ(drevPathMove_Pause(door), 1);
    for (int i = 0; i < 10; i++)
        drevPathMove_Tick(door, 0.1f);
    ExpectOrient(door->orient, V3(0, 90, 45));
    EXPECT_EQ(drevPathMove_Resume(door), 1);
    EXPECT_EQ(drevPathMove_Resume(door), 0);
    for (int i = 0; i < 10; i++)
        drevPathMove_Tick(door, 0.1f);
    ExpectOrient(door->orient, V3(0, 180, 90));
    for (int i = 0; i < 61; i++)
        drevPathMove_Tick(door, 0.1f);
    EXPECT_EQ(door->path.pathFlags & DREVPATH_ROTATING, 0u);
    ExpectOrient(door->orient, V3(0, 0, 0));
    EXPECT_EQ(drevPathMove_Pause(door), 0) << "nothing to pause";

    // A turn below 2.5 degrees on every axis is not made.
    // (The spin mark of a finished turn stays: nothing reads it.)
    rendVector3 small = V3(2, -2, 1);
    drevPathMove_RotateToFrame(door, &small, 1.0f);
    EXPECT_EQ(door->path.pathFlags, (uint32_t)DREVPATH_SPINNING);
    rendVector3 big = V3(0, 30, 0);
    drevPathMove_RotateToFrame(door, &big, 1.0f);
    EXPECT_EQ(door->path.pathFlags, (uint32_t)(DREVPATH_ROTATING | DREVPATH_SPINNING));
}

TEST_F(PathMoveTest, PivotTurnSwingsAroundThePivot)
{
    Open(genLevel_BoxRoom());
    drevThingRec* door = Door();
    rendVector3 pivot = V3(1, 0.5f, 1), angles = V3(0, 90, 0);
    drevPathMove_RotatePivot(door, &pivot, &angles, 1.0f);
    for (int i = 0; i < 10; i++)
        drevPathMove_Tick(door, 0.1f);
    // Half a unit north of the pivot turned a quarter to the left: west of it.
    EXPECT_NEAR(door->position.x, 0.5f, 1e-3f);
    EXPECT_NEAR(door->position.y, 0.5f, 1e-3f);
    ExpectOrient(door->orient, V3(0, 90, 0));
    EXPECT_EQ(CountEvents(door, 11), 1);
}

void* FailingAlloc(size_t) { return nullptr; }

TEST_F(PathMoveTest, ParametersAndCheckedFrameSizes)
{
    Open(genLevel_BoxRoom());
    drevThingRec* t = Spawn(DREVTHING_COG, DREVTHING_MOVE_PATH, V3(1, 1, 1), 0);
    auto parse = [&](const char* key, const char* value, int id) {
        std::string v = value;
        stdTextFileArg arg{(char*)key, v.data()};
        return drevPathMove_ParseParam(&arg, t, id);
    };
    EXPECT_EQ(parse("numframes", "0", 35), 0);
    EXPECT_EQ(parse("numframes", "4097", 35), 0) << "beyond the frames one thing may have";
    EXPECT_EQ(parse("numframes", "99999999999", 35), 0);
    EXPECT_EQ(t->path.aFrames, nullptr);
    // A failed allocation fails the parameter and leaves no frames.
    auto savedAlloc = stdPlatform_pHS->alloc;
    stdPlatform_pHS->alloc = FailingAlloc;
    EXPECT_EQ(parse("numframes", "2", 35), 0);
    stdPlatform_pHS->alloc = savedAlloc;
    EXPECT_EQ(t->path.aFrames, nullptr);
    EXPECT_EQ(t->path.capacity, 0u);

    EXPECT_EQ(parse("numframes", "2", 35), 1);
    EXPECT_EQ(parse("numframes", "2", 35), 0) << "already allocated";
    EXPECT_EQ(parse("frame", "(1/2/3:0/90/0)", 34), 1);
    EXPECT_EQ(parse("frame", "(1/2/3:0/90)", 34), 0);
    EXPECT_EQ(parse("frame", "(4/5/6:0/0/0)", 34), 1);
    EXPECT_EQ(parse("frame", "(7/8/9:0/0/0)", 34), 1) << "beyond the capacity: accepted, ignored";
    EXPECT_EQ(t->path.numFrames, 2u);
    EXPECT_FLOAT_EQ(t->path.aFrames[1].pos.z, 6.0f);

    // Copies for a thing made at another, moved by the offset turned by each frame.
    drevThingRec* copy = Spawn(DREVTHING_COG, DREVTHING_MOVE_PATH, V3(1, 1, 1), 0);
    rendVector3 offset = V3(1, 0, 0), turned;
    rendVector_Rotate3(&turned, &offset, &t->path.aFrames[0].angles);
    drevPathMove_CopyFramesOffset(copy, t, &offset);
    ASSERT_NE(copy->path.aFrames, nullptr);
    EXPECT_NEAR(copy->path.aFrames[0].pos.x, 1.0f + turned.x, 1e-5f);
    EXPECT_NEAR(copy->path.aFrames[0].pos.y, 2.0f + turned.y, 1e-5f);
    EXPECT_FLOAT_EQ(copy->path.aFrames[1].pos.x, 5.0f);

    drevThingRec* other = Spawn(DREVTHING_COG, DREVTHING_MOVE_PATH, V3(1, 1, 1), 0);
    stdPlatform_pHS->alloc = FailingAlloc;
    drevPathMove_CopyFramesOffset(other, t, &offset);
    stdPlatform_pHS->alloc = savedAlloc;
    EXPECT_EQ(other->path.aFrames, nullptr);
    t->path.numFrames = 3; // more filled than allocated: refused
    drevPathMove_CopyFramesOffset(other, t, &offset);
    EXPECT_EQ(other->path.aFrames, nullptr);
    EXPECT_EQ(other->path.capacity, 0u);
    t->path.numFrames = 2;
}

} // namespace
