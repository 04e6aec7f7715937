// The Controls > Keyboard tab: every control function with the keyboard keys
// bound to it, where the user binds a key by pressing it, removes a binding
// or restores the defaults. Also the names of every input the mouse and
// joystick tabs share.
#pragma once
#include "Gui/stdMenu.h"

#include <cstdint>

enum : int {
    QXGUIKEYBOARD_NUM_KEY_NAMES = 148,
    QXGUIKEYBOARD_PROMPT_CHARS = 256,
};

// One list row: the binding it shows.
struct qxGUIKeyboardRow {
    int32_t function;
    int32_t inputId;
    int32_t bindingIndex; // -1 unbound
    uint32_t kindFlags;   // binding flags & 5 (axis, reversed)
    uint32_t reversed;    // binding flags & 4
    uint32_t takesAxes;   // function flags & 2
};

struct qxGUIKeyboardState {
    int32_t capturing;
    // The capture took a key at its last pass. The window's own message of
    // that press can still be on its way to the menu, and is not a second
    // press of Escape, Enter or a hotkey.
    int32_t keyTaken;
    int32_t function; // the binding being added
    uint32_t reversed;
    int32_t inputWasOpen;
};
extern qxGUIKeyboardState qxGUIKeyboard_state;
extern stdMenuRec qxGUIKeyboard_menu;

int qxGUIKeyboard_Startup();
void qxGUIKeyboard_Shutdown();
int qxGUIKeyboard_Show();

// The string-table key naming an axis (isAxis) or a key id: "AXIS_UNKNOWN"
// and "KEY_UNKNOWN" for ids without a name.
const char* qxGUIKeyboard_InputKey(int id, int isAxis);
// Its text in the game strings (the key itself when the strings lack it).
const char16_t* qxGUIKeyboard_InputText(int id, int isAxis);

// The rows of the list as built last (tests and the capture routine).
int qxGUIKeyboard_NumRows();
const qxGUIKeyboardRow* qxGUIKeyboard_Row(int index);
const char16_t* qxGUIKeyboard_RowText(int index);
void qxGUIKeyboard_BuildRows();
// Starts capturing a key for the selected row, and one pass of the capture.
void qxGUIKeyboard_StartCapture();
void qxGUIKeyboard_CapturePoll(stdMenuRec* menu);
