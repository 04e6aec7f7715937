// Drives the engine's console commands with any typed text: the first byte
// picks the command, the second the session state (multiplayer, host,
// developer), the rest is the line after the command word. A two-room level
// with a player thing stays open across runs.
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevDebugCmd.h"
#include "Net/drevMulti.h"
#include "fuzzPlayerLevel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

static fuzzAim gCommand("a command that did its work");

FUZZ_TARGET(data, size)
{
    fuzzSupport_OpenPlayerLevel();
    if (size < 2)
        return 0;
    const drevDebugCmdEntry& e = drevDebugCmd_aTable[data[0] % (DREVDEBUGCMD_NUM_ALWAYS + DREVDEBUGCMD_NUM_DEVELOPER)];
    if (!strcmp(e.name, "memdump"))
        return 0;
    drevGameState[DREVGAME_SESSION] = data[1] & 0x1 ? DREVGAME_MULTIPLAYER : 0;
    drevMulti_bHost = (data[1] >> 1) & 1;
    std::string line(reinterpret_cast<const char*>(data + 2), size - 2);
    drevConsoleCmd cmd{};
    strncpy(cmd.name, e.name, sizeof cmd.name - 1);
    cmd.handler = e.handler;
    cmd.argument = e.argument;
    gCommand.Reached(e.handler(&cmd, (data[1] & 0x4) ? nullptr : line.data()) != 0);
    return 0;
}
