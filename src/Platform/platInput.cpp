// Input devices of the platform stand-in: one device model (key and button
// state, 32-event buffers with overflow, accumulated mouse movement, two
// joysticks) fed by SDL2 events or by test scripts.
#include "Platform/platInput.h"

#include "Platform/platClock.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

namespace {

// Optional replacement for SDL's millisecond clock, set by platInput_SetSdlClock; SdlNow falls
// back to SDL_GetTicks while it is null.
uint32_t (*gSdlClock)() = nullptr;

uint32_t SdlNow() { return gSdlClock ? gSdlClock() : SDL_GetTicks(); }

// Fixed-size FIFO of device events: Push drops anything past PLAT_INPUT_BUFFER_SIZE and only sets
// the overflow flag, which the next Read reports and clears.
struct EventQueue {
    platInputEvent events[PLAT_INPUT_BUFFER_SIZE];
    int count = 0;
    bool overflow = false;

    void Push(const platInputEvent& e)
    {
        if (count < PLAT_INPUT_BUFFER_SIZE)
            events[count++] = e;
        else
            overflow = true;
    }
    int Read(platInputEvent* out, int max, bool* lost)
    {
        // A negative max reads nothing, and a max above count reads everything. For example, with
        // count 5 and max 3, events 0-2 are returned, events 3-4 move to the front, and count
        // becomes 2.
        int n = std::clamp(max, 0, count);
        // A null out discards the n oldest events without copying them.
        if (out)
            std::copy(events, events + n, out);
        std::copy(events + n, events + count, events);
        count -= n;
        if (lost)
            *lost = overflow;
        // The overflow flag is cleared on every read, even when events remain buffered, so a loss
        // is reported exactly once.
        overflow = false;
        return n;
    }
    void Clear()
    {
        count = 0;
        overflow = false;
    }
};

// A fail joystick keeps its presence and capabilities, but JoystickRead refuses it. sdl is set
// only for opened SDL devices and stays null for scripted ones.
struct Joystick {
    bool present = false;
    bool fail = false;
    platJoyCaps caps{};
    platJoyPos pos{};
    SDL_Joystick* sdl = nullptr;
};

struct State {
    bool created = false;
    bool sdl = false;
    bool hooked = false;
    bool kbAcquired = false;
    bool mouseAcquired = false;
    // Key state by scan code, 0x80 while down. It is tracked even while the keyboard is not
    // acquired, unlike the event queue.
    uint8_t keys[256] = {};
    EventQueue kbQueue;
    // Accumulates x, y and wheel until platInput_MouseState hands them out and zeroes them. The
    // buttons array keeps its values.
    platMouseState mouse{};
    EventQueue mouseQueue;
    Joystick joys[PLAT_JOY_MAX];
};

State gIn;

// SDL buttons 1-5 (left, middle, right, X1, X2) as DirectInput mouse buttons.
int MouseButtonFromSdl(int b)
{
    switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

// Hat directions in hundredths of a degree clockwise from up, for example SDL_HAT_RIGHTUP gives
// 4500 (45 degrees). Any other hat value, including centred, reports PLAT_JOY_POV_CENTERED.
uint32_t PovFromHat(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return PLAT_JOY_POV_CENTERED;
    }
}

void HandleSdlEvent(const SDL_Event* e, uint32_t sdlNow, uint32_t platNow)
{
    switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Key repeats are dropped so that each physical press yields exactly one down event.
        if (e->key.repeat)
            break;
        int scan = platWindow_ScanFromSdlScancode(e->key.keysym.scancode);
        if (scan)
            platInput_FakeKey(scan, e->type == SDL_KEYDOWN, platInput_StampFromSdl(e->key.timestamp, sdlNow, platNow));
        break;
    }
    case SDL_MOUSEMOTION:
        platInput_FakeMouseMove(e->motion.xrel, e->motion.yrel, 0);
        break;
    case SDL_MOUSEWHEEL:
        // Each wheel notch counts as 120, and flipped direction negates it. For example, y = 2
        // gives +240, or -240 when flipped.
        platInput_FakeMouseMove(0, 0, e->wheel.y * (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -120 : 120));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = MouseButtonFromSdl(e->button.button);
        if (b >= 0)
            platInput_FakeMouseButton(b, e->type == SDL_MOUSEBUTTONDOWN,
                                      platInput_StampFromSdl(e->button.timestamp, sdlNow, platNow));
        break;
    }
    default:
        break;
    }
}

// The window layer's pump hands us every SDL event it reads.
void OnSdlEvent(const SDL_Event* e) { HandleSdlEvent(e, SdlNow(), platClock_GetTicks()); }

// Without an SDL window of the window layer nobody pumps: take the input
// events waiting in the SDL queue (pushed ones, in tests) ourselves.
void DrainSdlQueue()
{
    // Only the SDL backend drains the queue, and only while video is up and no window-layer window
    // exists. Otherwise the window layer's pump delivers events through OnSdlEvent.
    if (!gIn.sdl || !SDL_WasInit(SDL_INIT_VIDEO) || platWindow_GetSdlWindow())
        return;
    // Both clocks are sampled once so that every stamp in the drain is aged against the same
    // instant.
    uint32_t sdlNow = SdlNow(), platNow = platClock_GetTicks();
    SDL_Event batch[64];
    for (;;) {
        // Keyboard events fill the batch first, and mouse events fill the remaining slots. A
        // negative (error) result counts as zero.
        int n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP);
        int m = n < 0 ? 0 : n;
        int k = SDL_PeepEvents(batch + m, 64 - m, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
        m += k < 0 ? 0 : k;
        if (m <= 0)
            break;
        // The two ranges are read separately, so a stable sort by timestamp restores their
        // interleaved order while keeping equal stamps in queue order.
        std::stable_sort(batch, batch + m,
                         [](const SDL_Event& a, const SDL_Event& b) { return a.common.timestamp < b.common.timestamp; });
        for (int i = 0; i < m; i++)
            HandleSdlEvent(&batch[i], sdlNow, platNow);
    }
}

void OpenSdlJoysticks()
{
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return;
    // SDL device i fills slot i. Devices beyond PLAT_JOY_MAX are ignored, and a device that fails
    // to open leaves its slot empty.
    int count = std::min(SDL_NumJoysticks(), (int)PLAT_JOY_MAX);
    for (int i = 0; i < count; i++) {
        SDL_Joystick* j = SDL_JoystickOpen(i);
        if (!j)
            continue;
        Joystick& joy = gIn.joys[i];
        joy = Joystick{};
        joy.present = true;
        joy.sdl = j;
        int axes = SDL_JoystickNumAxes(j);
        for (int a = 0; a < PLAT_JOY_AXES; a++) {
            // X and Y are always reported, and further axes only if the device has them. Every
            // range is SDL's signed 16-bit axis range.
            joy.caps.hasAxis[a] = a < 2 || a < axes;
            joy.caps.axisMin[a] = -32768;
            joy.caps.axisMax[a] = 32767;
        }
        joy.caps.hasPov = SDL_JoystickNumHats(j) > 0;
        // Clamped to 32 because button states are packed into a 32-bit mask.
        joy.caps.buttonCount = std::clamp(SDL_JoystickNumButtons(j), 0, 32);
    }
}

void CloseSdlJoysticks()
{
    for (Joystick& j : gIn.joys)
        if (j.sdl)
            SDL_JoystickClose(j.sdl);
    if (SDL_WasInit(SDL_INIT_JOYSTICK))
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void ReadSdlJoystick(Joystick& joy)
{
    // Refreshes SDL's joystick state before sampling. Axes the device lacks read as 0.
    SDL_JoystickUpdate();
    int axes = SDL_JoystickNumAxes(joy.sdl);
    for (int a = 0; a < PLAT_JOY_AXES; a++)
        joy.pos.axis[a] = a < axes ? SDL_JoystickGetAxis(joy.sdl, a) : 0;
    joy.pos.buttons = 0;
    for (int b = 0; b < joy.caps.buttonCount; b++)
        if (SDL_JoystickGetButton(joy.sdl, b))
            joy.pos.buttons |= 1u << b;
    joy.pos.pov = joy.caps.hasPov ? PovFromHat(SDL_JoystickGetHat(joy.sdl, 0)) : (uint32_t)PLAT_JOY_POV_CENTERED;
}

} // namespace

void platInput_SetSdlClock(uint32_t (*fn)()) { gSdlClock = fn; }

uint32_t platInput_StampFromSdl(uint32_t sdlTimestamp, uint32_t sdlNow, uint32_t platNow)
{
    // Computes how old the stamp is on SDL's clock and moves the platform clock back by that age.
    // With sdlNow 5000, stamp 4980 and platNow 10000, the result is 9980. A future stamp clamps to
    // age 0 (giving 10000), and a stamp 2000 old clamps to 1000 (giving 9000).
    int32_t age = (int32_t)(sdlNow - sdlTimestamp);
    age = std::clamp(age, 0, 1000); // a stale or future stamp is not trusted further
    return platNow - (uint32_t)age;
}

bool platInput_Create(platInputBackend backend)
{
    // Creating again keeps the existing state and backend and still reports success.
    if (gIn.created)
        return true;
    gIn = State{};
    gIn.created = true;
    // PLAT_INPUT_FAKE, or AUTO when headless, leaves the device purely scripted: no event hook and
    // no joysticks opened.
    gIn.sdl = backend == PLAT_INPUT_SDL || (backend == PLAT_INPUT_AUTO && !platSystem_IsHeadless());
    if (gIn.sdl) {
        platWindow_AddSdlEventHook(OnSdlEvent);
        gIn.hooked = true;
        OpenSdlJoysticks();
    }
    return true;
}

void platInput_Destroy()
{
    if (!gIn.created)
        return;
    if (gIn.hooked)
        platWindow_RemoveSdlEventHook(OnSdlEvent);
    if (gIn.sdl) {
        // Relative mouse mode is turned off, since acquiring the mouse may have turned it on.
        if (gIn.mouseAcquired && SDL_WasInit(SDL_INIT_VIDEO))
            SDL_SetRelativeMouseMode(SDL_FALSE);
        CloseSdlJoysticks();
    }
    gIn = State{};
}

bool platInput_IsCreated() { return gIn.created; }

bool platInput_KeyboardAcquire(bool acquire)
{
    if (!gIn.created)
        return false;
    // Only the move from unacquired to acquired empties the queue, so events from before
    // acquisition are never read.
    if (acquire && !gIn.kbAcquired)
        gIn.kbQueue.Clear();
    gIn.kbAcquired = acquire;
    return true;
}

int platInput_KeyboardRead(platInputEvent* out, int max, bool* overflow)
{
    // The flag is cleared first so that it is defined even on the -1 path.
    if (overflow)
        *overflow = false;
    if (!gIn.created || !gIn.kbAcquired)
        return -1;
    DrainSdlQueue();
    return gIn.kbQueue.Read(out, max, overflow);
}

bool platInput_KeyboardState(uint8_t state[256])
{
    if (!gIn.created || !gIn.kbAcquired)
        return false;
    DrainSdlQueue();
    memcpy(state, gIn.keys, 256);
    return true;
}

void platInput_KeyboardFlush()
{
    DrainSdlQueue();
    gIn.kbQueue.Clear();
}

bool platInput_MouseAcquire(bool acquire)
{
    if (!gIn.created)
        return false;
    if (acquire && !gIn.mouseAcquired) {
        gIn.mouseQueue.Clear();
        gIn.mouse.x = gIn.mouse.y = gIn.mouse.wheel = 0;
    }
    gIn.mouseAcquired = acquire;
    if (gIn.sdl && SDL_WasInit(SDL_INIT_VIDEO) && platWindow_GetSdlWindow())
        SDL_SetRelativeMouseMode(acquire ? SDL_TRUE : SDL_FALSE);
    return true;
}

bool platInput_MouseState(platMouseState* out)
{
    if (!gIn.created || !gIn.mouseAcquired)
        return false;
    DrainSdlQueue();
    *out = gIn.mouse;
    // Movement is handed out once, so each call returns the change since the previous state read
    // (or since acquisition).
    gIn.mouse.x = gIn.mouse.y = gIn.mouse.wheel = 0;
    return true;
}

int platInput_MouseRead(platInputEvent* out, int max, bool* overflow)
{
    if (overflow)
        *overflow = false;
    if (!gIn.created || !gIn.mouseAcquired)
        return -1;
    DrainSdlQueue();
    return gIn.mouseQueue.Read(out, max, overflow);
}

void platInput_MouseFlush()
{
    DrainSdlQueue();
    gIn.mouseQueue.Clear();
}

// Reports the slot count, whether or not any joystick is plugged in.
int platInput_JoystickCount() { return PLAT_JOY_MAX; }

bool platInput_JoystickCaps(int index, platJoyCaps* out)
{
    if (!gIn.created || index < 0 || index >= PLAT_JOY_MAX || !gIn.joys[index].present)
        return false;
    *out = gIn.joys[index].caps;
    return true;
}

bool platInput_JoystickRead(int index, platJoyPos* out)
{
    if (!gIn.created || index < 0 || index >= PLAT_JOY_MAX)
        return false;
    Joystick& joy = gIn.joys[index];
    if (!joy.present || joy.fail)
        return false;
    if (joy.sdl)
        ReadSdlJoystick(joy);
    *out = joy.pos;
    return true;
}

void platInput_FakeKey(int scanCode, bool down, uint32_t time)
{
    if (!gIn.created || scanCode <= 0 || scanCode > 255)
        return;
    // The key state changes whether or not the keyboard is acquired, but an event is queued only
    // while it is acquired.
    gIn.keys[scanCode] = down ? 0x80 : 0;
    if (gIn.kbAcquired)
        gIn.kbQueue.Push({(uint32_t)scanCode, down ? 0x80u : 0u, time});
}

void platInput_FakeMouseMove(int32_t dx, int32_t dy, int32_t wheel)
{
    // Movement while unacquired is discarded, not accumulated.
    if (!gIn.created || !gIn.mouseAcquired)
        return;
    gIn.mouse.x += dx;
    gIn.mouse.y += dy;
    gIn.mouse.wheel += wheel;
}

void platInput_FakeMouseButton(int button, bool down, uint32_t time)
{
    if (!gIn.created || button < 0 || button > 3)
        return;
    // Button state follows the same rule as keys: it is always updated, and an event is queued
    // only while acquired.
    gIn.mouse.buttons[button] = down ? 0x80 : 0;
    if (gIn.mouseAcquired)
        gIn.mouseQueue.Push({(uint32_t)button, down ? 0x80u : 0u, time});
}

void platInput_FakeJoystick(int index, const platJoyCaps* caps)
{
    if (index < 0 || index >= PLAT_JOY_MAX)
        return;
    Joystick& joy = gIn.joys[index];
    // Resetting the slot also clears any earlier fail flag.
    joy = Joystick{};
    joy.present = true;
    joy.caps = *caps;
    for (int a = 0; a < PLAT_JOY_AXES; a++)
        joy.pos.axis[a] = caps->axisMin[a] + (caps->axisMax[a] - caps->axisMin[a] + 1) / 2;
    joy.pos.pov = PLAT_JOY_POV_CENTERED;
}

void platInput_FakeJoystickRemove(int index)
{
    // Slots holding an opened SDL joystick are left alone, so their handle is still closed by
    // CloseSdlJoysticks.
    if (index >= 0 && index < PLAT_JOY_MAX && !gIn.joys[index].sdl)
        gIn.joys[index] = Joystick{};
}

void platInput_FakeJoystickPos(int index, const platJoyPos* pos)
{
    if (index >= 0 && index < PLAT_JOY_MAX && gIn.joys[index].present)
        gIn.joys[index].pos = *pos;
}

void platInput_FakeJoystickFail(int index, bool fail)
{
    // Presence is not required. The flag survives until FakeJoystick or a removal resets the slot.
    if (index >= 0 && index < PLAT_JOY_MAX)
        gIn.joys[index].fail = fail;
}
