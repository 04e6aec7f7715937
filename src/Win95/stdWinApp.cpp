// The main window and the message loop. Everything here runs on the main
// thread: the loop, the window procedure and every callback it makes.
#include "Win95/stdWinApp.h"

#include "General/stdScan.h"
#include "Platform/platClock.h"
#include "Platform/platInputScript.h"
#include "Platform/platSystem.h"
#include "Platform/platTermDialog.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"

#include <cstdio>
#include <cstdlib>

stdWinAppState stdWinApp_state;

static const char kClassName[] = "wKernel";

namespace {

// Until the program hands over its game, a start-up fails and the rest does nothing.
int stdWinApp_NoGameStartup(const char*) { return 0; }
void stdWinApp_NoGameStep() {}

} // namespace

static stdWinAppGameCalls stdWinApp_program = {stdWinApp_NoGameStartup, stdWinApp_NoGameStep, stdWinApp_NoGameStep};
static stdWinAppGameCalls stdWinApp_game = stdWinApp_program;

void stdWinApp_SetProgramCalls(const stdWinAppGameCalls* calls)
{
    stdWinApp_program = *calls;
    stdWinApp_game = *calls;
}

void stdWinApp_SetGameCalls(const stdWinAppGameCalls* calls) { stdWinApp_game = calls ? *calls : stdWinApp_program; }

enum : long {
    STDWINAPP_HEADLESS_TICKS = 120,
    STDWINAPP_MAX_TICKS = 1000000,
};
static long stdWinApp_headlessTicksLeft;
static long stdWinApp_recordBound; // 0 outside a run of the loop: nothing bounds a picture
static long stdWinApp_picturesTaken;
// Menu ticks the bound has stood still for an input script still playing,
// and since when no menu has waited for it.
static long stdWinApp_scriptTicksHeld;
static uint32_t stdWinApp_scriptNoMenuSince;
enum : uint32_t { STDWINAPP_SCRIPT_NO_MENU_MS = 120000 };
// While the program runs, an idle tick gives the processor back until the
// next time something noted (the next game tick, the next video frame), at
// most this long, or until a message comes: a wait with nothing noted (a
// menu's idle routine that polls) is that much late at most.
enum : uint32_t { STDWINAPP_IDLE_WAIT_MS = 10 };
static bool stdWinApp_waitWhenIdle;

namespace {

// VARKHOLLOW_TICKS overrides how long a run without a display lasts; a value
// that is no tick count is refused with a line and the default holds.
long stdWinApp_HeadlessTicks()
{
    const char* env = getenv("VARKHOLLOW_TICKS");
    if (!env || !*env)
        return STDWINAPP_HEADLESS_TICKS;
    int32_t ticks = 0;
    if (stdScan_IntInRange(env, 1, STDWINAPP_MAX_TICKS, &ticks))
        return ticks;
    char line[192];
    snprintf(line, sizeof line,
             "VARKHOLLOW_TICKS=%.40s is no tick count from 1 to %ld; refused, the run lasts %ld ticks\n", env,
             (long)STDWINAPP_MAX_TICKS, (long)STDWINAPP_HEADLESS_TICKS);
    platSystem_DebugOutput(line);
    return STDWINAPP_HEADLESS_TICKS;
}

// A run on a display is bounded too when the tick count is given (a
// recorded run under a virtual display).
bool stdWinApp_HeadlessTicksGiven()
{
    const char* env = getenv("VARKHOLLOW_TICKS");
    return env && *env;
}

// A script stuck on a menu that ignores it, or one that no menu comes to
// take for two minutes, holds the headless count no longer.
bool stdWinApp_ScriptHoldsTheBound()
{
    const uint32_t now = platClock_GetTicks();
    if (platInputScript_Active()) {
        stdWinApp_scriptNoMenuSince = now;
        return ++stdWinApp_scriptTicksHeld < STDWINAPP_MAX_TICKS;
    }
    return platClock_Elapsed(stdWinApp_scriptNoMenuSince, now) < STDWINAPP_SCRIPT_NO_MENU_MS;
}

// Closes the main window, which shuts the game down and posts the quit
// message that ends the loop.
void stdWinApp_EndRun()
{
    if (!platWindow_DestroyWindow(stdWinApp_state.mainWindow))
        platWindow_PostQuitMessage(0);
}

} // namespace

bool stdWinApp_TakeRecordedPicture()
{
    if (stdWinApp_recordBound == 0 || platInputScript_Pending())
        return true;
    if (stdWinApp_picturesTaken >= stdWinApp_recordBound)
        return false;
    stdWinApp_picturesTaken++;
    return true;
}

namespace {

// Without a display nobody closes the window: after a bounded number of idle
// ticks of the program's run (its own loop or a menu pumping inside it) the
// loop closes it itself, which shuts the game down and posts the quit message
// that ends the loop. The count is armed only by stdWinApp_Main, so a pump
// outside the program's run (a test driving a menu) never closes the window.
// While an input script still has steps to play the count stands still, so
// the run's ticks are those after the scripted road whatever the videos and
// loading before it took.
void stdWinApp_IdleTick()
{
    platTermDialog_Poll();
    if (stdWinApp_headlessTicksLeft > 0) {
        platInputScript_Tick();
        // A step that can never play ends the run rather than hold it.
        if (platInputScript_StuckLine()) {
            stdWinApp_headlessTicksLeft = 0;
            stdWinApp_EndRun();
            return;
        }
    }
    // A session's transport is served whatever screen holds the loop: a host
    // in a menu still answers searches and joins, a member still says it is
    // alive and acknowledges the host's news.
    stdNet_Pump();
    stdWinApp_game.tick();
    if (stdWinApp_waitWhenIdle)
        platWindow_WaitMessage(platClock_TakeIdleWait(STDWINAPP_IDLE_WAIT_MS));
    const bool bounded = platSystem_IsHeadless() || !platWindow_GetSdlWindow() || stdWinApp_HeadlessTicksGiven();
    if (stdWinApp_headlessTicksLeft <= 0 || !bounded)
        return;
    if (platInputScript_Pending() && stdWinApp_ScriptHoldsTheBound())
        return;
    if (--stdWinApp_headlessTicksLeft > 0)
        return;
    stdWinApp_EndRun();
}

// A second copy of the program ends here, before it has a window, saying
// why and which lock the first copy holds.
[[noreturn]] void stdWinApp_EndSecondCopy(const char* title)
{
    char lock[128], line[256];
    platWindow_LockName(kClassName, title, lock, sizeof lock);
    snprintf(line, sizeof line, "%s is already running for this user (it holds the lock %s); this copy ends.\n",
             title, lock);
    platSystem_DebugOutput(line);
    platSystem_Exit(STDWINAPP_EXIT_SECOND_COPY);
}

platHwnd stdWinApp_CreateMainWindow(const char* title)
{
    if (!platWindow_RegisterClass(kClassName, CS_HREDRAW | CS_VREDRAW, stdWinApp_WndProc))
        return 0;
    if (platWindow_FindWindow(kClassName, title))
        stdWinApp_EndSecondCopy(title);
    platHwnd window = platWindow_CreateWindow(WS_EX_TOPMOST, kClassName, title, WS_POPUP | WS_VISIBLE, 0, 0,
                                              platWindow_GetSystemMetrics(SM_CXSCREEN),
                                              platWindow_GetSystemMetrics(SM_CYSCREEN), 0);
    // Two copies started together: the one that lost the race for the lock.
    if (!window && platWindow_FindWindow(kClassName, title))
        stdWinApp_EndSecondCopy(title);
    platWindow_ShowWindow(window, SW_SHOWNORMAL);
    platWindow_UpdateWindow(window);
    return window;
}

void stdWinApp_Dispatch(const platMsg& msg)
{
    for (int i = 0; i < stdWinApp_state.dialogCount; i++)
        if (platWindow_IsDialogMessage(stdWinApp_state.dialogs[i], &msg))
            return;
    platWindow_TranslateMessage(&msg);
    platWindow_DispatchMessage(&msg);
}

// Steps b and c of the loop for one message; true for the quit message.
bool stdWinApp_HandleMessage(int* quitCode)
{
    platMsg msg;
    platWindow_GetMessage(&msg);
    if (msg.message == WM_QUIT) {
        stdWinApp_state.quit = 1;
        *quitCode = (int)msg.wParam;
        return true;
    }
    stdWinApp_Dispatch(msg);
    return false;
}

bool stdWinApp_MessageWaits()
{
    platMsg msg;
    return platWindow_PeekMessage(&msg, false);
}

} // namespace

bool stdWinApp_ServeWhileStarting()
{
    platMsg msg;
    while (platWindow_PeekMessage(&msg, true)) {
        // Closing now would shut down a game still starting: the close goes
        // back on the queue for the loop, which ends the program the normal
        // way once start-up is over.
        if (msg.message == WM_CLOSE) {
            platWindow_PostMessage(msg.hwnd, WM_CLOSE, msg.wParam, msg.lParam);
            return false;
        }
        if (msg.message == WM_QUIT) {
            platWindow_PostQuitMessage((int)msg.wParam);
            return false;
        }
        stdWinApp_Dispatch(msg);
    }
    return true;
}

int stdWinApp_Main(intptr_t instance, intptr_t, const char* commandLine, int showCommand, const char* title)
{
    stdWinApp_state.handlerCount = 0;
    stdWinApp_state.dialogCount = 0;
    stdWinApp_state.quit = 0;
    stdWinApp_state.running = 0;
    stdWinApp_state.instance = instance;
    stdWinApp_state.showCommand = showCommand;

    platHwnd window = stdWinApp_CreateMainWindow(title);
    stdWinApp_state.mainWindow = window;
    stdWinUtil_SetWindow(window);
    stdWinUtil_SetInstance(instance);
    stdWinApp_state.frameWidth = 2 * platWindow_GetSystemMetrics(SM_CXFRAME);
    stdWinApp_state.frameHeight =
        platWindow_GetSystemMetrics(SM_CYMENU) + 2 * platWindow_GetSystemMetrics(SM_CXFRAME);

    // From here a signal that asks the program to end closes the window.
    platSystem_CatchQuitSignals(true);
    stdWinApp_headlessTicksLeft = stdWinApp_HeadlessTicks();
    stdWinApp_recordBound = stdWinApp_headlessTicksLeft;
    stdWinApp_picturesTaken = 0;
    stdWinApp_scriptTicksHeld = 0;
    if (platInputScript_LoadFromEnv() && platInputScript_Pending())
        stdWinApp_scriptNoMenuSince = platClock_GetTicks();
    stdNet_SetWaitHook(stdWinApp_ServeWhileStarting);
    const int started = stdWinApp_game.startup(commandLine);
    stdNet_SetWaitHook(nullptr);
    if (!started) {
        stdWinApp_headlessTicksLeft = 0;
        platSystem_CatchQuitSignals(false);
        return 0;
    }

    stdWinApp_state.running = 1;
    stdWinApp_waitWhenIdle = true;
    int quitCode = 0;
    while (!stdWinApp_state.quit) {
        if (!stdWinApp_MessageWaits()) {
            stdWinApp_IdleTick();
            continue;
        }
        do
            stdWinApp_HandleMessage(&quitCode);
        while (stdWinApp_MessageWaits());
    }
    stdWinApp_headlessTicksLeft = 0;
    stdWinApp_recordBound = 0;
    stdWinApp_waitWhenIdle = false;
    platInputScript_Clear();
    platSystem_CatchQuitSignals(false);
    return quitCode;
}

int stdWinApp_PumpMessages()
{
    if (!stdWinApp_MessageWaits()) {
        stdWinApp_IdleTick();
        return 0;
    }
    int quitCode = 0;
    do {
        if (stdWinApp_HandleMessage(&quitCode))
            return quitCode;
    } while (stdWinApp_MessageWaits());
    return 0;
}

int stdWinApp_SetDisplayMode(int fullScreen, int width, int height)
{
    stdWinApp_state.fullScreen = fullScreen;
    if (!fullScreen) {
        platHwnd window = stdWinApp_state.mainWindow;
        platWindow_SetStyle(window, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        platWindow_SetWindowPos(window, 0, 0, 0, width + stdWinApp_state.frameWidth,
                                height + stdWinApp_state.frameHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
    return 1;
}

void stdWinApp_Show() { platWindow_ShowWindow(stdWinApp_state.mainWindow, stdWinApp_state.showCommand); }
void stdWinApp_Hide() { platWindow_ShowWindow(stdWinApp_state.mainWindow, SW_HIDE); }

void stdWinApp_AddMsgHandler(stdWinAppMsgHandler handler)
{
    for (stdWinAppHandlerSlot& slot : stdWinApp_state.handlers) {
        if (!slot.active) {
            slot.handler = handler;
            slot.active = 1;
            stdWinApp_state.handlerCount++;
            return;
        }
    }
}

int stdWinApp_RemoveMsgHandler(stdWinAppMsgHandler handler)
{
    for (stdWinAppHandlerSlot& slot : stdWinApp_state.handlers) {
        if (slot.active && slot.handler == handler) {
            slot.handler = nullptr;
            slot.active = 0;
            stdWinApp_state.handlerCount--;
            break;
        }
    }
    return 1;
}

int stdWinApp_AddDialog(platHwnd dialog)
{
    if (stdWinApp_state.dialogCount >= STDWINAPP_MAX_DIALOGS)
        return 0;
    stdWinApp_state.dialogs[stdWinApp_state.dialogCount++] = dialog;
    return 1;
}

int stdWinApp_RemoveDialog(platHwnd dialog)
{
    int count = stdWinApp_state.dialogCount;
    for (int i = 0; i < count; i++) {
        if (stdWinApp_state.dialogs[i] == dialog) {
            for (int j = i; j + 1 < count; j++)
                stdWinApp_state.dialogs[j] = stdWinApp_state.dialogs[j + 1];
            stdWinApp_state.dialogs[count - 1] = 0;
            stdWinApp_state.dialogCount--;
            return 1;
        }
    }
    return 0;
}

void stdWinApp_SetSuspendResume(stdWinAppCallback suspend, stdWinAppCallback resume)
{
    stdWinApp_state.suspend = suspend;
    stdWinApp_state.resume = resume;
}

void stdWinApp_GetSuspendResume(stdWinAppCallback* suspend, stdWinAppCallback* resume)
{
    *suspend = stdWinApp_state.suspend;
    *resume = stdWinApp_state.resume;
}

namespace {

void stdWinApp_OnDestroy()
{
    stdWinApp_state.running = 0;
    stdWinApp_game.shutdown();
    platWindow_PostQuitMessage(0);
}

void stdWinApp_OnActivated()
{
    stdWinApp_state.windowActive = 1;
    platHwnd window = stdWinApp_state.mainWindow;
    if (stdWinApp_state.fullScreen)
        platWindow_SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (stdWinApp_state.suspended) {
        stdWinApp_state.suspended = 0;
        if (stdWinApp_state.resume)
            stdWinApp_state.resume();
    }
    platWindow_SetFocus(window);
}

// Losing the focus to a dialog or message box of our own suspends the
// full-screen display; losing it to another program does not.
void stdWinApp_OnDeactivated(platHwnd activated)
{
    platHwnd window = stdWinApp_state.mainWindow;
    if (stdWinApp_state.fullScreen) {
        platWindow_SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (stdWinApp_state.running && stdWinApp_state.appActive && !stdWinApp_state.suspended && activated &&
            platWindow_GetWindowProcessId(activated) == platWindow_GetWindowProcessId(window)) {
            stdWinApp_state.suspended = 1;
            if (stdWinApp_state.suspend)
                stdWinApp_state.suspend();
        }
    }
    stdWinApp_state.windowActive = 0;
}

} // namespace

platLResult stdWinApp_WndProc(platHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_CREATE:
        stdWinApp_state.appActive = 0;
        stdWinApp_state.windowActive = 0;
        break;
    case WM_DESTROY:
        stdWinApp_OnDestroy();
        return platWindow_DefWindowProc(window, message, wParam, lParam);
    case WM_ACTIVATEAPP: stdWinApp_state.appActive = wParam != 0; break;
    case WM_ACTIVATE:
        if ((wParam & 0xFFFF) == WA_ACTIVE || (wParam & 0xFFFF) == WA_CLICKACTIVE)
            stdWinApp_OnActivated();
        else if ((wParam & 0xFFFF) == WA_INACTIVE)
            stdWinApp_OnDeactivated((platHwnd)lParam);
        break;
    default: break;
    }
    stdWinApp_state.foreground = stdWinApp_state.appActive && stdWinApp_state.windowActive;

    for (const stdWinAppHandlerSlot& slot : stdWinApp_state.handlers) {
        platLResult result = 0;
        if (slot.active && slot.handler && slot.handler(window, message, wParam, lParam, &result))
            return result;
    }
    return platWindow_DefWindowProc(window, message, wParam, lParam);
}
