// Control bindings and the per-frame dispatch to the control handlers. The
// handlers read functions, never devices: every read below walks the
// function's bindings and asks the input layer for each bound input.
#include "Gameplay/drevControl.h"

#include "Engine/drevCamera.h"
#include "Engine/drevState.h"
#include "Engine/drevActor.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPhysics.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Platform/platFpu.h"
#include "Win95/stdInput.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Keeps, for each control function, a short list of key or axis bindings, fills it from built-in
// defaults or a bindings text file, and writes it back. Each frame Tick runs the idle-camera
// check, polls input and offers the world's control thing to the registered handlers in turn; the
// handlers then call ReadAxis, ReadAbsolute, ReadRelative or ReadKey, which sum what stdInput
// reports for each binding. Startup must come before any binding, since it sets the per-function
// flags that decide which functions accept one. Open, close, tick, key reads and key-function
// marking go through drevControl_calls.
const char* const drevControl_aFunctionNames[DREVCONTROL_MAXFUNCTIONS + 1] = {
    "FORWARD",     "TURN",        "SLIDE",       "SLIDETOGGLE", "JUMP",        "DUCK",        "FAST",
    "SLOW",        "PITCH",       "CENTER",      "FIRE1",       "FIRE2",       "ACTIVATE",    "SELECT1",
    "SELECT2",     "SELECT3",     "SELECT4",     "SELECT5",     "SELECT6",     "SELECT7",     "SELECT8",
    "SELECT9",     "SELECT0",     "GAMESAVE",    "DEBUG",       "NEXTINV",     "PREVINV",     "USEINV",
    "NEXTWEAPON",  "PREVWEAPON",  "NEXTSKILL",   "PREVSKILL",   "USESKILL",    "MAP",         "INCREASE",
    "DECREASE",    "MLOOK",       "CAMERAMODE",  "TALK",        "GAMMA",       "SCREENSHOT",  "TALLY",
    "ACTIVATE0",   "ACTIVATE1",   "ACTIVATE2",   "ACTIVATE3",   "ACTIVATE4",   "ACTIVATE5",   "ACTIVATE6",
    "ACTIVATE7",   "ACTIVATE8",   "ACTIVATE9",   "ACTIVATE10",  "ACTIVATE11",  "ACTIVATE12",  "ACTIVATE13",
    "ACTIVATE14",  "ACTIVATE15",  "ACTIVATE16",  "ACTIVATE17",  "ACTIVATE18",  "ACTIVATE19",  "ACTIVATE20",
    "ACTIVATE21",  "ACTIVATE22",  "ACTIVATE23",  "ACTIVATE24",  "ACTIVATE25",  "ACTIVATE26",  "ACTIVATE27",
    "ACTIVATE28",  "ACTIVATE29",  "ACTIVATE30",  "ACTIVATE31",  "MAXFUNCTIONS",
};

// Zero leaves a function unbindable; SetFunctionFlags sets them at Startup and SetKeyFunction
// later marks single functions.
uint32_t drevControl_aFunctionFlags[DREVCONTROL_MAXFUNCTIONS];
drevControlFunction drevControl_aFunctions[DREVCONTROL_MAXFUNCTIONS];
uint32_t drevControl_settings = DREVCONTROL_DEFAULT_SETTINGS;
int drevControl_bStarted;
int drevControl_bOpen;
uint32_t drevControl_respawnDelayEnd;
int drevControl_numHandlers;

namespace {

drevControlHandler gaHandlers[DREVCONTROL_MAX_HANDLERS];
// The frame length Tick saved, which BindingValue uses to turn relative axis motion into a
// per-second rate; while 0 that conversion is skipped.
float gFrameSecs;

constexpr uint32_t kDebugDevMode = 0x100;
// Player type flags under which the idle camera stays away: full-screen overlays and no HUD.
constexpr uint32_t kOverlayFlags = 0x80000000u | 0x20000000u | 0x800000u;
constexpr uint32_t kDeadOrRemoved = 0x202;

struct DefaultKey {
    int function;
    int id;
    uint32_t flags; // 0 or reversed
};

constexpr uint32_t R = DREVCONTROL_BIND_REVERSED;

// Applied in order through BindKey, which first unbinds the id from wherever it is, so an id
// listed twice would end up only on its later function; within a function, order here is binding
// order.
const DefaultKey kKeyboardDefaults[] = {
    {DREVCONTROL_FORWARD, 200, 0}, {DREVCONTROL_FORWARD, 208, R}, {DREVCONTROL_FORWARD, 17, 0},
    {DREVCONTROL_FORWARD, 31, R},  {DREVCONTROL_FORWARD, 72, 0},  {DREVCONTROL_FORWARD, 80, R},
    {DREVCONTROL_TURN, 203, 0},    {DREVCONTROL_TURN, 205, R},    {DREVCONTROL_TURN, 75, 0},
    {DREVCONTROL_TURN, 77, R},     {DREVCONTROL_SLIDE, 30, 0},    {DREVCONTROL_SLIDE, 32, R},
    {DREVCONTROL_SLIDE, 79, 0},    {DREVCONTROL_SLIDE, 81, R},    {DREVCONTROL_SLIDETOGGLE, 184, 0},
    {DREVCONTROL_SLIDETOGGLE, 56, 0}, {DREVCONTROL_JUMP, 78, 0},  {DREVCONTROL_JUMP, 45, 0},
    {DREVCONTROL_DUCK, 46, 0},     {DREVCONTROL_FAST, 42, 0},     {DREVCONTROL_FAST, 54, 0},
    {DREVCONTROL_SLOW, 58, 0},     {DREVCONTROL_PITCH, 201, R},   {DREVCONTROL_PITCH, 209, 0},
    {DREVCONTROL_CENTER, 199, 0},  {DREVCONTROL_CENTER, 76, 0},   {DREVCONTROL_FIRE1, 157, 0},
    {DREVCONTROL_FIRE1, 29, 0},    {DREVCONTROL_FIRE2, 44, 0},    {DREVCONTROL_FIRE2, 82, 0},
    {DREVCONTROL_ACTIVATE, 57, 0}, {DREVCONTROL_SELECT1, 2, 0},   {DREVCONTROL_SELECT1 + 1, 3, 0},
    {DREVCONTROL_SELECT1 + 2, 4, 0}, {DREVCONTROL_SELECT1 + 3, 5, 0}, {DREVCONTROL_SELECT1 + 4, 6, 0},
    {DREVCONTROL_SELECT1 + 5, 7, 0}, {DREVCONTROL_SELECT1 + 6, 8, 0}, {DREVCONTROL_SELECT1 + 7, 9, 0},
    {DREVCONTROL_SELECT1 + 8, 10, 0}, {DREVCONTROL_SELECT0, 11, 0}, {DREVCONTROL_GAMESAVE, 67, 0},
    {DREVCONTROL_DEBUG, 14, 0},    {DREVCONTROL_NEXTINV, 19, 0},  {DREVCONTROL_NEXTINV, 27, 0},
    {DREVCONTROL_PREVINV, 26, 0},  {DREVCONTROL_USEINV, 28, 0},   {DREVCONTROL_NEXTWEAPON, 53, 0},
    {DREVCONTROL_NEXTWEAPON, 34, 0}, {DREVCONTROL_PREVWEAPON, 52, 0}, {DREVCONTROL_NEXTSKILL, 40, 0},
    {DREVCONTROL_NEXTSKILL, 18, 0}, {DREVCONTROL_PREVSKILL, 39, 0}, {DREVCONTROL_PREVSKILL, 16, 0},
    {DREVCONTROL_USESKILL, 33, 0}, {DREVCONTROL_MAP, 15, 0},      {DREVCONTROL_INCREASE, 13, 0},
    {DREVCONTROL_DECREASE, 12, 0}, {DREVCONTROL_MLOOK, 47, 0},    {DREVCONTROL_TALK, 20, 0},
    {DREVCONTROL_GAMMA, 87, 0},    {DREVCONTROL_SCREENSHOT, 88, 0}, {DREVCONTROL_TALLY, 41, 0},
};

struct DefaultAxis {
    int function;
    int id;
    uint32_t flags;
    float scale;
};

// A scale of 0 leaves these axes unscaled.
const DefaultAxis kJoystickAxes[] = {{DREVCONTROL_FORWARD, 1, R, 0.0f}, {DREVCONTROL_TURN, 0, R, 0.0f}};
const DefaultKey kJoystickKeys[] = {
    {DREVCONTROL_FIRE1, 256, 0},   {DREVCONTROL_FIRE2, 257, 0},   {DREVCONTROL_ACTIVATE, 258, 0},
    {DREVCONTROL_JUMP, 259, 0},    {DREVCONTROL_NEXTINV, 260, 0}, {DREVCONTROL_USEINV, 262, 0},
    {DREVCONTROL_PITCH, 273, R},   {DREVCONTROL_PITCH, 275, 0},   {DREVCONTROL_SLIDE, 272, 0},
    {DREVCONTROL_SLIDE, 274, R},
};
// Mouse axes are relative, so BindingValue divides their motion by the frame time before the scale
// applies.
const DefaultAxis kMouseAxes[] = {{DREVCONTROL_TURN, 12, DREVCONTROL_BIND_RELATIVE | R, 0.4f},
                                  {DREVCONTROL_PITCH, 13, DREVCONTROL_BIND_RELATIVE, 0.3f}};
const DefaultKey kMouseKeys[] = {{DREVCONTROL_FIRE1, 296, 0}, {DREVCONTROL_JUMP, 297, 0}, {DREVCONTROL_FIRE2, 298, 0}};

bool IsFunction(int function) { return function >= 0 && function < DREVCONTROL_MAXFUNCTIONS; }
bool IsKeyBinding(const drevControlBinding& b) { return (b.flags & DREVCONTROL_BIND_KEY) != 0; }
bool IsJoystickKey(int id) { return id >= DREVCONTROL_JOY_KEY_FIRST && id <= DREVCONTROL_JOY_KEY_LAST; }
bool IsJoystickAxis(int id) { return id >= 0 && id <= DREVCONTROL_JOY_AXIS_LAST; }
bool JoystickOff() { return (drevControl_settings & DREVCONTROL_JOYSTICK_DISABLED) != 0; }

// A disabled joystick hides its axes and buttons from every read.
bool Filtered(const drevControlBinding& b)
{
    if (!JoystickOff())
        return false;
    return IsKeyBinding(b) ? IsJoystickKey(b.inputId) : IsJoystickAxis(b.inputId);
}

// Reads the developer bit once, at the call, so DEBUG stays unbindable if developer mode is
// switched on after Startup; ACTIVATE0 and later start at 0 until SetKeyFunction marks them.
void SetFunctionFlags()
{
    bool devMode = (drevGameState[DREVGAME_DEBUG] & kDebugDevMode) != 0;
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++) {
        uint32_t flags = 0;
        if (f == DREVCONTROL_FORWARD || f == DREVCONTROL_SLIDE)
            flags = DREVCONTROL_FN_BINDABLE | DREVCONTROL_FN_AXIS;
        else if (f == DREVCONTROL_TURN || f == DREVCONTROL_PITCH)
            flags = DREVCONTROL_FN_BINDABLE | DREVCONTROL_FN_AXIS | DREVCONTROL_FN_MOUSE;
        else if (f == DREVCONTROL_DEBUG)
            flags = devMode ? DREVCONTROL_FN_BINDABLE | DREVCONTROL_FN_KEY : 0;
        else if (f < DREVCONTROL_ACTIVATE0)
            flags = DREVCONTROL_FN_BINDABLE | DREVCONTROL_FN_KEY;
        drevControl_aFunctionFlags[f] = flags;
    }
}

void EmptyTable()
{
    memset(drevControl_aFunctions, 0, sizeof drevControl_aFunctions);
    // Axes are disabled together with the table, so no axis stays enabled without a binding;
    // BindAxis relies on this.
    stdInput_DisableAllAxes();
}

// Removes the first binding anywhere whose kind matches and whose id is the given one.
void RemoveFirst(uint32_t kindMask, int id) { drevControl_UnbindInput(kindMask, id); }

// Does not check the count; each caller passes Bindable first, which keeps count below
// DREVCONTROL_MAX_BINDINGS.
drevControlBinding* Append(int function, int id, uint32_t flags)
{
    drevControlFunction& fn = drevControl_aFunctions[function];
    drevControlBinding& b = fn.aBindings[fn.count++];
    b.inputId = id;
    b.flags = flags;
    // Scale 0 means unscaled to Shaped; ApplyAxes and ReadBindLine set a scale after this returns.
    b.scale = 0.0f;
    return &b;
}

bool Bindable(int function)
{
    return IsFunction(function) && (drevControl_aFunctionFlags[function] & DREVCONTROL_FN_BINDABLE) &&
           drevControl_aFunctions[function].count < DREVCONTROL_MAX_BINDINGS;
}

void ApplyKeys(const DefaultKey* keys, size_t n)
{
    for (size_t i = 0; i < n; i++)
        drevControl_BindKey(keys[i].function, keys[i].id, keys[i].flags);
}

void ApplyAxes(const DefaultAxis* axes, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        drevControlBinding* b = drevControl_BindAxis(axes[i].function, axes[i].id, axes[i].flags);
        // BindAxis returns null for an axis stdInput does not report present, and that default is
        // then skipped.
        if (b)
            b->scale = axes[i].scale;
    }
}

void KeyboardDefaults() { ApplyKeys(kKeyboardDefaults, sizeof kKeyboardDefaults / sizeof *kKeyboardDefaults); }
void JoystickDefaults()
{
    ApplyAxes(kJoystickAxes, sizeof kJoystickAxes / sizeof *kJoystickAxes);
    ApplyKeys(kJoystickKeys, sizeof kJoystickKeys / sizeof *kJoystickKeys);
}
void MouseDefaults()
{
    ApplyAxes(kMouseAxes, sizeof kMouseAxes / sizeof *kMouseAxes);
    ApplyKeys(kMouseKeys, sizeof kMouseKeys / sizeof *kMouseKeys);
}

// Removes, from every function, the bindings a device reset takes away.
void RemoveWhere(bool (*match)(const drevControlBinding&))
{
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++) {
        drevControlFunction& fn = drevControl_aFunctions[f];
        // Walks each function backwards so the shift in RemoveBinding does not skip the binding
        // after a removed one.
        for (int i = (int)fn.count - 1; i >= 0; i--)
            if (match(fn.aBindings[i]))
                drevControl_RemoveBinding(f, i);
    }
}

bool IsCameraType(int type)
{
    return drevCamera_pCurrent && drevCamera_pCurrent->type == type;
}

void LeaveOrbit()
{
    if (IsCameraType(DREVCAMERA_ORBIT))
        drevCamera_RestoreCurrent();
}

bool IdleCameraAllowed(const drevThingRec* thing)
{
    // Also refused while bit 1 of the camera state flags is set.
    return thing && !(thing->actor.typeFlags & kOverlayFlags) && !(thing->flags & kDeadOrRemoved) &&
           !(drevCamera_GetStateFlags() & 1);
}

// A key pressed since the last poll. A tap shorter than a frame is up again
// before any handler reads it, and a key no function is bound to is never
// read at all; either is still the player at the keyboard.
bool AnyKeyPressed()
{
    for (int slot = 0; slot < STDINPUT_NUM_SLOTS; slot++)
        if (stdInput_aKeyPresses[slot] > 0)
            return true;
    return false;
}

void IdleCamera(uint32_t frameMs)
{
    // A thing that may not idle leaves orbit but keeps idleMs, so the count resumes where it
    // stopped.
    if (!IdleCameraAllowed(drevPlayer_pLocalThing)) {
        LeaveOrbit();
        return;
    }
    // Idle only when stdInput reports no input and no key went down since the last poll.
    if (stdInput_bNoInput && !AnyKeyPressed()) {
        drevControl_idleMs += frameMs;
        // The orbit check stops the camera being set again every frame once the limit is passed.
        if (drevControl_idleMs > DREVCONTROL_IDLE_MS && !IsCameraType(DREVCAMERA_ORBIT))
            drevCamera_SetCurrent(drevCamera_aCameras[DREVCAMERA_SLOT_ORBIT]);
    } else {
        drevControl_idleMs = 0;
        LeaveOrbit();
    }
}

void Tick(float frameSecs, uint32_t frameMs)
{
    if (!drevControl_bOpen)
        return;
    // Saved before any handler runs, so every read this frame divides by this frame's length.
    gFrameSecs = frameSecs;
    // Runs before the focus check, so the idle camera works with no control thing or no handlers.
    IdleCamera(frameMs);
    drevWorldRec* world = drevMain_pCurrentWorld;
    drevThingRec* focus = world ? world->controlThing : nullptr;
    if (!focus || drevControl_numHandlers == 0)
        return;
    // Input is polled only when a handler will read it.
    stdInput_Poll();
    // The first handler that returns nonzero ends the chain, so registration order is priority
    // order.
    for (int i = 0; i < drevControl_numHandlers; i++)
        if (gaHandlers[i](focus, frameSecs))
            break;
}

// Text-file words: the number parsers refuse overflow and trailing junk.
bool ParseInt(const char* text, int* out) { return stdScan_IntText(text, out); }

bool ParseHex(const char* text, uint32_t* out) { return stdScan_HexText(text, out); }

bool ParseScale(const char* text, float* out)
{
    char* end = nullptr;
    float v = strtof(text, &end);
    // Refuses trailing characters and an infinite or NaN value.
    if (*end || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// One "bind" line: function, input id, hexadecimal flags and an optional scale.
void RefuseBindLine()
{
    STD_WARNING("Bindings in '%s', line %d: no binding; skipped.\n", stdTextFile_reader.fileName,
                (int)stdTextFile_reader.lineNumber);
}

void ReadBindLine()
{
    const stdTextFileArgs& a = stdTextFile_args;
    int function = 0;
    int id = 0;
    uint32_t flags = 0;
    float scale = 0.0f;
    // A line needs the word, a bindable function, an input id and hexadecimal flags, and a fifth
    // token must parse as a scale; any failure skips the line with a warning.
    if (a.numTokens < 4 || !ParseInt(a.tokens[1].key, &function) || !IsFunction(function) ||
        !(drevControl_aFunctionFlags[function] & DREVCONTROL_FN_BINDABLE) || !ParseInt(a.tokens[2].key, &id) ||
        !ParseHex(a.tokens[3].key, &flags) || (a.numTokens >= 5 && !ParseScale(a.tokens[4].key, &scale)))
        return RefuseBindLine();
    // The key flag in the hex word picks the kind: without it the id is an axis, checked against
    // the axis range before BindAxis.
    if (!(flags & DREVCONTROL_BIND_KEY)) {
        if (id < 0 || id >= DREVCONTROL_NUM_AXES)
            return RefuseBindLine();
        drevControlBinding* b = drevControl_BindAxis(function, id, flags);
        // A scale of 0, or none given, leaves the new binding unscaled.
        if (b && scale != 0.0f)
            b->scale = scale;
        return;
    }
    if (id < 0 || id >= DREVCONTROL_NUM_KEYS)
        return RefuseBindLine();
    drevControl_BindKey(function, id, flags);
}

// Drops the int result so it fits the open entry of drevControl_calls, as CloseSlot does for
// close.
void OpenSlot()
{
    drevControl_OpenInput();
}

void CloseSlot()
{
    drevControl_CloseInput();
}

} // namespace

void drevControl_Open() { drevControl_calls.open(); }
void drevControl_Close() { drevControl_calls.close(); }
void drevControl_Tick(float frameSecs, uint32_t frameMs) { drevControl_calls.tick(frameSecs, frameMs); }

int drevControl_Startup()
{
    // A second Startup fails instead of resetting the table; if stdInput fails, nothing is marked
    // started.
    if (drevControl_bStarted || !stdInput_Startup())
        return 0;
    SetFunctionFlags();
    EmptyTable();
    drevControl_bStarted = 1;
    return 1;
}

void drevControl_Shutdown()
{
    if (!drevControl_bStarted)
        return;
    // Input is closed before stdInput shuts down.
    if (drevControl_bOpen)
        drevControl_CloseInput();
    stdInput_Shutdown();
    // Handlers are cleared, so after a new Startup they must be registered again.
    drevControl_ClearHandlers();
    drevControl_bStarted = 0;
}

int drevControl_OpenInput()
{
    if (!stdInput_Open())
        return 0;
    // The idle count restarts, so time before opening never triggers the orbit camera.
    drevControl_idleMs = 0;
    drevControl_bOpen = 1;
    return 1;
}

int drevControl_CloseInput()
{
    // Closing while not open returns 0; if stdInput_Close fails, bOpen stays set.
    if (!drevControl_bOpen || !stdInput_Close())
        return 0;
    drevControl_bOpen = 0;
    return 1;
}

int drevControl_IsOpen() { return drevControl_bOpen; }

namespace {

void OwnSetKeyFunction(int function)
{
    // Overwrites the function's flags, so an axis function marked this way loses its axis and
    // mouse flags.
    if (IsFunction(function))
        drevControl_aFunctionFlags[function] = DREVCONTROL_FN_BINDABLE | DREVCONTROL_FN_KEY;
}

} // namespace

void drevControl_SetKeyFunction(int function) { drevControl_calls.setKeyFunction(function); }

drevControlBinding* drevControl_BindKey(int function, int keyId, uint32_t flags)
{
    if (!Bindable(function) || keyId < 0 || keyId >= DREVCONTROL_NUM_KEYS)
        return nullptr;
    // One key serves one function: binding key 57 to JUMP under the defaults first removes the
    // first key binding with id 57, the one on ACTIVATE; only the first match anywhere goes.
    RemoveFirst(DREVCONTROL_BIND_KEY, keyId);
    // The kind bits are forced, so a caller's flags cannot make a key binding that also reads as
    // an axis or relative.
    flags = (flags & ~(DREVCONTROL_BIND_AXIS | DREVCONTROL_BIND_RELATIVE)) | DREVCONTROL_BIND_KEY;
    return Append(function, keyId, flags);
}

drevControlBinding* drevControl_BindAxis(int function, int axisId, uint32_t flags)
{
    if (axisId < 0 || axisId >= DREVCONTROL_NUM_AXES || !(stdInput_aAxes[axisId].flags & STDINPUT_AXIS_PRESENT) ||
        !Bindable(function))
        return nullptr;
    // In this module only BindAxis enables an axis and EmptyTable disables them all along with the
    // table, so only an enabled axis can carry a binding to remove.
    if (stdInput_aAxes[axisId].flags & STDINPUT_AXIS_ENABLED)
        RemoveFirst(DREVCONTROL_BIND_AXIS, axisId);
    if (!stdInput_EnableAxis(axisId))
        return nullptr;
    // The no-deadzone bit is set on the stdInput axis itself, so it covers every binding of that
    // axis and stays after this binding is removed.
    if (flags & DREVCONTROL_BIND_NO_DEADZONE)
        stdInput_aAxes[axisId].flags |= STDINPUT_AXIS_NO_DEADZONE;
    flags = (flags & ~DREVCONTROL_BIND_KEY) | DREVCONTROL_BIND_AXIS;
    return Append(function, axisId, flags);
}

void drevControl_RemoveBinding(int function, int bindingIndex)
{
    if (!IsFunction(function))
        return;
    drevControlFunction& fn = drevControl_aFunctions[function];
    if (bindingIndex < 0 || bindingIndex >= (int)fn.count)
        return;
    // Later bindings shift down to keep their order, and the freed last slot is zeroed; an axis
    // stays enabled after its binding goes.
    for (uint32_t i = (uint32_t)bindingIndex + 1; i < fn.count; i++)
        fn.aBindings[i - 1] = fn.aBindings[i];
    fn.count--;
    fn.aBindings[fn.count] = drevControlBinding{};
}

void drevControl_UnbindInput(uint32_t flagsMask, int inputId)
{
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++) {
        drevControlFunction& fn = drevControl_aFunctions[f];
        for (uint32_t i = 0; i < fn.count; i++) {
            // Any bit of flagsMask matching is enough, and the walk stops after the first binding
            // removed.
            if ((fn.aBindings[i].flags & flagsMask) && fn.aBindings[i].inputId == inputId) {
                drevControl_RemoveBinding(f, (int)i);
                return;
            }
        }
    }
}

int drevControl_RegisterHandler(drevControlHandler handler)
{
    if (!handler || drevControl_numHandlers >= DREVCONTROL_MAX_HANDLERS)
        return 0;
    // Handlers run in the order registered; the same handler can be added twice.
    gaHandlers[drevControl_numHandlers++] = handler;
    return 1;
}

void drevControl_ClearHandlers()
{
    memset(gaHandlers, 0, sizeof gaHandlers);
    drevControl_numHandlers = 0;
}

namespace {

// The value of one binding before reversal and scale: axis position or the held fraction of a key.
float BindingValue(const drevControlBinding& b)
{
    float v = IsKeyBinding(b) ? stdInput_GetKeyHeldFraction(b.inputId) : stdInput_GetAxis(b.inputId);
    // Relative motion becomes a rate: 0.01 of axis motion over a 0.02 s frame reads 0.5.
    if ((b.flags & DREVCONTROL_BIND_RELATIVE) && gFrameSecs > 0.0f)
        v *= 1.0f / gFrameSecs;
    return v;
}

float Shaped(const drevControlBinding& b, float v)
{
    // Reversal comes before scale: a reversed mouse turn of 2.0 with scale 0.4 gives -0.8.
    if (b.flags & DREVCONTROL_BIND_REVERSED)
        v = -v;
    if (b.scale != 0.0f)
        v *= b.scale;
    return v;
}

} // namespace

namespace {

// Sums the shaped values of the bindings a read takes, past the joystick filter.
template <typename Take, typename Value>
float SumBindings(int function, Take take, Value value, bool bClampEach)
{
    if (!IsFunction(function))
        return 0.0f;
    const drevControlFunction& fn = drevControl_aFunctions[function];
    float sum = 0.0f;
    for (uint32_t i = 0; i < fn.count; i++) {
        const drevControlBinding& b = fn.aBindings[i];
        if (Filtered(b) || !take(b))
            continue;
        // Zero values add nothing and skip shaping; with bClampEach each shaped value is clamped
        // to -1..1 before the sum.
        float v = value(b);
        if (v == 0.0f)
            continue;
        v = Shaped(b, v);
        sum += bClampEach ? platFpu_Clamp(v, -1.0f, 1.0f) : v;
    }
    return sum;
}

bool IsRelative(const drevControlBinding& b) { return (b.flags & DREVCONTROL_BIND_RELATIVE) != 0; }

} // namespace

float drevControl_ReadAxis(int function)
{
    // Clamps each binding and then the sum: two held keys, one reversed, give 1 - 1 = 0, while a
    // held key plus a shaped mouse value of 2.5 gives 1 + 1, clamped to 1.
    const float sum = SumBindings(function, [](const drevControlBinding&) { return true; }, BindingValue, true);
    return platFpu_Clamp(sum, -1.0f, 1.0f);
}

float drevControl_ReadAbsolute(int function)
{
    // Skips relative bindings and clamps nothing, so a held key scaled by 2 reads 2.
    return SumBindings(function, [](const drevControlBinding& b) { return !IsRelative(b); }, BindingValue, false);
}

float drevControl_ReadRelative(int function)
{
    // Takes the raw axis counts, not divided by frame time, though reversal and scale still apply.
    return SumBindings(function, IsRelative,
                       [](const drevControlBinding& b) { return (float)stdInput_GetAxisRaw(b.inputId); }, false);
}

namespace {

int OwnReadKey(int function, int* pressCount)
{
    // The press count is zeroed once and the same counter is handed to each binding's read.
    if (pressCount)
        *pressCount = 0;
    if (!IsFunction(function))
        return 0;
    const drevControlFunction& fn = drevControl_aFunctions[function];
    int down = 0;
    for (uint32_t i = 0; i < fn.count; i++) {
        int id = fn.aBindings[i].inputId;
        // With the joystick disabled, joystick button ids are skipped, as Filtered does for the
        // axis reads.
        if (JoystickOff() && IsJoystickKey(id))
            continue;
        down |= stdInput_GetKeyDown(id, pressCount);
    }
    return down;
}

} // namespace

int drevControl_ReadKey(int function, int* pressCount) { return drevControl_calls.readKey(function, pressCount); }

constexpr drevControlCalls drevControl_defaultCalls = {
    .open = OpenSlot,
    .close = CloseSlot,
    .tick = Tick,
    .setKeyFunction = OwnSetKeyFunction,
    .readKey = OwnReadKey,
};
drevControlCalls drevControl_calls = drevControl_defaultCalls;

// Settings return to default, then keyboard, joystick and mouse defaults follow in that order,
// each BindKey or BindAxis moving a shared id to the later function.
void drevControl_SetDefaults()
{
    EmptyTable();
    drevControl_settings = DREVCONTROL_DEFAULT_SETTINGS;
    KeyboardDefaults();
    JoystickDefaults();
    MouseDefaults();
}

void drevControl_ResetKeyboard()
{
    // Keyboard bindings are the key bindings below the joystick key range.
    RemoveWhere([](const drevControlBinding& b) { return IsKeyBinding(b) && b.inputId < DREVCONTROL_JOY_KEY_FIRST; });
    KeyboardDefaults();
}

void drevControl_ResetJoystick()
{
    RemoveWhere([](const drevControlBinding& b) {
        return IsKeyBinding(b) ? IsJoystickKey(b.inputId) : IsJoystickAxis(b.inputId);
    });
    JoystickDefaults();
}

void drevControl_ResetMouse()
{
    RemoveWhere([](const drevControlBinding& b) {
        // Mouse bindings are ids from the mouse ranges upward, for keys and axes alike.
        return IsKeyBinding(b) ? b.inputId >= DREVCONTROL_MOUSE_KEY_FIRST : b.inputId >= DREVCONTROL_MOUSE_AXIS_FIRST;
    });
    MouseDefaults();
}

int drevControl_WriteBindings()
{
    // Writes the format ReadBindings reads: a flags=hex line, one bind line per binding in
    // function order with the scale only when nonzero, and end.; any failed write returns 0 with
    // the file cut short.
    if (!stdTextFile_Printf("flags=%x\n", drevControl_settings))
        return 0;
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++) {
        const drevControlFunction& fn = drevControl_aFunctions[f];
        for (uint32_t i = 0; i < fn.count; i++) {
            const drevControlBinding& b = fn.aBindings[i];
            if (!stdTextFile_Printf("bind %d %d 0x%x", f, b.inputId, b.flags))
                return 0;
            int ok = b.scale != 0.0f ? stdTextFile_Printf(" %f\n", (double)b.scale) : stdTextFile_WriteString("\n");
            if (!ok)
                return 0;
        }
    }
    return stdTextFile_WriteString("end.\n") ? 1 : 0;
}

int drevControl_ReadBindings()
{
    // The table is emptied before the header is checked, so a file without a valid flags line
    // leaves no bindings at all.
    EmptyTable();
    const stdTextFileArgs& a = stdTextFile_args;
    uint32_t settings = 0;
    if (!stdTextFile_ReadArgs() || a.numTokens < 1 || strcmp(a.tokens[0].key, "flags") != 0 ||
        !ParseHex(a.tokens[0].value, &settings)) {
        STD_ERROR("Bindings in '%s' start with no \"flags=\" line; none are read.\n", stdTextFile_reader.fileName);
        return 0;
    }
    drevControl_settings = settings;
    while (stdTextFile_ReadArgs()) {
        if (a.numTokens < 1)
            continue;
        if (strcmp(a.tokens[0].key, "end.") == 0)
            break;
        // Axis lines are skipped and any other first word is read as a bind line, since
        // ReadBindLine never checks the first token.
        if (strcmp(a.tokens[0].key, "axis") == 0)
            continue;
        ReadBindLine();
    }
    // Returns 1 even when lines were skipped or no end. line came.
    return 1;
}

namespace {

// Key ids below the joystick range are keyboard, up to its end joystick and above it mouse; axis
// ids up to the joystick end are joystick and the rest mouse.
bool PassesDevice(const drevControlBinding& b, int bKeyboard, int bJoystick, int bMouse)
{
    int id = b.inputId;
    if (IsKeyBinding(b)) {
        if (id < DREVCONTROL_JOY_KEY_FIRST)
            return bKeyboard;
        return id <= DREVCONTROL_JOY_KEY_LAST ? bJoystick : bMouse;
    }
    return id <= DREVCONTROL_JOY_AXIS_LAST ? bJoystick : bMouse;
}

} // namespace

// Reports each binding that passes the device filter, then, per function, empty entries with index
// -1 and a null binding for kinds not yet seen; a callback returning 0 stops the whole walk.
void drevControl_EnumBindings(drevControlEnumFn callback, int bKeyboard, int bJoystick, int bMouse, void* userData)
{
    if (!callback)
        return;
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++) {
        drevControlFunction& fn = drevControl_aFunctions[f];
        const char* name = drevControl_aFunctionNames[f];
        uint32_t fnFlags = drevControl_aFunctionFlags[f];
        bool axisSeen = false, keySeen = false, reversedSeen = false;
        for (uint32_t i = 0; i < fn.count; i++) {
            drevControlBinding& b = fn.aBindings[i];
            if (!PassesDevice(b, bKeyboard, bJoystick, bMouse))
                continue;
            if (!callback(f, name, fnFlags, (int)i, b.inputId, b.flags, &b, userData))
                return;
            if (!IsKeyBinding(b))
                axisSeen = true;
            else if (b.flags & DREVCONTROL_BIND_REVERSED)
                reversedSeen = true;
            else
                keySeen = true;
        }
        bool axisFn = (fnFlags & DREVCONTROL_FN_AXIS) != 0;
        if (axisFn && !axisSeen && !callback(f, name, fnFlags, -1, 0, DREVCONTROL_BIND_AXIS, nullptr, userData))
            return;
        // For an axis function whose passing bindings are a plain key and a reversed key, only an
        // empty axis entry follows; a function with no bindings always gets an empty key entry.
        if ((!keySeen || fn.count == 0) &&
            !callback(f, name, fnFlags, -1, 0, DREVCONTROL_BIND_KEY, nullptr, userData))
            return;
        if (axisFn && !reversedSeen &&
            !callback(f, name, fnFlags, -1, 0, DREVCONTROL_BIND_KEY | DREVCONTROL_BIND_REVERSED, nullptr, userData))
            return;
    }
}
