// The engine console commands: none registered yet.
#include "Gameplay/drevDebugCmd.h"

void drevDebugCmd_Register() {}
