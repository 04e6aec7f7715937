// The engine console commands: none registered yet.
#include "Gameplay/drevDebugCmd.h"

void drevDebugCmd_Register() {}

int (*drevDebugCmd_ToggleFlag)(drevConsoleCmd*, char*) = [](drevConsoleCmd*, char*) { return 0; };
