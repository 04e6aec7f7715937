/*
 * Drives the input module's keyboard, mouse and joystick polling from the fake platform device,
 * under a hand-moved millisecond clock. SetUp routes the core's tick hook through the platform
 * clock, points that clock at gNow and creates the fake device. Each test injects stamped events
 * and then calls PollAt, which sets the clock and polls, so a frame's length is the gap between
 * two PollAt times. Results are read through the module's key and axis queries and its exported
 * arrays. TearDown closes and shuts the module down and unhooks the clock, so the next test starts
 * from nothing.
 */
#include "Win95/stdInput.h"

#include "General/stdCore.h"
#include "Platform/platClock.h"
#include "Platform/platInput.h"
#include "Platform/platSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

uint32_t gNow;
uint32_t FakeTicks() { return gNow; }

// Key slots are indexed by scan code; 30 is where SDL's A key lands in the SDL test's table.
enum { kKeyA = 30, kKeyB = 48 };

// A headless input device with a fake clock; optional scripted joysticks
// are plugged in before start-up so that it finds them.
class stdInputTest : public ::testing::Test {
protected:
    // Static, so the hook table handed to stdCore_Startup outlives each fixture object.
    static stdPlatformHooks hs;

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hs);
        hs.getTicks = platClock_GetTicks;
        stdCore_Startup(&hs);
        platClock_SetSource(FakeTicks);
        platSystem_SetHeadless(true);
        gNow = 1000;
        ASSERT_TRUE(platInput_Create(PLAT_INPUT_FAKE));
    }
    void TearDown() override
    {
        stdInput_Close();
        stdInput_Shutdown();
        platClock_SetSource(nullptr);
    }
    // Clears the module's last poll time, then polls at 1000, so the next PollAt measures its
    // frame from 1000.
    void StartAndOpen()
    {
        stdInput_Startup();
        stdInput_Open();
        stdInput_lastPoll = 0;
        PollAt(1000);
    }
    void PollAt(uint32_t t)
    {
        gNow = t;
        stdInput_Poll();
    }
    // Every axis gets the same range, but only axes 0..3 are marked present. Axis 4 therefore
    // cannot be enabled in the dead-zone test.
    static platJoyCaps Caps(int32_t lo, int32_t hi)
    {
        platJoyCaps caps{};
        for (int a = 0; a < PLAT_JOY_AXES; a++) {
            caps.axisMin[a] = lo;
            caps.axisMax[a] = hi;
            caps.hasAxis[a] = a < 4;
        }
        caps.hasPov = 1;
        caps.buttonCount = 24;
        return caps;
    }
    // Axis 1 stays at 32768, the centre of a 0..65535 range, so only axis 0 moves the stick.
    static void JoyPos(int index, int32_t x, uint32_t buttons, uint32_t pov)
    {
        platJoyPos pos{};
        pos.axis[0] = x;
        pos.axis[1] = 32768;
        pos.buttons = buttons;
        pos.pov = pov;
        platInput_FakeJoystickPos(index, &pos);
    }
};
stdPlatformHooks stdInputTest::hs;

// The frame runs 1000..1050. The key is held 1010..1030, 20 ms, giving a fraction of 20 / 50 =
// 0.4. It is up at the poll but counts one press.
TEST_F(stdInputTest, PressAndReleaseInsideOneFrame)
{
    StartAndOpen();
    platInput_FakeKey(kKeyA, true, 1010);
    platInput_FakeKey(kKeyA, false, 1030);
    PollAt(1050);
    int count = 0;
    EXPECT_EQ(stdInput_GetKeyDown(kKeyA, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(stdInput_aKeyHeld[kKeyA], 20);
    EXPECT_FLOAT_EQ(stdInput_GetKeyHeldFraction(kKeyA), 0.4f);
}

TEST_F(stdInputTest, KeyHeldAcrossFramesAndReleasedLate)
{
    StartAndOpen();
    platInput_FakeKey(kKeyA, true, 1010);
    PollAt(1050);
    // Down from 1010 to the end of a 1000..1050 frame: 40 / 50 = 0.8.
    EXPECT_FLOAT_EQ(stdInput_GetKeyHeldFraction(kKeyA), 0.8f);
    PollAt(1100);
    int count = 0;
    // Still down at 1100 with no new press event in this frame, so the count is 0.
    EXPECT_EQ(stdInput_GetKeyDown(kKeyA, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(stdInput_aKeyHeld[kKeyA], 0); // down all frame
    EXPECT_FLOAT_EQ(stdInput_GetKeyHeldFraction(kKeyA), 1.0f);
    // Down at the frame's start, released 10 ms into a 50 ms frame.
    platInput_FakeKey(kKeyA, false, 1110);
    PollAt(1150);
    EXPECT_EQ(stdInput_aKeyHeld[kKeyA], 10);
    // Down from the frame start 1100 until 1110: 10 / 50.
    EXPECT_FLOAT_EQ(stdInput_GetKeyHeldFraction(kKeyA), 0.2f);
    PollAt(1200);
    // Released in an earlier frame and no events since, so the fraction falls to 0.
    EXPECT_EQ(stdInput_GetKeyHeldFraction(kKeyA), 0.0f);
}

// 40 events for A plus two more overflow the 32-event buffer, so the module falls back to the
// keyboard state. A is down (its last event, at 1041, is a press) with one press counted. B is up,
// and its held time is the whole frame 1002..1050, 48 ms.
TEST_F(stdInputTest, BufferOverflowFallsBackToTheKeyboardState)
{
    StartAndOpen();
    platInput_FakeKey(kKeyB, true, 1001); // down before the flood, up in it
    PollAt(1002);
    for (int i = 0; i < 20; i++) {
        platInput_FakeKey(kKeyA, true, 1010 + i);
        platInput_FakeKey(kKeyA, false, 1010 + i);
    }
    platInput_FakeKey(kKeyB, false, 1040);
    platInput_FakeKey(kKeyA, true, 1041);
    PollAt(1050);
    int count = 0;
    EXPECT_EQ(stdInput_GetKeyDown(kKeyA, &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(stdInput_aKeyHeld[kKeyA], 0);
    EXPECT_EQ(stdInput_GetKeyDown(kKeyB, nullptr), 0);
    EXPECT_EQ(stdInput_aKeyHeld[kKeyB], 48); // the whole frame
}

// The X scale is 1/250 (see the axis-range test). A 40 ms frame gives 125 / 250 = 0.5. A frame
// under 25 ms is averaged with the previous frame's motion: (125 + 0) >> 1 = 62, and 62 / 250 =
// 0.248.
TEST_F(stdInputTest, MouseAveragesFramesShorterThan25ms)
{
    stdInput_Startup();
    ASSERT_EQ(stdInput_EnableAxis(STDINPUT_AXIS_MOUSE_X), 1);
    stdInput_Open();
    PollAt(1000);
    platInput_FakeMouseMove(125, 0, 0);
    PollAt(1040);
    EXPECT_FLOAT_EQ(stdInput_GetAxis(STDINPUT_AXIS_MOUSE_X), 0.5f);
    PollAt(1080);
    // No motion in the 1040..1080 frame, so the axis reads 0.
    EXPECT_EQ(stdInput_GetAxis(STDINPUT_AXIS_MOUSE_X), 0.0f);
    platInput_FakeMouseMove(125, 0, 0);
    PollAt(1100);
    EXPECT_EQ(stdInput_aAxisRaw[STDINPUT_AXIS_MOUSE_X], 62);
    EXPECT_FLOAT_EQ(stdInput_GetAxis(STDINPUT_AXIS_MOUSE_X), 0.248f);
    platInput_FakeMouseMove(-126, 0, 0);
    PollAt(1110);
    EXPECT_EQ(stdInput_aAxisRaw[STDINPUT_AXIS_MOUSE_X], -1); // (125 - 126) >> 1 rounds down
    platInput_FakeMouseMove(0, 0, 240);
    PollAt(1150);
    // 1110..1150 is 40 ms, so the wheel delta is taken unaveraged.
    EXPECT_EQ(stdInput_aAxisRaw[STDINPUT_AXIS_MOUSE_WHEEL], 240);
}

// Mouse buttons map to key slots from STDINPUT_SLOT_MOUSE_BUTTON up and are timed by their event
// stamps: 1020..1035 gives 15 ms.
TEST_F(stdInputTest, MouseButtonsComeFromTheirEvents)
{
    stdInput_Startup();
    stdInput_EnableAxis(STDINPUT_AXIS_MOUSE_Y);
    stdInput_Open();
    PollAt(1000);
    platInput_FakeMouseButton(1, true, 1020);
    platInput_FakeMouseButton(1, false, 1035);
    PollAt(1050);
    int count = 0;
    EXPECT_EQ(stdInput_GetKeyDown(STDINPUT_SLOT_MOUSE_BUTTON + 1, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(stdInput_aKeyHeld[STDINPUT_SLOT_MOUSE_BUTTON + 1], 15);
}

// Each hat angle sets one or two of the four slots (left, forward, right, back). Diagonals such as
// 4500 set two. 35999 still reads forward alone, and 65535 sets none.
TEST_F(stdInputTest, HatAnglesSetTheirSlots)
{
    platJoyCaps caps = Caps(0, 65535);
    platInput_FakeJoystick(0, &caps);
    stdInput_Startup();
    ASSERT_EQ(stdInput_EnableAxis(0), 1);
    stdInput_Open();
    const struct {
        uint32_t pov;
        int left, forward, right, back;
    } cases[] = {
        {0, 0, 1, 0, 0},         {4500, 0, 1, 1, 0},  {9000, 0, 0, 1, 0},  {13500, 0, 0, 1, 1},
        {18000, 0, 0, 0, 1},     {22500, 1, 0, 0, 1}, {27000, 1, 0, 0, 0}, {31500, 1, 1, 0, 0},
        {35999, 0, 1, 0, 0},     {65535, 0, 0, 0, 0},
    };
    uint32_t t = 1000;
    for (const auto& c : cases) {
        JoyPos(0, 32768, 0, c.pov);
        // Each case is read in a fresh 20 ms frame.
        PollAt(t += 20);
        EXPECT_EQ(stdInput_aKeyDown[STDINPUT_SLOT_JOY1_HAT + 0], c.left) << c.pov;
        EXPECT_EQ(stdInput_aKeyDown[STDINPUT_SLOT_JOY1_HAT + 1], c.forward) << c.pov;
        EXPECT_EQ(stdInput_aKeyDown[STDINPUT_SLOT_JOY1_HAT + 2], c.right) << c.pov;
        EXPECT_EQ(stdInput_aKeyDown[STDINPUT_SLOT_JOY1_HAT + 3], c.back) << c.pov;
    }
}

// With a 0..65535 range, startup reports 20 of the 24 buttons, centre 32768 and dead zone 3276.
TEST_F(stdInputTest, JoystickDeadZoneButtonsAndFailedReads)
{
    platJoyCaps caps = Caps(0, 65535);
    platInput_FakeJoystick(0, &caps);
    stdInput_Startup();
    EXPECT_EQ(stdInput_aJoysticks[0].numButtons, 20);
    EXPECT_EQ(stdInput_aAxes[0].centre, 32768);
    EXPECT_EQ(stdInput_aAxes[0].deadZone, 3276);
    EXPECT_EQ(stdInput_EnableAxis(4), 0); // U is not present
    ASSERT_EQ(stdInput_EnableAxis(0), 1);
    stdInput_Open();
    // Offsets under 3276 from the centre read 0. At exactly 3276 the reading is 3276 / 32767, so
    // the dead zone is not subtracted. Full left gives -32768 / 32767, a little past -1, so the
    // value is not clamped.
    const struct {
        int32_t x;
        float want;
    } cases[] = {
        {32768, 0.0f}, {32768 + 3275, 0.0f}, {32768 - 3275, 0.0f}, {32768 + 3276, 3276.0f / 32767.0f},
        {65535, 1.0f}, {0, -32768.0f / 32767.0f},
    };
    uint32_t t = 1000;
    for (const auto& c : cases) {
        JoyPos(0, c.x, 0, 65535);
        PollAt(t += 20);
        EXPECT_FLOAT_EQ(stdInput_GetAxis(0), c.want) << c.x;
    }
    // Button bits 0 and 15 (0x8001) set slots +0 and +15.
    JoyPos(0, 65535, 0x8001, 65535);
    PollAt(t += 20);
    EXPECT_EQ(stdInput_aKeyDown[STDINPUT_SLOT_JOY1_BUTTON], 1);
    EXPECT_EQ(stdInput_aKeyDown[STDINPUT_SLOT_JOY1_BUTTON + 15], 1);
    // Mend: a failed read centres the stick instead of leaving raw 0 (full left).
    platInput_FakeJoystickFail(0, true);
    PollAt(t += 20);
    EXPECT_EQ(stdInput_aAxisRaw[0], 32768);
    EXPECT_EQ(stdInput_GetAxis(0), 0.0f);
    EXPECT_EQ(stdInput_aKeyDown[STDINPUT_SLOT_JOY1_BUTTON], 1); // slots keep their state
}

// With suppression on, queries for a keyboard slot, a mouse button slot and slot 0 all read 0. The
// count starts at 7 to show it is overwritten with 0.
TEST_F(stdInputTest, SuppressedKeyboardReadsNothing)
{
    StartAndOpen();
    platInput_FakeKey(kKeyA, true, 1010);
    PollAt(1050);
    stdInput_bKeyboardSuppressed = 1;
    for (int slot : {(int)kKeyA, (int)STDINPUT_SLOT_MOUSE_BUTTON, 0}) {
        int count = 7;
        EXPECT_EQ(stdInput_GetKeyDown(slot, &count), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(stdInput_GetKeyHeldFraction(slot), 0.0f);
    }
    stdInput_bKeyboardSuppressed = 0;
    EXPECT_EQ(stdInput_GetKeyDown(kKeyA, nullptr), 1);
}

// Mend: a poll in the same millisecond as the last one makes a 1 ms frame.
TEST_F(stdInputTest, PollInTheSameMillisecondKeepsAFrameOfOneMs)
{
    StartAndOpen();
    platInput_FakeKey(kKeyA, true, 1000);
    PollAt(1000);
    // Polling again at 1000 gives a 1 ms frame, so the reciprocal stays finite. The key, stamped
    // 1000, covers the whole frame.
    EXPECT_EQ(stdInput_frameTime, 1u);
    EXPECT_TRUE(std::isfinite(stdInput_frameRecip));
    EXPECT_FLOAT_EQ(stdInput_GetKeyHeldFraction(kKeyA), 1.0f);
    PollAt(1000);
    EXPECT_FLOAT_EQ(stdInput_GetKeyHeldFraction(kKeyA), 1.0f);
}

// Mend: slot and axis numbers from bindings outside 0..299 and 0..14 read 0.
TEST_F(stdInputTest, SlotsAndAxesOutOfRangeReadZero)
{
    // Out-of-range slots leave the count at 3, untouched, unlike suppression, which writes 0.
    // SetKeyState and InitAxis with such numbers must simply return.
    StartAndOpen();
    for (int slot : {-1, 300, 1000, -100000}) {
        int count = 3;
        EXPECT_EQ(stdInput_GetKeyDown(slot, &count), 0) << slot;
        EXPECT_EQ(count, 3) << slot;
        EXPECT_EQ(stdInput_GetKeyHeldFraction(slot), 0.0f) << slot;
        stdInput_SetKeyState(slot, 1, 1000);
    }
    for (int axis : {-1, 15, 300}) {
        EXPECT_EQ(stdInput_EnableAxis(axis), 0) << axis;
        EXPECT_EQ(stdInput_GetAxis(axis), 0.0f) << axis;
        EXPECT_EQ(stdInput_GetAxisRaw(axis), 0) << axis;
        EXPECT_EQ(stdInput_IsAxisPastHalf(axis), 0) << axis;
        stdInput_InitAxis(axis, -1, 1, 0.5f);
    }
}

// The flag survives a poll even with a key down. The first GetKeyDown that reads down clears it. A
// later poll also turns 2 into 0 while the key stays down.
TEST_F(stdInputTest, NoInputFlag)
{
    StartAndOpen();
    EXPECT_EQ(stdInput_bNoInput, 1);
    platInput_FakeKey(kKeyA, true, 1010);
    PollAt(1050);
    EXPECT_EQ(stdInput_bNoInput, 1);
    EXPECT_EQ(stdInput_GetKeyDown(kKeyA, nullptr), 1);
    EXPECT_EQ(stdInput_bNoInput, 0);
    stdInput_bNoInput = 2;
    PollAt(1100);
    EXPECT_EQ(stdInput_bNoInput, 0);
}

// Inactive keeps the module open but reads keys as up. Flush clears the held key. A second Close
// returns 0, so TearDown's Close after this test is harmless.
TEST_F(stdInputTest, InactiveInputAndFlush)
{
    StartAndOpen();
    platInput_FakeKey(kKeyA, true, 1010);
    PollAt(1050);
    stdInput_SetActive(0);
    EXPECT_EQ(stdInput_bOpened, 1);
    EXPECT_EQ(stdInput_GetKeyDown(kKeyA, nullptr), 0);
    stdInput_SetActive(1);
    stdInput_Flush();
    EXPECT_EQ(stdInput_aKeyDown[kKeyA], 0);
    EXPECT_EQ(stdInput_Close(), 1);
    EXPECT_EQ(stdInput_Close(), 0);
}

// Mouse axes are centred at 0 with no dead zone. Sensitivity 2.0 scales X's extent of 250 to a
// maximum of 500.
TEST_F(stdInputTest, AxisRangesAndMouseSensitivity)
{
    stdInput_Startup();
    const stdInputAxis& x = stdInput_aAxes[STDINPUT_AXIS_MOUSE_X];
    EXPECT_EQ(x.centre, 0);
    EXPECT_EQ(x.deadZone, 0);
    EXPECT_FLOAT_EQ(x.scale, 1.0f / 250.0f);
    stdInput_SetMouseSensitivity(2.0f, 0.5f);
    EXPECT_EQ(x.maximum, 500);
    EXPECT_EQ(stdInput_aAxes[STDINPUT_AXIS_MOUSE_Y].minimum, -100);
    // A range with no width gets scale 0, so the axis reads 0 without dividing by zero.
    stdInput_InitAxis(3, 7, 7, 0.1f); // no extent: reads 0, no division by zero
    EXPECT_EQ(stdInput_aAxes[3].scale, 0.0f);
    stdInput_InitAxis(3, -10, 9, 0.1f);
    EXPECT_EQ(stdInput_aAxes[3].centre, 0);
}

// Only message 0x0112 with the listed wParams is filtered: the call returns 1 and writes 0 to the
// result. 0xF143 is filtered like 0xF140. Any other wParam or message returns 0 and leaves the
// result at 99.
TEST(stdInput, FilterSysCommand)
{
    const struct {
        uint32_t message;
        uintptr_t wParam;
        int want;
    } cases[] = {{0x0112, 0xF100, 1}, {0x0112, 0xF140, 1}, {0x0112, 0xF143, 1}, {0x0112, 0xF060, 0}, {0x0100, 0xF100, 0}};
    for (const auto& c : cases) {
        platLResult result = 99;
        EXPECT_EQ(stdInput_FilterSysCommand(0, c.message, c.wParam, 0, &result), c.want) << c.wParam;
        EXPECT_EQ(result, c.want ? 0 : 99);
    }
}

} // namespace
