// The engine's own console commands: session information and control for
// multiplayer games, always registered, and developer commands for
// inspecting and steering the world, registered in developer mode only.
#pragma once
#include <cstdint>

struct drevConsoleCmd;

// drevGameState[DREVGAME_DEBUG] bits the commands read and flip.
enum : uint32_t {
    DREVDEBUG_AI_OFF = 0x1,
    DREVDEBUG_PUPPETS_OFF = 0x2,
    DREVDEBUG_TRACK_SHOTS = 0x40,
    DREVDEBUG_NO_AI_SHOTS = 0x80,
    DREVDEBUG_DEVELOPER = 0x100,
    DREVDEBUG_NO_TARGET = 0x200,
    DREVDEBUG_SLOW_MOTION = 0x400,
};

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
