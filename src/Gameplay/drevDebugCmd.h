// The engine's own console commands: session information and control for
// multiplayer games, always registered, and developer commands for
// inspecting and steering the world, registered in developer mode only.
#pragma once
#include <cstdint>

#include "Engine/drevState.h"

struct drevConsoleCmd;

constexpr int DREVDEBUGCMD_NUM_ALWAYS = 8;
constexpr int DREVDEBUGCMD_NUM_DEVELOPER = 22;
constexpr uint32_t DREVDEBUGCMD_MIN_TICK_MS = 100;
constexpr uint32_t DREVDEBUGCMD_MAX_TICK_MS = 300;
constexpr int DREVDEBUGCMD_NUM_BINS = 200;

// The commands in registration order: name, developer only, argument.
struct drevDebugCmdEntry {
    const char* name;
    int bDeveloper;
    int32_t argument;
    int (*handler)(drevConsoleCmd* cmd, char* rest);
};
extern const drevDebugCmdEntry drevDebugCmd_aTable[DREVDEBUGCMD_NUM_ALWAYS + DREVDEBUGCMD_NUM_DEVELOPER];

void drevDebugCmd_Register();
int drevDebugCmd_ToggleFlag(drevConsoleCmd* cmd, char* rest);
