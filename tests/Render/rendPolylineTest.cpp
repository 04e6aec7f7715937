// Polylines: set-up (texture vertices, refusals), and drawing: the two caps
// and the beam across the screen, a beam of no length, a beam seen end-on.
#include <gtest/gtest.h>

#include "Render/rendPolyline.h"
#include "rendCoreTestUtil.h"
#include "rendThingTestUtil.h"

namespace {

// Fixture for the polyline tests: a 320x200 view, a thing with no owner, and a world matrix placed
// at (0,10,0). The expected corners in CapsAndBeam all lie at y 10 or 10.001.
class PolylineTest : public rendCoreFixture {
protected:
    void SetUp() override
    {
        rendCoreFixture::SetUp();
        MakeView(320, 200);
        rendThing_Init(&thing, nullptr);
        // Look axis along camera x: the beam runs across the screen.
        world.right = {0, -1, 0};
        world.look = {1, 0, 0};
        world.up = {0, 0, 1};
        // The position is the polyline's base. CapsAndBeam expects the base cap around x 0 and the
        // tip cap at x = length.
        world.pos = {0, 10, 0};
    }
    void TearDown() override
    {
        // The SetUp test has already freed the line when this runs, so this call must accept
        // contents whose pointers are already null.
        rendPolyline_FreeContents(&line);
        rendCoreFixture::TearDown();
    }
    // Zeroes the line before Init so that stale pointers from an earlier Init are never read.
    // Returns 1 on success and 0 on refusal, as RefusedSetUps checks. The 0.5 and 0.25 reappear as
    // b and t, the half-extents of the base and tip corners in CapsAndBeam.
    int Init(const char* edge, const char* cap, float length, int geometry)
    {
        memset(&line, 0, sizeof(line));
        return rendPolyline_Init(&line, "blade", edge, cap, length, 0.5f, 0.25f, geometry, 0, 0, 0.0f);
    }
    // Projects each expected world corner through the fixture camera and compares it with the
    // face's screen vertex of the same index. Corner order therefore matters, not just the set of
    // corners. The streamed k names the failing corner.
    void ExpectCorners(const rendDrawFace& f, const rendVector3 (&corners)[4])
    {
        ASSERT_EQ(f.numVertices, 4u);
        for (int k = 0; k < 4; k++) {
            rendVector3 s;
            camera->projectPoint(&s, &corners[k]);
            EXPECT_NEAR(f.aVertices[k].x, s.x, 1e-3f) << k;
            EXPECT_NEAR(f.aVertices[k].y, s.y, 1e-3f) << k;
            EXPECT_NEAR(f.aVertices[k].z, s.z, 1e-3f) << k;
        }
    }
    // CapsAndBeam compares face materials against this object's solid and textured entries by
    // address.
    rendTestMaterials materials;
    rendPolyline line{};
    rendThing thing{};
    rendMatrix34 world{};
};

// Edge and cap faces index their four vertices and texture vertices in identity order, so drawn
// corner i takes texture vertex i. Freeing must null every array checked below.
TEST_F(PolylineTest, SetUp)
{
    ASSERT_EQ(Init("tex.mat", "tex.mat", 4.0f, 4), 1);
    EXPECT_STREQ(line.name, "blade");
    const rendVector2 want[4] = {{63.99f, 0}, {0, 0}, {0, 31.99f}, {63.99f, 31.99f}};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(line.aEdgeTexVertices[i].x, want[i].x);
        EXPECT_FLOAT_EQ(line.aEdgeTexVertices[i].y, want[i].y);
        EXPECT_FLOAT_EQ(line.aCapTexVertices[i].x, want[i].x);
        EXPECT_EQ(line.edgeFace.aTexIdx[i], i);
        EXPECT_EQ(line.capFace.aVertIdx[i], i);
    }
    EXPECT_EQ(line.edgeFace.type, 0);
    EXPECT_EQ(line.capFace.numVertices, 4);
    rendPolyline_FreeContents(&line);
    EXPECT_EQ(line.aEdgeTexVertices, nullptr);
    EXPECT_EQ(line.aCapTexVertices, nullptr);
    EXPECT_EQ(line.edgeFace.aVertIdx, nullptr);
    EXPECT_EQ(line.capFace.aTexIdx, nullptr);
}

// With geometry 4, a material without a texture in cel 0 is refused whether it is the edge or the
// cap. Geometry 3 accepts solid materials. A missing material is refused either way.
TEST_F(PolylineTest, RefusedSetUps)
{
    struct Case {
        const char* edge;
        const char* cap;
        int geometry;
        int ok;
    };
    const Case cases[] = {
        {"tex.mat", "solid.mat", 4, 0}, // cap cel 0 has no texture
        {"solid.mat", "tex.mat", 4, 0},
        {"solid.mat", "solid.mat", 3, 1},
        {"missing.mat", "tex.mat", 3, 0},
        {"tex.mat", "missing.mat", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edge << " " << c.cap << " " << c.geometry);
        EXPECT_EQ(Init(c.edge, c.cap, 1.0f, c.geometry), c.ok);
        // Frees after every case, refused ones included, because the next Init's memset would
        // otherwise discard whatever pointers were set.
        rendPolyline_FreeContents(&line);
    }
    // rendPolyline_New applies the same refusal and returns null instead of 0.
    EXPECT_EQ(rendPolyline_New("x", "tex.mat", "solid.mat", 1, 1, 1, 4, 0, 0, 0), nullptr);
    rendPolyline* ok = rendPolyline_New("x", "tex.mat", "tex.mat", 1, 1, 1, 4, 0, 0, 0);
    ASSERT_NE(ok, nullptr);
    rendPolyline_Free(ok);
    // Free is expected to accept null.
    rendPolyline_Free(nullptr);
}

// With length 4 and geometry 3, the draw list gets the tip cap, then the base cap, then the beam,
// in that order. The caps sit 0.001 further along y than the beam. The caps use the cap material
// and the beam uses the edge material.
TEST_F(PolylineTest, CapsAndBeam)
{
    ASSERT_EQ(Init("tex.mat", "solid.mat", 4.0f, 3), 1);
    rendThing_SetPolyline(&thing, &line);
    EXPECT_EQ(rendPolyline_Draw(&thing, &world), 1);
    ASSERT_EQ(rendDrawList_numFaces, 3);
    // Beam corners run from the tip edge (half-height t at x 4) back to the base edge (half-height
    // b at x 0).
    const float t = 0.25f, b = 0.5f;
    const rendVector3 tip[4] = {{4 - t, 10.001f, -t}, {4 + t, 10.001f, -t}, {4 + t, 10.001f, t}, {4 - t, 10.001f, t}};
    const rendVector3 base[4] = {{-b, 10.001f, -b}, {b, 10.001f, -b}, {b, 10.001f, b}, {-b, 10.001f, b}};
    const rendVector3 beam[4] = {{4, 10, -t}, {4, 10, t}, {0, 10, b}, {0, 10, -b}};
    ExpectCorners(rendDrawList_aFaces[0], tip);
    ExpectCorners(rendDrawList_aFaces[1], base);
    ExpectCorners(rendDrawList_aFaces[2], beam);
    EXPECT_EQ(rendDrawList_aFaces[0].material, &materials.solid);
    EXPECT_EQ(rendDrawList_aFaces[2].material, &materials.textured);
    EXPECT_EQ(rendDrawList_aFaces[2].winding, 0);
}

// A zero length queues only the two caps. A non-zero length along the camera's line of sight also
// queues only the caps.
TEST_F(PolylineTest, NoBeamWithoutLengthOrSeenEndOn)
{
    ASSERT_EQ(Init("tex.mat", "tex.mat", 0.0f, 4), 1);
    rendThing_SetPolyline(&thing, &line);
    EXPECT_EQ(rendPolyline_Draw(&thing, &world), 1);
    EXPECT_EQ(rendDrawList_numFaces, 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(rendDrawList_aFaces[i].geometryMode, 4);
        EXPECT_NE(rendDrawList_aFaces[i].material, nullptr);
    }

    // Resets the draw list so the second count starts from zero.
    rendDrawList_Reset();
    // Sets the length directly, without a new Init, so only the view direction changes between the
    // two draws.
    line.length = 4.0f;
    world = rendMatrix_identity34; // looking straight away from the camera
    world.pos = {0, 10, 0};
    EXPECT_EQ(rendPolyline_Draw(&thing, &world), 1);
    EXPECT_EQ(rendDrawList_numFaces, 2);
}

} // namespace
