// The level sections that name scripts and instances, on arbitrary text: the
// "cogscripts" and "cogs" sections are read one after the other (twice) from
// the input, the level is started (values bound, links made, "loading"
// sent), ended and freed, and nothing may fail but cleanly.
#include "Cog/drevCog.h"
#include "Engine/drevMain.h"
#include "General/stdTextFile.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "genCog.h"

#include <cstddef>
#include <cstdint>

static fuzzAim gCogs("a script instance made from the sections");

FUZZ_TARGET(data, size)
{
    static bool bReady = (fuzzSupport_Start(), drevCog_Startup(), true);
    (void)bReady;
    fuzzSupport_PutInput("level.txt", data, size);
    for (const auto& s : genCog_SampleScripts())
        genText_MemPut("cog\\" + s.first, s.second);

    static drevThingRec things[8];
    static drevSectorRec sectors[4];
    static drevSurfaceRec surfaces[4];
    drevWorldRec world{};
    for (int i = 0; i < 8; i++) {
        things[i] = drevThingRec{};
        things[i].index = (uint32_t)i;
        things[i].type = i % 3 ? DREVTHING_ACTOR : DREVTHING_FREE;
    }
    for (int i = 0; i < 4; i++) {
        sectors[i] = drevSectorRec{};
        sectors[i].index = (uint32_t)i;
        surfaces[i] = drevSurfaceRec{};
        surfaces[i].index = (uint32_t)i;
        surfaces[i].sector = &sectors[0];
    }
    world.aThings = things;
    world.numThings = 8;
    world.lastThing = 7;
    world.aSectors = sectors;
    world.numSectors = 4;
    world.aSurfaces = surfaces;
    world.numSurfaces = 4;
    drevMain_pCurrentWorld = &world;
    drevWorld_pLoading = &world;

    if (stdTextFile_Open("level.txt")) {
        // Twice: a level may repeat a section.
        for (int k = 0; k < 2; k++)
            if (drevCog_ReadScriptsSection(&world, 0))
                drevCog_ReadCogsSection(&world, 0);
        stdTextFile_Close();
    }
    gCogs.Reached(world.numCogs > 0);
    drevCog_StartLevel();
    drevCog_EndLevel();
    drevCog_FreeWorld(&world);
    drevWorld_pLoading = nullptr;
    drevMain_pCurrentWorld = nullptr;
    return 0;
}
