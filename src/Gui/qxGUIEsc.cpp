/*
 * Runs the menu a player opens over a running level and turns each button press into an action.
 * Show builds the menu on first use and sets which buttons are visible from the session kind and
 * the local thing's flags. It then loops: it runs the menu, hands the result to Act, and stops
 * when Act reports done or the GUI is quitting. Every outside step (running the menu, the
 * sub-screens, the yes/no dialog and the level control) goes through the qxGUIEsc_calls table.
 * Replacing its members changes what each button reaches, and assigning qxGUIEsc_defaultCalls
 * brings the real ones back.
 */
#include "Gui/qxGUIEsc.h"

#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIKeys.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIForce.h"
#include "Gui/qxGUIMap.h"
#include "Gui/qxGUIObjectives.h"
#include "Gui/qxGUISaveLoad.h"
#include "Gui/qxGUISetup.h"
#include "Main/qxMainState.h"
#include "World/drevThing.h"

stdMenuRec qxGUIEsc_menu;
// Set by Startup and cleared by Shutdown; Show calls Startup first while it is 0, so the menu is
// built on first use and rebuilt after a Shutdown.
static int qxGUIEsc_started;

#define QXGUIESC_EL(id, text, x, y, w, h) \
    {STDMENU_TEXT_BUTTON, id, QXGUI_FONT_LARGE0, {text}, STDMENU_ALIGN_HCENTER | STDMENU_ALIGN_VCENTER, x, y, w, h, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}

// The order must follow the QXGUIESC_EL_* values, because SetVisibility and Show index this array
// by them. The ids in the second field are what runMenu returns and what Act switches on. The END
// entry closes the list.
stdMenuElement qxGUIEsc_aElements[QXGUIESC_NUM_ELEMENTS + 1] = {
    QXGUIESC_EL(QXGUIESC_ID_OBJECTIVES, u"GUI_OBJECTIVES", 0, 45, 400, 50),
    QXGUIESC_EL(QXGUIESC_ID_MAP, u"GUI_MAP", 0, 95, 400, 50),
    QXGUIESC_EL(QXGUIESC_ID_POWERS, u"GUI_VAELPOWERS", 0, 145, 400, 50),
    QXGUIESC_EL(QXGUIESC_ID_RETURN, u"GUI_RETURN_TO_GAME", 0, 235, 400, 50),
    QXGUIESC_EL(QXGUIESC_ID_LOAD, u"GUI_LOAD", 400, 265, 240, 50),
    QXGUIESC_EL(QXGUIESC_ID_SAVE, u"GUI_SAVE", 400, 315, 240, 50),
    QXGUIESC_EL(QXGUIESC_ID_RESTART, u"GUI_RESTART", 400, 215, 240, 50),
    QXGUIESC_EL(QXGUIESC_ID_SETUP, u"GUI_SETUP", 400, 365, 240, 50),
    QXGUIESC_EL(QXGUIESC_ID_ABORT, u"GUI_ABORT", 400, 415, 240, 50),
    {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
};
static qxGUIKeys<QXGUIESC_NUM_ELEMENTS> qxGUIEsc_keys = qxGUIKeys_Of<QXGUIESC_NUM_ELEMENTS>(qxGUIEsc_aElements);

namespace {

// In a level the powers are only shown: no stars are spent and there is no quitting from there.
int qxGUIEsc_ForceShow(int characterMode)
{
    // ranked 0 makes power and Reset clicks change nothing, quitAllowed 0 hides Quit, and no done
    // flag is passed.
    return qxGUIForce_Show(0, characterMode, 0, nullptr, nullptr, 0);
}

int qxGUIEsc_IsMultiplayer() { return qxMainState_calls.isMultiplayer(); }

} // namespace

const qxGUIEscCalls qxGUIEsc_defaultCalls = {
    .runMenu = stdMenu_Run,
    .objectivesShow = qxGUIObjectives_Show,
    .mapShow = qxGUIMap_Show,
    .forceShow = qxGUIEsc_ForceShow,
    .saveLoadShow = qxGUISaveLoad_Show,
    .setupShow = qxGUISetup_Show,
    .yesNo = qxGUIDialog_YesNo,
    .isMultiplayer = qxGUIEsc_IsMultiplayer,
    .resumeLevel = qxMainState_ResumeLevel,
    .restartLevel = qxMainState_RestartLevel,
    .gotoMenu = qxMainState_GotoMenu,
};
// The table every call in this file goes through; assigning qxGUIEsc_defaultCalls back restores
// the real functions.
qxGUIEscCalls qxGUIEsc_calls = qxGUIEsc_defaultCalls;

int qxGUIEsc_Startup()
{
    qxGUIKeys_Restore(&qxGUIEsc_keys, qxGUIEsc_aElements);
    qxGUI_MenuDefaults(&qxGUIEsc_menu, qxGUIEsc_aElements, -1);
    qxGUI_InitMenu(&qxGUIEsc_menu, qxGUI_aBitmaps[QXGUI_BM_ESC]);
    qxGUIEsc_started = 1;
    return 1;
}

void qxGUIEsc_Shutdown() { qxGUIEsc_started = 0; }

enum : uint32_t {
    QXGUIESC_THING_NO_SAVE = 0x200,
    QXGUIESC_TYPE_NO_SAVE = 0x200000,
};

// Each call first sets the four single-player buttons from the session kind, so a button hidden by
// an earlier call shows again once the flags no longer hide it; Map, Powers, Return, Setup and
// Abort are never touched. Example: single player with thingFlags 0x200 and typeFlags 0 hides only
// Save, while typeFlags 0x200000 hides Save, Load and Restart.
void qxGUIEsc_SetVisibility(int multiplayer, uint32_t thingFlags, uint32_t typeFlags)
{
    stdMenuElement* e = qxGUIEsc_aElements;
    const int single = !multiplayer;
    e[QXGUIESC_EL_OBJECTIVES].visible = single;
    e[QXGUIESC_EL_LOAD].visible = single;
    e[QXGUIESC_EL_SAVE].visible = single;
    e[QXGUIESC_EL_RESTART].visible = single;
    // In a session the flags are not read at all.
    if (!single)
        return;
    const bool levelNoSave = (typeFlags & QXGUIESC_TYPE_NO_SAVE) != 0;
    if (levelNoSave || (thingFlags & QXGUIESC_THING_NO_SAVE))
        e[QXGUIESC_EL_SAVE].visible = 0;
    if (levelNoSave) {
        e[QXGUIESC_EL_LOAD].visible = 0;
        e[QXGUIESC_EL_RESTART].visible = 0;
    }
}

namespace {

void qxGUIEsc_Resume()
{
    qxGUIEsc_calls.resumeLevel();
    stdMenu_ClearScreen();
}

// 1 when the menu is done.
int qxGUIEsc_Act(int result, int multiplayer)
{
    // Screens that only show something (objectives, map, powers, setup) return 0, so the menu runs
    // again. A Return, a confirmed Restart or Abort, or a load or save that reports 1 ends the
    // menu.
    switch (result) {
    case QXGUIESC_ID_RETURN:
        qxGUIEsc_Resume();
        return 1;
    case QXGUIESC_ID_OBJECTIVES:
        qxGUIEsc_calls.objectivesShow();
        return 0;
    case QXGUIESC_ID_MAP:
        qxGUIEsc_calls.mapShow();
        return 0;
    case QXGUIESC_ID_POWERS:
        qxGUIEsc_calls.forceShow(multiplayer);
        return 0;
    case QXGUIESC_ID_LOAD: {
        // A result of 1 resumes the level. A result of 34 ends the menu with the screen cleared
        // but without resuming. Any other result keeps the menu open.
        const int loaded = qxGUIEsc_calls.saveLoadShow(0);
        if (loaded == 1) {
            qxGUIEsc_Resume();
            return 1;
        }
        if (loaded == 34) {
            stdMenu_ClearScreen();
            return 1;
        }
        return 0;
    }
    case QXGUIESC_ID_RESTART:
        if (!qxGUIEsc_calls.yesNo(qxGUI_Localise(u"GUI_RESTART_MISSION"), qxGUI_Localise(u"GUI_CONFIRM_RESTART")))
            return 0;
        // The restart result is not checked; the level is resumed either way.
        qxGUIEsc_calls.restartLevel();
        qxGUIEsc_Resume();
        return 1;
    case QXGUIESC_ID_SAVE:
        if (qxGUIEsc_calls.saveLoadShow(1) == 1) {
            qxGUIEsc_Resume();
            return 1;
        }
        return 0;
    case QXGUIESC_ID_SETUP:
        qxGUIEsc_calls.setupShow();
        return 0;
    case QXGUIESC_ID_ABORT:
        if (!qxGUIEsc_calls.yesNo(qxGUI_Localise(u"GUI_ABORT_GAME"), qxGUI_Localise(u"GUI_CONFIRM_ABORT")))
            return 0;
        qxGUIEsc_calls.gotoMenu();
        stdMenu_ClearScreen();
        return 1;
    // A cancel result ends the menu without resuming the level or clearing the screen.
    case STDMENU_RESULT_CANCEL:
        return 1;
    default:
        return 0;
    }
}

} // namespace

void qxGUIEsc_Show()
{
    if (!qxGUIEsc_started)
        qxGUIEsc_Startup();
    // Read once per Show; the same value is passed on as the Powers screen's character mode.
    const int multiplayer = qxGUIEsc_calls.isMultiplayer();
    const drevThingRec* thing = drevPlayer_pLocalThing;
    // With no local thing both flag words are 0, so only the session kind decides what is hidden.
    qxGUIEsc_SetVisibility(multiplayer, thing ? thing->flags : 0, thing ? thing->typeFlags : 0);
    for (;;) {
        // Set again before every run, so Escape always lands on Return to game.
        stdMenu_SetEscapeElement(&qxGUIEsc_menu, &qxGUIEsc_aElements[QXGUIESC_EL_RETURN]);
        const int result = qxGUIEsc_calls.runMenu(&qxGUIEsc_menu);
        if (qxGUIEsc_Act(result, multiplayer))
            return;
        if (qxGUI_IsQuitting())
            return;
    }
}
