// The checked 16-bit formatter: what each conversion writes, and every way a
// format can disagree with its arguments (shown as it stands, with a warning).
#include "General/stdCore.h"
#include "General/stdWFormat.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test starts the core with the default hooks, except that warnings go to CaptureLog. The log
// is cleared after startup, so only warnings from the test's own calls are checked.
struct WFormatFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        hooks.printWarning = CaptureLog;
        stdCore_Startup(&hooks);
        ClearLog();
    }
    void TearDown() override { stdCore_Shutdown(); }
};

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}

struct GoodCase {
    const char16_t* format;
    std::vector<stdWFormatArg> args;
    const char* expected;
};

TEST_F(WFormatFixture, ConversionsMatchingTheirArgumentsAreFormatted)
{
    // The expectations fix how length modifiers narrow an argument: %hd of 70000 gives 4464 (70000
    // - 65536) and %hhu of 300 gives 44 (300 - 256). A surplus argument, as in "one %d", is
    // ignored without a warning.
    const GoodCase cases[] = {
        {u"plain text", {}, "plain text"},
        {u"%d %i", {-12, 7}, "-12 7"},
        {u"[%5d|%-5d|%05d]", {42, 42, 42}, "[   42|42   |00042]"},
        {u"%u %x %X %o", {-1, 255, 255, 8}, "4294967295 ff FF 10"},
        {u"%hd %hhu %lld", {70000, 300, 1LL << 40}, "4464 44 1099511627776"},
        {u"sizes %u %lu", {sizeof(int), (size_t)7}, "sizes 4 7"},
        {u"%.2f %e %g", {3.14159, 1000.0, 0.5}, "3.14 1.000000e+03 0.5"},
        {u"%s and %s", {"narrow", u"wide \u00e9"}, "narrow and wide ?"},
        {u"[%6s|%-6s|%.2s]", {"ab", "ab", "abcdef"}, "[    ab|ab    |ab]"},
        {u"%S %ls", {"x", u"y"}, "x y"},
        {u"%c%c", {'O', 'K'}, "OK"},
        {u"100%% sure", {}, "100% sure"},
        {u"%#x %#o %#d %+d % d", {255, 8, 5, 5, 5}, "0xff 010 5 +5  5"},
        {u"%*d|%-*d|%.*f", {4, 1, -3, 2, 1, 2.25}, "   1|2  |2.2"},
        {u"%s", {(const char*)nullptr}, "(null)"},
        {u"one %d", {1, 2, "surplus"}, "one 1"},
        {u"ERR_INVALID_EPISODE %s", {"demo"}, "ERR_INVALID_EPISODE demo"},
    };
    for (const GoodCase& c : cases) {
        char16_t out[128];
        // A return of 1 means the text was formatted; the expected text is streamed so a failing
        // case names itself.
        EXPECT_EQ(stdWFormat_Format(out, 128, c.format, c.args.data(), (int)c.args.size()), 1) << c.expected;
        EXPECT_EQ(Narrow(out), c.expected);
    }
    // No case in the good table may log anything.
    EXPECT_TRUE(gLog.empty());
}

struct BadCase {
    const char16_t* format;
    std::vector<stdWFormatArg> args;
    const char* fault;
};

TEST_F(WFormatFixture, AMismatchShowsTheFormatAsItStandsWithAWarning)
{
    // Each fault string must appear in the warning that the case logs.
    const BadCase cases[] = {
        {u"%d", {}, "no argument"},
        {u"%s %s", {"one"}, "no argument"},
        {u"%s", {5}, "wrong type"},
        {u"%d", {"text"}, "wrong type"},
        {u"%f", {3}, "wrong type"},
        {u"%d", {2.5}, "wrong type"},
        {u"%c", {u"x"}, "wrong type"},
        {u"%*d", {"w", 3}, "wrong type"},
        {u"%n", {0}, "%n is refused"},
        {u"%5n", {0}, "%n is refused"},
        {u"%ln", {0}, "%n is refused"},
        {u"%p", {0}, "unknown"},
        {u"%q", {0}, "unknown"},
        {u"ends with %", {}, "incomplete"},
        {u"%99999d", {1}, "too large"},
        {u"%.5000f", {1.0}, "too large"},
        {u"%*d", {100000, 1}, "too large"},
    };
    for (const BadCase& c : cases) {
        // The log is cleared for each case, so Logged sees only this case's warning.
        ClearLog();
        char16_t out[64];
        EXPECT_EQ(stdWFormat_Format(out, 64, c.format, c.args.data(), (int)c.args.size()), 0);
        // On any mismatch the output is the format copied unchanged, and Check gives the same 0
        // verdict without writing anything.
        EXPECT_EQ(std::u16string(out), std::u16string(c.format));
        EXPECT_TRUE(Logged(c.fault)) << Narrow(c.format);
        EXPECT_EQ(stdWFormat_Check(c.format, c.args.data(), (int)c.args.size()), 0);
    }
}

TEST_F(WFormatFixture, OutputIsCutToTheBufferAndAlwaysTerminated)
{
    char16_t out[6];
    // Six units hold five characters and the terminator, so "abcdef-12345" is cut to "abcde" and
    // the call still reports success.
    EXPECT_EQ(stdWFormat_Format(out, 6, u"%s-%d", {"abcdef", 12345}), 1);
    EXPECT_EQ(std::u16string(out), u"abcde");
    // A refused format is copied as it stands and is cut by the same rule.
    EXPECT_EQ(stdWFormat_Format(out, 6, u"%n is long text", {}), 0);
    EXPECT_EQ(std::u16string(out), u"%n is");
    char16_t one[1] = {u'x'};
    // A one-unit buffer has room only for the terminator, and the call still returns 1.
    EXPECT_EQ(stdWFormat_Format(one, 1, u"%d", {1}), 1);
    EXPECT_EQ(one[0], 0);
}

TEST_F(WFormatFixture, ALargeNumberIsCutNotOverrun)
{
    char16_t out[32];
    // %.1000f is accepted where %.5000f is refused; the hundreds of digits of 1e300 fill 31 units
    // plus the terminator.
    EXPECT_EQ(stdWFormat_Format(out, 32, u"%.1000f", {1e300}), 1);
    EXPECT_EQ(std::u16string(out).size(), 31u);
}

} // namespace
