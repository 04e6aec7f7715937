// Mouse messages and the logical coordinates they carry: the presented page
// fills the client area as far as its aspect allows, and that part maps onto
// the logical size. The operations callers use are declared in platWindow.h.
#pragma once
#include "Platform/platWindow.h"

// x | y << 16 as the position messages carry it.
intptr_t platWindow_PackXY(int x, int y);
// A mouse message at client pixels (0: the first top-level window), after
// the WM_SETCURSOR the desktop sends before every mouse message.
void platWindow_PostMouse(platHwnd hwnd, uint32_t message, int x, int y);
// The button's message (1 left, 2 middle, 3 right) at client pixels.
void platWindow_PostMouseButton(platHwnd hwnd, int button, bool down, int x, int y);
// The client pixel of the logical cursor position.
void platWindow_ToClient(platHwnd hwnd, int lx, int ly, int* x, int* y);
