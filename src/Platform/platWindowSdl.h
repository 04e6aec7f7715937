// The SDL window behind a top-level window and the sizes around it: the
// frame metrics, the client area of a window and the SDL window's border
// and size, which follow the window's style and outer rectangle.
// platWindow_GetSystemMetrics and platWindow_GetSdlWindow are declared in
// platWindow.h.
#pragma once

struct platWindowRec;

// Border, resizing and always-on-top of the SDL window from the styles.
void platWindow_ApplySdlStyle(platWindowRec* rec);
// The SDL window is sized by its client area: the outer size less the frame.
void platWindow_ApplySdlSize(platWindowRec* rec);
// Opens the SDL window of a top-level window when there is a display.
void platWindow_CreateSdlWindow(platWindowRec* rec);
// The client area's size in window pixels.
void platWindow_ClientSizeOf(const platWindowRec* rec, int* width, int* height);
