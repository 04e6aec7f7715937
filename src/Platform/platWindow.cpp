// Windows, message queue and activation of the platform stand-in: a table of
// window records, one queue per process, SDL2 windows and events when a
// display is there, and nothing but the table and the queue when headless.
#include "Platform/platWindow.h"

#include "Platform/platClock.h"
#include "Platform/platSystem.h"

#include <SDL.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// Contents of a list-box window: its lines, the selected index or LB_ERR, and a horizontal extent
// that is only stored and read back.
struct platListBox {
    std::vector<std::string> lines;
    int selection = LB_ERR;
    int extent = 0;
};

// One window. A foreign record stands for a window of another process found through its instance
// lock: it has a class and title but takes no messages, and most calls skip it by going through
// platWindow_OwnRec.
struct platWindowRec {
    bool foreign = false;
    std::string className;
    std::string title;
    platWndProc proc = nullptr;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // 0 means top-level; only top-level windows get an SDL window, and only those with a title
    // claim an instance lock.
    platHwnd parent = 0;
    bool visible = false;
    // Set as DestroyWindow starts, so a second destroy from WM_DESTROY or from a parent's pass
    // returns at once, and FindWindow no longer finds the window.
    bool destroying = false;
    SDL_Window* sdl = nullptr;
    int lockFd = -1; // the per-user instance lock of a top-level window
    platRect update {}; // empty when right <= left or bottom <= top
    bool updateErase = false;
    bool paintPending = false; // a WM_PAINT is due for the update rectangle
    // Non-null only for windows made by ListBoxCreate; these have no procedure and never count as
    // the main window.
    std::unique_ptr<platListBox> listBox;
};

struct platWindowClass {
    std::string name;
    uint32_t style;
    platWndProc proc;
};

// Frame metrics of the stand-in (a classic desktop's defaults).
constexpr int kFrame = 4;
constexpr int kBorder = 1;
constexpr int kCaption = 19;
constexpr int kMenu = 19;
constexpr int kScrollBar = 16;
constexpr int kHeadlessScreenWidth = 640;
constexpr int kHeadlessScreenHeight = 480;
constexpr const char* kListBoxClass = "LISTBOX";

// Freed windows leave a null slot rather than shrinking the table, so a handle never names a
// different window until Reset clears everything.
std::vector<std::unique_ptr<platWindowRec>> g_windows; // handle = index + 1
std::vector<platWindowClass> g_classes;
// One FIFO for every window; entries with hwnd 0 are thread messages such as WM_QUIT.
std::deque<platMsg> g_queue;
std::vector<platWindowSdlEventFn> g_hooks;
// May hold a foreign window, while g_focus only ever holds an own window or 0.
platHwnd g_active = 0;
platHwnd g_focus = 0;
// Video is started lazily by platWindow_UseSdl; a failure is remembered so it is not tried again.
bool g_sdlVideo = false;
bool g_sdlVideoFailed = false;

// Input synthesis and the cursor.
constexpr int kDefaultLogicalWidth = 640;
constexpr int kDefaultLogicalHeight = 480;
int g_logicalWidth = kDefaultLogicalWidth;
int g_logicalHeight = kDefaultLogicalHeight;
int g_cursorX = 0, g_cursorY = 0;
// A display counter: the cursor shows while it is 0 or more.
int g_cursorCounter = 0;
uintptr_t g_mouseKeys = 0;      // MK_* of the buttons held
intptr_t g_charLParam = 1;      // lParam of the last key down, carried by its characters
bool g_spaceTyped = false;      // the Space key made its character; its text input is dropped

struct platCursorRec {
    int resourceId;
    SDL_Cursor* sdl;
};
std::vector<platCursorRec> g_cursors; // handle = index + 1
platHcursor g_cursor = 0;
int g_scriptX = 0, g_scriptY = 0; // client pixels of the scripted pointer

// Handle 0, handles past the table and freed slots give null; foreign records are returned, so
// callers that act on a window use OwnRec instead.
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

// The new handle is the table size after the push, so the first window ever added is handle 1.
platHwnd platWindow_AddRec(std::unique_ptr<platWindowRec> rec)
{
    g_windows.push_back(std::move(rec));
    return (platHwnd)g_windows.size();
}

const platWindowClass* platWindow_FindClass(const char* name)
{
    for (const platWindowClass& c : g_classes)
        if (strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    return nullptr;
}

// Headless mode or an earlier failure means no SDL windows; a failure here leaves
// platSystem_IsHeadless false while windows live only in the table.
bool platWindow_UseSdl()
{
    if (platSystem_IsHeadless() || g_sdlVideoFailed)
        return false;
    if (!g_sdlVideo) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            fprintf(stderr, "platWindow: no video (%s); running without a window\n", SDL_GetError());
            g_sdlVideoFailed = true;
            return false;
        }
        g_sdlVideo = true;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Instance lock: an abstract Unix socket named from the user, the class and
// the title. It disappears with the process, so a crash leaves nothing stale.

uint64_t platWindow_LockHash(const char* className, const char* title)
{
    // Each byte is xored in and then multiplied; the separator step between class and title keeps,
    // for instance, class "ab" with title "c" apart from class "a" with title "bc".
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const char* s) {
        for (; *s; s++) {
            h ^= (uint8_t)*s;
            h *= 1099511628211ull;
        }
    };
    mix(className);
    h ^= 0x1f;
    h *= 1099511628211ull;
    mix(title);
    return h;
}

int platWindow_FormatLockName(const char* className, const char* title, char* name, size_t size)
{
    // Scoped by user id, so two users running the program do not block each other; the hash is
    // printed as 16 hex digits.
    return snprintf(name, size, "varkhollow-window-%u-%016llx", (unsigned)getuid(),
                    (unsigned long long)platWindow_LockHash(className, title));
}

// The bound socket, -1 when another process holds the lock, -2 when locks
// are not available here (the program then goes on unguarded).
int platWindow_ClaimLock(const char* className, const char* title)
{
    // SOCK_CLOEXEC keeps the socket out of programs started with exec, which would otherwise keep
    // the name bound after this process ends.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -2;
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    char name[96];
    int len = platWindow_FormatLockName(className, title, name, sizeof name);
    // sun_path[0] stays zero from the value-initialised addr, which puts the name in the abstract
    // name space; the name is copied without its terminator.
    memcpy(addr.sun_path + 1, name, (size_t)len); // leading NUL: abstract name space
    // The length covers the leading zero and the name only; with abstract names every byte inside
    // the length belongs to the name, so the full sun_path would give a different name.
    socklen_t size = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + len);
    if (bind(fd, (const sockaddr*)&addr, size) == 0)
        return fd;
    int error = errno;
    close(fd);
    // EADDRINUSE means another process holds the name (-1); any other failure means locking is not
    // possible here (-2).
    return error == EADDRINUSE ? -1 : -2;
}

void platWindow_ReleaseLock(platWindowRec* rec)
{
    // Closing the only descriptor frees the name at once for other processes; negative values,
    // such as -2 from a failed claim, are left alone.
    if (rec->lockFd >= 0)
        close(rec->lockFd);
    rec->lockFd = -1;
}

// ---------------------------------------------------------------------------
// Activation.

bool platWindow_SameProcess(platHwnd a, platHwnd b)
{
    // Own windows report this process's id and foreign ones 0, so an own window never matches a
    // foreign one, while two foreign windows count as one process.
    return platWindow_GetWindowProcessId(a) == platWindow_GetWindowProcessId(b);
}

// Foreign windows and 0 receive nothing, so activating a foreign window posts only the old
// window's deactivation messages.
void platWindow_PostIfOwn(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (platWindow_OwnRec(hwnd))
        platWindow_PostMessage(hwnd, message, wParam, lParam);
}

// The old window is told first, with the new handle in lParam, and the new one after g_active
// changes, with the old handle. WM_ACTIVATEAPP goes out only when activation crosses processes,
// including to or from none. E.g. own A to 0 posts A WM_ACTIVATEAPP(0) and then
// WM_ACTIVATE(WA_INACTIVE, 0).
void platWindow_Activate(platHwnd next, uint32_t how)
{
    platHwnd previous = g_active;
    if (previous == next)
        return;
    bool processChanges = previous == 0 || next == 0 || !platWindow_SameProcess(previous, next);
    if (processChanges)
        platWindow_PostIfOwn(previous, WM_ACTIVATEAPP, 0, 0);
    platWindow_PostIfOwn(previous, WM_ACTIVATE, WA_INACTIVE, (intptr_t)next);
    g_active = next;
    if (processChanges)
        platWindow_PostIfOwn(next, WM_ACTIVATEAPP, 1, 0);
    platWindow_PostIfOwn(next, WM_ACTIVATE, how, (intptr_t)previous);
    // Focus follows activation to an own window and becomes 0 when a foreign window or none is
    // active.
    g_focus = platWindow_OwnRec(next) ? next : 0;
}

// ---------------------------------------------------------------------------
// SDL events to messages.

struct platKeyMap {
    uint8_t sdl;
    uint8_t scan; // DirectInput numbering: extended keys carry bit 7
    uint8_t vk;
};

// SDL scancode to scan code and virtual key; keys not listed make no messages. Left and right
// modifiers share a virtual key and differ only by scan code.
const platKeyMap kKeyMap[] = {
    {SDL_SCANCODE_A, 30, 'A'}, {SDL_SCANCODE_B, 48, 'B'}, {SDL_SCANCODE_C, 46, 'C'},
    {SDL_SCANCODE_D, 32, 'D'}, {SDL_SCANCODE_E, 18, 'E'}, {SDL_SCANCODE_F, 33, 'F'},
    {SDL_SCANCODE_G, 34, 'G'}, {SDL_SCANCODE_H, 35, 'H'}, {SDL_SCANCODE_I, 23, 'I'},
    {SDL_SCANCODE_J, 36, 'J'}, {SDL_SCANCODE_K, 37, 'K'}, {SDL_SCANCODE_L, 38, 'L'},
    {SDL_SCANCODE_M, 50, 'M'}, {SDL_SCANCODE_N, 49, 'N'}, {SDL_SCANCODE_O, 24, 'O'},
    {SDL_SCANCODE_P, 25, 'P'}, {SDL_SCANCODE_Q, 16, 'Q'}, {SDL_SCANCODE_R, 19, 'R'},
    {SDL_SCANCODE_S, 31, 'S'}, {SDL_SCANCODE_T, 20, 'T'}, {SDL_SCANCODE_U, 22, 'U'},
    {SDL_SCANCODE_V, 47, 'V'}, {SDL_SCANCODE_W, 17, 'W'}, {SDL_SCANCODE_X, 45, 'X'},
    {SDL_SCANCODE_Y, 21, 'Y'}, {SDL_SCANCODE_Z, 44, 'Z'},
    {SDL_SCANCODE_1, 2, '1'}, {SDL_SCANCODE_2, 3, '2'}, {SDL_SCANCODE_3, 4, '3'},
    {SDL_SCANCODE_4, 5, '4'}, {SDL_SCANCODE_5, 6, '5'}, {SDL_SCANCODE_6, 7, '6'},
    {SDL_SCANCODE_7, 8, '7'}, {SDL_SCANCODE_8, 9, '8'}, {SDL_SCANCODE_9, 10, '9'},
    {SDL_SCANCODE_0, 11, '0'},
    {SDL_SCANCODE_RETURN, 28, 0x0D}, {SDL_SCANCODE_ESCAPE, 1, 0x1B}, {SDL_SCANCODE_BACKSPACE, 14, 0x08},
    {SDL_SCANCODE_TAB, 15, 0x09}, {SDL_SCANCODE_SPACE, 57, 0x20}, {SDL_SCANCODE_MINUS, 12, 0xBD},
    {SDL_SCANCODE_EQUALS, 13, 0xBB}, {SDL_SCANCODE_LEFTBRACKET, 26, 0xDB}, {SDL_SCANCODE_RIGHTBRACKET, 27, 0xDD},
    {SDL_SCANCODE_BACKSLASH, 43, 0xDC}, {SDL_SCANCODE_SEMICOLON, 39, 0xBA}, {SDL_SCANCODE_APOSTROPHE, 40, 0xDE},
    {SDL_SCANCODE_GRAVE, 41, 0xC0}, {SDL_SCANCODE_COMMA, 51, 0xBC}, {SDL_SCANCODE_PERIOD, 52, 0xBE},
    {SDL_SCANCODE_SLASH, 53, 0xBF}, {SDL_SCANCODE_CAPSLOCK, 58, 0x14},
    {SDL_SCANCODE_F1, 59, 0x70}, {SDL_SCANCODE_F2, 60, 0x71}, {SDL_SCANCODE_F3, 61, 0x72},
    {SDL_SCANCODE_F4, 62, 0x73}, {SDL_SCANCODE_F5, 63, 0x74}, {SDL_SCANCODE_F6, 64, 0x75},
    {SDL_SCANCODE_F7, 65, 0x76}, {SDL_SCANCODE_F8, 66, 0x77}, {SDL_SCANCODE_F9, 67, 0x78},
    {SDL_SCANCODE_F10, 68, 0x79}, {SDL_SCANCODE_F11, 87, 0x7A}, {SDL_SCANCODE_F12, 88, 0x7B},
    {SDL_SCANCODE_PRINTSCREEN, 183, 0x2C}, {SDL_SCANCODE_SCROLLLOCK, 70, 0x91}, {SDL_SCANCODE_PAUSE, 197, 0x13},
    {SDL_SCANCODE_INSERT, 210, 0x2D}, {SDL_SCANCODE_HOME, 199, 0x24}, {SDL_SCANCODE_PAGEUP, 201, 0x21},
    {SDL_SCANCODE_DELETE, 211, 0x2E}, {SDL_SCANCODE_END, 207, 0x23}, {SDL_SCANCODE_PAGEDOWN, 209, 0x22},
    {SDL_SCANCODE_RIGHT, 205, 0x27}, {SDL_SCANCODE_LEFT, 203, 0x25}, {SDL_SCANCODE_DOWN, 208, 0x28},
    {SDL_SCANCODE_UP, 200, 0x26}, {SDL_SCANCODE_NUMLOCKCLEAR, 69, 0x90},
    {SDL_SCANCODE_KP_DIVIDE, 181, 0x6F}, {SDL_SCANCODE_KP_MULTIPLY, 55, 0x6A}, {SDL_SCANCODE_KP_MINUS, 74, 0x6D},
    {SDL_SCANCODE_KP_PLUS, 78, 0x6B}, {SDL_SCANCODE_KP_ENTER, 156, 0x0D}, {SDL_SCANCODE_KP_1, 79, 0x61},
    {SDL_SCANCODE_KP_2, 80, 0x62}, {SDL_SCANCODE_KP_3, 81, 0x63}, {SDL_SCANCODE_KP_4, 75, 0x64},
    {SDL_SCANCODE_KP_5, 76, 0x65}, {SDL_SCANCODE_KP_6, 77, 0x66}, {SDL_SCANCODE_KP_7, 71, 0x67},
    {SDL_SCANCODE_KP_8, 72, 0x68}, {SDL_SCANCODE_KP_9, 73, 0x69}, {SDL_SCANCODE_KP_0, 82, 0x60},
    {SDL_SCANCODE_KP_PERIOD, 83, 0x6E}, {SDL_SCANCODE_NONUSBACKSLASH, 86, 0xE2},
    {SDL_SCANCODE_LCTRL, 29, 0x11}, {SDL_SCANCODE_LSHIFT, 42, 0x10}, {SDL_SCANCODE_LALT, 56, 0x12},
    {SDL_SCANCODE_LGUI, 219, 0x5B}, {SDL_SCANCODE_RCTRL, 157, 0x11}, {SDL_SCANCODE_RSHIFT, 54, 0x10},
    {SDL_SCANCODE_RALT, 184, 0x12}, {SDL_SCANCODE_RGUI, 220, 0x5C},
};

const platKeyMap* platWindow_FindKey(int sdlScancode)
{
    for (const platKeyMap& k : kKeyMap)
        if (k.sdl == sdlScancode)
            return &k;
    return nullptr;
}

// 0 when the event's window is not one of ours, for instance one already destroyed.
platHwnd platWindow_FromSdlId(uint32_t windowId)
{
    for (size_t i = 0; i < g_windows.size(); i++) {
        const platWindowRec* rec = g_windows[i].get();
        if (rec && rec->sdl && SDL_GetWindowID(rec->sdl) == windowId)
            return (platHwnd)(i + 1);
    }
    return 0;
}

// The lowest-handled own top-level window that is not a list box; it acts as the main window for
// close requests, scripted input and keys with no focus or active window.
platHwnd platWindow_FirstTopLevel()
{
    for (size_t i = 0; i < g_windows.size(); i++) {
        const platWindowRec* rec = g_windows[i].get();
        if (rec && !rec->foreign && rec->parent == 0 && !rec->listBox)
            return (platHwnd)(i + 1);
    }
    return 0;
}

// Keys go to the focus, else the active window, else the main window; with no windows at all they
// are posted with hwnd 0.
platHwnd platWindow_KeyTarget()
{
    if (g_focus)
        return g_focus;
    return g_active ? g_active : platWindow_FirstTopLevel();
}

// Keys that make a character of their own when they go down (the text input
// has none for them, or, for Space, one that is dropped).
char16_t platWindow_KeyChar(uint8_t vk)
{
    switch (vk) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE: return vk;
    default: return 0;
    }
}

void platWindow_PostKey(int sdlScancode, bool down, bool repeat, bool alt)
{
    const platKeyMap* map = platWindow_FindKey(sdlScancode);
    if (!map)
        return;
    // Repeat count 1 in the low word, the scan code's low 7 bits at bit 16, bit 24 for extended
    // keys, bit 29 with Alt. E.g. Right arrow, scan 205: 205 & 0x7F = 77, so lParam = 1 | 77 << 16
    // | 1 << 24 = 0x014D0001.
    uint32_t lParam = 1u | (uint32_t)(map->scan & 0x7F) << 16;
    if (map->scan & 0x80)
        lParam |= 1u << 24;
    if (alt)
        lParam |= 1u << 29;
    if (down && repeat)
        lParam |= 1u << 30;
    // A key up sets bits 30 and 31 together; bit 30 alone above marks a repeat.
    if (!down)
        lParam |= 3u << 30;
    uint32_t message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    platHwnd target = platWindow_KeyTarget();
    platWindow_PostMessage(target, message, map->vk, (intptr_t)lParam);
    // Key ups and Alt combinations post no WM_CHAR and leave the remembered lParam and Space flag
    // as they were.
    if (!down || alt)
        return;
    // Remembered so the WM_CHARs of the text input that follows this key carry its scan code.
    g_charLParam = (intptr_t)lParam;
    g_spaceTyped = false;
    if (char16_t c = platWindow_KeyChar(map->vk)) {
        platWindow_PostMessage(target, WM_CHAR, c, (intptr_t)lParam);
        // Space posts its own WM_CHAR here; the flag tells TranslateText to drop the " " text
        // event for the same press, so the character is not doubled.
        g_spaceTyped = c == VK_SPACE;
    }
}

void platWindow_TranslateKey(const SDL_KeyboardEvent& key)
{
    // KMOD_ALT covers either Alt key.
    platWindow_PostKey(key.keysym.scancode, key.type == SDL_KEYDOWN, key.repeat != 0,
                       (key.keysym.mod & KMOD_ALT) != 0);
}

// The next code point of UTF-8 text; malformed bytes stand for themselves.
uint32_t platWindow_NextCodePoint(const uint8_t** text)
{
    // A lead byte of 0xC0 or more sets the count of continuation bytes (0xF0 up: 3, 0xE0 up: 2,
    // else 1), and the mask keeps its payload bits. Reading stops at the first byte that is not
    // 10xxxxxx, terminator included, so a cut sequence yields a partial value. E.g. E2 82 AC: 0xE2
    // & 0x0F = 2, then 0x82, then 0x82 << 6 | 0x2C = 0x20AC.
    const uint8_t* p = *text;
    uint32_t c = *p++;
    if (c >= 0xC0) {
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        c &= 0x3F >> more;
        for (; more > 0 && (*p & 0xC0) == 0x80; more--)
            c = c << 6 | (*p++ & 0x3F);
    }
    *text = p;
    return c;
}

// Text input as WM_CHAR in UTF-16 (a pair of surrogates above U+FFFF), each
// carrying the scan code of the key that typed it.
void platWindow_TranslateText(const char* utf8)
{
    // Dropped only when the text is exactly one space right after a Space key down; the flag is
    // cleared for every text event, so it pairs with the next one only.
    bool dropSpace = g_spaceTyped && utf8[0] == ' ' && utf8[1] == 0;
    g_spaceTyped = false;
    if (dropSpace)
        return;
    platHwnd target = platWindow_KeyTarget();
    const uint8_t* p = (const uint8_t*)utf8;
    while (*p) {
        uint32_t c = platWindow_NextCodePoint(&p);
        // Control characters and DEL are skipped because keys such as Return and Tab already made
        // theirs on key down; surrogate code points and values past U+10FFFF are skipped too.
        if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            continue;
        // E.g. U+1F600: 0x1F600 - 0x10000 = 0xF600, giving 0xD800 | 0x3D = 0xD83D and then 0xDC00
        // | 0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            platWindow_PostMessage(target, WM_CHAR, 0xD800 | c >> 10, g_charLParam);
            platWindow_PostMessage(target, WM_CHAR, 0xDC00 | (c & 0x3FF), g_charLParam);
        } else {
            platWindow_PostMessage(target, WM_CHAR, c, g_charLParam);
        }
    }
}

// x in the low 16 bits and y in the high 16; negative values keep their low 16 bits, so x = -1
// gives 0xFFFF.
intptr_t platWindow_PackXY(int x, int y) { return (intptr_t)(uint32_t)((x & 0xFFFF) | (y & 0xFFFF) << 16); }

void platWindow_ClientSizeOf(const platWindowRec* rec, int* width, int* height)
{
    // An SDL window is already sized by its client area; without one, frame and caption come off
    // the stored outer size when the style has either. E.g. 648 x 507 captioned gives 640 x 480.
    if (rec->sdl) {
        SDL_GetWindowSize(rec->sdl, width, height);
        return;
    }
    *width = rec->width, *height = rec->height;
    if ((rec->style & WS_CAPTION) || (rec->style & WS_THICKFRAME)) {
        *width -= 2 * kFrame;
        *height -= 2 * kFrame + kCaption;
    }
}

// Client pixels to logical coordinates, inside the logical area: the part
// of the client area that shows the picture is the logical area.
void platWindow_ToLogical(platHwnd hwnd, int x, int y, int* lx, int* ly)
{
    // E.g. client 1280 x 720 and logical 640 x 480: the picture spans x 160 to 1120, so client x
    // 640 maps to (640 - 160) * 640 / 960 = 320; points in the bars clamp to the nearest edge.
    int width = 0, height = 0;
    // For a foreign or unknown window the size stays 0 and the pixels are only clamped.
    if (const platWindowRec* rec = platWindow_OwnRec(hwnd))
        platWindow_ClientSizeOf(rec, &width, &height);
    if (width > 0 && height > 0) {
        const platRect r = platWindow_FitPicture(width, height, g_logicalWidth, g_logicalHeight);
        x = (int)((int64_t)(x - r.left) * g_logicalWidth / std::max(r.right - r.left, 1));
        y = (int)((int64_t)(y - r.top) * g_logicalHeight / std::max(r.bottom - r.top, 1));
    }
    *lx = std::clamp(x, 0, g_logicalWidth - 1);
    *ly = std::clamp(y, 0, g_logicalHeight - 1);
}

platHwnd platWindow_MouseTarget(platHwnd hwnd) { return hwnd ? hwnd : platWindow_FirstTopLevel(); }

// A mouse message at client pixels: the set-cursor message first, as the
// desktop sends it before every mouse message over the client area.
void platWindow_PostMouse(platHwnd hwnd, uint32_t message, int x, int y)
{
    // Every mouse message moves the logical cursor, so GetCursorPos follows the pointer.
    hwnd = platWindow_MouseTarget(hwnd);
    platWindow_ToLogical(hwnd, x, y, &g_cursorX, &g_cursorY);
    // lParam carries HTCLIENT in the low word and the mouse message in the high word, which
    // DefWindowProc's WM_SETCURSOR reads.
    platWindow_PostMessage(hwnd, WM_SETCURSOR, hwnd, (intptr_t)(HTCLIENT | message << 16));
    platWindow_PostMessage(hwnd, message, g_mouseKeys, platWindow_PackXY(g_cursorX, g_cursorY));
}

void platWindow_PostMouseButton(platHwnd hwnd, int button, bool down, int x, int y)
{
    // Rows for buttons 1 to 3: down message, up message, MK flag.
    static const uint32_t kMessages[3][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                                             {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
                                             {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}};
    if (button < 1 || button > 3)
        return;
    const uint32_t* m = kMessages[button - 1];
    // The flags change before posting, so a down message already lists its button and an up
    // message no longer does.
    if (down)
        g_mouseKeys |= m[2];
    else
        g_mouseKeys &= ~(uintptr_t)m[2];
    platWindow_PostMouse(hwnd, down ? m[0] : m[1], x, y);
}

// The client pixel of the logical cursor position.
void platWindow_ToClient(platHwnd hwnd, int lx, int ly, int* x, int* y)
{
    // The inverse of ToLogical without clamping; for a non-own window the logical size serves as
    // client size, making the mapping the identity. With 1280 x 720 and 640 x 480, logical x 320
    // gives 160 + 320 * 960 / 640 = 640.
    int width = g_logicalWidth, height = g_logicalHeight;
    if (const platWindowRec* rec = platWindow_OwnRec(hwnd))
        platWindow_ClientSizeOf(rec, &width, &height);
    const platRect r = platWindow_FitPicture(width, height, g_logicalWidth, g_logicalHeight);
    *x = r.left + (int)((int64_t)lx * (r.right - r.left) / g_logicalWidth);
    *y = r.top + (int)((int64_t)ly * (r.bottom - r.top) / g_logicalHeight);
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
        // Only the active window's loss deactivates, so a late FOCUS_LOST of a window that is no
        // longer active does not clear its successor.
        if (g_active == hwnd)
            platWindow_Activate(0, WA_ACTIVE); // to a window of another program
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: platWindow_PostMessage(hwnd, WM_SIZE, 0, platWindow_PackXY(w.data1, w.data2)); break;
    case SDL_WINDOWEVENT_MOVED: platWindow_PostMessage(hwnd, WM_MOVE, 0, platWindow_PackXY(w.data1, w.data2)); break;
    // The whole client area with erase, leading to a WM_PAINT once the queue runs empty.
    case SDL_WINDOWEVENT_EXPOSED: platWindow_InvalidateRect(hwnd, nullptr, true); break;
    default: break;
    }
}

// The program is asked to end (the desktop's quit, a signal): the main
// window gets its close, so the program ends the way the close box ends it.
void platWindow_RequestClose()
{
    // The main window gets WM_CLOSE; without one a WM_QUIT is posted so the message loop still
    // ends.
    if (platHwnd main = platWindow_FirstTopLevel())
        platWindow_PostMessage(main, WM_CLOSE, 0, 0);
    else
        platWindow_PostQuitMessage(0);
}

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
        // Wheel notches times 120 in the high word of wParam, with no position in lParam; one
        // notch down, y = -1, gives 0xFF88. Over no window of ours it is posted with hwnd 0.
        platWindow_PostMessage(platWindow_FromSdlId(e.wheel.windowID), WM_MOUSEWHEEL,
                               (uintptr_t)(uint16_t)(int16_t)(e.wheel.y * 120) << 16, 0);
        break;
    default: break;
    }
}

void platWindow_PumpSdl()
{
    // Does nothing until SDL video is started; each event reaches every hook before it is
    // translated.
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

// ---------------------------------------------------------------------------
// SDL window of a top-level window.

void platWindow_ApplySdlStyle(platWindowRec* rec)
{
    // Bordered with a caption or thick frame, resizable only with a thick frame, always on top
    // with WS_EX_TOPMOST.
    if (!rec->sdl)
        return;
    bool framed = (rec->style & WS_CAPTION) != 0 || (rec->style & WS_THICKFRAME) != 0;
    SDL_SetWindowBordered(rec->sdl, framed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(rec->sdl, (rec->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(rec->sdl, (rec->exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

// The SDL window is sized by its client area: the outer size less the frame.
void platWindow_ApplySdlSize(platWindowRec* rec)
{
    if (!rec->sdl)
        return;
    int width = rec->width, height = rec->height;
    if ((rec->style & WS_CAPTION) || (rec->style & WS_THICKFRAME)) {
        width -= 2 * kFrame;
        height -= 2 * kFrame + kCaption;
    }
    // At least one pixel each way; the position is the stored outer x and y as they are.
    SDL_SetWindowSize(rec->sdl, std::max(width, 1), std::max(height, 1));
    SDL_SetWindowPosition(rec->sdl, rec->x, rec->y);
}

void platWindow_CreateSdlWindow(platWindowRec* rec)
{
    // Child windows, and all windows without SDL video, stay in the table only.
    if (rec->parent != 0 || !platWindow_UseSdl())
        return;
    uint32_t flags = rec->visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // Created at the outer size; ApplySdlSize then shrinks it to the client size.
    rec->sdl = SDL_CreateWindow(rec->title.c_str(), rec->x, rec->y, std::max(rec->width, 1),
                                std::max(rec->height, 1), flags);
    if (!rec->sdl) {
        fprintf(stderr, "platWindow: cannot open a window (%s)\n", SDL_GetError());
        return;
    }
    platWindow_ApplySdlStyle(rec);
    platWindow_ApplySdlSize(rec);
}

void platWindow_FreeRec(platHwnd hwnd)
{
    platWindowRec* rec = platWindow_Rec(hwnd);
    if (!rec)
        return;
    if (rec->sdl)
        SDL_DestroyWindow(rec->sdl);
    platWindow_ReleaseLock(rec);
    // The slot is nulled, not erased, so other handles keep their indexes.
    g_windows[hwnd - 1].reset();
    // Queued messages for the handle are dropped, so none reaches a later dispatch; active and
    // focus below are cleared without deactivation messages.
    g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(), [hwnd](const platMsg& m) { return m.hwnd == hwnd; }),
                  g_queue.end());
    if (g_active == hwnd)
        g_active = 0;
    if (g_focus == hwnd)
        g_focus = 0;
}

platListBox* platWindow_ListBox(platHwnd hwnd)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    return rec ? rec->listBox.get() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

int platWindow_GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        SDL_DisplayMode mode;
        // Asking for the screen may start SDL video; without it the headless 640 x 480 is
        // reported. Unknown indexes give 0.
        if (platWindow_UseSdl() && SDL_GetCurrentDisplayMode(0, &mode) == 0)
            return index == SM_CXSCREEN ? mode.w : mode.h;
        return index == SM_CXSCREEN ? kHeadlessScreenWidth : kHeadlessScreenHeight;
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return kScrollBar;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CYMENU: return kMenu;
    case SM_CXFRAME:
    case SM_CYFRAME: return kFrame;
    default: return 0;
    }
}

bool platWindow_RegisterClass(const char* className, uint32_t classStyle, platWndProc proc)
{
    // Rejects null, empty, and names already registered in any case.
    if (!className || !*className || platWindow_FindClass(className))
        return false;
    g_classes.push_back({className, classStyle, proc});
    return true;
}

bool platWindow_UnregisterClass(const char* className)
{
    // Windows already created keep their copies of the name and procedure and go on working.
    for (auto it = g_classes.begin(); it != g_classes.end(); ++it) {
        if (strcasecmp(it->name.c_str(), className) == 0) {
            g_classes.erase(it);
            return true;
        }
    }
    return false;
}

void platWindow_LockName(const char* className, const char* title, char* name, size_t size)
{
    // '@' takes the place of the abstract name's leading zero, followed by the same name ClaimLock
    // binds.
    if (size > 1)
        platWindow_FormatLockName(className, title, name + 1, size - 1);
    if (size > 0)
        name[0] = '@';
}

platHwnd platWindow_FindWindow(const char* className, const char* title)
{
    // Own, live windows match first; the title is compared only when one is given.
    for (size_t i = 0; i < g_windows.size(); i++) {
        const platWindowRec* rec = g_windows[i].get();
        if (rec && !rec->foreign && !rec->destroying && strcasecmp(rec->className.c_str(), className) == 0 &&
            (!title || rec->title == title))
            return (platHwnd)(i + 1);
    }
    if (!title)
        return 0;
    // The probe binds and at once releases the name if it is free; -2, with no locking here, also
    // finds nothing.
    int fd = platWindow_ClaimLock(className, title);
    if (fd >= 0)
        close(fd);
    if (fd != -1)
        return 0;
    // Another process holds the lock: a foreign record is added and returned, a new one on each
    // such call.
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
    // Unknown classes and parents that are not own windows give 0.
    if (!cls || (parent && !platWindow_OwnRec(parent)))
        return 0;
    auto rec = std::make_unique<platWindowRec>();
    rec->className = cls->name;
    rec->title = title ? title : "";
    rec->proc = cls->proc;
    rec->style = style;
    rec->exStyle = exStyle;
    rec->x = x, rec->y = y, rec->width = width, rec->height = height;
    rec->parent = parent;
    rec->visible = (style & WS_VISIBLE) != 0;
    // Only top-level windows with a title claim the lock; -2 goes on unguarded, and ReleaseLock
    // leaves it alone.
    if (parent == 0 && title) {
        rec->lockFd = platWindow_ClaimLock(className, title);
        if (rec->lockFd == -1)
            return 0; // the same window is already open in another process
    }
    platWindowRec* raw = rec.get();
    platHwnd hwnd = platWindow_AddRec(std::move(rec));
    // The SDL window exists before WM_CREATE, so the procedure can already use it.
    platWindow_CreateSdlWindow(raw);
    // WM_CREATE returning -1 aborts: the record, its SDL window and its lock are freed and 0 is
    // returned.
    if (raw->proc && raw->proc(hwnd, WM_CREATE, 0, 0) == -1) {
        platWindow_FreeRec(hwnd);
        return 0;
    }
    // Looked up again because WM_CREATE may have destroyed the window; a visible top-level window
    // becomes active at once.
    if (platWindow_OwnRec(hwnd) && parent == 0 && platWindow_OwnRec(hwnd)->visible)
        platWindow_Activate(hwnd, WA_ACTIVE);
    return hwnd;
}

bool platWindow_DestroyWindow(platHwnd hwnd)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec || rec->destroying)
        return false;
    rec->destroying = true;
    platWndProc proc = rec->proc;
    // WM_DESTROY arrives while the window and its children still exist.
    if (proc)
        proc(hwnd, WM_DESTROY, 0, 0);
    // Children go depth first; the size is read on each pass, and freed slots stay null so the
    // indexes hold.
    for (size_t i = 0; i < g_windows.size(); i++)
        if (g_windows[i] && g_windows[i]->parent == hwnd)
            platWindow_DestroyWindow((platHwnd)(i + 1));
    platWindow_FreeRec(hwnd);
    return true;
}

bool platWindow_IsWindow(platHwnd hwnd) { return platWindow_Rec(hwnd) != nullptr; }

bool platWindow_ShowWindow(platHwnd hwnd, int showCommand)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    bool wasVisible = rec->visible;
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
    // Showing a hidden top-level window activates it; hiding never deactivates.
    if (rec->visible && !wasVisible && rec->parent == 0)
        platWindow_Activate(hwnd, WA_ACTIVE);
    return wasVisible;
}

bool platWindow_IsVisible(platHwnd hwnd)
{
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    return rec && rec->visible;
}

// Painting happens when the queue runs empty, through PeekPaint, so nothing is forced here.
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
    // Only the SDL border, resizability and topmost flag follow; the SDL window keeps its client
    // size.
    rec->style = style;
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
    // Only HWND_TOPMOST and HWND_NOTOPMOST change anything; there is no other stacking order.
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST)
            rec->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST)
            rec->exStyle &= ~WS_EX_TOPMOST;
    }
    platWindow_ApplySdlStyle(rec);
    // ApplySdlSize sets both size and position, so a move alone sends the size again.
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE))
        platWindow_ApplySdlSize(rec);
    return true;
}

bool platWindow_GetWindowRect(platHwnd hwnd, int* x, int* y, int* width, int* height)
{
    // The stored outer geometry, which only CreateWindow and SetWindowPos change.
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    *x = rec->x, *y = rec->y, *width = rec->width, *height = rec->height;
    return true;
}

const char* platWindow_GetTitle(platHwnd hwnd)
{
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
    if (!rec || rec->foreign)
        return 0;
    return platWindow_GetCurrentProcessId();
}

int platWindow_GetCurrentProcessId() { return (int)getpid(); }

// ---------------------------------------------------------------------------

namespace {

// The first window with a paint due; its WM_PAINT counts as handed out when removed.
bool platWindow_PeekPaint(platMsg* msg, bool remove)
{
    // Windows are scanned in handle order, so the lowest handle paints first; called only on an
    // empty queue, paints come after every posted message.
    for (size_t i = 0; i < g_windows.size(); i++) {
        platWindowRec* rec = g_windows[i].get();
        if (!rec || rec->foreign || !rec->paintPending)
            continue;
        *msg = platMsg {(platHwnd)(i + 1), WM_PAINT, 0, 0, platClock_GetTicks()};
        // A peek without removal leaves the flag, so the same paint comes back until it is removed
        // or validated.
        if (remove)
            rec->paintPending = false;
        return true;
    }
    return false;
}

} // namespace

bool platWindow_PeekMessage(platMsg* msg, bool remove)
{
    // Every peek pumps SDL and turns a waiting quit signal into a close request, so even a peek
    // that removes nothing can grow the queue.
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
    // Returns at once for a zero timeout or when anything waits, a due paint included.
    if (timeoutMs == 0 || platWindow_PeekMessage(&waiting, false))
        return;
    // Nothing but this thread posts on the headless queue, and a replaced
    // clock must not stand still while the real one runs: a plain delay.
    if (!g_sdlVideo || platClock_IsReplaced()) {
        platClock_Delay(timeoutMs);
        return;
    }
    // A null event leaves the event in SDL's queue for the next pump.
    SDL_WaitEventTimeout(nullptr, (int)timeoutMs);
}

bool platWindow_GetMessage(platMsg* msg)
{
    // Polls every 10 ms while SDL video runs; WM_QUIT is removed like any other message, and only
    // it makes the result false.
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
    // WM_CHAR is already posted while keys are translated, so this only tells whether the message
    // was a key message.
    return msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_SYSKEYDOWN ||
           msg->message == WM_SYSKEYUP;
}

platLResult platWindow_DispatchMessage(const platMsg* msg)
{
    // Thread messages, foreign and unknown windows and windows with no procedure give 0 without
    // any call.
    const platWindowRec* rec = platWindow_OwnRec(msg->hwnd);
    if (!rec || !rec->proc)
        return 0;
    return rec->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

bool platWindow_PostMessage(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // hwnd 0 is always taken as a thread message; foreign, freed and unknown handles are refused.
    if (hwnd != 0 && !platWindow_OwnRec(hwnd))
        return false;
    g_queue.push_back(platMsg {hwnd, message, wParam, lParam, platClock_GetTicks()});
    return true;
}

void platWindow_PostQuitMessage(int exitCode)
{
    // The exit code rides in wParam; the quit waits behind every message already queued.
    g_queue.push_back(platMsg {0, WM_QUIT, (uintptr_t)(intptr_t)exitCode, 0, platClock_GetTicks()});
}

platLResult platWindow_SendMessage(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Calls the procedure at once, bypassing the queue and its order.
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec || !rec->proc)
        return 0;
    return rec->proc(hwnd, message, wParam, lParam);
}

platLResult platWindow_DefWindowProc(platHwnd hwnd, uint32_t message, uintptr_t, intptr_t lParam)
{
    switch (message) {
    // Destroys the window; nothing here posts WM_QUIT.
    case WM_CLOSE: platWindow_DestroyWindow(hwnd); break;
    case WM_PAINT: {
        platPaint paint;
        // BeginPaint validates the update area, so a later invalidation starts from empty.
        if (platWindow_BeginPaint(hwnd, &paint))
            platWindow_EndPaint(hwnd, &paint);
        break;
    }
    // Returning 1 tells BeginPaint the background was erased, so paint.erase stays false.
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
    // Messages for the dialog or its direct children are dispatched here and reported handled;
    // thread messages and grandchildren are not.
    if (!platWindow_OwnRec(dialog) || msg->hwnd == 0)
        return false;
    if (msg->hwnd != dialog && platWindow_GetParent(msg->hwnd) != dialog)
        return false;
    platWindow_DispatchMessage(msg);
    return true;
}

int platWindow_QueueLength() { return (int)g_queue.size(); }

platHwnd platWindow_GetActiveWindow() { return g_active; }

platHwnd platWindow_SetActiveWindow(platHwnd hwnd)
{
    platHwnd previous = g_active;
    // Foreign handles are accepted and 0 deactivates; an unknown handle returns 0 and changes
    // nothing.
    if (hwnd != 0 && !platWindow_Rec(hwnd))
        return 0;
    platWindow_Activate(hwnd, WA_ACTIVE);
    return previous;
}

platHwnd platWindow_GetFocus() { return g_focus; }

platHwnd platWindow_SetFocus(platHwnd hwnd)
{
    platHwnd previous = g_focus;
    // Foreign and unknown handles leave the focus as it was, yet the old focus is still returned;
    // no focus messages are posted.
    if (hwnd == 0 || platWindow_OwnRec(hwnd))
        g_focus = hwnd;
    return previous;
}

// ---------------------------------------------------------------------------

namespace {

bool platWindow_IsEmpty(const platRect& r) { return r.right <= r.left || r.bottom <= r.top; }

platRect platWindow_ClientRect(const platWindowRec* rec)
{
    int width = 0, height = 0;
    platWindow_ClientSizeOf(rec, &width, &height);
    // A stored size smaller than the frame clamps to 0, giving an empty rectangle.
    return platRect {0, 0, std::max(width, 0), std::max(height, 0)};
}

} // namespace

bool platWindow_InvalidateRect(platHwnd hwnd, const platRect* rect, bool erase)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    const platRect client = platWindow_ClientRect(rec);
    // Null means the whole client area; the rectangle is clipped to the client, and an empty
    // result is accepted without scheduling a paint.
    platRect r = rect ? *rect : client;
    r = platRect {std::max(r.left, client.left), std::max(r.top, client.top), std::min(r.right, client.right),
                  std::min(r.bottom, client.bottom)};
    if (platWindow_IsEmpty(r))
        return true;
    platRect& u = rec->update;
    // The union is the bounding box: (0,0,10,10) and (100,100,110,110) give (0,0,110,110).
    u = platWindow_IsEmpty(u) ? r
                              : platRect {std::min(u.left, r.left), std::min(u.top, r.top),
                                          std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
    rec->updateErase = rec->updateErase || erase;
    rec->paintPending = true;
    return true;
}

// The update area is one rectangle: validating part of it leaves it whole.
bool platWindow_ValidateRect(platHwnd hwnd, const platRect* rect)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    const platRect& u = rec->update;
    // Only null or a rectangle covering the whole update rectangle clears it; validating
    // (0,0,50,100) of an update (0,0,100,100) leaves all of it.
    if (!rect || (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right && rect->bottom >= u.bottom)) {
        rec->update = platRect {};
        rec->updateErase = false;
        rec->paintPending = false;
    }
    return true;
}

bool platWindow_GetUpdateRect(platHwnd hwnd, platRect* rect)
{
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    if (rect)
        *rect = rec->update;
    return !platWindow_IsEmpty(rec->update);
}

bool platWindow_BeginPaint(platHwnd hwnd, platPaint* paint)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    paint->rect = rec->update;
    paint->erase = false;
    if (rec->updateErase) {
        rec->updateErase = false;
        // Erase is true only when the procedure did not erase; with no procedure SendMessage gives
        // 0, so it is true.
        paint->erase = platWindow_SendMessage(hwnd, WM_ERASEBKGND, 0, 0) == 0;
    }
    // Validating everything also clears paintPending, so PeekPaint stops handing out this paint.
    platWindow_ValidateRect(hwnd, nullptr);
    return true;
}

void platWindow_EndPaint(platHwnd, const platPaint*) {}

bool platWindow_GetClientSize(platHwnd hwnd, int* width, int* height)
{
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    platWindow_ClientSizeOf(rec, width, height);
    return true;
}

// ---------------------------------------------------------------------------

platRect platWindow_FitPicture(int clientW, int clientH, int pictureW, int pictureH)
{
    // The largest rectangle of the picture's aspect centred in the client, comparing products in
    // 64 bits instead of dividing; any non-positive size gives the whole client with no bars.
    if (clientW <= 0 || clientH <= 0 || pictureW <= 0 || pictureH <= 0)
        return platRect {0, 0, std::max(clientW, 0), std::max(clientH, 0)};
    int width = clientW, height = clientH;
    // E.g. client 800 x 600 and picture 640 x 400: 800 * 400 < 600 * 640, so height = 800 * 400 /
    // 640 = 500 and top = 50, giving (0, 50, 800, 550).
    if ((int64_t)clientW * pictureH > (int64_t)clientH * pictureW)
        width = (int)((int64_t)clientH * pictureW / pictureH); // bars left and right
    else
        height = (int)((int64_t)clientW * pictureH / pictureW); // bars above and below
    // An odd leftover pixel goes to the right or bottom bar through integer division.
    const int left = (clientW - width) / 2, top = (clientH - height) / 2;
    return platRect {left, top, left + width, top + height};
}

void platWindow_SetLogicalSize(int width, int height)
{
    // Non-positive sizes are ignored; the cursor is pulled inside the new area.
    if (width <= 0 || height <= 0)
        return;
    g_logicalWidth = width;
    g_logicalHeight = height;
    g_cursorX = std::min(g_cursorX, width - 1);
    g_cursorY = std::min(g_cursorY, height - 1);
}

void platWindow_GetLogicalSize(int* width, int* height)
{
    *width = g_logicalWidth;
    *height = g_logicalHeight;
}

void platWindow_GetCursorPos(int* x, int* y)
{
    *x = g_cursorX;
    *y = g_cursorY;
}

void platWindow_SetCursorPos(int x, int y)
{
    // Clamped to the logical area, then the real pointer is warped to the matching pixel when the
    // main window has an SDL window.
    g_cursorX = std::clamp(x, 0, g_logicalWidth - 1);
    g_cursorY = std::clamp(y, 0, g_logicalHeight - 1);
    platHwnd main = platWindow_FirstTopLevel();
    const platWindowRec* rec = platWindow_OwnRec(main);
    if (rec && rec->sdl) {
        int cx, cy;
        platWindow_ToClient(main, g_cursorX, g_cursorY, &cx, &cy);
        SDL_WarpMouseInWindow(rec->sdl, cx, cy);
    }
}

int platWindow_ShowCursor(bool show)
{
    // E.g. from 0, one hide gives -1 and hides the pointer, and the next show gives 0 and shows it
    // again.
    g_cursorCounter += show ? 1 : -1;
    if (g_sdlVideo)
        SDL_ShowCursor(g_cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCounter;
}

int platWindow_GetCursorCounter() { return g_cursorCounter; }

namespace {

// Whether pixel centre (x, y) lies inside the polygon (even-odd rule).
bool platWindow_InPolygon(const int (*pts)[2], int n, double x, double y)
{
    // Even-odd crossing test: each edge straddling the line through y flips the result when its
    // crossing lies right of x; half-pixel centres never sit on an integer vertex.
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        double xi = pts[i][0], yi = pts[i][1], xj = pts[j][0], yj = pts[j][1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// The menu arrow: a gold arrow with a one-pixel black rim, hot spot at its tip.
void platWindow_DrawMenuArrow(uint32_t* argb)
{
    static const int kArrow[][2] = {{0, 0}, {0, 19}, {5, 14}, {9, 22}, {12, 21}, {8, 13}, {14, 13}};
    constexpr int n = (int)(sizeof kArrow / sizeof kArrow[0]);
    bool inside[32][32];
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            inside[y][x] = platWindow_InPolygon(kArrow, n, x + 0.5, y + 0.5);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            uint32_t v = 0;
            if (inside[y][x]) {
                v = 0xFFE8B838u;
            } else {
                // An outside pixel touching an inside one in any of the 8 directions becomes the
                // black rim; the rest stays 0, fully transparent.
                for (int dy = -1; dy <= 1 && !v; dy++)
                    for (int dx = -1; dx <= 1 && !v; dx++)
                        if (y + dy >= 0 && y + dy < 32 && x + dx >= 0 && x + dx < 32 && inside[y + dy][x + dx])
                            v = 0xFF000000u;
            }
            argb[y * 32 + x] = v;
        }
    }
}

SDL_Cursor* platWindow_MakeSdlCursor(int resourceId)
{
    // The arrow uses the system cursor; other resources are drawn by CursorImage into a 32 x 32
    // ARGB buffer, 128 bytes a row, which the surface only wraps.
    if (resourceId == PLAT_IDC_ARROW)
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    static uint32_t pixels[32 * 32];
    int hotX = 0, hotY = 0;
    if (!platWindow_CursorImage(resourceId, pixels, &hotX, &hotY))
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    return cursor;
}

void platWindow_FreeCursors()
{
    // SDL cursors are freed only while video runs; every cursor handle becomes invalid.
    for (platCursorRec& c : g_cursors)
        if (c.sdl && g_sdlVideo)
            SDL_FreeCursor(c.sdl);
    g_cursors.clear();
    g_cursor = 0;
}

} // namespace

bool platWindow_CursorImage(int resourceId, uint32_t* argb1024, int* hotX, int* hotY)
{
    // Only PLAT_CURSOR_MENU has a drawn image, with its hot spot at the top-left tip.
    if (resourceId != PLAT_CURSOR_MENU)
        return false;
    platWindow_DrawMenuArrow(argb1024);
    *hotX = 0;
    *hotY = 0;
    return true;
}

platHcursor platWindow_LoadCursor(int resourceId)
{
    // One handle per resource, so repeated loads return the same handle; only the arrow and the
    // menu cursor are known, and the SDL cursor is made on first use in SetCursor.
    for (size_t i = 0; i < g_cursors.size(); i++)
        if (g_cursors[i].resourceId == resourceId)
            return (platHcursor)(i + 1);
    if (resourceId != PLAT_IDC_ARROW && resourceId != PLAT_CURSOR_MENU)
        return 0;
    g_cursors.push_back(platCursorRec {resourceId, nullptr});
    return (platHcursor)g_cursors.size();
}

platHcursor platWindow_SetCursor(platHcursor cursor)
{
    platHcursor previous = g_cursor;
    // Handles past the table are refused and the current cursor stays; 0 is recorded without
    // touching SDL, as is every cursor without SDL video.
    if (cursor > g_cursors.size())
        return previous;
    g_cursor = cursor;
    if (cursor && g_sdlVideo) {
        platCursorRec& c = g_cursors[cursor - 1];
        if (!c.sdl)
            c.sdl = platWindow_MakeSdlCursor(c.resourceId);
        if (c.sdl)
            SDL_SetCursor(c.sdl);
    }
    return previous;
}

platHcursor platWindow_GetCursor() { return g_cursor; }

int platWindow_CursorResource(platHcursor cursor)
{
    return cursor && cursor <= g_cursors.size() ? g_cursors[cursor - 1].resourceId : 0;
}

// ---------------------------------------------------------------------------

void platWindow_ScriptKey(int sdlScancode, bool down, bool repeat)
{
    // The same path as real keys, never with Alt.
    platWindow_PostKey(sdlScancode, down, repeat, false);
}

void platWindow_ScriptText(const char* utf8)
{
    // Null is ignored; a " " right after a scripted Space key is dropped, as real text would be.
    if (utf8)
        platWindow_TranslateText(utf8);
}

void platWindow_ScriptMouseMove(int x, int y)
{
    // Client pixels of the main window, remembered for the button scripts that follow.
    g_scriptX = x;
    g_scriptY = y;
    platWindow_PostMouse(0, WM_MOUSEMOVE, x, y);
}

void platWindow_ScriptLogicalToClient(int lx, int ly, int* x, int* y)
{
    platWindow_ToClient(platWindow_FirstTopLevel(), lx, ly, x, y);
}

void platWindow_ScriptMouseButton(int button, bool down)
{
    platWindow_PostMouseButton(0, button, down, g_scriptX, g_scriptY);
}

void platWindow_ScriptClose()
{
    // Unlike RequestClose, nothing is posted when there is no main window.
    if (platHwnd main = platWindow_FirstTopLevel())
        platWindow_PostMessage(main, WM_CLOSE, 0, 0);
}

// With no main window InvalidateRect refuses handle 0 and nothing happens.
void platWindow_ScriptExpose() { platWindow_InvalidateRect(platWindow_FirstTopLevel(), nullptr, true); }

// ---------------------------------------------------------------------------

SDL_Window* platWindow_GetSdlWindow()
{
    for (const auto& rec : g_windows)
        if (rec && rec->sdl)
            return rec->sdl;
    return nullptr;
}

void platWindow_AddSdlEventHook(platWindowSdlEventFn fn)
{
    // Null and duplicate hooks are ignored, so each hook sees each event once.
    if (fn && std::find(g_hooks.begin(), g_hooks.end(), fn) == g_hooks.end())
        g_hooks.push_back(fn);
}

void platWindow_RemoveSdlEventHook(platWindowSdlEventFn fn)
{
    g_hooks.erase(std::remove(g_hooks.begin(), g_hooks.end(), fn), g_hooks.end());
}

int platWindow_ScanFromSdlScancode(int sdlScancode)
{
    const platKeyMap* map = platWindow_FindKey(sdlScancode);
    // Includes bit 7 for extended keys: Right arrow gives 205, while its lParam scan field is 77.
    return map ? map->scan : 0;
}

int platWindow_VkFromSdlScancode(int sdlScancode)
{
    const platKeyMap* map = platWindow_FindKey(sdlScancode);
    return map ? map->vk : 0;
}

// ---------------------------------------------------------------------------

platHwnd platWindow_ListBoxCreate(platHwnd parent)
{
    // No class, procedure, SDL window or WM_CREATE; parent 0 is allowed, as the terminal dialog
    // uses it.
    if (parent && !platWindow_OwnRec(parent))
        return 0;
    auto rec = std::make_unique<platWindowRec>();
    rec->className = kListBoxClass;
    rec->parent = parent;
    rec->style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL;
    rec->visible = true;
    rec->listBox = std::make_unique<platListBox>();
    return platWindow_AddRec(std::move(rec));
}

int platWindow_ListBoxAddString(platHwnd listBox, const char* text)
{
    platListBox* box = platWindow_ListBox(listBox);
    if (!box)
        return LB_ERR;
    // Appended at the end, unsorted; the result is its index.
    box->lines.emplace_back(text ? text : "");
    return (int)box->lines.size() - 1;
}

int platWindow_ListBoxDeleteString(platHwnd listBox, int index)
{
    platListBox* box = platWindow_ListBox(listBox);
    if (!box || index < 0 || index >= (int)box->lines.size())
        return LB_ERR;
    box->lines.erase(box->lines.begin() + index);
    if (box->selection == index)
        box->selection = LB_ERR;
    else if (box->selection > index)
        box->selection--;
    return (int)box->lines.size();
}

int platWindow_ListBoxGetCount(platHwnd listBox)
{
    const platListBox* box = platWindow_ListBox(listBox);
    return box ? (int)box->lines.size() : LB_ERR;
}

const char* platWindow_ListBoxGetText(platHwnd listBox, int index)
{
    const platListBox* box = platWindow_ListBox(listBox);
    if (!box || index < 0 || index >= (int)box->lines.size())
        return nullptr;
    return box->lines[(size_t)index].c_str();
}

int platWindow_ListBoxSetCurSel(platHwnd listBox, int index)
{
    platListBox* box = platWindow_ListBox(listBox);
    if (!box)
        return LB_ERR;
    // Any index out of range, -1 included, clears the selection and returns LB_ERR.
    box->selection = (index >= 0 && index < (int)box->lines.size()) ? index : LB_ERR;
    return box->selection;
}

int platWindow_ListBoxGetCurSel(platHwnd listBox)
{
    const platListBox* box = platWindow_ListBox(listBox);
    return box ? box->selection : LB_ERR;
}

int platWindow_ListBoxGetHorizontalExtent(platHwnd listBox)
{
    const platListBox* box = platWindow_ListBox(listBox);
    return box ? box->extent : 0;
}

void platWindow_ListBoxSetHorizontalExtent(platHwnd listBox, int extent)
{
    if (platListBox* box = platWindow_ListBox(listBox))
        box->extent = extent;
}

int platWindow_ListBoxTextWidth(platHwnd, const char* text)
{
    // A fixed width per character, with no font measured.
    return text ? (int)strlen(text) * PLAT_LISTBOX_CHAR_WIDTH : 0;
}

// ---------------------------------------------------------------------------

platHwnd platWindow_HeadlessForeignWindow()
{
    // A foreign record with no title or lock, for tests that move activation out of the process.
    auto rec = std::make_unique<platWindowRec>();
    rec->foreign = true;
    rec->className = "foreign";
    return platWindow_AddRec(std::move(rec));
}

void platWindow_Reset()
{
    // Frees SDL windows and locks without WM_DESTROY; handles start again at 1, classes and hooks
    // are gone, and SDL video stays up.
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
    // Own top-level windows are destroyed newest first with WM_DESTROY, their children with them,
    // before Reset clears what is left.
    for (size_t i = g_windows.size(); i > 0; i--)
        if (g_windows[i - 1] && !g_windows[i - 1]->foreign && g_windows[i - 1]->parent == 0)
            platWindow_DestroyWindow((platHwnd)i);
    platWindow_Reset();
    if (g_sdlVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // A later UseSdl starts video again; an earlier failure stays remembered.
    g_sdlVideo = false;
}
