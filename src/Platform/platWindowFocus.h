// Activation and keyboard focus. The operations callers use are declared in
// platWindow.h.
#pragma once
#include "Platform/platWindow.h"

// Makes `next` the active window (0: a window of another program), posting
// WM_ACTIVATEAPP and WM_ACTIVATE to the windows of this process that lose
// and gain it; `how` is the WA_* the gaining window is told. The focus
// follows to the new window when it is one of this process.
void platWindow_Activate(platHwnd next, uint32_t how);
