// The test program stands where the program's main does: before any test runs
// it hands the window loop the game's calls, so a menu pumping the loop ticks
// the game's state machine as it does in the program.
#include "Main/qxMain.h"
#include "Win95/stdWinApp.h"

namespace {
const bool programCallsHanded = (stdWinApp_SetProgramCalls(&qxMain_programCalls), true);
} // namespace
