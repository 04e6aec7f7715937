// The escape menu's map: the seen part of the level as a wire frame in a
// 520 x 320 window, with buttons that zoom, turn, tilt, move, spin and
// reset the view.
#pragma once
#include "Gui/stdMenu.h"
#include "Render/rendMatrix.h"

struct rendCanvas;
struct rendCamera;

enum : int {
    QXGUIMAP_WIDTH = 520,
    QXGUIMAP_HEIGHT = 320,
    QXGUIMAP_X = 40,
    QXGUIMAP_Y = 40,
    QXGUIMAP_STEP_MS = 50,
    QXGUIMAP_ID_ZOOM_IN = 100,
    QXGUIMAP_ID_ZOOM_OUT = 101,
    QXGUIMAP_ID_LEFT = 102,
    QXGUIMAP_ID_RIGHT = 103,
    QXGUIMAP_ID_UP = 104,
    QXGUIMAP_ID_DOWN = 105,
    QXGUIMAP_ID_MOVE_LEFT = 106,
    QXGUIMAP_ID_MOVE_RIGHT = 107,
    QXGUIMAP_ID_MOVE_UP = 108,
    QXGUIMAP_ID_MOVE_DOWN = 109,
    QXGUIMAP_ID_SPIN = 110,
    QXGUIMAP_ID_RESET = 111,
    QXGUIMAP_EL_VIEW = 1,
};

struct qxGUIMapState {
    tVBuffer* buffer;
    rendCanvas* canvas;
    rendCamera* camera;
    rendMatrix34 eye;
    rendMatrix34 placement;
    rendVector3 viewAngles; // pitch, yaw, roll in degrees
    rendVector3 spinAngles;
    int32_t spinning;
    uint32_t nextStepMs;
    uint32_t nextSpinMs;
    int32_t live;
};
extern qxGUIMapState qxGUIMap_state;
extern stdMenuRec qxGUIMap_menu;
extern stdMenuElement qxGUIMap_aElements[];

// What the screen asks of the renderer and the menu run-time (spies in tests).
struct qxGUIMapCalls {
    int (*runMenu)(stdMenuRec* menu);
    int (*openRenderer)();
    void (*closeRenderer)();
    uint32_t (*now)();
};
extern qxGUIMapCalls qxGUIMap_calls;
extern const qxGUIMapCalls qxGUIMap_defaultCalls;

int qxGUIMap_Startup();
void qxGUIMap_Shutdown();
int qxGUIMap_Show();
void qxGUIMap_Idle(stdMenuRec* menu);
void qxGUIMap_DrawView(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
int qxGUIMap_HeldClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIMap_SpinClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIMap_ResetClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
void qxGUIMap_RebuildPlacement();
