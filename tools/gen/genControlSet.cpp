/*
 * Builds control-set files byte by byte. Header writes the version as a little-endian 32-bit word
 * and then 64 UTF-16 code units of description padded with zeros. genControlSet_Bytes appends the
 * ASCII flags and binding lines after it. The other writers make cut-short, header-only and
 * unterminated variants from the same header, and WriteSeeds writes four of these files as fuzz
 * seeds.
 */
#include "genControlSet.h"

#include <cstdio>

namespace {

constexpr int kDescChars = 64;

void Put32(genBytes& b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back((uint8_t)(v >> (8 * i)));
}

genBytes Header(int version, const std::u16string& description, bool terminate)
{
    genBytes b;
    Put32(b, (uint32_t)version);
    // With terminate set, a description of 64 or more units keeps only 63 so the last unit is
    // zero: 70 units give 63 plus one zero. Without it, up to 64 units fill the field; more are
    // cut by the loop bound.
    const size_t keep = terminate && description.size() >= kDescChars ? kDescChars - 1 : description.size();
    for (int i = 0; i < kDescChars; i++) {
        // Each unit is written low byte first.
        const uint16_t c = (size_t)i < keep ? (uint16_t)description[(size_t)i] : 0;
        b.push_back((uint8_t)c);
        b.push_back((uint8_t)(c >> 8));
    }
    return b;
}

} // namespace

genBytes genControlSet_Bytes(int version, const std::u16string& description, unsigned flags)
{
    genBytes b = Header(version, description, true);
    char text[128];
    // The flags go in hexadecimal without a 0x prefix, for example 0x26 gives "flags=26".
    snprintf(text, sizeof text, "flags=%x\nbind 0 17 0x2\nbind 4 57 0x2\nend.\n", flags);
    for (const char* p = text; *p; p++)
        b.push_back((uint8_t)*p);
    return b;
}

bool genControlSet_Write(const std::string& path, int version, const std::u16string& description, unsigned flags)
{
    return genCore_WriteFile(path, genControlSet_Bytes(version, description, flags));
}

bool genControlSet_WriteShort(const std::string& path)
{
    genBytes b = genControlSet_Bytes(1, u"Short", 0);
    // Keeps the 4-byte version and the first three description units, well short of the 132-byte
    // header.
    b.resize(10);
    return genCore_WriteFile(path, b);
}

bool genControlSet_WriteRawDescription(const std::string& path, const std::u16string& description)
{
    genBytes b = Header(1, description, false);
    const std::string body = "flags=0\nend.\n";
    b.insert(b.end(), body.begin(), body.end());
    return genCore_WriteFile(path, b);
}

bool genControlSet_WriteHeaderOnly(const std::string& path) { return genCore_WriteFile(path, Header(1, u"Empty", true)); }

static bool WriteSeeds(const std::string& folder)
{
    return genControlSet_Write(folder + "/v1.ctm", 1, u"Version one", 0x26) &&
           genControlSet_Write(folder + "/v2.ctm", 2, u"Version two", 0) && genControlSet_WriteShort(folder + "/short.ctm") &&
           genControlSet_WriteRawDescription(folder + "/full.ctm", std::u16string(64, u'd'));
}
GEN_SEEDS("fuzz_controlsets", WriteSeeds);
