// The lobby start of this platform: the settings the launching program hands
// over in the environment, hosting or joining the session they name, and the
// results channel. The operations are declared in stdNet.h.
#pragma once

// A slice of a wait is over: false once the program is to end while a
// lobby start's join searches for its host.
bool stdNetLobby_GoesOn();
// Closes the results channel (a file opened here is closed).
void stdNetLobby_CloseResults();
