// Placeholders: the icon bar and the items file are not built yet. Each
// entry point exists under its name and reports nothing done.
#include "Main/qxHudInv.h"

int qxHudInv_Startup() { return 1; }
void qxHudInv_Shutdown() {}
int qxHudInv_Open() { return 0; }
void qxHudInv_Close() {}
void qxHudInv_Erase() {}
void qxHudInv_Draw() {}
int qxHudInv_LoadItems() { return 0; }
