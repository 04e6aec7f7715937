// Input pushed into SDL's own queue for the real window, so that a test runs
// the SDL to window-message path the way a person's input does. Positions are
// the window's client pixels.
#pragma once

#include "Platform/platWindow.h"

#include <SDL.h>

#include <cstdint>

namespace sdlTest {

inline uint32_t WindowId() { return SDL_GetWindowID(platWindow_GetSdlWindow()); }

inline void PushMotion(int x, int y)
{
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

inline void PushButton(bool down, int x, int y)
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

// A key going down or up; going down it may also type a text.
inline void PushKey(SDL_Scancode code, bool down, const char* text = nullptr)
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

inline void PushClose()
{
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
}

// A whole key press, and a left click where the mouse first moves to.
inline void Key(SDL_Scancode code, const char* text = nullptr)
{
    PushKey(code, true, text);
    PushKey(code, false);
}

inline void Click(int x, int y)
{
    PushMotion(x, y);
    PushButton(true, x, y);
    PushButton(false, x, y);
}

} // namespace sdlTest
