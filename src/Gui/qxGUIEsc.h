// The in-game menu over a running level: objectives, map, powers, load,
// save, restart, setup, abort and the way back to the game.
#pragma once
#include "Gui/stdMenu.h"

enum : int32_t {
    QXGUIESC_ID_RETURN = 1,
    QXGUIESC_ID_OBJECTIVES = 10,
    QXGUIESC_ID_MAP = 11,
    QXGUIESC_ID_POWERS = 12,
    QXGUIESC_ID_LOAD = 13,
    QXGUIESC_ID_RESTART = 14,
    QXGUIESC_ID_SAVE = 15,
    QXGUIESC_ID_SETUP = 16,
    QXGUIESC_ID_ABORT = 17,
};

enum : int {
    QXGUIESC_EL_OBJECTIVES = 0,
    QXGUIESC_EL_MAP = 1,
    QXGUIESC_EL_POWERS = 2,
    QXGUIESC_EL_RETURN = 3,
    QXGUIESC_EL_LOAD = 4,
    QXGUIESC_EL_SAVE = 5,
    QXGUIESC_EL_RESTART = 6,
    QXGUIESC_EL_SETUP = 7,
    QXGUIESC_EL_ABORT = 8,
    QXGUIESC_NUM_ELEMENTS = 9,
};

extern stdMenuRec qxGUIEsc_menu;
extern stdMenuElement qxGUIEsc_aElements[QXGUIESC_NUM_ELEMENTS + 1];

// What the menu opens and asks (replaced by spies in tests).
struct qxGUIEscCalls {
    int (*runMenu)(stdMenuRec* menu);
    int (*objectivesShow)();
    int (*mapShow)();
    int (*forceShow)(int characterMode);
    int (*saveLoadShow)(int save);
    void (*setupShow)();
    bool (*yesNo)(const char16_t* title, const char16_t* question);
    int (*isMultiplayer)();
    void (*resumeLevel)();
    int (*restartLevel)();
    void (*gotoMenu)();
};
extern qxGUIEscCalls qxGUIEsc_calls;
extern const qxGUIEscCalls qxGUIEsc_defaultCalls;

int qxGUIEsc_Startup();
void qxGUIEsc_Shutdown();
void qxGUIEsc_Show();
// Which buttons a player may reach: a session hides the single-player
// ones; a thing that may not be saved hides Save, and a level that may not
// be saved at all hides Load and Restart too.
void qxGUIEsc_SetVisibility(int multiplayer, uint32_t thingFlags, uint32_t typeFlags);
