// The fast number readers against the C library over any text: the first
// byte picks a pattern of the level loader's and a base, the rest is the
// text. Any difference in a value, an end position or a count traps.
#include "General/stdScan.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kPatterns[] = {
    " %d: %f %f %f", " %d: %d", " flags %x", " surfaces %d %d", " ambient light %f %f %f %f",
    " boundbox %f %f %f %f %f %f ", "%f", " %x %d %f",
};

void Same(bool same)
{
    if (!same)
        __builtin_trap();
}

struct Targets {
    int d[2];
    unsigned x;
    float f[6];
};

int Scan(bool fast, const char* text, const char* p, Targets* t)
{
    memset(t, 0x5A, sizeof *t);
    void* a[6];
    // Targets in the order the pattern's conversions name them.
    int n = 0, di = 0, fi = 0;
    for (const char* c = strchr(p, '%'); c && n < 6; c = strchr(c + 1, '%'))
        a[n++] = c[1] == 'd' ? (void*)&t->d[di++] : c[1] == 'x' ? (void*)&t->x : (void*)&t->f[fi++];
    for (; n < 6; n++)
        a[n] = &t->f[5];
    return fast ? stdScan_Line(text, p, a[0], a[1], a[2], a[3], a[4], a[5])
                : sscanf(text, p, a[0], a[1], a[2], a[3], a[4], a[5]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* pattern = kPatterns[data[0] % (sizeof kPatterns / sizeof kPatterns[0])];
    const int base = data[0] & 0x80 ? 16 : 10;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1); // stops at a zero byte

    Targets fast, library;
    Same(Scan(true, text.c_str(), pattern, &fast) == Scan(false, text.c_str(), pattern, &library));
    Same(memcmp(&fast, &library, sizeof fast) == 0);

    char* fastEnd = nullptr;
    char* libraryEnd = nullptr;
    const float f = stdScan_StrToF(text.c_str(), &fastEnd);
    const float g = strtof(text.c_str(), &libraryEnd);
    Same(memcmp(&f, &g, sizeof f) == 0 && fastEnd == libraryEnd);
    Same(stdScan_StrToL(text.c_str(), &fastEnd, base) == strtol(text.c_str(), &libraryEnd, base) &&
         fastEnd == libraryEnd);
    Same(stdScan_StrToUL(text.c_str(), &fastEnd, base) == strtoul(text.c_str(), &libraryEnd, base) &&
         fastEnd == libraryEnd);
    return 0;
}
