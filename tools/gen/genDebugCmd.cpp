// Seeds for the console commands' fuzz target: a command byte, a session
// byte and the typed rest of a line.
#include "genCore.h"

#include <string>

static bool WriteSeeds(const std::string& folder)
{
    struct Seed {
        const char* file;
        char command, session;
        const char* rest;
    };
    const Seed seeds[] = {
        {"tick.txt", 6, 1, "150"},         {"kick.txt", 4, 3, "bob"},      {"warp3.txt", 26, 0, "3 1 1"},
        {"warp6.txt", 26, 0, "1 1 1 0 90 0"}, {"toggle.txt", 2, 0, "on"}, {"activate.txt", 27, 0, "199"},
        {"cogtrace.txt", 13, 0, "0"},      {"ping.txt", 3, 1, "%n%s"},     {"jump.txt", 29, 0, "1"},
    };
    for (const Seed& s : seeds) {
        std::string bytes = {s.command, s.session};
        bytes += s.rest;
        if (!genCore_WriteFile(folder + "/" + s.file, bytes))
            return false;
    }
    return true;
}
GEN_SEEDS("fuzz_debugCmd", WriteSeeds);
