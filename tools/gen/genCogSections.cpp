// Seeds for the level sections that name a level's scripts and instances:
// the "cogscripts" section followed by the "cogs" section, as a level file
// holds them after their section lines.
#include "genCore.h"

#include <string>

namespace {

bool WriteSeeds(const std::string& folder)
{
    const char* seeds[][2] = {
        {"plain.txt", "world scripts 2\n0 door.cog\n1 switch.cog\nend\n"
                      "world cogs 4\n0 door.cog 3 dooropen.wav 2.5\n1 switch.cog 4 0\n2 door.cog\nend\n"},
        {"empty.txt", "world scripts 0\nend\nworld cogs 0\nend\n"},
        {"compiled.txt", "world scripts 3\n0 mixed.cog\n1 errors.cog\n2 door.cog\nend\n"
                         "world cogs 3\n0 mixed.cog 1 2 3 4 5 6 7 8 9 10\n1 errors.cog\n2 missing.cog 1\n"
                         "3 door.cog -1 x (1/2/3)\nend\n"},
    };
    bool ok = true;
    for (const auto& s : seeds)
        ok &= genCore_WriteFile(folder + "/" + s[0], s[1]);
    return ok;
}
GEN_SEEDS("fuzz_cogSections", WriteSeeds);

} // namespace
