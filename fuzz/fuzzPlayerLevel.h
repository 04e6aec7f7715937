// A two-room level with a player thing in the first room, opened once and kept
// open across runs, for targets that drive what a player types.
#pragma once

#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "genLevel.h"

// moreStartup runs once, after the engine has started and before the level opens.
inline void fuzzSupport_OpenPlayerLevel(void (*moreStartup)() = nullptr)
{
    static bool bOpen = false;
    if (bOpen)
        return;
    bOpen = true;
    fuzzSupport_Start();
    drevMain_Startup(stdPlatform_pHS);
    if (moreStartup)
        moreStartup();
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
