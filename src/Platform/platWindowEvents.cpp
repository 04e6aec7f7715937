// SDL events to messages: window events (close, focus, size, move, expose),
// keys, text, mouse motion, buttons and the wheel, each addressed to the
// window the event names.
#include "Platform/platWindowEvents.h"

#include "Platform/platWindow.h"
#include "Platform/platWindowFocus.h"
#include "Platform/platWindowKeys.h"
#include "Platform/platWindowMouse.h"
#include "Platform/platWindowState.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

using namespace platWindowState;

namespace {

platHwnd platWindow_FromSdlId(uint32_t windowId)
{
    for (size_t i = 0; i < g_windows.size(); i++) {
        const platWindowRec* rec = g_windows[i].get();
        if (rec && rec->sdl && SDL_GetWindowID(rec->sdl) == windowId)
            return (platHwnd)(i + 1);
    }
    return 0;
}

void platWindow_TranslateKey(const SDL_KeyboardEvent& key)
{
    platWindow_PostKey(key.keysym.scancode, key.type == SDL_KEYDOWN, key.repeat != 0,
                       (key.keysym.mod & KMOD_ALT) != 0);
}

void platWindow_TranslateWindowEvent(const SDL_WindowEvent& w)
{
    platHwnd hwnd = platWindow_FromSdlId(w.windowID);
    if (!hwnd)
        return;
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: platWindow_PostMessage(hwnd, WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: platWindow_Activate(hwnd, WA_ACTIVE); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (g_active == hwnd)
            platWindow_Activate(0, WA_ACTIVE); // to a window of another program
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: platWindow_PostMessage(hwnd, WM_SIZE, 0, platWindow_PackXY(w.data1, w.data2)); break;
    case SDL_WINDOWEVENT_MOVED: platWindow_PostMessage(hwnd, WM_MOVE, 0, platWindow_PackXY(w.data1, w.data2)); break;
    case SDL_WINDOWEVENT_EXPOSED: platWindow_InvalidateRect(hwnd, nullptr, true); break;
    default: break;
    }
}

} // namespace

// The program is asked to end (the desktop's quit, a signal): the main
// window gets its close, so the program ends the way the close box ends it.
void platWindow_RequestClose()
{
    if (platHwnd main = platWindow_FirstTopLevel())
        platWindow_PostMessage(main, WM_CLOSE, 0, 0);
    else
        platWindow_PostQuitMessage(0);
}

namespace {

void platWindow_TranslateSdlEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT: platWindow_RequestClose(); break;
    case SDL_WINDOWEVENT: platWindow_TranslateWindowEvent(e.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: platWindow_TranslateKey(e.key); break;
    case SDL_TEXTINPUT: platWindow_TranslateText(e.text.text); break;
    case SDL_MOUSEMOTION:
        platWindow_PostMouse(platWindow_FromSdlId(e.motion.windowID), WM_MOUSEMOVE, e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL numbers the buttons as the stand-in does: 1 left, 2 middle, 3 right.
        if (e.button.button >= 1 && e.button.button <= 3)
            platWindow_PostMouseButton(platWindow_FromSdlId(e.button.windowID), e.button.button,
                                       e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
        break;
    }
    case SDL_MOUSEWHEEL:
        platWindow_PostMessage(platWindow_FromSdlId(e.wheel.windowID), WM_MOUSEWHEEL,
                               (uintptr_t)(uint16_t)(int16_t)(e.wheel.y * 120) << 16, 0);
        break;
    default: break;
    }
}

} // namespace

void platWindow_PumpSdl()
{
    if (!g_sdlVideo)
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A copy: a hook may remove itself.
        std::vector<platWindowSdlEventFn> hooks = g_hooks;
        for (platWindowSdlEventFn fn : hooks)
            fn(&e);
        platWindow_TranslateSdlEvent(e);
    }
}

void platWindow_AddSdlEventHook(platWindowSdlEventFn fn)
{
    if (fn && std::find(g_hooks.begin(), g_hooks.end(), fn) == g_hooks.end())
        g_hooks.push_back(fn);
}

void platWindow_RemoveSdlEventHook(platWindowSdlEventFn fn)
{
    g_hooks.erase(std::remove(g_hooks.begin(), g_hooks.end(), fn), g_hooks.end());
}
