// The cursor: its display counter, the images loaded by resource number and
// the one shown over the client area. The program's own cursor pictures are
// drawn here; SDL cursors are made from them on first use.
#include "Platform/platWindowCursor.h"

#include "Platform/platWindow.h"
#include "Platform/platWindowState.h"

#include <SDL.h>

#include <vector>

using namespace platWindowState;

namespace {

// One record per loaded cursor. `resourceId` names the image. `sdl` starts null and is filled in
// by platWindow_SetCursor the first time the cursor is shown, so loading a cursor never calls into
// SDL.
struct platCursorRec {
    int resourceId;
    SDL_Cursor* sdl;
};
// Handles start at 1 so that 0 can mean no cursor. Records are never removed one at a time, only
// all together by platWindow_FreeCursors, so a handle stays valid until then.
std::vector<platCursorRec> g_cursors; // handle = index + 1
platHcursor g_cursor = 0;

// Whether pixel centre (x, y) lies inside the polygon (even-odd rule).
bool platWindow_InPolygon(const int (*pts)[2], int n, double x, double y)
{
    bool inside = false;
    // `j` trails `i` by one and starts at the last vertex, so every edge is tested once, including
    // the one that closes the polygon.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        double xi = pts[i][0], yi = pts[i][1], xj = pts[j][0], yj = pts[j][1];
        // An edge flips the state when it crosses the horizontal line through y and the crossing
        // lies to the right of x. Crossing means yi and yj differ, so the division never divides
        // by zero.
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
    // The whole mask is filled first so that the rim pass can test neighbours that come later in
    // scan order.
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
                // An outside pixel turns black when any of its eight neighbours is inside, and the
                // loops stop at the first hit. Every other outside pixel keeps 0, which is fully
                // transparent in ARGB.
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
    // The plain arrow is SDL's own system cursor, so no pixels are drawn for it.
    if (resourceId == PLAT_IDC_ARROW)
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    // One 32×32 buffer serves every call. The surface made from it points into the buffer with a
    // pitch of 32*4 bytes per row, and it is freed as soon as the cursor is made.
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

} // namespace

void platWindow_FreeCursors()
{
    // SDL cursors are freed only while SDL video is up. Otherwise the records are simply dropped.
    for (platCursorRec& c : g_cursors)
        if (c.sdl && g_sdlVideo)
            SDL_FreeCursor(c.sdl);
    g_cursors.clear();
    g_cursor = 0;
}

// The cursor shows while the counter is at least 0. For example, from 0, two hides give -2, and it
// stays hidden after one show (-1). A second show brings it to 0 and the cursor appears. The new
// count is returned.
int platWindow_ShowCursor(bool show)
{
    g_cursorCounter += show ? 1 : -1;
    if (g_sdlVideo)
        SDL_ShowCursor(g_cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCounter;
}

int platWindow_GetCursorCounter() { return g_cursorCounter; }

// Only PLAT_CURSOR_MENU has a picture. For any other id it returns false and leaves the buffer and
// hot spot untouched.
bool platWindow_CursorImage(int resourceId, uint32_t* argb1024, int* hotX, int* hotY)
{
    if (resourceId != PLAT_CURSOR_MENU)
        return false;
    platWindow_DrawMenuArrow(argb1024);
    *hotX = 0;
    *hotY = 0;
    return true;
}

// Loading the same resource again returns the existing handle. For example, on an empty list the
// menu cursor gets 1, and every later load of it returns 1. Ids other than the two known ones give
// 0 and add no record.
platHcursor platWindow_LoadCursor(int resourceId)
{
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
    // A handle past the end is ignored and the current cursor is kept. Handle 0 clears g_cursor
    // but leaves whatever SDL is showing.
    if (cursor > g_cursors.size())
        return previous;
    g_cursor = cursor;
    if (cursor && g_sdlVideo) {
        platCursorRec& c = g_cursors[cursor - 1];
        // If making the SDL cursor fails, `sdl` stays null, the next set tries again, and SDL
        // keeps the cursor it had.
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
    // Handle 0 and out-of-range handles give resource 0.
    return cursor && cursor <= g_cursors.size() ? g_cursors[cursor - 1].resourceId : 0;
}
