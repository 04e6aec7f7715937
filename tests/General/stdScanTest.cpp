// The checked number reader: the same answers as sscanf wherever the numbers
// fit, and a failed conversion (never a wrapped value) where they do not;
// fractions the same as strtof's to the bit, whatever the rounding in force.
#include "General/stdScan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <string>
#include <xmmintrin.h>

namespace {

// Checks the bounded integer, hex and float readers and stdScan_Format against the C library. The
// integer and hex readers must return a value that fits or fail without touching the target, which
// sentinels such as 77 reveal. stdScan_Format must give sscanf's count and outputs whenever every
// number fits. stdScan_StrToF must give strtof's exact bits, end position and errno for fixed
// forms, for 20000 generated strings and under each non-nearest SSE rounding mode.
TEST(stdScanTest, IntegersReadWhereTheyFitAndFailWhereTheyDoNot)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
        int rest; // characters left after the number
    };
    // INT_MAX and INT_MIN read exactly, and leading zeros do not count toward overflow. A value
    // one past either bound fails instead of wrapping, and a sign must touch its digits.
    const Case cases[] = {
        {"0", true, 0, 0},
        {"  \t-17 ", true, -17, 1},
        {"+42x", true, 42, 1},
        {"2147483647", true, INT_MAX, 0},
        {"-2147483648", true, INT_MIN, 0},
        {"000000000000000000012", true, 12, 0},
        {"2147483648", false, 0, 0},
        {"-2147483649", false, 0, 0},
        {"4294967300", false, 0, 0}, // 4 when wrapped
        {"4294967296", false, 0, 0}, // 0 when wrapped
        {"99999999999999999999999", false, 0, 0},
        {"-", false, 0, 0},
        {"+ 1", false, 0, 0},
        {"x1", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t value = 77;
        const char* end = stdScan_Int(c.text, &value);
        ASSERT_EQ(end != nullptr, c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 77);
        if (end) {
            // Leading blanks are skipped but trailing text is left: "  \t-17 " leaves its final
            // space and "+42x" leaves its 'x'.
            EXPECT_EQ((int)strlen(end), c.rest);
        }
    }
}

TEST(stdScanTest, WholeTextsAndHexValues)
{
    int32_t v = 5;
    EXPECT_TRUE(stdScan_IntText("-9", &v));
    EXPECT_EQ(v, -9);
    // IntText requires the whole text to be the number, with no blanks on either side.
    for (const char* bad : {"9 ", " 9", "9a", "", "4294967296"})
        EXPECT_FALSE(stdScan_IntText(bad, &v)) << bad;
    EXPECT_EQ(v, -9);
    // atoi's reading: a number at the head, or 0 when there is none.
    struct Leading {
        const char* text;
        bool ok;
        int32_t value;
    };
    // As with atoi, text with no number gives 0 and succeeds. Only a number too large for 32 bits
    // fails.
    const Leading leading[] = {{"12abc", true, 12}, {" -3", true, -3}, {"abc", true, 0},
                               {"", true, 0},       {"-", true, 0},    {"99999999999", false, 0}};
    for (const Leading& c : leading) {
        v = 77;
        EXPECT_EQ(stdScan_LeadingInt(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 77) << c.text;
    }
    uint32_t lh = 7;
    // An optional 0x prefix is taken, and reading stops at the first character that is not a hex
    // digit.
    EXPECT_TRUE(stdScan_LeadingHex("0x1fz", &lh));
    EXPECT_EQ(lh, 0x1Fu);
    EXPECT_TRUE(stdScan_LeadingHex("zz", &lh));
    EXPECT_EQ(lh, 0u);
    lh = 7;
    // Nine hex digits overflow 32 bits, so the read fails and lh keeps 7.
    EXPECT_FALSE(stdScan_LeadingHex("1ffffffff", &lh));
    EXPECT_EQ(lh, 7u);

    EXPECT_TRUE(stdScan_IntInRange("16", 0, 16, &v));
    EXPECT_FALSE(stdScan_IntInRange("17", 0, 16, &v));
    // The range is inclusive, and the failed read of 17 leaves the earlier 16 in place.
    EXPECT_EQ(v, 16);

    uint32_t h = 1;
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    // HexText takes an optional '+' and a 0x or 0X prefix. A prefix with no digits, a '-', or more
    // than 32 bits fails.
    const Case hex[] = {
        {"ff", true, 0xFF},
        {"0x10", true, 0x10},
        {"+0XaB", true, 0xAB},
        {"FFFFFFFF", true, 0xFFFFFFFFu},
        {"0x", false, 0},
        {"100000000", false, 0},
        {"-1", false, 0},
        {"g", false, 0},
        {"0xFFFFFFFF", true, 0xFFFFFFFFu},
        {"0x1FFFFFFFF", false, 0},
    };
    for (const Case& c : hex) {
        SCOPED_TRACE(c.text);
        h = 1;
        ASSERT_EQ(stdScan_HexText(c.text, &h), c.ok);
        EXPECT_EQ(h, c.ok ? c.value : 1u);
    }
}

// Every pattern shape the loaders use gives what sscanf gives while the
// numbers fit.
TEST(stdScanTest, FormatAgreesWithSscanfWhereTheNumbersFit)
{
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {" version %d", "version 4"},
        {" version %d", "  version   -4 trailing"},
        {" version %d", "versio 4"},
        {" version %d", ""},
        {" version %d", "   "},
        {" version %d", "version"},
        {"version %d", " version 4"}, // a literal skips no blanks
        {" %d: %d %d %32s %32s %d %d %d %d", "10: 1 2 level hall.lvl 0 0 20 -1"},
        {" %d: %d %d %32s %32s %d %d %d %d", "10: 1 2 level"},
        {" %d: %x %x %d %f %63s", " 3: 0x1f ab -2 1.5e2 name.mat"},
        {" flags %x", "flags 0XFF"},
        {" ambient light %f %f %f %f", "ambient light 0.5"},
        {" ambient light %f %f %f %f", "ambient light .5 1 -2 inf"},
        {"(%d/%d/%d)%n", "(1/2/3)"},
        {"(%d/%d/%d)%n", "(1/2/3"},
        {"msav%4d.qxs%n", "msav0012.qxs"},
        {"msav%4d.qxs%n", "msav12345.qxs"},
        {"%31s %d", "word"},
        {"%7s", "endless words"},
        {"100%% %d", "100% 5"},
        {"%d", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " <- " + c.text);
        struct Out {
            // Every output starts at the same sentinel in both runs, so a field that one reader
            // writes and the other skips shows up as a mismatch.
            int i[4] = {-1, -1, -1, -1};
            unsigned x[2] = {9, 9};
            float f[4] = {-1, -1, -1, -1};
            char s[2][64] = {"-", "-"};
            int n = -1;
        } mine, theirs;
        // The same arguments for every pattern: each takes the ones its
        // conversions name, in order, from a per-pattern list.
        auto run = [&](Out& o, bool checked) {
            // One lambda passes the same arguments to either stdScan_Format or sscanf, so both
            // readers see identical pointers.
            auto scan = [&](auto&&... a) {
                return checked ? stdScan_Format(c.text, c.pattern, a...) : sscanf(c.text, c.pattern, a...);
            };
            const std::string p = c.pattern;
            if (p == " version %d" || p == "version %d" || p == "%d" || p == "100%% %d")
                return scan(&o.i[0]);
            if (p.rfind(" %d: %d %d", 0) == 0)
                return scan(&o.i[0], &o.i[1], &o.i[2], o.s[0], o.s[1], &o.i[3], &o.i[3], &o.i[3], &o.i[3]);
            if (p.rfind(" %d: %x", 0) == 0)
                return scan(&o.i[0], &o.x[0], &o.x[1], &o.i[1], &o.f[0], o.s[0]);
            if (p == " flags %x")
                return scan(&o.x[0]);
            if (p.rfind(" ambient", 0) == 0)
                return scan(&o.f[0], &o.f[1], &o.f[2], &o.f[3]);
            if (p.rfind("(%d", 0) == 0)
                return scan(&o.i[0], &o.i[1], &o.i[2], &o.n);
            if (p.rfind("msav", 0) == 0)
                return scan(&o.i[0], &o.n);
            if (p == "%31s %d")
                return scan(o.s[0], &o.i[0]);
            return scan(o.s[0]);
        };
        // The conversion counts must match, and so must every field, including the %n count.
        const int got = run(mine, true), want = run(theirs, false);
        EXPECT_EQ(got, want);
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(mine.i[k], theirs.i[k]) << k;
            EXPECT_EQ(mine.f[k], theirs.f[k]) << k;
        }
        EXPECT_EQ(mine.x[0], theirs.x[0]);
        EXPECT_EQ(mine.x[1], theirs.x[1]);
        EXPECT_STREQ(mine.s[0], theirs.s[0]);
        EXPECT_STREQ(mine.s[1], theirs.s[1]);
        EXPECT_EQ(mine.n, theirs.n);
    }
}

TEST(stdScanTest, FormatFailsTheConversionOfANumberThatDoesNotFit)
{
    int a = 7, b = 7;
    unsigned x = 7;
    // 4294967300 would wrap to 4 in 32 bits. Here the conversion fails, nothing is assigned and
    // the count is 0.
    EXPECT_EQ(stdScan_Format("version 4294967300", " version %d", &a), 0);
    EXPECT_EQ(a, 7);
    // The first number still counts, so the result is 1 and only b is left untouched.
    EXPECT_EQ(stdScan_Format("3 4294967296", "%d %d", &a, &b), 1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(stdScan_Format("flags 1ffffffff", "flags %x", &x), 0);
    EXPECT_EQ(x, 7u);
    // A sign is refused for %x.
    EXPECT_EQ(stdScan_Format("flags -1", "flags %x", &x), 0);
}

// Fractions as strtof reads them, to the bit and with its end and errno.

uint32_t Bits(float f)
{
    uint32_t u;
    // Comparing bit patterns tells 0 from -0 and lets a NaN equal itself, which float == would
    // not.
    memcpy(&u, &f, sizeof u);
    return u;
}

void ExpectLikeStrtof(const char* text)
{
    char* libraryEnd = nullptr;
    char* fastEnd = nullptr;
    // errno is cleared before each call so that a range error from one call is not credited to the
    // other.
    errno = 0;
    const float expected = strtof(text, &libraryEnd);
    const int libraryErrno = errno;
    errno = 0;
    const float got = stdScan_StrToF(text, &fastEnd);
    EXPECT_EQ(Bits(got), Bits(expected)) << '"' << text << "\" gave " << got << ", not " << expected;
    // Both readers must stop at the same character, counted from the start of the text.
    EXPECT_EQ(fastEnd - text, libraryEnd - text) << text;
    EXPECT_EQ(errno, libraryErrno) << text;
}

// The forms include ties between floats such as 16777217 (2^24 + 1, halfway between 16777216 and
// 16777218), hex and inf/nan spellings, partial exponents like "1e+", and values that overflow or
// underflow a float.
const char* const kFloatForms[] = {
    "0", "-0", "+0", "16777219", "16777221", "0.5", "-3.25", "+.5", ".5", "-.5", "5.", ".", "-", "+", "", "  3", "\t-1.5",
    "1e5", "1E5", "1e+05", "1.5e-3", "1e", "1e+", "1e-", "2.5ex", "7.25x", "0x1p3", "0X10", "0x",
    "inf", "-infinity", "nan", "1.5.2", "12abc", "0.1", "0.3", "0.7", "1.1", "2.675", "16777216",
    "16777217", "16777218", "33554433", "1e10", "1e11", "3e-10", "3e-11", "1e-45", "1e-50", "3.4028235e38",
    "1e39", "-1e39", "0.1000000000000000000001", "12345678901234567890", "1234567890123456789",
    "0.000000000000000000001", "00000000000000000000001", "1e99999", "0e99999", "1.0000001", "0.99999994",
    "100000000000", "1.500000", "-0.000", "9.999999e9", "123456.7", "0.0000001234", "1e22", "1e23", "1e-22",
    "1e-23", "9007199254740991", "9007199254740993", "8.5070592e37", "3.4028236e38", "0.1e-21", "1.00000005960464477539",
};

TEST(stdScanTest, FractionsMatchStrtofToTheBit)
{
    for (const char* text : kFloatForms)
        ExpectLikeStrtof(text);
}

// Decimal strings of up to seventeen digits with a point anywhere and
// exponents around the fast range: a rounding the fast path got wrong, or a
// tie it failed to hand on, shows here.
TEST(stdScanTest, GeneratedFractionsMatchStrtof)
{
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        // Keeps 24 bits of the linear congruential state.
        return (state >> 8) & 0xFFFFFF;
    };
    for (int i = 0; i < 20000; i++) {
        const int digits = 1 + (int)(next() % 17);
        std::string text = next() % 2 ? "-" : "";
        // point can equal digits, which the loop never reaches, so some strings have no '.'.
        const int point = (int)(next() % (digits + 1));
        for (int d = 0; d < digits; d++) {
            if (d == point)
                text += '.';
            text += (char)('0' + next() % 10);
        }
        if (next() % 3 == 0)
            text += "e" + std::to_string((int)(next() % 61) - 30);
        ExpectLikeStrtof(text.c_str());
    }
}

// The library rounds to nearest whatever the rounding in force; so must the
// fast path, whose arithmetic runs under that rounding.
TEST(stdScanTest, FractionsDoNotDependOnTheRoundingInForce)
{
    const unsigned saved = _mm_getcsr();
    // These are the MXCSR rounding-control values for rounding down, rounding up and rounding
    // toward zero. Round to nearest, value 0, is not among them.
    for (unsigned rounding : {0x2000u, 0x4000u, 0x6000u}) {
        // Only the two rounding-control bits change, so MXCSR's other flags and masks stay as
        // saved.
        _mm_setcsr((saved & ~0x6000u) | rounding);
        for (const char* text : {"0.1", "-0.3", "2.675", "1.1e-3", "16777217", "3.3e21", "7e-22", "0.333333333"})
            ExpectLikeStrtof(text);
    }
    // Restoring the saved MXCSR keeps the changed rounding out of later tests. The loop uses only
    // non-fatal checks, so this line is always reached.
    _mm_setcsr(saved);
}

} // namespace
