// Geometry routines: triangle normals with tiny components snapped to zero,
// collinearity, plane distance and the angles between vectors.
#include "Render/rendGeometry.h"

#include <gtest/gtest.h>

namespace {

// Each case lists a triangle a, b, c and its expected unit normal. The x and y parts are compared
// exactly, so tiny components must come out as exactly zero. Swapping b and c in the second case
// flips the normal, so the winding order sets its sign. In the last case b-a is (0,2,0) and c-a is
// (0,0,3); their cross product (6,0,0) normalises to (1,0,0).
TEST(rendGeometry, TriangleNormal)
{
    struct Case {
        rendVector3 a, b, c, n;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 5e-7f}, {0, 0, 1}}, // y component about -5e-7: snapped
        {{1, 1, 1}, {1, 3, 1}, {1, 1, 4}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        rendVector3 n;
        rendGeometry_TriangleNormal(&n, &c.a, &c.b, &c.c);
        EXPECT_EQ(n.x, c.n.x);
        EXPECT_EQ(n.y, c.n.y);
        EXPECT_FLOAT_EQ(n.z, c.n.z);
    }
}

// The point (2, 0.001, 0) lies 0.001 off the line and still counts as collinear. The point
// (-3,0,0) lies behind the origin, so only the line matters, not the direction along it.
TEST(rendGeometry, Collinearity)
{
    const rendVector3 o = {0, 0, 0}, x = {1, 0, 0}, nearly = {2, 0.001f, 0}, off = {1, 1, 0}, back = {-3, 0, 0};
    EXPECT_EQ(rendGeometry_IsCollinear(&o, &x, &nearly), 1);
    EXPECT_EQ(rendGeometry_IsCollinear(&o, &x, &off), 0);
    EXPECT_EQ(rendGeometry_IsCollinear(&o, &x, &back), 1);
}

TEST(rendGeometry, PlaneDistanceAndAngles)
{
    // The plane goes through p with normal +z. The point `on` sits at z 5 against p's z 7, so the
    // expected 2 is the gap along the normal alone, and its x and y offsets play no part.
    const rendVector3 p = {3, 4, 7}, n = {0, 0, 1}, on = {10, -2, 5};
    EXPECT_FLOAT_EQ(rendGeometry_PlaneDistance(&p, &n, &on), 2.0f);

    const rendVector3 a = {1, 0, 0}, b = {0, 1, 0}, up = {0, 0, 1}, down = {0, 0, -1}, negA = {-1, 0, 0};
    // The axis gives the sign: the same quarter turn reads +90 about up and -90 about down, within
    // 0.02 degrees.
    EXPECT_NEAR(rendGeometry_SignedAngleAbout(&a, &b, &up), 90.0f, 0.02f);
    EXPECT_NEAR(rendGeometry_SignedAngleAbout(&a, &b, &down), -90.0f, 0.02f);
    // Equal and opposite vectors are expected to give exactly 0 and 180, with no tolerance.
    EXPECT_EQ(rendGeometry_SignedAngleAbout(&a, &a, &up), 0.0f);
    EXPECT_EQ(rendGeometry_SignedAngleAbout(&a, &negA, &up), 180.0f);
    EXPECT_EQ(rendGeometry_AngleBetween(&a, &a), 0.0f);
    EXPECT_NEAR(rendGeometry_AngleBetween(&a, &b), 90.0f, 0.02f);
}

TEST(rendGeometry, SnapToZero)
{
    // The x part equals the 0.001 threshold and is kept, so only magnitudes strictly below the
    // threshold become zero.
    rendVector3 v = {0.001f, -0.5f, -0.0005f};
    rendGeometry_SnapToZero(&v, 0.001f);
    EXPECT_EQ(v.x, 0.001f);
    EXPECT_EQ(v.y, -0.5f);
    EXPECT_EQ(v.z, 0.0f);
}

} // namespace
