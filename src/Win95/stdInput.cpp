// Keyboard, mouse and joysticks read once a frame into 300 key slots and 15
// axes. Buffered key and button events carry millisecond stamps, so presses
// shorter than a frame are still counted and timed.
#include "Win95/stdInput.h"

#include "General/stdCore.h"
#include "Platform/platClock.h"
#include "Platform/platInput.h"
#include "Platform/platWindow.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

int stdInput_bStarted;
int stdInput_bOpened;
// Set by Open and SetActive. Poll and every query return nothing while it is 0.
int stdInput_bActive;
int stdInput_bMouseEnabled;
// Set when any joystick axis is enabled. Poll reads joysticks only then.
int stdInput_bJoystickReading;
int stdInput_bKeyboardSuppressed;
// Poll sets this to 1 each frame, or to 0 when it found 2. Any query that sees non-zero input
// clears it.
int stdInput_bNoInput;
stdInputJoystick stdInput_aJoysticks[2];
stdInputAxis stdInput_aAxes[STDINPUT_NUM_AXES];
// This frame's readings. Each Poll zeroes them before the devices are read.
int32_t stdInput_aAxisRaw[STDINPUT_NUM_AXES];
// Milliseconds of this frame the key was down. 0 with the key still down means the whole frame.
int32_t stdInput_aKeyHeld[STDINPUT_NUM_SLOTS];
int32_t stdInput_aKeyDown[STDINPUT_NUM_SLOTS];
int32_t stdInput_aKeyPresses[STDINPUT_NUM_SLOTS];
uint32_t stdInput_curTime;
uint32_t stdInput_lastPoll;
// The starting values make the reciprocals defined before the first Poll.
uint32_t stdInput_frameTime = 1;
float stdInput_frameRecip = 1.0f;
float stdInput_frameRecip1000 = 1000.0f;
int32_t stdInput_prevMouseX;
int32_t stdInput_prevMouseY;
float stdInput_mouseSensX = 1.0f;
float stdInput_mouseSensY = 1.0f;

namespace {

enum : uint32_t {
    kWmSysCommand = 0x0112,
    kScKeyMenu = 0xF100,
    kScScreenSave = 0xF140,
    kMouseFrameAverageMs = 25, // shorter frames average the mouse with the last read
};

int gMouseAcquired; // the cursor was hidden for the mouse and is owed a show

bool IsSlot(int slot) { return slot >= 0 && slot < STDINPUT_NUM_SLOTS; }
bool IsAxis(int axis) { return axis >= 0 && axis < STDINPUT_NUM_AXES; }

// Uses the hook clock when one is installed, and the platform clock otherwise.
uint32_t Now() { return stdPlatform_pHS && stdPlatform_pHS->getTicks ? stdPlatform_pHS->getTicks() : platClock_GetTicks(); }

void AcquireDevices()
{
    // The flag pairs each cursor hide with exactly one show, however often devices are acquired.
    if (stdInput_bMouseEnabled && !gMouseAcquired) {
        platInput_MouseAcquire(true);
        stdInput_ShowCursor(0);
        gMouseAcquired = 1;
    }
    platInput_KeyboardAcquire(true);
}

void ReleaseDevices()
{
    if (gMouseAcquired) {
        platInput_MouseAcquire(false);
        stdInput_ShowCursor(1);
        gMouseAcquired = 0;
    }
    platInput_KeyboardAcquire(false);
}

// A key seen in the device state rather than in its events (after a buffer
// overflow): it becomes down for the whole frame, or up after the whole frame.
void ApplyStateByte(int slot, bool pressed)
{
    // Example: a key found pressed gets held 0, which is read as down for the whole frame. A key
    // found released with held 0 gets held equal to frameTime.
    if (pressed && !stdInput_aKeyDown[slot]) {
        stdInput_aKeyDown[slot] = 1;
        stdInput_aKeyHeld[slot] = 0;
        stdInput_aKeyPresses[slot]++;
    } else if (!pressed && stdInput_aKeyDown[slot]) {
        stdInput_aKeyDown[slot] = 0;
        if (stdInput_aKeyHeld[slot] == 0)
            stdInput_aKeyHeld[slot] = (int32_t)stdInput_frameTime;
    }
}

void ReadKeyboard()
{
    platInputEvent events[PLAT_INPUT_BUFFER_SIZE];
    bool overflow = false;
    int n = platInput_KeyboardRead(events, PLAT_INPUT_BUFFER_SIZE, &overflow);
    if (n < 0)
        return;
    // Events were lost, so the state snapshot replaces them for all 256 keyboard slots; the high
    // bit of each byte marks a pressed key.
    if (overflow) {
        uint8_t state[256];
        if (platInput_KeyboardState(state))
            for (int k = 0; k < 256; k++)
                ApplyStateByte(k, (state[k] & 0x80) != 0);
        return;
    }
    for (int i = 0; i < n; i++)
        stdInput_SetKeyState((int)(events[i].code & 0xFF), events[i].data != 0, events[i].time);
}

// The four hat slots from an angle in hundredths of a degree; a boundary
// angle sets both neighbours.
void ApplyHat(int base, uint32_t h)
{
    // Example: 4500 sets base+1 and base+2. 65535 sets none: it passes the first test of base+1,
    // which the centred check excludes, and fails every other range.
    const bool centred = h == 65535;
    stdInput_SetKeyState(base + 0, h >= 22500 && h <= 31500, stdInput_curTime);
    stdInput_SetKeyState(base + 1, !centred && (h >= 31500 || h <= 4500), stdInput_curTime);
    stdInput_SetKeyState(base + 2, h >= 4500 && h <= 13500, stdInput_curTime);
    stdInput_SetKeyState(base + 3, h >= 13500 && h <= 22500, stdInput_curTime);
}

// Raw 0 is not the centre of a 0 ... 65535 stick: a joystick that cannot be
// read this frame (and the one after it) gets centred values, so that its
// axes read 0 instead of full deflection.
void CentreJoystickAxes(int first)
{
    // Centres the joystick given and every later one. When joystick 0 fails, both read as centred.
    for (int j = first; j < 2; j++)
        for (int a = 0; a < PLAT_JOY_AXES; a++)
            stdInput_aAxisRaw[j * PLAT_JOY_AXES + a] = stdInput_aAxes[j * PLAT_JOY_AXES + a].centre;
}

void ReadJoysticks()
{
    static const int kSlotBase[2] = {STDINPUT_SLOT_JOY1_BUTTON, STDINPUT_SLOT_JOY2_BUTTON};
    static const int kHatBase[2] = {STDINPUT_SLOT_JOY1_HAT, STDINPUT_SLOT_JOY2_HAT};
    for (int j = 0; j < 2; j++) {
        const stdInputJoystick& joy = stdInput_aJoysticks[j];
        if (!joy.bEnabled || !joy.bPresent)
            continue;
        platJoyPos pos;
        if (!platInput_JoystickRead(j, &pos)) {
            CentreJoystickAxes(j);
            // The return ends the loop, so later joysticks are not read this frame;
            // CentreJoystickAxes has already centred them.
            return;
        }
        int32_t* raw = &stdInput_aAxisRaw[j * PLAT_JOY_AXES];
        // X and Y are always copied. Each further axis is copied only when its bit in
        // requestFlags, set by EnableAxis, is on.
        raw[0] = pos.axis[0];
        raw[1] = pos.axis[1];
        for (int a = 2; a < PLAT_JOY_AXES; a++)
            if (joy.requestFlags & (1u << a))
                raw[a] = pos.axis[a];
        for (int b = 0; b < 16; b++)
            stdInput_SetKeyState(kSlotBase[j] + b, (pos.buttons >> b) & 1, stdInput_curTime);
        if (joy.requestFlags & STDINPUT_JOY_RETURN_POV_CTS)
            ApplyHat(kHatBase[j], pos.pov);
    }
}

void ReadMouseButtons(const platMouseState& state)
{
    platInputEvent events[PLAT_INPUT_BUFFER_SIZE];
    bool overflow = false;
    int n = platInput_MouseRead(events, PLAT_INPUT_BUFFER_SIZE, &overflow);
    if (n < 0)
        return;
    if (overflow) {
        for (int b = 0; b < 4; b++)
            ApplyStateByte(STDINPUT_SLOT_MOUSE_BUTTON + b, (state.buttons[b] & 0x80) != 0);
        return;
    }
    for (int i = 0; i < n; i++)
        if (events[i].code < 4)
            stdInput_SetKeyState(STDINPUT_SLOT_MOUSE_BUTTON + (int)events[i].code, events[i].data != 0,
                                 events[i].time);
}

void MarkTouched(bool nonZero)
{
    if (nonZero)
        stdInput_bNoInput = 0;
}

} // namespace

// Resets every table, creates the devices, probes up to two joysticks and sets the axis ranges. It
// then disables all axes, so callers must enable each axis they read.
int stdInput_Startup()
{
    memset(stdInput_aKeyHeld, 0, sizeof stdInput_aKeyHeld);
    memset(stdInput_aKeyDown, 0, sizeof stdInput_aKeyDown);
    memset(stdInput_aKeyPresses, 0, sizeof stdInput_aKeyPresses);
    memset(stdInput_aAxes, 0, sizeof stdInput_aAxes);
    memset(stdInput_aAxisRaw, 0, sizeof stdInput_aAxisRaw);
    memset(stdInput_aJoysticks, 0, sizeof stdInput_aJoysticks);
    stdInput_bOpened = stdInput_bActive = 0;
    stdInput_bKeyboardSuppressed = 0;
    stdInput_prevMouseX = stdInput_prevMouseY = 0;
    gMouseAcquired = 0;

    bool devices = platInput_Create(PLAT_INPUT_AUTO);
    int joysticks = devices ? platInput_JoystickCount() : 0;
    for (int j = 0; j < joysticks && j < 2; j++) {
        platJoyCaps caps;
        platJoyPos pos;
        // A joystick counts as present only if it answers both the caps query and a read.
        if (!platInput_JoystickCaps(j, &caps) || !platInput_JoystickRead(j, &pos))
            continue;
        stdInputJoystick& joy = stdInput_aJoysticks[j];
        joy.bPresent = 1;
        joy.numButtons = caps.buttonCount < 20 ? caps.buttonCount : 20;
        for (int a = 0; a < PLAT_JOY_AXES; a++)
            if (a < 2 || caps.hasAxis[a])
                stdInput_InitAxis(j * PLAT_JOY_AXES + a, caps.axisMin[a], caps.axisMax[a], 0.1f);
        joy.bHat = caps.hasPov != 0;
    }
    if (devices) {
        // Fixed ranges; SetMouseSensitivity rescales X and Y later.
        stdInput_InitAxis(STDINPUT_AXIS_MOUSE_X, -250, 250, 0.0f);
        stdInput_InitAxis(STDINPUT_AXIS_MOUSE_Y, -200, 200, 0.0f);
        stdInput_InitAxis(STDINPUT_AXIS_MOUSE_WHEEL, -20, 20, 0.0f);
    }
    // Only the enabled flags are cleared. The present flags set by InitAxis stay, so EnableAxis
    // still works.
    stdInput_DisableAllAxes();
    stdInput_bStarted = 1;
    return 1;
}

void stdInput_Shutdown()
{
    stdInput_bStarted = 0;
    // A cursor hidden for the mouse is shown again before the devices go.
    if (gMouseAcquired)
        stdInput_ShowCursor(1);
    gMouseAcquired = 0;
    platInput_Destroy();
}

int stdInput_Open()
{
    stdInput_bOpened = 1;
    stdInput_bActive = 1;
    AcquireDevices();
    return 1;
}

int stdInput_Close()
{
    if (!stdInput_bOpened)
        return 0;
    ReleaseDevices();
    stdInput_bActive = 0;
    stdInput_bOpened = 0;
    return 1;
}

void stdInput_SetActive(int active)
{
    if (!stdInput_bOpened)
        return;
    // Ignored before Open. Acquiring again does not hide the cursor twice.
    if (active)
        AcquireDevices();
    else
        ReleaseDevices();
    stdInput_bActive = active;
}

// Keys still down are released as if they were up for the whole frame. Mouse buttons are read
// again from the current state after their events are flushed.
void stdInput_Flush()
{
    stdInput_curTime = Now();
    platInput_KeyboardFlush();
    for (int k = 0; k < 256; k++)
        if (stdInput_aKeyDown[k]) {
            stdInput_aKeyDown[k] = 0;
            if (stdInput_aKeyHeld[k] == 0)
                stdInput_aKeyHeld[k] = (int32_t)stdInput_frameTime;
        }
    if (stdInput_bMouseEnabled) {
        platMouseState state;
        if (platInput_MouseState(&state)) {
            platInput_MouseFlush();
            for (int b = 0; b < 4; b++)
                stdInput_SetKeyState(STDINPUT_SLOT_MOUSE_BUTTON + b, (state.buttons[b] & 0x80) != 0, stdInput_curTime);
        }
    }
}

void stdInput_DisableAllAxes()
{
    stdInput_bMouseEnabled = 0;
    stdInput_bJoystickReading = 0;
    for (stdInputJoystick& joy : stdInput_aJoysticks) {
        joy.bEnabled = 0;
        joy.requestFlags = STDINPUT_JOY_INITIAL_FLAGS;
    }
    for (stdInputAxis& axis : stdInput_aAxes)
        axis.flags &= ~STDINPUT_AXIS_ENABLED;
}

int stdInput_EnableAxis(int axis)
{
    if (!IsAxis(axis) || !(stdInput_aAxes[axis].flags & STDINPUT_AXIS_PRESENT))
        return 0;
    stdInput_aAxes[axis].flags |= STDINPUT_AXIS_ENABLED;
    // Indices from the mouse X axis onward are mouse axes. Lower indices pick a joystick by axis /
    // PLAT_JOY_AXES and a requestFlags bit by axis % PLAT_JOY_AXES.
    if (axis >= STDINPUT_AXIS_MOUSE_X) {
        stdInput_bMouseEnabled = 1;
    } else {
        stdInputJoystick& joy = stdInput_aJoysticks[axis / PLAT_JOY_AXES];
        stdInput_bJoystickReading = 1;
        joy.bEnabled = 1;
        joy.requestFlags |= 1u << (axis % PLAT_JOY_AXES);
    }
    return 1;
}

void stdInput_Poll()
{
    if (!stdInput_bActive)
        return;
    stdInput_bNoInput = stdInput_bNoInput == 2 ? 0 : 1;
    // The per-frame counts are cleared before any events arrive. aKeyDown carries over, so keys
    // still down stay down.
    memset(stdInput_aKeyHeld, 0, sizeof stdInput_aKeyHeld);
    memset(stdInput_aKeyPresses, 0, sizeof stdInput_aKeyPresses);
    uint32_t now = Now();
    stdInput_curTime = now;
    // Two polls in the same millisecond still make a frame of 1 ms: the
    // fractions and reciprocals below divide by it.
    stdInput_frameTime = platClock_Elapsed(stdInput_lastPoll, now);
    if (stdInput_frameTime == 0)
        stdInput_frameTime = 1;
    stdInput_frameRecip = 1.0f / (float)stdInput_frameTime;
    stdInput_frameRecip1000 = 1000.0f / (float)stdInput_frameTime;
    // A device not read this frame leaves 0 here, and the getters ignore axes that are not
    // enabled.
    memset(stdInput_aAxisRaw, 0, sizeof stdInput_aAxisRaw);

    if (!stdInput_bKeyboardSuppressed)
        ReadKeyboard();
    if (stdInput_bJoystickReading)
        ReadJoysticks();
    stdInput_ReadMouse();
    // Stamped after the reads, so the next frame is measured from this poll.
    stdInput_lastPoll = now;
}

void stdInput_EndPoll() {}

void stdInput_ReadMouse()
{
    if (!stdInput_bMouseEnabled)
        return;
    platMouseState state;
    if (!platInput_MouseState(&state))
        return;
    stdInput_aAxisRaw[STDINPUT_AXIS_MOUSE_WHEEL] = state.wheel;
    // Example: a 16 ms frame with x 7 and a previous x of 2 gives (7 + 2) >> 1 = 4.
    if (stdInput_frameTime < kMouseFrameAverageMs) {
        // Arithmetic shift: the average rounds toward minus infinity.
        stdInput_aAxisRaw[STDINPUT_AXIS_MOUSE_X] = (state.x + stdInput_prevMouseX) >> 1;
        stdInput_aAxisRaw[STDINPUT_AXIS_MOUSE_Y] = (state.y + stdInput_prevMouseY) >> 1;
    } else {
        stdInput_aAxisRaw[STDINPUT_AXIS_MOUSE_X] = state.x;
        stdInput_aAxisRaw[STDINPUT_AXIS_MOUSE_Y] = state.y;
    }
    stdInput_prevMouseX = state.x;
    stdInput_prevMouseY = state.y;
    // Buttons use the same snapshot for their overflow fallback.
    ReadMouseButtons(state);
}

// Returns scale * (raw - centre). Example: centre 32768 and raw 65535 give 32767 / 32767 = 1.0,
// while raw 34000 gives 1232, which is under a dead zone of 3276 and returns 0.
float stdInput_GetAxis(int axis)
{
    if (!stdInput_bActive || !IsAxis(axis))
        return 0.0f;
    const stdInputAxis& a = stdInput_aAxes[axis];
    if (!(a.flags & STDINPUT_AXIS_ENABLED) || stdInput_aAxisRaw[axis] == a.centre)
        return 0.0f;
    int32_t d = stdInput_aAxisRaw[axis] - a.centre;
    if (!(a.flags & STDINPUT_AXIS_NO_DEADZONE) && a.deadZone != 0 && std::abs(d) < a.deadZone)
        return 0.0f;
    float result = a.scale * (float)d;
    // Tiny products count as 0, so noise does not clear bNoInput.
    if (std::fabs(result) <= 0.00001f)
        return 0.0f;
    MarkTouched(true);
    return result;
}

// The offset from the centre with no dead zone and no scaling.
int stdInput_GetAxisRaw(int axis)
{
    if (!stdInput_bActive || !IsAxis(axis))
        return 0;
    const stdInputAxis& a = stdInput_aAxes[axis];
    if (!(a.flags & STDINPUT_AXIS_ENABLED) || stdInput_aAxisRaw[axis] == a.centre)
        return 0;
    int result = stdInput_aAxisRaw[axis] - a.centre;
    MarkTouched(result != 0);
    return result;
}

// True past half deflection in either direction.
int stdInput_IsAxisPastHalf(int axis) { return std::fabs(stdInput_GetAxis(axis)) > 0.5f ? 1 : 0; }

// The share of this frame the key was down. Example: 5 ms held in a 20 ms frame gives 0.25. Held
// time is capped at the frame, and a key down with no change gives 1.0.
float stdInput_GetKeyHeldFraction(int slot)
{
    if (!stdInput_bActive || stdInput_bKeyboardSuppressed || !IsSlot(slot))
        return 0.0f;
    int32_t held = stdInput_aKeyHeld[slot];
    if (held == 0) {
        if (!stdInput_aKeyDown[slot])
            return 0.0f;
        held = (int32_t)stdInput_frameTime;
    }
    int32_t frame = (int32_t)stdInput_frameTime;
    float result = (float)(held < frame ? held : frame) / (float)frame;
    if (result < 0.0f)
        result = 0.0f; // a stamp from before the last poll
    MarkTouched(result != 0.0f);
    return result;
}

// pressCount is added to, so the caller must zero it first. It is set to 0 while input is inactive
// or suppressed, and left untouched for a bad slot.
int stdInput_GetKeyDown(int slot, int* pressCount)
{
    if (!stdInput_bActive || stdInput_bKeyboardSuppressed) {
        if (pressCount)
            *pressCount = 0;
        return 0;
    }
    if (!IsSlot(slot))
        return 0;
    if (pressCount)
        *pressCount += stdInput_aKeyPresses[slot];
    MarkTouched(stdInput_aKeyDown[slot] != 0);
    return stdInput_aKeyDown[slot];
}

// Example at curTime 1000: a press at 985 gives held 15. A release at 990 of a key down all of a
// 20 ms frame gives 20 - 10 = 10. A press at 985 with a release at 995 gives 15 - 5 = 10.
void stdInput_SetKeyState(int slot, int down, uint32_t eventTime)
{
    if (!IsSlot(slot))
        return;
    if (down && !stdInput_aKeyDown[slot]) {
        stdInput_aKeyDown[slot] = 1;
        stdInput_aKeyHeld[slot] = (int32_t)(stdInput_curTime - eventTime);
        stdInput_aKeyPresses[slot]++;
    } else if (!down && stdInput_aKeyDown[slot]) {
        stdInput_aKeyDown[slot] = 0;
        if (stdInput_aKeyHeld[slot] == 0)
            stdInput_aKeyHeld[slot] = (int32_t)stdInput_frameTime;
        stdInput_aKeyHeld[slot] += (int32_t)(eventTime - stdInput_curTime);
    }
}

void stdInput_InitAxis(int axis, int32_t minimum, int32_t maximum, float deadZoneFraction)
{
    if (!IsAxis(axis))
        return;
    stdInputAxis& a = stdInput_aAxes[axis];
    a.flags |= STDINPUT_AXIS_PRESENT;
    a.minimum = minimum;
    a.maximum = maximum;
    // Computed in 64 bits so full 32-bit ranges cannot overflow. Example: -250 to 250 gives -250 +
    // 501 / 2 = 0, a half of 250 and a scale of 0.004.
    a.centre = (int32_t)(((int64_t)minimum + ((int64_t)maximum - minimum + 1) / 2));
    int64_t half = (int64_t)maximum - a.centre;
    // A range without extent would divide by zero: it reads 0 instead.
    a.scale = half > 0 ? (float)(1.0 / (double)half) : 0.0f;
    // The dead zone is truncated. Example: a half of 32767 at 0.1 gives 3276.
    a.deadZone = deadZoneFraction == 0.0f ? 0 : (int32_t)std::trunc((double)half * deadZoneFraction);
}

// Only mouse axes already present are changed. Ranges are truncated, and the dead zone is turned
// off. Example: xFactor 2 gives a range of -500 to 500 and a scale of 0.002.
void stdInput_SetMouseSensitivity(float xFactor, float yFactor)
{
    stdInput_mouseSensX = xFactor;
    stdInput_mouseSensY = yFactor;
    const struct {
        int axis;
        float range;
    } mouseAxes[] = {{STDINPUT_AXIS_MOUSE_X, 250.0f * xFactor}, {STDINPUT_AXIS_MOUSE_Y, 200.0f * yFactor}};
    for (const auto& m : mouseAxes) {
        stdInputAxis& a = stdInput_aAxes[m.axis];
        if (!(a.flags & STDINPUT_AXIS_PRESENT))
            continue;
        int32_t r = (int32_t)std::trunc(m.range);
        a.minimum = -r;
        a.maximum = r;
        a.centre = 0;
        a.scale = r > 0 ? 1.0f / (float)r : 0.0f;
        a.deadZone = 0;
        a.flags |= STDINPUT_AXIS_NO_DEADZONE;
    }
}

// Returns the new state. The cursor is hidden or shown only when the acquired flag actually
// changes.
int stdInput_ToggleMouse()
{
    stdInput_bMouseEnabled = !stdInput_bMouseEnabled;
    if (stdInput_bMouseEnabled && !gMouseAcquired) {
        platInput_MouseAcquire(true);
        stdInput_ShowCursor(0);
        gMouseAcquired = 1;
    } else if (!stdInput_bMouseEnabled && gMouseAcquired) {
        platInput_MouseAcquire(false);
        stdInput_ShowCursor(1);
        gMouseAcquired = 0;
    }
    return stdInput_bMouseEnabled;
}

int stdInput_ShowCursor(int show) { return platWindow_ShowCursor(show != 0); }

int stdInput_FilterSysCommand(platHwnd, uint32_t message, uintptr_t wParam, intptr_t, platLResult* result)
{
    if (message != kWmSysCommand)
        return 0;
    // The low four bits of a system command are masked off before comparing, as the Win32
    // documentation says they are used internally by the system.
    uint32_t command = (uint32_t)wParam & 0xFFF0;
    if (command != kScKeyMenu && command != kScScreenSave)
        return 0;
    // Returning 1 with a result of 0 lets the window procedure swallow the system-menu key and
    // screen-saver start.
    if (result)
        *result = 0;
    return 1;
}
