// The SDL window of a top-level window: the video subsystem started on first
// use, the window opened, bordered and sized from the window record, and the
// frame metrics the stand-in reports.
#include "Platform/platWindowSdl.h"

#include "Platform/platSystem.h"
#include "Platform/platWindowState.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

using namespace platWindowState;

namespace {

// Frame metrics of the stand-in (a classic desktop's defaults).
constexpr int kFrame = 4;
constexpr int kBorder = 1;
// kFrame and kCaption also shrink the client area of a window with WS_CAPTION or WS_THICKFRAME, in
// ClientSizeOf and ApplySdlSize alike.
constexpr int kCaption = 19;
constexpr int kMenu = 19;
constexpr int kScrollBar = 16;
// Screen size reported when there is no display or its mode cannot be read.
constexpr int kHeadlessScreenWidth = 640;
constexpr int kHeadlessScreenHeight = 480;

// Once set, video is never tried again, so the failure is printed only once per process.
bool g_sdlVideoFailed = false;

// Starts the SDL video subsystem on first need. It is false in headless runs and after a failed
// start.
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

} // namespace

void platWindow_ClientSizeOf(const platWindowRec* rec, int* width, int* height)
{
    // With an SDL window, that window's size is the client area. Without one, it is the outer size
    // less two frames and a caption: 640x480 with WS_CAPTION gives 632x453.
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

void platWindow_ApplySdlStyle(platWindowRec* rec)
{
    if (!rec->sdl)
        return;
    // The window gets a border when it has a caption or a thick frame, but only a thick frame
    // makes it resizable.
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
    // At least 1 pixel each way, even when the frame is larger than the outer size: a captioned
    // 6x10 window gives 1x1.
    SDL_SetWindowSize(rec->sdl, std::max(width, 1), std::max(height, 1));
    // The outer x and y go to the SDL window unchanged; only the size loses the frame.
    SDL_SetWindowPosition(rec->sdl, rec->x, rec->y);
}

void platWindow_CreateSdlWindow(platWindowRec* rec)
{
    // Only top-level windows get an SDL window. Child windows, and every window in headless or
    // video-less runs, take their client size from the record.
    if (rec->parent != 0 || !platWindow_UseSdl())
        return;
    uint32_t flags = rec->visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // The window opens at the outer size, then ApplySdlSize below shrinks it to the client size.
    rec->sdl = SDL_CreateWindow(rec->title.c_str(), rec->x, rec->y, std::max(rec->width, 1),
                                std::max(rec->height, 1), flags);
    if (!rec->sdl) {
        fprintf(stderr, "platWindow: cannot open a window (%s)\n", SDL_GetError());
        return;
    }
    platWindow_ApplySdlStyle(rec);
    platWindow_ApplySdlSize(rec);
}

int platWindow_GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        SDL_DisplayMode mode;
        // Display 0's current mode, when video can be started and the mode can be read.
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
    // Every metric not listed here reads as 0.
    default: return 0;
    }
}

// The SDL window of the first record in table order that has one.
SDL_Window* platWindow_GetSdlWindow()
{
    for (const auto& rec : g_windows)
        if (rec && rec->sdl)
            return rec->sdl;
    return nullptr;
}
