// Key events pushed into SDL's event queue reach the input module with
// DirectInput scan codes and their time stamps.
#include "Win95/stdInput.h"

#include "General/stdCore.h"
#include "Platform/platClock.h"
#include "Platform/platInput.h"
#include "Platform/platWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Fake poll clock; the test moves it by hand so each frame's length in milliseconds is known
// exactly.
uint32_t gNow;
uint32_t FakeTicks() { return gNow; }
// SDL's clock, which stamps the events, stands still too.
uint32_t gSdlNow;
uint32_t FakeSdlTicks() { return gSdlNow; }

// Builds a key event whose type and state both follow down and pushes it straight onto SDL's
// queue. A failing ASSERT here leaves only this helper, not the test.
void AddKey(SDL_Scancode code, bool down, uint32_t timestamp)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = timestamp;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0), 1);
}

TEST(stdInputSdl, PushedKeyEventsArriveWithScanCodesAndStamps)
{
    // The dummy driver lets the video subsystem and its event queue start without a display. If
    // even that fails, the test is skipped rather than failed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    static stdPlatformHooks hs;
    stdCore_InitDefaultHooks(&hs);
    hs.getTicks = platClock_GetTicks;
    stdCore_Startup(&hs);
    // Both clocks are replaced before the device is created, so every stamp conversion sees the
    // fixed values 100000 and 7000.
    platClock_SetSource(FakeTicks);
    platInput_SetSdlClock(FakeSdlTicks);
    gNow = 100000;
    gSdlNow = 7000;
    ASSERT_TRUE(platInput_Create(PLAT_INPUT_SDL));
    stdInput_Startup();
    stdInput_Open();
    // This first poll opens the frame; the events pushed below are read by the next poll, at
    // 101000.
    stdInput_Poll();

    // Worked stamps: 6900 is 100 ms before SDL's 7000, so it becomes 101000 - 100. Up is held
    // 6900..6920, 20 ms. A is held 6930..6933, 3 ms. Right control, down at 6905, is still down at
    // the poll, 95 ms later.
    uint32_t t = gSdlNow - 100; // stamps a little in the past
    AddKey(SDL_SCANCODE_UP, true, t);
    AddKey(SDL_SCANCODE_RCTRL, true, t + 5);
    AddKey(SDL_SCANCODE_UP, false, t + 20);
    AddKey(SDL_SCANCODE_A, true, t + 30);
    AddKey(SDL_SCANCODE_A, false, t + 33);
    gNow += 1000;
    stdInput_Poll();

    int count = 0;
    // Up was pressed and released inside the frame, so it reads up at the poll but counts one
    // press.
    EXPECT_EQ(stdInput_GetKeyDown(200, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(stdInput_aKeyHeld[200], 20);
    EXPECT_EQ(stdInput_aKeyHeld[30], 3);
    EXPECT_EQ(stdInput_GetKeyDown(157, nullptr), 1);
    // Held from its stamp to the poll: the stamp is in the poll's clock.
    EXPECT_EQ(stdInput_aKeyHeld[157], 95);

    stdInput_Close();
    stdInput_Shutdown();
    platClock_SetSource(nullptr);
    platInput_SetSdlClock(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Extended keys land 128 above a base code, e.g. right control's 157 is left control's 29 plus
// 128.
TEST(platInput, ScanCodesOfExtendedKeys)
{
    const struct {
        SDL_Scancode sdl;
        int scan;
    } cases[] = {
        {SDL_SCANCODE_UP, 200},     {SDL_SCANCODE_LEFT, 203},     {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_DOWN, 208},   {SDL_SCANCODE_RCTRL, 157},    {SDL_SCANCODE_RALT, 184},
        {SDL_SCANCODE_HOME, 199},   {SDL_SCANCODE_PAGEUP, 201},   {SDL_SCANCODE_PAGEDOWN, 209},
        {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_A, 30},         {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_SPACE, 57},   {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_F12, 88},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platWindow_ScanFromSdlScancode(c.sdl), c.scan) << SDL_GetScancodeName(c.sdl);
    }
}

TEST(platInput, StampsFromSdlTime)
{
    // Arguments are the SDL stamp, SDL's now and the poll's now. The event's age is moved into the
    // poll's clock: 5000 - (1000 - 900) = 4900. A stamp after SDL's now clamps to age 0, and an
    // age of 100000 clamps to 1000 ms.
    EXPECT_EQ(platInput_StampFromSdl(900, 1000, 5000), 4900u);
    EXPECT_EQ(platInput_StampFromSdl(1010, 1000, 5000), 5000u); // never in the future
    EXPECT_EQ(platInput_StampFromSdl(0, 100000, 5000), 4000u);  // at most a second old
}

TEST(platInput, BuffersHoldThirtyTwoEvents)
{
    ASSERT_TRUE(platInput_Create(PLAT_INPUT_FAKE));
    platInput_KeyboardAcquire(true);
    // 33 events alternate down and up at times 0..32. The read keeps the first 32 (times 0..31)
    // and flags overflow. Event 32 (even, a press) is lost but still shows in the state. A second
    // read finds none and clears the flag; after unacquiring, a read fails with -1.
    for (int i = 0; i < 33; i++)
        platInput_FakeKey(30, (i & 1) == 0, (uint32_t)i);
    platInputEvent events[PLAT_INPUT_BUFFER_SIZE];
    bool overflow = false;
    EXPECT_EQ(platInput_KeyboardRead(events, PLAT_INPUT_BUFFER_SIZE, &overflow), 32);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(events[31].time, 31u);
    EXPECT_EQ(platInput_KeyboardRead(events, PLAT_INPUT_BUFFER_SIZE, &overflow), 0);
    EXPECT_FALSE(overflow);
    uint8_t state[256];
    ASSERT_TRUE(platInput_KeyboardState(state));
    EXPECT_EQ(state[30], 0x80); // the lost last event still counts in the state
    platInput_KeyboardAcquire(false);
    EXPECT_EQ(platInput_KeyboardRead(events, 1, &overflow), -1);
    platInput_Destroy();
}

} // namespace
