// The test program stands where the program's main does: before any test runs
// it hands the window loop the game's calls, so a test that runs the loop runs
// the game.
#include "Main/qxMain.h"
#include "Win95/stdWinApp.h"

namespace {
const bool programCallsHanded = (stdWinApp_SetProgramCalls(&qxMain_programCalls), true);
} // namespace
