// The top-level state machine, as far as the window layer calls it.
#pragma once

// One step of the current top-level state; called whenever the queue is empty.
void qxMainState_Tick();
