// A small menu in the real SDL window (run under Xvfb by ./test.sh; skipped
// without a display): SDL mouse, key and text events pushed into SDL's queue
// reach the menu through the window layer's message synthesis, the window's
// pixels show the hovered face through the palette, and closing the window
// ends the menu and shuts the program down once, cleanly.
#include "stdMenuTestSupport.h"

#include <SDL.h>

namespace {

using namespace menuTest;

class stdMenuXvfbTest : public MenuFixture {
protected:
    bool RealWindow() const override { return true; }

    static uint32_t WindowId() { return SDL_GetWindowID(platWindow_GetSdlWindow()); }
    static void PushMotion(int x, int y)
    {
        SDL_Event e {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowId();
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    static void PushButton(bool down, int x, int y)
    {
        SDL_Event e {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = WindowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void PushKey(SDL_Scancode code, bool down, const char* text = nullptr)
    {
        SDL_Event e {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = WindowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
        if (down && text) {
            SDL_Event t {};
            t.type = SDL_TEXTINPUT;
            t.text.windowID = WindowId();
            SDL_strlcpy(t.text.text, text, sizeof t.text.text);
            SDL_PushEvent(&t);
        }
    }
    static void PushClose()
    {
        SDL_Event e {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = WindowId();
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&e);
    }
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
