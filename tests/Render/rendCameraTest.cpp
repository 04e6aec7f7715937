// Cameras: field-of-view clamps, frustum slopes against the canvas clip
// rectangle, projection of known points, rectangle frusta, the light list
// and its bound, the near-plane floor and the frame-start z-buffer clear.
#include "General/stdMath.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendCore.h"
#include "Render/rendLight.h"
#include "Win95/stdDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Counts assertion reports from the platform hook; SetUp zeroes it after startup, so only asserts
// raised inside a test body are counted.
int gAsserts;
// Installed as the assert hook, it only counts, so a failed check inside the camera code returns
// to the test instead of stopping it, and the test can read the count from gAsserts.
void RecordAssert(const char*, const char*, int) { ++gAsserts; }

// Each test gets fresh platform hooks and a 520 x 320 canvas with no buffers. TearDown clears the
// current-camera global before shutdown so a camera freed by the test is never left current for
// the next one.
struct CameraFixture : ::testing::Test {
    stdPlatformHooks hs{};
    rendCanvas canvas{};
    void SetUp() override
    {
        // Defaults are filled first and only the assert entry is replaced afterwards, so startup
        // already runs with the counting hook.
        stdCore_InitDefaultHooks(&hs);
        hs.assert = RecordAssert;
        stdCore_Startup(&hs);
        gAsserts = 0;
        // 0..519 x 0..319: the centre is x0 + (x1 - x0 + 1) / 2.
        canvas.flags = 0;
        // Worked from the rule above: 0 + (519 - 0 + 1) / 2 = 260 across and 0 + (319 + 1) / 2 =
        // 160 down.
        canvas.centerX = 260.0f;
        canvas.centerY = 160.0f;
        canvas.zShift = 6;
        canvas.clipX0 = 0;
        canvas.clipY0 = 0;
        canvas.clipX1 = 519;
        canvas.clipY1 = 319;
    }
    void TearDown() override
    {
        rendCamera_pCurrent = nullptr;
        stdCore_Shutdown();
    }
};

TEST_F(CameraFixture, FieldOfViewIsClamped)
{
    // The table pins a closed range of 5 to 179 degrees: 2 and -30 rise to 5, 200 and +infinity
    // fall to 179, and the bounds themselves and values between them pass unchanged.
    struct Case {
        float in, out;
    } cases[] = {{2, 5}, {5, 5}, {90, 90}, {179, 179}, {200, 179}, {-30, 5},
                 // no number is out of range, at the low end
                 {NAN, 5}, {-NAN, 5}, {INFINITY, 179}, {-INFINITY, 5}};
    for (const Case& c : cases) {
        // rendCamera_New and rendCamera_SetFOV are both run on each input, so the two paths must
        // clamp the same way.
        rendCamera* cam = rendCamera_New(c.in, 0, 1.0f, 100.0f, 1.0f);
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->fov, c.out);
        EXPECT_EQ(rendCamera_SetFOV(cam, c.in), 1); // no canvas yet: still 1
        EXPECT_EQ(cam->fov, c.out);
        rendCamera_Free(cam);
    }
}

TEST_F(CameraFixture, DefaultsOfANewCamera)
{
    // The second argument becomes the frustum's clipFar flag and the third and fourth become its
    // near and far distances, as the checks below show.
    rendCamera* cam = rendCamera_New(90, 1, 0.5f, 64.0f, 1.0f);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->projectionType, RENDCAMERA_PERSPECTIVE);
    EXPECT_EQ(cam->canvas, nullptr);
    EXPECT_EQ(cam->orthoScale, 1.0f);
    EXPECT_EQ(cam->ambientLight, 0.0f);
    EXPECT_EQ(cam->numLights, 0u);
    EXPECT_FLOAT_EQ(cam->attenuation, 0.2f);
    EXPECT_FLOAT_EQ(cam->farAttenuation, 0.1f);
    EXPECT_EQ(cam->frustum->clipFar, 1);
    EXPECT_EQ(cam->frustum->nearDist, 0.5f);
    EXPECT_EQ(cam->frustum->farDist, 64.0f);
    // With no canvas there is nothing to derive slopes from; both builders return 0 without
    // raising an assert.
    EXPECT_EQ(rendCamera_BuildFrustum(cam), 0); // no canvas
    rendFrustum rect{};
    EXPECT_EQ(rendCamera_BuildRectFrustum(cam, &rect, 0, 0, 10, 10), 0);
    EXPECT_EQ(gAsserts, 0);
    rendCamera_Free(cam);
}

TEST_F(CameraFixture, SlopesFollowTheFieldOfView)
{
    for (float fov : {10.0f, 45.0f, 60.0f, 90.0f, 120.0f, 170.0f}) {
        SCOPED_TRACE(fov);
        rendCamera* cam = rendCamera_New(fov, 0, 1.0f, 100.0f, 1.0f);
        rendCamera_SetCanvas(cam, &canvas);
        // stdMath_Tan takes degrees here. For 90 degrees t = 1, so focalDist = 259.5, the side
        // slopes are -1 and 1, and topSlope = 159.5 / 259.5, about 0.615.
        const float t = stdMath_Tan(fov / 2);
        const rendFrustum* f = cam->frustum;
        // 259.5 is the distance from the centre 260 to the middle of the outermost pixel column,
        // 519.5 - 260. The focal distance is chosen so that this half width subtends half the
        // field of view.
        EXPECT_FLOAT_EQ(cam->focalDist, 259.5f / t);
        EXPECT_FLOAT_EQ(f->leftSlope, -t);
        EXPECT_FLOAT_EQ(f->rightSlope, t);
        EXPECT_FLOAT_EQ(f->topSlope, 159.5f / cam->focalDist);
        EXPECT_FLOAT_EQ(f->bottomSlope, -159.5f / cam->focalDist);
        // The wide slopes reach one pixel further out than the exact ones: 160.5 instead of 159.5,
        // and 260.5 instead of 259.5.
        EXPECT_FLOAT_EQ(f->topSlopeWide, 160.5f / cam->focalDist);
        EXPECT_FLOAT_EQ(f->leftSlopeWide, -260.5f / cam->focalDist);
        rendCamera_Free(cam);
    }
}

TEST_F(CameraFixture, SidePlanesMeetTheScreenAtPixelEdges)
{
    // A point on a side plane at depth y projects to centre + focalDist * slope. At 70 degrees
    // this gives 260 - 259.5 = 0.5 for the left plane, 260 + 259.5 = 519.5 for the right and 260 -
    // 260.5 = -0.5 for the wide left plane.
    rendCamera* cam = rendCamera_New(70, 0, 1.0f, 100.0f, 1.0f);
    rendCamera_SetCanvas(cam, &canvas);
    rendCamera_SetCurrent(cam);
    const rendFrustum* f = cam->frustum;
    const float y = 10.0f;
    struct Case {
        rendVector3 p;
        bool horizontal;
        float expect;
    } cases[] = {
        {{f->leftSlope * y, y, 0}, true, 0.5f},
        {{f->rightSlope * y, y, 0}, true, 519.5f},
        {{f->leftSlopeWide * y, y, 0}, true, -0.5f},
        {{0, y, f->topSlope * y}, false, 0.5f},
        {{0, y, f->bottomSlope * y}, false, 319.5f},
        {{0, y, f->topSlopeWide * y}, false, -0.5f},
    };
    for (const Case& c : cases) {
        rendVector3 s;
        cam->projectPoint(&s, &c.p);
        EXPECT_NEAR(c.horizontal ? s.x : s.y, c.expect, 1e-3f);
    }
    rendCamera_Free(cam);
}

TEST_F(CameraFixture, ProjectionOfKnownPoints)
{
    rendCamera* cam = rendCamera_New(90, 0, 1.0f, 100.0f, 1.0f);
    rendCamera_SetCanvas(cam, &canvas);
    rendCamera_SetCurrent(cam);
    // An aspect of 1 selects the NoAspect routines. SetAspect and SetProjectionType then swap both
    // function pointers together.
    EXPECT_EQ(cam->projectPoint, rendCamera_ProjectPointPerspNoAspect);
    EXPECT_EQ(cam->projectList, rendCamera_ProjectListPerspNoAspect);

    const float f = cam->focalDist;
    rendVector3 in[3] = {{0, 10, 0}, {5, 10, 2}, {-4, 20, -8}}, out[3];
    // Perspective maps (x, y, z) to (cx + f*x/y, cy - f*z/y, y), keeping y as depth. For (5, 10,
    // 2) with f = 259.5 this gives (389.75, 108.1, 10).
    cam->projectList(out, in, 3);
    EXPECT_FLOAT_EQ(out[0].x, 260.0f);
    EXPECT_FLOAT_EQ(out[0].y, 160.0f);
    EXPECT_FLOAT_EQ(out[0].z, 10.0f);
    EXPECT_FLOAT_EQ(out[1].x, 260.0f + f / 10 * 5);
    EXPECT_FLOAT_EQ(out[1].y, 160.0f - f / 10 * 2);
    EXPECT_FLOAT_EQ(out[2].y, 160.0f + f / 20 * 8);
    EXPECT_FLOAT_EQ(out[2].z, 20.0f);

    rendCamera_SetAspect(cam, 1.2f);
    EXPECT_EQ(cam->projectPoint, rendCamera_ProjectPointPersp);
    EXPECT_EQ(cam->projectList, rendCamera_ProjectListPersp);
    rendVector3 s;
    cam->projectPoint(&s, &in[1]);
    // The aspect multiplies only the vertical term, so y = 160 - 25.95 * 1.2 * 2 = 97.72. topSlope
    // is divided by the same factor so that the frustum still matches the projection.
    EXPECT_FLOAT_EQ(s.y, 160.0f - f / 10 * 1.2f * 2);
    EXPECT_FLOAT_EQ(cam->frustum->topSlope, 159.5f / f / 1.2f);

    rendCamera_SetProjectionType(cam, RENDCAMERA_ORTHO);
    EXPECT_EQ(cam->projectPoint, rendCamera_ProjectPointOrtho);
    rendCamera_SetOrthoScale(cam, 4.0f);
    cam->projectPoint(&s, &in[1]);
    // Orthographic projection skips the divide: x = 260 + 4 * 5 = 280, y = 160 - 4 * 1.2 * 2 =
    // 150.4, and the depth 10 is passed through.
    EXPECT_FLOAT_EQ(s.x, 260.0f + 4 * 5);
    EXPECT_FLOAT_EQ(s.y, 160.0f - 4 * 1.2f * 2);
    EXPECT_FLOAT_EQ(s.z, 10.0f);
    rendCamera_SetAspect(cam, 1.0f);
    EXPECT_EQ(cam->projectPoint, rendCamera_ProjectPointOrthoNoAspect);
    EXPECT_EQ(cam->projectList, rendCamera_ProjectListOrthoNoAspect);
    // An unrecognised type leaves the previously chosen routines in place instead of clearing
    // them.
    rendCamera_SetProjectionType(cam, 7); // unknown: the routines stay
    EXPECT_EQ(cam->projectPoint, rendCamera_ProjectPointOrthoNoAspect);
    rendCamera_Free(cam);
}

TEST_F(CameraFixture, ProjectionAlwaysUsesTheCurrentCamera)
{
    rendCamera* a = rendCamera_New(90, 0, 1.0f, 100.0f, 1.0f);
    rendCamera* b = rendCamera_New(40, 0, 1.0f, 100.0f, 1.0f);
    rendCamera_SetCanvas(a, &canvas);
    rendCamera_SetCanvas(b, &canvas);
    rendCamera_SetCurrent(b);
    rendVector3 p = {1, 10, 0}, s;
    // The routine is reached through camera a but reads the current camera b. At 40 degrees b's
    // focalDist is 259.5 / tan 20, about 713, so x is about 331.3 rather than a's 285.95.
    a->projectPoint(&s, &p);
    EXPECT_FLOAT_EQ(s.x, 260.0f + b->focalDist / 10);
    rendCamera_Free(a);
    rendCamera_Free(b);
}

TEST_F(CameraFixture, OrthographicFrustum)
{
    rendCamera* cam = rendCamera_New(90, 0, 1.0f, 100.0f, 2.0f);
    rendCamera_SetCanvas(cam, &canvas);
    // The wide slopes are saved before the switch to show that the orthographic setup leaves them
    // untouched.
    const float wideTop = cam->frustum->topSlopeWide, wideLeft = cam->frustum->leftSlopeWide;
    rendCamera_SetProjectionType(cam, RENDCAMERA_ORTHO);
    rendCamera_SetOrthoScale(cam, 2.0f);
    const rendFrustum* f = cam->frustum;
    EXPECT_EQ(cam->focalDist, 0.0f);
    // Each orthographic bound is the half extent divided by orthoScale: 259.5 / 2 = 129.75.
    // Vertical bounds are divided again by the aspect of 2 that the camera was created with: 159.5
    // / 2 / 2 = 39.875.
    EXPECT_FLOAT_EQ(f->orthoLeft, -259.5f / 2);
    EXPECT_FLOAT_EQ(f->orthoRight, 259.5f / 2);
    EXPECT_FLOAT_EQ(f->orthoTop, 159.5f / 2 / 2);
    EXPECT_FLOAT_EQ(f->orthoBottom, -159.5f / 2 / 2);
    EXPECT_EQ(f->leftSlope, 0.0f);
    EXPECT_EQ(f->topSlope, 0.0f);
    EXPECT_EQ(f->topSlopeWide, wideTop);
    EXPECT_EQ(f->leftSlopeWide, wideLeft);
    rendCamera_Free(cam);
}

TEST_F(CameraFixture, RectangleFrustum)
{
    // The rectangle (100, 50) to (200, 120) is measured from the canvas centre (260, 160) in
    // pixel-middle offsets, so its slopes are all off-centre. bottomSlope is +40.5 / f and
    // rightSlope is -60.5 / f because the whole rectangle sits above and left of the centre.
    rendCamera* cam = rendCamera_New(90, 1, 0.25f, 50.0f, 1.0f);
    rendCamera_SetCanvas(cam, &canvas);
    rendCamera_SetCurrent(cam);
    rendFrustum r;
    // The 0x5a fill is a sentinel pattern: any field the builder leaves alone keeps it, which is
    // how the orthographic fields are shown to be untouched.
    memset(&r, 0x5a, sizeof r);
    const float sentinel = r.orthoLeft;
    ASSERT_EQ(rendCamera_BuildRectFrustum(cam, &r, 100, 50, 200, 120), 1);
    // clipFar, near and far are copied from the camera's own frustum.
    EXPECT_EQ(r.clipFar, 1);
    EXPECT_EQ(r.nearDist, 0.25f);
    EXPECT_EQ(r.farDist, 50.0f);
    EXPECT_EQ(r.orthoLeft, sentinel); // not written
    const float f = cam->focalDist;
    EXPECT_FLOAT_EQ(r.topSlope, (160 - 50 + 0.5f) / f);
    EXPECT_FLOAT_EQ(r.bottomSlope, -(120 - 0.5f - 160) / f);
    EXPECT_FLOAT_EQ(r.leftSlope, -(260 - 100 + 0.5f) / f);
    EXPECT_FLOAT_EQ(r.rightSlope, (200 - 0.5f - 260) / f);
    // The wide slopes add 1.5 instead of 0.5, one more pixel outward, as on the full canvas.
    EXPECT_FLOAT_EQ(r.topSlopeWide, (160 - 50 + 1.5f) / f);
    EXPECT_FLOAT_EQ(r.leftSlopeWide, -(260 - 100 + 1.5f) / f);
    // Its planes meet the screen half a pixel before each bound.
    rendVector3 s, left = {r.leftSlope * 8, 8, 0}, right = {r.rightSlope * 8, 8, 0};
    cam->projectPoint(&s, &left);
    // 260 - (260 - 100 + 0.5) = 99.5 and 260 + (200 - 0.5 - 260) = 199.5.
    EXPECT_NEAR(s.x, 99.5f, 1e-3f);
    cam->projectPoint(&s, &right);
    EXPECT_NEAR(s.x, 199.5f, 1e-3f);
    rendCamera_Free(cam);
}

TEST_F(CameraFixture, EyeMatrixSetsTheInverseOnTheCurrentCamera)
{
    rendCamera* cam = rendCamera_New(90, 0, 1.0f, 100.0f, 1.0f);
    rendCamera_SetCurrent(cam);
    rendVector3 ang = {0, 90, 0}, pos = {5, 6, 7};
    rendMatrix34 eye;
    rendMatrix_BuildRotateTranslate(&eye, &ang, &pos);
    // The eye matrix is stored byte for byte in the global, and its inverse becomes the current
    // camera's view matrix; the camera must therefore be made current first.
    rendCamera_SetEyeMatrix(&eye);
    EXPECT_EQ(0, memcmp(&rendCamera_eyeMatrix, &eye, sizeof eye));
    rendVector3 ahead = {5 - 10, 6, 7}, c; // ten units along the eye's look (-x)
    // In camera space y is depth, so a point ten units ahead of the eye must land on (0, 10, 0).
    rendMatrix_TransformPoint(&c, &ahead, &cam->viewMatrix);
    EXPECT_NEAR(c.x, 0.0f, 1e-2f);
    EXPECT_NEAR(c.y, 10.0f, 1e-2f);
    EXPECT_NEAR(c.z, 0.0f, 1e-4f);
    rendCamera_Free(cam);
}

TEST_F(CameraFixture, LightRangesFollowTheAttenuation)
{
    rendCamera* cam = rendCamera_New(90, 0, 1.0f, 100.0f, 1.0f);
    rendLight one, two;
    rendLight_Init(&one);
    rendLight_Init(&two);
    two.intensity = 2.0f;
    rendVector3 p1 = {1, 2, 3}, p2 = {4, 5, 6};
    // Each light's range is its intensity divided by the attenuation and its far range is
    // intensity over the far attenuation: 1 / 0.2 = 5 and 1 / 0.1 = 10 with the defaults.
    EXPECT_EQ(rendCamera_AddLight(cam, &one, &p1), 1);
    EXPECT_FLOAT_EQ(one.range, 5.0f);
    EXPECT_FLOAT_EQ(one.farRange, 10.0f);
    EXPECT_EQ(rendCamera_AddLight(cam, &two, &p2), 1);
    // AddLight records the slot index in the light and stores the given position in the parallel
    // aLightPositions array at that slot.
    EXPECT_EQ(two.listIndex, 1);
    EXPECT_EQ(cam->aLightPositions[1].z, 6.0f);
    // Changing the attenuation recomputes every listed light: 2 / 0.5 = 4 and 2 / 0.25 = 8 for the
    // second light, 1 / 0.5 = 2 for the first.
    rendCamera_SetAttenuation(cam, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(two.range, 4.0f);
    EXPECT_FLOAT_EQ(two.farRange, 8.0f);
    EXPECT_FLOAT_EQ(one.range, 2.0f);
    EXPECT_EQ(rendCamera_ClearLights(cam), 1);
    EXPECT_EQ(cam->numLights, 0u);
    rendCamera_Free(cam);
}

TEST_F(CameraFixture, LightsBeyondTheListAreRefused)
{
    rendCamera* cam = rendCamera_New(90, 0, 1.0f, 100.0f, 1.0f);
    static rendLight lights[RENDCAMERA_MAX_LIGHTS + 1];
    const rendVector3 pos = {1, 1, 1};
    for (int i = 0; i < RENDCAMERA_MAX_LIGHTS; ++i) {
        rendLight_Init(&lights[i]);
        ASSERT_EQ(rendCamera_AddLight(cam, &lights[i], &pos), 1);
    }
    rendLight_Init(&lights[64]);
    lights[64].listIndex = -7;
    // A refused add returns 0 and changes nothing, neither the count, the light's listIndex nor
    // the existing entries.
    EXPECT_EQ(rendCamera_AddLight(cam, &lights[64], &pos), 0);
    EXPECT_EQ(cam->numLights, 64u);
    EXPECT_EQ(lights[64].listIndex, -7);
    EXPECT_EQ(cam->aLights[63], &lights[63]);

    // A count already past the array is refused too, not written through.
    cam->numLights = RENDCAMERA_MAX_LIGHTS + 3;
    const rendVector3 before = cam->aLightPositions[2];
    const float att = cam->attenuation;
    EXPECT_EQ(rendCamera_AddLight(cam, &lights[64], &pos), 0);
    EXPECT_EQ(cam->attenuation, att);
    EXPECT_EQ(0, memcmp(&cam->aLightPositions[2], &before, sizeof before));
    rendCamera_SetAttenuation(cam, 0.5f, 0.5f); // walks only the real array
    rendCamera_Free(cam);
}

// 1/64 itself is accepted silently; anything below it raises one assert and is replaced by
// RENDCAMERA_MIN_NEAR.
TEST_F(CameraFixture, NearPlaneIsAtLeastOneSixtyFourth)
{
    rendCamera* cam = rendCamera_New(90, 0, 1.0f / 64.0f, 64.0f, 1.0f);
    EXPECT_EQ(gAsserts, 0);
    EXPECT_EQ(cam->frustum->nearDist, 1.0f / 64.0f);
    rendCamera_Free(cam);
    cam = rendCamera_New(90, 0, 0.001f, 64.0f, 1.0f);
    EXPECT_EQ(gAsserts, 1);
    EXPECT_EQ(cam->frustum->nearDist, RENDCAMERA_MIN_NEAR);
    rendCamera_Free(cam);
}

TEST_F(CameraFixture, FreeContentsForgetsTheFrustum)
{
    rendCamera* cam = rendCamera_New(90, 0, 1.0f, 64.0f, 1.0f);
    // FreeContents releases the frustum and nulls the pointer. That is why a second call and the
    // later rendCamera_Free find nothing to release, and why SetCanvas still returns 1 without a
    // frustum.
    rendCamera_FreeContents(cam);
    EXPECT_EQ(cam->frustum, nullptr);
    rendCamera_FreeContents(cam); // nothing left to free
    EXPECT_EQ(rendCamera_SetCanvas(cam, &canvas), 1);
    rendCamera_Free(cam); // no second free of the frustum
    rendCamera_Free(nullptr);
}

TEST_F(CameraFixture, MipScaleIsTruncated)
{
    // The stored scale is truncated toward zero, not floored: 1.9 gives 1, 3.99 gives 3 and -1.5
    // gives -1.
    struct Case {
        float in;
        int stored;
    } cases[] = {{0.5f, 0}, {1.9f, 1}, {1.0f, 1}, {3.99f, 3}, {-1.5f, -1}};
    for (const Case& c : cases) {
        rendCamera_SetMipScale(c.in);
        EXPECT_EQ(rendCamera_mipScale, c.stored);
        EXPECT_EQ(rendCamera_GetMipScale(), (float)c.stored);
    }
    // The mip scale is a global, so it is put back to 1 for later tests.
    rendCamera_SetMipScale(1.0f);
}

// The z-buffer clear at frame start.
struct ZBuffer {
    // The vector owns the pixel memory and vb.pixels points into it, so the vector must not be
    // resized while vb is in use.
    std::vector<uint16_t> pixels;
    tVBuffer vb{};
    // Pixels start at 0xBEEF so that any pixel the clear sets to zero can be counted.
    ZBuffer(int w, int h) : pixels((size_t)w * h, 0xBEEF)
    {
        vb.kind = STDVBUFFER_MEMORY;
        vb.format.width = w;
        vb.format.height = h;
        vb.format.pitch = w * 2;
        vb.format.pitchInPixels = w;
        vb.format.sizeInBytes = w * h * 2;
        vb.format.colorFormat.bpp = 16;
        vb.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    }
    // Counts zero pixels, which is the value the clear writes here.
    int Cleared() const
    {
        int n = 0;
        for (uint16_t p : pixels)
            n += p == 0;
        return n;
    }
};

// Clip rectangle x 2..11, y 1..5 inclusive covers 10 * 5 = 50 of the 16 * 8 = 128 pixels.
TEST_F(CameraFixture, ZBufferClearHappensOnlyWhenAsked)
{
    ZBuffer z(16, 8);
    canvas.zBuffer = &z.vb;
    canvas.clipX0 = 2;
    canvas.clipY0 = 1;
    canvas.clipX1 = 11; // 10 x 5 pixels
    canvas.clipY1 = 5;
    rendCamera* cam = rendCamera_New(90, 0, 1.0f, 64.0f, 1.0f);
    rendCamera_SetCanvas(cam, &canvas);
    rendCamera_SetCurrent(cam);
    // rendCore_flags and rendCore_hardware are globals, so they are saved here and restored at the
    // end.
    const int savedFlags = rendCore_flags, savedHardware = rendCore_hardware;
    rendCore_hardware = 0;

    struct Case {
        int renderFlags, canvasFlags, hardware, cleared;
    } cases[] = {
        {0x000, 3, 0, 0},       // render flag bit 8 off
        {0x100, 1, 0, 0},       // canvas does not ask for it
        {0x100, 3, 0, 10 * 5},  // only the clip rectangle
        {0x100, 2, 0, 16 * 8},  // no rectangle of its own: the whole buffer
        {0x101, 2, 1, 0},       // hardware: the software buffer is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.renderFlags << " " << c.canvasFlags << " " << c.hardware);
        std::fill(z.pixels.begin(), z.pixels.end(), 0xBEEF);
        rendCore_flags = c.renderFlags;
        rendCore_hardware = c.hardware;
        canvas.flags = c.canvasFlags;
        rendCamera_ClearCanvas();
        EXPECT_EQ(z.Cleared(), c.cleared);
    }
    // The cleared rectangle is the clip rectangle, bounds included.
    rendCore_flags = 0x100;
    rendCore_hardware = 0;
    canvas.flags = 3;
    std::fill(z.pixels.begin(), z.pixels.end(), 0xBEEF);
    rendCamera_ClearCanvas();
    // (2, 1) and (11, 5) are the inclusive corners; (1, 1) and (11, 6) lie just outside them.
    EXPECT_EQ(z.pixels[1 * 16 + 2], 0);
    EXPECT_EQ(z.pixels[5 * 16 + 11], 0);
    EXPECT_EQ(z.pixels[1 * 16 + 1], 0xBEEF);
    EXPECT_EQ(z.pixels[6 * 16 + 11], 0xBEEF);

    rendCamera_pCurrent = nullptr; // no current camera: nothing happens
    // Only needs to return; the buffer is not inspected after this call.
    rendCamera_ClearCanvas();
    rendCore_flags = savedFlags;
    rendCore_hardware = savedHardware;
    rendCamera_Free(cam);
}

} // namespace
