// The game's Windows glue. Main thread only.
#include "Main/qxWin.h"

#include "General/stdCore.h"
#include "General/stdUtil.h"
#include "Main/qxConsole.h"
#include "Main/qxGame.h"
#include "Main/qxMain.h"
#include "Main/qxRes.h"
#include "Main/qxStrings.h"
#include "Platform/platSettings.h"
#include "Platform/platSystem.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdInput.h"
#include "Win95/stdRegistry.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"
#include "World/drevScriptMsg.h"

#include <cstdio>
#include <cstring>

int32_t qxWin_installType = 9;
stdCpuInfo qxWin_cpu;
qxWinGameWindow qxWin_gameWindow;
qxWinGameKeyCalls qxWin_gameKeyCalls;
qxWinMenuCalls qxWin_menuCalls;

static int32_t qxWin_bStarted;
static int32_t qxWin_winKeyHookState;

// The game's own network identifier: the transport knows its sessions by it.
static const uint8_t kAppGuid[16] = {0x5a, 0x3c, 0x91, 0x0e, 0x7b, 0x44, 0x4d, 0x2f,
                                     0xa6, 0x18, 0xc3, 0x52, 0x9e, 0x07, 0xd1, 0x6b};

int WinMain(intptr_t instance, intptr_t prevInstance, const char* commandLine, int showCommand)
{
    stdWinApp_Main(instance, prevInstance, commandLine, showCommand, "Varkhollow");
    return 0;
}

void qxWin_Startup()
{
    qxWin_bStarted = 1;
    stdWinUtil_SetAppGuid(kAppGuid);
    stdCpu_Identify(&qxWin_cpu);
    // The install type is read before the disc folder is handed over: the
    // search path decides by it whether to open the disc's archives.
    qxWin_installType = stdRegistry_GetInt("InstallType", 9);
    // No disc path means no disc folder: "\QAVE" alone would name a folder at
    // the root of the file system.
    char discPath[QXWIN_CD_PATH_SIZE];
    stdRegistry_GetString("CD Path", discPath, sizeof discPath, "");
    char folder[QXWIN_CD_PATH_SIZE + 8] = "";
    if (discPath[0])
        stdUtil_Format(folder, sizeof folder, "%s\\QAVE", discPath);
    qxRes_SetDiscFolder(folder);
    stdWinApp_AddMsgHandler(qxWin_EraseHandler);
    platSettings_SetSaveHook(qxWin_NoteUserWrite);
}

void qxWin_Shutdown()
{
    stdWinApp_RemoveMsgHandler(qxWin_EraseHandler);
    platSettings_SetSaveHook(nullptr);
    stdRegistry_Close();
    qxWin_bStarted = 0;
}

int qxWin_CheckColourDepth()
{
    if (platSystem_GetDesktopBitsPerPixel() > 7)
        return 1;
    qxWin_FatalError("ERR_NEED_256_COLOR");
}

void qxWin_EnterGameWindow(int fullScreen, int width, int height)
{
    qxWin_gameWindow.installed = 1;
    platHwnd window = stdWinUtil_GetWindow();
    platWindow_SetFocus(window);
    platWindow_SetActiveWindow(window);
    qxWin_gameWindow.cursorHidden = fullScreen;
    if (fullScreen)
        stdInput_ShowCursor(0);
    else
        stdWinApp_SetDisplayMode(0, width, height);
    stdWinApp_AddMsgHandler(qxWin_GameKeyHandler);
}

void qxWin_LeaveGameWindow()
{
    if (!qxWin_gameWindow.installed)
        return;
    qxWin_gameWindow.installed = 0;
    stdWinApp_RemoveMsgHandler(qxWin_GameKeyHandler);
    if (qxWin_gameWindow.cursorHidden)
        stdInput_ShowCursor(1);
}

// There is no control panel to start here: report its absence.
int qxWin_OpenJoystickCpl()
{
    STD_STATUS("No joystick control panel (CONTROL JOY.CPL) on this system.\n");
    return 0;
}

// ---- Boxes ------------------------------------------------------------------

namespace {

// 16-bit text as UTF-8 for the platform's box, cut to the buffer.
void qxWin_ToUtf8(char* out, size_t size, const char16_t* text)
{
    size_t n = 0;
    for (; text && *text; text++) {
        uint32_t c = *text;
        if (c >= 0xD800 && c <= 0xDFFF)
            c = '?';
        char bytes[3];
        size_t len;
        if (c < 0x80) {
            bytes[0] = (char)c;
            len = 1;
        } else if (c < 0x800) {
            bytes[0] = (char)(0xC0 | c >> 6);
            bytes[1] = (char)(0x80 | (c & 0x3F));
            len = 2;
        } else {
            bytes[0] = (char)(0xE0 | c >> 12);
            bytes[1] = (char)(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = (char)(0x80 | (c & 0x3F));
            len = 3;
        }
        if (n + len >= size)
            break;
        memcpy(out + n, bytes, len);
        n += len;
    }
    out[n] = 0;
}

void qxWin_ShowBox(const char* key, std::initializer_list<stdWFormatArg> args, char16_t* text, size_t chars)
{
    stdWFormat_Format(text, chars, qxStrings_Get(key), args);
    char body[QXWIN_ERROR_CHARS * 3];
    char caption[256];
    qxWin_ToUtf8(body, sizeof body, text);
    qxWin_ToUtf8(caption, sizeof caption, qxStrings_Get("ERROR"));
    platSystem_MessageBoxType(caption, body, MB_ICONERROR);
}

} // namespace

void qxWin_ErrorBox(const char* key, std::initializer_list<stdWFormatArg> args)
{
    char16_t text[QXWIN_ERROR_CHARS];
    qxWin_ShowBox(key, args, text, QXWIN_ERROR_CHARS);
}

void qxWin_FatalError(const char* key, std::initializer_list<stdWFormatArg> args)
{
    stdDisplay_ReleaseAll();
    char16_t text[QXWIN_FATAL_CHARS];
    qxWin_ShowBox(key, args, text, QXWIN_FATAL_CHARS);
    platSystem_Exit(QXWIN_EXIT_FATAL);
}

// ---- Writes the player should know about ---------------------------------------

static char qxWin_aFailedWrite[260]; // the file last shown as not written

namespace {

void qxWin_ShowWriteFailure(const char* path)
{
    // Once the window is closing (the shut-down writes the settings) neither
    // screen is there to show it: a box then.
    const bool running = stdWinApp_state.running && !stdWinApp_state.quit;
    const qxWinMenuCalls& menus = qxWin_menuCalls;
    const bool onMenu = running && menus.isMenuActive && menus.message && menus.isMenuActive();
    if (!onMenu && !(running && qxGame_state.modeOpen)) {
        qxWin_ErrorBox("ERR_CANNOT_WRITE_FILE %s", {path});
        return;
    }
    char16_t text[QXWIN_ERROR_CHARS];
    stdWFormat_Format(text, QXWIN_ERROR_CHARS, qxStrings_Get("ERR_CANNOT_WRITE_FILE %s"), {path});
    if (onMenu)
        menus.message(qxStrings_Get("ERROR"), text);
    else
        qxConsole_PrintMessage(text);
}

} // namespace

void qxWin_NoteUserWrite(const char* path, int written)
{
    if (!path || !path[0])
        return;
    const bool shown = strcmp(qxWin_aFailedWrite, path) == 0;
    if (written) {
        if (shown)
            qxWin_aFailedWrite[0] = 0;
        return;
    }
    if (shown)
        return;
    stdUtil_Format(qxWin_aFailedWrite, sizeof qxWin_aFailedWrite, "%s", path);
    qxMain_LogPrint("Could not write %s\n", path);
    qxWin_ShowWriteFailure(path);
}

// There is no Windows-key hook library to load here: the switch only
// remembers the state asked for.
void qxWin_SetWinKeyHook(int on)
{
    if (on == qxWin_winKeyHookState)
        return;
    STD_VERBOSE("No Windows-key hook library (OLHOOK.DLL); keys left as they are.\n");
    qxWin_winKeyHookState = on;
}

// ---- Window-message handlers ------------------------------------------------

int qxWin_EraseHandler(platHwnd, uint32_t message, uintptr_t, intptr_t, platLResult* result)
{
    if (message != QXWIN_MSG_ERASEBKGND)
        return 0;
    *result = 1;
    return 1;
}

namespace {

void qxWin_OnEscape()
{
    const qxWinGameKeyCalls& c = qxWin_gameKeyCalls;
    if (c.qxCog_IsCutsceneRunning && c.qxCog_IsCutsceneRunning()) {
        if (c.qxCog_SendCutsceneMessage)
            c.qxCog_SendCutsceneMessage(DREVCOG_MSG_ESCAPED);
    } else if (c.qxHud_IsTalkOpen && c.qxHud_IsTalkOpen()) {
        if (c.qxHud_CloseTalk)
            c.qxHud_CloseTalk();
    } else if (c.qxMainState_RequestEscape) {
        c.qxMainState_RequestEscape();
    }
}

int qxWin_HandleGameKey(uint32_t message, uintptr_t wParam)
{
    const qxWinGameKeyCalls& c = qxWin_gameKeyCalls;
    switch (message) {
    case QXWIN_MSG_SETCURSOR: return qxWin_gameWindow.cursorHidden ? 1 : 0; // no cursor: nothing to set
    case QXWIN_MSG_CLOSE: return 0; // the close box ends the program in play too, the normal way
    case QXWIN_MSG_KEYDOWN:
        if (wParam == QXWIN_VK_ESCAPE) {
            qxWin_OnEscape();
            return 0;
        }
        return wParam == QXWIN_VK_LWIN || wParam == QXWIN_VK_RWIN;
    case QXWIN_MSG_CHAR:
        if (c.qxHud_IsTalkOpen && c.qxHud_IsTalkOpen()) {
            if (c.qxHud_TalkChar)
                c.qxHud_TalkChar((int)wParam);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

// Whatever came before, the cursor ends hidden with a count of exactly -1.
void qxWin_PinCursorCount()
{
    int count = stdInput_ShowCursor(0);
    while (count > -1)
        count = stdInput_ShowCursor(0);
    while (count < -1)
        count = stdInput_ShowCursor(1);
}

} // namespace

int qxWin_GameKeyHandler(platHwnd, uint32_t message, uintptr_t wParam, intptr_t, platLResult* result)
{
    int handled = qxWin_HandleGameKey(message, wParam);
    if (handled)
        *result = 0;
    qxWin_PinCursorCount();
    return handled;
}
