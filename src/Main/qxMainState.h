// The top-level state machine, as far as the window layer calls it.
#pragma once

// One step of the current top-level state; called whenever the queue is empty.
void qxMainState_Tick();
// The current top-level state (6 is the escape menu). A slot until the
// states exist; the default answers 0.
extern int (*qxMainState_GetState)();
