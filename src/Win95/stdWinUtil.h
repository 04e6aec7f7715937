// Keeps the main window, the instance and the application GUID for every
// module that needs them, and offers two small window utilities.
#pragma once
#include "Platform/platWindow.h"

#include <cstdint>

void stdWinUtil_SetWindow(platHwnd window);
platHwnd stdWinUtil_GetWindow();
void stdWinUtil_SetInstance(intptr_t instance);
intptr_t stdWinUtil_GetInstance();
// The network transport tells the game's sessions apart by this GUID.
void stdWinUtil_SetAppGuid(const uint8_t guid[16]);
const uint8_t* stdWinUtil_GetAppGuid();

// Appends the text (one line per newline-separated part) to the list box,
// widens its horizontal extent to the widest added line, selects the last
// line and drops lines from the top beyond maxLines. Returns the index of
// the last added line. The text is split in place.
int stdWinUtil_ListBoxAppend(platHwnd listBox, char* text, int maxLines);
// Grows a client size by the frame a window of that style needs.
void stdWinUtil_AddFrameSize(int* width, int* height, uint32_t style, int hasMenu);
