// Lights: defaults, spot cones, per-vertex lighting with its clamp and mean,
// flat face lighting that skips inactive lights, and the distance-only forms.
#include "General/stdCore.h"
#include "General/stdMath.h"
#include "Render/rendFace.h"
#include "Render/rendLight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Starts from the Init defaults and sets only intensity, near range and far range.
rendLight Light(float intensity, float range, float farRange)
{
    rendLight l;
    rendLight_Init(&l);
    l.intensity = intensity;
    l.range = range;
    l.farRange = farRange;
    return l;
}

TEST(rendLight, DefaultsAndSpotAngles)
{
    static stdPlatformHooks hs;
    stdCore_InitDefaultHooks(&hs);
    stdCore_Startup(&hs);
    rendLight* l = rendLight_New();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->type, RENDLIGHT_POINT);
    EXPECT_EQ(l->active, 1);
    EXPECT_EQ(l->intensity, 1.0f);
    EXPECT_EQ(l->color, 0xFFFFFFu);
    EXPECT_EQ(l->cosOuter, 0.0f);
    // The cosines of both angles are stored, and coneFactor is 1/(cosInner - cosOuter). For 30 and
    // 60 degrees that is about 1/(0.866-0.5), roughly 2.73. It scales a cosine lying between the
    // two edges into a fraction of full light.
    rendLight_SetSpotAngles(l, 30, 60);
    float s, c30, c60;
    stdMath_SinCos(30, &s, &c30);
    stdMath_SinCos(60, &s, &c60);
    EXPECT_EQ(l->angleInner, 30.0f);
    EXPECT_EQ(l->cosInner, c30);
    EXPECT_EQ(l->cosOuter, c60);
    EXPECT_FLOAT_EQ(l->coneFactor, 1.0f / (c30 - c60));
    rendLight_FreeContents(l);
    rendLight_Free(l);
    rendLight_Free(nullptr);
    stdCore_Shutdown();
}

TEST(rendLight, PointLightOnVertices)
{
    rendLight l = Light(1.0f, 5.0f, 10.0f);
    rendLight* lights[] = {&l};
    const rendVector3 lightPos[] = {{0, 0, 2}}, dirs[] = {{0, 0, 0}};
    const rendVector3 verts[] = {{0, 0, 0}, {0, 0, 0}, {0, 0, -10}};
    const rendVector3 normals[] = {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}};
    const float base[] = {0.1f, 0.2f, 0.3f};
    float lit[3];
    // The last argument is the falloff per unit of distance: a vertex gets base + intensity*(1 -
    // falloff*distance). Vertex 0 is 2 away and so gets 0.1 + 0.6 = 0.7. Vertex 2 is 12 away,
    // beyond both the range of 5 and the far range of 10. The return value is the mean over the
    // vertices.
    const float mean = rendLight_LightVertices(lights, lightPos, dirs, 1, normals, verts, base, lit, 3, 0.2f);
    EXPECT_FLOAT_EQ(lit[0], 0.1f + 1.0f * (1.0f - 0.2f * 2)); // facing, in range
    EXPECT_FLOAT_EQ(lit[1], 0.2f);                             // facing away
    EXPECT_FLOAT_EQ(lit[2], 0.3f);                             // out of range
    EXPECT_FLOAT_EQ(mean, (lit[0] + lit[1] + lit[2]) / 3);
    // A vertex count of 0 returns 0 instead of a mean over nothing.
    EXPECT_EQ(rendLight_LightVertices(lights, lightPos, dirs, 1, normals, verts, base, lit, 0, 0.2f), 0.0f);

    // Clamped at full light.
    rendLight strong = Light(5.0f, 50.0f, 50.0f);
    rendLight* two[] = {&strong, &strong};
    const rendVector3 pos2[] = {{0, 0, 1}, {0, 0, 1}}, dirs2[] = {{0, 0, 0}, {0, 0, 0}};
    // Each strong light at distance 1 adds 5*(1-0.2) = 4, so the sum would be 8.1 before the clamp
    // to 1.
    rendLight_LightVertices(two, pos2, dirs2, 2, normals, verts, base, lit, 1, 0.2f);
    EXPECT_EQ(lit[0], 1.0f);
}

TEST(rendLight, SpotConeOnVertices)
{
    rendLight l = Light(1.0f, 50.0f, 50.0f);
    l.type = RENDLIGHT_SPOT;
    rendLight_SetSpotAngles(&l, 20, 40);
    rendLight* lights[] = {&l};
    // The direction is compared with the vertex-to-light direction d.
    const rendVector3 lightPos[] = {{0, 0, 10}};
    const rendVector3 normals[] = {{0, 0, 1}};
    const float base[] = {0.0f};
    float lit[1];
    struct Case {
        float degreesOff; // angle between the light's direction and d
        bool lit, full;
    } cases[] = {{0, true, true}, {50, false, false}, {30, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degreesOff);
        const float r = c.degreesOff * (float)M_PI / 180.0f;
        const rendVector3 dirs[] = {{std::sin(r), 0, std::cos(r)}};
        const rendVector3 verts[] = {{0, 0, 0}};
        rendLight_LightVertices(lights, lightPos, dirs, 1, normals, verts, base, lit, 1, 0.02f);
        // The light is 10 above the vertex, so full light is 1 - 0.02*10 = 0.8.
        const float full = 1.0f - 0.02f * 10;
        if (!c.lit) {
            EXPECT_EQ(lit[0], 0.0f);
        }
        else if (c.full) {
            EXPECT_FLOAT_EQ(lit[0], full);
        }
        else {
            EXPECT_GT(lit[0], 0.0f);
            EXPECT_LT(lit[0], full);
        }
    }
    // At the inner edge exactly: full intensity.
    const rendVector3 edge[] = {{std::sqrt(1 - l.cosInner * l.cosInner), 0, l.cosInner}};
    const rendVector3 verts[] = {{0, 0, 0}};
    rendLight_LightVertices(lights, lightPos, edge, 1, normals, verts, base, lit, 1, 0.0f);
    EXPECT_FLOAT_EQ(lit[0], 1.0f);
}

TEST(rendLight, FacesSkipInactiveLights)
{
    rendLight on = Light(0.6f, 20, 20), off = Light(5.0f, 20, 20);
    off.active = 0;
    // The inactive light comes first and is strong enough to push the result past 1 if it counted,
    // so the expected 0.2 shows it is skipped. A null direction list is accepted here for point
    // lights.
    rendLight* lights[] = {&off, &on};
    const rendVector3 pos[] = {{0, 0, 4}, {0, 0, 4}};
    const rendVector3 verts[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    int idx[] = {0, 1, 2};
    rendFace face;
    rendFace_Init(&face);
    face.numVertices = 3;
    face.aVertIdx = idx;
    face.normal = {0, 0, 1};
    const float light = rendLight_LightFaces(lights, pos, nullptr, 2, &face, &face.normal, verts, 0.1f);
    EXPECT_FLOAT_EQ(light, 0.6f - 0.1f * 4); // approximate length of (0, 0, 4) is 4
    off.active = 1;
    EXPECT_GE(rendLight_LightFaces(lights, pos, nullptr, 2, &face, &face.normal, verts, 0.1f), 1.0f);

    // By distance only: the light 4 units above the plane.
    off.active = 0;
    EXPECT_FLOAT_EQ(rendLight_LightFacesNoNormals(lights, pos, 2, &face, verts, 0.1f), 0.6f - 0.4f);
    rendFace empty;
    rendFace_Init(&empty);
    // A face with no vertices gives 0.
    EXPECT_EQ(rendLight_LightFaces(lights, pos, nullptr, 2, &empty, &face.normal, verts, 0.1f), 0.0f);
}

TEST(rendLight, VerticesByDistanceOnly)
{
    // Both lights are 3 away, beyond their near range of 1. Light a's far range of 6 reaches,
    // giving 0.5 - 0.1*3 = 0.2 on top of the base of 0.1.
    rendLight a = Light(0.5f, 1, 6), b = Light(0.5f, 1, 2);
    rendLight* lights[] = {&a, &b};
    const rendVector3 pos[] = {{3, 0, 0}, {3, 0, 0}};
    const rendVector3 verts[] = {{0, 0, 0}};
    const float base[] = {0.1f};
    float lit[1];
    rendLight_LightVerticesNoNormals(lights, pos, 2, verts, base, lit, 1, 0.1f);
    EXPECT_FLOAT_EQ(lit[0], 0.1f + 0.5f - 0.3f); // b's far range does not reach
}

} // namespace
