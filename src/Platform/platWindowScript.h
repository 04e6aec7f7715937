// Scripted input for the headless twin (and the input scripts of unattended
// runs): keys, text, the mouse and the close box go through the same
// synthesis as SDL events. The operations are declared in platWindow.h.
#pragma once
