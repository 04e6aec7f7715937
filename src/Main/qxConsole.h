// The game layer's console front end: the on-screen message lines at the top
// of the game screen (five rows, each erased and redrawn on both display
// pages), the engine console's print hooks, and the typed cheat words.
#pragma once
#include <cstdint>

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
// view are redrawn every frame and never erased). The game view sets these.
struct qxConsoleTarget {
    tVBuffer* back;
    int screenWidth;
    int viewLeft;
    int viewTop;
};
extern qxConsoleTarget (*qxConsole_GetTarget)();
qxConsoleTarget qxConsole_defaultTarget();

int qxConsole_Startup();
void qxConsole_Shutdown();
void qxConsole_PrintNarrow(const char* text);
int qxConsole_PrintMessage(const char16_t* text);
void qxConsole_SetLine(int id, const char16_t* text);
void qxConsole_SetLineNarrow(int id, const char* text);
void qxConsole_RemoveLine(int id);
// With a font: the text buffer is made for it (the game mode's message font).
int qxConsole_OpenLines();
int qxConsole_OpenLinesWith(const stdFontRec* font, int screenWidth);
void qxConsole_CloseLines();
void qxConsole_EraseLines();
void qxConsole_DrawLines();
// Cheats come with the console dialog; until then no typed word is one.
int qxConsole_TryCheat(const char* line);
