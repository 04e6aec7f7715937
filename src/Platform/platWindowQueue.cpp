// The message queue: one per process. Peek and Get read the SDL events
// first; with nothing queued, a window with a paint due gets its WM_PAINT.
#include "Platform/platWindowQueue.h"

#include "Platform/platClock.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"
#include "Platform/platWindowEvents.h"
#include "Platform/platWindowState.h"

#include <SDL.h>

using namespace platWindowState;

namespace {

// The first window with a paint due; its WM_PAINT counts as handed out when removed.
bool platWindow_PeekPaint(platMsg* msg, bool remove)
{
    for (size_t i = 0; i < g_windows.size(); i++) {
        platWindowRec* rec = g_windows[i].get();
        if (!rec || rec->foreign || !rec->paintPending)
            continue;
        *msg = platMsg {(platHwnd)(i + 1), WM_PAINT, 0, 0, platClock_GetTicks()};
        if (remove)
            rec->paintPending = false;
        return true;
    }
    return false;
}

} // namespace

bool platWindow_PeekMessage(platMsg* msg, bool remove)
{
    platWindow_PumpSdl();
    if (platSystem_TakeQuitSignal())
        platWindow_RequestClose();
    if (g_queue.empty())
        return platWindow_PeekPaint(msg, remove);
    *msg = g_queue.front();
    if (remove)
        g_queue.pop_front();
    return true;
}

void platWindow_WaitMessage(uint32_t timeoutMs)
{
    platMsg waiting;
    if (timeoutMs == 0 || platWindow_PeekMessage(&waiting, false))
        return;
    // Nothing but this thread posts on the headless queue, and a replaced
    // clock must not stand still while the real one runs: a plain delay.
    if (!g_sdlVideo || platClock_IsReplaced()) {
        platClock_Delay(timeoutMs);
        return;
    }
    SDL_WaitEventTimeout(nullptr, (int)timeoutMs);
}

bool platWindow_GetMessage(platMsg* msg)
{
    while (!platWindow_PeekMessage(msg, true)) {
        if (!g_sdlVideo) {
            // Nobody else can post here: hand back an empty message rather than wait forever.
            *msg = platMsg {0, WM_NULL, 0, 0, platClock_GetTicks()};
            return true;
        }
        SDL_WaitEventTimeout(nullptr, 10);
    }
    return msg->message != WM_QUIT;
}

bool platWindow_TranslateMessage(const platMsg* msg)
{
    return msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_SYSKEYDOWN ||
           msg->message == WM_SYSKEYUP;
}

platLResult platWindow_DispatchMessage(const platMsg* msg)
{
    const platWindowRec* rec = platWindow_OwnRec(msg->hwnd);
    if (!rec || !rec->proc)
        return 0;
    return rec->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

bool platWindow_PostMessage(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (hwnd != 0 && !platWindow_OwnRec(hwnd))
        return false;
    g_queue.push_back(platMsg {hwnd, message, wParam, lParam, platClock_GetTicks()});
    return true;
}

void platWindow_PostQuitMessage(int exitCode)
{
    g_queue.push_back(platMsg {0, WM_QUIT, (uintptr_t)(intptr_t)exitCode, 0, platClock_GetTicks()});
}

platLResult platWindow_SendMessage(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec || !rec->proc)
        return 0;
    return rec->proc(hwnd, message, wParam, lParam);
}

platLResult platWindow_DefWindowProc(platHwnd hwnd, uint32_t message, uintptr_t, intptr_t lParam)
{
    switch (message) {
    case WM_CLOSE: platWindow_DestroyWindow(hwnd); break;
    case WM_PAINT: {
        platPaint paint;
        if (platWindow_BeginPaint(hwnd, &paint))
            platWindow_EndPaint(hwnd, &paint);
        break;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
        if ((lParam & 0xFFFF) == HTCLIENT)
            platWindow_SetCursor(platWindow_LoadCursor(PLAT_IDC_ARROW));
        break;
    default: break;
    }
    return 0;
}

bool platWindow_IsDialogMessage(platHwnd dialog, const platMsg* msg)
{
    if (!platWindow_OwnRec(dialog) || msg->hwnd == 0)
        return false;
    if (msg->hwnd != dialog && platWindow_GetParent(msg->hwnd) != dialog)
        return false;
    platWindow_DispatchMessage(msg);
    return true;
}

int platWindow_QueueLength() { return (int)g_queue.size(); }
