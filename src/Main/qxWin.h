// The game's Windows glue: the entry point, start-up settings from the
// registry, the colour-depth check, focus, cursor and keys of the game
// window while a level is on screen, error boxes and the fatal exit.
#pragma once
#include "General/stdWFormat.h"
#include "Platform/platWindow.h"
#include "Win95/stdCpu.h"

#include <cstdint>
#include <initializer_list>

enum : int {
    QXWIN_CD_PATH_SIZE = 128,
    QXWIN_ERROR_CHARS = 1024,
    QXWIN_FATAL_CHARS = 512,
    QXWIN_EXIT_FATAL = 1,
};

enum : uint32_t {
    QXWIN_MSG_CLOSE = 16,
    QXWIN_MSG_ERASEBKGND = 20,
    QXWIN_MSG_SETCURSOR = 32,
    QXWIN_MSG_KEYDOWN = 256,
    QXWIN_MSG_CHAR = 258,
    QXWIN_VK_ESCAPE = 27,
    QXWIN_VK_LWIN = 91,
    QXWIN_VK_RWIN = 92,
};

// "InstallType" (default 9): 9 leaves the disc's resource archives closed;
// 0 or below also looks for the episode's archive on the disc.
extern int32_t qxWin_installType;
extern stdCpuInfo qxWin_cpu;

// The game-window state while a level is on screen.
struct qxWinGameWindow {
    int32_t installed;
    int32_t cursorHidden;
};
extern qxWinGameWindow qxWin_gameWindow;

// What the game-key handler asks of the modules that own a script cutscene,
// the HUD's talk line and the state machine. An empty entry means the module
// is not there: no cutscene runs, the talk line is closed, nothing happens.
struct qxWinGameKeyCalls {
    int (*qxCog_IsCutsceneRunning)();
    void (*qxCog_SendCutsceneMessage)(int message); // to the running cutscene's script
    int (*qxHud_IsTalkOpen)();
    void (*qxHud_CloseTalk)();
    void (*qxHud_TalkChar)(int character);
    void (*qxMainState_RequestEscape)();
};
extern qxWinGameKeyCalls qxWin_gameKeyCalls;

// What a failed write asks of the menus, which fill it at their start-up
// (qxGUI_Startup). With it empty no menu is up: the failure shows on the
// game console while a level runs, else in a box.
struct qxWinMenuCalls {
    int (*isMenuActive)();
    void (*message)(const char16_t* title, const char16_t* text); // a message dialog over the menu
};
extern qxWinMenuCalls qxWin_menuCalls;

int WinMain(intptr_t instance, intptr_t prevInstance, const char* commandLine, int showCommand);

void qxWin_Startup();
void qxWin_Shutdown();
int qxWin_CheckColourDepth();
void qxWin_EnterGameWindow(int fullScreen, int width, int height);
void qxWin_LeaveGameWindow();
int qxWin_OpenJoystickCpl();
// The key's text used as a format with the arguments (checked; a mismatch
// shows the text as it stands), in a box captioned with the "ERROR" text.
void qxWin_ErrorBox(const char* key, std::initializer_list<stdWFormatArg> args = {});
[[noreturn]] void qxWin_FatalError(const char* key, std::initializer_list<stdWFormatArg> args = {});
void qxWin_SetWinKeyHook(int on);
// A user file (player, settings, control set, character, screenshot) was
// written or not. A failure is shown to the player once, naming the file,
// until that file is written again: in the menus' own dialog while the
// menus are on screen, on the message lines while a level is on screen, else in a box (a
// line on standard error without a display).
void qxWin_NoteUserWrite(const char* path, int written);

int qxWin_EraseHandler(platHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam, platLResult* result);
int qxWin_GameKeyHandler(platHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                         platLResult* result);
