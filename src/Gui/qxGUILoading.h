// The title screen and the level-loading screen: both stay up without a
// modal loop while the engine loads, moved on by its load-progress hook and
// closed by the caller. The level title lookup lives with them (qxGUI.h).
#pragma once
#include "Gui/qxGUI.h"

enum : int {
    QXGUILOADING_NONE = 0,
    QXGUILOADING_TITLE = 1,
    QXGUILOADING_LEVEL = 2,
    QXGUILOADING_VERSION_CHARS = 32,
    QXGUILOADING_FILL_COLOR = 225,
    QXGUILOADING_TITLE_FRAME = 227,
    QXGUILOADING_LEVEL_FRAME = 225,
};

extern stdMenuRec qxGUILoading_titleMenu;
extern stdMenuRec qxGUILoading_levelMenu;

struct qxGUILoadingState {
    int32_t started;
    int32_t open; // QXGUILOADING_TITLE or _LEVEL while a screen is up
    int32_t lastPercent;
    char16_t aVersion[QXGUILOADING_VERSION_CHARS];
};
extern qxGUILoadingState qxGUILoading_state;

int qxGUILoading_Startup();
void qxGUILoading_Shutdown();
void qxGUILoading_ShowTitle();
void qxGUILoading_ShowLevel(const char* levelFile, const char16_t* title);
void qxGUILoading_Close();
void qxGUILoading_OnProgress(float percent);
// Draw routines of the custom elements.
void qxGUILoading_DrawProgressBar(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
void qxGUILoading_DrawTextLines(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
