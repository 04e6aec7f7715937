// Face records: initialisation keeps the modes; releasing the index lists
// clears the pointers so a second release frees nothing twice.
#include "General/stdCore.h"
#include "Render/rendFace.h"

#include <gtest/gtest.h>

namespace {

struct FaceFixture : ::testing::Test {
    stdPlatformHooks hs{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
    }
    void TearDown() override { stdCore_Shutdown(); }
};

TEST_F(FaceFixture, InitKeepsTheModes)
{
    rendFace face;
    face.geometryMode = 4;
    face.lightingMode = 3;
    face.textureMode = 1;
    face.celNum = 7;
    face.extraLight = 0.5f;
    EXPECT_EQ(rendFace_Init(&face), 1);
    EXPECT_EQ(face.geometryMode, 4);
    EXPECT_EQ(face.lightingMode, 3);
    EXPECT_EQ(face.textureMode, 1);
    EXPECT_EQ(face.celNum, -1);
    EXPECT_EQ(face.extraLight, 0.0f);
    EXPECT_EQ(face.aVertIdx, nullptr);
    EXPECT_EQ(face.aTexIdx, nullptr);
    EXPECT_EQ(face.material, nullptr);
    EXPECT_EQ(face.numVertices, 0);
}

TEST_F(FaceFixture, FreeContentsClearsTheLists)
{
    rendFace* face = rendFace_New();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->celNum, -1);
    face->numVertices = 3;
    face->aVertIdx = static_cast<int*>(hs.alloc(3 * sizeof(int)));
    face->aTexIdx = static_cast<int*>(hs.alloc(3 * sizeof(int)));
    rendFace_FreeContents(face);
    EXPECT_EQ(face->aVertIdx, nullptr);
    EXPECT_EQ(face->aTexIdx, nullptr);
    rendFace_FreeContents(face); // a second release frees nothing
    rendFace_Free(face);         // nor does the final free
    rendFace_Free(nullptr);
}

} // namespace
