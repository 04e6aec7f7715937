// The road from the main menu into a single-player game: a new game in an
// episode, a saved game, or (developer mode) any level of any episode.
#pragma once
#include "Gui/stdMenu.h"
#include "Main/qxEpisode.h"

enum : int32_t {
    QXGUISINGLE_TAB_NEW = 100,
    QXGUISINGLE_TAB_LOAD = 101,
    QXGUISINGLE_TAB_DEBUG = 102,
};

extern stdMenuRec qxGUISingleplayer_choiceMenu;
extern stdMenuRec qxGUISingleplayer_episodeMenu;
extern stdMenuRec qxGUISingleplayer_levelMenu;

// What the screen asks of others (replaced by spies in tests).
struct qxGUISingleplayerCalls {
    int (*loadShow)(const char* mode);
    int (*startEpisode)(const char* folder);
    void (*startLevel)(const char* levelFile);
};
extern qxGUISingleplayerCalls qxGUISingleplayer_calls;
extern const qxGUISingleplayerCalls qxGUISingleplayer_defaultCalls;

int qxGUISingleplayer_Startup();
void qxGUISingleplayer_Shutdown();
// 1 when a game was requested, -1 when the user cancelled.
int qxGUISingleplayer_Show();
enum : int {
    QXGUISINGLE_MAX_LEVELS = 256,
    QXGUISINGLE_FILE_CHARS = 32,
};

// The file names behind a level list's rows; a row's id is its index here.
struct qxGUILevelRows {
    char aFiles[QXGUISINGLE_MAX_LEVELS][QXGUISINGLE_FILE_CHARS];
    int32_t count;
};

// The level rows of an episode: the "QXL" files of "episode\<folder>\qxl",
// or, without any, the episode's level entries in order, each with its title.
void qxGUISingleplayer_BuildLevelList(stdMenuList* list, qxGUILevelRows* rows, stdMenuElement* box, int selected,
                                      const char* folder, int numEntries, const qxEpisodeEntry* entries);
// The file name behind a level row (null outside the list).
const char* qxGUISingleplayer_LevelFile(stdMenuList* list, const qxGUILevelRows* rows, int row);
