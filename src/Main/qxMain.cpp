// Game start-up and idle tick, the least the window layer needs: the one
// platform hook table, and a headless run that ends on its own.
#include "Main/qxMain.h"

#include "General/stdCore.h"
#include "Platform/platClock.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinUtil.h"

#include <cstdlib>

static stdPlatformHooks qxMain_hooks;
static long qxMain_ticksLeft;

enum : int {
    QXMAIN_TICK_MS = 16,
    QXMAIN_HEADLESS_TICKS = 120,
    QXMAIN_MAX_TICKS = 1000000,
};

// VARKHOLLOW_TICKS overrides how long a run without a display lasts.
static long qxMain_HeadlessTicks()
{
    const char* env = getenv("VARKHOLLOW_TICKS");
    if (!env || !*env)
        return QXMAIN_HEADLESS_TICKS;
    char* end = nullptr;
    long ticks = strtol(env, &end, 10);
    if (*end != '\0' || ticks < 1 || ticks > QXMAIN_MAX_TICKS)
        return QXMAIN_HEADLESS_TICKS;
    return ticks;
}

int qxMain_Startup(const char*)
{
    stdCore_InitDefaultHooks(&qxMain_hooks);
    stdCore_Startup(&qxMain_hooks);
    qxMain_ticksLeft = qxMain_HeadlessTicks();
    return 1;
}

void qxMain_Shutdown() { stdCore_Shutdown(); }

void qxMainState_Tick()
{
    platClock_Sleep(QXMAIN_TICK_MS);
    if (!platSystem_IsHeadless() && platWindow_GetSdlWindow())
        return; // with a window, the run lasts until it is closed
    if (--qxMain_ticksLeft > 0)
        return;
    if (!platWindow_DestroyWindow(stdWinUtil_GetWindow()))
        platWindow_PostQuitMessage(0);
}
