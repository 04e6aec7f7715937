// The reciprocal tables against plain division over their whole range.
#include "Render/rendRasterTables.h"

#include <gtest/gtest.h>

TEST(rendRasterTablesTest, EveryEntryIsTheReciprocal)
{
    // The tables must be built before any entry is read.
    rendRasterTables_Build();
    // Entry 0 holds large sentinels, the int maximum and 3.4e38, in place of a division by zero.
    EXPECT_EQ(rendRasterTables_aRecip16[0], 2147483647);
    EXPECT_FLOAT_EQ(rendRasterTables_aRecip[0], 3.4e38f);
    EXPECT_EQ(rendRasterTables_aRecip16[1], 65536);
    // 65536 / 3 = 21845.33, and the integer table truncates it to 21845. Likewise 65536 / 2047 =
    // 32.02 gives 32.
    EXPECT_EQ(rendRasterTables_aRecip16[3], 21845);
    EXPECT_EQ(rendRasterTables_aRecip16[2047], 32);
    // ASSERT stops at the first wrong entry instead of reporting every following one.
    for (int n = 1; n < RENDRASTERTABLES_SIZE; n++) {
        ASSERT_EQ(rendRasterTables_aRecip16[n], 65536 / n) << "n = " << n;
        ASSERT_EQ(rendRasterTables_aRecip[n], 1.0f / static_cast<float>(n)) << "n = " << n;
    }
}
