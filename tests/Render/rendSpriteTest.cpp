// Sprites: set-up (texture vertices from the cel's texture, radius, index
// lists), refusals, and drawing: corners, texture vertices, modes, culling.
#include <gtest/gtest.h>

#include <cmath>

#include "Render/rendSprite.h"
#include "rendCoreTestUtil.h"
#include "rendThingTestUtil.h"

namespace {

// Fixture with a 320 x 200 view and the test materials installed. It holds one sprite drawn
// through a plain thing at world position y = 10.
class SpriteTest : public rendCoreFixture {
protected:
    void SetUp() override
    {
        rendCoreFixture::SetUp();
        MakeView(320, 200);
        rendThing_Init(&thing, nullptr);
        world = rendMatrix_identity34;
        // The sprite sits 10 units along +y. OutsideOrCrossingTheFrustum moves it to y = -5 to get
        // nothing drawn.
        world.pos = {0, 10, 0};
    }
    void TearDown() override
    {
        // This runs after every test, so each test leaves the sprite in a state FreeContents can
        // handle, including after a refused Init.
        rendSprite_FreeContents(&sprite);
        rendCoreFixture::TearDown();
    }
    // Zeroes the sprite before each set-up so no pointer from an earlier Init is kept. The fixed
    // arguments give the values SetUpFromTheCelTexture checks: name "spark", type 7, face type 1
    // and extra light 0.25.
    int Init(const char* material, int geometry, float w = 2.0f, float h = 1.0f, rendVector3 offset = {})
    {
        memset(&sprite, 0, sizeof(sprite));
        return rendSprite_Init(&sprite, "spark", 7, material, w, h, geometry, 3, 1, 0.25f, &offset);
    }
    // Declared before sprite, so the load hook is installed by the time Init looks up "tex.mat" or
    // "solid.mat".
    rendTestMaterials materials;
    rendSprite sprite{};
    rendThing thing{};
    rendMatrix34 world;
};

TEST_F(SpriteTest, SetUpFromTheCelTexture)
{
    // Width 6 and height 8 give half sizes 3 and 4, and the radius is sqrt(3*3 + 4*4) = 5.
    ASSERT_EQ(Init("tex.mat", 4, 6.0f, 8.0f), 1);
    EXPECT_STREQ(sprite.name, "spark");
    EXPECT_EQ(sprite.type, 7);
    EXPECT_EQ(sprite.face.type, 1);
    EXPECT_EQ(sprite.face.numVertices, 4);
    EXPECT_EQ(sprite.face.material, &materials.textured);
    EXPECT_EQ(sprite.face.extraLight, 0.25f);
    EXPECT_FLOAT_EQ(sprite.halfWidth, 3.0f);
    EXPECT_FLOAT_EQ(sprite.halfHeight, 4.0f);
    EXPECT_FLOAT_EQ(sprite.radius, 5.0f);
    // For the 64 x 32 texture the corners sit half a texel inside the edges: 0.5 and 63.5 across,
    // 31.5 and 0.5 down. The first two are on row 31.5.
    const rendVector2 want[4] = {{0.5f, 31.5f}, {63.5f, 31.5f}, {63.5f, 0.5f}, {0.5f, 0.5f}};
    ASSERT_NE(sprite.aTexVertices, nullptr);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(sprite.face.aVertIdx[i], i);
        EXPECT_EQ(sprite.face.aTexIdx[i], i);
        EXPECT_EQ(sprite.aTexVertices[i].x, want[i].x);
        EXPECT_EQ(sprite.aTexVertices[i].y, want[i].y);
    }
    // 63 'a' characters plus the terminator. The stored name keeps only the first 31.
    char longName[64];
    memset(longName, 'a', sizeof longName - 1);
    longName[63] = 0;
    rendSprite_FreeContents(&sprite);
    // A null offset is accepted, and geometry 3 over the textured material still sets up.
    ASSERT_EQ(rendSprite_Init(&sprite, longName, 0, "tex.mat", 1, 1, 3, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(strlen(sprite.name), 31u);
}

TEST_F(SpriteTest, RefusedSetUps)
{
    // An unknown material name makes the hook return null, so Init returns 0.
    EXPECT_EQ(Init("missing.mat", 3), 0);
    rendSprite_FreeContents(&sprite);
    // A textured sprite over a material whose cel 0 has no texture.
    EXPECT_EQ(Init("solid.mat", 4), 0);
    rendSprite_FreeContents(&sprite);
    rendVector3 offset = {};
    // rendSprite_New refuses the same textured-over-solid case by returning nullptr.
    EXPECT_EQ(rendSprite_New(0, "x", "solid.mat", 1, 1, 4, 0, 0, 0, &offset), nullptr);
    // Geometry 3 over the solid material succeeds and allocates no texture vertices or texture
    // indices.
    rendSprite* solid = rendSprite_New(0, "x", "solid.mat", 1, 1, 3, 0, 0, 0, &offset);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->aTexVertices, nullptr);
    EXPECT_EQ(solid->face.aTexIdx, nullptr);
    rendSprite_Free(solid);
    // Freeing a null sprite does nothing.
    rendSprite_Free(nullptr);
}

TEST_F(SpriteTest, FreeContentsForgetsWhatItFreed)
{
    ASSERT_EQ(Init("tex.mat", 4), 1);
    rendSprite_FreeContents(&sprite);
    EXPECT_EQ(sprite.aTexVertices, nullptr);
    EXPECT_EQ(sprite.face.aVertIdx, nullptr);
    EXPECT_EQ(sprite.face.aTexIdx, nullptr);
    // A second call after the pointers were nulled frees nothing again.
    rendSprite_FreeContents(&sprite);
}

TEST_F(SpriteTest, CornersAndTextureVertices)
{
    // Width 2 and height 1 give half sizes 1 and 0.5. With offset (0.5, 0, 0.25), x runs 0.5 - 1 =
    // -0.5 to 1.5 and z runs 0.25 - 0.5 = -0.25 to 0.75, all at the world y of 10.
    ASSERT_EQ(Init("tex.mat", 4, 2.0f, 1.0f, {0.5f, 0.0f, 0.25f}), 1);
    sprite.face.texOffset = {1.0f, -2.0f};
    rendThing_SetSprite(&thing, &sprite);
    thing.celNum = 0;
    ASSERT_EQ(rendSprite_Draw(&thing, &world), 1);
    ASSERT_EQ(rendDrawList_numFaces, 1);
    const rendDrawFace& f = rendDrawList_aFaces[0];
    ASSERT_EQ(f.numVertices, 4u);
    // The corner order (-x,-z), (+x,-z), (+x,+z), (-x,+z) matches the order of the sprite's
    // texture vertices.
    const rendVector3 corners[4] = {{-0.5f, 10, -0.25f}, {1.5f, 10, -0.25f}, {1.5f, 10, 0.75f}, {-0.5f, 10, 0.75f}};
    for (int i = 0; i < 4; i++) {
        rendVector3 s;
        camera->projectPoint(&s, &corners[i]);
        EXPECT_FLOAT_EQ(f.aVertices[i].x, s.x) << i;
        EXPECT_FLOAT_EQ(f.aVertices[i].y, s.y) << i;
        // The face's texOffset (1, -2) is added to each of the sprite's texture vertices.
        EXPECT_FLOAT_EQ(f.aTexVertices[i].x, sprite.aTexVertices[i].x + 1.0f) << i;
        EXPECT_FLOAT_EQ(f.aTexVertices[i].y, sprite.aTexVertices[i].y - 2.0f) << i;
    }
    EXPECT_EQ(f.geometryMode, 4);
    EXPECT_EQ(f.type, 1);
    // faceLight equals the 0.25 extra light given to Init.
    EXPECT_EQ(f.faceLight, 0.25f);
    EXPECT_EQ(f.material, &materials.textured);
    EXPECT_EQ(f.celNum, 0);
    EXPECT_EQ(f.winding, 0);
    // The draw list's texture-vertex pool grew by exactly the four corners.
    EXPECT_EQ(rendDrawList_numTexVertices, 4);
}

TEST_F(SpriteTest, SolidSpriteAndModes)
{
    ASSERT_EQ(Init("solid.mat", 3), 1);
    rendThing_SetSprite(&thing, &sprite);
    thing.curLightingMode = 2;
    ASSERT_EQ(rendSprite_Draw(&thing, &world), 1);
    const rendDrawFace& f = rendDrawList_aFaces[0];
    EXPECT_EQ(f.geometryMode, 3);
    // A solid sprite gets cel -1 and adds no texture vertices to the pool.
    EXPECT_EQ(f.lightingMode, 1); // lighting 2 with no light added becomes flat
    EXPECT_EQ(f.celNum, -1);
    EXPECT_EQ(rendDrawList_numTexVertices, 0);

    // Resetting between draws makes index 0 the face just drawn.
    rendDrawList_Reset();
    thing.curLightingMode = 3;
    ASSERT_EQ(rendSprite_Draw(&thing, &world), 1);
    EXPECT_EQ(rendDrawList_aFaces[0].lightingMode, 1); // no vertex light: flat at 0
    EXPECT_EQ(rendDrawList_aFaces[0].light, 0.0f);

    rendDrawList_Reset();
    // With the ambient-extra flag set and ambient 1, the face is drawn with lighting mode 0 and
    // carries the ambient as its extra light.
    rendCore_flags |= RENDCORE_AMBIENT_EXTRA;
    rendCamera_SetAmbientLight(camera, 1.0f);
    ASSERT_EQ(rendSprite_Draw(&thing, &world), 1);
    EXPECT_EQ(rendDrawList_aFaces[0].lightingMode, 0);
    EXPECT_EQ(rendDrawList_aFaces[0].extraLight, 1.0f);
}

TEST_F(SpriteTest, OutsideOrCrossingTheFrustum)
{
    ASSERT_EQ(Init("tex.mat", 4), 1);
    rendThing_SetSprite(&thing, &sprite);
    world.pos = {0, -5, 0};
    // Behind the view at y = -5, Draw returns 0 and queues nothing.
    EXPECT_EQ(rendSprite_Draw(&thing, &world), 0);
    EXPECT_EQ(rendDrawList_numFaces, 0);
    // Crossing the left edge: clipped, still queued.
    world.pos = {-10.5f, 10, 0};
    EXPECT_EQ(rendSprite_Draw(&thing, &world), 1);
    ASSERT_EQ(rendDrawList_numFaces, 1);
    for (unsigned i = 0; i < rendDrawList_aFaces[0].numVertices; i++)
        EXPECT_GE(rendDrawList_aFaces[0].aVertices[i].x, -1.0f);
    // The stored clip result stands in when things are not tested.
    rendCore_cullFlags = 0;
    thing.clipResult = 2;
    world.pos = {0, 10, 0};
    EXPECT_EQ(rendSprite_Draw(&thing, &world), 0);
}

} // namespace
