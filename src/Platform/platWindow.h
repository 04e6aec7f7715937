// Windows, the message queue and activation of the platform stand-in. The
// window layer above it sees the message numbers, styles and metrics it was
// written for; an SDL2 backend or a scriptable headless twin sits underneath.
// The platWindow* modules implement it (the window table, the queue, focus,
// painting, keys, mouse, cursor, the SDL window and its events, the one-copy
// lock, list boxes and scripted input); what they share is platWindowState.h.
#pragma once
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Handles: pointer-sized; a window handle is its table index + 1, 0 = none.
typedef uintptr_t platHwnd;
typedef intptr_t platLResult;

// ---------------------------------------------------------------------------
// Message numbers (the values callers test).
enum : uint32_t {
    WM_NULL = 0x0000,          // nothing
    WM_CREATE = 0x0001,        // window created; sent before CreateWindow returns
    WM_DESTROY = 0x0002,       // window being destroyed; sent by DestroyWindow
    WM_MOVE = 0x0003,          // lParam = x | y << 16 of the client area
    WM_SIZE = 0x0005,          // lParam = width | height << 16 of the client area
    WM_ACTIVATE = 0x0006,      // wParam = WA_*; lParam = the other window (or 0)
    WM_SETFOCUS = 0x0007,      // keyboard focus gained; wParam = previous focus
    WM_KILLFOCUS = 0x0008,     // keyboard focus lost; wParam = new focus
    WM_PAINT = 0x000F,         // the update region is not empty; made when the queue is empty
    WM_CLOSE = 0x0010,         // close request; the default procedure destroys
    WM_QUIT = 0x0012,          // ends the loop; wParam = quit code; never dispatched
    WM_ERASEBKGND = 0x0014,    // sent by BeginPaint when the region was invalidated with erasing
    WM_SHOWWINDOW = 0x0018,    // wParam = shown
    WM_ACTIVATEAPP = 0x001C,   // wParam = 1 the application became active, 0 inactive
    WM_SETCURSOR = 0x0020,     // before each mouse message; wParam = window, lParam = HTCLIENT | message << 16
    WM_KEYDOWN = 0x0100,       // wParam = VK; lParam: repeat 0-15, scan code 16-23, extended 24
    WM_KEYUP = 0x0101,         // as WM_KEYDOWN, plus bits 30 and 31 set
    WM_CHAR = 0x0102,          // wParam = UTF-16 unit; lParam as the WM_KEYDOWN of the key that typed it
    WM_SYSKEYDOWN = 0x0104,    // WM_KEYDOWN with Alt held (bit 29 set)
    WM_SYSKEYUP = 0x0105,      // WM_KEYUP with Alt held
    WM_MOUSEMOVE = 0x0200,     // lParam = x | y << 16 (client pixels); wParam = MK_*
    WM_LBUTTONDOWN = 0x0201,   //
    WM_LBUTTONUP = 0x0202,     //
    WM_RBUTTONDOWN = 0x0204,   //
    WM_RBUTTONUP = 0x0205,     //
    WM_MBUTTONDOWN = 0x0207,   //
    WM_MBUTTONUP = 0x0208,     //
    WM_MOUSEWHEEL = 0x020A,    // wParam high word = signed delta (120 a notch)
    WM_USER = 0x0400,          // first private message number
};

// Hit-test code in the low word of WM_SETCURSOR's lParam.
enum : uint32_t {
    HTCLIENT = 1,
};

// Virtual-key codes (wParam of key messages) that callers test by name.
enum : uint32_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21, // Page Up
    VK_NEXT = 0x22,  // Page Down
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
};

// WM_ACTIVATE first parameter.
enum : uint32_t {
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
    WA_CLICKACTIVE = 2,
};

// Mouse key state in wParam of mouse messages.
enum : uint32_t {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// Window styles and extended styles.
enum : uint32_t {
    WS_OVERLAPPED = 0x00000000,
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_CAPTION = 0x00C00000, // WS_BORDER | WS_DLGFRAME
    WS_BORDER = 0x00800000,
    WS_DLGFRAME = 0x00400000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
    WS_EX_TOPMOST = 0x00000008,
};

// Class styles.
enum : uint32_t {
    CS_VREDRAW = 0x0001,
    CS_HREDRAW = 0x0002,
};

// Show commands.
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOW = 5,
};

// platWindow_SetWindowPos: insert-after values and flags.
constexpr platHwnd HWND_TOP = 0;
constexpr platHwnd HWND_TOPMOST = (platHwnd)-1;
constexpr platHwnd HWND_NOTOPMOST = (platHwnd)-2;
enum : uint32_t {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOACTIVATE = 0x0010,
};

// System metrics (fixed values of the stand-in, except the screen size).
enum : int {
    SM_CXSCREEN = 0,   // screen width (display, or 640 headless)
    SM_CYSCREEN = 1,   // screen height (display, or 480 headless)
    SM_CXVSCROLL = 2,  // 16
    SM_CYHSCROLL = 3,  // 16
    SM_CYCAPTION = 4,  // 19
    SM_CXBORDER = 5,   // 1
    SM_CYBORDER = 6,   // 1
    SM_CYMENU = 15,    // 19
    SM_CXFRAME = 32,   // 4
    SM_CYFRAME = 33,   // 4
};
int platWindow_GetSystemMetrics(int index);

// ---------------------------------------------------------------------------
// A queued message.
struct platMsg {
    platHwnd hwnd;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time; // platClock ticks when it was queued
};

typedef platLResult (*platWndProc)(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

// ---------------------------------------------------------------------------
// Classes and windows.
// Registers a window class; false when the name is already registered.
bool platWindow_RegisterClass(const char* className, uint32_t classStyle, platWndProc proc);
bool platWindow_UnregisterClass(const char* className);
// A window of this class and title exists, in this process or (for a
// top-level window) in another process of the same user: the handle, else 0.
// A window of another process is reported as a foreign handle.
platHwnd platWindow_FindWindow(const char* className, const char* title);
// The name of the per-user lock that a top-level window of this class and
// title holds: an abstract Unix socket, written as "@varkhollow-window-..."
// (as `ss -xl` lists it).
void platWindow_LockName(const char* className, const char* title, char* name, size_t size);
// Creates a window: sends WM_CREATE, then returns its handle (0 on failure:
// unknown class, or another process of this user holds the same class and
// title). Top-level windows of the SDL backend are SDL windows; WS_POPUP is
// borderless.
platHwnd platWindow_CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                                 int x, int y, int width, int height, platHwnd parent);
// Sends WM_DESTROY to the window (and first to its children), then frees it.
bool platWindow_DestroyWindow(platHwnd hwnd);
bool platWindow_IsWindow(platHwnd hwnd);
bool platWindow_ShowWindow(platHwnd hwnd, int showCommand);
bool platWindow_IsVisible(platHwnd hwnd);
void platWindow_UpdateWindow(platHwnd hwnd);
uint32_t platWindow_GetStyle(platHwnd hwnd);
void platWindow_SetStyle(platHwnd hwnd, uint32_t style);
uint32_t platWindow_GetExStyle(platHwnd hwnd);
// Moves, sizes and reorders (HWND_TOPMOST / HWND_NOTOPMOST) the window.
bool platWindow_SetWindowPos(platHwnd hwnd, platHwnd insertAfter, int x, int y, int width, int height,
                             uint32_t flags);
// The outer rectangle (frame included).
bool platWindow_GetWindowRect(platHwnd hwnd, int* x, int* y, int* width, int* height);
const char* platWindow_GetTitle(platHwnd hwnd);
platHwnd platWindow_GetParent(platHwnd hwnd);
// The process that owns the window (a foreign handle reports another id).
int platWindow_GetWindowProcessId(platHwnd hwnd);
int platWindow_GetCurrentProcessId();

// ---------------------------------------------------------------------------
// Queue and pump. Peek and Get read the SDL events first (SDL backend).
// Peek: the first waiting message, removed when `remove` is true.
bool platWindow_PeekMessage(platMsg* msg, bool remove);
// Get: the first message, waiting for one; returns false for WM_QUIT (the
// message is still stored in *msg).
bool platWindow_GetMessage(platMsg* msg);
// Waits until a message may be waiting, at most `timeoutMs`: blocks on the
// desktop's events, or, without a display (nobody else can post) or with a
// replaced clock, delays through the clock. Returns at once when one waits.
void platWindow_WaitMessage(uint32_t timeoutMs);
// Key messages: nothing to add (WM_CHAR comes from text input); true for key messages.
bool platWindow_TranslateMessage(const platMsg* msg);
// Calls the procedure of the message's window; 0 for unknown windows.
platLResult platWindow_DispatchMessage(const platMsg* msg);
bool platWindow_PostMessage(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);
void platWindow_PostQuitMessage(int exitCode);
platLResult platWindow_SendMessage(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);
// WM_CLOSE destroys the window; everything else returns 0.
platLResult platWindow_DefWindowProc(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);
// A modeless dialog takes a message addressed to itself or to one of its
// children: it is dispatched and true is returned.
bool platWindow_IsDialogMessage(platHwnd dialog, const platMsg* msg);
int platWindow_QueueLength();

// ---------------------------------------------------------------------------
// Activation and focus. Changing the active window posts WM_ACTIVATE to the
// window losing it (WA_INACTIVE, lParam = the new one) and to the one gaining
// it (WA_ACTIVE, lParam = the old one), and WM_ACTIVATEAPP when the owning
// process changes.
platHwnd platWindow_GetActiveWindow();
platHwnd platWindow_SetActiveWindow(platHwnd hwnd);
platHwnd platWindow_GetFocus();
platHwnd platWindow_SetFocus(platHwnd hwnd);

// ---------------------------------------------------------------------------
// Painting. A window's update rectangle grows with each invalidation; while it
// is not empty and no other message waits, Peek and Get hand out one WM_PAINT
// for it (again after each new invalidation). BeginPaint sends WM_ERASEBKGND
// when an invalidation asked for erasing, then validates the window; the
// default procedure does the same for a WM_PAINT nobody handled.
struct platRect {
    int32_t left, top, right, bottom;
};
struct platPaint {
    platRect rect; // the update rectangle when painting began
    bool erase;    // WM_ERASEBKGND was not handled
};
// A null rectangle means the whole client area.
bool platWindow_InvalidateRect(platHwnd hwnd, const platRect* rect, bool erase);
bool platWindow_ValidateRect(platHwnd hwnd, const platRect* rect);
// True when the update rectangle is not empty; it is stored when rect is set.
bool platWindow_GetUpdateRect(platHwnd hwnd, platRect* rect);
bool platWindow_BeginPaint(platHwnd hwnd, platPaint* paint);
void platWindow_EndPaint(platHwnd hwnd, const platPaint* paint);
// The client area's size in window pixels.
bool platWindow_GetClientSize(platHwnd hwnd, int* width, int* height);

// ---------------------------------------------------------------------------
// Mouse coordinates and the cursor. Mouse messages carry logical coordinates,
// 640 x 480 unless set:
// the presented page is shown as large as the client area allows with its
// aspect kept, centred between black bars; mouse messages map that part of
// the client area onto the logical size.
void platWindow_SetLogicalSize(int width, int height);
// Where a picture of pictureW x pictureH shows in a client area of
// clientW x clientH (the presenter draws it there).
platRect platWindow_FitPicture(int clientW, int clientH, int pictureW, int pictureH);
void platWindow_GetLogicalSize(int* width, int* height);
// The cursor's last position in logical coordinates, as the mouse messages
// gave it; SetCursorPos moves it (and the pointer of the real window).
void platWindow_GetCursorPos(int* x, int* y);
void platWindow_SetCursorPos(int x, int y);
// The cursor's display counter: the cursor shows while it is >= 0 (starts at 0).
// Returns the new counter.
int platWindow_ShowCursor(bool show);
int platWindow_GetCursorCounter();
// Cursor images: the system arrow and the program's own pictures by resource
// number (2333: the menu arrow). Handles are kept until shut-down; 0 = none.
typedef uintptr_t platHcursor;
enum : int {
    PLAT_IDC_ARROW = 32512,
    PLAT_CURSOR_MENU = 2333,
};
platHcursor platWindow_LoadCursor(int resourceId); // 0 for an unknown number
// Sets the image shown over the client area; returns the previous one.
platHcursor platWindow_SetCursor(platHcursor cursor);
platHcursor platWindow_GetCursor();
// Resource number of a loaded cursor (0 for none).
int platWindow_CursorResource(platHcursor cursor);
// The picture of a cursor resource: 32 x 32 ARGB pixels and the hot spot;
// false for an unknown number.
bool platWindow_CursorImage(int resourceId, uint32_t* argb1024, int* hotX, int* hotY);

// ---------------------------------------------------------------------------
// Scripted input on the headless queue: the same synthesis the SDL events go
// through, aimed at the focus window (keys) or the first top-level window.
// Keys by SDL scan code (USB usage numbers: A = 4, Return = 40, Escape = 41,
// Backspace = 42, Tab = 43, Space = 44, Right = 79, Left = 80, Down = 81,
// Up = 82, Left Shift = 225).
void platWindow_ScriptKey(int sdlScancode, bool down, bool repeat = false);
// Text as the keyboard's text input delivers it (UTF-8), after its key.
void platWindow_ScriptText(const char* utf8);
// Mouse positions are client pixels of the window; buttons 1 left, 2 middle, 3 right.
void platWindow_ScriptMouseMove(int x, int y);
void platWindow_ScriptMouseButton(int button, bool down);
// The client pixel of the first top-level window that shows logical position lx, ly.
void platWindow_ScriptLogicalToClient(int lx, int ly, int* x, int* y);
// The close box of the first top-level window.
void platWindow_ScriptClose();
// The desktop uncovered the window: its whole area is invalid, to be erased.
void platWindow_ScriptExpose();

// ---------------------------------------------------------------------------
// SDL glue for the other platform modules (input, display).
struct SDL_Window;
// The SDL window of the first top-level window; null when headless.
SDL_Window* platWindow_GetSdlWindow();
union SDL_Event;
typedef void (*platWindowSdlEventFn)(const SDL_Event* e);
// Called for every SDL event the pump reads, before it becomes a message.
void platWindow_AddSdlEventHook(platWindowSdlEventFn fn);
void platWindow_RemoveSdlEventHook(platWindowSdlEventFn fn);
// DirectInput-style scan code (extended keys with bit 7: up 200, left 203,
// right 205, down 208) of an SDL scan code; 0 when unmapped.
int platWindow_ScanFromSdlScancode(int sdlScancode);
// Windows virtual-key code of an SDL scan code; 0 when unmapped.
int platWindow_VkFromSdlScancode(int sdlScancode);

// ---------------------------------------------------------------------------
// List box: lines, a selection and a horizontal extent. Text is measured
// with the stand-in's fixed-width font.
enum : int {
    LB_ERR = -1,
    PLAT_LISTBOX_CHAR_WIDTH = 8, // pixels per character
};
platHwnd platWindow_ListBoxCreate(platHwnd parent);
int platWindow_ListBoxAddString(platHwnd listBox, const char* text); // index or LB_ERR
int platWindow_ListBoxDeleteString(platHwnd listBox, int index);     // lines left or LB_ERR
int platWindow_ListBoxGetCount(platHwnd listBox);
const char* platWindow_ListBoxGetText(platHwnd listBox, int index); // null when out of range
int platWindow_ListBoxSetCurSel(platHwnd listBox, int index);      // index or LB_ERR
int platWindow_ListBoxGetCurSel(platHwnd listBox);                 // LB_ERR when none
int platWindow_ListBoxGetHorizontalExtent(platHwnd listBox);
void platWindow_ListBoxSetHorizontalExtent(platHwnd listBox, int extent);
// Width in pixels of a text in the list box's font.
int platWindow_ListBoxTextWidth(platHwnd listBox, const char* text);

// ---------------------------------------------------------------------------
// Headless scripting for tests.
// A window that belongs to another process (for activation tests); it has no
// procedure and no messages are delivered to it.
platHwnd platWindow_HeadlessForeignWindow();
// Forgets every window, class, message and hook of this process; releases
// the instance locks.
void platWindow_Reset();
// Destroys every window and shuts the SDL video subsystem down.
void platWindow_Shutdown();
