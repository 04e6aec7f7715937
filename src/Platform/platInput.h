// Input devices of the platform stand-in, shaped like the buffered keyboard
// and mouse devices and the joystick position reads the input module makes.
// SDL2 events feed the same device model that tests script directly.
#pragma once
#include <cstdint>

enum platInputBackend {
    PLAT_INPUT_AUTO = 0, // headless when platSystem_IsHeadless(), else SDL
    PLAT_INPUT_SDL,
    PLAT_INPUT_FAKE, // scripted only (the headless twin)
};

// Each device buffers at most this many events; more are lost and the next
// read reports the overflow.
enum { PLAT_INPUT_BUFFER_SIZE = 32 };

struct platInputEvent {
    uint32_t code; // keyboard: scan code 0-255; mouse: button 0-3
    uint32_t data; // 0x80 pressed, 0 released
    uint32_t time; // milliseconds of the platform clock
};

struct platMouseState {
    int32_t x, y, wheel; // movement since the last state read (wheel: 120 a notch)
    uint8_t buttons[4];  // 0x80 while down
};

// Joystick axes in position order: X, Y, Z, R, U, V.
enum { PLAT_JOY_AXES = 6, PLAT_JOY_MAX = 2, PLAT_JOY_POV_CENTERED = 65535 };

struct platJoyCaps {
    int32_t axisMin[PLAT_JOY_AXES];
    int32_t axisMax[PLAT_JOY_AXES];
    uint8_t hasAxis[PLAT_JOY_AXES]; // X and Y always
    int hasPov;
    int buttonCount; // at most 32
};

struct platJoyPos {
    int32_t axis[PLAT_JOY_AXES];
    uint32_t buttons; // bit i = button i+1
    uint32_t pov;     // hundredths of a degree clockwise from forward; 65535 centred
};

// ---------------------------------------------------------------------------
// Start and end. Create picks the backend; the SDL backend receives the
// window layer's SDL events and, when no SDL window pumps them, reads input
// events from the SDL queue itself at every device read.
bool platInput_Create(platInputBackend backend);
void platInput_Destroy();
bool platInput_IsCreated();

// Keyboard.
bool platInput_KeyboardAcquire(bool acquire);
// Up to max buffered events, oldest first; *overflow tells whether events
// were lost since the last read. Returns the count, -1 when not acquired.
int platInput_KeyboardRead(platInputEvent* out, int max, bool* overflow);
// The keys down now (0x80 each).
bool platInput_KeyboardState(uint8_t state[256]);
void platInput_KeyboardFlush();

// Mouse.
bool platInput_MouseAcquire(bool acquire);
bool platInput_MouseState(platMouseState* out);
int platInput_MouseRead(platInputEvent* out, int max, bool* overflow);
void platInput_MouseFlush();

// Joysticks.
int platInput_JoystickCount();
bool platInput_JoystickCaps(int index, platJoyCaps* out);
bool platInput_JoystickRead(int index, platJoyPos* out);

// Turns an SDL event timestamp into platform clock milliseconds.
uint32_t platInput_StampFromSdl(uint32_t sdlTimestamp, uint32_t sdlNow, uint32_t platNow);
// Replaces SDL's own millisecond clock, the one its event stamps are in
// (null restores it), so that tests choose the stamps' age.
void platInput_SetSdlClock(uint32_t (*fn)());

// ---------------------------------------------------------------------------
// Scripting (tests, and the path the SDL backend feeds).
void platInput_FakeKey(int scanCode, bool down, uint32_t time);
void platInput_FakeMouseMove(int32_t dx, int32_t dy, int32_t wheel);
void platInput_FakeMouseButton(int button, bool down, uint32_t time);
// Plugs in a scripted joystick (index 0 or 1) with these capabilities.
void platInput_FakeJoystick(int index, const platJoyCaps* caps);
void platInput_FakeJoystickRemove(int index);
void platInput_FakeJoystickPos(int index, const platJoyPos* pos);
// Makes the next reads of a joystick fail.
void platInput_FakeJoystickFail(int index, bool fail);
