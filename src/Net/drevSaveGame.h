// Saved games: the automatic save at level start and pending saves and loads. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevSaveGame_ProcessPending)();
extern int (*drevSaveGame_RequestSave)(const char* fileName, int bOverwrite, int bAnnounce, const char16_t* description);
