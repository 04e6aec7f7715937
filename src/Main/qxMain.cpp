// Game start-up and shut-down, the command line and the debug output.
// Start-up and shut-down are tables of named steps run in order.
#include "Main/qxMain.h"
#include "Main/qxConsole.h"
#include "Main/qxGame.h"
#include "Main/qxHudInv.h"
#include "Main/qxMainState.h"

#include "Engine/drevMain.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIEsc.h"
#include "Gui/qxGUIForce.h"
#include "Gui/qxGUIMap.h"
#include "Gui/qxGUIObjectives.h"
#include "Gui/qxGUISaveLoad.h"
#include "Gui/qxGUIControlSets.h"
#include "Gui/qxGUILoading.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUICharacters.h"
#include "Gui/qxGUIEditCharacter.h"
#include "Gui/qxGUIMultiplayer.h"
#include "Gui/qxGUIMultiplayerScore.h"
#include "Gui/qxGUIStartGame.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISingleplayer.h"
#include "Gui/qxGUIDisplay.h"
#include "Gui/qxGUIKeyboard.h"
#include "Gui/qxGUIMouse.h"
#include "Gui/qxGUISetup.h"
#include "Gui/qxGUISound.h"
#include "Gui/stdMenu.h"
#include "Main/qxAI.h"
#include "Main/qxBlade.h"
#include "Main/qxBubble.h"
#include "Main/qxCog.h"
#include "Main/qxCredits.h"
#include "Main/qxCutscene.h"
#include "Main/qxRes.h"
#include "Main/qxStrings.h"
#include "Main/qxVideo.h"
#include "Main/qxWin.h"
#include "Platform/platFile.h"
#include "Platform/platInputScript.h"
#include "Platform/platSystem.h"
#include "Render/rendCore.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdRegistry.h"
#include "Win95/stdWinApp.h"
#include "World/drevWorld.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

// The hook table that stdCore fills in the first start-up step. The option handlers and the debug
// output read its printing and file slots.
static stdPlatformHooks qxMain_hooks;
stdPlatformHooks* qxMain_pHooks = &qxMain_hooks;
qxDevOptions qxMain_devOptions;
qxPlayerOptions qxMain_playerOptions;
qxDisplaySettings qxMain_displaySettings;
qxMainHostSettings qxMain_hostSettings;
float qxMain_musicVolume;
char qxMain_aExtraPath[QXMAIN_EXTRA_PATH_SIZE];
stdFile_t qxMain_debugLog;
stdFile_t qxMain_cogLog;

// Kept by qxMain_Startup so that the parse step, which runs after the defaults are reset, can read
// it.
static const char* qxMain_pCommandLine = "";
// When set, it is called with each step's name just before that step runs.
static qxMainStepSpy qxMain_stepSpy;
// The platform's own routines for the debug log: the search path takes the
// table's file slots over after the log is open.
static size_t (*qxMain_logWrite)(stdFile_t, const void*, size_t);
// Saved copies let the debug and cog logs be written and closed with the routines that opened
// them.
static int (*qxMain_logClose)(stdFile_t);

void qxMain_SetStepSpy(qxMainStepSpy spy) { qxMain_stepSpy = spy; }

// ---- Defaults -------------------------------------------------------------------

void qxMain_ResetPlayerOptions() { qxMain_playerOptions = {1, 1, 0, 0, 0, 0}; }

// Runs before the command line is parsed, so every option overrides these values. The development
// options and the extra path are cleared too.
void qxMain_SetDefaults()
{
    qxMain_hostSettings = {4, 30, 100, 4, 0, 0x90, 180};
    qxMain_displaySettings = {};
    qxMain_displaySettings.viewSize = 5;
    qxMain_displaySettings.bRGBVertex = 1;
    qxMain_displaySettings.minTextureDimension = 1;
    qxMain_displaySettings.geometryMode = 4;
    qxMain_displaySettings.lightingMode = 3;
    qxMain_displaySettings.textureMode = 1;
    qxMain_ResetPlayerOptions();
    qxMain_musicVolume = 1.0f;
    memset(qxMain_aExtraPath, 0, sizeof qxMain_aExtraPath);
    qxMain_devOptions = {};
    // -record and -fixed pin the game clock's frame to one length; a run
    // without them keeps to the clock's own limits, whatever ran before.
    drevMain_SetFrameTimeLimits(DREVCLOCK_MIN_FRAME_MS, DREVCLOCK_MAX_FRAME_MS);
}

// ---- Command line -------------------------------------------------------------

enum : int {
    QXMAIN_MAX_TOKENS = 256,
    // A handler returns this to end parsing. The banner is then printed and the program exits.
    QXMAIN_ARG_STOP = -1, // stop parsing: banner, exit code 3
};

struct qxMainTokens {
    char* words[QXMAIN_MAX_TOKENS];
    int count;
};

namespace {

// The banner goes through the platform's print routines: the debug output
// is opened only after parsing.
[[noreturn]] void qxMain_StopParsing()
{
    // The game's own status routine is tried first, then the platform's. When neither is set, the
    // program exits without printing anything.
    stdPrintFn print = qxMain_hooks.printStatus ? qxMain_hooks.printStatus : stdPlatform_pHS ? stdPlatform_pHS->printStatus : nullptr;
    if (print) {
        print("\n");
        print("Duskreach II: Kelvane v%d.%02d%c\n", 1, 0, 'd');
        print("Copyright Quellmark. All rights reserved.\n");
        print("Built %s %s\n", __DATE__, __TIME__);
        print("\n\n");
    }
    platSystem_Exit(QXMAIN_EXIT_BAD_ARGS);
}

// Returns 0, so a flag option takes no argument.
int qxMain_SetFlag(int32_t* flag)
{
    *flag = 1;
    return 0;
}

// Each option handler gets the token after the option (null when it was the
// last) and returns how many arguments it took, or QXMAIN_ARG_STOP.
int qxMain_OptPath(const char* arg)
{
    // -path given as the last token has no argument and stops parsing.
    if (!arg)
        return QXMAIN_ARG_STOP;
    // A path too long for the buffer is cut to one character less than its size, and the buffer is
    // always terminated.
    strncpy(qxMain_aExtraPath, arg, QXMAIN_EXTRA_PATH_SIZE - 1);
    qxMain_aExtraPath[QXMAIN_EXTRA_PATH_SIZE - 1] = 0;
    return 1;
}

// Opens fail.log for writing and hands it to qxRes. With no open routine, or a failed open, the
// option does nothing. It takes no argument.
int qxMain_OptFail(const char*)
{
    stdFile_t log = qxMain_hooks.fileOpen ? qxMain_hooks.fileOpen("fail.log", "w") : 0;
    if (log)
        qxRes_SetFailLog(log);
    return 0;
}

// Developer mode also turns on the display configuration.
int qxMain_OptDevMode(const char*)
{
    qxMain_devOptions.devMode = 1;
    qxMain_devOptions.displayConfig = 1;
    return 0;
}

int qxMain_OptDispStats(const char*) { return qxMain_SetFlag(&qxMain_devOptions.dispStats); }
int qxMain_OptFrameRate(const char*) { return qxMain_SetFlag(&qxMain_devOptions.frameRate); }
int qxMain_OptWindowGUI(const char*) { return qxMain_SetFlag(&qxMain_devOptions.windowGUI); }
int qxMain_OptDisplayConfig(const char*) { return qxMain_SetFlag(&qxMain_devOptions.displayConfig); }
int qxMain_OptNoHUD(const char*) { return qxMain_SetFlag(&qxMain_devOptions.noHUD); }
int qxMain_OptHelp(const char*) { return QXMAIN_ARG_STOP; }

// The word is matched without regard to case, and its index becomes the output kind, so "-debug
// LOG" gives 2. An unknown word, or no word at all, stops parsing.
int qxMain_OptDebug(const char* arg)
{
    static const char* const kKinds[] = {"none", "con", "log"};
    for (int kind = 0; arg && kind < 3; kind++) {
        if (strcasecmp(arg, kKinds[kind]) == 0) {
            qxMain_devOptions.debugOutput = kind;
            return 1;
        }
    }
    return QXMAIN_ARG_STOP;
}

int qxMain_OptVerbose(const char* arg)
{
    if (!arg)
        return QXMAIN_ARG_STOP;
    // strtol yields 0 for text that is not a number. The level is clamped to 0..2: "-verbose 7"
    // gives 2 and "-verbose -3" gives 0.
    long level = strtol(arg, nullptr, 10);
    qxMain_devOptions.verbose = level < 0 ? 0 : level > 2 ? 2 : (int32_t)level;
    return 1;
}

// Both the shortest and the longest frame are pinned to the fixed length. qxMain_SetDefaults
// restores the clock's limits on the next reset.
int qxMain_OptRecord(const char*)
{
    drevMain_SetFrameTimeLimits(QXMAIN_FIXED_FRAME_MS, QXMAIN_FIXED_FRAME_MS);
    qxMain_devOptions.record = 1;
    return 0;
}

int qxMain_OptFixed(const char*)
{
    drevMain_SetFrameTimeLimits(QXMAIN_FIXED_FRAME_MS, QXMAIN_FIXED_FRAME_MS);
    return 0;
}

// The cog log is opened once, however often the option appears. Its write and close routines are
// saved so that qxMain_CloseDebugOutput closes it with the routines that opened it.
int qxMain_OptCogLog(const char*)
{
    if (qxMain_hooks.fileOpen && !qxMain_cogLog) {
        qxMain_logWrite = qxMain_hooks.fileWrite;
        qxMain_logClose = qxMain_hooks.fileClose;
        qxMain_cogLog = qxMain_hooks.fileOpen("cog.log", "wc");
    }
    return 0;
}

} // namespace

struct qxMainOption {
    const char* name;      // the "-" form
    const char* otherName; // the "/" form ("devMode" for -devMode)
    int (*handle)(const char* arg);
};

// An option is found by either of its two spellings. The handler's result tells the parser how
// many following tokens to skip.
static const qxMainOption kOptions[] = {
    {"-path", "/path", qxMain_OptPath},
    {"-fail", "/fail", qxMain_OptFail},
    {"-devMode", "devMode", qxMain_OptDevMode},
    {"-dispStats", "/dispStats", qxMain_OptDispStats},
    {"-frameRate", "/frameRate", qxMain_OptFrameRate},
    {"-windowGUI", "/windowGUI", qxMain_OptWindowGUI},
    {"-displayConfig", "/displayConfig", qxMain_OptDisplayConfig},
    {"-?", "/?", qxMain_OptHelp},
    {"-debug", "/debug", qxMain_OptDebug},
    {"-verbose", "/verbose", qxMain_OptVerbose},
    {"-noHUD", "/noHUD", qxMain_OptNoHUD},
    {"-record", "/record", qxMain_OptRecord},
    {"-fixed", "/fixed", qxMain_OptFixed},
    {"-coglog", "/coglog", qxMain_OptCogLog},
};

namespace {

// A linear, case-insensitive search in which the first matching entry wins.
const qxMainOption* qxMain_FindOption(const char* token)
{
    for (const qxMainOption& option : kOptions)
        if (strcasecmp(token, option.name) == 0 || strcasecmp(token, option.otherName) == 0)
            return &option;
    return nullptr;
}

// Splits in place on spaces and tabs, with no handling of quotes. Tokens past QXMAIN_MAX_TOKENS
// are dropped.
void qxMain_Split(char* text, qxMainTokens* tokens)
{
    tokens->count = 0;
    for (char* word = strtok(text, " \t"); word && tokens->count < QXMAIN_MAX_TOKENS; word = strtok(nullptr, " \t"))
        tokens->words[tokens->count++] = word;
}

} // namespace

// The command line is copied because strtok writes terminators into the text it splits. For
// "-debug log -fixed": -debug takes "log" and returns 1, so i moves to 2 and -fixed then takes
// nothing.
void qxMain_ParseCommandLine(const char* commandLine)
{
    size_t length = commandLine ? strlen(commandLine) : 0;
    char* text = static_cast<char*>(malloc(length + 1));
    if (!text)
        return;
    memcpy(text, commandLine ? commandLine : "", length + 1);
    qxMainTokens tokens;
    qxMain_Split(text, &tokens);
    for (int i = 0; i < tokens.count; i++) {
        const qxMainOption* option = qxMain_FindOption(tokens.words[i]);
        if (!option) {
            if (qxMain_hooks.printError)
                qxMain_hooks.printError("Error in arguments.\n");
            // The copy is freed first, because qxMain_StopParsing does not return.
            free(text);
            qxMain_StopParsing();
        }
        // The next token is passed even when it is itself an option. "-path -fixed" therefore sets
        // the path to "-fixed".
        const char* arg = i + 1 < tokens.count ? tokens.words[i + 1] : nullptr;
        int taken = option->handle(arg);
        if (taken == QXMAIN_ARG_STOP) {
            free(text);
            qxMain_StopParsing();
        }
        i += taken;
    }
    free(text);
}

// ---- Debug output ----------------------------------------------------------------

int qxMain_LogPrint(const char* format, ...)
{
    // Text longer than the buffer is truncated by vsnprintf. Each message is flushed at once, so
    // the file holds every line written so far.
    char text[QXMAIN_LOG_BUFFER];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (qxMain_debugLog && qxMain_logWrite) {
        qxMain_logWrite(qxMain_debugLog, text, strlen(text));
        platFile_Flush(qxMain_debugLog);
    }
    // The buffer size is returned, not the number of characters written.
    return QXMAIN_LOG_BUFFER;
}

namespace {

// The console kind writes to the system's debug output: there is no console
// window of its own here.
int qxMain_ConsolePrint(const char* format, ...)
{
    char text[QXMAIN_LOG_BUFFER];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    platSystem_DebugOutput(text);
    return 0;
}

// Errors always go to the given routine. Status messages are added at verbose 1, and verbose
// messages at verbose 2.
void qxMain_SetChannels(stdPrintFn print)
{
    int verbose = qxMain_devOptions.verbose;
    qxMain_hooks.printError = print;
    if (verbose >= 1)
        qxMain_hooks.printStatus = print;
    if (verbose >= 2)
        qxMain_hooks.printVerbose = print;
}

} // namespace

// This must run after parsing, since it reads debugOutput and verbose. With "none", the hook
// table's print routines stay as they were.
void qxMain_OpenDebugOutput()
{
    // How long each level section took to parse is a developer's line: a
    // player never sees it over the opening view.
    drevWorld_bShowParseTimes = qxMain_devOptions.devMode || qxMain_devOptions.debugOutput != QXMAIN_DEBUG_NONE;
    switch (qxMain_devOptions.debugOutput) {
    case QXMAIN_DEBUG_CONSOLE: qxMain_SetChannels(qxMain_ConsolePrint); break;
    case QXMAIN_DEBUG_LOG:
        qxMain_logWrite = qxMain_hooks.fileWrite;
        qxMain_logClose = qxMain_hooks.fileClose;
        // If the log cannot be opened, the print routines stay unchanged and nothing is logged.
        qxMain_debugLog = qxMain_hooks.fileOpen ? qxMain_hooks.fileOpen("debug.log", "w+") : 0;
        if (qxMain_debugLog)
            qxMain_SetChannels(qxMain_LogPrint);
        break;
    default: break;
    }
}

// The last shut-down step, so every earlier step can still log. Both handles are cleared, so
// calling it again closes nothing twice.
void qxMain_CloseDebugOutput()
{
    if (qxMain_debugLog && qxMain_logClose)
        qxMain_logClose(qxMain_debugLog);
    qxMain_debugLog = 0;
    if (qxMain_cogLog && qxMain_logClose)
        qxMain_logClose(qxMain_cogLog);
    qxMain_cogLog = 0;
}

// ---- Steps ----------------------------------------------------------------------

namespace {

// The first step. It fills the hook table, points the shared pointer back at it, and saves its
// file routines for the logs.
int qxMain_StepInitHooks()
{
    stdCore_InitDefaultHooks(&qxMain_hooks);
    qxMain_pHooks = &qxMain_hooks;
    qxMain_logWrite = qxMain_hooks.fileWrite;
    qxMain_logClose = qxMain_hooks.fileClose;
    return 1;
}

// A step whose routine has no result to look at.
template <void (*routine)()>
int qxMain_Step()
{
    routine();
    return 1;
}

int qxMain_StepParse()
{
    qxMain_ParseCommandLine(qxMain_pCommandLine);
    return 1;
}

int qxMain_StepRegistry()
{
    // Its result is ignored like any step's whose endsStartup is 0.
    return stdRegistry_Open(HKEY_LOCAL_MACHINE, "Software\\Quellmark\\Varkhollow\\Demo2", "0.1");
}

} // namespace

// Without the game's data nothing can be shown: say in one line what is
// missing and where it was looked for (a box too where one can be shown),
// and end as a fatal error does.
int qxMain_CheckGameData()
{
    // The probe file is found, so start-up goes on.
    if (qxRes_GetFoundPath(QXMAIN_DATA_PROBE, nullptr, 0))
        return 1;
    char folder[1024];
    // If the working folder cannot be read, "." is named in its place.
    if (!getcwd(folder, sizeof folder))
        snprintf(folder, sizeof folder, ".");
    // The file as the person looks for it on this system: with slashes.
    char probe[64];
    snprintf(probe, sizeof probe, "%s", QXMAIN_DATA_PROBE);
    std::replace(probe, probe + strlen(probe), '\\', '/');
    char line[1400];
    snprintf(line, sizeof line,
             "Varkhollow: no game data found: %s is not in %s%s%s nor in its resource folder. "
             "Start the program in its data folder (./run.sh writes one to data/).\n",
             probe, folder, qxMain_aExtraPath[0] ? ", in " : "", qxMain_aExtraPath);
    // qxMain_EndStartup exits the program, so no result follows it.
    qxMain_EndStartup(line, true);
}

// The line always goes to the debug output. The box is shown only when asked for and the system is
// not headless. The program then exits with the fatal-error code.
void qxMain_EndStartup(const char* line, bool bBox)
{
    platSystem_DebugOutput(line);
    if (bBox && !platSystem_IsHeadless())
        platSystem_MessageBoxType("Varkhollow", line, MB_ICONERROR);
    platSystem_Exit(QXWIN_EXIT_FATAL);
}

namespace {

void qxMain_StartCore() { stdCore_Startup(&qxMain_hooks); }
int qxMain_StepResInstall() { return qxRes_InstallHooks(&qxMain_hooks); }
int qxMain_StepRender() { return rendCore_Startup(&qxMain_hooks); }

int qxMain_StepSuspendResume()
{
    // The step adapter turns the display's suspend and resume routines into ones that return an
    // int.
    stdWinApp_SetSuspendResume(qxMain_Step<stdDisplay_Suspend>, qxMain_Step<stdDisplay_Resume>);
    return 1;
}

int qxMain_StepCredits()
{
    qxCredits_Startup("ui\\credits.uni");
    return 1;
}
int qxMain_StepCloseCutscene()
{
    qxCutscene_Close();
    return 1;
}

// The engine takes the game's hook table; its result is ignored like every
// other step's but the colour check's.
int qxMain_StartEngine() { return drevMain_Startup(qxMain_pHooks); }

} // namespace

// Steps run in this order. The hooks come before the defaults, the defaults before parsing, and
// parsing before the debug output opens. The game-data check comes after the strings and the
// colour check but before rendering starts. Only the colour-depth check has endsStartup set, so it
// alone can end start-up.
qxMainStep qxMain_aStartupSteps[] = {
    {"stdCore_InitDefaultHooks", qxMain_StepInitHooks, 0},
    {"qxMain_SetDefaults", qxMain_Step<qxMain_SetDefaults>, 0},
    {"qxMain_ParseCommandLine", qxMain_StepParse, 0},
    {"qxMain_OpenDebugOutput", qxMain_Step<qxMain_OpenDebugOutput>, 0},
    {"stdRegistry_Open", qxMain_StepRegistry, 0},
    {"stdCore_Startup", qxMain_Step<qxMain_StartCore>, 0},
    {"qxRes_Startup", qxMain_Step<qxRes_Startup>, 0},
    {"qxRes_InstallHooks", qxMain_StepResInstall, 0},
    {"qxWin_Startup", qxMain_Step<qxWin_Startup>, 0},
    {"qxStrings_Startup", qxMain_Step<qxStrings_Startup>, 0},
    {"qxWin_CheckColourDepth", qxWin_CheckColourDepth, 1},
    {"qxMain_CheckGameData", qxMain_CheckGameData, 0},
    {"rendCore_Startup", qxMain_StepRender, 0},
    {"stdMenu_Startup", stdMenu_Startup, 0},
    {"qxGUI_Startup", qxGUI_Startup, 0},
    {"qxGUIMultiplayer_Startup", qxGUIMultiplayer_Startup, 0},
    {"qxGUIStartGame_Startup", qxGUIStartGame_Startup, 0},
    {"qxGUISetup_Startup", qxGUISetup_Startup, 0},
    {"qxGUIDisplay_Startup", qxGUIDisplay_Startup, 0},
    {"qxGUIForce_Startup", qxGUIForce_Startup, 0},
    {"qxGUIMain_Startup", qxGUIMain_Startup, 0},
    {"qxGUIPlayer_Startup", qxGUIPlayer_Startup, 0},
    {"qxGUISound_Startup", qxGUISound_Startup, 0},
    {"qxGUIEsc_Startup", qxGUIEsc_Startup, 0},
    {"qxGUIMap_Startup", qxGUIMap_Startup, 0},
    {"qxGUIKeyboard_Startup", qxGUIKeyboard_Startup, 0},
    {"qxGUIJoystick_Startup", qxGUIJoystick_Startup, 0},
    {"qxGUIDialog_Startup", qxGUIDialog_Startup, 0},
    {"qxGUIMouse_Startup", qxGUIMouse_Startup, 0},
    {"qxGUIControlOptions_Startup", qxGUIControlOptions_Startup, 0},
    {"qxGUIObjectives_Startup", qxGUIObjectives_Startup, 0},
    {"qxGUITally_Startup", qxGUITally_Startup, 0},
    {"qxGUIMultiplayerScore_Startup", qxGUIMultiplayerScore_Startup, 0},
    {"qxGUIEditCharacter_Startup", qxGUIEditCharacter_Startup, 0},
    {"qxGUILoading_Startup", qxGUILoading_Startup, 0},
    {"qxGUIGeneral_Startup", qxGUIGeneral_Startup, 0},
    {"qxGUIGameplay_Startup", qxGUIGameplay_Startup, 0},
    {"qxGUISingleplayer_Startup", qxGUISingleplayer_Startup, 0},
    {"qxGUICharacters_Startup", qxGUICharacters_Startup, 0},
    {"qxGUISaveLoad_Startup", qxGUISaveLoad_Startup, 0},
    {"qxGUIControlSets_Startup", qxGUIControlSets_Startup, 0},
    {"qxVideo_Startup", qxMain_Step<qxVideo_Startup>, 0},
    {"drevMain_Startup", qxMain_StartEngine, 0},
    {"qxAI_Startup", qxMain_Step<qxAI_Startup>, 0},
    {"qxCog_Startup", qxCog_Startup, 0},
    {"qxBubble_Startup", qxBubble_Startup, 0},
    {"qxConsole_Startup", qxConsole_Startup, 0},
    {"qxGame_RegisterSection", qxGame_RegisterSection, 0},
    {"qxGame_Startup", qxGame_Startup, 0},
    {"qxGame_RegisterControls", qxGame_RegisterControls, 0},
    {"qxHudInv_Startup", qxHudInv_Startup, 0},
    {"qxBlade_Startup", qxBlade_Startup, 0},
    {"qxCutscene_Startup", qxMain_Step<qxCutscene_Startup>, 0},
    {"qxCredits_Startup", qxMain_StepCredits, 0},
    {"qxMainState_Startup", qxMainState_Startup, 0},
    {"qxMainState_PlayIntro", [] { return qxMainState_PlayIntro("qxmintro.san"); }, 0},
    {"stdWinApp_SetSuspendResume", qxMain_StepSuspendResume, 0},
};
const int qxMain_numStartupSteps = sizeof qxMain_aStartupSteps / sizeof qxMain_aStartupSteps[0];

// Roughly the reverse of start-up: menus and screens go first, then the game, engine and renderer,
// and the debug output closes last.
qxMainStep qxMain_aShutdownSteps[] = {
    {"qxMainState_Shutdown", qxMain_Step<qxMainState_Shutdown>, 0},
    {"qxGUIControlSets_Shutdown", qxMain_Step<qxGUIControlSets_Shutdown>, 0},
    {"qxGUISaveLoad_Shutdown", qxMain_Step<qxGUISaveLoad_Shutdown>, 0},
    {"qxGUICharacters_Shutdown", qxMain_Step<qxGUICharacters_Shutdown>, 0},
    {"qxGUISingleplayer_Shutdown", qxMain_Step<qxGUISingleplayer_Shutdown>, 0},
    {"qxGUIGameplay_Shutdown", qxMain_Step<qxGUIGameplay_Shutdown>, 0},
    {"qxGUIGeneral_Shutdown", qxMain_Step<qxGUIGeneral_Shutdown>, 0},
    {"qxGUILoading_Shutdown", qxMain_Step<qxGUILoading_Shutdown>, 0},
    {"qxGUIControlOptions_Shutdown", qxMain_Step<qxGUIControlOptions_Shutdown>, 0},
    {"qxGUIMouse_Shutdown", qxMain_Step<qxGUIMouse_Shutdown>, 0},
    {"qxGUIDialog_Shutdown", qxMain_Step<qxGUIDialog_Shutdown>, 0},
    {"qxGUIJoystick_Shutdown", qxMain_Step<qxGUIJoystick_Shutdown>, 0},
    {"qxGUIKeyboard_Shutdown", qxMain_Step<qxGUIKeyboard_Shutdown>, 0},
    {"qxGUIMap_Shutdown", qxMain_Step<qxGUIMap_Shutdown>, 0},
    {"qxGUIEsc_Shutdown", qxMain_Step<qxGUIEsc_Shutdown>, 0},
    {"qxGUIForce_Shutdown", qxMain_Step<qxGUIForce_Shutdown>, 0},
    {"qxGUIDisplay_Shutdown", qxMain_Step<qxGUIDisplay_Shutdown>, 0},
    {"qxGUISetup_Shutdown", qxMain_Step<qxGUISetup_Shutdown>, 0},
    {"qxGUIStartGame_Shutdown", qxMain_Step<qxGUIStartGame_Shutdown>, 0},
    {"qxGUIMultiplayer_Shutdown", qxMain_Step<qxGUIMultiplayer_Shutdown>, 0},
    {"qxGUIMain_Shutdown", qxMain_Step<qxGUIMain_Shutdown>, 0},
    {"qxGUIPlayer_Shutdown", qxMain_Step<qxGUIPlayer_Shutdown>, 0},
    {"qxGUISound_Shutdown", qxMain_Step<qxGUISound_Shutdown>, 0},
    {"qxGUIObjectives_Shutdown", qxMain_Step<qxGUIObjectives_Shutdown>, 0},
    {"qxGUITally_Shutdown", qxMain_Step<qxGUITally_Shutdown>, 0},
    {"stdMenu_Shutdown", qxMain_Step<stdMenu_Shutdown>, 0},
    {"qxCog_Shutdown", qxMain_Step<qxCog_Shutdown>, 0},
    {"drevMain_FreeStaticWorld", qxMain_Step<drevMain_FreeStaticWorld>, 0},
    {"qxCredits_Shutdown", qxMain_Step<qxCredits_Shutdown>, 0},
    {"qxCutscene_Shutdown", qxMain_Step<qxCutscene_Shutdown>, 0},
    {"qxBlade_Shutdown", qxMain_Step<qxBlade_Shutdown>, 0},
    {"qxHudInv_Shutdown", [] { return qxHudInv_Shutdown(); }, 0},
    {"qxCutscene_Close", qxMain_StepCloseCutscene, 0}, // only while a cutscene screen is still open
    {"qxGame_Shutdown", qxMain_Step<qxGame_Shutdown>, 0},
    {"qxGame_UnregisterSection", qxMain_Step<qxGame_UnregisterSection>, 0},
    {"qxConsole_Shutdown", qxMain_Step<qxConsole_Shutdown>, 0},
    {"drevMain_Shutdown", qxMain_Step<drevMain_Shutdown>, 0},
    {"qxVideo_Shutdown", qxMain_Step<qxVideo_Shutdown>, 0},
    {"qxGUI_Shutdown", qxMain_Step<qxGUI_Shutdown>, 0},
    {"rendCore_Shutdown", qxMain_Step<rendCore_Shutdown>, 0},
    {"qxStrings_Shutdown", qxMain_Step<qxStrings_Shutdown>, 0},
    {"qxWin_Shutdown", qxMain_Step<qxWin_Shutdown>, 0},
    {"qxRes_RemoveHooks", qxMain_Step<qxRes_RemoveHooks>, 0},
    {"qxRes_Shutdown", qxMain_Step<qxRes_Shutdown>, 0},
    {"stdCore_Shutdown", qxMain_Step<stdCore_Shutdown>, 0},
    {"qxMain_CloseDebugOutput", qxMain_Step<qxMain_CloseDebugOutput>, 0},
};
const int qxMain_numShutdownSteps = sizeof qxMain_aShutdownSteps / sizeof qxMain_aShutdownSteps[0];

namespace {

// A step with no routine counts as a success.
int qxMain_RunStep(const qxMainStep& step)
{
    if (qxMain_stepSpy)
        qxMain_stepSpy(step.name);
    return step.run ? step.run() : 1;
}

// Where the game is for scripted input: the episode's level that runs, the
// game time in ticks of the game's step, and whether the main menu shows after a level ran.
bool qxMain_scriptLevelRan;

// A level is reported only while the state is a running level with its level open and a world
// loaded, and only when the entry's level is above 0. Otherwise the level is 0.
void qxMain_ScriptPlace(platInputGamePlace* out)
{
    qxMainStateRec* s = &qxMainState_state;
    const qxEpisodeEntry* entry = nullptr;
    if (s->current == QXSTATE_LEVEL && s->levelOpen && drevMain_pCurrentWorld)
        entry = qxEpisode_Current(&s->episode);
    out->level = entry && entry->level > 0 ? entry->level : 0;
    // Counted in the game's own time, so a held key walks as far whatever
    // the frame rate.
    out->ticks = drevClock.totalMs / QXSTATE_TICK_MS;
    // Once any level has been reported, the flag stays set until the next qxMain_Startup.
    qxMain_scriptLevelRan |= out->level > 0;
    out->bBackOnMainMenu = qxMain_scriptLevelRan && s->current == QXSTATE_MAIN_MENU;
}

} // namespace

int qxMain_Startup(const char* commandLine)
{
    // A null command line is kept as an empty one.
    qxMain_pCommandLine = commandLine ? commandLine : "";
    // Scripted input waits for a menu that waits for a person, or plays in
    // a running level by its ticks.
    platInputScript_SetActiveHook(stdMenu_IsRunning);
    // Cleared on each start-up, so a level from a former run does not count.
    qxMain_scriptLevelRan = false;
    platInputScript_SetGameHook(qxMain_ScriptPlace);
    for (int i = 0; i < qxMain_numStartupSteps; i++) {
        int result = qxMain_RunStep(qxMain_aStartupSteps[i]);
        // A failed step stops start-up only when its endsStartup is set. Any other failure is
        // ignored.
        if (qxMain_aStartupSteps[i].endsStartup && !result)
            return 0;
    }
    return 1;
}

void qxMain_Shutdown()
{
    // Every step runs, whatever each one returns.
    for (int i = 0; i < qxMain_numShutdownSteps; i++)
        qxMain_RunStep(qxMain_aShutdownSteps[i]);
}

// The start-up, per-frame and shut-down routines that stdWinApp calls for the game.
const stdWinAppGameCalls qxMain_programCalls = {qxMain_Startup, qxMainState_Tick, qxMain_Shutdown};
