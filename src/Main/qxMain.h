// The game layer's start-up, idle tick and shut-down as the window layer
// calls them. For now they set up the library core and, without a display,
// end the program after a bounded number of idle ticks.
#pragma once

// Non-zero when the program may run.
int qxMain_Startup(const char* commandLine);
void qxMain_Shutdown();
// One step of the current top-level state; called whenever the queue is empty.
void qxMainState_Tick();
