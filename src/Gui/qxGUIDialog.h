// The game's modal message boxes in the menu style: a framed box over a
// frozen copy of the screen, with a title, a message and one or two buttons.
#pragma once
#include "Gui/stdMenu.h"

enum : int {
    QXGUIDIALOG_TITLE = 0,
    QXGUIDIALOG_TEXT = 1,
    QXGUIDIALOG_FIRST_BUTTON = 2,
    QXGUIDIALOG_SECOND_BUTTON = 3,
};

extern stdMenuRec qxGUIDialog_messageMenu;
extern stdMenuRec qxGUIDialog_yesNoMenu;

int qxGUIDialog_Startup();
void qxGUIDialog_Shutdown();
// One OK button; Enter and Escape both press it.
void qxGUIDialog_Message(const char16_t* title, const char16_t* text);
// "Yes" (Enter) and "No" (Escape): true only for Yes. A run ended by a state
// change or by the window closing answers No.
bool qxGUIDialog_YesNo(const char16_t* title, const char16_t* question);
