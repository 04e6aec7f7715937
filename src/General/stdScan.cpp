// The checked number reader (see stdScan.h). Integers are read digit by
// digit with their range checked on the way, which also makes them cheaper
// than the C library's scanner; floats go to strtof as sscanf's would.
#include "General/stdScan.h"

#include <cstdlib>

namespace {

const int kAnyWidth = 0x7FFFFFFF;

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        p++;
    return p;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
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
    for (; width > 0 && *p >= '0' && *p <= '9'; p++, width--) {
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

// Reads a decimal width ("%4d"); 0 when the pattern gives none.
int ReadWidth(const char** pattern)
{
    int width = 0;
    while (**pattern >= '0' && **pattern <= '9' && width < 100000)
        width = width * 10 + (*(*pattern)++ - '0');
    return width;
}

} // namespace

const char* stdScan_Int(const char* text, int32_t* out) { return ReadDecimal(SkipBlanks(text), kAnyWidth, out); }

const char* stdScan_Hex(const char* text, uint32_t* out) { return ReadHex(SkipBlanks(text), out); }

bool stdScan_LeadingInt(const char* text, int32_t* out)
{
    const char* p = SkipBlanks(text);
    const char* digit = p + (*p == '+' || *p == '-');
    int32_t value = 0;
    if (*digit >= '0' && *digit <= '9' && !ReadDecimal(p, kAnyWidth, &value))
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
            const float value = width ? 0.0f : strtof(p, &end);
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
