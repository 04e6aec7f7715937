// The single-player screen: a choice of New game and Load (and, for
// developers, any level), the episode list when there is more than one
// story, and the level list of the developers' tab.
#include "Gui/qxGUISingleplayer.h"

#include "General/stdDirectory.h"
#include "General/stdStrTable.h"
#include "General/stdUtil.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUISaveLoad.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxRes.h"
#include "Main/qxWin.h"

#include <cstring>

// The three single-player menus, each set up by qxGUISingleplayer_Startup from its own element
// array below.
stdMenuRec qxGUISingleplayer_choiceMenu;
stdMenuRec qxGUISingleplayer_episodeMenu;
stdMenuRec qxGUISingleplayer_levelMenu;

// The table used outside tests: loadShow ignores its mode text and opens the save/load screen with
// 0, and the two start calls go straight to the main state.
const qxGUISingleplayerCalls qxGUISingleplayer_defaultCalls = {
    .loadShow = [](const char*) { return qxGUISaveLoad_Show(0); },
    .startEpisode = qxMainState_StartEpisode,
    .startLevel = qxMainState_StartLevel,
};
// Show, NewGame and DebugPlay call through this table, so a test can swap in spies and restore
// them by copying qxGUISingleplayer_defaultCalls back.
qxGUISingleplayerCalls qxGUISingleplayer_calls = qxGUISingleplayer_defaultCalls;

// Rebuilt each time its screen is filled; a row id is the episode's index in qxEpisode_list.
static stdMenuList qxGUISingleplayer_episodeList;
// The developers' level list; its row ids index qxGUISingleplayer_levelRows.
static stdMenuList qxGUISingleplayer_levelList;
static qxGUILevelRows qxGUISingleplayer_levelRows;

// Every element built here shares the same trailing fields; only type, id, font, text key, value
// and the rectangle differ.
#define QXGUISINGLE_EL(type, id, font, text, value, x, y, w, h) \
    {type, id, font, {text}, value, x, y, w, h, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}
#define QXGUISINGLE_END {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}
// Shared by all three arrays, so indices 0 to 4 mean the same in each. The button ids 100 to 102
// equal the QXGUISINGLE_TAB_* values, so stdMenu_Run hands a tab press back as that tab's id,
// which Show and IsTab depend on.
#define QXGUISINGLE_HEAD                                                                     \
    QXGUISINGLE_EL(STDMENU_LABEL, 0, 0, nullptr, 3, 0, 410, 640, 20),                        \
        QXGUISINGLE_EL(STDMENU_LABEL, 0, 6, u"GUI_SINGLEPLAYER", 3, 190, 35, 440, 50),       \
        QXGUISINGLE_EL(STDMENU_TEXT_BUTTON, 100, 2, u"GUI_NEWGAME", 3, 190, 90, 210, 40),    \
        QXGUISINGLE_EL(STDMENU_TEXT_BUTTON, 101, 2, u"GUI_LOAD", 3, 430, 90, 200, 40),       \
        QXGUISINGLE_EL(STDMENU_TEXT_BUTTON, 102, 2, u"GUI_DEBUG_PLAY", 3, 8, 90, 180, 40)
// Placed straight after the head, so its label, list box, OK (id 1) and Cancel (id -1) sit at
// indices 5 to 8.
#define QXGUISINGLE_LIST(label)                                                          \
    QXGUISINGLE_EL(STDMENU_LABEL, 0, 2, label, 0, 250, 170, 320, 20),                    \
        QXGUISINGLE_EL(STDMENU_LIST_BOX, 1, 0, nullptr, 0, 250, 210, 320, 170),          \
        QXGUISINGLE_EL(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 3, 400, 430, 200, 40),      \
        QXGUISINGLE_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 200, 430, 200, 40)

// Indices into the arrays above, fixed by the macro order: in aEpisode or aLevel, 6 is the list
// box, 7 OK and 8 Cancel. In aChoice, 5 is its lone Cancel.
enum : int {
    QXGUISINGLE_EL_DEBUG = 4,
    QXGUISINGLE_EL_CANCEL = 5,
    QXGUISINGLE_EL_LIST = 6,
    QXGUISINGLE_EL_OK = 7,
    QXGUISINGLE_EL_LIST_CANCEL = 8,
};

// Only the head and a Cancel at index 5; there is no list.
static stdMenuElement qxGUISingleplayer_aChoice[] = {
    QXGUISINGLE_HEAD,
    QXGUISINGLE_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 200, 430, 200, 40),
    QXGUISINGLE_END,
};
static stdMenuElement qxGUISingleplayer_aEpisode[] = {QXGUISINGLE_HEAD, QXGUISINGLE_LIST(u"GUI_CHOOSEEPISODE"),
                                                      QXGUISINGLE_END};
static stdMenuElement qxGUISingleplayer_aLevel[] = {QXGUISINGLE_HEAD, QXGUISINGLE_LIST(u"GUI_CHOOSELEVEL"),
                                                    QXGUISINGLE_END};

int qxGUISingleplayer_Startup()
{
    stdMenuRec* menus[3] = {&qxGUISingleplayer_choiceMenu, &qxGUISingleplayer_episodeMenu,
                            &qxGUISingleplayer_levelMenu};
    stdMenuElement* elements[3] = {qxGUISingleplayer_aChoice, qxGUISingleplayer_aEpisode, qxGUISingleplayer_aLevel};
    for (int i = 0; i < 3; i++) {
        qxGUI_MenuDefaults(menus[i], elements[i], 0);
        qxGUI_InitMenu(menus[i], qxGUI_aBitmaps[QXGUI_BM_SINGLE]);
        // The debug button shows only in developer mode, and it is set in all three menus so the
        // tab row matches on every screen.
        elements[i][QXGUISINGLE_EL_DEBUG].visible = qxMain_devOptions.devMode != 0;
    }
    return 1;
}

void qxGUISingleplayer_Shutdown() {}

// ---- Level list ---------------------------------------------------------------------

namespace {

// Each row's id is its index in rows, so LevelFile can map a row back to its file. Past 256 levels
// further files are dropped without notice, and a name is cut to fit 32 chars with its terminator.
void qxGUISingleplayer_AddLevel(stdMenuList* list, qxGUILevelRows* rows, stdStrTableRec* table,
                                const char* file)
{
    if (rows->count >= QXGUISINGLE_MAX_LEVELS)
        return;
    stdUtil_Format(rows->aFiles[rows->count], QXGUISINGLE_FILE_CHARS, "%s", file);
    stdMenu_ListAdd(list, qxGUILoading_GetLevelTitle(table, file), rows->count);
    rows->count++;
}

} // namespace

// Titles come from the string table when it loads; otherwise null is passed to
// qxGUILoading_GetLevelTitle. Any earlier list is freed and rows reset, so repeated calls reuse
// the same storage.
void qxGUISingleplayer_BuildLevelList(stdMenuList* list, qxGUILevelRows* rows, stdMenuElement* box, int selected,
                                      const char* folder, int numEntries, const qxEpisodeEntry* entries)
{
    stdStrTableRec table {};
    const int haveTable = stdStrTable_Load(&table, "misc\\cogStrings.uni");
    stdStrTableRec* titles = haveTable ? &table : nullptr;
    if (list->items.data)
        stdMenu_ListFree(list);
    stdMenu_ListInit(list, 16, 1);
    rows->count = 0;
    char path[128];
    // For folder "ep1" this gives "episode\ep1\qxl".
    stdUtil_Format(path, sizeof path, "episode\\%s\\qxl", folder);
    if (stdDirSearch* search = stdDirectory_BeginSearch(path, STDDIR_BY_EXTENSION, "QXL")) {
        stdDirEntry entry;
        // Sub-folders are skipped; only files with the QXL extension become rows.
        while (stdDirectory_NextEntry(search, &entry))
            if (!entry.folderFlag)
                qxGUISingleplayer_AddLevel(list, rows, titles, entry.aFileName);
        stdDirectory_EndSearch(search);
    }
    // The episode's own level entries are used only when the folder gave no rows, including when
    // the search could not start.
    if (rows->count == 0)
        for (int i = 0; entries && i < numEntries; i++)
            if (entries[i].kind == QXEPISODE_LEVEL)
                qxGUISingleplayer_AddLevel(list, rows, titles, entries[i].file);
    // A null-text row ends the list. RunList, LevelFile and SelectedEpisode all treat it as no
    // choice.
    stdMenu_ListAdd(list, nullptr, 0);
    stdMenu_ListBind(box, list);
    box->value = selected;
    if (haveTable)
        stdStrTable_Free(&table);
}

// The pointer is into rows and stays valid only until the next build. It is null for the
// terminating row, a null item, or an id outside 0..count-1, such as the -1 "no levels" row on the
// host screen.
const char* qxGUISingleplayer_LevelFile(stdMenuList* list, const qxGUILevelRows* rows, int row)
{
    const stdMenuListItem* item = stdMenu_ListGetItem(list, row);
    if (!item || !item->text || item->id < 0 || item->id >= rows->count)
        return nullptr;
    return rows->aFiles[item->id];
}

// ---- The screen ---------------------------------------------------------------------

namespace {

// Fills the episode list with the episodes whose type has any of the bits
// asked for; the number of rows.
int qxGUISingleplayer_FillEpisodes(int32_t mask)
{
    stdMenuList* list = &qxGUISingleplayer_episodeList;
    if (list->items.data)
        stdMenu_ListFree(list);
    stdMenu_ListInit(list, 8, 1);
    // The episode list is rebuilt from disk each time, so the row ids match the current
    // qxEpisode_list.
    qxEpisode_BuildList();
    int count = 0;
    for (int i = 0; i < qxEpisode_list.count; i++) {
        // NewGame asks for bit 1 only; DebugPlay passes 0xFFFF to take every type.
        if (qxEpisode_list.items[i].type & mask) {
            stdMenu_ListAdd(list, qxEpisode_list.items[i].title, i);
            count++;
        }
    }
    stdMenu_ListAdd(list, nullptr, 0);
    stdMenu_ListBind(&qxGUISingleplayer_aEpisode[QXGUISINGLE_EL_LIST], list);
    // The box always opens on the first row.
    qxGUISingleplayer_aEpisode[QXGUISINGLE_EL_LIST].value = 0;
    return count;
}

// Runs a list menu until OK names a row that exists; any other result is
// handed back.
int qxGUISingleplayer_RunList(stdMenuRec* menu, stdMenuElement* elements, stdMenuList* list)
{
    // Enter and escape are set again on every pass before running. A list choice counts as OK. OK
    // on the terminating row, the only row when the list is empty, runs the menu again, and a quit
    // ends the loop as a cancel.
    for (;;) {
        stdMenu_SetEnterElement(menu, &elements[QXGUISINGLE_EL_OK]);
        stdMenu_SetEscapeElement(menu, &elements[QXGUISINGLE_EL_LIST_CANCEL]);
        int result = stdMenu_Run(menu);
        if (result == STDMENU_RESULT_LIST_CHOICE)
            result = STDMENU_RESULT_OK;
        if (result != STDMENU_RESULT_OK)
            return result;
        const stdMenuListItem* item = stdMenu_ListGetItem(list, elements[QXGUISINGLE_EL_LIST].value);
        if (item && item->text)
            return result;
        if (qxGUI_IsQuitting())
            return STDMENU_RESULT_CANCEL;
    }
}

// The episode chosen (an index into the episode list), or the menu's other result.
int qxGUISingleplayer_ChooseEpisode(int32_t mask, int tab, const qxEpisodeListItem** chosen)
{
    // The highlighted tab is the one that led here. With exactly one matching episode no menu is
    // shown and row 0 is taken. With none, only Cancel, a tab or a quit can leave RunList.
    qxGUI_HighlightTab(&qxGUISingleplayer_episodeMenu, QXGUISINGLE_TAB_NEW, QXGUISINGLE_TAB_DEBUG, tab);
    const int count = qxGUISingleplayer_FillEpisodes(mask);
    int result = STDMENU_RESULT_OK;
    if (count != 1)
        result = qxGUISingleplayer_RunList(&qxGUISingleplayer_episodeMenu, qxGUISingleplayer_aEpisode,
                                           &qxGUISingleplayer_episodeList);
    if (result == STDMENU_RESULT_OK) {
        const int row = count == 1 ? 0 : qxGUISingleplayer_aEpisode[QXGUISINGLE_EL_LIST].value;
        *chosen = &qxEpisode_list.items[stdMenu_ListGetId(&qxGUISingleplayer_episodeList, row)];
    }
    return result;
}

int qxGUISingleplayer_NewGame()
{
    const qxEpisodeListItem* episode = nullptr;
    int result = qxGUISingleplayer_ChooseEpisode(1, QXGUISINGLE_TAB_NEW, &episode);
    // A start that fails is turned into a cancel. A tab id from the episode menu passes back to
    // Show unchanged.
    if (result == STDMENU_RESULT_OK && !qxGUISingleplayer_calls.startEpisode(episode->folder))
        result = STDMENU_RESULT_CANCEL;
    return result;
}

int qxGUISingleplayer_DebugPlay()
{
    const qxEpisodeListItem* episode = nullptr;
    int result = qxGUISingleplayer_ChooseEpisode(0xFFFF, QXGUISINGLE_TAB_DEBUG, &episode);
    if (result != STDMENU_RESULT_OK)
        return result;
    // The resource episode must be set before qxEpisode_Load. The record held in the main state is
    // freed first so its old entries are released.
    qxRes_SetEpisode(episode->folder);
    qxEpisodeRec* rec = &qxMainState_state.episode;
    qxEpisode_Free(rec);
    if (!qxEpisode_Load(rec)) {
        qxWin_ErrorBox("ERR_CANNOT_LOAD_FILE %s", {episode->folder});
        return STDMENU_RESULT_CANCEL;
    }
    qxGUI_HighlightTab(&qxGUISingleplayer_levelMenu, QXGUISINGLE_TAB_NEW, QXGUISINGLE_TAB_DEBUG,
                       QXGUISINGLE_TAB_DEBUG);
    stdMenuList* list = &qxGUISingleplayer_levelList;
    qxGUISingleplayer_BuildLevelList(list, &qxGUISingleplayer_levelRows,
                                     &qxGUISingleplayer_aLevel[QXGUISINGLE_EL_LIST], 0, episode->folder, rec->count,
                                     rec->entries);
    // A result of OK here means RunList saw a row with text, so LevelFile finds a file for it.
    result = qxGUISingleplayer_RunList(&qxGUISingleplayer_levelMenu, qxGUISingleplayer_aLevel, list);
    if (result == STDMENU_RESULT_OK) {
        const char* file = qxGUISingleplayer_LevelFile(list, &qxGUISingleplayer_levelRows,
                                                       qxGUISingleplayer_aLevel[QXGUISINGLE_EL_LIST].value);
        qxGUISingleplayer_calls.startLevel(file);
    }
    // Freed on every path after a build; the next BuildLevelList call sees no data and skips its
    // own free.
    stdMenu_ListFree(list);
    return result;
}

int qxGUISingleplayer_IsTab(int result)
{
    return result >= QXGUISINGLE_TAB_NEW && result <= QXGUISINGLE_TAB_DEBUG;
}

} // namespace

// A sub-screen may return another tab id, for example 101 from the Load button on the episode
// menu. The inner loop then switches straight to that tab, highlighting it on the choice menu
// without running the choice menu again. Cancel on the choice menu returns -1 at once.
int qxGUISingleplayer_Show()
{
    stdMenuRec* choice = &qxGUISingleplayer_choiceMenu;
    for (;;) {
        stdMenu_SetEnterElement(choice, &qxGUISingleplayer_aChoice[2]);
        stdMenu_SetEscapeElement(choice, &qxGUISingleplayer_aChoice[QXGUISINGLE_EL_CANCEL]);
        int result = stdMenu_Run(choice);
        if (result == STDMENU_RESULT_CANCEL)
            return -1;
        while (qxGUISingleplayer_IsTab(result)) {
            const int tab = result;
            if (tab == QXGUISINGLE_TAB_NEW) {
                result = qxGUISingleplayer_NewGame();
            } else if (tab == QXGUISINGLE_TAB_LOAD) {
                result = qxGUISingleplayer_calls.loadShow("load");
                if (result == 34)
                    result = 1;
            } else {
                result = qxGUISingleplayer_DebugPlay();
            }
            if (qxGUISingleplayer_IsTab(result)) {
                qxGUI_HighlightTab(choice, QXGUISINGLE_TAB_NEW, QXGUISINGLE_TAB_DEBUG, result);
                stdMenu_Redraw(choice);
            }
        }
        stdMenu_ClearScreen();
        // Only a result of 1 leaves with a game requested. Any other result, unless the game is
        // quitting, shows the choice menu again.
        if (result == 1)
            return 1;
        if (qxGUI_IsQuitting())
            return -1;
    }
}
