/*
 * Process-wide switches held in file statics: a headless flag settled once from the environment,
 * and message boxes routed to a test hook, else a native box, else standard error. A catcher for
 * SIGTERM and SIGINT has a handler that only raises a flag for the window layer to take. A desktop
 * colour depth can be forced by tests.
 */
#include "Platform/platSystem.h"

#include "Platform/platMessageBox.h"

#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// -1 until the first query settles it to 1 (headless) or 0; SetHeadless overrides it at any time.
static int platSystem_headless = -1;

bool platSystem_IsHeadless()
{
    if (platSystem_headless < 0) {
        const char* env = getenv("VARKHOLLOW_HEADLESS");
        // Any non-empty value but "0" forces headless; "0" or an empty value leaves the choice to
        // the display variables.
        bool forced = env && strcmp(env, "0") != 0 && *env;
        bool display = getenv("DISPLAY") || getenv("WAYLAND_DISPLAY");
        platSystem_headless = (forced || !display) ? 1 : 0;
    }
    return platSystem_headless == 1;
}

void platSystem_SetHeadless(bool headless) { platSystem_headless = headless ? 1 : 0; }

void platSystem_DebugOutput(const char* text)
{
    fputs(text, stderr);
    fflush(stderr);
}

void platSystem_MessageBox(const char* caption, const char* text)
{
    platSystem_MessageBoxType(caption, text, MB_ICONERROR);
}

static platSystemBoxFn platSystem_boxHook;
static int platSystem_desktopBits;

void platSystem_SetMessageBoxHook(platSystemBoxFn fn) { platSystem_boxHook = fn; }

void platSystem_MessageBoxType(const char* caption, const char* text, unsigned type)
{
    if (platSystem_boxHook) {
        platSystem_boxHook(caption, text, type);
        return;
    }
    if (platMessageBox_Show(caption, text, type))
        return;
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
}

static volatile sig_atomic_t platSystem_quitSignal;
static bool platSystem_catching;
static struct sigaction platSystem_oldTerm, platSystem_oldInt;

namespace {

void platSystem_OnQuitSignal(int) { platSystem_quitSignal = 1; }

} // namespace

void platSystem_CatchQuitSignals(bool on)
{
    if (on == platSystem_catching)
        return;
    platSystem_quitSignal = 0;
    platSystem_catching = on;
    if (!on) {
        sigaction(SIGTERM, &platSystem_oldTerm, nullptr);
        sigaction(SIGINT, &platSystem_oldInt, nullptr);
        return;
    }
    // SDL would turn them into its own quit event, which a running level
    // never saw; the window layer takes them from here instead.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = platSystem_OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action after one delivery, so a second signal ends the
    // process even if the flag is never taken.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &action, &platSystem_oldTerm);
    sigaction(SIGINT, &action, &platSystem_oldInt);
}

bool platSystem_QuitSignalWaits() { return platSystem_quitSignal != 0; }

bool platSystem_TakeQuitSignal()
{
    if (!platSystem_quitSignal)
        return false;
    platSystem_quitSignal = 0;
    return true;
}

void platSystem_Exit(int code)
{
    fflush(nullptr);
    // _exit runs no atexit handlers or static destructors, so the flush above is the only cleanup.
    _exit(code);
}

int platSystem_GetDesktopBitsPerPixel()
{
    if (platSystem_desktopBits > 0)
        return platSystem_desktopBits;
    SDL_DisplayMode mode;
    // Without a display or initialised SDL video, 32 is reported.
    if (platSystem_IsHeadless() || SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 32;
    int bits = SDL_BITSPERPIXEL(mode.format);
    return bits > 0 ? bits : 32;
}

void platSystem_SetDesktopBitsPerPixel(int bits) { platSystem_desktopBits = bits; }
