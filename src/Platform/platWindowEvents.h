// SDL events to messages: the pump that reads the desktop's events, hands
// each to the hooks of the other platform modules and turns it into the
// messages of its window. The hooks are added through platWindow.h.
#pragma once

// Reads every waiting SDL event (nothing when the SDL video is not up).
void platWindow_PumpSdl();
// The program is asked to end (the desktop's quit, a signal): the main
// window gets its close, so the program ends the way the close box ends it.
void platWindow_RequestClose();
