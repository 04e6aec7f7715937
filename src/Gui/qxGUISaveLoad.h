// The save and load screen: the saved games in the player's folder with a
// preview of each, a name for a new save, overwriting and deleting.
#pragma once
#include "Gui/stdMenu.h"
#include "Net/drevSaveGame.h"

#include <cstddef>
#include <cstdint>

enum : int {
    QXGUISL_MAX_ROWS = 256,
    QXGUISL_INITIAL_ROWS = 50,
    QXGUISL_FILE_CHARS = 128,
    QXGUISL_NAME_CHARS = 256,
    QXGUISL_LINE_CHARS = 256,
    QXGUISL_SHORT_LINE_CHARS = 64,
    QXGUISL_ID_LIST = 12345,
    QXGUISL_RESULT_OTHER_LEVEL = 34,
    QXGUISL_BIN_SHIELDS = 60,
};

enum : int {
    QXGUISL_EL_TITLE = 0,
    QXGUISL_EL_NAME_LABEL = 1,
    QXGUISL_EL_NAME = 2,
    QXGUISL_EL_SELECT_LABEL = 3,
    QXGUISL_EL_LIST = 4,
    QXGUISL_EL_EPISODE = 6,
    QXGUISL_EL_LEVEL = 8,
    QXGUISL_EL_HEALTH = 9,
    QXGUISL_EL_SHIELDS = 10,
    QXGUISL_EL_OK = 11,
    QXGUISL_EL_CANCEL = 12,
    QXGUISL_EL_DELETE = 13,
};

// One listed save: its header and its file name in lower case.
struct qxGUISaveRow {
    drevSaveHeader header;
    char fileName[QXGUISL_FILE_CHARS];
    char16_t* text; // the part of the description after the "~"
};

extern stdMenuRec qxGUISaveLoad_menu;
extern stdMenuElement qxGUISaveLoad_aElements[];
extern stdMenuList qxGUISaveLoad_list;
extern qxGUISaveRow* qxGUISaveLoad_aRows;
extern int qxGUISaveLoad_numRows;
extern char16_t qxGUISaveLoad_aName[QXGUISL_NAME_CHARS];
extern char16_t qxGUISaveLoad_aEpisodeLine[QXGUISL_LINE_CHARS];
extern char16_t qxGUISaveLoad_aLevelLine[QXGUISL_LINE_CHARS];
extern char16_t qxGUISaveLoad_aHealthLine[QXGUISL_SHORT_LINE_CHARS];
extern char16_t qxGUISaveLoad_aShieldsLine[QXGUISL_SHORT_LINE_CHARS];

// What the screen asks of others (replaced by spies in tests).
struct qxGUISaveLoadCalls {
    int (*runMenu)(stdMenuRec* menu);
    bool (*yesNo)(const char16_t* title, const char16_t* question);
    void (*message)(const char16_t* title, const char16_t* text);
    int (*loadInPlace)(const char* fileName);
    void (*requestLoadGame)(const char* episode, const char* fileName, const char* levelFile,
                            const char16_t* title);
    int (*requestSave)(const char* fileName, int bOverwrite, int bAnnounce, const char16_t* description);
    int (*processPending)(); // 0 when the pending save was not written
};
extern qxGUISaveLoadCalls qxGUISaveLoad_calls;
extern const qxGUISaveLoadCalls qxGUISaveLoad_defaultCalls;

int qxGUISaveLoad_Startup();
void qxGUISaveLoad_Shutdown();
// 1 when done (saved, loaded in place, nothing to do), 34 when a load of
// another level or episode was requested, -1 on cancel.
int qxGUISaveLoad_Show(int save);

// One header of `size` bytes read field by field into `out`; every text
// field ends inside its own field. 1 when the save may be listed: the whole
// header is there, the version is right, the episode and level are plain
// names and the description holds a "~".
int qxGUISaveLoad_ReadHeader(const uint8_t* bytes, size_t size, drevSaveHeader* out);
// The rows of the player's folder, sorted, bound to the list element.
void qxGUISaveLoad_BuildList();
void qxGUISaveLoad_FreeList();
// The file name a new save gets: the first "msav%04d.qxs" no row uses.
void qxGUISaveLoad_NextFileName(char* out, size_t outSize);
void qxGUISaveLoad_RefreshPreview(int draw);
int qxGUISaveLoad_RowClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUISaveLoad_DeleteClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
// The selected row, or null.
qxGUISaveRow* qxGUISaveLoad_Selected();
