// The one-copy lock of a top-level window: an abstract Unix socket named
// from the user, the class and the title. platWindow_LockName is declared
// in platWindow.h.
#pragma once

struct platWindowRec;

// The bound socket, -1 when another process holds the lock, -2 when locks
// are not available here (the program then goes on unguarded).
int platWindow_ClaimLock(const char* className, const char* title);
// Lets go of the window's lock, if it holds one.
void platWindow_ReleaseLock(platWindowRec* rec);
