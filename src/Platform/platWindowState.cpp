// The window layer's shared state and the accessors of its window table.
#include "Platform/platWindowState.h"

namespace platWindowState {

std::vector<std::unique_ptr<platWindowRec>> g_windows; // handle = index + 1
std::deque<platMsg> g_queue;
std::vector<platWindowSdlEventFn> g_hooks;
platHwnd g_active = 0;
platHwnd g_focus = 0;
bool g_sdlVideo = false;

int g_logicalWidth = kDefaultLogicalWidth;
int g_logicalHeight = kDefaultLogicalHeight;
int g_cursorX = 0, g_cursorY = 0;
int g_cursorCounter = 0;
uintptr_t g_mouseKeys = 0;      // MK_* of the buttons held
intptr_t g_charLParam = 1;      // lParam of the last key down, carried by its characters
bool g_spaceTyped = false;      // the Space key made its character; its text input is dropped
int g_scriptX = 0, g_scriptY = 0; // client pixels of the scripted pointer

} // namespace platWindowState

using namespace platWindowState;

platWindowRec* platWindow_Rec(platHwnd hwnd)
{
    if (hwnd == 0 || hwnd > g_windows.size())
        return nullptr;
    return g_windows[hwnd - 1].get();
}

platWindowRec* platWindow_OwnRec(platHwnd hwnd)
{
    platWindowRec* rec = platWindow_Rec(hwnd);
    return (rec && !rec->foreign) ? rec : nullptr;
}

platHwnd platWindow_AddRec(std::unique_ptr<platWindowRec> rec)
{
    g_windows.push_back(std::move(rec));
    return (platHwnd)g_windows.size();
}

platHwnd platWindow_FirstTopLevel()
{
    for (size_t i = 0; i < g_windows.size(); i++) {
        const platWindowRec* rec = g_windows[i].get();
        if (rec && !rec->foreign && rec->parent == 0 && !rec->listBox)
            return (platHwnd)(i + 1);
    }
    return 0;
}
