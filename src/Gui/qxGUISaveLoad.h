// The save and load screens.
#pragma once

// "load" or "save"; 1 when the game goes on from a load or save, 34 when a
// load of another level or episode was requested, -1 when nothing was done.
int qxGUISaveLoad_Show(const char* mode);
