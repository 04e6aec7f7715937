// The console window of developer mode and the game layer's own console
// commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/drevActor.h"
#include "Engine/drevState.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdScan.h"
#include "General/stdUtil.h"
#include "General/stdWFormat.h"
#include "Main/qxCog.h"
#include "Main/qxConsole.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxStrings.h"
#include "Platform/platTermDialog.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"

// Ends the program after the window was closed; tests replace it.
void (*qxConsole_pEndProgram)(int code) = std::exit;

namespace {

// The limit passed to stdWinUtil_ListBoxAppend: the 50 lines the window keeps.
constexpr int kDialogLines = 50;
constexpr int kEditChars = 2046;
platHwnd gDialog;

bool IsMultiplayer() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }

void RunEditLine()
{
    // Reads the edit field and drops one trailing CR. It then echoes the line to the console with
    // a '>' prefix, executes it and empties the field.
    char line[kEditChars + 1];
    int n = platTermDialog_GetEditText(line, sizeof line);
    if (n > 0 && line[n - 1] == '\r')
        line[n - 1] = '\0';
    // Room for the '>' prefix on top of the longest line.
    char echo[kEditChars + 8];
    snprintf(echo, sizeof echo, ">%s", line);
    drevConsole_Print(echo);
    drevConsole_Execute(line);
    platTermDialog_SetEditText("");
}

// ---- the commands

int Version(drevConsoleCmd*, char*)
{
    char text[128];
    // The version number is fixed; __DATE__ and __TIME__ add the date and time of the build.
    snprintf(text, sizeof text, "Kelvane v%d.%d%c %s %s\n", 1, 0, 'd', __DATE__, __TIME__);
    drevConsole_Print(text);
    return 1;
}

constexpr uint32_t kTeamGame = 0x1;
constexpr uint32_t kAutoTeams = 0x100;
constexpr int kTeamChatChars = 119;

int Team(drevConsoleCmd*, char* rest)
{
    // Works only in a multiplayer game whose flags have both the team bit and the automatic-team
    // bit set; otherwise it returns 0.
    if (!IsMultiplayer() || !qxMainState_calls.multiGameFlags)
        return 0;
    uint32_t flags = (uint32_t)qxMainState_calls.multiGameFlags();
    if ((flags & (kTeamGame | kAutoTeams)) != (kTeamGame | kAutoTeams))
        return 0;
    static const char* const kTeams[] = {"GUI_RED", "GUI_GOLD", "GUI_BLUE", "GUI_GREEN"};
    int32_t team = 0;
    // The team number must lead the argument and lie in 1..4; 3, for example, picks kTeams[2],
    // "GUI_BLUE".
    if (!rest || !stdScan_LeadingInt(rest, &team) || team < 1 || team > 4)
        return 0;
    // The string table may hand back one shared buffer: keep each text first.
    const char16_t* format = qxStrings_Get("HUD_CHANGETEAM");
    std::u16string formatCopy = format ? format : u"";
    const char16_t* teamName = qxStrings_Get(kTeams[team - 1]);
    std::u16string teamCopy = teamName ? teamName : u"";
    const char16_t* name = drevPlayer_pLocal ? drevPlayer_pLocal->name : u"";
    char16_t line[kTeamChatChars + 1];
    // The format gets the player's name and the team's name; the chat line is cut to
    // kTeamChatChars characters.
    stdWFormat_Format(line, kTeamChatChars + 1, formatCopy.c_str(), {name, teamCopy.c_str()});
    // The chat goes out before the team change, and each is skipped when its hook is not
    // installed.
    if (qxCog_calls.sendChat)
        qxCog_calls.sendChat(line, -1, -1);
    if (qxCog_calls.sendTeam)
        qxCog_calls.sendTeam((int)team);
    return 1;
}

// Any nonzero value becomes 0, and 0 becomes 1.
int Toggle(int32_t* option)
{
    *option = !*option;
    return 1;
}
int FrameRate(drevConsoleCmd*, char*) { return Toggle(&qxMain_devOptions.frameRate); }
int DispStats(drevConsoleCmd*, char*) { return Toggle(&qxMain_devOptions.dispStats); }

constexpr float kKillDamage = 200.0f;
int Kill(drevConsoleCmd*, char*)
{
    // The local player thing damages itself by kKillDamage; without a local thing nothing happens.
    if (drevThingRec* local = drevPlayer_pLocalThing)
        drevActor_Damage(local, local, kKillDamage, 1);
    return 1;
}

int EndLevel(drevConsoleCmd*, char*)
{
    // Only the host of a multiplayer game sends the end of the level; in every other case it does
    // nothing and still returns 1.
    if (IsMultiplayer() && stdNet_bIsHost && qxCog_calls.sendEndLevel)
        qxCog_calls.sendEndLevel();
    return 1;
}

} // namespace

int qxConsole_OpenDialog()
{
    // Returns 0 when the window is already open or when either option is off.
    if (gDialog || !qxMain_devOptions.devMode || !qxMain_devOptions.windowGUI)
        return 0;
    gDialog = platTermDialog_Open(qxConsole_DialogProc);
    // The window is registered with the application only when it was created.
    if (gDialog)
        stdWinApp_AddDialog(gDialog);
    return gDialog != 0;
}

void qxConsole_CloseDialog()
{
    if (!gDialog)
        return;
    stdWinApp_RemoveDialog(gDialog);
    platTermDialog_Close();
    gDialog = 0;
}

void qxConsole_DialogAppend(const char* text)
{
    if (!gDialog || !text)
        return;
    // The list box gets a copy cut to QXCONSOLE_TEXT_SIZE - 1 characters, while
    // platTermDialog_Show gets the full text.
    char copy[QXCONSOLE_TEXT_SIZE];
    snprintf(copy, sizeof copy, "%s", text);
    stdWinUtil_ListBoxAppend(platTermDialog_ListBox(), copy, kDialogLines);
    platTermDialog_Show(text);
}

platLResult qxConsole_DialogProc(platHwnd, uint32_t message, uintptr_t wParam, intptr_t)
{
    switch (message) {
    // Closing the window shuts the game down and ends the program through qxConsole_pEndProgram.
    case WM_CLOSE:
        qxMain_Shutdown();
        qxConsole_pEndProgram(0);
        return 1;
    case PLATTERMDIALOG_WM_INITDIALOG:
        return 1;
    case PLATTERMDIALOG_WM_COMMAND:
        // The low 16 bits of wParam hold the command id; only the OK command, sent while the edit
        // field has focus, runs a line.
        if ((wParam & 0xffff) == PLATTERMDIALOG_IDOK && platTermDialog_FocusId() == PLATTERMDIALOG_EDIT) {
            RunEditLine();
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void qxConsole_RegisterCommands()
{
    static const struct {
        const char* name;
        drevConsoleCmdFn handler;
    } kCommands[] = {
        {"version", Version}, {"team", Team},     {"framerate", FrameRate},
        {"dispstats", DispStats}, {"kill", Kill}, {"endlevel", EndLevel},
    };
    // Each command is registered with argument 0.
    for (const auto& c : kCommands)
        drevConsole_RegisterCommand(c.handler, c.name, 0);
}
