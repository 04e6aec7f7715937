/*
 * Provides degree-based trigonometry, angle wrapping, floor division and length estimates. A
 * load-time constructor fills the sine and tangent quarter-wave tables. SinCos and Tan normalise
 * the angle, pick its quadrant and turn it into a table step plus a fraction. They then
 * interpolate between two neighbouring entries, mirroring or negating them by quadrant. Arcsine
 * and arctangent each use one driver that folds the argument into a small range and applies the
 * polynomial chosen by the numbered variant, while the Dist functions sort absolute components and
 * weight them instead of taking a square root.
 */
#include "General/stdMath.h"

#include "General/stdCore.h"
#include "Platform/platFpu.h"

#include <algorithm>
#include <cmath>

float stdMath_aSinTable[STDMATH_TABLE_SIZE];
float stdMath_aTanTable[STDMATH_TABLE_SIZE];

static const int kLastEntry = STDMATH_TABLE_SIZE - 1;
// 4096 steps per quadrant times 4 gives 16384 per circle, so 90 degrees maps to step 4096.
static const float kTableStepsPerDegree = 45.511112f; // 16384 / 360
static const float kDegreesPerRadian = 57.295784f;
// Above this value arcsine works on the complementary angle, which keeps the series argument at or
// below about 0.707.
static const float kArcSinSwitch = 0.70710677f;

// The tables were generated with pi to eight digits, which shows in the
// steepest tangents (T[4095] = 2607.0725 rather than 2607.59); the sine and
// cosine behind each tangent are rounded to float before dividing.
static const double kTablePi = 3.1415925;

namespace {

// Runs as a load-time constructor. Each sine entry is rounded to six decimals in double before
// narrowing, and each tangent divides a float sine by a float cosine.
__attribute__((constructor)) void stdMath_BuildTables()
{
    for (int i = 0; i < STDMATH_TABLE_SIZE; i++) {
        // i steps of 90/4096 degrees, e.g. i = 1024 gives 22.5 degrees.
        double radians = i * 90.0 / STDMATH_TABLE_SIZE * kTablePi / 180.0;
        stdMath_aSinTable[i] = (float)(std::round(std::sin(radians) * 1e6) / 1e6);
        stdMath_aTanTable[i] = (float)std::sin(radians) / (float)std::cos(radians);
    }
    stdMath_aTanTable[STDMATH_TABLE_SIZE / 2] = 1.0f; // tan 45 is stored exact
}

} // namespace

float stdMath_Floor(float x)
{
    // Restores stdFpuDefault, not whatever control word the caller had set, so a custom rounding
    // mode does not survive the call.
    platFpu_SetControlWord(stdFpuRoundDown);
    float r = std::floor(x);
    platFpu_SetControlWord(stdFpuDefault);
    return r;
}

float stdMath_Sqrt(float x) { return std::sqrt(x); }

// Maps any angle into [0, 360), e.g. -30 gives 330 and 725 gives 725 - 2 x 360 = 5; NaN fails both
// comparisons and comes back as NaN.
float stdMath_NormalizeAngle(float degrees)
{
    float r;
    if (degrees >= 0.0f) {
        if (degrees < 360.0f)
            return degrees;
        r = degrees - stdMath_Floor(degrees / 360.0f) * 360.0f;
    } else {
        float n = -degrees;
        if (n < 360.0f)
            r = 360.0f - n;
        else
            r = 360.0f - (n - stdMath_Floor(n / 360.0f) * 360.0f);
    }
    // Wrapping can land exactly on 360, e.g. -360 gives 360 - (360 - 360) = 360, which is folded
    // to 0.
    return r == 360.0f ? 0.0f : r;
}

float stdMath_NormalizeAngleSigned(float degrees)
{
    float r = stdMath_NormalizeAngle(degrees);
    // Gives the range (-180, 180]: 190 becomes -170 and 180 stays 180.
    return r > 180.0f ? r - 360.0f : r;
}

float stdMath_DeltaAngle(float from, float to)
{
    // Shortest signed turn, e.g. from 350 to 10: 10 - 350 = -340, plus 360 gives +20.
    float d = stdMath_NormalizeAngle(to) - stdMath_NormalizeAngle(from);
    if (d > 180.0f)
        return d - 360.0f;
    if (d < -180.0f)
        return d + 360.0f;
    return d;
}

namespace {

int stdMath_Quadrant(float x) { return x < 90.0f ? 0 : x < 180.0f ? 1 : x < 270.0f ? 2 : 3; }

} // namespace

// Table position of f (in table steps from 0 degrees) within quadrant q.
// Float rounding can put f on the next quadrant's first step (or, for huge
// angles, outside the circle); the index is kept inside the table.
struct stdMathStep {
    int j;
    float frac;
};

namespace {

stdMathStep stdMath_TableStep(float f, int quadrant)
{
    const float kFullCircle = 4.0f * STDMATH_TABLE_SIZE;
    // Negative steps become -1 and steps past the circle become 16384; both land outside the
    // quadrant and are clamped below.
    int32_t l = f >= 0.0f ? (f < kFullCircle ? platFpu_Truncate(f) : (int32_t)kFullCircle) : -1;
    // For 100 degrees, f = 4551.11 and q = 1, so j = 4551 - 4096 = 455 with frac 0.11.
    stdMathStep step = {l - STDMATH_TABLE_SIZE * quadrant, f - (float)l};
    if (step.j < 0) {
        step.j = 0;
        step.frac = 0.0f;
    } else if (step.j > kLastEntry) {
        step.j = kLastEntry;
        step.frac = 1.0f;
    }
    return step;
}

float stdMath_Lerp(float v0, float v1, float frac) { return v0 + (v1 - v0) * frac; }

// P reads the sine table forward, Q mirrored one step short (the sine of
// 4095 - k steps); both are defined up to k = 4096.
float stdMath_P(int k) { return stdMath_aSinTable[std::min(k, kLastEntry)]; }
float stdMath_Q(int k) { return k <= kLastEntry ? stdMath_aSinTable[kLastEntry - k] : -stdMath_aSinTable[0]; }

} // namespace

void stdMath_SinCos(float degrees, float* sine, float* cosine)
{
    float x = stdMath_NormalizeAngle(degrees);
    if (std::isnan(x)) {
        *sine = *cosine = x;
        return;
    }
    int q = stdMath_Quadrant(x);
    stdMathStep s = stdMath_TableStep(x * kTableStepsPerDegree, q);
    // p is the sine of the offset inside the quadrant and m its cosine read through the mirrored
    // table; the switch rotates them by quadrant.
    float p = stdMath_Lerp(stdMath_P(s.j), stdMath_P(s.j + 1), s.frac);
    float m = stdMath_Lerp(stdMath_Q(s.j), stdMath_Q(s.j + 1), s.frac);
    switch (q) {
    case 0: *sine = p; *cosine = m; break;
    case 1: *sine = m; *cosine = -p; break;
    case 2: *sine = -p; *cosine = -m; break;
    default: *sine = -m; *cosine = p; break;
    }
}

namespace {

// Even quadrants read tangent forward. Odd ones use tan(90 + a) = -tan(90 - a), so they read the
// table mirrored and negated.
float stdMath_TanEven(int k) { return k <= kLastEntry ? stdMath_aTanTable[k] : -stdMath_aTanTable[kLastEntry]; }
float stdMath_TanOdd(int k) { return k <= kLastEntry ? -stdMath_aTanTable[kLastEntry - k] : stdMath_aTanTable[0]; }

} // namespace

float stdMath_Tan(float degrees)
{
    float x = stdMath_NormalizeAngle(degrees);
    if (std::isnan(x))
        return x;
    int q = stdMath_Quadrant(x);
    // The steps are derived as x / 360 x 16384 rather than through kTableStepsPerDegree, so the
    // last bits can differ from SinCos for the same angle.
    stdMathStep s = stdMath_TableStep(x / 360.0f * 16384.0f, q);
    if (q % 2 == 0)
        return stdMath_Lerp(stdMath_TanEven(s.j), stdMath_TanEven(s.j + 1), s.frac);
    return stdMath_Lerp(stdMath_TanOdd(s.j), stdMath_TanOdd(s.j + 1), s.frac);
}

float stdMath_IntPow(float x, int n)
{
    // Multiplies x into itself n - 1 times; the callers here pass n from 2 to 9.
    float r = x;
    for (int i = 1; i < n; i++)
        r *= x;
    return r;
}

namespace {

float stdMath_ArcSinSeries1(float t) { return t + 0.212749f * stdMath_IntPow(t, 3); }
float stdMath_ArcSinSeries2(float t)
{
    return t + stdMath_IntPow(t, 3) / 6.0f + 0.105502f * stdMath_IntPow(t, 5);
}
float stdMath_ArcSinSeries3(float t)
{
    return t + stdMath_IntPow(t, 3) / 6.0f + 0.075f * stdMath_IntPow(t, 5) + 0.066797f * stdMath_IntPow(t, 7);
}

float stdMath_ArcSinWith(float s, float (*series)(float))
{
    float t = std::fabs(s);
    float angle;
    // For |s| above sin 45, arcsin s = 90 - arcsin sqrt(1 - s²), e.g. 0.8 becomes 90 - arcsin 0.6.
    // The sign of s is reapplied at the end.
    if (t > kArcSinSwitch) {
        float d = stdMath_Sqrt(1.0f - stdMath_IntPow(t, 2));
        angle = 90.0f - series(d) * kDegreesPerRadian;
    } else {
        angle = series(t) * kDegreesPerRadian;
    }
    return s < 0.0f ? -angle : angle;
}

} // namespace

float stdMath_ArcSin1(float sine) { return stdMath_ArcSinWith(sine, stdMath_ArcSinSeries1); }
float stdMath_ArcSin2(float sine) { return stdMath_ArcSinWith(sine, stdMath_ArcSinSeries2); }
float stdMath_ArcSin3(float sine) { return stdMath_ArcSinWith(sine, stdMath_ArcSinSeries3); }

namespace {

float stdMath_ArcTanSeries1(float g) { return g - 0.22629f * stdMath_IntPow(g, 3); }
float stdMath_ArcTanSeries2(float g)
{
    return g - stdMath_IntPow(g, 3) / 3.0f + 0.12366f * stdMath_IntPow(g, 5);
}
float stdMath_ArcTanSeries3(float g)
{
    return g - stdMath_IntPow(g, 3) / 3.0f + stdMath_IntPow(g, 5) / 5.0f - 0.08392f * stdMath_IntPow(g, 7);
}
float stdMath_ArcTanSeries4(float g)
{
    return g - stdMath_IntPow(g, 3) / 3.0f + stdMath_IntPow(g, 5) / 5.0f - stdMath_IntPow(g, 7) / 7.0f +
           0.063235f * stdMath_IntPow(g, 9);
}

float stdMath_ArcTanWith(float a, float b, float (*series)(float))
{
    if (a == 0.0f && b == 0.0f)
        return 0.0f;
    float absA = std::fabs(a);
    float absB = std::fabs(b);
    // Dividing the smaller magnitude by the larger keeps g within [0, 1], and a steep vector takes
    // 90 - w.
    bool steep = absB > absA;
    float g = steep ? absA / absB : absB / absA;
    float w = series(g) * kDegreesPerRadian;
    float angle = steep ? 90.0f - w : w;
    // With a = 1, b = 1: g = 1, w is about 45, and b >= 0 gives about -45. With a = -1, b = 0: the
    // angle is 180 and the result is -180.
    if (a < 0.0f)
        angle = 180.0f - angle;
    return b >= 0.0f ? -angle : angle;
}

} // namespace

float stdMath_ArcTan1(float a, float b) { return stdMath_ArcTanWith(a, b, stdMath_ArcTanSeries1); }
float stdMath_ArcTan2(float a, float b) { return stdMath_ArcTanWith(a, b, stdMath_ArcTanSeries2); }
float stdMath_ArcTan3(float a, float b) { return stdMath_ArcTanWith(a, b, stdMath_ArcTanSeries3); }
float stdMath_ArcTan4(float a, float b) { return stdMath_ArcTanWith(a, b, stdMath_ArcTanSeries4); }

int stdMath_FloorDivMod(int a, int b, int* quotient, int* remainder)
{
    // Division by zero has no answer: report 0 rather than trap.
    int64_t q = 0;
    int64_t r = 0;
    if (b != 0) {
        // For -7 / 2 the truncated results are q = -3, r = -1; the signs differ, so the correction
        // gives q = -4, r = 1. The remainder thus takes the sign of b.
        q = (int64_t)a / b;
        r = (int64_t)a % b;
        if (r != 0 && ((r < 0) != (b < 0))) {
            q--;
            r += b;
        }
    }
    if (quotient)
        *quotient = (int)q;
    if (remainder)
        *remainder = (int)r;
    return (int)q;
}

// Absolute values ordered largest first.
struct stdMathOrdered2 {
    float large, small;
};

namespace {

stdMathOrdered2 stdMath_Order2(float x, float y)
{
    float ax = std::fabs(x), ay = std::fabs(y);
    return ax >= ay ? stdMathOrdered2{ax, ay} : stdMathOrdered2{ay, ax};
}

} // namespace

float stdMath_Dist2D1(float x, float y)
{
    stdMathOrdered2 o = stdMath_Order2(x, y);
    // For (3, 4) the result is 4 + 1.5 = 5.5 against a true length of 5; Dist2D2 gives 4.75,
    // Dist2D3 gives 5.125 and Dist2D4 gives max(4, 3.5 + 1.5) = 5.
    return o.large + o.small / 2.0f;
}
float stdMath_Dist2D2(float x, float y)
{
    stdMathOrdered2 o = stdMath_Order2(x, y);
    return o.large + o.small / 4.0f;
}
float stdMath_Dist2D3(float x, float y)
{
    stdMathOrdered2 o = stdMath_Order2(x, y);
    return o.large + 0.375f * o.small;
}
float stdMath_Dist2D4(float x, float y)
{
    stdMathOrdered2 o = stdMath_Order2(x, y);
    return std::max(o.large, 0.875f * o.large + o.small / 2.0f);
}

struct stdMathOrdered3 {
    float large, middle, small;
};

namespace {

stdMathOrdered3 stdMath_Order3(float x, float y, float z)
{
    // Three compare-and-swap steps sort the values descending, e.g. (1, -3, 2) becomes a = 3, b =
    // 2, c = 1.
    float a = std::fabs(x), b = std::fabs(y), c = std::fabs(z);
    if (b > a)
        std::swap(a, b);
    if (c > a)
        std::swap(a, c);
    if (c > b)
        std::swap(b, c);
    return {a, b, c};
}

float stdMath_Dist3DWith(float x, float y, float z, float middleWeight)
{
    stdMathOrdered3 o = stdMath_Order3(x, y, z);
    // For (3, 2, 1) a weight of 0.5 gives 3 + 1 + 0.5 = 4.5 and 0.3125 gives 4.125, against a true
    // length of about 3.742.
    return o.large + middleWeight * o.middle + o.small / 2.0f;
}

} // namespace

float stdMath_Dist3D1(float x, float y, float z) { return stdMath_Dist3DWith(x, y, z, 0.5f); }
float stdMath_Dist3D2(float x, float y, float z) { return stdMath_Dist3DWith(x, y, z, 0.3125f); }
float stdMath_Dist3D3(float x, float y, float z) { return stdMath_Dist3DWith(x, y, z, 0.34375f); }
