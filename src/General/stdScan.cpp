// Fast number scanning for the text loaders. A fraction's digits (below
// 2^53) and its power of ten (up to 10^22) are exact doubles, so their
// quotient or product in double lies within one double unit of the decimal
// value, whatever the rounding in force. Rounded to float by hand, that is
// the nearest float to the decimal value, as the C library's strtof gives,
// unless the double lies at a tie between two floats: then the library
// decides.
#include "General/stdScan.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum { kDefer = -2, kMaxItems = 16 };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// [+-]digits, at most 18 of them (no overflow possible).
bool FastDecimal(const char* text, const char** end, long* out)
{
    const char* s = text;
    const bool negative = *s == '-';
    if (*s == '+' || *s == '-')
        s++;
    const char* first = s;
    uint64_t value = 0;
    for (; IsDigit(*s); s++)
        value = value * 10 + (uint64_t)(*s - '0');
    if (s == first || s - first > 18)
        return false;
    *out = negative ? -(long)value : (long)value;
    *end = s;
    return true;
}

// [0x]hexdigits, at most 15 of them; no sign.
bool FastHex(const char* text, const char** end, unsigned long* out)
{
    const char* s = text;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        if (HexDigit(s[2]) < 0)
            return false; // the library reads just the "0"
        s += 2;
    }
    if (HexDigit(*s) < 0)
        return false;
    unsigned long value = 0;
    for (int n = 0; HexDigit(*s) >= 0; s++) {
        if (++n > 15)
            return false;
        value = value * 16 + (unsigned long)HexDigit(*s);
    }
    *out = value;
    *end = s;
    return true;
}

// The nearest float to a positive normal double known to within one of its
// units; false when that unit could decide between two floats.
bool NearestFloat(double q, float* out)
{
    uint64_t b;
    memcpy(&b, &q, sizeof b);
    const uint64_t half = 1ull << 28; // of the 29 bits a float drops
    const uint64_t dropped = b & ((half << 1) - 1);
    if (dropped + 2 >= half && dropped <= half + 2)
        return false;
    uint32_t bits = (uint32_t)(((b >> 52) - 1023 + 127) << 23) | (uint32_t)((b >> 29) & 0x7FFFFF);
    bits += dropped > half ? 1 : 0; // a carry moves on into the exponent
    memcpy(out, &bits, sizeof bits);
    return true;
}

// [+-]digits[.digits][(e|E)[+-]digits], or [+-].digits..., with at most 19
// digits (more may wrap the sum: those go to the library).
bool FastFloat(const char* text, const char** end, float* out)
{
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* s = text;
    const bool negative = *s == '-';
    if (*s == '+' || *s == '-')
        s++;
    uint64_t digits = 0;
    const char* first = s;
    for (; IsDigit(*s); s++)
        digits = digits * 10 + (uint64_t)(*s - '0');
    long count = s - first;
    int exponent = 0;
    if (*s == '.') {
        const char* fraction = ++s;
        for (; IsDigit(*s); s++)
            digits = digits * 10 + (uint64_t)(*s - '0');
        exponent = -(int)(s - fraction);
        count += s - fraction;
    }
    if (count == 0 || count > 19 || *s == 'x' || *s == 'X')
        return false;
    if (*s == 'e' || *s == 'E') {
        const char* e = s + 1;
        const bool down = *e == '-';
        if (*e == '+' || *e == '-')
            e++;
        if (IsDigit(*e)) { // else the letter is not part of the number
            int value = 0;
            for (; IsDigit(*e); e++)
                value = value < 100000 ? value * 10 + (*e - '0') : value;
            exponent += down ? -value : value;
            s = e;
        }
    }
    if (digits == 0) {
        *out = negative ? -0.0f : 0.0f;
        *end = s;
        return true;
    }
    if (digits >= (1ull << 53) || exponent < -22 || exponent > 22)
        return false;
    const double v = (double)digits;
    float r;
    if (!NearestFloat(exponent < 0 ? v / kPow10[-exponent] : v * kPow10[exponent], &r))
        return false;
    *out = negative ? -r : r;
    *end = s;
    return true;
}

// A number the fast readers took must not run on into characters the
// library's scanf would still gather (digits, letters, a second point).
bool EndsCleanly(const char* end) { return !IsAlnum(*end) && *end != '.'; }

struct Item {
    char kind;
    long whole;
    unsigned long word;
    float fraction;
};

// Stores what the fast match converted; only once the match is settled, so
// a line left to the library finds its targets untouched.
int Store(const Item* items, int count, va_list args)
{
    for (int i = 0; i < count; i++) {
        if (items[i].kind == 'd')
            *va_arg(args, int*) = (int)items[i].whole;
        else if (items[i].kind == 'x')
            *va_arg(args, unsigned*) = (unsigned)items[i].word;
        else
            *va_arg(args, float*) = items[i].fraction;
    }
    return count;
}

// The fast match: the number of conversions, EOF when the line ends before
// the first, or kDefer when the library must decide. As in scanf, a plain
// character that differs ends the match, and so does the end of the line.
int FastScan(const char* text, const char* pattern, va_list args)
{
    Item items[kMaxItems];
    int count = 0;
    const char* in = text;
    for (const char* f = pattern; *f; f++) {
        if (IsSpace(*f)) {
            while (IsSpace(*in))
                in++;
            continue;
        }
        if (*f != '%') {
            if (!*in)
                return count ? Store(items, count, args) : EOF;
            if (*in != *f)
                return Store(items, count, args);
            in++;
            continue;
        }
        const char kind = *++f;
        if ((kind != 'd' && kind != 'x' && kind != 'f') || count == kMaxItems)
            return kDefer;
        while (IsSpace(*in))
            in++;
        if (!*in)
            return count ? Store(items, count, args) : EOF;
        Item& item = items[count];
        item.kind = kind;
        const char* end = in;
        bool ok = kind == 'd'   ? FastDecimal(in, &end, &item.whole)
                  : kind == 'x' ? FastHex(in, &end, &item.word)
                                : FastFloat(in, &end, &item.fraction);
        if (!ok || !EndsCleanly(end))
            return kDefer;
        if (kind == 'd' && (item.whole < INT32_MIN || item.whole > INT32_MAX))
            return kDefer;
        if (kind == 'x' && item.word > UINT32_MAX)
            return kDefer;
        in = end;
        count++;
    }
    return Store(items, count, args);
}

} // namespace

long stdScan_StrToL(const char* text, char** end, int base)
{
    long value = 0;
    const char* stop = text;
    if (base == 10 && FastDecimal(text, &stop, &value)) {
        if (end)
            *end = const_cast<char*>(stop);
        return value;
    }
    return strtol(text, end, base);
}

unsigned long stdScan_StrToUL(const char* text, char** end, int base)
{
    unsigned long value = 0;
    const char* stop = text;
    long whole = 0;
    if (base == 16 && FastHex(text, &stop, &value)) {
        if (end)
            *end = const_cast<char*>(stop);
        return value;
    }
    if (base == 10 && *text != '-' && FastDecimal(text, &stop, &whole)) {
        if (end)
            *end = const_cast<char*>(stop);
        return (unsigned long)whole;
    }
    return strtoul(text, end, base);
}

float stdScan_StrToF(const char* text, char** end)
{
    float value = 0.0f;
    const char* stop = text;
    if (FastFloat(text, &stop, &value)) {
        if (end)
            *end = const_cast<char*>(stop);
        return value;
    }
    return strtof(text, end);
}

int stdScan_LineV(const char* text, const char* pattern, va_list args)
{
    va_list fast;
    va_copy(fast, args);
    const int got = FastScan(text, pattern, fast);
    va_end(fast);
    return got != kDefer ? got : vsscanf(text, pattern, args);
}

int stdScan_Line(const char* text, const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    const int got = stdScan_LineV(text, pattern, args);
    va_end(args);
    return got;
}
