#include "Video/VrellLog.h"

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
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    hooks->printError("%s", line);
}
