// Tests of the degree math: the table rows and the value table of the
// angle, trigonometry, series and distance routines, the quirks callers
// see (the cosine read one step short, the tangent's last step), table
// bounds at quadrant edges, and the control word restored after a floor.
#include "General/stdCore.h"
#include "General/stdMath.h"
#include "Platform/platFpu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class stdMathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
    }
};

TEST_F(stdMathTest, TableRows)
{
    const struct {
        const float* table;
        int index;
        float want;
        float tolerance;
    } rows[] = {
        {stdMath_aSinTable, 0, 0.0f, 0.0f},          {stdMath_aSinTable, 1, 0.000383f, 0.0f},
        {stdMath_aSinTable, 2048, 0.707107f, 0.0f},  {stdMath_aSinTable, 4094, 1.0f, 0.0f},
        {stdMath_aSinTable, 4095, 1.0f, 0.0f},       {stdMath_aTanTable, 0, 0.0f, 0.0f},
        {stdMath_aTanTable, 1, 0.000383f, 5e-7f},    {stdMath_aTanTable, 2047, 0.999233f, 5e-7f},
        {stdMath_aTanTable, 2048, 1.0f, 0.0f},       {stdMath_aTanTable, 4000, 27.150114f, 0.0f},
        {stdMath_aTanTable, 4094, 1303.6666f, 0.0f}, {stdMath_aTanTable, 4095, 2607.0725f, 0.0f},
    };
    for (const auto& r : rows) {
        const char* name = r.table == stdMath_aSinTable ? "S" : "T";
        if (r.tolerance == 0.0f) {
            EXPECT_EQ(r.table[r.index], r.want) << name << "[" << r.index << "]";
        }
        else {
            EXPECT_NEAR(r.table[r.index], r.want, r.tolerance) << name << "[" << r.index << "]";
        }
    }
    // Six decimals, as near as a float holds them.
    for (int i = 0; i < STDMATH_TABLE_SIZE; i += 97) {
        double sixDecimals = std::round(stdMath_aSinTable[i] * 1e6) / 1e6;
        EXPECT_EQ(stdMath_aSinTable[i], (float)sixDecimals) << "S[" << i << "]";
    }
}

TEST_F(stdMathTest, AngleTable)
{
    const struct {
        float (*fn)(float);
        float in, want;
    } cases[] = {
        {stdMath_NormalizeAngle, -90.0f, 270.0f},       {stdMath_NormalizeAngle, 725.0f, 5.0f},
        {stdMath_NormalizeAngle, -360.0f, 0.0f},        {stdMath_NormalizeAngle, 359.5f, 359.5f},
        {stdMath_NormalizeAngle, 720.0f, 0.0f},         {stdMath_NormalizeAngle, -0.0f, 0.0f},
        {stdMath_NormalizeAngle, -725.0f, 355.0f},      {stdMath_NormalizeAngleSigned, 190.0f, -170.0f},
        {stdMath_NormalizeAngleSigned, 180.0f, 180.0f}, {stdMath_NormalizeAngleSigned, -180.0f, 180.0f},
        {stdMath_NormalizeAngleSigned, -10.0f, -10.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.fn(c.in), c.want) << c.in;
    }
    EXPECT_EQ(stdMath_DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_EQ(stdMath_DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_EQ(stdMath_DeltaAngle(0.0f, 180.0f), 180.0f);
    EXPECT_EQ(stdMath_DeltaAngle(-90.0f, 90.0f), -180.0f); // exactly -180 is kept
}

TEST_F(stdMathTest, SinCosValues)
{
    float s, c;
    stdMath_SinCos(0.0f, &s, &c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
    stdMath_SinCos(90.0f, &s, &c);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(c, 0.0f);
    stdMath_SinCos(30.0f, &s, &c);
    EXPECT_NEAR(s, 0.5f, 0.0002f);
    stdMath_SinCos(-90.0f, &s, &c);
    EXPECT_NEAR(s, -1.0f, 1e-6f);

    // The cosine reads the mirrored table one step short: cos 60 is the sine
    // of 4095 - 2730 steps (29.99 degrees), not 0.5.
    stdMath_SinCos(60.0f, &s, &c);
    const float frac = 60.0f * 45.511112f - 2730.0f;
    const float want = stdMath_aSinTable[1365] + (stdMath_aSinTable[1364] - stdMath_aSinTable[1365]) * frac;
    EXPECT_EQ(c, want);
    EXPECT_GT(std::fabs(c - 0.5f), 1e-4f);

    // Within the tables' accuracy everywhere (the short mirror costs one step).
    for (float a = -720.0f; a <= 720.0f; a += 0.37f) {
        stdMath_SinCos(a, &s, &c);
        double r = a * M_PI / 180.0;
        ASSERT_NEAR(s, std::sin(r), 4e-4) << a;
        ASSERT_NEAR(c, std::cos(r), 4e-4) << a;
    }
}

// Float rounding can land an angle just under a quadrant's end on the next
// quadrant's first step; the reading stays inside the table (the address
// sanitizer watches the globals) and the value stays on the curve.
TEST_F(stdMathTest, QuadrantEdgesStayInsideTheTables)
{
    const float edges[] = {90.0f, 180.0f, 270.0f, 360.0f};
    for (float edge : edges) {
        float a = std::nextafter(edge, 0.0f);
        float s, c;
        stdMath_SinCos(a, &s, &c);
        double r = a * M_PI / 180.0;
        EXPECT_NEAR(s, std::sin(r), 4e-4) << a;
        EXPECT_NEAR(c, std::cos(r), 4e-4) << a;
        EXPECT_TRUE(std::isfinite(stdMath_Tan(a))) << a;
    }
    float s, c;
    stdMath_SinCos(1e10f, &s, &c);
    EXPECT_TRUE(std::isfinite(s) && std::isfinite(c));
    stdMath_SinCos(std::numeric_limits<float>::quiet_NaN(), &s, &c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    EXPECT_TRUE(std::isnan(stdMath_Tan(std::numeric_limits<float>::infinity())));
}

TEST_F(stdMathTest, TanValues)
{
    EXPECT_EQ(stdMath_Tan(45.0f), 1.0f);
    EXPECT_EQ(stdMath_Tan(-45.0f), -stdMath_aTanTable[2047]);
    EXPECT_NEAR(stdMath_Tan(-45.0f), -0.999233f, 1e-6f);
    EXPECT_EQ(stdMath_Tan(0.0f), 0.0f);
    EXPECT_NEAR(stdMath_Tan(30.0f), std::tan(M_PI / 6), 1e-4);
    EXPECT_NEAR(stdMath_Tan(135.0f), -1.0f, 1e-3f);
    // The last step before 90 runs from T[4095] to -T[4095], through 0 at its middle.
    const float step = 90.0f / 4096.0f;
    EXPECT_NEAR(stdMath_Tan(90.0f - step / 2.0f), 0.0f, 20.0f);
    EXPECT_NEAR(stdMath_Tan(90.0f - step), stdMath_aTanTable[4095], 30.0f);
}

TEST_F(stdMathTest, ArcSinTable)
{
    EXPECT_EQ(stdMath_ArcSin1(1.0f), 90.0f);
    EXPECT_EQ(stdMath_ArcSin1(0.0f), 0.0f);
    const float samples[] = {0.1f, 0.5f, 0.7f, 0.72f, 0.9f, 0.99f};
    for (float s : samples) {
        double want = std::asin(s) * 180.0 / M_PI;
        EXPECT_EQ(stdMath_ArcSin1(-s), -stdMath_ArcSin1(s)) << s;
        EXPECT_NEAR(stdMath_ArcSin1(s), want, 1.5) << s;
        EXPECT_NEAR(stdMath_ArcSin2(s), want, 0.3) << s;
        EXPECT_NEAR(stdMath_ArcSin3(s), want, 0.1) << s;
    }
    // The series for 0.5 by hand: 0.5 + 0.212749 x 0.125.
    EXPECT_FLOAT_EQ(stdMath_ArcSin1(0.5f), (0.5f + 0.212749f * 0.125f) * 57.295784f);
}

TEST_F(stdMathTest, ArcTanTable)
{
    float (*const fns[])(float, float) = {stdMath_ArcTan1, stdMath_ArcTan2, stdMath_ArcTan3, stdMath_ArcTan4};
    const struct {
        float a, b, want;
    } exact[] = {{1, 0, 0}, {0, 1, -90}, {-1, 0, -180}, {0, -1, 90}, {0, 0, 0}};
    for (auto fn : fns)
        for (const auto& c : exact) {
            EXPECT_EQ(fn(c.a, c.b), c.want) << c.a << "," << c.b;
        }
    // Minus the angle of (a, b): compare against atan2 over the circle.
    const double tolerance[] = {0.7, 0.3, 0.2, 0.1};
    for (int f = 0; f < 4; f++) {
        for (int deg = -179; deg <= 180; deg += 7) {
            double r = deg * M_PI / 180.0;
            float got = fns[f]((float)std::cos(r), (float)std::sin(r));
            double diff = std::remainder(got + deg, 360.0);
            EXPECT_NEAR(diff, 0.0, tolerance[f]) << "ArcTan" << f + 1 << " at " << deg;
        }
    }
}

TEST_F(stdMathTest, DistanceAndIntegerTable)
{
    EXPECT_EQ(stdMath_Dist3D1(0, 0, 10), 10.0f);
    EXPECT_EQ(stdMath_Dist3D1(3, -4, 0), 5.5f);
    EXPECT_EQ(stdMath_Dist3D1(-1, 2, -3), 3.0f + 1.0f + 0.5f);
    EXPECT_EQ(stdMath_Dist3D2(1, 2, 3), 3.0f + 0.625f + 0.5f);
    EXPECT_EQ(stdMath_Dist3D3(3, 1, 2), 3.0f + 0.6875f + 0.5f);
    EXPECT_EQ(stdMath_Dist2D1(3, -4), 5.5f);
    EXPECT_EQ(stdMath_Dist2D2(-3, 4), 4.75f);
    EXPECT_EQ(stdMath_Dist2D3(4, 3), 5.125f);
    EXPECT_EQ(stdMath_Dist2D4(3, 4), 5.0f);
    EXPECT_EQ(stdMath_Dist2D4(0, 8), 8.0f);

    EXPECT_EQ(stdMath_IntPow(2.0f, 3), 8.0f);
    EXPECT_EQ(stdMath_IntPow(2.0f, 1), 2.0f);
    EXPECT_EQ(stdMath_IntPow(2.0f, 0), 2.0f);
    EXPECT_EQ(stdMath_IntPow(2.0f, -2), 2.0f);

    const struct {
        int a, b, q, r;
    } divs[] = {{7, 2, 3, 1}, {-7, 2, -4, 1}, {7, -2, -4, -1}, {-8, 2, -4, 0}, {5, 0, 0, 0}};
    for (const auto& d : divs) {
        int q = 99, r = 99;
        EXPECT_EQ(stdMath_FloorDivMod(d.a, d.b, &q, &r), d.q) << d.a << "/" << d.b;
        EXPECT_EQ(q, d.q);
        EXPECT_EQ(r, d.r);
    }
    EXPECT_EQ(stdMath_Sqrt(16.0f), 4.0f);
}

TEST_F(stdMathTest, FloorRoundsDownAndRestoresTheDefaultWord)
{
    const struct {
        float in, want;
    } cases[] = {{-1.5f, -2.0f}, {2.5f, 2.0f}, {3.0f, 3.0f}, {-0.25f, -1.0f}, {1e9f, 1e9f}};
    for (const auto& c : cases) {
        EXPECT_EQ(stdMath_Floor(c.in), c.want) << c.in;
    }
    EXPECT_EQ(platFpu_RoundingOf(platFpu_GetControlWord()), platFpu_RoundingOf(stdFpuDefault));
    EXPECT_EQ(platFpu_ToIntCurrent(2.5), 2); // nearest-even again
}

} // namespace
