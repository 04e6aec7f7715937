// Saved games: the automatic save at level start and pending saves and loads. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once
#include <cstdint>

constexpr int DREVSAVEGAME_NAME_SIZE = 128;

// File-name part of the game saved or loaded last ("" when none).
extern char drevSaveGame_lastName[DREVSAVEGAME_NAME_SIZE];

// The game layer's saved-game hooks (save extra, load begin, load end, save header, load header).
typedef void (*drevSaveGameHook)();

extern void (*drevSaveGame_ProcessPending)();
extern int (*drevSaveGame_RequestSave)(const char* fileName, int bOverwrite, int bAnnounce,
                                       const char16_t* description);
extern int (*drevSaveGame_RequestLoad)(const char* fileName, int bRespawn, int bAnnounce);
extern void (*drevSaveGame_MakePath)(char* out, int size, const char* fileName);
extern void (*drevSaveGame_SetHooks)(drevSaveGameHook saveExtra, drevSaveGameHook loadBegin, drevSaveGameHook loadEnd,
                                     drevSaveGameHook saveHeader, drevSaveGameHook loadHeader);
extern int (*drevSaveGame_WriteState)(uint32_t outputs);
extern int (*drevSaveGame_Load)(const char* path);
