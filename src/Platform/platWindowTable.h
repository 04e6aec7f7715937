// The window table: classes, and the windows made, found, shown, styled,
// placed and destroyed; resetting and shutting the window layer down. The
// operations are declared in platWindow.h.
#pragma once
