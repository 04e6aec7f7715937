// The checked 16-bit formatter. Texts from string tables, data files and
// peers are formats written by someone else, so each conversion is checked
// against the type of the argument it would consume before anything is
// written: a conversion without a matching argument, an unknown conversion
// or %n refuses the whole format, which is then shown as it stands.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

enum stdWFormatArgType : int32_t {
    STDWFORMAT_INT = 0,    // %d %i %u %x %X %o %c, and a '*' width or precision
    STDWFORMAT_FLOAT = 1,  // %f %F %e %E %g %G
    STDWFORMAT_STR = 2,    // %s %S: 8-bit text (null shows as "(null)")
    STDWFORMAT_WSTR = 3,   // %s %S: 16-bit text
};

// One typed argument; the constructors pick the type.
struct stdWFormatArg {
    int32_t type;
    union {
        int64_t i;
        double f;
        const char* s;
        const char16_t* ws;
    };
    stdWFormatArg(int v) : type(STDWFORMAT_INT), i(v) {}
    stdWFormatArg(unsigned v) : type(STDWFORMAT_INT), i(v) {}
    stdWFormatArg(long v) : type(STDWFORMAT_INT), i(v) {}
    stdWFormatArg(long long v) : type(STDWFORMAT_INT), i(v) {}
    stdWFormatArg(unsigned long v) : type(STDWFORMAT_INT), i((int64_t)v) {}
    stdWFormatArg(unsigned long long v) : type(STDWFORMAT_INT), i((int64_t)v) {}
    stdWFormatArg(double v) : type(STDWFORMAT_FLOAT), f(v) {}
    stdWFormatArg(const char* v) : type(STDWFORMAT_STR), s(v) {}
    stdWFormatArg(const char16_t* v) : type(STDWFORMAT_WSTR), ws(v) {}
};

// 1 when every conversion of the format matches its argument (surplus
// arguments are ignored, as printf ignores them).
int stdWFormat_Check(const char16_t* format, const stdWFormatArg* args, int count);

// Formats into out (at most outSize-1 characters, always terminated when
// outSize > 0). Returns 1 when formatted; 0 when the format was refused, in
// which case out holds the format itself (cut to fit) and a warning names
// the fault.
int stdWFormat_Format(char16_t* out, size_t outSize, const char16_t* format, const stdWFormatArg* args, int count);
inline int stdWFormat_Format(char16_t* out, size_t outSize, const char16_t* format,
                             std::initializer_list<stdWFormatArg> args)
{
    return stdWFormat_Format(out, outSize, format, args.begin(), (int)args.size());
}
