// The face pipeline's gathering and choice of clipper, and the 3D point,
// line and circle primitives on a camera looking along +y.
#include <cmath>
#include <cstring>

#include "Render/rendClip.h"
#include "Render/rendFace.h"
#include "Render/rendPrim2D.h"
#include "Render/rendPrim3D.h"
#include "rendCoreTestUtil.h"

namespace {

// Caller-side arrays for one polygon in and one out (32 corners each).
struct rendPrim3DTestPolygon {
    // Fixed arrays of 32 corners. The clip and copy functions write into these through poly's
    // pointers.
    int vertIdx[32] = {};
    int texIdx[32] = {};
    rendVector3 vertices[32] = {};
    rendVector2 texVertices[32] = {};
    float intensities[32] = {};
    // Not wired into poly by the constructor; tests set aCornerIntensities themselves when they
    // want per-corner values.
    float corners[32] = {};
    float red[32] = {}, green[32] = {}, blue[32] = {};
    rendPolygon poly = {};

    // Points every attribute array except corners at this object's own storage. A default copy
    // would keep pointers into the original's arrays, so each polygon is built in place and never
    // copied.
    rendPrim3DTestPolygon()
    {
        poly.aVertIdx = vertIdx;
        poly.aTexIdx = texIdx;
        poly.aVertices = vertices;
        poly.aTexVertices = texVertices;
        poly.aIntensities = intensities;
        poly.aRed = red;
        poly.aGreen = green;
        poly.aBlue = blue;
    }
};

// Fixture: a cleared 64x48 view. in holds a triangle at y 10 whose vertIdx reverses the order
// (corner i uses vertex 2-i) while texIdx is the identity, so each check shows which index array
// an attribute was gathered through.
class rendPrim3DTest : public rendCoreFixture {
protected:
    void SetUp() override
    {
        rendCoreFixture::SetUp();
        MakeView(64, 48);
        std::memset(colorBuffer->pixels, 0, colorBuffer->format.sizeInBytes);
        // A triangle in front of the camera, its vertices listed in reverse order.
        const rendVector3 v[3] = {{1, 10, 1}, {-1, 10, 1}, {0, 10, -1}};
        for (int i = 0; i < 3; i++) {
            in.vertices[i] = v[i];
            in.vertIdx[i] = 2 - i;
            in.texIdx[i] = i;
            // Gives every vertex distinct values: texture (i, 10i) and intensity 0.1, 0.2, 0.3.
            in.texVertices[i] = {static_cast<float>(i), static_cast<float>(10 * i)};
            in.intensities[i] = 0.1f * (i + 1);
        }
        in.poly.numVertices = 3;
        // -7 marks output intensities that a call left unwritten.
        for (float& f : out.intensities)
            f = -7.0f;
    }

    rendPrim3DTestPolygon in, out;
};

// The first two arguments are the modes named g and l in ClipperByModeAndProjection. Mode 4/3
// gathers positions and intensities through vertIdx, and texture vertices through texIdx plus the
// offset. For example, corner 0 gets vertex 2's position and intensity 0.3, and texture (0.5, -1).
TEST_F(rendPrim3DTest, CopyGathersByMode)
{
    const rendVector2 offset = {0.5f, -1.0f};
    rendPrim3D_CopyFace(4, 3, 0, &in.poly, &out.poly, &offset);
    EXPECT_EQ(out.poly.numVertices, 3u);
    for (int i = 0; i < 3; i++) {
        const int idx = 2 - i;
        EXPECT_EQ(out.vertices[i].x, in.vertices[idx].x);
        EXPECT_EQ(out.vertices[i].z, in.vertices[idx].z);
        EXPECT_EQ(out.texVertices[i].x, in.texVertices[i].x + 0.5f);
        EXPECT_EQ(out.texVertices[i].y, in.texVertices[i].y - 1.0f);
        EXPECT_FLOAT_EQ(out.intensities[i], in.intensities[idx]);
    }

    // A solid face with flat light gathers positions only.
    rendPrim3DTestPolygon other;
    for (float& f : other.intensities)
        f = -7.0f;
    // Mode 3/1 leaves the sentinel intensity and zeroed texture vertices, so only positions are
    // written.
    rendPrim3D_CopyFace(3, 1, 0, &in.poly, &other.poly, &offset);
    EXPECT_EQ(other.poly.numVertices, 3u);
    EXPECT_EQ(other.intensities[0], -7.0f);
    EXPECT_EQ(other.texVertices[0].x, 0.0f);
}

// Corner 0 reads vertex 2. Its intensity 0.8 plus the corner value 0.5 gives 1.3, and the expected
// 1.0 shows the result is capped at 1.
TEST_F(rendPrim3DTest, IntensitiesAndColoursAreLimited)
{
    in.intensities[2] = 0.8f;
    in.corners[0] = 0.5f; // corner 0 uses vertex 2
    in.poly.aCornerIntensities = in.corners;
    rendPrim3D_CopyFace(3, 3, 0, &in.poly, &out.poly, nullptr);
    EXPECT_FLOAT_EQ(out.intensities[0], 1.0f);

    // Colour per vertex: red 0.3 + intensity 0.4 gives 0.7; red 0.9 gives 1.0.
    in.poly.aCornerIntensities = nullptr;
    in.intensities[2] = 0.4f;
    in.red[2] = 0.3f;
    in.green[2] = 0.9f;
    // Blue -1 plus intensity 0.4 is -0.6, which is raised to 0: each colour is held within 0..1.
    in.blue[2] = -1.0f;
    rendPrim3D_CopyFaceRgb(3, 3, 0, &in.poly, &out.poly, nullptr);
    EXPECT_FLOAT_EQ(out.red[0], 0.7f);
    EXPECT_FLOAT_EQ(out.green[0], 1.0f);
    EXPECT_FLOAT_EQ(out.blue[0], 0.0f);
    EXPECT_EQ(out.intensities[0], 1.0f); // untouched by the colour forms

    // Colour per corner: corner i's own colour plus its vertex's intensity.
    in.red[0] = 0.25f;
    // The per-corner colour is indexed by corner, not vertex: red[0] is 0.25, plus vertex 2's
    // intensity 0.4, gives 0.65. The triangle lies wholly inside the frustum, so all three corners
    // survive the clip.
    rendPrim3D_ClipFaceRgbCorners(camera->frustum, 4, 3, 0, &in.poly, &out.poly, nullptr);
    ASSERT_EQ(out.poly.numVertices, 3u);
    EXPECT_FLOAT_EQ(out.red[0], 0.65f);
}

// Geometry 5 or -1, lighting 4 with geometry 3, and lighting -1 are all outside the mode table.
// The preset 99 shows that nothing, not even the count, is written for them.
TEST_F(rendPrim3DTest, ModesOutsideTheTableLeaveTheOutput)
{
    out.poly.numVertices = 99;
    rendPrim3D_ClipFace(camera->frustum, 5, 0, 0, &in.poly, &out.poly, nullptr);
    rendPrim3D_ClipFace(camera->frustum, -1, 0, 0, &in.poly, &out.poly, nullptr);
    rendPrim3D_ClipFace(camera->frustum, 3, 4, 0, &in.poly, &out.poly, nullptr);
    rendPrim3D_CopyFace(4, -1, 0, &in.poly, &out.poly, nullptr);
    EXPECT_EQ(out.poly.numVertices, 99u);
    // Points and wireframe take any lighting mode.
    rendPrim3D_ClipFace(camera->frustum, 2, 7, 0, &in.poly, &out.poly, nullptr);
    EXPECT_EQ(out.poly.numVertices, 3u);
}

// The output arrays hold 32 corners: a longer polygon is refused.
TEST_F(rendPrim3DTest, TooManyCornersRefused)
{
    // 33 corners exceed the 32-entry output arrays. Both calls set the count to 0 rather than
    // writing corners.
    in.poly.numVertices = 33;
    rendPrim3D_CopyFace(3, 0, 0, &in.poly, &out.poly, nullptr);
    EXPECT_EQ(out.poly.numVertices, 0u);
    rendPrim3D_ClipFace(camera->frustum, 3, 0, 0, &in.poly, &out.poly, nullptr);
    EXPECT_EQ(out.poly.numVertices, 0u);
}

// The mode table picks the clipper: compare with calling it directly on a
// polygon that crosses the left plane.
TEST_F(rendPrim3DTest, ClipperByModeAndProjection)
{
    // The quad spans x from -30 to 1 at y 10, well across the left frustum plane, so each clipper
    // cuts it.
    const rendVector3 wide[4] = {{-30, 10, -1}, {1, 10, -1}, {1, 10, 1}, {-30, 10, 1}};
    for (int i = 0; i < 4; i++) {
        in.vertices[i] = wide[i];
        in.vertIdx[i] = i;
        in.texIdx[i] = i;
        in.intensities[i] = 0.5f;
    }
    in.poly.numVertices = 4;
    // For each projection, each row names the clipper that the (g, l) pair must pick. That
    // clipper, run directly on a copy of the same corners, gives the expected count and positions.
    for (int projection : {RENDCAMERA_PERSPECTIVE, RENDCAMERA_ORTHO}) {
        rendCamera_SetProjectionType(camera, projection);
        const bool persp = projection == RENDCAMERA_PERSPECTIVE;
        const struct {
            int g, l;
            // Clippers work in place on a vertex array and return the new corner count.
            int (*clip)(const rendFrustum*, rendVector3*, int);
        } rows[] = {
            {0, 0, persp ? rendClip_PolygonWide : rendClip_PolygonOrthoWide},
            {1, 3, persp ? rendClip_Polygon : rendClip_PolygonOrtho},
            {2, 0, persp ? rendClip_Polygon : rendClip_PolygonOrtho},
            {3, 1, persp ? rendClip_PolygonWide : rendClip_PolygonOrthoWide},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << "projection " << projection << " g " << r.g << " l " << r.l);
            // Sized 32 because clipping can add corners to the four it starts with.
            rendVector3 want[32];
            std::memcpy(want, wide, sizeof(wide));
            const int wantCount = r.clip(camera->frustum, want, 4);
            rendPrim3D_ClipFace(camera->frustum, r.g, r.l, 0, &in.poly, &out.poly, nullptr);
            ASSERT_EQ(static_cast<int>(out.poly.numVertices), wantCount);
            for (int i = 0; i < wantCount; i++) {
                EXPECT_EQ(out.vertices[i].x, want[i].x) << i;
                EXPECT_EQ(out.vertices[i].z, want[i].z) << i;
            }
        }
    }
    // Restores perspective for the comparison below and for any later use of the camera.
    rendCamera_SetProjectionType(camera, RENDCAMERA_PERSPECTIVE);
    // Exact and wide perspective planes differ at the left edge.
    rendPrim3D_ClipFace(camera->frustum, 2, 0, 0, &in.poly, &out.poly, nullptr);
    // Per the rows table, geometry 2 takes the exact perspective clipper and 3 the wide one. The
    // wide plane lets the first corner stay further left.
    const float exactLeft = out.vertices[0].x;
    rendPrim3D_ClipFace(camera->frustum, 3, 0, 0, &in.poly, &out.poly, nullptr);
    EXPECT_LT(out.vertices[0].x, exactLeft);
}

// Texture u equals x, and intensity is 0 at x -30 and 1 at x 1. Any corner made on the left plane
// must carry values interpolated to its x: for example, x -5 gives intensity 25/31.
TEST_F(rendPrim3DTest, LitAndTexturedClippersCarryAttributes)
{
    const rendVector3 wide[4] = {{-30, 10, -1}, {1, 10, -1}, {1, 10, 1}, {-30, 10, 1}};
    for (int i = 0; i < 4; i++) {
        in.vertices[i] = wide[i];
        in.vertIdx[i] = i;
        in.texIdx[i] = i;
        in.texVertices[i] = {wide[i].x, 0.0f};
        in.intensities[i] = wide[i].x < 0 ? 0.0f : 1.0f;
    }
    in.poly.numVertices = 4;
    // Mode 4/3 picks a clipper that carries texture and intensity.
    rendPrim3D_ClipFace(camera->frustum, 4, 3, 1, &in.poly, &out.poly, nullptr);
    ASSERT_GE(out.poly.numVertices, 3u);
    for (unsigned i = 0; i < out.poly.numVertices; i++) {
        // Texture u followed x; the intensity runs 0..1 linearly from x = -30 to 1.
        EXPECT_NEAR(out.texVertices[i].x, out.vertices[i].x, 1e-3f) << i;
        EXPECT_NEAR(out.intensities[i], (out.vertices[i].x + 30.0f) / 31.0f, 1e-4f) << i;
    }
}

// The face's own index arrays replace the polygon's: corner 0 takes vertex 1's position and
// texture vertex 2, and corner 2 takes vertex 0's intensity.
TEST_F(rendPrim3DTest, GatherFaceFollowsTheFaceIndices)
{
    int vertIdx[3] = {1, 2, 0};
    int texIdx[3] = {2, 0, 1};
    rendFace face = {};
    face.numVertices = 3;
    face.aVertIdx = vertIdx;
    face.aTexIdx = texIdx;
    rendPrim3D_GatherFace(&face, 4, 3, 0, &in.poly, &out.poly);
    EXPECT_EQ(out.poly.numVertices, 3u);
    EXPECT_EQ(out.vertices[0].x, in.vertices[1].x);
    EXPECT_EQ(out.texVertices[0].y, in.texVertices[2].y);
    EXPECT_FLOAT_EQ(out.intensities[2], in.intensities[0]);
}

// One corner is behind the camera (y -10). After the in-place clip, every remaining corner is
// expected at y 1 or more.
TEST_F(rendPrim3DTest, ClipPolygonInPlace)
{
    rendPrim3DTestPolygon p;
    const rendVector3 v[3] = {{0, 10, 0}, {1, 10, 0}, {0, -10, 0}}; // one corner behind the camera
    std::memcpy(p.vertices, v, sizeof(v));
    p.poly.numVertices = 3;
    rendPrim3D_ClipPolygon(camera->frustum, 3, 0, 0, &p.poly);
    EXPECT_GE(p.poly.numVertices, 3u);
    for (unsigned i = 0; i < p.poly.numVertices; i++) {
        EXPECT_GE(p.vertices[i].y, 1.0f - 1e-4f);
    }
}

// A point straight ahead lands on the canvas centre with depth equal to its y. A point at y 0.5 is
// rejected with 0, and the output is left as it was.
TEST_F(rendPrim3DTest, PointProjection)
{
    rendScreenPoint p = {-1, -1, -1.0f};
    const rendVector3 ahead = {0, 10, 0};
    EXPECT_EQ(rendPrim3D_ProjectPoint(&ahead, &p), 1);
    EXPECT_EQ(p.x, static_cast<int>(canvas->centerX));
    EXPECT_EQ(p.y, static_cast<int>(canvas->centerY));
    EXPECT_FLOAT_EQ(p.depth, 10.0f);

    rendScreenPoint untouched = {5, 6, 7.0f};
    const rendVector3 behind = {0, 0.5f, 0};
    EXPECT_EQ(rendPrim3D_ProjectPoint(&behind, &untouched), 0);
    EXPECT_EQ(untouched.x, 5);
    EXPECT_EQ(untouched.y, 6);
    EXPECT_EQ(untouched.depth, 7.0f);
    // The output point may be null; the visibility result is still returned.
    EXPECT_EQ(rendPrim3D_ProjectPoint(&ahead, nullptr), 1);
}

TEST_F(rendPrim3DTest, DrawPointLineAndCircle)
{
    const rendVector3 ahead = {0, 10, 0};
    // (32, 24) is the centre of the 64x48 canvas where the point straight ahead projects.
    EXPECT_EQ(rendPrim3D_DrawPoint(&ahead, nullptr, 11), 1);
    EXPECT_EQ(Pixel8(32, 24), 11);

    const rendVector3 a = {-1, 10, 0.5f}, b = {1, 10, 0.5f};
    rendScreenPoint sa, sb;
    int clippedA = 0, clippedB = 0;
    // Both ends are visible, so neither clipped flag is set. The line is level in z, so every
    // pixel from sa.x to sb.x on row sa.y gets the colour.
    EXPECT_EQ(rendPrim3D_DrawLine(&a, &b, &sa, &sb, &clippedA, &clippedB, 12, RENDPRIM2D_SOLID), 1);
    EXPECT_EQ(clippedA, 0);
    EXPECT_EQ(clippedB, 0);
    EXPECT_LT(sa.x, sb.x);
    for (int x = sa.x; x <= sb.x; x++) {
        EXPECT_EQ(Pixel8(x, sa.y), 12) << x;
    }
    // An end behind the near plane is moved onto it.
    const rendVector3 near = {0.1f, 0.5f, 0.1f}, far = {0.1f, 10.0f, 0.1f};
    // Only the end at y 0.5 is clipped, and its flag becomes non-zero. The screen point outputs
    // may be null.
    EXPECT_EQ(rendPrim3D_DrawLine(&near, &far, nullptr, nullptr, &clippedA, &clippedB, 12, RENDPRIM2D_SOLID), 1);
    EXPECT_NE(clippedA, 0);
    EXPECT_EQ(clippedB, 0);
    const rendVector3 c = {-1, -10, 0}, d = {1, -10, 0};
    // Both ends at y -10 are behind the camera: nothing is drawn and the result is 0, with every
    // output pointer null.
    EXPECT_EQ(rendPrim3D_DrawLine(&c, &d, nullptr, nullptr, nullptr, nullptr, 12, RENDPRIM2D_SOLID), 0);

    // A circle whose centre is at depth 0 (or behind) draws nothing.
    std::memset(colorBuffer->pixels, 0, colorBuffer->format.sizeInBytes);
    const rendVector3 atEye = {0, 0, 0};
    rendPrim3D_DrawCircle(&atEye, 1.0f, 45.0f, 13, RENDPRIM2D_SOLID);
    // Scans every byte of the buffer, not just the rows near the centre.
    for (int i = 0; i < colorBuffer->format.sizeInBytes; i++) {
        ASSERT_EQ(colorBuffer->pixels[i], 0) << i;
    }
    // In front: a radius of 1 at depth 10 is 3.2 pixels on this 64-pixel canvas (90 degrees).
    rendPrim3D_DrawCircle(&ahead, 1.0f, 90.0f, 13, RENDPRIM2D_SOLID);
    EXPECT_EQ(Pixel8(32 + 3, 24), 13);
    // The centre stays clear because only the outline is drawn.
    EXPECT_EQ(Pixel8(32, 24), 0);
}

} // namespace
