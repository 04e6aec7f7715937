// Model drawing on captured committed faces: frustum rejection, back faces
// and the two-sided flag, lights, the lighting simplifications, hidden
// subtrees, the ancestor-light flag and the per-frame node matrix stamp.
#include <gtest/gtest.h>

#include <cmath>

#include "Render/rendLight.h"
#include "Render/rendModelDraw.h"
#include "Render/rendPuppet.h"
#include "rendCoreTestUtil.h"
#include "rendThingTestUtil.h"

namespace {

// Draws test models into a 320x200 view, with both colormap pointers on the fixture's own palette
// and the world matrix placing the model 10 along +y.
class ModelDrawTest : public rendCoreFixture {
protected:
    void SetUp() override
    {
        rendCoreFixture::SetUp();
        MakeView(320, 200);
        // With the current colormap equal to the palette colormap, full light can drop lighting
        // altogether; the lighting tests switch pCurrent to other to break that equality.
        rendColormap_pCurrent = &palette;
        rendColormap_pPalette = &palette;
        world = rendMatrix_identity34;
        // This position is why the undisturbed quad's depth reads 10 in the tests below.
        world.pos = {0, 10, 0};
    }
    void TearDown() override
    {
        rendThing_FreeContents(&thing);
        rendColormap_pCurrent = nullptr;
        rendColormap_pPalette = nullptr;
        rendCoreFixture::TearDown();
    }
    // Binds the model and draws it once in a new frame.
    int Draw(rendTestModel& m)
    {
        // The thing is bound afresh on each call, so tests that draw several models free its
        // contents between cases.
        rendThing_Init(&thing, nullptr);
        EXPECT_EQ(rendThing_SetModel(&thing, &m.model), 1);
        return DrawAgain();
    }
    int DrawAgain()
    {
        rendDrawList_Reset();
        // Advancing the frame number makes the node matrices rebuild; the same-frame test relies
        // on skipping this step.
        rendCore_frameNumber++;
        return rendModel_Draw(&thing, &world);
    }
    // Indexes the captured committed faces of the current draw list.
    rendDrawFace& Face(int i) { return rendDrawList_aFaces[i]; }

    rendColormap palette{};
    // A colormap distinct from palette, used only to make pCurrent differ from pPalette.
    rendColormap other{};
    rendMatrix34 world;
    rendThing thing{};
};

TEST_F(ModelDrawTest, FrontFaceIsQueued)
{
    rendTestModel m({-1});
    m.nodes[0].meshIndex = m.AddQuadMesh(1.0f, false, 0);
    int drawn = rendModel_numDrawn;
    EXPECT_EQ(Draw(m), 1);
    // A drawn model adds one to rendModel_numDrawn.
    EXPECT_EQ(rendModel_numDrawn, drawn + 1);
    ASSERT_EQ(rendDrawList_numFaces, 1);
    EXPECT_EQ(Face(0).numVertices, 4u);
    EXPECT_EQ(Face(0).winding, 0);
    EXPECT_EQ(Face(0).geometryMode, 3);
    // Min and max depth match because the quad faces the view at one distance.
    EXPECT_FLOAT_EQ(Face(0).minDepth, 10.0f);
    EXPECT_FLOAT_EQ(Face(0).maxDepth, 10.0f);
    EXPECT_EQ(rendDrawList_numVertices, 4);
    // The face has no material, so no texture vertices are queued.
    EXPECT_EQ(rendDrawList_numTexVertices, 0);
}

TEST_F(ModelDrawTest, OutsideTheFrustumDrawsNothing)
{
    rendTestModel m({-1});
    m.nodes[0].meshIndex = m.AddQuadMesh(1.0f);
    // Placed 10 behind instead of in front, the model fails the frustum test, so the draw returns
    // 0 and the counter is unchanged.
    world.pos = {0, -10, 0};
    int drawn = rendModel_numDrawn;
    EXPECT_EQ(Draw(m), 0);
    EXPECT_EQ(rendModel_numDrawn, drawn);
    EXPECT_EQ(rendDrawList_numFaces, 0);
    // The stored result stands in when things are not tested here.
    rendCore_cullFlags = 1;
    thing.clipResult = 2;
    EXPECT_EQ(DrawAgain(), 0);
    thing.clipResult = 0;
    world.pos = {0, 10, 0};
    EXPECT_EQ(DrawAgain(), 1);
}

TEST_F(ModelDrawTest, BackFacesAndTheTwoSidedFlag)
{
    struct Case {
        bool flip;
        bool twoSided;
        int flags;
        int faces;
        int winding;
    };
    const Case cases[] = {
        {false, false, 1, 1, 0}, {true, false, 1, 0, 0}, {true, false, 0, 1, 1}, {true, true, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flip << c.twoSided << c.flags);
        rendTestModel m({-1});
        m.nodes[0].meshIndex = m.AddQuadMesh(1.0f, c.flip, 0);
        if (c.twoSided)
            m.Face(0).type |= RENDFACE_TWO_SIDED;
        rendCore_flags = c.flags;
        Draw(m);
        ASSERT_EQ(rendDrawList_numFaces, c.faces);
        if (c.faces) {
            EXPECT_EQ(Face(0).winding, c.winding);
        }
        // Draw re-initialises the thing, so its previous contents are freed first.
        rendThing_FreeContents(&thing);
    }
}

TEST_F(ModelDrawTest, LightingSimplification)
{
    struct Case {
        const char* name;
        float intensities[4];
        bool samePalette;
        int lighting;
        float light;
    };
    // A spread of 0.01, below 1/64 (about 0.0156), still counts as one light for flat mode 2. All
    // zeros give mode 1. Full light with the palette colormap gives mode 0, with no lighting at
    // all.
    const Case cases[] = {
        {"full with palette colormap", {1, 1, 1, 1}, true, 0, 0},
        {"full with another colormap", {1, 1, 1, 1}, false, 2, 1},
        {"within 1/64", {0.5f, 0.51f, 0.5f, 0.505f}, true, 2, 0.5f},
        {"dark", {0, 0, 0, 0}, true, 1, 0},
        {"varying", {0.2f, 0.8f, 0.2f, 0.8f}, true, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendTestModel m({-1});
        m.nodes[0].meshIndex = m.AddQuadMesh(1.0f, false, 3);
        for (int i = 0; i < 4; i++)
            m.Mesh(0).aBaseIntensities[i] = c.intensities[i];
        rendColormap_pCurrent = c.samePalette ? &palette : &other;
        Draw(m);
        ASSERT_EQ(rendDrawList_numFaces, 1);
        EXPECT_EQ(Face(0).lightingMode, c.lighting);
        if (c.lighting == 1 || c.lighting == 2) {
            EXPECT_FLOAT_EQ(Face(0).light, c.light);
        }
        // Only per-vertex mode 3 queues intensities, one per corner of the quad.
        EXPECT_EQ(rendDrawList_numIntensities, c.lighting == 3 ? 4 : 0);
        rendThing_FreeContents(&thing);
    }
}

TEST_F(ModelDrawTest, AmbientFullLightAndForcedFlat)
{
    rendTestModel m({-1});
    m.nodes[0].meshIndex = m.AddQuadMesh(1.0f, false, 3);
    // With the ambient flag and an ambient of 1, the face needs no lighting (mode 0) but carries
    // an extra light of 1.
    rendCore_flags = RENDCORE_BACKFACE_CULL | RENDCORE_AMBIENT_EXTRA;
    rendCamera_SetAmbientLight(camera, 1.0f);
    Draw(m);
    ASSERT_EQ(rendDrawList_numFaces, 1);
    EXPECT_EQ(Face(0).lightingMode, 0);
    EXPECT_EQ(Face(0).extraLight, 1.0f);
    // Once the current colormap differs from the palette, the same full light has to be applied,
    // as flat mode 2 with light 1.
    rendColormap_pCurrent = &other;
    DrawAgain();
    EXPECT_EQ(Face(0).lightingMode, 2);
    EXPECT_EQ(Face(0).light, 1.0f);

    rendCamera_SetAmbientLight(camera, 0.0f);
    rendColormap_pCurrent = &palette;
    // Forced flat with no ambient gives mode 1, and the face's own extra light becomes its
    // faceLight.
    m.Face(0).type |= RENDFACE_FORCE_FLAT;
    m.Face(0).extraLight = 0.25f;
    DrawAgain();
    EXPECT_EQ(Face(0).lightingMode, 1);
    EXPECT_EQ(Face(0).faceLight, 0.25f);
    EXPECT_EQ(Face(0).type, RENDFACE_FORCE_FLAT);
}

TEST_F(ModelDrawTest, CameraLightsReachMeshesInRange)
{
    rendTestModel m({-1});
    m.nodes[0].meshIndex = m.AddQuadMesh(1.0f, false, 3, 0.2f);
    rendLight light;
    rendLight_Init(&light);
    rendVector3 near = {0, 8, 0};
    rendCamera_AddLight(camera, &light, &near);
    Draw(m);
    ASSERT_EQ(rendDrawList_numFaces, 1);
    // Each corner at distance sqrt(6) gets 2/sqrt(6) x (1 - 0.2 sqrt(6)) on top of 0.2.
    const float d = std::sqrt(6.0f);
    EXPECT_EQ(Face(0).lightingMode, 2);
    // sqrt(6) is about 2.449, so 1 - 0.2d is about 0.510 and 2/d about 0.816, giving about 0.617.
    // All four corners are equal, hence flat mode 2.
    EXPECT_NEAR(Face(0).light, 0.2f + (2.0f / d) * (1.0f - 0.2f * d), 1e-4f);

    rendCamera_ClearLights(camera);
    rendVector3 far = {0, 30, 0};
    rendCamera_AddLight(camera, &light, &far);
    DrawAgain();
    // At y = 30 the light adds nothing, leaving only the base 0.2.
    EXPECT_FLOAT_EQ(Face(0).light, 0.2f);

    // Flat lit faces take the light of the face.
    m.Mesh(0).lightingMode = 2;
    m.Face(0).lightingMode = 2;
    rendCamera_ClearLights(camera);
    rendCamera_AddLight(camera, &light, &near);
    DrawAgain();
    EXPECT_EQ(Face(0).lightingMode, 2);
    EXPECT_GT(Face(0).light, 0.3f);
    rendCamera_ClearLights(camera);
    DrawAgain();
    EXPECT_EQ(Face(0).lightingMode, 1); // no light at all
}

TEST_F(ModelDrawTest, HiddenNodeHidesItsSubtree)
{
    rendTestModel m({-1, 0, 1});
    for (int i = 0; i < 3; i++) {
        m.nodes[i].meshIndex = m.AddQuadMesh(0.5f, false, 0);
        // Node 0 sits at the origin, and nodes 1 and 2 each carry an offset of 2 along x; the
        // radius of 6 keeps the whole chain inside the model's bounds.
        m.nodes[i].position = {i ? 2.0f : 0.0f, 0, 0};
    }
    m.model.radius = 6.0f;
    Draw(m);
    EXPECT_EQ(rendDrawList_numFaces, 3);
    // Hiding node 1 also hides its child node 2, so only node 0's face remains.
    thing.aNodeHidden[1] = 1;
    DrawAgain();
    ASSERT_EQ(rendDrawList_numFaces, 1);
    EXPECT_LT(Face(0).maxX, 170); // node 0's quad about the centre
    thing.aNodeHidden[1] = 0;
    thing.aNodeHidden[2] = 1;
    DrawAgain();
    // Hiding the leaf removes only its own face.
    EXPECT_EQ(rendDrawList_numFaces, 2);
}

TEST_F(ModelDrawTest, LightFromAncestor)
{
    // A root with the flag and no ancestor to take from keeps its own lighting.
    rendTestModel lone({-1});
    lone.nodes[0].meshIndex = lone.AddQuadMesh(1.0f, false, 3, 0.5f);
    lone.nodes[0].flags = RENDNODE_LIGHT_FROM_ANCESTOR;
    Draw(lone);
    // The flag on a root changes nothing: the mesh keeps mode 3, and the face is flat at its base
    // 0.5.
    EXPECT_EQ(lone.Mesh(0).lightingMode, 3);
    ASSERT_EQ(rendDrawList_numFaces, 1);
    EXPECT_EQ(Face(0).lightingMode, 2);
    EXPECT_FLOAT_EQ(Face(0).light, 0.5f);
    rendThing_FreeContents(&thing);

    // A node whose parent also has the flag takes the grandparent's light.
    rendTestModel m({-1, 0, 1});
    for (int i = 0; i < 3; i++)
        m.nodes[i].meshIndex = m.AddQuadMesh(0.5f, false, 3, i == 0 ? 0.75f : 0.1f);
    m.nodes[1].flags = m.nodes[2].flags = RENDNODE_LIGHT_FROM_ANCESTOR;
    Draw(m);
    for (int i : {1, 2}) {
        // Node 2's parent is flagged too, so both flagged nodes take node 0's 0.75 rather than
        // node 1's own 0.1.
        EXPECT_EQ(m.Mesh(i).lightingMode, RENDMESH_LIGHT_FROM_PARENT);
        EXPECT_FLOAT_EQ(m.Mesh(i).meshLight, 0.75f);
        EXPECT_FLOAT_EQ(m.Face(i).extraLight, 0.75f);
    }
    ASSERT_EQ(rendDrawList_numFaces, 3);
    EXPECT_FLOAT_EQ(Face(2).faceLight, 0.75f);
}

TEST_F(ModelDrawTest, CelOfTheFaceOrItsMaterial)
{
    rendTestModel m({-1});
    m.nodes[0].meshIndex = m.AddQuadMesh(1.0f, false, 0);
    rendMaterial material{};
    material.numCels = 4;
    material.curCel = 2;
    m.Face(0).material = &material;
    Draw(m);
    // With the face's cel left at its default, the material's current cel 2 is queued.
    EXPECT_EQ(Face(0).celNum, 2);
    EXPECT_EQ(Face(0).material, &material);
    m.Face(0).celNum = 1;
    DrawAgain();
    // A cel set on the face takes precedence over the material's current cel.
    EXPECT_EQ(Face(0).celNum, 1);
}

TEST_F(ModelDrawTest, NodeMatricesBuiltOncePerFrame)
{
    rendTestModel m({-1});
    m.nodes[0].meshIndex = m.AddQuadMesh(1.0f, false, 0);
    Draw(m);
    // Drawing stamps the thing with the current frame number.
    EXPECT_EQ(thing.frame, rendCore_frameNumber);
    thing.aNodeMatrices[0].pos.y = 20.0f;
    rendDrawList_Reset();
    // The draw list is reset but the frame is not advanced, so the hand-edited matrix is kept and
    // the depth reads 20.
    rendModel_Draw(&thing, &world); // same frame: not rebuilt
    EXPECT_FLOAT_EQ(Face(0).minDepth, 20.0f);
    DrawAgain();
    // A new frame rebuilds the node matrices from world, so the depth is back to 10.
    EXPECT_FLOAT_EQ(Face(0).minDepth, 10.0f);
}

// The game closes the renderer while its menu shows and opens it again
// after: a thing drawn before is posed anew at its first draw after, where
// it stands then, however many frames it was drawn in before.
TEST_F(ModelDrawTest, NodeMatricesAreBuiltAnewAfterTheRendererOpensAgain)
{
    rendTestModel m({-1});
    m.nodes[0].meshIndex = m.AddQuadMesh(1.0f, false, 0);
    Draw(m);
    for (int i = 0; i < 40; i++)
        DrawAgain();
    rendCore_Close();
    ASSERT_EQ(rendCore_Open(0), 1);
    world.pos.y = 15.0f;
    // Every one of the three frames after reopening must show the new position, so no frame stamp
    // from before the close may pass as current.
    for (int frame = 1; frame <= 3; frame++) {
        SCOPED_TRACE(frame);
        rendDrawList_Reset();
        rendCore_StartFrame();
        ASSERT_EQ(rendModel_Draw(&thing, &world), 1);
        EXPECT_FLOAT_EQ(thing.aNodeMatrices[0].pos.y, 15.0f);
        EXPECT_FLOAT_EQ(Face(0).minDepth, 15.0f);
    }
}

TEST_F(ModelDrawTest, CapsAndCulledMeshes)
{
    rendTestModel m({-1, 0});
    m.nodes[0].meshIndex = m.AddQuadMesh(1.0f, false, 0);
    m.nodes[1].meshIndex = m.AddQuadMesh(1.0f, false, 0);
    m.nodes[1].position = {0, -20, 0}; // behind the camera
    // The radius covers both nodes, so the whole model passes the bounds test and only the mesh
    // behind the camera is dropped.
    m.model.radius = 25.0f;
    Draw(m);
    EXPECT_EQ(rendDrawList_numFaces, 1);
    rendCore_maxGeometryMode = 0;
    rendDrawList_Reset();
    // A geometry cap of 0 draws nothing, and rendThing_Draw returns 0.
    EXPECT_EQ(rendThing_Draw(&thing, &world), 0);
    EXPECT_EQ(rendDrawList_numFaces, 0);
    rendCore_maxGeometryMode = 2;
    DrawAgain();
    ASSERT_EQ(rendDrawList_numFaces, 1);
    // A cap of 2 clamps the face's mode from 3 down to 2.
    EXPECT_EQ(Face(0).geometryMode, 2);
}

} // namespace
