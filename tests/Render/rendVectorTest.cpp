// Vectors: normalisation (exact and approximate), division forms, the cross
// product's handedness, rotation and the angles of a direction.
#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

TEST(rendVector, NormaliseReturnsTheLengthAndKeepsZero)
{
    // The vector {3, 0, 4} has length sqrt(9 + 16) = 5, so the unit result is (0.6, 0, 0.8) and 5
    // is returned.
    rendVector3 v = {3, 0, 4}, out;
    EXPECT_FLOAT_EQ(rendVector_Normalize3(&out, &v), 5.0f);
    EXPECT_FLOAT_EQ(out.x, 0.6f);
    EXPECT_FLOAT_EQ(out.z, 0.8f);

    // dest starts at 7s so that an output left unwritten for a zero-length input fails the memcmp
    // against the zero vector.
    rendVector3 zero = {0, 0, 0}, dest = {7, 7, 7};
    EXPECT_EQ(rendVector_Normalize3(&dest, &zero), 0.0f);
    EXPECT_EQ(0, memcmp(&dest, &zero, sizeof dest));
    rendVector2 z2 = {0, 0};
    EXPECT_EQ(rendVector_Normalize2InPlace(&z2), 0.0f);
    rendVector4 z4 = {0, 0, 0, 0};
    EXPECT_EQ(rendVector_Normalize4InPlace(&z4), 0.0f);
    EXPECT_EQ(z4.w, 0.0f);
    // {1, 1, 1, 1} has length sqrt(4) = 2, so each component, w included, becomes 0.5.
    rendVector4 v4 = {1, 1, 1, 1};
    EXPECT_FLOAT_EQ(rendVector_Normalize4InPlace(&v4), 2.0f);
    EXPECT_FLOAT_EQ(v4.w, 0.5f);
}

// The expected lengths are the largest absolute component plus 0.34375 times the middle one plus
// 0.25 times the smallest, e.g. {1, -2, 3} sorts to 3, 2, 1 and gives 3 + 0.6875 + 0.25 = 3.9375.
TEST(rendVector, ApproximateLengthSortsTheComponents)
{
    struct Case {
        rendVector3 v;
        float len;
    } cases[] = {
        {{0, 0, 10}, 10.0f},
        {{-4, 3, 0}, 4 + 0.34375f * 3},
        {{1, -2, 3}, 3 + 0.34375f * 2 + 0.25f * 1},
        {{2, 2, 2}, 2 * (1 + 0.34375f + 0.25f)},
    };
    for (const Case& c : cases) {
        rendVector3 out;
        EXPECT_FLOAT_EQ(rendVector_NormalizeApprox3(&out, &c.v), c.len);
        // The components are compared with the input times the reciprocal of the returned length,
        // the form the approximate normalise is expected to follow.
        EXPECT_FLOAT_EQ(out.x, c.v.x * (1.0f / c.len));
        EXPECT_FLOAT_EQ(out.z, c.v.z * (1.0f / c.len));
    }
}

TEST(rendVector, ArithmeticForms)
{
    rendVector3 a = {1, 2, 3}, b = {4, 5, 6}, out;
    // For a = (1, 2, 3) and b = (4, 5, 6): x = 2*6 - 3*5 = -3, y = 3*4 - 1*6 = 6, z = 1*5 - 2*4 =
    // -3.
    rendVector_Cross3(&out, &a, &b);
    EXPECT_FLOAT_EQ(out.x, -3);
    EXPECT_FLOAT_EQ(out.y, 6);
    EXPECT_FLOAT_EQ(out.z, -3);
    rendVector3 x = {1, 0, 0}, y = {0, 1, 0};
    rendVector_Cross3InPlace(&x, &y); // right-handed: x cross y = z
    EXPECT_FLOAT_EQ(x.z, 1);
    // 1*4 + 2*5 + 3*6 = 32.
    EXPECT_FLOAT_EQ(rendVector_Dot3(&a, &b), 32);
    // The next calls chain on out: b - a = (3, 3, 3), adding a gives (4, 5, 6), and negating gives
    // x = -4.
    rendVector_Sub3(&out, &b, &a);
    EXPECT_FLOAT_EQ(out.y, 3);
    rendVector_Add3Acc(&out, &a);
    EXPECT_FLOAT_EQ(out.z, 6);
    rendVector_Neg3InPlace(&out);
    EXPECT_FLOAT_EQ(out.x, -4);
    rendVector_Div3(&out, &b, 2);
    EXPECT_FLOAT_EQ(out.y, 2.5f);
    rendVector2 v2 = {1, 3};
    rendVector_Div2InPlace(&v2, 3);
    EXPECT_EQ(v2.x, 1.0f / 3.0f); // divides each component
    rendVector4 v4 = {2, 4, 6, 8};
    rendVector_Scale4InPlace(&v4, 0.5f);
    EXPECT_FLOAT_EQ(v4.w, 4);
}

TEST(rendVector, RotateAndExtractAngles)
{
    const rendVector3 look = {0, 1, 0};
    // Pitch runs from -80 to 80 in steps of 20 and yaw from -160 to 160 in steps of 40, so pitch
    // stays clear of ±90.
    for (float p = -80; p <= 80; p += 20)
        for (float y = -160; y <= 160; y += 40) {
            SCOPED_TRACE(testing::Message() << p << "," << y);
            rendVector3 ang = {p, y, 0}, dir, back;
            // Rotating the +y look vector must give the look row of the matrix built from the same
            // angles.
            rendVector_Rotate3(&dir, &look, &ang);
            rendMatrix34 m;
            rendMatrix_BuildRotate(&m, &ang);
            EXPECT_NEAR(dir.x, m.look.x, 1e-6f);
            EXPECT_NEAR(dir.y, m.look.y, 1e-6f);
            EXPECT_NEAR(dir.z, m.look.z, 1e-6f);
            // Exact direction: the arcsine and arctangent series are good to
            // about 0.012 and 0.1 degrees.
            const double pr = p * M_PI / 180, yr = y * M_PI / 180;
            // For pitch p and yaw y the direction is (-sin y cos p, cos y cos p, sin p); p = y = 0
            // gives (0, 1, 0), the look vector itself.
            const rendVector3 exact = {(float)(-std::sin(yr) * std::cos(pr)), (float)(std::cos(yr) * std::cos(pr)),
                                       (float)std::sin(pr)};
            rendVector_ExtractAngles(&exact, &back);
            EXPECT_NEAR(back.x, p, 0.05f);
            EXPECT_NEAR(back.y, y, 0.15f);
            // A direction alone carries no roll, so the third angle must come back exactly 0.
            EXPECT_EQ(back.z, 0.0f);
        }
}

} // namespace
