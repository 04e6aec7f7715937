// The choose-player and new-player screens. Folder names come from the
// disk and become paths again, so only names the profile module accepts are
// listed or removed: a folder called "..\x" or holding a tab (the row is cut
// at its first tab) never reaches a path.
#include "Gui/qxGUIPlayer.h"

#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdDirectory.h"
#include "General/stdScan.h"
#include "General/stdUtil.h"
#include "General/stdWFormat.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Main/qxMain.h"
#include "Main/qxPlayer.h"
#include "Main/qxStrings.h"
#include "Main/qxWin.h"

#include <cstdio>
#include <cstring>

stdMenuRec qxGUIPlayer_chooseMenu;
stdMenuRec qxGUIPlayer_newMenu;

static int qxGUIPlayer_started;
static stdMenuList qxGUIPlayer_list;
static char16_t qxGUIPlayer_aName[QXGUIPLAYER_NAME_BUFFER];
static const char16_t* qxGUIPlayer_pError = u"";
static const int qxGUIPlayer_aTabStops[] = {250, 0};

#define QXGUIPLAYER_EL(type, id, font, text, value, x, y, w, h) \
    {type, id, font, {text}, value, x, y, w, h, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}
#define QXGUIPLAYER_BOX(text, y) \
    {STDMENU_CHECK_BOX, 0, 0, {text}, 0, 200, y, 200, 20, 1, 0, nullptr, nullptr, qxGUIPlayer_RadioClick, nullptr, {}, 0}
#define QXGUIPLAYER_END {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}

enum : int {
    QXGUIPLAYER_CH_LIST = 2,
    QXGUIPLAYER_CH_CANCEL = 3,
    QXGUIPLAYER_CH_OK = 6,
    QXGUIPLAYER_NEW_NAME = 3,
    QXGUIPLAYER_NEW_EASY = 5,
    QXGUIPLAYER_NEW_HARD = 7,
    QXGUIPLAYER_NEW_ERROR = 8,
    QXGUIPLAYER_NEW_CANCEL = 9,
    QXGUIPLAYER_NEW_OK = 10,
    QXGUIPLAYER_ID_NEW = 2,
    QXGUIPLAYER_ID_REMOVE = 3,
};

static stdMenuElement qxGUIPlayer_aChoose[] = {
    QXGUIPLAYER_EL(STDMENU_LABEL, 0, 0, nullptr, 3, 0, 0, 1, 1),
    QXGUIPLAYER_EL(STDMENU_LABEL, 0, 5, u"GUI_CHOOSEPLAYER", 3, 0, 175, 640, 50),
    QXGUIPLAYER_EL(STDMENU_LIST_BOX, 1, 0, nullptr, 0, 130, 240, 380, 156),
    QXGUIPLAYER_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 0, 430, 160, 40),
    QXGUIPLAYER_EL(STDMENU_TEXT_BUTTON, 2, 2, u"GUI_NEWPLAYER", 3, 160, 430, 160, 40),
    QXGUIPLAYER_EL(STDMENU_TEXT_BUTTON, 3, 2, u"GUI_REMOVE", 3, 320, 430, 160, 40),
    QXGUIPLAYER_EL(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 3, 480, 430, 160, 40),
    QXGUIPLAYER_END,
};

static stdMenuElement qxGUIPlayer_aNew[] = {
    QXGUIPLAYER_EL(STDMENU_LABEL, 0, 0, nullptr, 3, 0, 0, 1, 1),
    QXGUIPLAYER_EL(STDMENU_LABEL, 0, 5, u"GUI_NEWPLAYER", 3, 0, 175, 640, 50),
    QXGUIPLAYER_EL(STDMENU_LABEL, 0, 0, u"GUI_NAME", STDMENU_ALIGN_VCENTER, 200, 230, 200, 20),
    QXGUIPLAYER_EL(STDMENU_TEXT_BOX, 0, 0, nullptr, QXGUIPLAYER_NAME_LIMIT + 1, 200, 260, 200, 20),
    QXGUIPLAYER_EL(STDMENU_LABEL, 0, 0, u"GUI_DIFFICULTY", 0, 200, 305, 200, 20),
    QXGUIPLAYER_BOX(u"GUI_EASY", 330),
    QXGUIPLAYER_BOX(u"GUI_MED", 355),
    QXGUIPLAYER_BOX(u"GUI_HARD", 380),
    QXGUIPLAYER_EL(STDMENU_LABEL, 0, 0, nullptr, 3, 0, 410, 640, 20),
    QXGUIPLAYER_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 20, 430, 200, 40),
    QXGUIPLAYER_EL(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 3, 420, 430, 200, 40),
    QXGUIPLAYER_END,
};

int qxGUIPlayer_Startup()
{
    qxGUI_MenuDefaults(&qxGUIPlayer_chooseMenu, qxGUIPlayer_aChoose, 0);
    qxGUI_InitMenu(&qxGUIPlayer_chooseMenu, qxGUI_aBitmaps[QXGUI_BM_MAIN]);
    qxGUIPlayer_chooseMenu.tabStops = qxGUIPlayer_aTabStops;
    qxGUI_MenuDefaults(&qxGUIPlayer_newMenu, qxGUIPlayer_aNew, 0);
    qxGUI_InitMenu(&qxGUIPlayer_newMenu, qxGUI_aBitmaps[QXGUI_BM_MAIN]);
    qxGUIPlayer_started = 1;
    return 1;
}

void qxGUIPlayer_Shutdown()
{
    if (qxGUIPlayer_list.items.data)
        stdMenu_ListFree(&qxGUIPlayer_list);
    qxGUIPlayer_started = 0;
}

int qxGUIPlayer_RadioClick(stdMenuElement* element, stdMenuRec* menu, int, int, int)
{
    for (int i = QXGUIPLAYER_NEW_EASY; i <= QXGUIPLAYER_NEW_HARD; i++)
        qxGUIPlayer_aNew[i].value = 0;
    element->value = 1;
    for (int i = QXGUIPLAYER_NEW_EASY; i <= QXGUIPLAYER_NEW_HARD; i++)
        stdMenu_DrawElement(&qxGUIPlayer_aNew[i], menu, 1);
    return 0;
}

// The difficulty a player file gives, 1 for a file that does not open or
// does not begin as a player file of this version with a line after it.
int qxGUIPlayer_ReadDifficulty(const char* path)
{
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "rt");
    if (!file)
        return 1;
    char line[128];
    int version = 0, difficulty = 1;
    const bool profile = stdPlatform_pHS->fileGets(file, line, sizeof line) &&
                         stdScan_Format(line, "version %d", &version) == 1 && version == QXPLAYER_PROFILE_VERSION &&
                         stdPlatform_pHS->fileGets(file, line, sizeof line);
    if (profile && stdScan_Format(line, "diff %d", &difficulty) == 1)
        difficulty = difficulty < 0 ? 0 : difficulty > 2 ? 2 : difficulty;
    stdPlatform_pHS->fileClose(file);
    return difficulty;
}

namespace {

const char16_t* qxGUIPlayer_DifficultyText(int difficulty)
{
    static const char* const kKeys[3] = {"GUI_EASY", "GUI_MED", "GUI_HARD"};
    return qxStrings_Get(kKeys[difficulty]);
}

void qxGUIPlayer_ListReset()
{
    if (qxGUIPlayer_list.items.data)
        stdMenu_ListFree(&qxGUIPlayer_list);
    stdMenu_ListInit(&qxGUIPlayer_list, 8, 1);
}

// The row for a folder found under "player" that holds its player file, or
// nothing for a folder that is no profile or whose name could not be a
// player's. A file of another version is listed (as Medium): choosing it
// says that it cannot be read.
int qxGUIPlayer_AddFolder(const char* folder)
{
    char16_t name[QXGUIPLAYER_ROW_CHARS];
    stdUtil_CharToWide(name, folder, QXGUIPLAYER_ROW_CHARS);
    char path[QXPLAYER_PATH_SIZE];
    if (!qxPlayer_ProfilePath(name, path, (int)sizeof path)) {
        STD_WARNING("Player folder '%s' is no valid player name; not listed.\n", folder);
        return 0;
    }
    if (!stdUtil_FileExists(path))
        return 0;
    const int difficulty = qxGUIPlayer_ReadDifficulty(path);
    char16_t row[QXGUIPLAYER_ROW_CHARS];
    stdWFormat_Format(row, QXGUIPLAYER_ROW_CHARS, u"%s\t%s", {name, qxGUIPlayer_DifficultyText(difficulty)});
    stdMenu_ListAdd(&qxGUIPlayer_list, row, 0);
    return 1;
}

int qxGUIPlayer_SameName(const char* folder, const char16_t* name)
{
    char narrow[QXPLAYER_NAME_CHARS * 2];
    stdUtil_WideToChar(narrow, name, sizeof narrow);
    return strcasecmp(folder, narrow) == 0;
}

} // namespace

int qxGUIPlayer_BuildList()
{
    qxGUIPlayer_ListReset();
    stdMenuElement* box = &qxGUIPlayer_aChoose[QXGUIPLAYER_CH_LIST];
    int selected = 0, count = 0;
    if (stdDirSearch* search = stdDirectory_BeginSearch("player", STDDIR_FOLDERS, nullptr)) {
        stdDirEntry entry;
        while (stdDirectory_NextEntry(search, &entry)) {
            if (!entry.folderFlag || entry.aFileName[0] == '.')
                continue;
            if (!qxGUIPlayer_AddFolder(entry.aFileName))
                continue;
            if (qxGUIPlayer_SameName(entry.aFileName, qxGUI_aPlayerName))
                selected = count;
            count++;
        }
        stdDirectory_EndSearch(search);
    }
    stdMenu_ListAdd(&qxGUIPlayer_list, nullptr, 0);
    stdMenu_ListBind(box, &qxGUIPlayer_list);
    box->value = selected;
    return count;
}

namespace {

// The name of a row: its text up to the tab.
void qxGUIPlayer_RowName(int row, char16_t* out, int size)
{
    const char16_t* text = stdMenu_ListGetText(&qxGUIPlayer_list, row);
    int i = 0;
    for (; text && text[i] && text[i] != u'\t' && i < size - 1; i++)
        out[i] = text[i];
    out[i] = 0;
}

int qxGUIPlayer_MakeCurrent(const char16_t* name)
{
    if (!name[0] || !qxPlayer_ReadPlayerFile(name))
        return 0;
    int i = 0;
    for (; name[i] && i < QXGUI_NAME_CHARS - 1; i++)
        qxGUI_aPlayerName[i] = name[i];
    qxGUI_aPlayerName[i] = 0;
    return 1;
}

void qxGUIPlayer_CannotSet(const char16_t* name)
{
    char narrow[QXPLAYER_NAME_CHARS * 2];
    stdUtil_WideToChar(narrow, name, sizeof narrow);
    qxWin_ErrorBox("ERR_CANNOT_SET_PLAYER %s", {narrow});
}

int qxGUIPlayer_NameExists(const char16_t* name)
{
    char path[QXPLAYER_PATH_SIZE];
    return qxPlayer_ProfilePath(name, path, (int)sizeof path) && stdUtil_FileExists(path);
}

// The new-player form; 1 when a player was made and is current.
int qxGUIPlayer_ShowNew(int playersExist)
{
    stdMenuRec* menu = &qxGUIPlayer_newMenu;
    stdMenu_SetVisible(&qxGUIPlayer_aNew[QXGUIPLAYER_NEW_CANCEL], menu, playersExist);
    memset(qxGUIPlayer_aName, 0, sizeof qxGUIPlayer_aName);
    qxGUIPlayer_aNew[QXGUIPLAYER_NEW_NAME].buffer = qxGUIPlayer_aName;
    qxGUIPlayer_aNew[QXGUIPLAYER_NEW_NAME].value = QXGUIPLAYER_NAME_LIMIT + 1; // and the terminator
    qxGUIPlayer_pError = u"";
    qxGUIPlayer_aNew[QXGUIPLAYER_NEW_ERROR].text = qxGUIPlayer_pError;
    for (int i = QXGUIPLAYER_NEW_EASY; i <= QXGUIPLAYER_NEW_HARD; i++)
        qxGUIPlayer_aNew[i].value = i == QXGUIPLAYER_NEW_EASY + 1;
    int result;
    for (;;) {
        stdMenu_SetEnterElement(menu, &qxGUIPlayer_aNew[QXGUIPLAYER_NEW_OK]);
        stdMenu_SetEscapeElement(menu, playersExist ? &qxGUIPlayer_aNew[QXGUIPLAYER_NEW_CANCEL] : nullptr);
        result = stdMenu_Run(menu);
        if (result != STDMENU_RESULT_OK)
            break;
        const char* error = nullptr;
        if (!qxGUIPlayer_aName[0])
            error = "ERR_NO_PLAYER_NAME";
        else if (!qxPlayer_IsValidName(qxGUIPlayer_aName))
            error = "ERR_BAD_PLAYER_NAME";
        else if (qxGUIPlayer_NameExists(qxGUIPlayer_aName))
            error = "ERR_PLAYER_ALREADY_EXISTS";
        if (!error)
            break;
        qxGUIPlayer_aNew[QXGUIPLAYER_NEW_ERROR].text = qxStrings_Get(error);
    }
    if (result != STDMENU_RESULT_OK)
        return 0;
    int difficulty = 2;
    if (qxGUIPlayer_aNew[QXGUIPLAYER_NEW_EASY].value)
        difficulty = 0;
    else if (qxGUIPlayer_aNew[QXGUIPLAYER_NEW_EASY + 1].value)
        difficulty = 1;
    drevGameState[DREVGAME_DIFFICULTY] = difficulty;
    qxPlayer_CreatePlayer(qxGUIPlayer_aName);
    return qxGUIPlayer_MakeCurrent(qxGUIPlayer_aName);
}

void qxGUIPlayer_Remove(const char16_t* name)
{
    char16_t question[256];
    qxGUI_FormatKey(question, 256, "GUI_CONFIRM_REMOVE_PLAYER", {name});
    if (!qxGUIDialog_YesNo(qxStrings_Get("GUI_REMOVE"), question))
        return;
    // The listed names passed this check; a second look keeps a name that
    // never came from the list away from the delete.
    if (!qxPlayer_IsValidName(name)) {
        qxMain_LogPrint("A player name that is not valid is not removed\n");
        return;
    }
    char narrow[QXPLAYER_NAME_CHARS * 2];
    stdUtil_WideToChar(narrow, name, sizeof narrow);
    char folder[QXPLAYER_PATH_SIZE];
    stdUtil_Format(folder, sizeof folder, "player\\%s", narrow);
    stdDirectory_DeleteTree(folder);
}

// A player whose file does not read is named in the box. The failed read
// left the default settings in place: the player current before is read
// again, so that no later write puts them into its file or into the file
// that could not be read. Whether a player is current again.
bool qxGUIPlayer_RefuseChoice(const char16_t* chosen)
{
    qxGUIPlayer_CannotSet(chosen);
    return qxGUI_aPlayerName[0] && qxPlayer_ReadPlayerFile(qxGUI_aPlayerName);
}

void qxGUIPlayer_CancelChoice(const char16_t* selected)
{
    if (qxGUIPlayer_MakeCurrent(selected))
        return;
    char16_t first[QXGUI_NAME_CHARS];
    qxGUIPlayer_RowName(0, first, QXGUI_NAME_CHARS);
    if (!qxGUIPlayer_MakeCurrent(first))
        qxGUIPlayer_CannotSet(selected);
}

} // namespace

void qxGUIPlayer_ShowChoosePlayer(int mustChoose)
{
    stdMenuRec* menu = &qxGUIPlayer_chooseMenu;
    for (;;) {
        if (qxGUI_IsQuitting() || stdMenu_state.abort)
            break;
        const int count = qxGUIPlayer_BuildList();
        stdMenu_SetVisible(&qxGUIPlayer_aChoose[QXGUIPLAYER_CH_CANCEL], menu, !mustChoose);
        int result = QXGUIPLAYER_ID_NEW;
        if (count > 0) {
            stdMenu_SetEnterElement(menu, &qxGUIPlayer_aChoose[QXGUIPLAYER_CH_OK]);
            stdMenu_SetEscapeElement(menu, mustChoose ? nullptr : &qxGUIPlayer_aChoose[QXGUIPLAYER_CH_CANCEL]);
            result = stdMenu_Run(menu);
        }
        // A quit ended the screen and has shut the game down beneath it: no
        // player file can be read now, and no box may ask for a click.
        if (qxGUI_IsQuitting())
            break;
        char16_t name[QXGUI_NAME_CHARS];
        qxGUIPlayer_RowName(qxGUIPlayer_aChoose[QXGUIPLAYER_CH_LIST].value, name, QXGUI_NAME_CHARS);
        if (result == STDMENU_RESULT_OK || result == STDMENU_RESULT_LIST_CHOICE) {
            // Where a player must be chosen, the game never goes on without one.
            if (!qxGUIPlayer_MakeCurrent(name) && !qxGUIPlayer_RefuseChoice(name) && mustChoose)
                continue;
            break;
        }
        if (result == QXGUIPLAYER_ID_NEW) {
            if (qxGUIPlayer_ShowNew(count > 0))
                break;
            continue;
        }
        if (result == QXGUIPLAYER_ID_REMOVE) {
            qxGUIPlayer_Remove(name);
            continue;
        }
        if (result == STDMENU_RESULT_CANCEL && !mustChoose) {
            qxGUIPlayer_CancelChoice(name);
            break;
        }
        // An abort while a player must be chosen shows the screen again
        // unless the program is closing.
    }
    if (qxGUIPlayer_list.items.data)
        stdMenu_ListFree(&qxGUIPlayer_list);
}
