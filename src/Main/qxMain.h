// The game's entry into its own modules: the settings filled before anything
// runs, the command line, the debug output, and start-up and shut-down of
// every module as two ordered tables of named steps.
#pragma once
#include "General/stdCore.h"
#include "Win95/stdWinApp.h"

#include <cstdint>

enum : int {
    QXMAIN_EXTRA_PATH_SIZE = 128,
    QXMAIN_EXIT_BAD_ARGS = 3,
    QXMAIN_LOG_BUFFER = 2048,
    QXMAIN_FIXED_FRAME_MS = 83,
};

// Debug output kinds.
enum : int32_t {
    QXMAIN_DEBUG_NONE = 0,
    QXMAIN_DEBUG_CONSOLE = 1,
    QXMAIN_DEBUG_LOG = 2,
};

struct qxDevOptions {
    int32_t devMode;
    int32_t displayConfig;
    int32_t windowGUI;
    int32_t frameRate;
    int32_t dispStats;
    int32_t noHUD;
    int32_t debugOutput; // QXMAIN_DEBUG_*
    int32_t verbose;     // 0..2
    int32_t record;
};

struct qxPlayerOptions {
    int32_t rotateoverlaymap;
    int32_t drawstatus;
    int32_t crosshair;
    int32_t bladecam;
    int32_t fullsubtitles;
    int32_t disablecutscenes;
};

// One entry of the view-size table: the game view's size and centre.
struct qxViewSize {
    int32_t width;
    int32_t height;
    float centerX;
    float centerY;
};

enum : int {
    QXMAIN_NUM_VIEW_SIZES = 11,
};

struct qxDisplaySettings {
    int32_t displayDevice;
    int32_t displayMode;
    int32_t device3D;
    uint8_t displayGuid[16];
    uint8_t guid3D[16];
    int32_t b3DAccel;
    int32_t viewSize;
    int32_t gammaLevel;
    int32_t bRGBVertex;
    int32_t minTextureDimension;
    int32_t geometryMode;
    int32_t lightingMode;
    int32_t textureMode;
    uint32_t modeCaps;
    int32_t bNoPageFlip;
    int32_t bSysBackbuffer;
    int32_t bClearDisplay; // the game view clears the frame before every draw
    qxViewSize aViewSizes[QXMAIN_NUM_VIEW_SIZES];
};

// The defaults of the host settings screen's registry values.
struct qxMainHostSettings {
    int32_t maxRank;
    int32_t timeLimit;
    int32_t scoreLimit;
    int32_t maxPlayers;
    int32_t sessionFlags;
    int32_t gameFlags;
    int32_t tickRate;
};

extern stdPlatformHooks* qxMain_pHooks; // the program's one hook table
extern qxDevOptions qxMain_devOptions;
extern qxPlayerOptions qxMain_playerOptions;
extern qxDisplaySettings qxMain_displaySettings;
extern qxMainHostSettings qxMain_hostSettings;
extern float qxMain_musicVolume;
extern char qxMain_aExtraPath[QXMAIN_EXTRA_PATH_SIZE]; // -path; the last byte stays 0
// -fixed and -record: the frame time the engine is held to (0 = free).
extern stdFile_t qxMain_debugLog; // "debug.log" while the log kind is open
extern stdFile_t qxMain_cogLog;   // "cog.log" of -coglog, the script trace file

// The file whose absence means the game's data is not where the program
// looks (the working folder and the search path).
constexpr const char* QXMAIN_DATA_PROBE = "ui\\qxstrings.uni";
// A start-up step after the search path is set up: 1 when the data is there;
// else one line (and a box on a display) names what is missing and where
// the program looked, and the program ends with exit code 1.
int qxMain_CheckGameData();
// Ends start-up as a fatal error does: the line (with its newline) for
// whoever started the program, in a box too when asked and a display can
// show one, and exit code 1.
[[noreturn]] void qxMain_EndStartup(const char* line, bool bBox);

int qxMain_Startup(const char* commandLine);
void qxMain_Shutdown();
// What the program's main hands the window loop: start-up, the state machine's
// tick and shut-down.
extern const stdWinAppGameCalls qxMain_programCalls;
void qxMain_ResetPlayerOptions();
void qxMain_SetDefaults();
// Stops the program with exit code 3 (after the banner) on "-?", a bad
// argument or an unknown token.
void qxMain_ParseCommandLine(const char* commandLine);
void qxMain_OpenDebugOutput();
void qxMain_CloseDebugOutput();
int qxMain_LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One named step of start-up or shut-down. Only a step marked as ending
// start-up has its result looked at.
struct qxMainStep {
    const char* name;
    int (*run)();
    int32_t endsStartup;
};
extern qxMainStep qxMain_aStartupSteps[];
extern const int qxMain_numStartupSteps;
extern qxMainStep qxMain_aShutdownSteps[];
extern const int qxMain_numShutdownSteps;
// Called with each step's name before the step runs (tests watch the order).
typedef void (*qxMainStepSpy)(const char* name);
void qxMain_SetStepSpy(qxMainStepSpy spy);
