// Where the video player's reports go: the error channel of the hook table the
// player was initialised with, else the general library's table, else nowhere.
#pragma once
#include "General/stdCore.h"

// The table kept by KVTVrell_Initialize (null until then).
extern stdPlatformHooks* VrellLog_pHooks;

void VrellLog_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
