// The number readers against the C library over any text: the first byte
// picks a pattern of the loaders', the rest is the text. A fraction must
// read as strtof reads it, to the bit and with the same end; a line whose
// numbers all fit must scan as sscanf scans it. Any difference traps.
#include "General/stdScan.h"
#include "fuzzSupport.h"

#include <cctype>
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

int Scan(bool checked, const char* text, const char* p, Targets* t)
{
    memset(t, 0x5A, sizeof *t);
    void* a[6];
    // Targets in the order the pattern's conversions name them.
    int n = 0, di = 0, fi = 0;
    for (const char* c = strchr(p, '%'); c && n < 6; c = strchr(c + 1, '%'))
        a[n++] = c[1] == 'd' ? (void*)&t->d[di++] : c[1] == 'x' ? (void*)&t->x : (void*)&t->f[fi++];
    for (; n < 6; n++)
        a[n] = &t->f[5];
    return checked ? stdScan_Format(text, p, a[0], a[1], a[2], a[3], a[4], a[5])
                   : sscanf(text, p, a[0], a[1], a[2], a[3], a[4], a[5]);
}

// A run of eight or more digits may hold an integer past 32 bits, which the
// checked reader refuses where sscanf wraps; 'e' ('1e' reads apart in the
// two), hex prefixes and the words strtof takes but the loaders never write
// are left out too, and so is a minus sign before a hex word (the checked
// reader refuses it where sscanf negates).
bool FitsEverywhere(const std::string& text, const char* pattern)
{
    if (strstr(pattern, "%x") && text.find('-') != std::string::npos)
        return false;
    int run = 0;
    for (char c : text) {
        run = isxdigit((unsigned char)c) ? run + 1 : 0;
        if (run >= 8 || strchr("eEiInNpPxX", c))
            return false;
    }
    return true;
}

} // namespace

static fuzzAim gPattern("a line a loader pattern scanned");
static fuzzAim gNumber("a number read");

FUZZ_TARGET(data, size)
{
    if (size < 1)
        return 0;
    const char* pattern = kPatterns[data[0] % (sizeof kPatterns / sizeof kPatterns[0])];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1); // stops at a zero byte

    if (FitsEverywhere(text, pattern)) {
        Targets checked, library;
        const int scanned = Scan(true, text.c_str(), pattern, &checked);
        Same(scanned == Scan(false, text.c_str(), pattern, &library));
        Same(memcmp(&checked, &library, sizeof checked) == 0);
        gPattern.Reached(scanned > 0);
    }

    char* fastEnd = nullptr;
    char* libraryEnd = nullptr;
    const float f = stdScan_StrToF(text.c_str(), &fastEnd);
    const float g = strtof(text.c_str(), &libraryEnd);
    Same(memcmp(&f, &g, sizeof f) == 0 && fastEnd == libraryEnd);
    gNumber.Reached(fastEnd != text.c_str());
    return 0;
}
