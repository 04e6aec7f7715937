// The engine's own console commands. Registered when the console starts;
// none is built yet, so the registrar adds nothing.
#pragma once

void drevDebugCmd_Register();
