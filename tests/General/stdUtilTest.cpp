// Tests of the text helpers: token and quote picking, 8/16-bit conversion
// with bounded buffers, wide insert/delete, file lookups through the hook
// table, rectangles, the running checksum and the clock-driven wait.
#include "General/stdCore.h"
#include "General/stdUtil.h"
#include "Platform/platClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class stdUtilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook table is static so that it still exists after SetUp, while the tests run
        // against it.
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
    }
};

// No null check, unlike the Wide helper of the string-table tests; only non-null strings are
// passed to it.
std::u16string Wide(const char16_t* s) { return s; }

TEST_F(stdUtilTest, ChecksumRotatesAndChains)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    // The expected values fit a left rotation by one bit followed by an XOR with each byte: 0x61,
    // then 0xc2 ^ 0x62 = 0xa0, then 0x140 ^ 0x63 = 0x123.
    EXPECT_EQ(stdUtil_Checksum(abc, 3, 0), 0x123u);
    // Passing the checksum of the first byte in as the starting value gives the same result as one
    // call over all three bytes.
    EXPECT_EQ(stdUtil_Checksum(abc + 1, 2, stdUtil_Checksum(abc, 1, 0)), 0x123u);
    // With length 0 the starting value comes back unchanged.
    EXPECT_EQ(stdUtil_Checksum(abc, 0, 0xdeadbeef), 0xdeadbeefu);
    // Bit 31 comes round into bit 0; bytes above 127 are taken unsigned.
    const uint8_t zero = 0, high = 0xff;
    EXPECT_EQ(stdUtil_Checksum(&zero, 1, 0x80000000u), 1u);
    EXPECT_EQ(stdUtil_Checksum(&high, 1, 0), 0xffu);
}

TEST_F(stdUtilTest, CopyTokenTable)
{
    const struct {
        const char* text;
        const char* delims;
        size_t outSize;
        const char* token;
        int rest; // offset of the returned delimiter, -1 for null
    } cases[] = {
        {", first second", ", ", 32, "first", 7},
        {",, ,", ", ", 32, "", -1},
        {"", ", ", 32, "", -1},
        {"last", " ", 32, "last", -1},
        {"  abcdef x", " ", 4, "abc", 8}, // cut, but the position is past the whole token
        {"a=b", "=", 32, "a", 1},
    };
    for (const auto& c : cases) {
        char out[32];
        // The buffer is filled with 'X' first, so a missing terminator would show up in the
        // comparison.
        memset(out, 'X', sizeof out);
        const char* rest = stdUtil_CopyToken(c.text, out, c.outSize, c.delims);
        EXPECT_STREQ(out, c.token) << c.text;
        if (c.rest < 0) {
            EXPECT_EQ(rest, nullptr) << c.text;
        }
        else {
            EXPECT_EQ(rest, c.text + c.rest) << c.text;
        }
    }
    // Without an out buffer only the position is reported.
    const char* text = "one two";
    // With a null out buffer and size 0, the call only walks the text.
    EXPECT_EQ(stdUtil_CopyToken(text, nullptr, 0, " "), text + 3);
}

TEST_F(stdUtilTest, CopyQuotedTable)
{
    const struct {
        const char* text;
        size_t outSize;
        const char* out;
        int rest;
    } cases[] = {
        {"name \"the text\" tail", 32, "the text", 15},
        {"\"\"", 32, "", 2},
        {"only \" one quote", 32, "", -1},
        {"none", 32, "", -1},
        {"\"abcdef\"", 4, "abc", 8},
    };
    for (const auto& c : cases) {
        char out[32];
        // "stale" is written first, so the test can see the buffer being set to empty on failure.
        strcpy(out, "stale");
        const char* rest = stdUtil_CopyQuoted(c.text, out, c.outSize);
        EXPECT_STREQ(out, c.out) << c.text;
        EXPECT_EQ(rest, c.rest < 0 ? nullptr : c.text + c.rest) << c.text;
    }
}

// The copies take the buffer size and always terminate, even when the text
// is longer than the buffer.
TEST_F(stdUtilTest, WideNarrowCopiesAlwaysTerminate)
{
    char16_t wide[4];
    for (auto& c : wide)
        c = u'#';
    // For a buffer of 4, 3 characters are copied and the fourth element holds the terminator; the
    // count excludes it.
    EXPECT_EQ(stdUtil_CharToWide(wide, "abcdef", 4), 3);
    EXPECT_EQ(Wide(wide), u"abc");

    char narrow[4];
    memset(narrow, '#', sizeof narrow);
    EXPECT_EQ(stdUtil_WideToChar(narrow, u"abcdef", 4), 3);
    EXPECT_STREQ(narrow, "abc");

    EXPECT_EQ(stdUtil_CharToWide(wide, "ab", 4), 2);
    EXPECT_EQ(Wide(wide), u"ab");
}

TEST_F(stdUtilTest, ConversionKeepsBytesAndMarksWideCharacters)
{
    char16_t wide[8];
    stdUtil_CharToWide(wide, "\xe9\x41\xff", 8);
    // Bytes widen to the same value without sign extension.
    EXPECT_EQ(wide[0], 0xe9);
    EXPECT_EQ(wide[1], u'A');
    EXPECT_EQ(wide[2], 0xff);
    EXPECT_EQ(wide[3], 0);

    char narrow[8];
    const char16_t text[] = {u'a', 0x263a, 0xff, 0x100, 0};
    stdUtil_WideToChar(narrow, text, sizeof narrow);
    // A wide character above 0xff becomes '?', while 0xff still fits in a byte and is kept.
    EXPECT_STREQ(narrow, "a?\xff?");

    char16_t* dupWide = stdUtil_DupCharToWide("hello");
    EXPECT_EQ(Wide(dupWide), u"hello");
    char* dupNarrow = stdUtil_DupWideToChar(text);
    EXPECT_STREQ(dupNarrow, "a?\xff?");
    char* dup = stdUtil_StrDup("copy");
    EXPECT_STREQ(dup, "copy");
    // The copies are freed through the hook table's free slot.
    stdPlatform_pHS->free(dupWide);
    stdPlatform_pHS->free(dupNarrow);
    stdPlatform_pHS->free(dup);
}

TEST_F(stdUtilTest, WideDeleteTable)
{
    const struct {
        const char16_t* text;
        int position, count;
        const char16_t* want;
    } cases[] = {
        {u"abcdef", 1, 2, u"adef"},
        {u"abcdef", 4, 10, u"abcd"},
        {u"abcdef", 6, 1, u"abcdef"},
        {u"abcdef", 9, 1, u"abcdef"},
        {u"abcdef", 0, 6, u""},
        {u"abc", -1, 1, u"abc"},
    };
    for (const auto& c : cases) {
        char16_t buf[16];
        std::u16string s(c.text);
        std::copy(s.c_str(), s.c_str() + s.size() + 1, buf);
        stdUtil_WideDelete(buf, c.position, c.count);
        EXPECT_EQ(Wide(buf), c.want);
    }
}

TEST_F(stdUtilTest, WideInsertTable)
{
    const struct {
        const char16_t* text;
        int length, position;
        const char16_t* insert;
        const char16_t* want;
    } cases[] = {
        {u"abef", 16, 2, u"cd", u"abcdef"},
        {u"abc", 16, 3, u"de", u"abcde"},
        {u"abc", 16, 0, u"xy", u"xyabc"},
        {u"abcd", 6, 1, u"XYZ", u"aXYZb"}, // the tail that does not fit is dropped
        {u"abcd", 6, 2, u"WXYZ", u"abWXY"}, // so is the part of the insert
        {u"abc", 16, 10, u"z", u"abcz"}, // past the end: at the end
    };
    for (const auto& c : cases) {
        char16_t buf[16];
        for (auto& ch : buf)
            ch = u'#';
        std::u16string s(c.text);
        std::copy(s.c_str(), s.c_str() + s.size() + 1, buf);
        stdUtil_WideInsert(buf, c.length, c.position, c.insert);
        EXPECT_EQ(Wide(buf), c.want);
        // The last element of the buffer is always the terminator, even when the text was cut.
        EXPECT_EQ(buf[c.length - 1], 0);
    }
}

TEST_F(stdUtilTest, ToLowerOnlyTouchesAsciiLetters)
{
    char text[] = "AbC-Z[\xc9]";
    stdUtil_ToLower(text);
    // Only A to Z change; brackets, '-' and the byte above 127 stay as they are.
    EXPECT_STREQ(text, "abc-z[\xc9]");
}

TEST_F(stdUtilTest, FormatAlwaysTerminates)
{
    char buf[6];
    memset(buf, '#', sizeof buf);
    // The return value is the full length the text would need ("abcdef-7" is 8), while the buffer
    // holds only 5 characters and the terminator.
    EXPECT_EQ(stdUtil_Format(buf, sizeof buf, "%s-%d", "abcdef", 7), 8);
    EXPECT_STREQ(buf, "abcde");
}

TEST_F(stdUtilTest, FileLookupsGoThroughTheFileSlots)
{
    char dir[] = "/tmp/stdUtilTestXXXXXX";
    // mkdtemp gives a fresh real directory; Second/Found.TXT is created with a mixed case that
    // differs from the names used in the lookups.
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string second = std::string(dir) + "/Second";
    ASSERT_EQ(mkdir(second.c_str(), 0755), 0);
    std::string file = second + "/Found.TXT";
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);

    // Backslashes and another letter case find the same file.
    std::string dataName = std::string(dir) + "\\second\\found.txt";
    EXPECT_EQ(stdUtil_FileExists(dataName.c_str()), 1);
    EXPECT_EQ(stdUtil_FileExists((std::string(dir) + "\\missing.txt").c_str()), 0);

    // The list is split at ';', a blank after ';' and a trailing backslash are allowed, and the
    // first folder does not exist.
    std::string list = std::string(dir) + "\\first; " + dir + "\\second\\";
    char out[256];
    ASSERT_EQ(stdUtil_FindFileInPath(out, sizeof out, "found.txt", list.c_str()), 1);
    // The result is spelled as in the list and the name asked for, not as the file is cased on
    // disk.
    EXPECT_EQ(std::string(out), std::string(dir) + "\\second\\found.txt");
    EXPECT_EQ(stdUtil_FindFileInPath(out, sizeof out, "other.txt", list.c_str()), 0);
    char small[8];
    // With an 8-byte buffer the path comes back cut to 7 characters, yet the call still reports
    // the file as found.
    ASSERT_EQ(stdUtil_FindFileInPath(small, sizeof small, "found.txt", list.c_str()), 1);
    EXPECT_EQ(strlen(small), 7u);

    unlink(file.c_str());
    rmdir(second.c_str());
    rmdir(dir);
}

TEST_F(stdUtilTest, RectangleTable)
{
    const struct {
        stdRect a, b;
        int touch, overlap;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, 1, 1},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, 1, 0}, // shared edge
        {{0, 0, 10, 10}, {11, 0, 5, 5}, 0, 0},
        {{0, 0, 10, 10}, {0, -6, 5, 5}, 0, 0},
        {{0, 0, 10, 10}, {2, 2, 2, 2}, 1, 1},
        {{2147483600, 0, 100, 10}, {0, 0, 10, 10}, 0, 0}, // no wrap of the right edge
    };
    // Touch is checked in both argument orders because the result must not depend on the order.
    for (const auto& c : cases) {
        EXPECT_EQ(stdUtil_RectsTouch(&c.a, &c.b), c.touch);
        EXPECT_EQ(stdUtil_RectsTouch(&c.b, &c.a), c.touch);
        EXPECT_EQ(stdUtil_RectsOverlap(&c.a, &c.b), c.overlap);
    }
    stdRect a = {5, 5, 10, 10};
    const stdRect b = {0, 8, 3, 20};
    // The union grows a in place and returns it: x from 0 to 15 gives width 15, and y from 5 to 8
    // + 20 = 28 gives height 23.
    EXPECT_EQ(stdUtil_RectUnion(&a, &b), &a);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 5);
    EXPECT_EQ(a.width, 15);
    EXPECT_EQ(a.height, 23);
}

uint32_t gFakeNow;
int gReadings;
// Each reading advances the fake time by 3 ms and is counted, so the test knows how often the
// delay read the clock.
uint32_t FakeClock()
{
    gReadings++;
    return gFakeNow += 3;
}

// The delay sleeps rather than spins: on a replaced clock it moves the clock
// on instead, reading it only to know how much is left; across a wrap too.
TEST_F(stdUtilTest, DelayWaitsOnTheClockAcrossAWrapWithoutSpinning)
{
    // The first reading is 0xfffffff3, so a 30 ms wait must cross the 32-bit wrap.
    gFakeNow = 0xfffffff0u;
    gReadings = 0;
    platClock_SetSource(FakeClock);
    const uint32_t before = platClock_GetTicks();
    stdUtil_Delay(30);
    // Unsigned subtraction still gives the elapsed time when the wrap falls in between.
    const uint32_t waited = platClock_GetTicks() - before;
    const int readings = gReadings;
    // The real clock source is restored before the checks, so a failing check does not leave the
    // fake clock in place for later tests.
    platClock_SetSource(nullptr);
    EXPECT_GE(waited, 30u);
    EXPECT_LE(waited, 30u + 3 * (uint32_t)readings) << "each reading of this clock moves it 3 ms";
    EXPECT_LE(readings, 5) << "the clock is not polled until the time has come";
}

} // namespace
