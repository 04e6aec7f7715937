// Render things: initial values, binding, node world matrices against an
// independent composition of the hierarchy, hidden subtrees, draw dispatch
// and freeing.
#include <gtest/gtest.h>

#include <array>

#include "Render/rendCore.h"
#include "Render/rendPuppet.h"
#include "Render/rendThing.h"
#include "rendThingTestUtil.h"

namespace {

// 4x4 row-major doubles: column vectors, p' = M p.
typedef std::array<double, 16> Mat4;

// 4 x 4 identity in the row-major layout used by Mul.
Mat4 Identity()
{
    Mat4 m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// Row-major product r = a * b, with r[i][j] = sum over k of a[i][k] * b[k][j]. The composition is
// computed in doubles so it does not share the engine's float arithmetic.
Mat4 Mul(const Mat4& a, const Mat4& b)
{
    Mat4 r{};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 4; k++)
                r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
    return r;
}

// The translation goes in the last column (elements 3, 7 and 11), matching p' = M p with column
// vectors.
Mat4 Translate(rendVector3 v)
{
    Mat4 m = Identity();
    m[3] = v.x;
    m[7] = v.y;
    m[11] = v.z;
    return m;
}

// The axes of a rendMatrix34 are its columns.
Mat4 FromRend(const rendMatrix34& r)
{
    // Columns 0 to 3 come from right, look, up and pos. The bottom row stays 0 0 0 1 from
    // Identity.
    Mat4 m = Identity();
    const rendVector3* axes[4] = {&r.right, &r.look, &r.up, &r.pos};
    for (int c = 0; c < 4; c++) {
        m[0 * 4 + c] = axes[c]->x;
        m[1 * 4 + c] = axes[c]->y;
        m[2 * 4 + c] = axes[c]->z;
    }
    return m;
}

Mat4 Rotation(rendVector3 angles)
{
    // Rotation uses the engine's own builder, so only the hierarchy composition is checked
    // independently, not the angle convention.
    rendMatrix34 r;
    rendMatrix_BuildRotate(&r, &angles);
    return FromRend(r);
}

void ExpectSame(const rendMatrix34& got, const Mat4& want)
{
    Mat4 g = FromRend(got);
    // Only the top three rows are compared; the bottom row of FromRend is always 0 0 0 1.
    for (int i = 0; i < 12; i++)
        EXPECT_NEAR(g[i], want[i], 1e-4) << "element " << i;
}

class ThingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The platform hooks are started before the thing is initialised. The fixture itself is
        // passed as the owner, which InitialValues checks.
        rendTest_StartHooks();
        rendThing_Init(&thing, this);
    }
    void TearDown() override { rendThing_FreeContents(&thing); }
    rendThing thing;
};

TEST_F(ThingTest, InitialValues)
{
    EXPECT_EQ(thing.type, RENDTHING_NONE);
    EXPECT_EQ(thing.pObject, nullptr);
    EXPECT_EQ(thing.owner, this);
    EXPECT_EQ(thing.celNum, -1);
    EXPECT_EQ(thing.geoset, -1);
    EXPECT_EQ(thing.wantedGeometryMode, 4);
    EXPECT_EQ(thing.wantedLightingMode, 3);
    EXPECT_EQ(thing.wantedTextureMode, 2);
    EXPECT_EQ(thing.curGeometryMode, 4);
    EXPECT_EQ(thing.curLightingMode, 3);
    EXPECT_EQ(thing.curTextureMode, 2);
    EXPECT_EQ(thing.puppet, nullptr);
    EXPECT_EQ(thing.frame, 0);
    // rendThing_New takes the owner pointer and starts from the same initial values as
    // rendThing_Init.
    rendThing* made = rendThing_New(&thing);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->owner, &thing);
    EXPECT_EQ(made->celNum, -1);
    rendThing_Free(made);
    // Freeing a null thing does nothing.
    rendThing_Free(nullptr);
}

TEST_F(ThingTest, NodeMatricesMatchAnIndependentComposition)
{
    // 0 root; 1 and 3 children of 0; 2 child of 1.
    rendTestModel m({-1, 0, 1, 0});
    const rendVector3 pos[4] = {{0.5f, 0, 0}, {0, 1, 0.2f}, {0.3f, 0.7f, 0}, {-1, 0, 0.5f}};
    const rendVector3 ang[4] = {{0, 30, 0}, {15, 0, 10}, {0, -45, 20}, {90, 0, 0}};
    const rendVector3 piv[4] = {{0.1f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.3f}, {0.05f, 0.05f, 0}};
    for (int i = 0; i < 4; i++) {
        m.nodes[i].position = pos[i];
        m.nodes[i].angles = ang[i];
        m.nodes[i].pivot = piv[i];
    }
    ASSERT_EQ(rendThing_SetModel(&thing, &m.model), 1);
    EXPECT_EQ(thing.type, RENDTHING_MODEL);
    rendMatrix34 world;
    rendVector3 wAngles = {10, 20, 30}, wPos = {5, -2, 1};
    rendMatrix_BuildRotateTranslate(&world, &wAngles, &wPos);
    rendPuppet_BuildNodeMatrices(&thing, &world);

    Mat4 want[4];
    const int parent[4] = {-1, 0, 1, 0};
    for (int i = 0; i < 4; i++) {
        // The expected local transform is T(position) * R(angles) * T(pivot). A child is also
        // pre-translated by minus its parent's pivot.
        Mat4 local = Mul(Mul(Translate(pos[i]), Rotation(ang[i])), Translate(piv[i]));
        if (parent[i] >= 0) {
            rendVector3 back = {-piv[parent[i]].x, -piv[parent[i]].y, -piv[parent[i]].z};
            local = Mul(Translate(back), local);
        }
        // want[parent] must already be filled. That holds because every parent here has a lower
        // index than its child.
        want[i] = Mul(parent[i] >= 0 ? want[parent[i]] : FromRend(world), local);
        SCOPED_TRACE(i);
        ExpectSame(thing.aNodeMatrices[i], want[i]);
    }
}

TEST_F(ThingTest, HiddenSubtreeKeepsRelativeMatrices)
{
    // The chain is 0 -> 1 -> 2 and 0 -> 3 -> 4, and node i sits at local y = i + 1.
    rendTestModel m({-1, 0, 1, 0, 3});
    for (int i = 0; i < 5; i++)
        m.nodes[i].position = {0, (float)(i + 1), 0};
    ASSERT_EQ(rendThing_SetModel(&thing, &m.model), 1);
    thing.aNodeHidden[3] = 1;
    thing.aNodeHidden[0] = 1; // the root's own flag does nothing
    rendMatrix34 world = rendMatrix_identity34;
    world.pos = {10, 0, 0};
    rendPuppet_BuildNodeMatrices(&thing, &world);
    EXPECT_FLOAT_EQ(thing.aNodeMatrices[0].pos.x, 10.0f);
    EXPECT_FLOAT_EQ(thing.aNodeMatrices[2].pos.x, 10.0f);
    // Node 2 accumulates y = 1 + 2 + 3 = 6 and takes x = 10 from the world matrix.
    EXPECT_FLOAT_EQ(thing.aNodeMatrices[2].pos.y, 6.0f);
    // Node 3 is hidden, so both it and its child 4 keep their base matrices instead of world ones.
    for (int i : {3, 4})
        rendTest_ExpectMatrixNear(thing.aNodeMatrices[i], m.nodes[i].baseMatrix);
}

TEST_F(ThingTest, DrawDispatch)
{
    // Camera and light things draw nothing, and Draw returns 0 for them.
    rendCore_maxGeometryMode = 5;
    int dummy = 0;
    // The dummy int only gives the thing a non-null pointer to hold.
    rendThing_SetCamera(&thing, (rendCamera*)&dummy);
    EXPECT_EQ(thing.type, RENDTHING_CAMERA);
    EXPECT_EQ(rendThing_Draw(&thing, &rendMatrix_identity34), 0);
    rendThing_SetLight(&thing, (rendLight*)&dummy);
    EXPECT_EQ(thing.type, RENDTHING_LIGHT);
    EXPECT_EQ(rendThing_Draw(&thing, &rendMatrix_identity34), 0);
    thing.celNum = 3;
    // Binding a sprite or a polyline puts celNum back to -1.
    rendThing_SetSprite(&thing, nullptr);
    EXPECT_EQ(thing.type, RENDTHING_SPRITE);
    EXPECT_EQ(thing.celNum, -1);
    thing.celNum = 3;
    rendThing_SetPolyline(&thing, nullptr);
    EXPECT_EQ(thing.type, RENDTHING_POLYLINE);
    EXPECT_EQ(thing.celNum, -1);
    rendThing_SetParticles(&thing, nullptr);
    EXPECT_EQ(thing.type, RENDTHING_PARTICLES);
    // The thing goes back to its initial state before TearDown runs FreeContents.
    rendThing_Init(&thing, nullptr);
}

TEST_F(ThingTest, FreeContentsForgetsWhatItFreed)
{
    rendTestModel m({-1, 0});
    ASSERT_EQ(rendThing_SetModel(&thing, &m.model), 1);
    // A puppet is attached so FreeContents also has a puppet to release.
    ASSERT_NE(rendPuppet_New(&thing), nullptr);
    rendThing_FreeContents(&thing);
    EXPECT_EQ(thing.aNodeMatrices, nullptr);
    EXPECT_EQ(thing.aNodeExtraAngles, nullptr);
    EXPECT_EQ(thing.aNodeHidden, nullptr);
    EXPECT_EQ(thing.puppet, nullptr);
    rendThing_FreeContents(&thing); // a second call frees nothing twice
}

TEST_F(ThingTest, BindingAgainReplacesNodeArrays)
{
    rendTestModel small({-1});
    rendTestModel big({-1, 0, 0});
    ASSERT_EQ(rendThing_SetModel(&thing, &small.model), 1);
    ASSERT_EQ(rendThing_SetModel(&thing, &big.model), 1);
    // Index 2 is valid only if the node arrays were reallocated for the three-node model.
    thing.aNodeHidden[2] = 1; // sized for the new model (AddressSanitizer checks)
    // Rebinding leaves the geoset at -1.
    EXPECT_EQ(thing.geoset, -1);
}

} // namespace
