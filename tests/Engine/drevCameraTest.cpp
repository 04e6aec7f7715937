// Cameras (zoom and shake timing, priority, cycling, the slot table) and the
// sky's texture mapping, with the clock's frame time set by the test.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/drevCamera.h"
#include "Engine/drevMain.h"
#include "Engine/drevSky.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendFace.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"
#include "genScene.h"

namespace {

// A draw-list face of one vertex for the sky's set-ups.
struct OneVertexFace {
    rendVector3 vertex{};
    rendVector2 tex{};
    rendDrawFace face{};
    OneVertexFace()
    {
        face.aVertices = &vertex;
        face.aTexVertices = &tex;
    }
};

struct EngineCameraTest : EngineFixture {
    genSceneTarget target;
    void SetUp() override
    {
        EngineFixture::SetUp();
        rendCore_Startup(&hooks);
        ASSERT_EQ(drevCamera_Startup(), 1);
        ASSERT_TRUE(genScene_NewTarget(&target, 320, 200, 16));
        ASSERT_EQ(drevCamera_Open(target.canvas, 1.0f), 1);
        drevCamera_povShake = {};
    }
    void TearDown() override
    {
        drevCamera_Close();
        drevCamera_Shutdown();
        genScene_FreeTarget(&target);
        drevClock.frameSecs = 0.0f;
        rendCore_Shutdown();
        EngineFixture::TearDown();
    }
    drevCameraRec* Slot(int i) { return drevCamera_GetSlot(i); }
};

TEST_F(EngineCameraTest, ZoomAtOnceOrStepwiseTowardTheTargetFieldOfView)
{
    drevCameraRec* eye = Slot(DREVCAMERA_SLOT_EYE);
    drevCamera_SetZoom(eye, 2.0f, 0.0f);
    EXPECT_NEAR(eye->camera3D.fov, 53.13f, 0.05f);
    EXPECT_FLOAT_EQ(eye->zoomScale, 0.5f);
    EXPECT_FALSE(eye->bZoomActive);

    // A factor whose field of view is already current changes nothing.
    eye->zoomScale = 0.25f;
    drevCamera_SetZoom(eye, 2.0f, 10.0f);
    EXPECT_FLOAT_EQ(eye->zoomScale, 0.25f);
    EXPECT_FALSE(eye->bZoomActive);

    // The library's arc tangent is an approximation: close to 90, not 90.
    drevCamera_SetZoom(eye, 1.0f, 0.0f);
    EXPECT_NEAR(eye->camera3D.fov, 90.0f, 0.25f);
    drevCamera_SetZoom(eye, 2.0f, 10.0f);
    ASSERT_TRUE(eye->bZoomActive);
    drevClock.frameSecs = 1.0f;
    float previous = eye->camera3D.fov;
    int steps = 0;
    while (eye->bZoomActive && steps < 10) {
        drevCamera_StepZoom(eye);
        EXPECT_LE(previous - eye->camera3D.fov, 10.0f + 1e-3f);
        previous = eye->camera3D.fov;
        steps++;
    }
    EXPECT_EQ(steps, 4); // 80, 70, 60, then stops at the target
    EXPECT_NEAR(eye->camera3D.fov, 53.13f, 0.05f);

    // No canvas: no zoom.
    drevCameraRec loose = {};
    drevCamera_Init(&loose, 0, DREVCAMERA_EYE, 90.0f, 1.0f, nullptr, nullptr, nullptr);
    drevCamera_SetZoom(&loose, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(loose.zoomFactor, 1.0f);
    drevCamera_FreeContents(&loose);
}

// A script's zoom factor just above 0 has an infinite inverse: the mip scale
// taken from it is held at the int range instead of converting out of it.
TEST_F(EngineCameraTest, AZoomWhoseScaleIsBeyondAnyRangeHoldsTheMipScale)
{
    ASSERT_NE(Load(genLevel_Demo()), nullptr);
    drevMain_pCurrentWorld->viewThing = &drevMain_pCurrentWorld->aThings[0];
    drevCamera_ResetForLevel();
    drevCameraRec* eye = Slot(DREVCAMERA_SLOT_EYE);
    ASSERT_EQ(drevCamera_pCurrent, eye);
    drevCamera_SetZoom(eye, 1e-40f, 0.0f);
    ASSERT_EQ(eye->zoomScale, INFINITY);
    drevCamera_Update(eye);
    EXPECT_EQ(rendCamera_GetMipScale(), (float)INT32_MAX);
    drevCamera_SetZoom(eye, 1.0f, 0.0f);
    drevCamera_Update(eye);
    EXPECT_EQ(rendCamera_GetMipScale(), 1.0f);
}

TEST_F(EngineCameraTest, ShakeDecaysInEveryUpdateWithoutCrossingZero)
{
    const rendVector3 pos = {0.0f, -0.1f, 0.0f}, angles = {10.0f, 0.0f, -4.0f};
    drevCamera_SetPovShake(&pos, &angles, 0.1f, 20.0f);
    drevClock.frameSecs = 0.25f;
    drevCamera_Update(Slot(DREVCAMERA_SLOT_FREE));
    EXPECT_FLOAT_EQ(drevCamera_povShake.angleOffset.x, 5.0f);
    EXPECT_FLOAT_EQ(drevCamera_povShake.angleOffset.z, 0.0f);
    EXPECT_FLOAT_EQ(drevCamera_povShake.posOffset.y, -0.075f);
    drevCamera_Update(Slot(DREVCAMERA_SLOT_FREE));
    EXPECT_FLOAT_EQ(drevCamera_povShake.angleOffset.x, 0.0f);
    drevCamera_Update(Slot(DREVCAMERA_SLOT_FREE));
    EXPECT_FLOAT_EQ(drevCamera_povShake.angleOffset.x, 0.0f);
}

TEST_F(EngineCameraTest, PriorityCyclingAndTheSlotTable)
{
    drevCameraRec* eye = Slot(DREVCAMERA_SLOT_EYE);
    drevCameraRec* chase = Slot(DREVCAMERA_SLOT_CHASE);
    ASSERT_EQ(drevCamera_SetCurrent(eye), 1);
    EXPECT_EQ(drevCamera_stateWord, 1);
    drevCamera_CycleCamera();
    EXPECT_EQ(drevCamera_pCurrent, chase);
    drevCamera_CycleCamera();
    EXPECT_EQ(drevCamera_pCurrent, eye);

    chase->priority = 1;
    ASSERT_EQ(drevCamera_SetCurrent(chase), 1);
    EXPECT_EQ(drevCamera_SetCurrent(eye), 0);
    EXPECT_EQ(drevCamera_pCurrent, chase);
    EXPECT_EQ(drevCamera_RequestCurrent(eye), 0);
    // Refused, yet the cycle position has moved on.
    drevCamera_CycleCamera();
    EXPECT_EQ(drevCamera_cyclePos, 1);
    chase->priority = 0;

    EXPECT_FLOAT_EQ(chase->offset.y, -0.2f);
    const int types[DREVCAMERA_NUM_SLOTS] = {1, 4, 8, 0, 32, 64, 128};
    for (int i = 0; i < DREVCAMERA_NUM_SLOTS; i++) {
        if (i == DREVCAMERA_EMPTY_SLOT)
            continue;
        ASSERT_NE(Slot(i), nullptr) << i;
        EXPECT_EQ(Slot(i)->type, types[i]);
        EXPECT_FLOAT_EQ(Slot(i)->camera3D.attenuation, 0.4f);
    }
    // The empty slot and numbers outside the table are refused.
    for (int i : {(int)DREVCAMERA_EMPTY_SLOT, -1, 7, 1000})
        EXPECT_EQ(Slot(i), nullptr) << i;
    EXPECT_EQ(drevCamera_Open(target.canvas, 1.0f), 0);
}

TEST_F(EngineCameraTest, HorizonSkyTurnsWithTheCameraByItsPixelsPerRevolution)
{
    drevSky_Open(768.0f, 200.0f, 15.0f);
    drevCameraRec* cam = Slot(DREVCAMERA_SLOT_FREE);
    drevCamera_SetCurrent(cam);
    rendCamera_SetCurrent(&cam->camera3D);
    OneVertexFace one;
    rendVector3* aVerts = &one.vertex;
    rendVector2* aTex = &one.tex;
    rendDrawFace& df = one.face;
    rendFace face = {};
    face.texOffset = {3.0f, 4.0f};
    auto uAt = [&](float yaw, float pitch) {
        cam->angles = {pitch, yaw, 0.0f};
        drevSky_UpdateFrame();
        aVerts[0] = {cam->camera3D.canvas ? 160.0f : 0.0f, 100.0f, 1.0f};
        drevSky_SetupHorizonFace(&df, &face, 1);
        return aTex[0];
    };
    const rendVector2 a = uAt(10.0f, 0.0f), b = uAt(370.0f, 0.0f), c = uAt(10.0f, 30.0f);
    EXPECT_NEAR(a.x - b.x, 768.0f, 1e-3f);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_NEAR(a.y - c.y, 30.0f * 768.0f / 360.0f, 1e-3f);
    EXPECT_FLOAT_EQ(aVerts[0].z, cam->camera3D.frustum->farDist);
    EXPECT_EQ(df.lightingMode, 0);
}

TEST_F(EngineCameraTest, CeilingSkyLiesOnItsPlaneOrFarAwayWhenOutOfReach)
{
    drevSky_Open(768.0f, 200.0f, 15.0f);
    drevCameraRec* cam = Slot(DREVCAMERA_SLOT_FREE);
    drevCamera_SetCurrent(cam);
    auto place = [&](rendVector3 eye) {
        rendMatrix34 m = rendMatrix_identity34;
        m.pos = eye;
        rendCamera_SetEyeMatrix(&m);
    };
    OneVertexFace one;
    rendVector3* aVerts = &one.vertex;
    rendVector2* aTex = &one.tex;
    rendDrawFace& df = one.face;
    rendFace face = {};
    // Looking ahead and up at 45 degrees from the origin (camera space: x
    // right, y ahead, z up): the plane z = 15 is met at (0, 15, 15).
    place({0.0f, 0.0f, 0.0f});
    const rendVector3 up45 = {0.0f, 1.0f, 1.0f};
    drevSky_SetupCeilingFace(&df, &face, &up45, 1);
    EXPECT_NEAR(aTex[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(aTex[0].y, 15.0f * 16.0f, 1e-2f);
    EXPECT_NEAR(aVerts[0].z, 15.0f, 1e-3f);
    // Looking down, or from above the plane: the ray's longest length.
    const rendVector3 down45 = {0.0f, 1.0f, -1.0f};
    drevSky_SetupCeilingFace(&df, &face, &down45, 1);
    EXPECT_NEAR(aVerts[0].z, 1000.0f / sqrtf(2.0f), 1e-2f);
    place({0.0f, 0.0f, 20.0f});
    drevSky_SetupCeilingFace(&df, &face, &up45, 1);
    EXPECT_NEAR(aVerts[0].z, 1000.0f / sqrtf(2.0f), 1e-2f);
}

TEST_F(EngineCameraTest, LevelResetFocusesTheViewThingAndMakesTheEyeCurrent)
{
    ASSERT_NE(Load(genLevel_Demo()), nullptr);
    // The player module names the local player's thing; here the start.
    drevThingRec* view = &drevMain_pCurrentWorld->aThings[0];
    drevMain_pCurrentWorld->viewThing = view;
    drevCamera_SetCurrent(Slot(DREVCAMERA_SLOT_EXTERNAL));
    drevCamera_stateFlags = 0x3;
    drevCamera_ResetForLevel();
    EXPECT_EQ(drevCamera_pCurrent, Slot(DREVCAMERA_SLOT_EYE));
    EXPECT_EQ(drevCamera_stateFlags, 0x2u);
    for (int i = 0; i < DREVCAMERA_NUM_SLOTS; i++) {
        if (!Slot(i))
            continue;
        EXPECT_EQ(Slot(i)->primaryFocus, view) << i;
        EXPECT_EQ(Slot(i)->secondaryFocus, i <= DREVCAMERA_SLOT_CHASE ? nullptr : view) << i;
    }
    // The eye follows its focus into the focus's sector.
    EXPECT_EQ(drevCamera_pCurrent->sector, view->sector);
    // Closing the level frees its things and sectors: no camera keeps one
    // (a saved game of another level may bring no camera state).
    drevMain_CloseLevel();
    for (int i = 0; i < DREVCAMERA_NUM_SLOTS; i++) {
        if (!Slot(i))
            continue;
        EXPECT_EQ(Slot(i)->primaryFocus, nullptr) << i;
        EXPECT_EQ(Slot(i)->secondaryFocus, nullptr) << i;
        EXPECT_EQ(Slot(i)->sector, nullptr) << i;
    }
}

TEST_F(EngineCameraTest, ChaseCameraIsPulledInFrontOfTheWallBehindItsFocus)
{
    ASSERT_NE(Load(genLevel_BoxRoom()), nullptr);
    drevThingRec thing{};
    thing.type = DREVTHING_ACTOR;
    thing.sector = &drevMain_pCurrentWorld->aSectors[0];
    thing.orient = rendMatrix_identity34; // looking along +y, the wall y = 0 behind
    thing.position = {1.0f, 0.1f, 1.0f};
    thing.actor.eyeOffset = {0.0f, 0.0f, 0.05f};
    drevCameraRec* chase = Slot(DREVCAMERA_SLOT_CHASE);
    drevCamera_SetFocus(chase, &thing, nullptr);
    drevCamera_Update(chase);
    EXPECT_GT(chase->position.y, 0.0f);
    EXPECT_LT(chase->position.y, 0.1f);
    EXPECT_EQ(chase->sector, thing.sector);
    // With room behind, the eye keeps its offset.
    thing.position.y = 1.5f;
    drevCamera_Update(chase);
    EXPECT_NEAR(chase->position.y, 1.3f, 1e-4f);

    // The eye camera sits at the eye offset and leans into a sideways move.
    drevCameraRec* eye = Slot(DREVCAMERA_SLOT_EYE);
    drevCamera_SetFocus(eye, &thing, nullptr);
    thing.moveType = DREVTHING_MOVE_PHYSICS;
    thing.physics.vel = {1.0f, 0.0f, 0.0f};
    drevCamera_Update(eye);
    EXPECT_NEAR(eye->position.z, 1.05f, 1e-3f); // the offset leans with the roll
    EXPECT_NEAR(fabsf(eye->angles.z), 5.0f, 1e-3f);
    drevMain_CloseLevel();
}

TEST_F(EngineCameraTest, OrbitTurnsEightDegreesASecondOfGameTimeAndExternalLooksDownFromBehind)
{
    ASSERT_NE(Load(genLevel_Grid(3, 3)), nullptr);
    drevThingRec thing{};
    thing.type = DREVTHING_ACTOR;
    thing.sector = &drevMain_pCurrentWorld->aSectors[4];
    thing.orient = rendMatrix_identity34;
    thing.position = {3.0f, 3.0f, 1.0f};
    drevCameraRec* orbit = Slot(DREVCAMERA_SLOT_ORBIT);
    drevCameraRec* external = Slot(DREVCAMERA_SLOT_EXTERNAL);
    drevCamera_SetFocus(orbit, &thing, nullptr);
    drevCamera_SetFocus(external, &thing, nullptr);
    drevClock.frameSecs = 0.0f;
    ASSERT_EQ(drevCamera_SetCurrent(orbit), 1);
    // 0.2 from the focus's head point, turned 45 degrees off its own look.
    const rendVector3 head = {3.0f, 3.0f, 1.05f};
    auto bearing = [&] {
        return atan2f(orbit->position.y - head.y, orbit->position.x - head.x) * 57.29578f;
    };
    EXPECT_NEAR(hypotf(orbit->position.x - head.x, orbit->position.y - head.y), 0.2f, 1e-4f);
    const float before = bearing();
    // An engine frame of one second: the update places, then turns the orbit
    // for the next one; drawn again in the same frame it turns no further.
    drevClock.frameSecs = 1.0f;
    drevMain_frameCount++;
    drevCamera_Update(orbit);
    drevCamera_Update(orbit);
    drevCamera_Update(orbit);
    EXPECT_NEAR(fabsf(bearing() - before), 8.0f, 0.05f);
    drevMain_frameCount++;
    drevCamera_Update(orbit);
    drevCamera_Update(orbit);
    EXPECT_NEAR(fabsf(bearing() - before), 16.0f, 0.05f) << "the next frame turns it again";

    drevCamera_Update(external);
    const float k = 0.2f / sqrtf(2.0f);
    EXPECT_NEAR(external->position.y, 3.0f + k, 1e-4f);
    EXPECT_NEAR(external->position.z, 1.0f + k, 1e-4f);
    EXPECT_NEAR(external->eyeMatrix.look.y, -1.0f / sqrtf(2.0f), 1e-4f);
    EXPECT_NEAR(external->eyeMatrix.look.z, -1.0f / sqrtf(2.0f), 1e-4f);
    EXPECT_EQ(external->sector, thing.sector);
    drevMain_CloseLevel();
}

} // namespace
