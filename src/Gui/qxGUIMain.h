// The front end's first screen and the cutscene viewer; the escape menu
// stays a stand-in that returns to the main menu until its screen is built.
#pragma once
#include "Gui/stdMenu.h"

enum : int32_t {
    QXGUIMAIN_ID_SINGLE = 10,
    QXGUIMAIN_ID_MULTI = 11,
    QXGUIMAIN_ID_QUIT = 12,
    QXGUIMAIN_ID_SETUP = 13,
    QXGUIMAIN_ID_PLAYER = 14,
    QXGUIMAIN_ID_CUTSCENES = 15,
    QXGUIMAIN_ID_CREDITS = 16,
    QXGUIMAIN_MAX_SEEN = 32,
};

extern stdMenuRec qxGUIMain_menu;
extern stdMenuRec qxGUIMain_viewerMenu;

// The screens the main menu opens (replaced by spies in tests).
struct qxGUIMainCalls {
    int (*singleShow)();
    int (*multiShow)();
    void (*setupShow)();
    void (*chooseShow)(int mustChoose);
};
extern qxGUIMainCalls qxGUIMain_calls;
extern const qxGUIMainCalls qxGUIMain_defaultCalls;

int qxGUIMain_Startup();
void qxGUIMain_Shutdown();
void qxGUIMain_Show();
void qxGUIMain_ShowCutscenes();
// Back to a first show (tests).
void qxGUIMain_Reset();
// The main menu's answer to one run's result: 1 shows the menu again.
int qxGUIMain_HandleResult(int result);
// A seen cutscene's name is only listed when it is a plain file name.
int qxGUIMain_IsPlainFileName(const char* name);
