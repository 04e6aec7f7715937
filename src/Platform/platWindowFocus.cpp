// Activation and focus: which window is active and which has the keyboard,
// and the messages that tell windows of this process about a change.
#include "Platform/platWindowFocus.h"

#include "Platform/platWindowState.h"

using namespace platWindowState;

namespace {

// Two windows count as the same process when platWindow_GetWindowProcessId gives the same value
// for both.
bool platWindow_SameProcess(platHwnd a, platHwnd b)
{
    return platWindow_GetWindowProcessId(a) == platWindow_GetWindowProcessId(b);
}

// Handles with no record from platWindow_OwnRec, 0 among them, are skipped without a message.
void platWindow_PostIfOwn(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (platWindow_OwnRec(hwnd))
        platWindow_PostMessage(hwnd, message, wParam, lParam);
}

} // namespace

void platWindow_Activate(platHwnd next, uint32_t how)
{
    platHwnd previous = g_active;
    if (previous == next)
        return;
    // WM_ACTIVATEAPP goes out only when activation crosses a process, or comes from or goes to 0.
    // The loser gets its messages before g_active changes and the gainer gets its messages after.
    bool processChanges = previous == 0 || next == 0 || !platWindow_SameProcess(previous, next);
    if (processChanges)
        platWindow_PostIfOwn(previous, WM_ACTIVATEAPP, 0, 0);
    platWindow_PostIfOwn(previous, WM_ACTIVATE, WA_INACTIVE, (intptr_t)next);
    g_active = next;
    if (processChanges)
        platWindow_PostIfOwn(next, WM_ACTIVATEAPP, 1, 0);
    platWindow_PostIfOwn(next, WM_ACTIVATE, how, (intptr_t)previous);
    // A window without its own record leaves no window with the focus.
    g_focus = platWindow_OwnRec(next) ? next : 0;
}

platHwnd platWindow_GetActiveWindow() { return g_active; }

platHwnd platWindow_SetActiveWindow(platHwnd hwnd)
{
    platHwnd previous = g_active;
    // An unknown non-zero handle is refused with 0. Passing 0 hands activation to another program.
    if (hwnd != 0 && !platWindow_Rec(hwnd))
        return 0;
    platWindow_Activate(hwnd, WA_ACTIVE);
    return previous;
}

platHwnd platWindow_GetFocus() { return g_focus; }

platHwnd platWindow_SetFocus(platHwnd hwnd)
{
    platHwnd previous = g_focus;
    // Handles without their own record leave the focus as it is, but the previous focus is still
    // returned.
    if (hwnd == 0 || platWindow_OwnRec(hwnd))
        g_focus = hwnd;
    return previous;
}
