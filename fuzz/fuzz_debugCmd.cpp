// Drives the engine's console commands with any typed text: the first byte
// picks the command, the second the session state (multiplayer, host,
// developer), the rest is the line after the command word. A two-room level
// with a player thing stays open across runs.
#include "Engine/drevMain.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevDebugCmd.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevMulti.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "genLevel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

static void OpenLevel()
{
    static bool bOpen = false;
    if (bOpen)
        return;
    bOpen = true;
    fuzzSupport_Start();
    drevMain_Startup(stdPlatform_pHS);
    genLevel_MemPut("fuzz.qxl", genLevel_Text(genLevel_Chain(2)));
    if (!drevMain_OpenLevel("fuzz.qxl") || !drevThing_AllocWorldThings(4))
        return;
    drevThingRec* thing = drevThing_AllocIndex(DREVTHING_PLAYER);
    thing->moveSize = 0.2f;
    thing->position = {1, 1, 1};
    thing->orient = rendMatrix_identity34;
    drevThing_LinkToSector(thing, &drevMain_pCurrentWorld->aSectors[0], 1, 1);
    drevMain_pCurrentWorld->viewThing = drevMain_pCurrentWorld->controlThing = thing;
    drevPlayer_pLocalThing = thing;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OpenLevel();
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
    e.handler(&cmd, (data[1] & 0x4) ? nullptr : line.data());
    return 0;
}
