// Scripted input: the same messages the SDL events make, aimed at the focus
// window (keys) or the first top-level window, and a window of another
// process for activation tests.
#include "Platform/platWindowScript.h"

#include "Platform/platWindow.h"
#include "Platform/platWindowKeys.h"
#include "Platform/platWindowMouse.h"
#include "Platform/platWindowState.h"

#include <memory>

using namespace platWindowState;

void platWindow_ScriptKey(int sdlScancode, bool down, bool repeat)
{
    platWindow_PostKey(sdlScancode, down, repeat, false);
}

void platWindow_ScriptText(const char* utf8)
{
    if (utf8)
        platWindow_TranslateText(utf8);
}

void platWindow_ScriptMouseMove(int x, int y)
{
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
    if (platHwnd main = platWindow_FirstTopLevel())
        platWindow_PostMessage(main, WM_CLOSE, 0, 0);
}

void platWindow_ScriptExpose() { platWindow_InvalidateRect(platWindow_FirstTopLevel(), nullptr, true); }

platHwnd platWindow_HeadlessForeignWindow()
{
    auto rec = std::make_unique<platWindowRec>();
    rec->foreign = true;
    rec->className = "foreign";
    return platWindow_AddRec(std::move(rec));
}
