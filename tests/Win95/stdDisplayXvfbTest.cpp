// End to end on a real X display (run under Xvfb): an 8-bit page and a 5-6-5
// page set, filled and flipped through the display reach the SDL window, and
// the window's pixels read back hold the expected RGB values, the same as
// the frame the headless twin keeps. Skipped when no display is set.
#include "General/stdCore.h"
#include "Platform/platDisplay.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Every message goes to the default window procedure; the test only needs a registered class to
// create a window from.
platLResult Proc(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return platWindow_DefWindowProc(hwnd, message, wParam, lParam);
}

class stdDisplayXvfbTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 480;
    platHwnd window = 0;

    void SetUp() override
    {
        // Without DISPLAY there is no X server to draw on, so the whole fixture is skipped before
        // any start-up runs.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
        // The hook table is static so the address given to stdCore_Startup stays valid after SetUp
        // returns and across tests.
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        // Headless mode is switched off so a real SDL window is created; TearDown switches it back
        // on for the tests that follow.
        platSystem_SetHeadless(false);
        platWindow_RegisterClass("xvfbDisplay", 0, Proc);
        window = platWindow_CreateWindow(0, "xvfbDisplay", "display test", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                         kHeight, 0);
        // A window handle can come back even when no SDL window exists behind it, so the SDL
        // window itself is checked.
        if (!platWindow_GetSdlWindow())
            GTEST_SKIP() << "the display cannot open an SDL window";
        platMsg msg;
        // Every queued message is pumped until none remain, so the window's creation events are
        // handled before the display opens.
        while (platWindow_PeekMessage(&msg, true)) {
        }
        stdWinUtil_SetWindow(window);
        platDisplay_SetDriverList(nullptr, 0);
        ASSERT_EQ(stdDisplay_Startup(), 1);
        ASSERT_EQ(stdDisplay_Open(1), 1);
    }
    void TearDown() override
    {
        // Shutdown runs in reverse of start-up: display buffers first, then the display layer,
        // then the window.
        stdDisplay_ReleaseAll();
        platDisplay_Shutdown();
        platWindow_Shutdown();
        platSystem_SetHeadless(true);
    }

    // Returns the index of the first listed 640x480 mode with the given depth, or -1 if there is
    // none; callers pass the result straight to stdDisplay_SetMode.
    static int FindMode(int bpp)
    {
        for (int i = 0; i < stdDisplay_numVideoModes; ++i) {
            const stdVBufferFormat& f = stdDisplay_aVideoModes[i].format;
            if (f.width == kWidth && f.height == kHeight && f.colorFormat.bpp == bpp)
                return i;
        }
        return -1;
    }

    // Reads the window back and compares it with the headless frame and with
    // the expected colour at a few places.
    void CheckWindow(const std::vector<std::pair<int, uint32_t>>& expected)
    {
        std::vector<uint32_t> pixels((size_t)kWidth * kHeight);
        ASSERT_TRUE(platDisplay_ReadWindowPixels(pixels.data(), kWidth, kHeight));
        int w, h;
        const uint32_t* frame = platDisplay_GetLastFrame(&w, &h);
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        for (const auto& [offset, argb] : expected) {
            // Only the low 24 RGB bits of the read-back window pixel are compared, because its
            // alpha byte is not checked; the kept frame must match exactly, including the 0xFF
            // alpha.
            EXPECT_EQ(pixels[offset] & 0xFFFFFF, argb & 0xFFFFFF) << "window pixel " << offset;
            EXPECT_EQ(frame[offset], argb) << "kept frame pixel " << offset;
        }
        int differ = 0;
        // Beyond the sampled points, every pixel's RGB is compared, so any stray difference
        // anywhere in the frame shows up as a nonzero count.
        for (int i = 0; i < kWidth * kHeight; ++i)
            differ += (pixels[i] & 0xFFFFFF) != (frame[i] & 0xFFFFFF);
        EXPECT_EQ(differ, 0) << "the window shows the kept frame";
    }
};

TEST_F(stdDisplayXvfbTest, EightBitPageThroughThePalette)
{
    // The palette has 256 RGB triples, and index n starts at byte 3*n; the zero fill leaves every
    // unset index black.
    uint8_t palette[768] = {};
    palette[3 * 1 + 0] = 255; // 1: red
    palette[3 * 2 + 1] = 255; // 2: green
    palette[3 * 3 + 0] = 10;  // 3: (10, 20, 30)
    palette[3 * 3 + 1] = 20;
    palette[3 * 3 + 2] = 30;
    ASSERT_EQ(stdDisplay_SetMode(FindMode(8), palette, 1), 1);
    // The rectangles are x, y, width, height: left covers columns 0-319, right covers 320-639, and
    // dot covers x 100-103 and y 200-203.
    const stdRect left = {0, 0, 320, 480}, right = {320, 0, 320, 480}, dot = {100, 200, 4, 4};
    ASSERT_EQ(stdDisplay_VBufferFill(&stdDisplay_backBuffer, 1, &left), 1);
    ASSERT_EQ(stdDisplay_VBufferFill(&stdDisplay_backBuffer, 2, &right), 1);
    ASSERT_EQ(stdDisplay_VBufferFill(&stdDisplay_backBuffer, 3, &dot), 1);
    ASSERT_EQ(stdDisplay_Flip(), 1);
    // Offset 639 is the top-right pixel (green); 201*640+101 is (101,201) inside the dot, giving
    // 0x0A141E from (10,20,30); 479*640+319 is the bottom-right pixel of the left half (red).
    CheckWindow({{0, 0xFFFF0000}, {639, 0xFF00FF00}, {201 * 640 + 101, 0xFF0A141E}, {479 * 640 + 319, 0xFFFF0000}});
}

TEST_F(stdDisplayXvfbTest, RGB565Page)
{
    ASSERT_EQ(stdDisplay_SetMode(FindMode(16), nullptr, 1), 1);
    const stdRect top = {0, 0, 640, 240}, bottom = {0, 240, 640, 240};
    // In 5-6-5, 0x001F sets only the five blue bits, so full blue expands to 0x0000FF; 0xFFE0 sets
    // all red and green bits, giving 0xFFFF00.
    ASSERT_EQ(stdDisplay_VBufferFill(&stdDisplay_backBuffer, 0x001F, &top), 1);    // blue
    ASSERT_EQ(stdDisplay_VBufferFill(&stdDisplay_backBuffer, 0xFFE0, &bottom), 1); // yellow
    ASSERT_EQ(stdDisplay_Flip(), 1);
    // 239*640+639 is the last pixel of the top half, and 240*640 is the first pixel of the bottom
    // half, so both sides of the border are checked.
    CheckWindow({{0, 0xFF0000FF}, {239 * 640 + 639, 0xFF0000FF}, {240 * 640, 0xFFFFFF00}});
}

} // namespace
