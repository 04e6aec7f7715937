// The Controls > Mouse and Controls > Joystick tabs, one design in two
// variants: the device's inputs with the function bound to each, a list of
// functions to bind one, and for a bound axis its reverse and raw flags and
// its sensitivity. The joystick variant adds a switch that disables the
// joystick, a display naming the inputs the user moves and calibration.
#pragma once
#include "Gameplay/drevControl.h"
#include "Gui/stdMenu.h"

#include <cstdint>

// One input of the device.
struct qxGUIInputRow {
    const char* nameKey;
    int32_t isAxis;
    int32_t id;     // axis id or key id
    uint32_t code;  // kind (0 axis, 0x20 button, 0x10 hat), 0x80 second joystick, low four bits the index
    int32_t function; // bound function, -1 none (after a refresh)
    uint32_t functionFlags;
    drevControlBinding* binding;
    int32_t bindingSlot;
    int32_t functionRow; // the bound function's row in its function list
};

struct qxGUIBindScreen {
    int32_t joystick;
    int32_t inputWasOpen;
    int32_t editing;
    int32_t previousRow; // the input row the panel shows, -1 none
    int32_t capturing;   // joystick: 0 no, 1 first pass pending, 2 running
    // The capture ended on an Escape the game's input saw first: the
    // window's message of that press, still on its way, is not Cancel.
    int32_t escapeTaken;
    uint32_t axesWereOff;
    float startPos[DREVCONTROL_NUM_AXES];
};
extern qxGUIBindScreen qxGUIMouse_screen;
extern qxGUIBindScreen qxGUIJoystick_screen;
extern stdMenuRec qxGUIMouse_menu;
extern stdMenuRec qxGUIJoystick_menu;
// The joystick screen's control panel command, which tests replace; the entry
// starts by logging the command (no control panel here) and
// qxGUIJoystick_pRunCommand forwards to it.
struct qxGUIMouseCalls {
    void (*runCommand)(const char* commandLine);
};
extern qxGUIMouseCalls qxGUIMouse_calls;
extern const qxGUIMouseCalls qxGUIMouse_defaultCalls;

// Starts the system's joystick calibration; the stand-in logs that it has none.
void qxGUIJoystick_pRunCommand(const char* commandLine);

int qxGUIMouse_Startup();
void qxGUIMouse_Shutdown();
int qxGUIMouse_Show();
int qxGUIJoystick_Startup();
void qxGUIJoystick_Shutdown();
int qxGUIJoystick_Show();

// Sensitivity: a binding's scale (0 counts as 1.0) as a slider position 0..100, and back.
int qxGUIMouse_ScaleToSlider(float scale);
float qxGUIMouse_SliderToScale(int position);

// The screen's input rows (after a refresh) and function-list rows.
int qxGUIMouse_NumInputs(const qxGUIBindScreen* screen);
const qxGUIInputRow* qxGUIMouse_Input(const qxGUIBindScreen* screen, int row);
// Rebuilds the input table, the bindings of its rows and the function lists.
void qxGUIMouse_Rebuild(qxGUIBindScreen* screen);
// Binds the function of a function-list row to the selected input.
bool qxGUIMouse_BindRow(qxGUIBindScreen* screen, int functionRow);
// The panel follows the selected input (storing the panel into the binding
// it showed before).
void qxGUIMouse_Refresh(qxGUIBindScreen* screen, int redraw);
// The function-list rows: text and id (bit 31 for a reversed key variant).
int qxGUIMouse_NumFunctions(int axisList);
const char16_t* qxGUIMouse_FunctionText(int axisList, int row);
int32_t qxGUIMouse_FunctionId(int axisList, int row);
// One pass of the joystick capture; the names of the moving inputs.
void qxGUIJoystick_CapturePoll(stdMenuRec* menu);
const char16_t* qxGUIJoystick_CaptureName(int index);
