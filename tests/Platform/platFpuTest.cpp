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

} // namespace
