// Seeds of the checked-formatter fuzz target: an argument count, one byte
// per argument (its low two bits give the type), then the format as UTF-16LE.
#include "genCore.h"

#include <string>

static std::string genFormat_Seed(const std::string& argBytes, const std::u16string& format)
{
    std::string out(1, (char)argBytes.size());
    out += argBytes;
    for (char16_t c : format) {
        out += (char)(c & 0xFF);
        out += (char)(c >> 8);
    }
    return out;
}

static bool genFormat_WriteSeeds(const std::string& folder)
{
    const std::string seeds[] = {
        genFormat_Seed("", u"plain text"),
        genFormat_Seed(std::string("\x04\x01", 2), u"%d and %f"),
        genFormat_Seed(std::string("\x06\x03", 2), u"%s/%ls"),
        genFormat_Seed(std::string("\x08\x00", 2), u"%-*d|%.3s"),
        genFormat_Seed(std::string("\x00", 1), u"%n"),
        genFormat_Seed("", u"ERR_BAD_EPISODE_FILE %d %d"),
        genFormat_Seed(std::string("\x10", 1), u"%hhx %lld %c %%"),
    };
    bool ok = true;
    for (size_t i = 0; i < sizeof seeds / sizeof seeds[0]; i++)
        ok &= genCore_WriteFile(folder + "/seed" + std::to_string(i), seeds[i]);
    return ok;
}
GEN_SEEDS("fuzz_wformat", genFormat_WriteSeeds);
