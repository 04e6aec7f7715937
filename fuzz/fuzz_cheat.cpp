// Drives the cheat words with any typed line: the first byte picks a cheat
// whose word starts the line (a value past the table leaves the line as
// typed), the second the session state, the rest is what follows the word.
// A two-room level with a player thing stays open across runs.
#include "Engine/drevMain.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxConsole.h"
#include "Main/qxMainState.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "genLevel.h"

#include <cstddef>
#include <cstdint>
#include <string>

static void OpenLevel()
{
    static bool bOpen = false;
    if (bOpen)
        return;
    bOpen = true;
    fuzzSupport_Start();
    drevMain_Startup(stdPlatform_pHS);
    drevConsole_Startup(64);
    qxConsole_StartupCheats();
    qxConsole_AddCheats();
    // Ending the level only records the request here.
    qxMainState_calls.playerUpdateRank = [] {};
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
    std::string line;
    uint8_t word[16];
    if (int length = qxConsole_GetCheatWord(data[0], word)) {
        qxConsole_Unscramble(word, length);
        line.assign(reinterpret_cast<const char*>(word), (size_t)length);
        line += ' ';
    }
    drevGameState[DREVGAME_SESSION] = data[1] & 0x1 ? DREVGAME_MULTIPLAYER : 0;
    line.append(reinterpret_cast<const char*>(data + 2), size - 2);
    qxConsole_TryCheat(line.c_str());
    return 0;
}
