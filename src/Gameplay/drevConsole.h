// The engine console: its ring's per-frame step and its line output. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevConsole_CatchUp)();
extern void (*drevConsole_Print)(const char* text);

#include <cstdint>

// What the engine's commands need of the console until it lands.
constexpr int DREVCONSOLE_NAME_SIZE = 32;
struct drevConsoleCmd;
// Returns 1 when the command did its work; rest is null when the line has none.
typedef int (*drevConsoleCmdFn)(drevConsoleCmd* cmd, char* rest);
struct drevConsoleCmd {
    char name[DREVCONSOLE_NAME_SIZE];
    drevConsoleCmdFn handler;
    int32_t argument;
};
extern int (*drevConsole_RegisterCommand)(drevConsoleCmdFn handler, const char* name, int argument);
extern void (*drevConsole_PrintWide)(const char16_t* text);
extern int (*drevConsole_Help)(drevConsoleCmd* cmd, char* rest);
