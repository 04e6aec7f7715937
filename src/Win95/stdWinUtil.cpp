// Window handle, instance and application GUID shared by the modules, the
// developer console's list-box append and the frame-size helper.
#include "Win95/stdWinUtil.h"

#include <cstring>

// Plain statics set by the window start-up and read by any module; a getter called before its
// setter returns zero, as static storage starts zeroed.
static platHwnd stdWinUtil_hWnd;
static intptr_t stdWinUtil_hInstance;
static uint8_t stdWinUtil_appGuid[16];

void stdWinUtil_SetWindow(platHwnd window) { stdWinUtil_hWnd = window; }
platHwnd stdWinUtil_GetWindow() { return stdWinUtil_hWnd; }
void stdWinUtil_SetInstance(intptr_t instance) { stdWinUtil_hInstance = instance; }
intptr_t stdWinUtil_GetInstance() { return stdWinUtil_hInstance; }

// Copies exactly 16 bytes, so the caller's array must hold that many; the getter hands out this
// stored copy, not the caller's array.
void stdWinUtil_SetAppGuid(const uint8_t guid[16]) { memcpy(stdWinUtil_appGuid, guid, sizeof stdWinUtil_appGuid); }
const uint8_t* stdWinUtil_GetAppGuid() { return stdWinUtil_appGuid; }

namespace {

// The extent only ever grows, so it always covers the widest line added so far and the list box
// can scroll to it.
int stdWinUtil_AddListBoxLine(platHwnd listBox, const char* line)
{
    int index = platWindow_ListBoxAddString(listBox, line);
    int width = platWindow_ListBoxTextWidth(listBox, line);
    if (width > platWindow_ListBoxGetHorizontalExtent(listBox))
        platWindow_ListBoxSetHorizontalExtent(listBox, width);
    return index;
}

} // namespace

int stdWinUtil_ListBoxAppend(platHwnd listBox, char* text, int maxLines)
{
    int last = LB_ERR;
    char* line = text;
    for (;;) {
        char* newline = strchr(line, '\n');
        if (newline)
            *newline = '\0';
        last = stdWinUtil_AddListBoxLine(listBox, line);
        // Each newline is overwritten with a terminator so every part goes in as its own line, and
        // a trailing newline stops the loop without adding an empty line: "a\nb\n" adds "a" and
        // "b".
        if (!newline || newline[1] == '\0')
            break;
        line = newline + 1;
    }
    platWindow_ListBoxSetCurSel(listBox, platWindow_ListBoxGetCount(listBox) - 1);
    // Each line dropped from the top moves every later index down by one, so the returned index
    // follows it down; if the last added line is itself dropped, the index goes negative and
    // LB_ERR is returned.
    while (platWindow_ListBoxGetCount(listBox) > maxLines && platWindow_ListBoxGetCount(listBox) > 0) {
        platWindow_ListBoxDeleteString(listBox, 0);
        last--;
    }
    return last < 0 ? LB_ERR : last;
}

void stdWinUtil_AddFrameSize(int* width, int* height, uint32_t style, int hasMenu)
{
    // Only a bordered style gets frame width, from the sizing-frame metrics with a thick frame and
    // from the thin border metrics without one.
    if (style & WS_BORDER) {
        if (style & WS_THICKFRAME) {
            *width += 2 * platWindow_GetSystemMetrics(SM_CXFRAME);
            *height += 2 * platWindow_GetSystemMetrics(SM_CYFRAME);
        } else {
            *width += 2 * platWindow_GetSystemMetrics(SM_CXBORDER);
            *height += 2 * platWindow_GetSystemMetrics(SM_CYBORDER);
        }
    }
    // A caption adds its height less one border height.
    if (style & WS_CAPTION)
        *height += platWindow_GetSystemMetrics(SM_CYCAPTION) - platWindow_GetSystemMetrics(SM_CYBORDER);
    if (hasMenu)
        *height += platWindow_GetSystemMetrics(SM_CYMENU);
    if (style & WS_VSCROLL)
        *width += platWindow_GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        *height += platWindow_GetSystemMetrics(SM_CYHSCROLL);
}
