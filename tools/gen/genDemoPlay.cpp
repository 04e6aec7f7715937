// The input script that plays the demo episode as a player would: a first
// run's new player and New game, then keys held and released and the mouse
// moved through both levels to the credits.
#include "genDemo.h"

std::string genDemo_PlayScript()
{
    return "# The demo episode played from the main menu of a first run to the credits.\n"
           "5 key A\n2 key n\n2 key n\n2 key Return\n"
           "30 click 320 220\n30 key Return\n"
           "2000 level 1\n"
           "20 hold Up\n100 release Up\n";
}

namespace {
bool WritePlay(const std::string& folder) { return genCore_WriteFile(folder + "/play.txt", genDemo_PlayScript()); }
GEN_DEMO("play", 91, WritePlay);
} // namespace
