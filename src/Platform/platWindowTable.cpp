// Windows and classes: a table of window records, a handle being its index
// + 1. A top-level window with a title holds the one-copy lock of its class
// and title, so a second process finds it instead of opening its own.
#include "Platform/platWindowTable.h"

#include "Platform/platWindow.h"
#include "Platform/platWindowCursor.h"
#include "Platform/platWindowFocus.h"
#include "Platform/platWindowLock.h"
#include "Platform/platWindowSdl.h"
#include "Platform/platWindowState.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace platWindowState;

namespace {

// A registered class: its procedure is copied into each window created from it, so the window
// keeps it after the class is unregistered.
struct platWindowClass {
    std::string name;
    uint32_t style;
    platWndProc proc;
};

std::vector<platWindowClass> g_classes;

// Class names compare regardless of case, so "Main" and "MAIN" name one class.
const platWindowClass* platWindow_FindClass(const char* name)
{
    for (const platWindowClass& c : g_classes)
        if (strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    return nullptr;
}

// The slot is only nulled, never removed, so handles of later windows stay valid and a freed
// handle reads as null in platWindow_Rec. Messages already queued for the handle are dropped, and
// any active or focus role it had is cleared.
void platWindow_FreeRec(platHwnd hwnd)
{
    platWindowRec* rec = platWindow_Rec(hwnd);
    if (!rec)
        return;
    if (rec->sdl)
        SDL_DestroyWindow(rec->sdl);
    // Releasing the lock here lets another process claim the same class and title at once.
    platWindow_ReleaseLock(rec);
    g_windows[hwnd - 1].reset();
    g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(), [hwnd](const platMsg& m) { return m.hwnd == hwnd; }),
                  g_queue.end());
    if (g_active == hwnd)
        g_active = 0;
    if (g_focus == hwnd)
        g_focus = 0;
}

} // namespace

bool platWindow_RegisterClass(const char* className, uint32_t classStyle, platWndProc proc)
{
    // Names that are null or empty, or that are already registered in any case, are refused.
    if (!className || !*className || platWindow_FindClass(className))
        return false;
    g_classes.push_back({className, classStyle, proc});
    return true;
}

bool platWindow_UnregisterClass(const char* className)
{
    for (auto it = g_classes.begin(); it != g_classes.end(); ++it) {
        if (strcasecmp(it->name.c_str(), className) == 0) {
            g_classes.erase(it);
            return true;
        }
    }
    return false;
}

// Windows of this process match on class regardless of case and on the exact title (a null title
// matches any). Windows being destroyed are skipped.
platHwnd platWindow_FindWindow(const char* className, const char* title)
{
    for (size_t i = 0; i < g_windows.size(); i++) {
        const platWindowRec* rec = g_windows[i].get();
        if (rec && !rec->foreign && !rec->destroying && strcasecmp(rec->className.c_str(), className) == 0 &&
            (!title || rec->title == title))
            return (platHwnd)(i + 1);
    }
    if (!title)
        return 0;
    // With no local match, the lock is probed. A successful claim means no other copy exists, so
    // it is closed at once. Both that and -2 (no locks) return 0.
    int fd = platWindow_ClaimLock(className, title);
    if (fd >= 0)
        close(fd);
    if (fd != -1)
        return 0;
    // Only -1, another process holding the lock, gets here. Each such call adds a new foreign
    // record, which OwnRec skips, so posting to it fails and only its title and class remain.
    auto rec = std::make_unique<platWindowRec>();
    rec->foreign = true;
    rec->className = className;
    rec->title = title;
    return platWindow_AddRec(std::move(rec));
}

platHwnd platWindow_CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                                 int x, int y, int width, int height, platHwnd parent)
{
    const platWindowClass* cls = platWindow_FindClass(className);
    // A parent that is foreign or freed fails just like an unknown class.
    if (!cls || (parent && !platWindow_OwnRec(parent)))
        return 0;
    auto rec = std::make_unique<platWindowRec>();
    // The record keeps the class's registered spelling, not the caller's.
    rec->className = cls->name;
    rec->title = title ? title : "";
    rec->proc = cls->proc;
    rec->style = style;
    rec->exStyle = exStyle;
    rec->x = x, rec->y = y, rec->width = width, rec->height = height;
    rec->parent = parent;
    rec->visible = (style & WS_VISIBLE) != 0;
    // Only titled top-level windows claim the lock. A -2 result (no locks) is kept in lockFd and
    // creation goes on, since ReleaseLock closes only values of 0 or more.
    if (parent == 0 && title) {
        rec->lockFd = platWindow_ClaimLock(className, title);
        if (rec->lockFd == -1)
            return 0; // the same window is already open in another process
    }
    // The record's address survives the vector's growth because the table holds unique_ptrs.
    platWindowRec* raw = rec.get();
    platHwnd hwnd = platWindow_AddRec(std::move(rec));
    platWindow_CreateSdlWindow(raw);
    // A WM_CREATE answer of -1 undoes the creation: the SDL window, lock and slot are freed and 0
    // is returned.
    if (raw->proc && raw->proc(hwnd, WM_CREATE, 0, 0) == -1) {
        platWindow_FreeRec(hwnd);
        return 0;
    }
    // This is looked up again rather than read through raw, because a procedure that destroys the
    // window during WM_CREATE frees the record.
    if (platWindow_OwnRec(hwnd) && parent == 0 && platWindow_OwnRec(hwnd)->visible)
        platWindow_Activate(hwnd, WA_ACTIVE);
    return hwnd;
}

bool platWindow_DestroyWindow(platHwnd hwnd)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    // The destroying flag makes nested calls, such as from WM_DESTROY, return false, and it hides
    // the window from FindWindow meanwhile.
    if (!rec || rec->destroying)
        return false;
    rec->destroying = true;
    platWndProc proc = rec->proc;
    // The parent gets WM_DESTROY before its children are destroyed, depth-first, and its own
    // record is freed last.
    if (proc)
        proc(hwnd, WM_DESTROY, 0, 0);
    for (size_t i = 0; i < g_windows.size(); i++)
        if (g_windows[i] && g_windows[i]->parent == hwnd)
            platWindow_DestroyWindow((platHwnd)(i + 1));
    platWindow_FreeRec(hwnd);
    return true;
}

// Unlike the other queries, this one is true for foreign records too.
bool platWindow_IsWindow(platHwnd hwnd) { return platWindow_Rec(hwnd) != nullptr; }

bool platWindow_ShowWindow(platHwnd hwnd, int showCommand)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    bool wasVisible = rec->visible;
    // Any command other than SW_HIDE shows the window, and the WS_VISIBLE bit is kept in step.
    rec->visible = showCommand != SW_HIDE;
    if (rec->visible)
        rec->style |= WS_VISIBLE;
    else
        rec->style &= ~WS_VISIBLE;
    if (rec->sdl) {
        if (rec->visible)
            SDL_ShowWindow(rec->sdl);
        else
            SDL_HideWindow(rec->sdl);
    }
    // Only a top-level window going from hidden to shown is activated. The result is the
    // visibility it had before.
    if (rec->visible && !wasVisible && rec->parent == 0)
        platWindow_Activate(hwnd, WA_ACTIVE);
    return wasVisible;
}

bool platWindow_IsVisible(platHwnd hwnd)
{
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    return rec && rec->visible;
}

void platWindow_UpdateWindow(platHwnd) {}

uint32_t platWindow_GetStyle(platHwnd hwnd)
{
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    return rec ? rec->style : 0;
}

void platWindow_SetStyle(platHwnd hwnd, uint32_t style)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return;
    rec->style = style;
    // Only the border and resizing are reapplied; the SDL client size follows a frame change at
    // the next SetWindowPos.
    platWindow_ApplySdlStyle(rec);
}

uint32_t platWindow_GetExStyle(platHwnd hwnd)
{
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    return rec ? rec->exStyle : 0;
}

bool platWindow_SetWindowPos(platHwnd hwnd, platHwnd insertAfter, int x, int y, int width, int height,
                             uint32_t flags)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    if (!(flags & SWP_NOMOVE))
        rec->x = x, rec->y = y;
    if (!(flags & SWP_NOSIZE))
        rec->width = width, rec->height = height;
    if (!(flags & SWP_NOZORDER)) {
        // Only HWND_TOPMOST and HWND_NOTOPMOST change anything; other insertAfter values leave
        // exStyle as it is.
        if (insertAfter == HWND_TOPMOST)
            rec->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST)
            rec->exStyle &= ~WS_EX_TOPMOST;
    }
    platWindow_ApplySdlStyle(rec);
    // ApplySdlSize sets size and position together, so asking for either one applies both from the
    // record.
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE))
        platWindow_ApplySdlSize(rec);
    return true;
}

bool platWindow_GetWindowRect(platHwnd hwnd, int* x, int* y, int* width, int* height)
{
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    *x = rec->x, *y = rec->y, *width = rec->width, *height = rec->height;
    return true;
}

const char* platWindow_GetTitle(platHwnd hwnd)
{
    // Titles of foreign records are readable; an invalid handle gives "".
    const platWindowRec* rec = platWindow_Rec(hwnd);
    return rec ? rec->title.c_str() : "";
}

platHwnd platWindow_GetParent(platHwnd hwnd)
{
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    return rec ? rec->parent : 0;
}

int platWindow_GetWindowProcessId(platHwnd hwnd)
{
    const platWindowRec* rec = platWindow_Rec(hwnd);
    // A foreign record's process id is not known here, so it reads as 0.
    if (!rec || rec->foreign)
        return 0;
    return platWindow_GetCurrentProcessId();
}

int platWindow_GetCurrentProcessId() { return (int)getpid(); }

void platWindow_Reset()
{
    // WM_DESTROY is not sent: SDL windows and locks are freed directly. Clearing the table makes
    // handles start again at 1, and the video subsystem stays up.
    for (auto& rec : g_windows) {
        if (!rec)
            continue;
        if (rec->sdl)
            SDL_DestroyWindow(rec->sdl);
        platWindow_ReleaseLock(rec.get());
    }
    g_windows.clear();
    g_classes.clear();
    g_queue.clear();
    g_hooks.clear();
    g_active = 0;
    g_focus = 0;
    platWindow_FreeCursors();
    g_logicalWidth = kDefaultLogicalWidth;
    g_logicalHeight = kDefaultLogicalHeight;
    g_cursorX = g_cursorY = 0;
    g_cursorCounter = 0;
    g_mouseKeys = 0;
    g_charLParam = 1;
    g_spaceTyped = false;
    g_scriptX = g_scriptY = 0;
}

void platWindow_Shutdown()
{
    // Top-level windows of this process are destroyed from last to first, each with WM_DESTROY and
    // its children, before everything is reset.
    for (size_t i = g_windows.size(); i > 0; i--)
        if (g_windows[i - 1] && !g_windows[i - 1]->foreign && g_windows[i - 1]->parent == 0)
            platWindow_DestroyWindow((platHwnd)i);
    platWindow_Reset();
    // With g_sdlVideo false, a later platWindow_UseSdl starts video again, unless an earlier start
    // failed.
    if (g_sdlVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_sdlVideo = false;
}
