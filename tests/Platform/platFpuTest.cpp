// The held conversions: a value data or a script chose never converts out of
// the target's range (the sanitizer build checks every conversion).
#include "Platform/platFpu.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(platFpu, HeldTruncationsStayInsideTheirRange)
{
    struct Case {
        double value;
        int32_t held;
        uint32_t heldUnsigned;
    };
    const Case cases[] = {
        {2.9, 2, 2},
        {-2.9, -2, 0},
        {2147483646.5, 2147483646, 2147483646u},
        {1e10, INT32_MAX, UINT32_MAX},
        {4294967294.0, INT32_MAX, 4294967294u},
        {-1e10, INT32_MIN, 0},
        {INFINITY, INT32_MAX, UINT32_MAX},
        {-INFINITY, INT32_MIN, 0},
        {NAN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platFpu_TruncateHeld(c.value), c.held) << c.value;
        EXPECT_EQ(platFpu_TruncateHeldUnsigned(c.value), c.heldUnsigned) << c.value;
    }
}

TEST(platFpu, HeldFloorStaysInsideTheIntRange)
{
    const struct {
        double value;
        int32_t want;
    } cases[] = {{2.9, 2},           {-2.1, -3},         {-0.5, -1},          {2147483646.5, 2147483646},
                 {1e10, INT32_MAX},  {-1e10, INT32_MIN}, {-2147483648.5, INT32_MIN}, {INFINITY, INT32_MAX},
                 {-INFINITY, INT32_MIN}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(platFpu_FloorHeld(c.value), c.want) << c.value;
}

// No number compares false with every bound, so a clamp written with
// comparisons lets it through; the held clamp takes it as out of range.
TEST(platFpu, ClampTakesNoNumberAsBelowTheRange)
{
    const struct {
        float v, lo, hi, want;
    } cases[] = {
        {0.5f, 0.0f, 1.0f, 0.5f},  {-0.5f, 0.0f, 1.0f, 0.0f},     {1.5f, 0.0f, 1.0f, 1.0f},
        {NAN, 0.0f, 1.0f, 0.0f},   {-NAN, -1.0f, 1.0f, -1.0f},    {INFINITY, 0.0f, 1.0f, 1.0f},
        {-INFINITY, 0.0f, 1.0f, 0.0f}, {3e38f, 0.25f, 1.0f, 1.0f},
        // bounds given the wrong way round: the high end wins
        {0.5f, 1.0f, 0.0f, 0.0f},  {NAN, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platFpu_Clamp(c.v, c.lo, c.hi), c.want) << c.v << " in " << c.lo << ".." << c.hi;
}

} // namespace
