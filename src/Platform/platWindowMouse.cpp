// Mouse messages in logical coordinates: client pixels map onto the logical
// size through the part of the client area that shows the picture, and the
// cursor's position is kept in logical coordinates.
#include "Platform/platWindowMouse.h"

#include "Platform/platWindowSdl.h"
#include "Platform/platWindowState.h"

#include <SDL.h>

#include <algorithm>

using namespace platWindowState;

namespace {

// Client pixels to logical coordinates, inside the logical area: the part
// of the client area that shows the picture is the logical area.
void platWindow_ToLogical(platHwnd hwnd, int x, int y, int* lx, int* ly)
{
    int width = 0, height = 0;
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

} // namespace

intptr_t platWindow_PackXY(int x, int y) { return (intptr_t)(uint32_t)((x & 0xFFFF) | (y & 0xFFFF) << 16); }

// A mouse message at client pixels: the set-cursor message first, as the
// desktop sends it before every mouse message over the client area.
void platWindow_PostMouse(platHwnd hwnd, uint32_t message, int x, int y)
{
    hwnd = platWindow_MouseTarget(hwnd);
    platWindow_ToLogical(hwnd, x, y, &g_cursorX, &g_cursorY);
    platWindow_PostMessage(hwnd, WM_SETCURSOR, hwnd, (intptr_t)(HTCLIENT | message << 16));
    platWindow_PostMessage(hwnd, message, g_mouseKeys, platWindow_PackXY(g_cursorX, g_cursorY));
}

void platWindow_PostMouseButton(platHwnd hwnd, int button, bool down, int x, int y)
{
    static const uint32_t kMessages[3][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                                             {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
                                             {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}};
    if (button < 1 || button > 3)
        return;
    const uint32_t* m = kMessages[button - 1];
    if (down)
        g_mouseKeys |= m[2];
    else
        g_mouseKeys &= ~(uintptr_t)m[2];
    platWindow_PostMouse(hwnd, down ? m[0] : m[1], x, y);
}

// The client pixel of the logical cursor position.
void platWindow_ToClient(platHwnd hwnd, int lx, int ly, int* x, int* y)
{
    int width = g_logicalWidth, height = g_logicalHeight;
    if (const platWindowRec* rec = platWindow_OwnRec(hwnd))
        platWindow_ClientSizeOf(rec, &width, &height);
    const platRect r = platWindow_FitPicture(width, height, g_logicalWidth, g_logicalHeight);
    *x = r.left + (int)((int64_t)lx * (r.right - r.left) / g_logicalWidth);
    *y = r.top + (int)((int64_t)ly * (r.bottom - r.top) / g_logicalHeight);
}

platRect platWindow_FitPicture(int clientW, int clientH, int pictureW, int pictureH)
{
    if (clientW <= 0 || clientH <= 0 || pictureW <= 0 || pictureH <= 0)
        return platRect {0, 0, std::max(clientW, 0), std::max(clientH, 0)};
    int width = clientW, height = clientH;
    if ((int64_t)clientW * pictureH > (int64_t)clientH * pictureW)
        width = (int)((int64_t)clientH * pictureW / pictureH); // bars left and right
    else
        height = (int)((int64_t)clientW * pictureH / pictureW); // bars above and below
    const int left = (clientW - width) / 2, top = (clientH - height) / 2;
    return platRect {left, top, left + width, top + height};
}

void platWindow_SetLogicalSize(int width, int height)
{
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
