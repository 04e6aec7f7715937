// Keyboard, mouse and up to two joysticks as one model the game reads once a
// frame: 300 key slots (down now, time held and presses during the last
// frame) and 15 axes scaled to about -1 ... 1 with a dead zone.
#pragma once
#include "Platform/platWindow.h"

#include <cstdint>

enum {
    STDINPUT_NUM_SLOTS = 300,
    STDINPUT_NUM_AXES = 15,
    STDINPUT_SLOT_JOY1_BUTTON = 256, // 16 buttons
    STDINPUT_SLOT_JOY1_HAT = 272,    // left, forward, right, back
    STDINPUT_SLOT_JOY2_BUTTON = 276,
    STDINPUT_SLOT_JOY2_HAT = 292,
    STDINPUT_SLOT_MOUSE_BUTTON = 296, // 4 buttons
    STDINPUT_AXIS_JOY1 = 0,           // X, Y, Z, R, U, V
    STDINPUT_AXIS_JOY2 = 6,
    STDINPUT_AXIS_MOUSE_X = 12,
    STDINPUT_AXIS_MOUSE_Y = 13,
    STDINPUT_AXIS_MOUSE_WHEEL = 14,
};

// stdInputAxis flags.
enum : uint32_t {
    STDINPUT_AXIS_PRESENT = 0x1,
    STDINPUT_AXIS_ENABLED = 0x2,
    STDINPUT_AXIS_NO_DEADZONE = 0x8,
};

// Joystick position request flags.
enum : uint32_t {
    STDINPUT_JOY_RETURN_X = 0x1,
    STDINPUT_JOY_RETURN_Y = 0x2,
    STDINPUT_JOY_RETURN_Z = 0x4,
    STDINPUT_JOY_RETURN_R = 0x8,
    STDINPUT_JOY_RETURN_U = 0x10,
    STDINPUT_JOY_RETURN_V = 0x20,
    STDINPUT_JOY_RETURN_BUTTONS = 0x80,
    STDINPUT_JOY_RETURN_POV_CTS = 0x200,
    STDINPUT_JOY_RETURN_CENTERED = 0x400,
    STDINPUT_JOY_INITIAL_FLAGS = STDINPUT_JOY_RETURN_BUTTONS | STDINPUT_JOY_RETURN_POV_CTS | STDINPUT_JOY_RETURN_CENTERED,
};

struct stdInputAxis {
    uint32_t flags;
    int32_t minimum;
    int32_t maximum;
    int32_t centre;
    int32_t deadZone;
    float scale;
};

struct stdInputJoystick {
    int bEnabled;
    int bPresent;
    int bHat;
    int numButtons;
    uint32_t requestFlags;
};

// Module state; other modules read the flags directly.
extern int stdInput_bStarted;
extern int stdInput_bOpened;
extern int stdInput_bActive;
extern int stdInput_bMouseEnabled;
extern int stdInput_bJoystickReading;
extern int stdInput_bKeyboardSuppressed; // set by the game layer while it reads typed text
extern int stdInput_bNoInput;            // 1 after a poll with no reading; callers may set 2
extern stdInputJoystick stdInput_aJoysticks[2];
extern stdInputAxis stdInput_aAxes[STDINPUT_NUM_AXES];
extern int32_t stdInput_aAxisRaw[STDINPUT_NUM_AXES];
extern int32_t stdInput_aKeyHeld[STDINPUT_NUM_SLOTS];
extern int32_t stdInput_aKeyDown[STDINPUT_NUM_SLOTS];
extern int32_t stdInput_aKeyPresses[STDINPUT_NUM_SLOTS];
extern uint32_t stdInput_curTime;   // the time of the current poll
extern uint32_t stdInput_lastPoll;  // the time of the last poll
extern uint32_t stdInput_frameTime; // milliseconds, at least 1
extern float stdInput_frameRecip;
extern float stdInput_frameRecip1000;
extern int32_t stdInput_prevMouseX;
extern int32_t stdInput_prevMouseY;
extern float stdInput_mouseSensX;
extern float stdInput_mouseSensY;

int stdInput_Startup();
void stdInput_Shutdown();
int stdInput_Open();
int stdInput_Close();
void stdInput_SetActive(int active);
void stdInput_Flush();
void stdInput_DisableAllAxes();
int stdInput_EnableAxis(int axis);
void stdInput_Poll();
void stdInput_EndPoll();
float stdInput_GetAxis(int axis);
int stdInput_GetAxisRaw(int axis);
int stdInput_IsAxisPastHalf(int axis);
float stdInput_GetKeyHeldFraction(int slot);
int stdInput_GetKeyDown(int slot, int* pressCount);
void stdInput_SetKeyState(int slot, int down, uint32_t eventTime);
void stdInput_ReadMouse();
void stdInput_InitAxis(int axis, int32_t minimum, int32_t maximum, float deadZoneFraction);
void stdInput_SetMouseSensitivity(float xFactor, float yFactor);
int stdInput_ToggleMouse();
int stdInput_ShowCursor(int show);
// Window-message handler: swallows the keyboard-menu and screen-saver system commands.
int stdInput_FilterSysCommand(platHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                              platLResult* result);
