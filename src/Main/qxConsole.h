// The game layer's console front end: the on-screen message lines at the top
// of the game screen (five rows, each erased and redrawn on both display
// pages), the engine console's print hooks, and the typed cheat words.
#pragma once
#include <cstdint>

#include "Platform/platWindow.h"

struct stdFontRec;
struct tVBuffer;

enum : int {
    QXCONSOLE_NUM_LINES = 5,
    QXCONSOLE_TEXT_SIZE = 256,
    QXCONSOLE_MAX_PIECES = 3,
    QXCONSOLE_SHOW_MS = 5000,
    QXCONSOLE_STAGGER_MS = 1000,
    QXCONSOLE_STATS_LINE = 100,
    QXCONSOLE_HUD_STATS_LINE = 102,
    QXCONSOLE_TALK_LINE = 103,
    QXCONSOLE_TOP = 4,
};

enum : int32_t {
    QXCONSOLE_NOT_SHOWN = -2,
    QXCONSOLE_PERMANENT = -1,
};

struct qxConsoleLine {
    char16_t text[QXCONSOLE_TEXT_SIZE];
    int32_t expiry; // clock ms, or QXCONSOLE_NOT_SHOWN / QXCONSOLE_PERMANENT
    int32_t id;
    int32_t width;
    int32_t eraseCount;
    int32_t drawCount;
};

struct qxConsoleState {
    int started;
    qxConsoleLine aLines[QXCONSOLE_NUM_LINES];
    int numLines;
    int changed;
    tVBuffer* textBuffer; // screen width x five line heights
    const stdFontRec* font;
    uint32_t transparent;
    int lineHeight;
    int page;
    int aDrawnX[2][QXCONSOLE_NUM_LINES];
    int aDrawnWidth[2][QXCONSOLE_NUM_LINES];
};
extern qxConsoleState qxConsole_state;

// Where the lines go: the back page and the 3D view (the rows inside the
// view are redrawn every frame and never erased; a line is no wider than the
// view, 0 meaning the screen's width). The game view sets these.
struct qxConsoleTarget {
    tVBuffer* back;
    int screenWidth;
    int viewLeft;
    int viewTop;
    int viewWidth;
};
// Where the console draws, which tests replace; the entry starts as
// qxConsole_defaultTarget and qxConsole_GetTarget forwards to it.
struct qxConsoleCalls {
    qxConsoleTarget (*getTarget)();
};
extern qxConsoleCalls qxConsole_calls;
extern const qxConsoleCalls qxConsole_defaultCalls;

qxConsoleTarget qxConsole_GetTarget();
qxConsoleTarget qxConsole_defaultTarget();

int qxConsole_Startup();
void qxConsole_Shutdown();
void qxConsole_PrintNarrow(const char* text);
int qxConsole_PrintMessage(const char16_t* text);
void qxConsole_SetLine(int id, const char16_t* text);
void qxConsole_SetLineNarrow(int id, const char* text);
void qxConsole_RemoveLine(int id);
// The widest a line is drawn: the 3D view's width (the screen's without a
// view), 0 while the lines are closed. A wider identified line is cut there.
int qxConsole_LineWidth();
// Every line but the permanent ones expires at once: what they said belongs
// to the game a loaded saved game replaces (a dead player's prompt among them).
void qxConsole_ExpireLines();
// The screen was blanked under the lines (both pages, or the frame about to
// be drawn): every line is drawn again on both pages. A line standing above
// the view is otherwise drawn only while its counters last, and would be
// gone from the screen while it still had seconds to show.
void qxConsole_RedrawLines();
// With a font: the text buffer is made for it (the game mode's message font).
int qxConsole_OpenLines();
int qxConsole_OpenLinesWith(const stdFontRec* font, int screenWidth);
void qxConsole_CloseLines();
void qxConsole_EraseLines();
void qxConsole_DrawLines();
// A typed line that starts with a cheat word runs the cheat: 1 when one ran.
int qxConsole_TryCheat(const char* line);

// ---- The console window (developer mode in a window) and the game's commands
// Opens the window when both devMode and windowGUI are set.
int qxConsole_OpenDialog();
void qxConsole_CloseDialog();
// Appends a text to the window's list (50 lines kept) when it is open.
void qxConsole_DialogAppend(const char* text);
platLResult qxConsole_DialogProc(platHwnd dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
// "version", "team", "framerate", "dispstats", "kill", "endlevel".
void qxConsole_RegisterCommands();

// ---- Cheats: up to 32 records, found by their scrambled word
enum : int {
    QXCONSOLE_MAX_CHEATS = 32,
    QXCONSOLE_NUM_CHEATS = 16,
    QXCONSOLE_CHEAT_WORD = 31,  // characters of the word looked up
    QXCONSOLE_CHEAT_LINE = 127, // characters of the line read
};
int qxConsole_StartupCheats();
void qxConsole_AddCheats();
void qxConsole_ShutdownCheats();
extern int qxConsole_numCheats;
// The one-way scramble of a cheat word (length bytes, in place) and its inverse.
void qxConsole_Scramble(uint8_t* bytes, int length);
void qxConsole_Unscramble(uint8_t* bytes, int length);
// The stored scrambled word of cheat n (at most 10 bytes); its length.
int qxConsole_GetCheatWord(int index, uint8_t* out);
