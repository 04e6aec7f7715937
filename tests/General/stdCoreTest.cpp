#include "General/stdCore.h"
#include "Platform/platFpu.h"

#include <gtest/gtest.h>

#include <string>

TEST(stdCore, Log2)
{
    const struct {
        int n, want;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {1023, 9}, {1024, 10}, {-5, 0}};
    for (auto c : cases)
        EXPECT_EQ(stdCore_Log2(c.n), c.want) << c.n;
}
