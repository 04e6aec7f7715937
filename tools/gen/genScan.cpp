// Seeds of the number-reader fuzz target: a byte choosing the pattern (and,
// with its top bit, base 16), then a line as the level loader reads them.
#include "genCore.h"

#include <string>

static bool genScan_WriteSeeds(const std::string& folder)
{
    const std::string seeds[] = {
        std::string("\x00", 1) + "12: 1.5 -2 3e-2",
        std::string("\x01", 1) + "3: 41",
        std::string("\x82", 1) + "flags 0x4",
        std::string("\x04", 1) + "ambient light 0.5",
        std::string("\x05", 1) + "boundbox -1 -2 -3 4 5 6.25 ",
        std::string("\x06", 1) + "0x1p3",
        std::string("\x07", 1) + "ff 99999999999 .5e",
    };
    bool ok = true;
    for (size_t i = 0; i < sizeof seeds / sizeof seeds[0]; i++)
        ok &= genCore_WriteFile(folder + "/seed" + std::to_string(i), seeds[i]);
    return ok;
}
GEN_SEEDS("fuzz_scan", genScan_WriteSeeds);
