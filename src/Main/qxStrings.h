// The game's string table ("ui\qxstrings.uni"): every screen, message box
// and HUD text of the game is looked up by key here, then in the script
// table, and a key found nowhere shows as itself.
#pragma once
#include "General/stdStrTable.h"

extern stdStrTableRec qxStrings_table;

void qxStrings_Startup();
void qxStrings_Shutdown();
// The game table first, then the script table; null when neither has the key.
const char16_t* qxStrings_Find(const char* key);
// As Find, but a key found nowhere gives the key itself, widened. Each such
// key keeps its own text for as long as the module runs, so two missing keys
// can be shown together.
const char16_t* qxStrings_Get(const char* key);
