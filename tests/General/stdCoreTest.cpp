/*
 * Tests the core helpers: base-two logarithm, one-line source reports sent through a print hook,
 * the default hook table, FPU control words and the integer conversions they drive, small path,
 * flag and allocation helpers, config-line reading, assertion exits, and what the library keeps
 * after shut-down. CoreFixture fills a default hook table and starts the library before each test,
 * then shuts it down afterwards. CapturePrint keeps the last formatted text in gPrinted and counts
 * its calls in gPrintCalls; SetUp clears both. Tests that do not use the fixture call Startup and
 * Shutdown themselves, because the library keeps global state such as stdPlatform_pHS and
 * stdCore_bFpuValid between those calls.
 */
#include "General/stdCore.h"
#include "Platform/platFpu.h"
#include "Win95/stdPlatform.h"
#include "genCore.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Holds only the latest text printed through CapturePrint; each call replaces it rather than
// appending to it.
std::string gPrinted;
int gPrintCalls;

// Has the shape of the library's print slots. It formats into a 4096-byte buffer, so vsnprintf
// cuts longer output, and it returns 0 on every call.
int CapturePrint(const char* format, ...)
{
    char buf[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    gPrinted = buf;
    gPrintCalls++;
    return 0;
}

// The hook table is a member, so the address handed to Startup stays valid until TearDown calls
// Shutdown. Defaults are filled before Startup so the library receives a complete table.
struct CoreFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
        gPrinted.clear();
        gPrintCalls = 0;
    }
    void TearDown() override { stdCore_Shutdown(); }
};

} // namespace

// The expected value is floor(log2 n), with 0 for 0, 1 and any negative n: 1023 gives 9 and 1024
// gives 10.
TEST(stdCore, Log2)
{
    const struct {
        int n, want;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {1023, 9}, {1024, 10}, {-5, 0}};
    for (auto c : cases) {
        EXPECT_EQ(stdCore_Log2(c.n), c.want) << c.n;
    }
}

// The prefix is the part of the source after its last backslash, followed by "(line): ". A source
// that ends in a backslash leaves an empty name, as "a\\b\\" giving "(1): ...".
TEST_F(CoreFixture, ReportFormat)
{
    const struct {
        const char* source;
        int line;
        const char* message;
        const char* want;
    } cases[] = {
        {"c:\\src\\world\\thing.c", 212, "x", "thing.c(212): x\n"},
        {"thing.c", 7, "hello", "thing.c(7): hello\n"},
        {"a\\b\\", 1, "empty name", "(1): empty name\n"},
        // A message that looks like a format is printed as it stands.
        {"f.c", 3, "%s%n%d", "f.c(3): %s%n%d\n"},
        // Each report is one whole line: a newline is added only where missing.
        {"f.c", 4, "ends\n", "f.c(4): ends\n"},
        {"f.c", 5, "two\nlines", "f.c(5): two\nlines\n"},
    };
    for (auto c : cases) {
        stdCore_Report(CapturePrint, c.source, c.line, "%s", c.message);
        EXPECT_EQ(gPrinted, c.want);
    }
}

TEST_F(CoreFixture, ReportIsBoundedAndNullSlotIsQuiet)
{
    // 5000 characters overrun the report buffer. The expected 2047 characters are what a 2048-byte
    // buffer holds with its terminator, and the last character kept is the newline.
    std::string longText(5000, 'y');
    stdCore_Report(CapturePrint, "f.c", 1, "%s", longText.c_str());
    EXPECT_EQ(gPrinted.size(), 2047u);
    EXPECT_EQ(gPrinted.rfind("f.c(1): yyy", 0), 0u);
    EXPECT_EQ(gPrinted.back(), '\n') << "a report cut to the buffer still ends its line";

    gPrintCalls = 0;
    // The default table leaves printVerbose null. Reporting through a null slot returns 0 without
    // calling anything.
    ASSERT_EQ(hooks.printVerbose, nullptr);
    EXPECT_EQ(stdCore_Report(hooks.printVerbose, "f.c", 1, "quiet"), 0);
    EXPECT_EQ(gPrintCalls, 0);
}

TEST_F(CoreFixture, DefaultHooksAreFilled)
{
    // The defaults count 1000 ticks per second, spare1 hands back its argument, and realloc to
    // size 0 returns null.
    EXPECT_EQ(hooks.ticksPerSecond, 1000.0f);
    EXPECT_EQ(hooks.reserved, 0u);
    EXPECT_EQ(hooks.spare1(42), 42);
    void* p = hooks.alloc(100);
    ASSERT_NE(p, nullptr);
    p = hooks.realloc(p, 200);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hooks.realloc(p, 0), nullptr);
}

TEST_F(CoreFixture, ControlWordsDerivedAndRestored)
{
    // Startup must have captured the FPU state for the control-word checks to mean anything.
    ASSERT_TRUE(stdCore_bFpuValid);
    const struct {
        uint16_t word;
        uint8_t high;
        unsigned rounding;
    } cases[] = {{stdFpuRoundDown, 0x07, PLAT_FPU_DOWN}, {stdFpuChop, 0x0C, PLAT_FPU_CHOP}, {stdFpuRoundUp, 0x0B, PLAT_FPU_UP}};
    for (auto c : cases) {
        EXPECT_EQ(c.word & 0xff, stdFpuDefault & 0xff);
        EXPECT_EQ(c.word >> 8, c.high);
        EXPECT_EQ(platFpu_RoundingOf(c.word), c.rounding);
    }

    // Conversions follow the word in force; shutting down loads the default back.
    volatile double v = 2.5, n = -2.5;
    platFpu_SetControlWord(stdFpuRoundUp);
    EXPECT_EQ(platFpu_ToIntCurrent(v), 3);
    platFpu_SetControlWord(stdFpuRoundDown);
    EXPECT_EQ(platFpu_ToIntCurrent(n), -3);
    platFpu_SetControlWord(stdFpuChop);
    EXPECT_EQ(platFpu_ToIntCurrent(n), -2);
    // Shutdown clears stdCore_bFpuValid and loads stdFpuDefault back into the FPU.
    stdCore_Shutdown();
    EXPECT_FALSE(stdCore_bFpuValid);
    EXPECT_EQ(platFpu_GetControlWord(), stdFpuDefault);
    EXPECT_EQ(platFpu_ToIntCurrent(v), 2);
}

TEST(platFpu, ExplicitConversionsIgnoreTheWordInForce)
{
    // The table is static, so the address given to Startup stays valid after this test returns.
    static stdPlatformHooks hooks;
    stdCore_InitDefaultHooks(&hooks);
    stdCore_Startup(&hooks);
    // The word in force rounds up, yet each explicit conversion keeps its own rule: 2.5 gives 2,
    // 2, 3, 2 and 3.5 gives 3, 3, 4, 4 for truncate, floor, ceil and nearest-even.
    platFpu_SetControlWord(stdFpuRoundUp);
    const struct {
        double v;
        int trunc, floor, ceil, even;
    } cases[] = {{2.5, 2, 2, 3, 2}, {3.5, 3, 3, 4, 4}, {-2.5, -2, -3, -2, -2}, {-0.4, 0, -1, 0, 0}, {7.0, 7, 7, 7, 7}};
    for (auto c : cases) {
        EXPECT_EQ(platFpu_Truncate(c.v), c.trunc) << c.v;
        EXPECT_EQ(platFpu_Floor(c.v), c.floor) << c.v;
        EXPECT_EQ(platFpu_Ceil(c.v), c.ceil) << c.v;
        EXPECT_EQ(platFpu_NearestEven(c.v), c.even) << c.v;
    }
    stdCore_Shutdown();
}

TEST_F(CoreFixture, SmallHelpers)
{
    // The result is the text after the last backslash, or the whole string when there is none.
    EXPECT_STREQ(stdCore_FileNameFromPath("a\\b\\c.txt"), "c.txt");
    EXPECT_STREQ(stdCore_FileNameFromPath("c.txt"), "c.txt");

    // The lookup takes the first entry for a code, so the duplicate 2 gives "two". A code missing
    // from the table gives "Unknown Error".
    const stdCoreErrorText table[] = {{1, "one"}, {2, "two"}, {2, "again"}};
    EXPECT_STREQ(stdCore_FindErrorText(2, table, 3), "two");
    EXPECT_STREQ(stdCore_FindErrorText(9, table, 3), "Unknown Error");

    // Word bit 14 maps to flag 1 and word bit 8 to flag 64. The loop checks that the two
    // conversions invert each other for every seven-bit flag set.
    EXPECT_EQ(stdPlatform_FlagsFromWord(1u << 14), 1u);
    EXPECT_EQ(stdPlatform_FlagsFromWord(1u << 8), 1u << 6);
    for (uint32_t f = 0; f < 128; f++) {
        EXPECT_EQ(stdPlatform_FlagsFromWord(stdPlatform_WordFromFlags(f)), f);
    }
    // 0x01 gives 1 and 0x84 gives 11. CopyFlags keeps only the low eight bits of 0x1ff.
    EXPECT_EQ(stdPlatform_FlagNumber(0x01), 1u);
    EXPECT_EQ(stdPlatform_FlagNumber(0x84), 3u | 8u);
    EXPECT_EQ(stdPlatform_CopyFlags(0x1ff), 0xffu);

    char date[64];
    // A size of 4 leaves room for three characters and the terminator.
    stdPlatform_FormatLocalTime(date, 4);
    EXPECT_EQ(strlen(date), 3u);

    // New pattern memory is filled with 0xDD. Growing a block keeps its old bytes (p[0] stays 1)
    // and fills the added bytes with 0xDD.
    uint8_t* p = static_cast<uint8_t*>(stdCore_PatternAlloc(8));
    EXPECT_EQ(p[0], 0xDD);
    p[0] = 1;
    p = static_cast<uint8_t*>(stdCore_PatternRealloc(p, 16));
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[15], 0xDD);
    stdCore_PatternFree(p);
}

TEST_F(CoreFixture, ReadConfigLineSkipsBlankAndCommentLines)
{
    // A last line of blanks without a line end is not a blank line: it has
    // no newline after its blanks.
    std::string path = genCore_TempDir("config") + "/c.cfg";
    // The file holds a comment line, blanks followed by a comment, an empty line, a key line, a
    // line holding only "\r", and trailing blanks with no line end.
    ASSERT_TRUE(genCore_WriteFile(path, std::string("# comment\n   \t# also\n\n  key = Value\n\r\n  \t")));
    stdFile_t f = hooks.fileOpen(path.c_str(), "rb");
    ASSERT_NE(f, 0);
    char line[64];
    // Lines come back without their newline and with letters raised to upper case. A lone "\r"
    // counts as content, and so do the trailing blanks.
    const char* want[] = {"  KEY = VALUE", "\r", "  \t"};
    for (const char* w : want) {
        ASSERT_EQ(stdCore_ReadConfigLine(0, f, line, sizeof line), 1);
        EXPECT_STREQ(line, w);
    }
    // After the last line the reader returns 0.
    EXPECT_EQ(stdCore_ReadConfigLine(0, f, line, sizeof line), 0);
    hooks.fileClose(f);
}

using stdCoreDeathTest = CoreFixture;

TEST_F(stdCoreDeathTest, AssertionShowsTheBoxAndEndsWithCodeOne)
{
    // The handler prints the name after the last backslash, the line and the message, then exits
    // with code 1. The parentheses are escaped because the expected text is a regular expression.
    EXPECT_EXIT((hooks.assert)("it broke", "c:\\game\\thing.c", 12), ::testing::ExitedWithCode(1),
                "Assert Handler: thing.c\\(12\\):  it broke");
}

namespace {
// While the first assertion is printing, this raises a second assertion through whatever table the
// library currently points at.
int AssertAgain(const char*, ...)
{
    (stdPlatform_pHS->assert)("second", "again.c", 2);
    return 0;
}
} // namespace

TEST_F(stdCoreDeathTest, SecondAssertionEndsAtOnce)
{
    // The first assertion prints through printError, which raises another one.
    hooks.printError = AssertAgain;
    // "^$" requires stderr to be empty: the nested assertion exits with code 1 before any text of
    // either assertion is written.
    EXPECT_EXIT((hooks.assert)("first", "one.c", 1), ::testing::ExitedWithCode(1), "^$");
}

// What is freed after the library's shut-down (menus unwinding after the
// window went) reaches the platform through the library's own table, never
// through the host's, which may be gone.
TEST(stdCoreShutdown, LaterFreesGoThroughTheLibrarysOwnTable)
{
    stdPlatformHooks host{};
    stdCore_InitDefaultHooks(&host);
    stdCore_Startup(&host);
    // The block is allocated through whichever table the library uses while it is running.
    void* block = stdPlatform_pHS->alloc(16);
    stdCore_Shutdown();
    // After Shutdown the library's table pointer is neither null nor the host's table, so the free
    // below goes through the library's own table.
    ASSERT_NE(stdPlatform_pHS, nullptr);
    EXPECT_NE(stdPlatform_pHS, &host);
    stdPlatform_pHS->free(block);
}
