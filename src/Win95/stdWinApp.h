// The program's one main window and its message loop: start-up, the idle
// tick when the queue is empty, activation and suspend/resume of the display,
// and a chain of up to 16 window-message handlers.
#pragma once
#include "Platform/platWindow.h"

#include <cstdint>

// A second copy of the program (same window class and title, same user)
// ends with this code before it makes a window: 255 as the shell sees it.
enum : int {
    STDWINAPP_EXIT_SECOND_COPY = -1,
};

enum : int {
    STDWINAPP_MAX_DIALOGS = 16,
    STDWINAPP_MAX_HANDLERS = 16,
};

// Non-zero ends the dispatch; the window procedure then returns *result.
typedef int (*stdWinAppMsgHandler)(platHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                                   platLResult* result);
typedef int (*stdWinAppCallback)();

struct stdWinAppHandlerSlot {
    stdWinAppMsgHandler handler;
    int32_t active;
};

struct stdWinAppState {
    platHwnd dialogs[STDWINAPP_MAX_DIALOGS]; // packed from index 0
    int32_t dialogCount;
    platHwnd mainWindow;
    int32_t fullScreen;
    int32_t showCommand;
    intptr_t instance;
    stdWinAppHandlerSlot handlers[STDWINAPP_MAX_HANDLERS];
    int32_t handlerCount;
    int32_t foreground; // app active and window active: whether the game should draw
    int32_t windowActive;
    int32_t appActive;
    int32_t quit;
    int32_t frameWidth;
    int32_t frameHeight;
    int32_t running;
    int32_t suspended;
    stdWinAppCallback suspend;
    stdWinAppCallback resume;
};

extern stdWinAppState stdWinApp_state;

int stdWinApp_Main(intptr_t instance, intptr_t prevInstance, const char* commandLine, int showCommand,
                   const char* title);
int stdWinApp_PumpMessages();
// While the program starts (a lobby start's search for its host), serves
// every message the window has but a close or quit, which stays queued for
// the loop; false when one waits.
bool stdWinApp_ServeWhileStarting();
// A recorded run takes one more picture: every frame while its input script
// still plays (a level the script plays in is recorded from its first frame,
// so the pictures show the script's waits), then, once the script has played,
// while the pictures taken since are fewer than the run's tick bound, so the
// bound's part of a run never writes more pictures than it has ticks.
// Outside a run of the loop every picture is taken.
bool stdWinApp_TakeRecordedPicture();
int stdWinApp_SetDisplayMode(int fullScreen, int width, int height);
void stdWinApp_Show();
void stdWinApp_Hide();
void stdWinApp_AddMsgHandler(stdWinAppMsgHandler handler);
int stdWinApp_RemoveMsgHandler(stdWinAppMsgHandler handler);
int stdWinApp_AddDialog(platHwnd dialog);
int stdWinApp_RemoveDialog(platHwnd dialog);
void stdWinApp_SetSuspendResume(stdWinAppCallback suspend, stdWinAppCallback resume);
void stdWinApp_GetSuspendResume(stdWinAppCallback* suspend, stdWinAppCallback* resume);
platLResult stdWinApp_WndProc(platHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The game layer's start-up, idle tick and shut-down that the loop calls. The
// program hands over its game's own before the loop starts (the window layer
// sits below the game and names none of it); tests install their own, and
// null restores the program's.
struct stdWinAppGameCalls {
    int (*startup)(const char* commandLine);
    void (*tick)();
    void (*shutdown)();
};
void stdWinApp_SetProgramCalls(const stdWinAppGameCalls* calls);
void stdWinApp_SetGameCalls(const stdWinAppGameCalls* calls);
