// Saved games: a fixed header and the message stream of the running level,
// written by the same builders a session uses with the file as their only
// output and loaded by replaying each record through the handler table.
// Requests are carried out at the end of the engine tick.
#pragma once
#include <cstdint>

#include "Engine/drevState.h"
#include "General/stdCore.h"

constexpr uint32_t DREVSAVEGAME_VERSION = 2006;
constexpr int DREVSAVEGAME_NUM_BINS = 200;
constexpr int DREVSAVEGAME_DESC_CHARS = 256;
constexpr int DREVSAVEGAME_HEADER_SIZE = 1580;
constexpr int DREVSAVEGAME_LEVEL_FIELD = 32;
constexpr uint32_t DREVSAVEGAME_TAG_MARK = 0xFA000000u;

struct drevSaveHeader {
    uint32_t version;
    char episodeName[128];
    char levelName[128];
    float health;
    float maxHealth;
    float aBinAmounts[DREVSAVEGAME_NUM_BINS];
    char16_t description[DREVSAVEGAME_DESC_CHARS];
};

// Pending operations.
enum : int {
    DREVSAVEGAME_NONE = 0,
    DREVSAVEGAME_LOAD = 1,
    DREVSAVEGAME_SAVE = 2,
    DREVSAVEGAME_LOAD_RESPAWN = 3,
};

// drevSaveGame_lastName, the file-name part of the game saved or loaded
// last, is a session word of drevState.
// The current game of the save and load screens (announced saves and loads).
extern char drevSaveGame_curName[DREVSAVEGAME_NAME_SIZE];
extern char16_t drevSaveGame_curDescription[DREVSAVEGAME_DESC_CHARS];
// The header last written or read.
extern drevSaveHeader drevSaveGame_header;
// The file being written or read: the header hooks read and write it.
extern stdFile_t drevSaveGame_file;

// The game layer's saved-game hooks (save extra, load begin, load end, save header, load header).
typedef void (*drevSaveGameHook)();
// The load-header hook reads the game layer's header extension; 0 fails the load.
typedef int (*drevSaveGameHeaderHook)();

// The saved-game requests and the file system and engine steps they take, in
// a table so that tests and the fuzz target can run saves and loads over
// memory files: processing and requests, the path, the commit of the
// temporary file, the player's folder, and opening and closing levels. Each
// entry starts as the module's own operation (opening a level is the engine's
// drevMain_OpenLevelFromSave); tests replace entries and put back
// drevSaveGame_defaultCalls. Each drevSaveGame_ function of these names
// forwards to its entry.
struct drevSaveGameCalls {
    int (*processPending)();
    int (*requestSave)(const char* fileName, int bOverwrite, int bAnnounce, const char16_t* description);
    int (*requestLoad)(const char* fileName, int bRespawn, int bAnnounce);
    int (*makePath)(char* out, int size, const char* fileName);
    int (*commitFile)(const char* temp, const char* path, int bWritten);
    int (*makeFolder)(const char* path);
    int (*openLevel)(const char* fileName);
    void (*closeLevel)();
};
extern drevSaveGameCalls drevSaveGame_calls;
extern const drevSaveGameCalls drevSaveGame_defaultCalls;

// Carries out the pending save or load; 0 when it failed (nothing was
// written, or the load ended the level), 1 when it worked or nothing was pending.
int drevSaveGame_ProcessPending();
int drevSaveGame_RequestSave(const char* fileName, int bOverwrite, int bAnnounce, const char16_t* description);
int drevSaveGame_RequestLoad(const char* fileName, int bRespawn, int bAnnounce);
// "player\<local name>\<file name>"; 0 (out empty) when the player's name is
// not a plain folder name or the path does not fit.
int drevSaveGame_MakePath(char* out, int size, const char* fileName);
void drevSaveGame_SetHooks(drevSaveGameHook saveExtra, drevSaveGameHook loadBegin, drevSaveGameHook loadEnd,
                           drevSaveGameHook saveHeader, drevSaveGameHeaderHook loadHeader);
int drevSaveGame_WriteState(uint32_t outputs);
int drevSaveGame_Load(const char* path);

// What the module asks of the file system and the engine, through
// drevSaveGame_calls so tests can run it over memory files: the last step of
// the temporary file (when written whole, flushed and renamed over the old
// file, else removed; 1 when the new file is in place), the player's folder,
// and opening and closing levels.
int drevSaveGame_CommitFile(const char* temp, const char* path, int bWritten);
int drevSaveGame_MakeFolder(const char* path);
int drevSaveGame_OpenLevel(const char* fileName);
void drevSaveGame_CloseLevel();

// The line that tells the player a save was not written: the engine text
// "GAME_NOTSAVED" with the name of the file (or its path).
const char16_t* drevSaveGame_NotSavedText(const char* name);

// The pending operation and its path (tests and the menus read them).
int drevSaveGame_PendingOp();
const char* drevSaveGame_PendingPath();
