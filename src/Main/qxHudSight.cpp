// Placeholders: the sight and frame overlays are not drawn yet. Each entry
// point exists under its name and reports nothing done.
#include "Main/qxHudSight.h"

int qxHudSight_Startup() { return 1; }
void qxHudSight_Shutdown() {}
int qxHudSight_Open() { return 0; }
void qxHudSight_Close() {}
void qxHudSight_Erase() {}
void qxHudSight_Draw() {}

int qxHudScreen_Startup() { return 1; }
void qxHudScreen_Shutdown() {}
int qxHudScreen_Open() { return 0; }
void qxHudScreen_Close() {}
void qxHudScreen_Erase() {}
void qxHudScreen_Draw() {}
