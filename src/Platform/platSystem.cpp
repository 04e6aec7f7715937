#include "Platform/platSystem.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static int platSystem_headless = -1;

bool platSystem_IsHeadless()
{
    if (platSystem_headless < 0) {
        const char* env = getenv("VARKHOLLOW_HEADLESS");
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
    if (!platSystem_IsHeadless() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0)
        return;
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
}
