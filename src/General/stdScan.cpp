// The checked number reader (see stdScan.h). Integers are read digit by
// digit with their range checked on the way, which also makes them cheaper
// than the C library's scanner.
//
// Fractions: a fraction's digits (below 2^53) and its power of ten (up to
// 10^22) are exact doubles, so their quotient or product in double lies
// within one double unit of the decimal value, whatever the rounding in
// force. Rounded to float by hand, that is the nearest float to the decimal
// value, as the C library's strtof gives, unless the double lies at a tie
// between two floats: then the library decides, as it does for every other
// form (hex floats, infinities, long digit strings).
#include "General/stdScan.h"

#include <cstdlib>
#include <cstring>

namespace {

const int kAnyWidth = 0x7FFFFFFF;

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        p++;
    return p;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c)
{
    if (IsDecimalDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// At most `width` characters (sign included) from p, which starts at the number.
const char* ReadDecimal(const char* p, int width, int32_t* out)
{
    bool negative = false;
    if (width > 0 && (*p == '+' || *p == '-')) {
        negative = *p++ == '-';
        width--;
    }
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t value = 0;
    const char* digits = p;
    for (; width > 0 && IsDecimalDigit(*p); p++, width--) {
        value = value * 10 + (*p - '0');
        if (value > limit)
            return nullptr;
    }
    if (p == digits)
        return nullptr;
    *out = (int32_t)(negative ? -value : value);
    return p;
}

const char* ReadHex(const char* p, uint32_t* out)
{
    if (*p == '+')
        p++;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0)
        p += 2;
    uint64_t value = 0;
    const char* digits = p;
    for (int d; (d = HexDigit(*p)) >= 0; p++) {
        value = value * 16 + (uint64_t)d;
        if (value > 0xFFFFFFFFull)
            return nullptr;
    }
    if (p == digits)
        return nullptr;
    *out = (uint32_t)value;
    return p;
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
    for (; IsDecimalDigit(*s); s++)
        digits = digits * 10 + (uint64_t)(*s - '0');
    long count = s - first;
    int exponent = 0;
    if (*s == '.') {
        const char* fraction = ++s;
        for (; IsDecimalDigit(*s); s++)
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
        if (IsDecimalDigit(*e)) { // else the letter is not part of the number
            int value = 0;
            for (; IsDecimalDigit(*e); e++)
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

// Reads a decimal width ("%4d"); 0 when the pattern gives none.
int ReadWidth(const char** pattern)
{
    int width = 0;
    while (IsDecimalDigit(**pattern) && width < 100000)
        width = width * 10 + (*(*pattern)++ - '0');
    return width;
}

} // namespace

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

const char* stdScan_Int(const char* text, int32_t* out) { return ReadDecimal(SkipBlanks(text), kAnyWidth, out); }

const char* stdScan_Hex(const char* text, uint32_t* out) { return ReadHex(SkipBlanks(text), out); }

bool stdScan_LeadingInt(const char* text, int32_t* out)
{
    const char* p = SkipBlanks(text);
    const char* digit = p + (*p == '+' || *p == '-');
    int32_t value = 0;
    if (IsDecimalDigit(*digit) && !ReadDecimal(p, kAnyWidth, &value))
        return false;
    *out = value;
    return true;
}

bool stdScan_LeadingHex(const char* text, uint32_t* out)
{
    const char* p = SkipBlanks(text);
    uint32_t value = 0;
    if (HexDigit(p[*p == '+']) >= 0 && !ReadHex(p, &value))
        return false;
    *out = value;
    return true;
}

bool stdScan_IntText(const char* text, int32_t* out)
{
    int32_t value = 0;
    const char* end = text && !IsBlank(*text) ? ReadDecimal(text, kAnyWidth, &value) : nullptr;
    if (!end || *end)
        return false;
    *out = value;
    return true;
}

bool stdScan_HexText(const char* text, uint32_t* out)
{
    uint32_t value = 0;
    const char* end = text && !IsBlank(*text) ? ReadHex(text, &value) : nullptr;
    if (!end || *end)
        return false;
    *out = value;
    return true;
}

bool stdScan_IntInRange(const char* text, int32_t lo, int32_t hi, int32_t* out)
{
    int32_t value = 0;
    if (!stdScan_IntText(text, &value) || value < lo || value > hi)
        return false;
    *out = value;
    return true;
}

int stdScan_FormatV(const char* text, const char* pattern, va_list args)
{
    const char* p = text;
    int stored = 0;
    // sscanf's answer when the text runs out before the first conversion.
    const int atEnd = -1;
    while (*pattern) {
        if (IsBlank(*pattern)) {
            pattern = SkipBlanks(pattern);
            p = SkipBlanks(p);
            continue;
        }
        if (*pattern != '%' || pattern[1] == '%') {
            pattern += *pattern == '%' ? 2 : 1;
            const char want = pattern[-1];
            if (*p != want)
                return *p || stored ? stored : atEnd;
            p++;
            continue;
        }
        pattern++;
        const int width = ReadWidth(&pattern);
        const char conversion = *pattern++;
        if (conversion == 'n') {
            *va_arg(args, int*) = (int)(p - text);
            continue;
        }
        p = SkipBlanks(p);
        if (!*p)
            return stored ? stored : atEnd;
        const char* next = nullptr;
        switch (conversion) {
        case 'd':
            next = ReadDecimal(p, width ? width : kAnyWidth, va_arg(args, int*));
            break;
        case 'x':
            next = width ? nullptr : ReadHex(p, va_arg(args, unsigned*));
            break;
        case 'f': {
            char* end = nullptr;
            float* out = va_arg(args, float*);
            const float value = width ? 0.0f : stdScan_StrToF(p, &end);
            if (end && end != p) {
                *out = value;
                next = end;
            }
            break;
        }
        case 's': {
            char* out = va_arg(args, char*);
            for (int left = width ? width : -1; *p && !IsBlank(*p) && left != 0; left--)
                *out++ = *p++;
            *out = 0;
            next = p;
            break;
        }
        default:
            break;
        }
        if (!next)
            return stored;
        p = next;
        stored++;
    }
    return stored;
}

int stdScan_Format(const char* text, const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    const int got = stdScan_FormatV(text, pattern, args);
    va_end(args);
    return got;
}
