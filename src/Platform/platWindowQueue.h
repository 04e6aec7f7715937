// The message queue of this process and its pump: posting, sending,
// peeking, waiting and dispatching, WM_PAINT made for windows with an update
// rectangle when the queue is empty, and the default procedure. The
// operations are declared in platWindow.h.
#pragma once
