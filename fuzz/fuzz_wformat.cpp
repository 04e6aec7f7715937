// The checked 16-bit formatter over random formats and argument lists: the
// first byte gives the argument count, one byte per argument its type and
// value, the rest is the format as UTF-16LE.
#include "General/stdWFormat.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

static fuzzAim gFormatted("a format with arguments formatted");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    if (size < 1)
        return 0;
    size_t count = data[0] % 9;
    size_t at = 1;
    static const char16_t kWide[] = u"wide";
    std::vector<stdWFormatArg> args;
    for (size_t i = 0; i < count && at < size; i++, at++) {
        uint8_t b = data[at];
        switch (b & 3) {
        case 0: args.emplace_back((int)(int8_t)b * 1000003); break;
        case 1: args.emplace_back((double)(int8_t)b * 1.5e10); break;
        case 2: args.emplace_back(b & 4 ? "narrow" : (const char*)nullptr); break;
        default: args.emplace_back(kWide); break;
        }
    }
    std::vector<char16_t> format;
    for (; at + 1 < size; at += 2)
        format.push_back((char16_t)(data[at] | data[at + 1] << 8));
    format.push_back(0);
    char16_t out[300];
    const int formatted =
        stdWFormat_Format(out, sizeof out / sizeof out[0], format.data(), args.data(), (int)args.size());
    gFormatted.Reached(formatted == 1 && !args.empty());
    return 0;
}
