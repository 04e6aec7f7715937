// The fast number readers against the C library they stand in for: every
// value, end position, errno and scanf count must match to the bit, for the
// forms they convert themselves and for those they hand on.
#include "General/stdScan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xmmintrin.h>

namespace {

uint32_t Bits(float f)
{
    uint32_t u;
    memcpy(&u, &f, sizeof u);
    return u;
}

void ExpectLikeStrtof(const char* text)
{
    char* libraryEnd = nullptr;
    char* fastEnd = nullptr;
    errno = 0;
    const float expected = strtof(text, &libraryEnd);
    const int libraryErrno = errno;
    errno = 0;
    const float got = stdScan_StrToF(text, &fastEnd);
    EXPECT_EQ(Bits(got), Bits(expected)) << '"' << text << "\" gave " << got << ", not " << expected;
    EXPECT_EQ(fastEnd - text, libraryEnd - text) << text;
    EXPECT_EQ(errno, libraryErrno) << text;
}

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

TEST(stdScan, FractionsMatchStrtofToTheBit)
{
    for (const char* text : kFloatForms)
        ExpectLikeStrtof(text);
}

// Decimal strings of up to seventeen digits with a point anywhere and
// exponents around the fast range: a rounding the fast path got wrong, or a
// tie it failed to hand on, shows here.
TEST(stdScan, GeneratedFractionsMatchStrtof)
{
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFFFF;
    };
    for (int i = 0; i < 20000; i++) {
        const int digits = 1 + (int)(next() % 17);
        std::string text = next() % 2 ? "-" : "";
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
TEST(stdScan, FractionsDoNotDependOnTheRoundingInForce)
{
    const unsigned saved = _mm_getcsr();
    for (unsigned rounding : {0x2000u, 0x4000u, 0x6000u}) {
        _mm_setcsr((saved & ~0x6000u) | rounding);
        for (const char* text : {"0.1", "-0.3", "2.675", "1.1e-3", "16777217", "3.3e21", "7e-22", "0.333333333"})
            ExpectLikeStrtof(text);
    }
    _mm_setcsr(saved);
}

TEST(stdScan, IntegersMatchStrtolAndStrtoul)
{
    const struct {
        const char* text;
        int base;
    } cases[] = {
        {"0", 10}, {"-12", 10}, {"+7", 10}, {"123456789012345678", 10}, {"1234567890123456789", 10},
        {"99999999999999999999", 10}, {"-99999999999999999999", 10}, {" 5", 10}, {"-", 10}, {"", 10},
        {"12abc", 10}, {"0x10", 10}, {"ff", 16}, {"0x1F", 16}, {"0X1f", 16}, {"0x", 16}, {"0xg", 16},
        {"-1", 16}, {"fffffffffffffff", 16}, {"ffffffffffffffff", 16}, {"1ffffffffffffffff", 16},
        {"+ff", 16}, {"10", 8}, {"0x10", 0},
    };
    for (const auto& c : cases) {
        char* libraryEnd = nullptr;
        char* fastEnd = nullptr;
        errno = 0;
        const long expected = strtol(c.text, &libraryEnd, c.base);
        const int libraryErrno = errno;
        errno = 0;
        EXPECT_EQ(stdScan_StrToL(c.text, &fastEnd, c.base), expected) << c.text;
        EXPECT_EQ(fastEnd - c.text, libraryEnd - c.text) << c.text;
        EXPECT_EQ(errno, libraryErrno) << c.text;

        errno = 0;
        const unsigned long expectedWord = strtoul(c.text, &libraryEnd, c.base);
        const int wordErrno = errno;
        errno = 0;
        EXPECT_EQ(stdScan_StrToUL(c.text, &fastEnd, c.base), expectedWord) << c.text;
        EXPECT_EQ(fastEnd - c.text, libraryEnd - c.text) << c.text;
        EXPECT_EQ(errno, wordErrno) << c.text;
    }
}

// Every target starts from the same marker, so a value written by one
// reader and not the other shows too.
struct Targets {
    int d[2];
    unsigned x;
    float f[6];
    void Mark()
    {
        memset(this, 0x5A, sizeof *this);
    }
};

int ScanInto(bool fast, const char* text, const char* pattern, Targets* t)
{
    t->Mark();
    // The patterns below use at most these targets, in this order.
    if (strstr(pattern, "%x"))
        return fast ? stdScan_Line(text, pattern, &t->x) : sscanf(text, pattern, &t->x);
    if (strstr(pattern, "%d") && strstr(pattern, "%f"))
        return fast ? stdScan_Line(text, pattern, &t->d[0], &t->f[0], &t->f[1], &t->f[2])
                    : sscanf(text, pattern, &t->d[0], &t->f[0], &t->f[1], &t->f[2]);
    if (strstr(pattern, "%d"))
        return fast ? stdScan_Line(text, pattern, &t->d[0], &t->d[1]) : sscanf(text, pattern, &t->d[0], &t->d[1]);
    return fast ? stdScan_Line(text, pattern, &t->f[0], &t->f[1], &t->f[2], &t->f[3], &t->f[4], &t->f[5])
                : sscanf(text, pattern, &t->f[0], &t->f[1], &t->f[2], &t->f[3], &t->f[4], &t->f[5]);
}

TEST(stdScan, LinesMatchSscanf)
{
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {" %d: %f %f %f", "12: 1.5 -2 3"},
        {" %d: %f %f %f", "  7:0.25\t0.5 1e-3"},
        {" %d: %f %f %f", "7 : 1 2 3"},
        {" %d: %f %f %f", "7: 1 2"},
        {" %d: %f %f %f", "7: 1 2 x"},
        {" %d: %f %f %f", "7: 1 2 3abc"},
        {" %d: %f %f %f", "99999999999: 1 2 3"},
        {" %d: %f %f %f", "2147483647: 1 2 3"},
        {" %d: %f %f %f", "-2147483648: 1 2 3"},
        {" %d: %f %f %f", "x: 1 2 3"},
        {" %d: %f %f %f", ""},
        {" %d: %f %f %f", "   "},
        {" %d: %f %f %f", "5"},
        {" %d: %f %f %f", "5:"},
        {" %d: %f %f %f", "5: inf nan 1"},
        {" %d: %f %f %f", "5: 0x10 1 2"},
        {" %d: %f %f %f", "5: 1e 2 3"},
        {" %d: %f %f %f", "5: 1.5.5 2 3"},
        {" %d: %d", "3: 41"},
        {" %d: %d", "3: -41 9"},
        {" surfaces %d %d", "surfaces 6 6"},
        {" surfaces %d %d", "surface 6 6"},
        {" surfaces %d %d", "surf"},
        {" flags %x", "flags 0x4"},
        {" flags %x", "flags 4F"},
        {" flags %x", "flags 0xffffffff"},
        {" flags %x", "flags 0x1ffffffff"},
        {" flags %x", "flags -1"},
        {" flags %x", "flags 0xq"},
        {" ambient light %f %f %f %f", "ambient light 0.5"},
        {" ambient light %f %f %f %f", "ambient light 0.5 0.1 0.2 0.3"},
        {" tint %f %f %f", "boundbox 0 0 0 1 1 1"},
        {" tint %f %f %f", "tint"},
        {" boundbox %f %f %f %f %f %f ", "boundbox -1 -2 -3 4 5 6.5  "},
        {"%f", "0.75"},
        {"%f", "-"},
        {"%f %%", "1 %"},
        {" %3f", "1.2345"},
    };
    for (const auto& c : cases) {
        Targets fast, library;
        const int got = ScanInto(true, c.text, c.pattern, &fast);
        const int expected = ScanInto(false, c.text, c.pattern, &library);
        EXPECT_EQ(got, expected) << '"' << c.pattern << "\" on \"" << c.text << '"';
        EXPECT_EQ(memcmp(&fast, &library, sizeof fast), 0) << '"' << c.pattern << "\" on \"" << c.text << '"';
    }
}

} // namespace
