// What the window layer's modules share among themselves: the window
// records, the queue, activation, the SDL event hooks and the state of the
// input synthesis, with the accessors every module uses. Callers use
// platWindow.h; only the platWindow* modules include this.
#pragma once
#include "Platform/platWindow.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct platListBox {
    std::vector<std::string> lines;
    int selection = LB_ERR;
    int extent = 0;
};

struct platWindowRec {
    bool foreign = false;
    std::string className;
    std::string title;
    platWndProc proc = nullptr;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    platHwnd parent = 0;
    bool visible = false;
    bool destroying = false;
    SDL_Window* sdl = nullptr;
    int lockFd = -1; // the per-user instance lock of a top-level window
    platRect update {}; // empty when right <= left or bottom <= top
    bool updateErase = false;
    bool paintPending = false; // a WM_PAINT is due for the update rectangle
    std::unique_ptr<platListBox> listBox;
};

namespace platWindowState {

constexpr int kDefaultLogicalWidth = 640;
constexpr int kDefaultLogicalHeight = 480;

extern std::vector<std::unique_ptr<platWindowRec>> g_windows; // handle = index + 1
extern std::deque<platMsg> g_queue;
extern std::vector<platWindowSdlEventFn> g_hooks;
extern platHwnd g_active;
extern platHwnd g_focus;
extern bool g_sdlVideo; // the SDL video subsystem is up

// Input synthesis and the cursor.
extern int g_logicalWidth;
extern int g_logicalHeight;
extern int g_cursorX, g_cursorY;
extern int g_cursorCounter;
extern uintptr_t g_mouseKeys;  // MK_* of the buttons held
extern intptr_t g_charLParam;  // lParam of the last key down, carried by its characters
extern bool g_spaceTyped;      // the Space key made its character; its text input is dropped
extern int g_scriptX, g_scriptY; // client pixels of the scripted pointer

} // namespace platWindowState

// The record of a handle; null for 0 and freed handles.
platWindowRec* platWindow_Rec(platHwnd hwnd);
// The record of a window of this process; null for foreign windows too.
platWindowRec* platWindow_OwnRec(platHwnd hwnd);
platHwnd platWindow_AddRec(std::unique_ptr<platWindowRec> rec);
// The first top-level window of this process (list boxes aside); 0 when none.
platHwnd platWindow_FirstTopLevel();
