/*
 * Formats each report into one line and passes it to the selected hook table's error printer. It
 * also keeps the modules' once-only flags, where a repeated Initialize or start logs its message
 * and returns 1.
 */
#include "Video/VrellLog.h"

#include "Video/KVTVrellTypes.h"

#include <cstdarg>
#include <cstdio>

stdPlatformHooks* VrellLog_pHooks;

void VrellLog_Error(const char* format, ...)
{
    stdPlatformHooks* hooks = VrellLog_pHooks ? VrellLog_pHooks : stdPlatform_pHS;
    if (!hooks || !hooks->printError)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    // Longer reports are cut to 511 characters.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    hooks->printError("%s", line);
}

int VrellModule_Initialize(int* bInitialised, const char* reinitialiseMessage)
{
    if (*bInitialised) {
        VrellLog_Error("%s", reinitialiseMessage);
        return 1;
    }
    *bInitialised = 1;
    return 0;
}

int VrellModule_SysStartup(int bInitialised, int* bStarted, const char* restartMessage)
{
    if (!bInitialised)
        return 1;
    if (*bStarted) {
        VrellLog_Error("%s", restartMessage);
        return 1;
    }
    *bStarted = 1;
    return 0;
}
