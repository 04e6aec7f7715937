// A small menu in the real SDL window (run under Xvfb by ./test.sh; skipped
// without a display): SDL mouse, key and text events pushed into SDL's queue
// reach the menu through the window layer's message synthesis, the window's
// pixels show the hovered face through the palette, and closing the window
// ends the menu and shuts the program down once, cleanly.
#include "stdMenuTestSupport.h"

#include "sdlTestEvents.h"

#include <SDL.h>

namespace {

using namespace menuTest;
using namespace sdlTest;

class stdMenuXvfbTest : public MenuFixture {
protected:
    bool RealWindow() const override { return true; }

    // The window's pixel as RGB, and a palette entry's.
    static uint32_t WindowPixel(int x, int y)
    {
        static std::vector<uint32_t> pixels(640 * 480);
        if (!platDisplay_ReadWindowPixels(pixels.data(), 640, 480))
            return 0xFFFFFFFF;
        return pixels[(size_t)y * 640 + x] & 0xFFFFFF;
    }
    static uint32_t PaletteRgb(int index)
    {
        const genBytes p = genMenu_Palette();
        return (uint32_t)p[3 * index] << 16 | (uint32_t)p[3 * index + 1] << 8 | p[3 * index + 2];
    }
};

TEST_F(stdMenuXvfbTest, SmallMenuRunsAndClosesWithTheWindow)
{
    int result = 0;
    Script({
        [] { PushMotion(22, 23); },
        [&] {
            EXPECT_EQ(menu.hovered, &El(EL_OK));
            EXPECT_EQ(WindowPixel(20, 20), PaletteRgb(41)) << "the hovered face on the screen";
            EXPECT_EQ(WindowPixel(600, 470), PaletteRgb(genMenu_BackgroundPixel(600, 470)));
            EXPECT_EQ(platWindow_CursorResource(platWindow_GetCursor()), PLAT_CURSOR_MENU);
            // Type into the text box: the characters arrive once, Backspace from its key.
            PushMotion(210, 155);
            PushButton(true, 210, 155);
            PushButton(false, 210, 155);
            PushKey(SDL_SCANCODE_A, true, "a");
            PushKey(SDL_SCANCODE_A, false);
            PushKey(SDL_SCANCODE_SPACE, true, " ");
            PushKey(SDL_SCANCODE_SPACE, false);
            PushKey(SDL_SCANCODE_B, true, "b");
            PushKey(SDL_SCANCODE_B, false);
            PushKey(SDL_SCANCODE_BACKSPACE, true);
            PushKey(SDL_SCANCODE_BACKSPACE, false);
        },
        [&] {
            EXPECT_EQ(menu.focused, &El(EL_TEXT));
            EXPECT_EQ(std::u16string(textBuffer), u"a ");
            PushClose();
        },
    });
    result = stdMenu_Run(&menu);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(g_exhausted, 0) << "ended by the close, not by running out of steps";
    EXPECT_EQ(g_shutdowns, 1);
    EXPECT_EQ(stdWinApp_state.quit, 1);
    EXPECT_FALSE(platWindow_IsWindow(window));
}

} // namespace
