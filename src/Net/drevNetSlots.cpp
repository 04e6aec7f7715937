// Harmless defaults of the session modules' slots that the engine calls
// before those modules exist.
#include "Net/drevMulti.h"
#include "Net/drevSaveGame.h"

void (*drevMulti_SetupLevel)() = [] {};
void (*drevMulti_Tick)(uint32_t) = [](uint32_t) {};
void (*drevMulti_SendPlayerInfo)(int, int, int) = [](int, int, int) {};

void (*drevSaveGame_ProcessPending)() = [] {};
int (*drevSaveGame_RequestSave)(const char*, int, int, const char16_t*) = [](const char*, int, int,
                                                                            const char16_t*) { return 0; };

int drevMulti_bHost = 0;
void (*drevMulti_AddRemovedThing)(uint32_t) = [](uint32_t) {};
