// Cursor images and the cursor's display counter. The operations callers
// use are declared in platWindow.h.
#pragma once

// Frees every loaded cursor; the image shown goes back to none.
void platWindow_FreeCursors();
