// The engine console: named commands run from a typed line, and the engine's
// text output, either through the hooks the game layer installs or into a
// ring of time-stamped lines.
#pragma once
#include <cstdint>

struct drevConsoleCmd;
// Returns 1 when the command did its work; rest is null when the line has none.
typedef int (*drevConsoleCmdFn)(drevConsoleCmd* cmd, char* rest);
typedef void (*drevConsolePrintFn)(const char* text);
typedef void (*drevConsolePrintWideFn)(const char16_t* text);

constexpr int DREVCONSOLE_NAME_SIZE = 32;
constexpr int DREVCONSOLE_LINE_SIZE = 128;
constexpr int DREVCONSOLE_MAX_LINES = 32;

struct drevConsoleCmd {
    char name[DREVCONSOLE_NAME_SIZE];
    drevConsoleCmdFn handler;
    int32_t argument;
};

struct drevConsoleHooks {
    drevConsolePrintFn print;
    drevConsolePrintWideFn printWide;
};

struct drevConsoleLine {
    char text[DREVCONSOLE_LINE_SIZE];
    uint32_t stamp;
};

extern drevConsoleHooks drevConsole_hooks;
extern drevConsoleLine drevConsole_aLines[DREVCONSOLE_MAX_LINES];
extern int drevConsole_numLines;
extern int drevConsole_newest;
extern int drevConsole_oldest;
extern int drevConsole_lastRead;
extern int drevConsole_bLinesOpen;
extern int drevConsole_numCommands;
extern int drevConsole_bStarted;

int drevConsole_Startup(int capacity);
void drevConsole_Shutdown();
int drevConsole_OpenLines(int count);
void drevConsole_CloseLines();
// The console's printing and command registering, which tests replace to
// capture what is shown and registered; each entry starts as this module's own
// and each public function of the same name forwards to its entry.
struct drevConsoleCalls {
    int (*registerCommand)(drevConsoleCmdFn handler, const char* name, int argument);
    void (*print)(const char* text);
    void (*catchUp)();
    void (*printWide)(const char16_t* text);
};
extern drevConsoleCalls drevConsole_calls;
extern const drevConsoleCalls drevConsole_defaultCalls;

int drevConsole_RegisterCommand(drevConsoleCmdFn handler, const char* name, int argument);
int drevConsole_Execute(char* line);
// The engine calls these every tick and for its messages.
void drevConsole_Print(const char* text);
void drevConsole_CatchUp();
void drevConsole_PrintWide(const char16_t* text);
int drevConsole_SetPrintHooks(drevConsolePrintFn print, drevConsolePrintWideFn printWide);
void drevConsole_PlayMessageSound();
int drevConsole_Help(drevConsoleCmd* cmd, char* rest);
// The registered commands in registration order (tests and the help listing).
const drevConsoleCmd* drevConsole_GetCommand(int index);
