// The checked 16-bit formatter: one pass parses each conversion; the pass
// runs first without output to check the whole format, then again to write.
#include "General/stdWFormat.h"

#include "General/stdCore.h"
#include "General/stdUtil.h"

#include <cstdio>
#include <cstring>

enum : int {
    // Values past this fail with fault 5 in both digits and '*' fields.
    STDWFORMAT_MAX_FIELD = 1024, // largest width or precision accepted
    // At most a '%', 7 flags, 4 width digits, ".1024", "ll" and the letter, well under 64.
    STDWFORMAT_CFORMAT_SIZE = 64,
    // %f of 1e308 at precision 1024 gives about 309 + 1 + 1024 = 1334 characters, which fits.
    STDWFORMAT_NUMBER_SIZE = 2048,
};

// One parsed conversion.
struct stdWFormatConversion {
    // Up to 7 flag characters, kept zero-terminated because the parser clears the struct first.
    char flags[8];
    int width;     // -1 none
    int precision; // -1 none
    int length;    // 0 none, 1 h, 2 hh, 3 l, 4 ll, 5 L
    char16_t conversion;
};

// Output bounded by the buffer; characters past its end are counted only.
struct stdWFormatOut {
    // Null during the checking pass: characters are then only counted.
    char16_t* out;
    size_t size;
    // Counts every character produced, even past size, so after a pass it holds the full length.
    size_t used;
};

namespace {

void stdWFormat_Put(stdWFormatOut* o, char16_t c)
{
    // One slot is always kept for the terminator: with size 4 only indexes 0 to 2 are stored.
    if (o->out && o->used + 1 < o->size)
        o->out[o->used] = c;
    o->used++;
}

void stdWFormat_PutPadding(stdWFormatOut* o, int count)
{
    for (int i = 0; i < count; i++)
        stdWFormat_Put(o, u' ');
}

const char* stdWFormat_FaultText(int fault)
{
    // The numbers are those returned by ReadField, ParseConversion and Run.
    switch (fault) {
    case 1: return "a conversion has no argument";
    case 2: return "an argument has the wrong type";
    case 3: return "%n is refused";
    case 4: return "unknown or incomplete conversion";
    case 5: return "width or precision too large";
    default: return "fault";
    }
}

bool stdWFormat_IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads digits or '*' (taken from the next argument, which must be an int).
// Returns 0 or a fault number.
int stdWFormat_ReadField(const char16_t** p, const stdWFormatArg* args, int count, int* next, int* value,
                         bool* fromArg)
{
    *value = -1;
    *fromArg = false;
    // A '*' consumes the next argument, which must be INT, and moves the shared argument index on.
    // A value of 5000 fails with fault 5.
    if (**p == u'*') {
        (*p)++;
        if (*next >= count)
            return 1;
        if (args[*next].type != STDWFORMAT_INT)
            return 2;
        int64_t v = args[(*next)++].i;
        if (v > STDWFORMAT_MAX_FIELD || v < -STDWFORMAT_MAX_FIELD)
            return 5;
        *value = (int)v;
        *fromArg = true;
        return 0;
    }
    // No field leaves the value at -1 without a fault.
    if (!stdWFormat_IsDigit(**p))
        return 0;
    int v = 0;
    while (stdWFormat_IsDigit(**p)) {
        v = v * 10 + (**p - u'0');
        // Checked after each digit so a long digit string cannot overflow int; "1025" fails at its
        // fourth digit.
        if (v > STDWFORMAT_MAX_FIELD)
            return 5;
        (*p)++;
    }
    *value = v;
    return 0;
}

int stdWFormat_ParseConversion(const char16_t** p, const stdWFormatArg* args, int count, int* next,
                                stdWFormatConversion* conv)
{
    memset(conv, 0, sizeof *conv);
    size_t nFlags = 0;
    // The test below 128 stops a wide character from matching after narrowing, for example 0x012D
    // narrowing to '-'. The nonzero test stops strchr matching the terminator. Flags beyond seven
    // are skipped but not stored.
    while (**p && **p < 128 && strchr("-+ #0", (int)**p)) {
        if (nFlags + 1 < sizeof conv->flags)
            conv->flags[nFlags++] = (char)**p;
        (*p)++;
    }
    bool fromArg = false;
    int fault = stdWFormat_ReadField(p, args, count, next, &conv->width, &fromArg);
    if (fault)
        return fault;
    if (fromArg && conv->width < 0) { // a negative '*' width left-justifies
        conv->width = -conv->width;
        if (nFlags + 1 < sizeof conv->flags)
            conv->flags[nFlags++] = '-';
    }
    conv->precision = -1;
    if (**p == u'.') {
        (*p)++;
        fault = stdWFormat_ReadField(p, args, count, next, &conv->precision, &fromArg);
        if (fault)
            return fault;
        // A '*' precision whose argument is negative stays below 0 and means no precision.
        if (conv->precision < 0 && !fromArg)
            conv->precision = 0; // "." alone means precision 0
    }
    if (**p == u'h') {
        (*p)++;
        conv->length = 1;
        if (**p == u'h') {
            (*p)++;
            conv->length = 2;
        }
    } else if (**p == u'l') {
        (*p)++;
        conv->length = 3;
        if (**p == u'l') {
            (*p)++;
            conv->length = 4;
        }
    } else if (**p == u'L') {
        (*p)++;
        conv->length = 5;
    }
    // Any character is taken here; Run checks it. A format that ends right after '%' or its
    // modifiers is fault 4.
    conv->conversion = **p;
    if (!conv->conversion)
        return 4;
    (*p)++;
    return 0;
}

// Which argument type a conversion takes; -1 for a literal '%', -2 refused.
int stdWFormat_WantedType(char16_t c)
{
    switch (c) {
    // -1 and -2 lie outside the argument type values 0 to 3.
    case u'%': return -1;
    case u'd': case u'i': case u'u': case u'x': case u'X': case u'o': case u'c': return STDWFORMAT_INT;
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': return STDWFORMAT_FLOAT;
    case u's': case u'S': return STDWFORMAT_STR;
    default: return -2;
    }
}

int64_t stdWFormat_SizedInt(int64_t v, int length, bool isSigned)
{
    // h narrows to 16 bits, hh to 8, l and ll keep 64, and none or L to 32. So -1 shown with %u
    // prints 4294967295, and with %hhu prints 255.
    switch (length) {
    case 1: return isSigned ? (int64_t)(int16_t)v : (int64_t)(uint16_t)v;
    case 2: return isSigned ? (int64_t)(int8_t)v : (int64_t)(uint8_t)v;
    case 3: case 4: return v;
    default: return isSigned ? (int64_t)(int32_t)v : (int64_t)(uint32_t)v;
    }
}

// Numbers go through the C formatter with a format rebuilt from the parsed
// parts, so nothing of the input text reaches it.
void stdWFormat_PutNumber(stdWFormatOut* o, const stdWFormatConversion* conv, const stdWFormatArg* arg)
{
    char cformat[STDWFORMAT_CFORMAT_SIZE];
    char number[STDWFORMAT_NUMBER_SIZE];
    char prec[16] = "";
    if (conv->precision >= 0)
        snprintf(prec, sizeof prec, ".%d", conv->precision);
    const char letter = (char)conv->conversion;
    const int width = conv->width < 0 ? 0 : conv->width;
    // '#' has no meaning for decimal integers; the C formatter is not given it.
    char flags[sizeof conv->flags];
    size_t nFlags = 0;
    for (const char* f = conv->flags; *f; f++)
        if (*f != '#' || !strchr("diu", letter))
            flags[nFlags++] = *f;
    flags[nFlags] = 0;
    // Only the parsed flags, width, precision and letter go into the rebuilt format. A length
    // modifier on a float is dropped, and the float is passed as double.
    if (arg->type == STDWFORMAT_FLOAT) {
        snprintf(cformat, sizeof cformat, "%%%s%d%s%c", flags, width, prec, letter);
        snprintf(number, sizeof number, cformat, arg->f);
    } else {
        bool isSigned = letter == 'd' || letter == 'i';
        int64_t v = stdWFormat_SizedInt(arg->i, conv->length, isSigned);
        // Integers always use "ll", so a length modifier acts only through SizedInt's narrowing;
        // "%-5d" becomes "%-5lld".
        snprintf(cformat, sizeof cformat, "%%%s%d%sll%c", flags, width, prec, letter);
        if (isSigned)
            snprintf(number, sizeof number, cformat, (long long)v);
        else
            snprintf(number, sizeof number, cformat, (unsigned long long)v);
    }
    // Each byte is widened to one 16-bit character.
    for (const char* c = number; *c; c++)
        stdWFormat_Put(o, (char16_t)(unsigned char)*c);
}

size_t stdWFormat_StrLength(const stdWFormatArg* arg, int precision)
{
    size_t n = 0;
    // A negative precision means no limit.
    size_t limit = precision < 0 ? (size_t)-1 : (size_t)precision;
    if (arg->type == STDWFORMAT_WSTR) {
        while (n < limit && arg->ws[n])
            n++;
    } else {
        while (n < limit && arg->s[n])
            n++;
    }
    return n;
}

void stdWFormat_PutText(stdWFormatOut* o, const stdWFormatConversion* conv, const stdWFormatArg* arg)
{
    static const char kNull[] = "(null)";
    stdWFormatArg shown = *arg;
    // Null text is shown as "(null)" and still obeys precision and width: %.3s of null gives
    // "(nu".
    if ((shown.type == STDWFORMAT_WSTR && !shown.ws) || (shown.type == STDWFORMAT_STR && !shown.s)) {
        shown.type = STDWFORMAT_STR;
        shown.s = kNull;
    }
    size_t n = stdWFormat_StrLength(&shown, conv->precision);
    // Padding is the width minus the shown length; '-' puts it after the text. The '0' flag has no
    // effect on text.
    int pad = conv->width > (int)n ? conv->width - (int)n : 0;
    bool left = strchr(conv->flags, '-') != nullptr;
    if (!left)
        stdWFormat_PutPadding(o, pad);
    for (size_t i = 0; i < n; i++)
        stdWFormat_Put(o, shown.type == STDWFORMAT_WSTR ? shown.ws[i] : (char16_t)(unsigned char)shown.s[i]);
    if (left)
        stdWFormat_PutPadding(o, pad);
}

void stdWFormat_PutChar(stdWFormatOut* o, const stdWFormatConversion* conv, const stdWFormatArg* arg)
{
    int pad = conv->width > 1 ? conv->width - 1 : 0;
    bool left = strchr(conv->flags, '-') != nullptr;
    if (!left)
        stdWFormat_PutPadding(o, pad);
    // Only the low 16 bits of the argument are written.
    stdWFormat_Put(o, (char16_t)(arg->i & 0xFFFF));
    if (left)
        stdWFormat_PutPadding(o, pad);
}

// One pass over the format; with a null output it only checks. Returns 0 or
// a fault number.
int stdWFormat_Run(stdWFormatOut* o, const char16_t* format, const stdWFormatArg* args, int count)
{
    // Arguments are consumed in order through next, which '*' fields share with conversions. Any
    // fault stops the pass at once.
    int next = 0;
    for (const char16_t* p = format; *p;) {
        if (*p != u'%') {
            stdWFormat_Put(o, *p++);
            continue;
        }
        p++;
        // "%n" is caught before parsing; the later test catches forms such as "%5ln".
        if (*p == u'n')
            return 3;
        stdWFormatConversion conv;
        int fault = stdWFormat_ParseConversion(&p, args, count, &next, &conv);
        if (fault)
            return fault;
        int wanted = stdWFormat_WantedType(conv.conversion);
        if (conv.conversion == u'n')
            return 3;
        if (wanted == -2)
            return 4;
        // '%' after flags or width still writes a single '%' and consumes no argument, as in
        // "%5%".
        if (wanted == -1) {
            stdWFormat_Put(o, u'%');
            continue;
        }
        if (next >= count)
            return 1;
        const stdWFormatArg* arg = &args[next++];
        bool isText = arg->type == STDWFORMAT_STR || arg->type == STDWFORMAT_WSTR;
        // %s and %S accept either kind of text; every other conversion needs the exact type, so a
        // float given to %d is fault 2.
        if (wanted == STDWFORMAT_STR ? !isText : arg->type != wanted)
            return 2;
        if (wanted == STDWFORMAT_STR)
            stdWFormat_PutText(o, &conv, arg);
        else if (conv.conversion == u'c')
            stdWFormat_PutChar(o, &conv, arg);
        else
            stdWFormat_PutNumber(o, &conv, arg);
    }
    return 0;
}

} // namespace

int stdWFormat_Check(const char16_t* format, const stdWFormatArg* args, int count)
{
    // A null format returns 0. Surplus arguments are never looked at, so they cause no fault.
    if (!format)
        return 0;
    stdWFormatOut none = {nullptr, 0, 0};
    return stdWFormat_Run(&none, format, args, count) == 0;
}

namespace {

void stdWFormat_CopyAsItStands(char16_t* out, size_t outSize, const char16_t* format)
{
    // The caller guarantees outSize > 0. A null format leaves an empty string.
    size_t n = 0;
    while (format && format[n] && n + 1 < outSize) {
        out[n] = format[n];
        n++;
    }
    out[n] = 0;
}

} // namespace

int stdWFormat_Format(char16_t* out, size_t outSize, const char16_t* format, const stdWFormatArg* args, int count)
{
    if (!out || outSize == 0)
        return 0;
    stdWFormatOut none = {nullptr, 0, 0};
    // The checking pass comes first, so a refused format never leaves part of its output. The
    // writing pass that follows uses the same inputs, so it cannot fault.
    int fault = format ? stdWFormat_Run(&none, format, args, count) : 4;
    if (fault) {
        char shown[256];
        // The format is narrowed into 256 bytes for the warning.
        stdUtil_WideToChar(shown, format ? format : u"", sizeof shown);
        STD_WARNING("Format \"%s\" shown unformatted: %s.\n", shown, stdWFormat_FaultText(fault));
        stdWFormat_CopyAsItStands(out, outSize, format);
        return 0;
    }
    stdWFormatOut o = {out, outSize, 0};
    stdWFormat_Run(&o, format, args, count);
    // The terminator goes at the end of the text or, when the output was cut, in the last slot.
    // With outSize 4 and 6 characters produced, out holds the first 3 and the call still returns
    // 1.
    out[o.used < outSize ? o.used : outSize - 1] = 0;
    return 1;
}
