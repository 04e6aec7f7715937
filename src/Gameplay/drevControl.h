// Control functions: raw keys, buttons, axes and mouse movement bound to the
// 74 named functions the control handlers read, the handler list called once
// per engine frame, the control settings word and the text lines that store
// the bindings in profiles and control sets.
#pragma once
#include <cstdint>

#include "Engine/drevState.h"

struct drevThingRec;

// Control functions, in their stored numbering.
enum {
    DREVCONTROL_FORWARD = 0,
    DREVCONTROL_TURN = 1,
    DREVCONTROL_SLIDE = 2,
    DREVCONTROL_SLIDETOGGLE = 3,
    DREVCONTROL_JUMP = 4,
    DREVCONTROL_DUCK = 5,
    DREVCONTROL_FAST = 6,
    DREVCONTROL_SLOW = 7,
    DREVCONTROL_PITCH = 8,
    DREVCONTROL_CENTER = 9,
    DREVCONTROL_FIRE1 = 10,
    DREVCONTROL_FIRE2 = 11,
    DREVCONTROL_ACTIVATE = 12,
    DREVCONTROL_SELECT1 = 13, // .. SELECT9 = 21
    DREVCONTROL_SELECT0 = 22,
    DREVCONTROL_GAMESAVE = 23,
    DREVCONTROL_DEBUG = 24,
    DREVCONTROL_NEXTINV = 25,
    DREVCONTROL_PREVINV = 26,
    DREVCONTROL_USEINV = 27,
    DREVCONTROL_NEXTWEAPON = 28,
    DREVCONTROL_PREVWEAPON = 29,
    DREVCONTROL_NEXTSKILL = 30,
    DREVCONTROL_PREVSKILL = 31,
    DREVCONTROL_USESKILL = 32,
    DREVCONTROL_MAP = 33,
    DREVCONTROL_INCREASE = 34,
    DREVCONTROL_DECREASE = 35,
    DREVCONTROL_MLOOK = 36,
    DREVCONTROL_CAMERAMODE = 37,
    DREVCONTROL_TALK = 38,
    DREVCONTROL_GAMMA = 39,
    DREVCONTROL_SCREENSHOT = 40,
    DREVCONTROL_TALLY = 41,
    DREVCONTROL_ACTIVATE0 = 42, // .. ACTIVATE31 = 73
    DREVCONTROL_MAXFUNCTIONS = 74,
};

// Function flags.
enum : uint32_t {
    DREVCONTROL_FN_BINDABLE = 0x1,
    DREVCONTROL_FN_AXIS = 0x2,
    DREVCONTROL_FN_KEY = 0x4,
    DREVCONTROL_FN_MOUSE = 0x8,
};

// drevControlBinding::flags.
enum : uint32_t {
    DREVCONTROL_BIND_AXIS = 0x1,
    DREVCONTROL_BIND_KEY = 0x2,
    DREVCONTROL_BIND_REVERSED = 0x4,
    DREVCONTROL_BIND_RELATIVE = 0x8,
    DREVCONTROL_BIND_NO_DEADZONE = 0x10,
};

// Control settings word.
enum : uint32_t {
    DREVCONTROL_ALWAYS_RUN = 0x2,
    DREVCONTROL_FREE_LOOK = 0x4,
    DREVCONTROL_VIEW_CENTERING = 0x10,
    DREVCONTROL_JOYSTICK_DISABLED = 0x20,
    DREVCONTROL_NO_WINDOWS_KEY = 0x40,
    DREVCONTROL_DEFAULT_SETTINGS = 0x24,
};

// Input ids: keys 0-299, axes 0-14.
enum {
    DREVCONTROL_NUM_KEYS = 300,
    DREVCONTROL_NUM_AXES = 15,
    DREVCONTROL_JOY_KEY_FIRST = 256,
    DREVCONTROL_JOY_KEY_LAST = 295,
    DREVCONTROL_MOUSE_KEY_FIRST = 296,
    DREVCONTROL_JOY_AXIS_LAST = 11,
    DREVCONTROL_MOUSE_AXIS_FIRST = 12,
};

// Player-action events the handlers ask the level's action script about.
enum {
    DREVCONTROL_EVENT_JUMP = 0,
    DREVCONTROL_EVENT_CROUCH = 1,
    DREVCONTROL_EVENT_ACTIVATE = 2,
    DREVCONTROL_EVENT_FIRE = 3,
    DREVCONTROL_EVENT_SLIDE = 4,
    DREVCONTROL_EVENT_TURN = 5,
    DREVCONTROL_EVENT_FORWARD = 6,
    DREVCONTROL_EVENT_WEAPON = 7,
    DREVCONTROL_EVENT_PITCH = 8,
    DREVCONTROL_EVENT_CENTER = 9,
    DREVCONTROL_EVENT_ITEM = 10,
    DREVCONTROL_EVENT_SKILL = 11,
    DREVCONTROL_EVENT_USE_ITEM = 12,
    DREVCONTROL_EVENT_USE_SKILL = 13,
};

constexpr int DREVCONTROL_MAX_BINDINGS = 8;
constexpr int DREVCONTROL_MAX_HANDLERS = 8;
constexpr uint32_t DREVCONTROL_IDLE_MS = 30000;

struct drevControlBinding {
    int32_t inputId;
    uint32_t flags;
    float scale; // 0: none
};

struct drevControlFunction {
    uint32_t count;
    drevControlBinding aBindings[DREVCONTROL_MAX_BINDINGS];
};

typedef int (*drevControlHandler)(drevThingRec* thing, float frameSecs);
// (function, name, function flags, binding index, input id, binding flags, binding, user data); 0 stops.
typedef int (*drevControlEnumFn)(int function, const char* name, uint32_t functionFlags, int bindingIndex,
                                 int inputId, uint32_t bindingFlags, drevControlBinding* binding, void* userData);

extern const char* const drevControl_aFunctionNames[DREVCONTROL_MAXFUNCTIONS + 1];
extern uint32_t drevControl_aFunctionFlags[DREVCONTROL_MAXFUNCTIONS];
extern drevControlFunction drevControl_aFunctions[DREVCONTROL_MAXFUNCTIONS];
extern uint32_t drevControl_settings;
extern int drevControl_bStarted;
extern int drevControl_bOpen;
// Game-clock ms after which a dead local player may ask to go on; 0 none.
extern uint32_t drevControl_respawnDelayEnd;
extern int drevControl_numHandlers;

int drevControl_Startup();
void drevControl_Shutdown();
// The control operations the engine main and the inventory call, which tests
// replace (to script keys or watch the order of a level's steps); each entry
// starts as this module's own and each public function of the same name
// forwards to its entry.
struct drevControlCalls {
    void (*open)();
    void (*close)();
    void (*tick)(float frameSecs, uint32_t frameMs);
    void (*setKeyFunction)(int function);
    int (*readKey)(int function, int* pressCount);
};
extern drevControlCalls drevControl_calls;
extern const drevControlCalls drevControl_defaultCalls;

// The engine calls these per level and per frame.
void drevControl_Open();
void drevControl_Close();
void drevControl_Tick(float frameSecs, uint32_t frameMs);
// The module's own open and close; the close reports whether the input was released.
int drevControl_OpenInput();
int drevControl_CloseInput();
int drevControl_IsOpen();
void drevControl_SetKeyFunction(int function);
drevControlBinding* drevControl_BindKey(int function, int keyId, uint32_t flags);
drevControlBinding* drevControl_BindAxis(int function, int axisId, uint32_t flags);
void drevControl_RemoveBinding(int function, int bindingIndex);
void drevControl_UnbindInput(uint32_t flagsMask, int inputId);
int drevControl_RegisterHandler(drevControlHandler handler);
void drevControl_ClearHandlers();
float drevControl_ReadAxis(int function);
float drevControl_ReadAbsolute(int function);
float drevControl_ReadRelative(int function);
int drevControl_ReadKey(int function, int* pressCount);
void drevControl_SetDefaults();
void drevControl_ResetKeyboard();
void drevControl_ResetJoystick();
void drevControl_ResetMouse();
int drevControl_WriteBindings();
int drevControl_ReadBindings();
void drevControl_EnumBindings(drevControlEnumFn callback, int bKeyboard, int bJoystick, int bMouse, void* userData);

// The player control handler and its three routines.
int drevControl_PlayerHandler(drevThingRec* thing, float frameSecs);
void drevControl_PlayerLook(drevThingRec* thing, float frameSecs);
void drevControl_PlayerWalk(drevThingRec* thing);
void drevControl_PlayerFly(drevThingRec* thing, float frameSecs);
// Forgets the handler's held marks and the developer camera (level start, tests).
void drevControl_ResetPlayerHandler();
