// The game's screen while a level runs: the video mode, the 3D view's place
// in it, the order in which a frame is drawn, gamma and view size, the game
// keys that are no player controls, screenshots, and the "qx" level section.
#pragma once
#include <cstdint>

#include "General/stdUtil.h" // stdRect

struct tVBuffer;
struct rendCanvas;
struct drevThingRec;

enum : int {
    QXGAME_NUM_VIEW_SIZES = 11,
    QXGAME_NUM_GAMMA_LEVELS = 10,
    QXGAME_MAX_SHOT = 9999,
    QXGAME_KEY_EVENT = 14, // the action script's game-key event
};

struct qxGameViewSize {
    int width;
    int height;
    float centerX;
    float centerY;
};

// The rectangle of the 3D view in the screen (inclusive corners).
struct qxGameViewRect {
    int left;
    int top;
    int right;
    int bottom;
    int full; // the view fills the screen: the canvas is not clipped
    float centerX; // the entry's centre
    float centerY;
};

struct qxGameState {
    int started;
    int modeOpen;
    int controlsRegistered;
    int sectionRegistered;
    tVBuffer* frontBuffer;
    tVBuffer* backBuffer;
    tVBuffer* sysBackBuffer; // owned: the system-memory back page
    tVBuffer* zBuffer;       // owned without a 3D device
    rendCanvas* canvas;
    qxGameViewRect view;
    int screenWidth;
    int screenHeight;
    uint8_t palette[768];
    uint32_t frameCounter;
    uint32_t statFrames;
    uint32_t statTime;
    float lastFps;
    int screenshotCounter;
};
extern qxGameState qxGame_state;

// The steps of one drawn frame, in the order they run (the sight, frame
// overlay and HUD as the local thing's type flags choose); tests may replace
// them to watch the order.
struct qxGameFrameCalls {
    void (*clearBack)();
    void (*eraseLines)();
    void (*eraseIcons)();
    void (*eraseHud)();
    void (*eraseSight)();
    void (*eraseScreen)();
    void (*updatePalette)();
    void (*startFrame)();
    void (*renderWorld)();
    void (*drawPov)();
    void (*endFrame)();
    void (*stats)();
    void (*drawSight)();
    void (*drawScreen)();
    void (*drawHud)();
    void (*drawLines)();
    void (*drawIcons)();
    void (*colorOverlay)();
    void (*screenshot)();
    void (*present)();
};
extern qxGameFrameCalls qxGame_frame;
extern const qxGameFrameCalls qxGame_defaultFrame;

// What the game view asks of the menus, which fill it at their start-up
// (qxGUI_Startup); with it empty a quick save carries no level title.
struct qxGameMenuCalls {
    const char16_t* (*levelTitle)();
};
extern qxGameMenuCalls qxGame_menuCalls;

int qxGame_Startup();
void qxGame_Shutdown();
int qxGame_OpenMode(const uint8_t* palette768);
void qxGame_CloseMode();
int qxGame_SetupView();
void qxGame_DrawFrame();
void qxGame_ViewBigger();
void qxGame_ViewSmaller();
void qxGame_NextGamma();
void qxGame_Screenshot();
void qxGame_ClearPages();
// The display settings of the last successful open (a failed mode change
// goes back to them).
void qxGame_RestoreDisplaySettings();
int qxGame_RegisterSection();
void qxGame_UnregisterSection();
int qxGame_RegisterControls();
int qxGame_KeyHandler(drevThingRec* thing, float frameSecs);

// The view-size table of a W x H screen, and the view rectangle of one entry.
void qxGame_ComputeViewSizes(int width, int height, qxGameViewSize* out);
qxGameViewRect qxGame_ViewRectOf(const qxGameViewSize& size, int width, int height);
// The name a screenshot takes: the first "SHOT%04d.<ext>" that does not open,
// moving `counter` past every name tried; 0 when every name up to 9999 is
// taken (then nothing may be written).
int qxGame_NextShotName(int* counter, const char* extension, char* out, int outSize);
// The local player thing (null without one).
drevThingRec* qxGame_LocalThing();
