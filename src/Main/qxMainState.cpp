// The idle tick of the top-level state machine. Until the states exist the
// first state is this placeholder: it only keeps a windowed run from spinning.
#include "Main/qxMainState.h"

#include "Platform/platClock.h"
#include "Platform/platSystem.h"

void qxMainState_Tick()
{
    if (!platSystem_IsHeadless())
        platClock_Sleep(16);
}

int (*qxMainState_GetState)() = [] { return 0; };
