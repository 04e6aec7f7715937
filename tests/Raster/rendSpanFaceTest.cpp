// Gradient set-ups of the span-buffer path: reference triangle, plane
// gradients, depth step truncation, texel biases and mip levels.
#include "Raster/rendScanlineTestUtil.h"

namespace {

class rendSpanFaceTest : public rendScanlineFixture {
protected:
    rendSpanFace sf{};
    rendDrawFace* Face(const std::vector<rendVector3>& p)
    {
        rendDrawList_numFaces = 0;
        sf = rendSpanFace{};
        sf.face = AddFace(p);
        return sf.face;
    }
};

TEST_F(rendSpanFaceTest, ReferenceTriangle)
{
    int a, b, c;
    // A triangle uses 0, 1, 2 whichever vertex is on top.
    rendDrawFace* f = Face({{0, 30, 1}, {5, 0, 1}, {20, 40, 1}});
    rendRasterSpanBuf_ChooseRefVerts(f, &a, &b, &c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);

    // The worked quadrilateral: the line test gives direction +1 and C is P.
    f = Face({{10, 0, 1}, {30, 10, 1}, {20, 40, 1}, {0, 20, 1}});
    rendRasterSpanBuf_ChooseRefVerts(f, &a, &b, &c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 1);

    // The vertex after the top is the bottom: the other side is searched.
    f = Face({{10, 0, 1}, {20, 40, 1}, {0, 30, 1}, {-5, 10, 1}});
    rendRasterSpanBuf_ChooseRefVerts(f, &a, &b, &c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 3); // |-5 - 15| beats |0 - 15|

    // Next lies on the line A-B: direction -1, the farthest of the other side.
    f = Face({{0, 0, 1}, {10, 10, 1}, {20, 20, 1}, {-20, 15, 1}, {-8, 5, 1}});
    rendRasterSpanBuf_ChooseRefVerts(f, &a, &b, &c);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);

    // Every searched vertex at mid: C stays the first candidate.
    f = Face({{0, 0, 1}, {10, 5, 1}, {0, 10, 1}, {10, 50, 1}, {-10, 5, 1}});
    f->bottomVertex = 2;
    rendRasterSpanBuf_ChooseRefVerts(f, &a, &b, &c);
    EXPECT_EQ(c, 1);
}

TEST_F(rendSpanFaceTest, PerspectiveGradientsOfAPlane)
{
    // 1/z, u/z, v/z linear in screen: 1/z = 0.5 + 0.002 x - 0.001 y.
    auto invZ = [](float x, float y) { return 0.5f + 0.002f * x - 0.001f * y; };
    std::vector<rendVector3> p = {{10, 5, 0}, {15, 60, 0}, {90, 50, 0}, {80, 2, 0}};
    for (auto& v : p)
        v.z = 1.0f / invZ(v.x, v.y);
    rendDrawFace* f = Face(p);
    for (int i = 0; i < 4; i++) {
        // u/z = 0.3 x + 0.1, v/z = -0.2 y + 4 as planes
        f->aTexVertices[i].x = (0.3f * p[i].x + 0.1f) / invZ(p[i].x, p[i].y);
        f->aTexVertices[i].y = (-0.2f * p[i].y + 4.0f) / invZ(p[i].x, p[i].y);
    }
    rendRasterSpanBuf_SetupGradPersp(&sf, 0);
    EXPECT_NEAR(sf.dInvZdx, 0.002f, 1e-6f);
    EXPECT_NEAR(sf.dInvZdy, -0.001f, 1e-6f);
    EXPECT_NEAR(sf.dUZdx, 0.3f, 1e-4f);
    EXPECT_NEAR(sf.dUZdy, 0.0f, 1e-4f);
    EXPECT_NEAR(sf.dVZdx, 0.0f, 1e-4f);
    EXPECT_NEAR(sf.dVZdy, -0.2f, 1e-4f);
    EXPECT_EQ(sf.depthStep, (int32_t)std::trunc(sf.dInvZdx * 65536.0f));
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(sf.invZ[i], 1.0f / p[i].z);
        EXPECT_FLOAT_EQ(sf.uOverZ[i], f->aTexVertices[i].x * sf.invZ[i]);
    }
}

TEST_F(rendSpanFaceTest, PerspectiveDepthStepTruncatesTowardZero)
{
    // dInvZdx = -0.00001: the step is 0, not -1.
    auto invZ = [](float x) { return 0.5f - 0.00001f * x; };
    std::vector<rendVector3> p = {{0, 0, 0}, {0, 40, 0}, {100, 40, 0}};
    for (auto& v : p)
        v.z = 1.0f / invZ(v.x);
    Face(p);
    rendRasterSpanBuf_SetupGradPersp(&sf, 0);
    EXPECT_LT(sf.dInvZdx, 0.0f);
    EXPECT_GT(sf.dInvZdx * 65536.0f, -1.0f);
    EXPECT_EQ(sf.depthStep, 0);
}

TEST_F(rendSpanFaceTest, TexelBiasesFollowTheDirectionOfTheCoordinate)
{
    // Triangle 0 (0,0), 1 (0,10), 2 (10,10); u = a x + b y.
    struct Case {
        float a, b;
        int32_t bias;
    } cases[] = {
        {1.0f, 0.0f, 0x8000},  // grows to the right
        {0.0f, 1.0f, 0x8000},  // constant along rows, grows downward
        {0.0f, 0.0f, 0x8000},  // constant
        {0.0f, -1.0f, 0x7fff}, // constant along rows, falls downward
        {-1.0f, 5.0f, 0x7fff}, // falls to the right
    };
    const std::vector<rendVector3> p = {{0, 0, 2}, {0, 10, 2}, {10, 10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        for (int persp = 0; persp < 2; persp++) {
            rendDrawFace* f = Face(p);
            for (int i = 0; i < 3; i++) {
                f->aTexVertices[i].x = 100.0f + c.a * p[i].x + c.b * p[i].y; // u
                f->aTexVertices[i].y = 100.0f + c.b * p[i].x + c.a * p[i].y; // v with the roles swapped
            }
            if (persp)
                rendRasterSpanBuf_SetupGradPersp(&sf, 0);
            else
                rendRasterSpanBuf_SetupGradAffine(&sf, 0);
            EXPECT_EQ(sf.uBias, c.bias) << persp;
            const int32_t vBias = (c.b > 0 || (c.b == 0 && c.a >= 0)) ? 0x8000 : 0x7fff;
            EXPECT_EQ(sf.vBias, vBias) << persp;
        }
    }
}

TEST_F(rendSpanFaceTest, MipLevelByDistance)
{
    // Default distances 10, 20, 40; mip scale 1.
    const float dist[4] = {10.0f, 20.0f, 40.0f, 80.0f};
    rendCore_SetMipmapDistances(dist);
    struct Case {
        float d;
        int maxLevel, level;
    } cases[] = {
        {100.0f, 0, 0}, {15.0f, 1, 0}, {20.0f, 1, 0}, {20.5f, 1, 1}, {10.0f, 2, 0}, {10.5f, 2, 1},
        {20.0f, 2, 1},  {90.0f, 2, 2}, {15.0f, 3, 1}, {40.0f, 3, 2}, {40.5f, 3, 3}, {5.0f, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d << " " << c.maxLevel);
        Face({{0, 0, c.d}, {0, 10, c.d}, {10, 10, c.d}});
        rendRasterSpanBuf_SetupGradAffine(&sf, c.maxLevel);
        EXPECT_EQ(sf.mipLevel, c.level);
        rendRasterSpanBuf_SetupGradPersp(&sf, c.maxLevel);
        EXPECT_EQ(sf.mipLevel, c.level);
    }
    // The camera's mip scale multiplies the depth.
    rendCamera_mipScale = 2;
    Face({{0, 0, 15}, {0, 10, 15}, {10, 10, 15}});
    rendRasterSpanBuf_SetupGradAffine(&sf, 3);
    EXPECT_EQ(sf.mipLevel, 2);
}

TEST_F(rendSpanFaceTest, DegenerateReferenceTriangleGivesZeroGradients)
{
    Face({{0, 0, 2}, {5, 5, 3}, {10, 10, 4}}); // collinear
    rendRasterSpanBuf_SetupGradPersp(&sf, 0);
    EXPECT_EQ(sf.dInvZdx, 0.0f);
    EXPECT_EQ(sf.dInvZdy, 0.0f);
    EXPECT_EQ(sf.depthStep, 0);
    EXPECT_EQ(sf.uBias, 0x8000);
}

} // namespace
