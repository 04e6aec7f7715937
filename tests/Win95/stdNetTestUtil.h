// What the transport's tests share: the core started with every line the
// modules print kept in the log, and the game's GUID set.
#pragma once
#include "General/stdCore.h"
#include "Win95/stdWinUtil.h"

#include "testSupport.h"

#include <cstdint>

inline void stdNetTest_StartCore(stdPlatformHooks* hooks, const uint8_t* appGuid)
{
    stdCore_InitDefaultHooks(hooks);
    hooks->printVerbose = CaptureLog;
    hooks->printError = CaptureLog;
    hooks->printWarning = CaptureLog;
    stdCore_Startup(hooks);
    stdWinUtil_SetAppGuid(appGuid);
}
