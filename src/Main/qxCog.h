// The game layer's side of the script system: the script string table
// "misc\cogStrings.uni" (reloaded for each episode, so an episode brings its
// own texts) and the numbered script texts keyed "COG_%05d".
#pragma once
#include "General/stdStrTable.h"

extern stdStrTableRec qxCog_scriptStrings;

// Registers the game-layer verbs with the script system.
int qxCog_Startup();
// Frees the script string table.
void qxCog_Shutdown();
// Frees and reloads the script string table through the search path.
int qxCog_LoadStrings();
// The text of a script text number: the script table first, then the game
// lookup; a number no table holds shows its key.
const char16_t* qxCog_GetText(int number);
