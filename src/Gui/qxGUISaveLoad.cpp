// Until the save and load screens are built, nothing is saved or loaded.
#include "Gui/qxGUISaveLoad.h"

int qxGUISaveLoad_Show(const char*) { return -1; }
