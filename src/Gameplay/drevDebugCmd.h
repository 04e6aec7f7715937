// The engine's own console commands. Registered when the console starts;
// none is built yet, so the registrar adds nothing and the shared flag
// toggle is a slot with a harmless default.
#pragma once

struct drevConsoleCmd;

void drevDebugCmd_Register();
extern int (*drevDebugCmd_ToggleFlag)(drevConsoleCmd* cmd, char* rest);
