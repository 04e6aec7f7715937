// The main menu and the cutscene viewer. The first show of the main menu
// makes sure a player is current before anything else is offered.
#include "Gui/qxGUIMain.h"

#include "General/stdUtil.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIMultiplayer.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISetup.h"
#include "Gui/qxGUISingleplayer.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "General/stdPath.h"
#include "Main/qxRes.h"
#include "Main/qxStrings.h"
#include "Main/qxWin.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinUtil.h"

#include <cstring>

stdMenuRec qxGUIMain_menu;
stdMenuRec qxGUIMain_viewerMenu;

// Set at load time and by qxGUIMain_Reset, so the next Show runs the player chooser first.
static int qxGUIMain_firstShow = 1;
static int qxGUIMain_viewerPrepared;
static stdMenuList qxGUIMain_seenList;
// File names of the listed cutscenes, indexed by list item id. The ids are dense row numbers, not
// profile indexes.
static char qxGUIMain_aSeen[QXGUIMAIN_MAX_SEEN][QXPLAYER_FILE_SIZE];

// A button or label row with the given id. The ids are what stdMenu_Run returns and what
// HandleResult switches on.
#define QXGUIMAIN_EL(type, id, font, text, x, y, w, h) \
    {type, id, font, {text}, 3, x, y, w, h, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}
#define QXGUIMAIN_END {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}

enum : int {
    QXGUIMAIN_EL_MULTI = 1,
    QXGUIMAIN_EL_QUIT = 2,
    QXGUIMAIN_EL_CUTSCENES = 4,
    QXGUIMAIN_VIEW_LIST = 1,
    QXGUIMAIN_VIEW_OK = 2,
    QXGUIMAIN_VIEW_CANCEL = 3,
};

static stdMenuElement qxGUIMain_aElements[] = {
    QXGUIMAIN_EL(STDMENU_TEXT_BUTTON, 10, 5, u"GUI_SINGLEPLAYER", 0, 185, 640, 70),
    QXGUIMAIN_EL(STDMENU_TEXT_BUTTON, 11, 5, u"GUI_MULTIPLAYER", 0, 245, 640, 70),
    QXGUIMAIN_EL(STDMENU_TEXT_BUTTON, 12, 5, u"GUI_QUIT", 0, 305, 640, 70),
    QXGUIMAIN_EL(STDMENU_TEXT_BUTTON, 14, 2, u"GUI_CHOOSEPLAYER", 20, 385, 150, 50),
    QXGUIMAIN_EL(STDMENU_TEXT_BUTTON, 15, 2, u"GUI_VIEWCUTSCENES", 250, 425, 150, 50),
    QXGUIMAIN_EL(STDMENU_TEXT_BUTTON, 13, 2, u"GUI_SETUP", 470, 385, 150, 50),
    QXGUIMAIN_EL(STDMENU_TEXT_BUTTON, 16, 2, u"GUI_CREDITS", 250, 385, 150, 50),
    QXGUIMAIN_END,
};

static stdMenuElement qxGUIMain_aViewer[] = {
    QXGUIMAIN_EL(STDMENU_LABEL, 0, 5, u"GUI_VIEWCUTSCENES", 0, 45, 640, 70),
    QXGUIMAIN_EL(STDMENU_LIST_BOX, 1, 2, nullptr, 160, 135, 320, 240),
    QXGUIMAIN_EL(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 340, 400, 140, 40),
    QXGUIMAIN_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 150, 400, 180, 40),
    QXGUIMAIN_END,
};

// Both menus show bitmaps the menu start-up loads and its shut-down frees:
// each start takes the new ones, the viewer on its first show after it.
int qxGUIMain_Startup()
{
    // Only the main menu is set up here. The viewer is set up on its first ShowCutscenes after
    // each start.
    qxGUI_MenuDefaults(&qxGUIMain_menu, qxGUIMain_aElements, -1);
    qxGUI_InitMenu(&qxGUIMain_menu, qxGUI_aBitmaps[QXGUI_BM_MAIN]);
    qxGUIMain_viewerPrepared = 0;
    return 1;
}

void qxGUIMain_Shutdown()
{
    for (stdMenuRec* menu : {&qxGUIMain_menu, &qxGUIMain_viewerMenu}) {
        // The pointers are cleared so neither menu keeps bitmaps that the shut-down frees.
        // Clearing viewerPrepared makes the viewer take the new ones.
        menu->palette = nullptr;
        menu->background = nullptr;
    }
    qxGUIMain_viewerPrepared = 0;
}

void qxGUIMain_Reset() { qxGUIMain_firstShow = 1; }

namespace {

const uint8_t* qxGUIMain_Palette()
{
    stdBitmap* bitmap = qxGUI_aBitmaps[QXGUI_BM_MAIN];
    return bitmap ? bitmap->palette : nullptr;
}

} // namespace

// The screens that main-menu choices open. qxGUIMain_calls starts as this table and can be
// replaced, since HandleResult calls only through it.
const qxGUIMainCalls qxGUIMain_defaultCalls = {
    .singleShow = qxGUISingleplayer_Show,
    .multiShow = qxGUIMultiplayer_Show,
    .setupShow = [] { qxGUISetup_Show(); },
    .chooseShow = qxGUIPlayer_ShowChoosePlayer,
};
qxGUIMainCalls qxGUIMain_calls = qxGUIMain_defaultCalls;

// Returns 1 to run the menu again and 0 to leave it. Single and multiplayer keep the menu only
// when their screen returns -1. Cutscenes and credits leave it for another state.
int qxGUIMain_HandleResult(int result)
{
    switch (result) {
    case QXGUIMAIN_ID_SINGLE: return qxGUIMain_calls.singleShow() == -1;
    case QXGUIMAIN_ID_MULTI: return qxGUIMain_calls.multiShow() == -1;
    case QXGUIMAIN_ID_QUIT:
        // No on the quit prompt keeps the menu. Yes posts WM_CLOSE to the window and leaves.
        if (!qxGUIDialog_YesNo(qxStrings_Get("GUI_QUITCONFIRM"), qxStrings_Get("GUI_QUITCONFIRM_Q")))
            return 1;
        platWindow_PostMessage(stdWinUtil_GetWindow(), WM_CLOSE, 0, 0);
        return 0;
    case QXGUIMAIN_ID_SETUP: qxGUIMain_calls.setupShow(); return 1;
    case QXGUIMAIN_ID_PLAYER: qxGUIMain_calls.chooseShow(0); return 1;
    case QXGUIMAIN_ID_CUTSCENES: qxMainState_ShowCutscenes(); return 0;
    case QXGUIMAIN_ID_CREDITS: qxMainState_ShowCredits(); return 0;
    case STDMENU_RESULT_CANCEL: return 1;
    default: return 0;
    }
}

void qxGUIMain_Show()
{
    qxGUI_EnterMenuMode(qxGUIMain_Palette());
    if (qxGUIMain_firstShow) {
        qxGUIMain_firstShow = 0;
        qxGUIMain_calls.chooseShow(1);
        // A quit in the player screens has shut the game down beneath them:
        // the lobby's screens would run on what it freed.
        if (qxGUI_IsQuitting()) {
            qxGUI_LeaveMenuMode();
            return;
        }
        // A game launched from a lobby starts it directly, and the menu is skipped when that
        // returns 1.
        if (qxGUIMultiplayer_IsLobbyLaunched() && qxGUIMultiplayer_LobbyStart() == 1) {
            qxGUI_LeaveMenuMode();
            return;
        }
    }
    // Multiplayer is always hidden here. Cutscenes are offered only in dev mode.
    stdMenu_SetVisible(&qxGUIMain_aElements[QXGUIMAIN_EL_MULTI], &qxGUIMain_menu, 0);
    stdMenu_SetVisible(&qxGUIMain_aElements[QXGUIMAIN_EL_CUTSCENES], &qxGUIMain_menu,
                       qxMain_devOptions.devMode != 0);
    // A closed window ends the loop: the menu would only be aborted again.
    while (!qxGUI_IsQuitting()) {
        // The escape element is set again before each run, so Escape always goes to Quit.
        stdMenu_SetEscapeElement(&qxGUIMain_menu, &qxGUIMain_aElements[QXGUIMAIN_EL_QUIT]);
        if (!qxGUIMain_HandleResult(stdMenu_Run(&qxGUIMain_menu)))
            break;
        // Leaves even when the handler asked for another run, because an aborted loop would return
        // at once.
        if (stdMenu_state.abort)
            break;
    }
    qxGUI_LeaveMenuMode();
}

// ---- Cutscene viewer ----------------------------------------------------------------

int qxGUIMain_IsPlainFileName(const char* name)
{
    // Rejects null, empty and names too long for a QXPLAYER_FILE_SIZE buffer with its terminator.
    // Also rejects any name with a slash, backslash, colon or "..". Example: "intro" passes,
    // "..\\x" fails.
    if (!name || !name[0] || strlen(name) >= QXPLAYER_FILE_SIZE)
        return 0;
    return !strchr(name, '/') && !strchr(name, '\\') && !strchr(name, ':') && !strstr(name, "..");
}

namespace {

void qxGUIMain_FillSeen()
{
    stdMenuList* list = &qxGUIMain_seenList;
    stdMenu_ListInit(list, QXGUIMAIN_MAX_SEEN, 1);
    int rows = 0;
    // Skipped names take no row, so row numbers and aSeen slots stay in step. The list is capped
    // at QXGUIMAIN_MAX_SEEN rows.
    for (int i = 0; i < qxPlayer_profile.numSeen && rows < QXGUIMAIN_MAX_SEEN; i++) {
        const char* file = qxPlayer_profile.aSeen[i].file;
        if (!qxGUIMain_IsPlainFileName(file)) {
            qxMain_LogPrint("A seen cutscene that is no plain file name is not listed\n");
            continue;
        }
        stdUtil_Format(qxGUIMain_aSeen[rows], QXPLAYER_FILE_SIZE, "%s", file);
        char base[64];
        stdPath_CopyBaseName(base, sizeof base, file);
        // The upper-cased base name is used as the string key for the row's text.
        qxGUILoading_ToUpper(base);
        stdMenu_ListAdd(list, qxStrings_Get(base), rows);
        rows++;
    }
    stdMenu_ListAdd(list, nullptr, 0);
    stdMenu_ListBind(&qxGUIMain_aViewer[QXGUIMAIN_VIEW_LIST], list);
    qxGUIMain_aViewer[QXGUIMAIN_VIEW_LIST].value = 0;
}

// 1 when the row's video was found and requested.
int qxGUIMain_PlaySelected()
{
    const stdMenuListItem* item = stdMenu_ListGetItem(&qxGUIMain_seenList, qxGUIMain_aViewer[QXGUIMAIN_VIEW_LIST].value);
    if (!item || !item->text)
        return 0;
    // The item's id is the row it was added with, which indexes the copied file name.
    const char* file = qxGUIMain_aSeen[item->id];
    char path[64], found[260];
    stdUtil_Format(path, sizeof path, "video%c%s", '\\', file);
    // The found path only checks that the video exists. The relative path is what gets played.
    if (!qxRes_GetFoundPath(path, found, (int)sizeof found)) {
        STD_ERROR("Cannot find cutscene '%s'.\n", file);
        return 0;
    }
    qxMainState_PlayVideo(path);
    return 1;
}

} // namespace

void qxGUIMain_ShowCutscenes()
{
    if (!qxGUIMain_viewerPrepared) {
        qxGUI_MenuDefaults(&qxGUIMain_viewerMenu, qxGUIMain_aViewer, -1);
        qxGUI_InitMenu(&qxGUIMain_viewerMenu, qxGUI_aBitmaps[QXGUI_BM_SETUP]);
        qxGUIMain_viewerPrepared = 1;
    }
    qxGUI_EnterMenuMode(qxGUIMain_Palette());
    // A failed read shows an error but the viewer still opens, listing whatever profile is loaded.
    if (!qxPlayer_ReadPlayerFile(qxGUI_aPlayerName)) {
        char narrow[QXGUI_NAME_CHARS * 2];
        stdUtil_WideToChar(narrow, qxGUI_aPlayerName, sizeof narrow);
        qxWin_ErrorBox("ERR_CANNOT_SET_PLAYER %s", {narrow});
    }
    qxGUIMain_FillSeen();
    while (!qxGUI_IsQuitting()) {
        stdMenu_SetEnterElement(&qxGUIMain_viewerMenu, &qxGUIMain_aViewer[QXGUIMAIN_VIEW_OK]);
        stdMenu_SetEscapeElement(&qxGUIMain_viewerMenu, &qxGUIMain_aViewer[QXGUIMAIN_VIEW_CANCEL]);
        const int result = stdMenu_Run(&qxGUIMain_viewerMenu);
        // A choice that plays leaves the viewer. A choice that fails, or any other result, runs
        // the menu again.
        if ((result == STDMENU_RESULT_OK || result == STDMENU_RESULT_LIST_CHOICE) && qxGUIMain_PlaySelected())
            break;
        if (result == STDMENU_RESULT_CANCEL) {
            // Cancel returns to the main menu unless the loop was aborted.
            if (!stdMenu_state.abort)
                qxMainState_GotoMenu();
            break;
        }
    }
    stdMenu_ListFree(&qxGUIMain_seenList);
    qxGUI_LeaveMenuMode();
}

