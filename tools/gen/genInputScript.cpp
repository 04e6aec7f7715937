// The demo road as an input script: a first run's new player "Ann", Single
// player on the main menu and New game on the single player choice, which
// takes a run nobody sits at to the first level. Also the seeds for the
// script parser.
#include "genCore.h"

namespace
{

const char kRoad[] = "# From the first run's new-player form to the first level.\n"
                     "# <menu idle ticks after the previous line> <action>\n"
                     "5 key A\n"
                     "2 key n\n"
                     "2 key n\n"
                     "2 key Return\n"
                     "# Single player on the main menu, then New game.\n"
                     "30 click 320 220\n"
                     "30 key Return\n";

bool WriteDemo(const std::string& folder) { return genCore_WriteFile(folder + "/road.txt", std::string(kRoad)); }

bool WriteSeeds(const std::string& folder)
{
    bool ok = genCore_WriteFile(folder + "/road.txt", std::string(kRoad));
    ok = genCore_WriteFile(folder + "/all.txt", std::string("0 key Escape\r\n1 key 225\n 1 text Kyra\n"
                                                            "\t3 click 0 65535\n4 close\n# done\n")) &&
         ok;
    ok = genCore_WriteFile(folder + "/level.txt", std::string("0 level 1\n10 hold Up\n25 release Up\n0 mouse -40 7\n"
                                                              "2000 level 2\n5 hold 224\n1 release 224\n")) &&
         ok;
    ok = genCore_WriteFile(folder + "/bad.txt", std::string("1 key A\n2 hop\n-1 key B\n1 click 5\n")) && ok;
    return ok;
}

} // namespace

GEN_DEMO("road", 90, WriteDemo);
GEN_SEEDS("fuzz_inputscript", WriteSeeds);
